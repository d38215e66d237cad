#pragma once
// Where a load that keeps no worksheet cells hands them over instead (TWorkbook::LoadFromStream).

#include <cstddef>

#include "kalo/sheet_cell.h"

namespace kalo::xls {

class TWorkbookGlobals;

class TCellSink {
public:
    virtual ~TCellSink() = default;
    // The sheet (0-based) whose records are read next, in the workbook of those globals.
    virtual void BeginSheet(const TWorkbookGlobals& aGlobals, std::size_t aSheet) = 0;
    // A cell of that sheet; IsDate is left for the sink to fill in.
    virtual void Cell(TSheetCell& aCell) = 0;
};

}  // namespace kalo::xls
