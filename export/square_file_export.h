#pragma once
// The export of a square's grid to its own file, as the window's "Excel" command and the command
// line both do it.

#include <string>

namespace kalo::gridexport {

// "Kalo_" followed by the order in at least three digits, and ".XLS": Kalo_003.XLS, Kalo_250.XLS.
std::string SquareFileName(int order);

}  // namespace kalo::gridexport
