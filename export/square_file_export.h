#pragma once
// The export of a square's grid to its own file, as the window's "Excel" command and the command
// line both do it.

#include <filesystem>
#include <string>

namespace kalo::squares {
class TSquareStore;
}

namespace kalo::gridexport {

class TCellGrid;
class TGridXlsExporter;

// What the window's "Gerar" does to its grid: `order` columns and rows, the whole area of the largest
// square cleared so no value of an earlier, larger one survives, then the construction copies the
// square in. The order must lie in 3..250.
void GenerateIntoGrid(squares::TSquareStore& store, TCellGrid& grid, int order);

// "Kalo_" followed by the order in at least three digits, and ".XLS": Kalo_003.XLS, Kalo_250.XLS.
std::string SquareFileName(int order);

// Gives an exporter the settings of the window's exporter: the grid from its first row and column
// into sheet cell A1, and the window's overwrite question.
void ConfigureSquareExporter(TGridXlsExporter& exporter);

// Writes `grid` as a new one-sheet workbook to folder/SquareFileName(order), replacing an older file
// of that name only once the new one is complete. Returns the path.
std::filesystem::path ExportSquareFile(TCellGrid& grid, int order, const std::filesystem::path& folder);

}  // namespace kalo::gridexport
