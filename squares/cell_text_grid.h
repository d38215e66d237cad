#pragma once
// The one thing a square construction needs of a grid: setting a cell's text, addressed by
// column and then row (both from 0). The window's grid and the exporter's grid model implement it.

#include <string_view>

namespace kalo::squares {

class ICellTextGrid {
public:
    virtual ~ICellTextGrid() = default;
    virtual void SetCellText(int column, int row, std::string_view text) = 0;
};

}  // namespace kalo::squares
