#pragma once
// The one reading of a worksheet's stored cell in the shape programs are given it (TSheetCell, and
// TCellValue from that): GetCellValue, the pass over a loaded sheet's rows and the loads that hand
// cells over all read a cell here, so that each answers the same for it.

#include <cstddef>
#include <string>

#include "kalo/cell_value.h"
#include "kalo/sheet_cell.h"
#include "xls/records/cell.h"

namespace kalo::xls {

class TBaseRecord;
class TCellRecord;
class TCellRecordList;
class TSST;

// Cell aCell of row aRow (0-based): aNumber is a NUMBER's double, aRecord the record a kept cell
// stands for (null for the plain kinds). A text is copied into aText, which aTo.Text then views.
void ReadStoredCell(const TSST& aSST, std::size_t aRow, const TCell& aCell, double aNumber, const TCellRecord* aRecord,
                    TSheetCell& aTo, std::u16string& aText);
// The cell at aIndex of row aRow's list.
void ReadStoredCell(const TSST& aSST, std::size_t aRow, const TCellRecordList& aCells, std::size_t aIndex,
                    TSheetCell& aTo, std::u16string& aText);
// A cell kept as its record, its place and format read from the record.
void ReadKeptCell(const TCellRecord& aRecord, TSheetCell& aTo, std::u16string& aText);

// The value GetCellValueX answers for a cell read so.
TCellValue CellValueOf(const TSheetCell& aCell);

// Reads a cell record kept as an object (LABEL, RSTRING, FORMULA with its STRING) as GetCellValue
// does, and fails as that read would ("Error reading record").
void CheckCellRecordReads(const TBaseRecord& aRecord);

}  // namespace kalo::xls
