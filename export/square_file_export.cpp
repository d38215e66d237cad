#include "export/square_file_export.h"

#include <system_error>

#include "export/grid_xls_exporter.h"

namespace kalo::gridexport {

std::string SquareFileName(int order) {
    const char* prefix = order < 10 ? "Kalo_00" : order < 100 ? "Kalo_0" : "Kalo_";
    return prefix + std::to_string(order) + ".XLS";
}

void ConfigureSquareExporter(TGridXlsExporter& exporter) {
    exporter.SetGridStartRow(0);
    exporter.SetGridStartCol(0);
    exporter.SetXlsStartRow(1);
    exporter.SetXlsStartCol(1);
    exporter.Options().ExportOverwriteMessage = u"Ficheiro %s já existe. Continuar?";
    exporter.Options().ExportRawRTF = false;
}

std::filesystem::path ExportSquareFile(TCellGrid& grid, int order, const std::filesystem::path& folder) {
    const auto path = folder / SquareFileName(order);
    std::error_code ignored;  // a file that cannot be deleted takes the exporter's existing-file road
    if (std::filesystem::exists(path, ignored)) std::filesystem::remove(path, ignored);
    TGridXlsExporter exporter;
    ConfigureSquareExporter(exporter);
    exporter.SetGrid(&grid);
    exporter.ExportXls(path, u"", -1, 1, TInsertMode::im_Clear);
    return path;
}

}  // namespace kalo::gridexport
