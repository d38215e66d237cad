#pragma once
// Cell references as users write them: B2, or 'Sheet name'!B2 (quotes doubled inside) and Sheet1!B2.
// Rows and columns are 1-based, as the workbook file interface counts them.

#include <optional>
#include <string>
#include <string_view>

#include "kalo/cell_range.h"

namespace kalo::xlstool {

struct TCellReference {
    std::optional<std::string> Sheet;  // UTF-8; none: the default sheet
    int Row = 0;
    int Col = 0;
    friend bool operator==(const TCellReference&, const TCellReference&) = default;
};

// Columns A..IV, rows 1..65536, letters in either case; none for anything else.
std::optional<TCellReference> ParseCellReference(std::string_view text);

std::string ColumnName(int col);
std::string CellName(int row, int col);
std::string RangeName(const xls::TCellRange& range);  // A1:T65536

}  // namespace kalo::xlstool
