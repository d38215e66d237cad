#pragma once
// Where a load that keeps no worksheet cells hands them over instead (TWorkbook::LoadFromStream).

#include <cstddef>
#include <span>

#include "kalo/sheet_cell.h"

namespace kalo::xls {

class TWorkbookGlobals;

class TCellSink {
public:
    virtual ~TCellSink() = default;
    // The sheet (0-based) whose records are read next, in the workbook of those globals.
    virtual void BeginSheet(const TWorkbookGlobals& aGlobals, std::size_t aSheet) = 0;
    // Cells of that sheet (at least one), all of one row and from the left: a record's cells as the load
    // reads them, or a stored row's. IsDate is left for the sink to fill in.
    virtual void Cells(std::span<TSheetCell> aCells) = 0;
    void Cell(TSheetCell& aCell) { Cells({&aCell, 1}); }
    // Whether the sink takes the cells' values; one that does not is told where a MULRK or MULBLANK
    // record's cells are (Place) instead of being given them, and Cells then only for other records.
    virtual bool TakesValues() const { return true; }
    // Cells at every position from aFirstCol to aLastCol of aRow, for a sink that takes no values.
    virtual void Place(int /*aRow*/, int /*aFirstCol*/, int /*aLastCol*/) {}
};

}  // namespace kalo::xls
