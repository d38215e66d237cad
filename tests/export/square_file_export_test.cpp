#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "export/cell_grid.h"
#include "export/square_file_export.h"
#include "squares/square_store.h"

namespace kalo::gridexport {
namespace {

TEST(SquareFileName, OrderInAtLeastThreeDigits) {
    const std::pair<int, const char*> cases[] = {{3, "Kalo_003.XLS"},  {9, "Kalo_009.XLS"},  {10, "Kalo_010.XLS"},
                                                 {99, "Kalo_099.XLS"}, {100, "Kalo_100.XLS"}, {250, "Kalo_250.XLS"},
                                                 {1000, "Kalo_1000.XLS"}};
    for (const auto& [order, name] : cases) EXPECT_EQ(SquareFileName(order), name);
}

TEST(GenerateIntoGrid, SizesTheGridAndLeavesNoCellOfALargerSquareBefore) {
    auto store = std::make_unique<squares::TSquareStore>();
    TCellGrid grid;
    GenerateIntoGrid(*store, grid, 250);
    EXPECT_EQ(grid.GetCellTextUtf8(249, 249).empty(), false);
    GenerateIntoGrid(*store, grid, 3);
    EXPECT_EQ(grid.GetColCount(), 3);
    EXPECT_EQ(grid.GetRowCount(), 3);
    for (int row = 0; row < 3; ++row) {
        int sum = 0;
        for (int col = 0; col < 3; ++col) sum += std::stoi(grid.GetCellTextUtf8(col, row));
        EXPECT_EQ(sum, 15) << row;
    }
    for (int col = 0; col < 250; ++col)
        for (int row = 0; row < 250; ++row)
            if (col >= 3 || row >= 3) ASSERT_TRUE(grid.GetCellText(col, row).empty()) << col << "," << row;
}

}  // namespace
}  // namespace kalo::gridexport
