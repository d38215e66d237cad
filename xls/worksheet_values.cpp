/*
 * Gives the delimited-text writers a worksheet's used rectangle and its values by 0-based row and
 * column. UsedRange returns false for a null sheet, while Value needs a sheet.
 */
#include "xls/worksheet_values.h"

#include <algorithm>

#include "xls/records/sheet.h"

namespace kalo::xls {

bool TWorkSheetValues::UsedRange(int& firstRow, int& firstCol, int& lastRow, int& lastCol) const {
    if (!FSheet) return false;
    const TCellList& cells = FSheet->Cells().CellList();
    // firstRow stays -1 until a row with cells is met; firstCol starts past the last column so
    // that the first span lowers it.
    firstRow = -1;
    firstCol = kMaxCol + 1;
    lastCol = -1;
    for (std::size_t row = 0; row < cells.Count(); ++row) {
        const TCellRecordList& rowCells = cells[row];
        if (rowCells.Empty()) continue;
        if (firstRow < 0) firstRow = static_cast<int>(row);
        lastRow = static_cast<int>(row);
        const auto [first, last] = rowCells.ColumnSpan();
        firstCol = std::min(firstCol, static_cast<int>(first));
        lastCol = std::max(lastCol, static_cast<int>(last));
    }
    return firstRow >= 0;
}

TSheetValue TWorkSheetValues::Value(int row, int col) const {
    TCellValue value;
    TSheetValue out;
    if (!FSheet->Cells().CellList().GetCellValue(row, col, nullptr, value)) return out;
    // Other kinds, errors among them, leave out as it was made, like a missing cell.
    const TVariant& v = value.Value;
    if (v.IsNumeric()) {
        out.Kind = TSheetValueKind::Number;
        out.Number = v.AsDouble();
    } else if (v.IsBoolean()) {
        out.Kind = TSheetValueKind::Boolean;
        out.Boolean = v.AsBoolean();
    } else if (v.IsString()) {
        out.Kind = TSheetValueKind::Text;
        out.Text = v.AsString();
    }
    return out;
}

}  // namespace kalo::xls
