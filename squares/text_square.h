#pragma once
// A plain N x N grid of cell texts: what the command line prints and checks.

#include <string>
#include <string_view>
#include <vector>

#include "squares/cell_text_grid.h"

namespace kalo::squares {

class TTextSquare : public ICellTextGrid {
public:
    explicit TTextSquare(int order) : FOrder(order), FCells(static_cast<std::size_t>(order) * order) {}

    void SetCellText(int column, int row, std::string_view text) override { FCells[Index(column, row)] = text; }
    const std::string& Cell(int column, int row) const { return FCells[Index(column, row)]; }
    int Order() const { return FOrder; }

private:
    std::size_t Index(int column, int row) const { return static_cast<std::size_t>(row) * FOrder + column; }

    int FOrder;
    std::vector<std::string> FCells;
};

}  // namespace kalo::squares
