#pragma once
// The one reading of a worksheet's stored cell in the shape programs are given it (TSheetCell, and
// TCellValue from that): GetCellValue, the pass over a loaded sheet's rows and the loads that hand
// cells over all read a cell here, so that each answers the same for it.

#include <cstddef>
#include <string>

#include "kalo/cell_value.h"
#include "kalo/sheet_cell.h"
#include "xls/records/cell.h"
#include "xls/records/cell_records.h"
#include "xls/records/rk_value.h"
#include "xls/records/sst.h"

namespace kalo::xls {

class TBaseRecord;
class TCellRecordList;

// A cell kept as its record, its place and format read from the record.
void ReadKeptCell(const TCellRecord& aRecord, TSheetCell& aTo, std::u16string& aText);

// Cell aCell of row aRow (0-based): aNumber is a NUMBER's double, aRecord the record a kept cell
// stands for (null for the plain kinds). A text is copied into aText, which aTo.Text then views.
// IsDate is left as it was: whether the XF shows a date is the reader's to say (GetFormatListDateTimeKind).
// Inline: a load hands a sheet of numbers over cell by cell through here, and a caller that made
// aCell itself has its kind's case alone left of the switch.
inline void ReadStoredCell(const TSST& aSST, std::size_t aRow, const TCell& aCell, double aNumber,
                           const TCellRecord* aRecord, TSheetCell& aTo, std::u16string& aText) {
    if (aCell.Kind() == TCellKind::Record) {
        ReadKeptCell(*aRecord, aTo, aText);
        return;
    }
    aTo.Row = static_cast<int>(aRow);
    aTo.Col = aCell.Col();
    aTo.XF = aCell.XF();
    aTo.IsFormula = false;
    aTo.Number = 0;
    aTo.Boolean = false;
    aTo.Text = {};
    switch (aCell.Kind()) {
    case TCellKind::Number:
        aTo.Kind = TSheetCellKind::Number;
        aTo.Number = aNumber;
        break;
    case TCellKind::RK:
        aTo.Kind = TSheetCellKind::Number;
        aTo.Number = DecodeRK(aCell.RKValue());
        break;
    case TCellKind::BoolErr:
        if (aCell.BoolErrIsError()) {
            aTo.Kind = TSheetCellKind::Error;
            aTo.Text = BoolErrErrorText(aCell.BoolErrValue());
        } else {
            aTo.Kind = TSheetCellKind::Boolean;
            aTo.Boolean = aCell.BoolErrValue() != 0;
        }
        break;
    case TCellKind::LabelSST:
        aTo.Kind = TSheetCellKind::Text;
        aText = aSST.GetText(aCell.SSTEntry());
        aTo.Text = aText;
        break;
    default:
        aTo.Kind = TSheetCellKind::Blank;
        break;
    }
}
// The cell at aIndex of row aRow's list.
void ReadStoredCell(const TSST& aSST, std::size_t aRow, const TCellRecordList& aCells, std::size_t aIndex,
                    TSheetCell& aTo, std::u16string& aText);
// The value GetCellValueX answers for a cell read so.
TCellValue CellValueOf(const TSheetCell& aCell);

// Reads a cell record kept as an object (LABEL, RSTRING, FORMULA with its STRING) as GetCellValue
// does, and fails as that read would ("Error reading record").
void CheckCellRecordReads(const TBaseRecord& aRecord);

}  // namespace kalo::xls
