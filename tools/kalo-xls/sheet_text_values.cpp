/*
 * Turns cells into text, Boolean, number or empty values by two routes: Value fetches a cell from
 * the workbook by position, CellValue converts one the caller already has. Both send numbers
 * through NumberValue, which replaces a number by date text when its XF calls for it. DateKindOf
 * answers that question and remembers the answer for each XF.
 */
#include "sheet_text_values.h"

#include "date_cell_text.h"
#include "kalo/date_time.h"

namespace kalo::xlstool {

TSheetTextValues::TSheetTextValues(xls::TXlsWorkbookFile& workbook) : FWorkbook(workbook) {
    // The workbook counts rows and columns from 1, this class from 0. With no used range both
    // fields stay -1, which UsedRange reports as false.
    if (const auto used = workbook.GetUsedRange()) {
        FLastRow = used->LastRow - 1;
        FLastCol = used->LastCol - 1;
    }
    FIs1904 = workbook.GetOptions1904Dates();
}

bool TSheetTextValues::UsedRange(int& firstRow, int& firstCol, int& lastRow, int& lastCol) const {
    if (FLastRow < 0) return false;
    firstRow = 0;
    firstCol = 0;
    lastRow = FLastRow;
    lastCol = FLastCol;
    return true;
}

TSheetTextValues::TDateKind TSheetTextValues::DateKindOf(int xf) const {
    if (xf < 0) return TDateKind::NotDate;
    // New elements are zero, which is Unknown. The reference below is taken after the resize,
    // which may move the elements.
    if (static_cast<std::size_t>(xf) >= FDateKinds.size()) FDateKinds.resize(static_cast<std::size_t>(xf) + 1);
    TDateKind& kind = FDateKinds[static_cast<std::size_t>(xf)];
    if (kind == TDateKind::Unknown) {
        // An XF past the workbook's list reads as XF 0 does, as in the engine's own reads of cells.
        kind = static_cast<TDateKind>(static_cast<std::uint8_t>(FWorkbook.GetFormatListDateTimeKind(xf)) + 1);
    }
    return kind;
}

xls::TSheetValue TSheetTextValues::CellValue(const xls::TSheetCell& cell) const {
    xls::TSheetValue out;
    switch (cell.Kind) {
    case xls::TSheetCellKind::Blank:
        break;
    case xls::TSheetCellKind::Text:
    case xls::TSheetCellKind::Error:
        out.Kind = xls::TSheetValueKind::Text;
        out.Text = cell.Text;
        break;
    case xls::TSheetCellKind::Boolean:
        out.Kind = xls::TSheetValueKind::Boolean;
        out.Boolean = cell.Boolean;
        break;
    case xls::TSheetCellKind::Number:
        out = NumberValue(cell.Number, cell.XF);
        break;
    }
    return out;
}

xls::TSheetValue TSheetTextValues::NumberValue(double number, int xf) const {
    xls::TSheetValue out;
    out.Kind = xls::TSheetValueKind::Number;
    out.Number = number;
    if (const TDateKind kind = DateKindOf(xf); kind != TDateKind::NotDate) {
        const auto shows = static_cast<xls::TDateTimeKind>(static_cast<std::uint8_t>(kind) - 1);
        // Where no date text comes back, the value stays the plain number set above.
        if (auto text = DateCellText(number, FIs1904, shows)) {
            out.Kind = xls::TSheetValueKind::Text;
            out.Text.assign(text->begin(), text->end());
        }
    }
    return out;
}

xls::TSheetValue TSheetTextValues::Value(int row, int col) const {
    const xls::TCellValue cell = FWorkbook.GetCellValueX(row + 1, col + 1);
    const xls::TVariant& value = cell.Value;
    xls::TSheetValue out;
    if (value.IsString()) {
        out.Kind = xls::TSheetValueKind::Text;
        out.Text = value.AsString();
    } else if (value.IsBoolean()) {
        out.Kind = xls::TSheetValueKind::Boolean;
        out.Boolean = value.AsBoolean();
    } else if (value.IsNumeric()) {
        out = NumberValue(value.AsDouble(), cell.XF);
    }
    return out;
}

}  // namespace kalo::xlstool
