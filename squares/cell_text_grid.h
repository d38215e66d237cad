#pragma once
// The one thing a square construction needs of a grid: setting a cell's text, addressed by
// column and then row (both from 0). The window's grid and the exporter's grid model implement it.

#include <charconv>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

namespace kalo::squares {

class ICellTextGrid {
public:
    virtual ~ICellTextGrid() = default;
    virtual void SetCellText(int column, int row, std::string_view text) = 0;
    // The value as plain decimal text; a grid that keeps texts in another encoding writes the digits
    // itself rather than converting them from UTF-8.
    virtual void SetCellNumber(int column, int row, std::int32_t value) {
        char text[12];
        const auto result = std::to_chars(text, text + sizeof text, value);
        SetCellText(column, row, std::string_view(text, static_cast<std::size_t>(result.ptr - text)));
    }
    // A column's values from row 0 down, written in that order as SetCellNumber would write them; a
    // grid may write the whole column in one go.
    virtual void SetColumnNumbers(int column, std::span<const std::int32_t> values) {
        for (std::size_t row = 0; row < values.size(); ++row) SetCellNumber(column, static_cast<int>(row), values[row]);
    }
};

}  // namespace kalo::squares
