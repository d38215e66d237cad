#pragma once
// Where the worksheet loader puts what it reads of a sheet's cell block: its ROW records and its cells.
// The cell store is one destination; a load that hands the cells to a program's visitor, or only tells
// where they are, uses another (xls/sheet_cell_destinations.h). The loader (cell_loader.h) makes every
// check before a destination is called, so that every kind of load refuses the same files alike.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>

#include "xls/records/cell.h"

namespace kalo::xls {

class TCellRecord;
class TRowRecord;
class TWorkbookGlobals;

// A plain cell read from the data of its record in place: BLANK, NUMBER, RK, BOOLERR or LABELSST.
struct TLoadedCell {
    std::uint16_t Row = 0;
    // A NUMBER's cell stands for Number: its place in a row's list is the destination's to give.
    TCell Cell = TCell::Blank(0, 0);
    double Number = 0;
};

class TCellDestination {
public:
    virtual ~TCellDestination() = default;

    // The sheet (0-based) whose cell block is read next, in the workbook of those globals.
    virtual void BeginSheet(const TWorkbookGlobals& /*aGlobals*/, std::size_t /*aSheet*/) {}
    // A ROW record read in place: TRowRecord::kDataSize bytes or more, of a row no ROW came for before.
    virtual void Row(std::span<const std::uint8_t> aData) = 0;
    // A ROW record read as its object (one continued, say), with the same checks.
    virtual void RowRecord(std::unique_ptr<TRowRecord> aRecord);
    // A plain cell: its column inside the sheet; a LABELSST's string entry inside the string table.
    virtual void Cell(const TLoadedCell& aCell) = 0;
    // The cells of a MULRK or MULBLANK record's data (aId), read in place; the record's checks are
    // TMultipleValueRecord's, made by whichever of its walks the destination takes.
    virtual void MultipleCells(std::uint16_t aId, std::span<const std::uint8_t> aData) = 0;
    // A cell kept as its record at aRow: a formula with the records that belong to it, a LABEL or an
    // RSTRING (all of which read), or a plain kind's record with bytes past its layout.
    virtual void KeptCell(std::uint16_t aRow, std::unique_ptr<TCellRecord> aRecord) = 0;
};

}  // namespace kalo::xls
