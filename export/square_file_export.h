#pragma once
// The export of a square's grid to its own file, as the window's "Excel" command and the command
// line both do it.

#include <filesystem>
#include <string>

namespace kalo::gridexport {

class TCellGrid;
class TGridXlsExporter;

// "Kalo_" followed by the order in at least three digits, and ".XLS": Kalo_003.XLS, Kalo_250.XLS.
std::string SquareFileName(int order);

// Gives an exporter the settings of the window's exporter: the grid from its first row and column
// into sheet cell A1, and the window's overwrite question.
void ConfigureSquareExporter(TGridXlsExporter& exporter);

// Writes `grid` as a new one-sheet workbook to folder/SquareFileName(order), replacing an older file
// of that name only once the new one is complete. Returns the path.
std::filesystem::path ExportSquareFile(TCellGrid& grid, int order, const std::filesystem::path& folder);

}  // namespace kalo::gridexport
