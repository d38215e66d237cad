#pragma once
// The export of a square's grid to its own file, as the window's "Excel" command and the command
// line both do it, and of several squares to one workbook of a sheet each.

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "kalo/workbook_file.h"

namespace kalo::squares {
class TSquareStore;
}

namespace kalo::gridexport {

class TCellGrid;
class TGridXlsExporter;

// What the window's "Gerar" does to its grid: `order` columns and rows, every text the grid holds
// cleared so no value of an earlier, larger square survives, then the construction copies the
// square in. The order must lie in 3..250.
void GenerateIntoGrid(squares::TSquareStore& store, TCellGrid& grid, int order);

// "Kalo_" followed by the order in at least three digits, and the format's extension: ".XLS" for the
// workbook, ".csv" for comma- and semicolon-separated text, ".txt" for tab-separated text
// (Kalo_003.XLS, Kalo_250.csv).
std::string SquareFileName(int order, xls::TSaveFormat format = xls::TSaveFormat::sfXls);

// The sheet of a square in a book of squares: "Ordem 3".
std::u16string SquareSheetName(int order);

// Gives an exporter the settings of the window's exporter: the grid from its first row and column
// into sheet cell A1, and the window's overwrite question.
void ConfigureSquareExporter(TGridXlsExporter& exporter);

// What becomes of the grid a square's export writes: the window shows it on; the command line makes
// it only to write it, and the export lets go of each row once written (the grid is left empty).
enum class TGridAfterExport { Kept, Released };

// Writes `grid` as a new one-sheet workbook (or as the text of that sheet) to
// folder/SquareFileName(order, format), replacing an older file of that name only once the new one
// is complete. Returns the path.
std::filesystem::path ExportSquareFile(TCellGrid& grid, int order, const std::filesystem::path& folder,
                                       xls::TSaveFormat format = xls::TSaveFormat::sfXls,
                                       TGridAfterExport after = TGridAfterExport::Kept);

// Builds the square of an order into a grid as the window's "Gerar" does.
using TSquareFill = std::function<void(int order, TCellGrid& grid)>;

// Writes one workbook to `path` with a sheet per order, in the list's order, each named
// SquareSheetName and formatted as ExportSquareFile formats its one sheet; the first sheet is shown
// on opening. `fill` runs for one order at a time, just before its sheet is written, and that grid
// is let go right after, so that a book of every order holds one square's grid at a time; the
// workbook goes to disk as it is written, not through memory. Written under a temporary name and
// renamed into place once complete, like every export.
void ExportSquareBook(const std::vector<int>& orders, const std::filesystem::path& path, const TSquareFill& fill);

}  // namespace kalo::gridexport
