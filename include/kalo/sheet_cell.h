#pragma once
// The cells of a workbook's sheets as a load reads them, a run at a time, for programs that read a
// whole sheet and keep nothing of it (a converter to delimited text, a reader into other data
// structures): the workbook is loaded with every check a load makes, but its worksheets' cells are
// handed over instead of stored (TXlsWorkbookFile::OpenFileReadingCellRuns and its kin).
//
// Index bases: a sheet is counted from 1 (as SetActiveSheet counts), a cell's row and column from 0.

#include <cstdint>
#include <functional>
#include <span>
#include <string_view>
#include <utility>

#include "kalo/export.h"

namespace kalo::xls {

// What a TSheetCell holds.
enum class TSheetCellKind : std::uint8_t {
    Blank,    // a format alone (BLANK, MULBLANK)
    Number,
    Boolean,
    Text,
    Error,    // an error cell or a formula whose stored result is one; Text is its text ("#DIV/0!")
};

// One cell as read, with what GetCellValueX answers for its position after a plain load. Row and Col
// are 0-based.
struct TSheetCell {
    int Row = 0;  // 0-based
    int Col = 0;  // 0-based
    TSheetCellKind Kind = TSheetCellKind::Blank;
    int XF = 0;
    bool IsFormula = false;  // a formula cell; its value is the stored result
    // The XF's number format shows a date or time (GetFormatListDateTimeKind); Number is then a date serial of
    // the workbook's date system (GetOptions1904Dates).
    bool IsDate = false;
    double Number = 0;
    bool Boolean = false;
    std::u16string_view Text;  // valid during the visitor's call only
};

// Called with the sheet (1-based) and the cell (row and column 0-based). Cells come in file order:
// mostly row by row from the left, but a file may hold them in any order, and may hold two cells for
// one position, the later of which is the one a plain load keeps.
using TSheetCellVisitor = std::function<void(int aSheet, const TSheetCell& aCell)>;

// The same cells handed over a run at a time (sheet 1-based, cells 0-based), for a reader that spends
// little on each cell, and the form the reading calls take: a run is
// one or more cells of one row, from the left, each further right than the one before it. A load
// hands over a record's cells as a run (a MULRK record's numbers, or a single cell), a pass over a
// loaded sheet a whole row. Every cell holds what a TSheetCellVisitor would be given for it.
using TSheetCellRun = std::span<const TSheetCell>;
using TSheetCellRunVisitor = std::function<void(int aSheet, TSheetCellRun aCells)>;

// Where a load finds cells (sheet 1-based, row and columns 0-based), without their values, for a
// program that must know a sheet's layout
// before it reads its values (a converter that gives every row the sheet's width): every position
// from aFirstCol to aLastCol of aRow (0-based) holds a cell. Places come as the runs of a
// TSheetCellRunVisitor would, a record's cells at a time.
using TSheetCellPlaceVisitor = std::function<void(int aSheet, int aRow, int aFirstCol, int aLastCol)>;

// A run visitor that hands each cell of a run to aVisit, in order: how a visitor of single cells reads
// (file.OpenFileReadingCellRuns(path, CellByCell(visit))). It keeps a copy of aVisit.
inline TSheetCellRunVisitor CellByCell(TSheetCellVisitor aVisit) {
    return [visit = std::move(aVisit)](int aSheet, TSheetCellRun aCells) {
        for (const TSheetCell& cell : aCells) visit(aSheet, cell);
    };
}

}  // namespace kalo::xls
