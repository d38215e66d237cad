#include "export/square_file_export.h"

namespace kalo::gridexport {

std::string SquareFileName(int order) {
    const char* prefix = order < 10 ? "Kalo_00" : order < 100 ? "Kalo_0" : "Kalo_";
    return prefix + std::to_string(order) + ".XLS";
}

}  // namespace kalo::gridexport
