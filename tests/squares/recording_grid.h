#pragma once
// A grid that records every cell write, so tests can see what a construction copied and in what order.

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "squares/cell_text_grid.h"

namespace kalo::squares::testing {

class TRecordingGrid : public ICellTextGrid {
public:
    struct Write {
        int Column;
        int Row;
        std::string Text;
    };

    void SetCellText(int column, int row, std::string_view text) override {
        Writes.push_back({column, row, std::string(text)});
    }

    // The text each cell was written last, by column and row.
    std::map<std::pair<int, int>, std::string> Cells() const {
        std::map<std::pair<int, int>, std::string> cells;
        for (const Write& write : Writes) cells[{write.Column, write.Row}] = write.Text;
        return cells;
    }

    // Row by row from the top, values separated by one blank, rows by " / ".
    std::string RowsText(int order) const {
        const auto cells = Cells();
        std::string out;
        for (int row = 0; row < order; ++row) {
            if (row > 0) out += " / ";
            for (int column = 0; column < order; ++column) {
                if (column > 0) out += ' ';
                const auto it = cells.find({column, row});
                out += it == cells.end() ? "?" : it->second;
            }
        }
        return out;
    }

    std::vector<Write> Writes;
};

}  // namespace kalo::squares::testing
