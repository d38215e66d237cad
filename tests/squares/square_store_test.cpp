#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "recording_grid.h"
#include "squares/magic_check.h"
#include "squares/square_store.h"

namespace kalo::squares {
namespace {

using testing::TRecordingGrid;

struct WorkedSquare {
    int Order;
    const char* Rows;
};

class WorkedSquares : public ::testing::TestWithParam<WorkedSquare> {};

TEST_P(WorkedSquares, GridReadsRowByRowAsGiven) {
    auto store = std::make_unique<TSquareStore>();
    TRecordingGrid grid;
    GenerateSquare(*store, GetParam().Order, grid);
    EXPECT_EQ(grid.RowsText(GetParam().Order), GetParam().Rows);
}

INSTANTIATE_TEST_SUITE_P(
    Orders, WorkedSquares,
    ::testing::Values(
        WorkedSquare{3, "8 1 6 / 3 5 7 / 4 9 2"},
        WorkedSquare{4, "1 15 14 4 / 12 6 7 9 / 8 10 11 5 / 13 3 2 16"},
        // With 3N/2 rounded instead of truncated the layout would shift.
        WorkedSquare{5, "17 24 1 8 15 / 23 5 7 14 16 / 4 6 13 20 22 / 10 12 19 21 3 / 11 18 25 2 9"},
        WorkedSquare{6, "1 2 33 34 35 6 / 30 8 28 27 11 7 / 24 23 15 16 14 19 / 13 20 21 22 17 18 / "
                        "12 26 10 9 29 25 / 31 32 4 3 5 36"},
        WorkedSquare{8, "1 2 62 61 60 59 7 8 / 9 10 54 53 52 51 15 16 / 48 47 19 20 21 22 42 41 / "
                        "40 39 27 28 29 30 34 33 / 32 31 35 36 37 38 26 25 / 24 23 43 44 45 46 18 17 / "
                        "49 50 14 13 12 11 55 56 / 57 58 6 5 4 3 63 64"},
        WorkedSquare{10, "1 2 3 94 95 96 97 98 9 10 / 11 12 13 87 86 85 84 88 19 20 / "
                         "80 29 23 77 76 75 74 28 22 21 / 70 69 68 34 35 36 37 33 62 61 / "
                         "60 59 58 44 45 46 47 43 52 51 / 41 42 53 54 55 56 57 48 49 50 / "
                         "40 39 38 64 65 66 67 63 32 31 / 30 79 73 27 26 25 24 78 72 71 / "
                         "81 82 83 17 16 15 14 18 89 90 / 91 92 93 7 6 5 4 8 99 100"}),
    [](const auto& info) { return "Order" + std::to_string(info.param.Order); });

class EveryOrder : public ::testing::TestWithParam<int> {};

TEST_P(EveryOrder, IsMagicInTheStoreAndInTheGrid) {
    const int n = GetParam();
    auto store = std::make_unique<TSquareStore>();
    TRecordingGrid grid;
    GenerateSquare(*store, n, grid);

    ASSERT_EQ(grid.Writes.size(), static_cast<std::size_t>(n) * n);
    // The text each cell was written last, column by column: up to 62,500 cells, so no map.
    const auto at = [n](int x, int y) { return static_cast<std::size_t>(x) * n + y; };
    std::vector<const std::string*> texts(static_cast<std::size_t>(n) * n);
    for (const auto& write : grid.Writes) {
        if (write.Column < 0 || write.Column >= n || write.Row < 0 || write.Row >= n)
            FAIL() << "a write outside the square: " << write.Column << ", " << write.Row;
        texts[at(write.Column, write.Row)] = &write.Text;
    }
    for (int x = 0; x < n; ++x)
        for (int y = 0; y < n; ++y)
            if (!texts[at(x, y)] || *texts[at(x, y)] != std::to_string(store->Get(x, y)))
                FAIL() << "cell " << x << ", " << y << " holds " << (texts[at(x, y)] ? *texts[at(x, y)] : "nothing")
                       << ", the store " << store->Get(x, y);
    const auto result = CheckMagicSquare(n, [&](int x, int y) { return std::stoll(*texts[at(x, y)]); });
    EXPECT_TRUE(result.IsMagic) << result.Problem;
    EXPECT_EQ(result.MagicSum, static_cast<std::int64_t>(n) * (n * n + 1) / 2);
}

INSTANTIATE_TEST_SUITE_P(ThreeTo250, EveryOrder, ::testing::Range(kMinOrder, kMaxOrder + 1));

TEST(CopyToGrid, WritesColumnsOuterRowsInnerAsPlainDecimal) {
    auto store = std::make_unique<TSquareStore>();
    TRecordingGrid grid;
    GenerateSquare(*store, 3, grid);
    ASSERT_EQ(grid.Writes.size(), 9u);
    const int expected[][2] = {{0, 0}, {0, 1}, {0, 2}, {1, 0}, {1, 1}, {1, 2}, {2, 0}, {2, 1}, {2, 2}};
    for (std::size_t i = 0; i < 9; ++i) {
        EXPECT_EQ(grid.Writes[i].Column, expected[i][0]);
        EXPECT_EQ(grid.Writes[i].Row, expected[i][1]);
    }
    EXPECT_EQ(grid.Writes[0].Text, "8");
}

TEST(GenerateSquare, SmallerOrderAfterLargerCopiesOnlyTheNewCorner) {
    auto store = std::make_unique<TSquareStore>();
    TRecordingGrid first;
    GenerateSquare(*store, 9, first);

    TRecordingGrid second;
    GenerateSquare(*store, 7, second);
    EXPECT_EQ(store->GetCurrentOrder(), 7);
    ASSERT_EQ(second.Writes.size(), 49u);
    for (const auto& write : second.Writes) {
        EXPECT_LT(write.Column, 7);
        EXPECT_LT(write.Row, 7);
        EXPECT_LE(std::stoi(write.Text), 49);
    }
    TRecordingGrid fresh;
    GenerateSquare(*std::make_unique<TSquareStore>(), 7, fresh);
    EXPECT_EQ(second.RowsText(7), fresh.RowsText(7));
    // The store itself keeps the old values outside the corner; they are simply never copied.
    EXPECT_NE(store->Get(8, 8), 0);
}

TEST(BuildEvenSquare, FirstFillAloneIsNotMagicForOrderSix) {
    auto store = std::make_unique<TSquareStore>();
    TRecordingGrid grid;
    store->SetCurrentOrder(8);  // remainder 0: the exchange phase is skipped
    store->BuildEvenSquare(6, grid);
    const auto result = CheckMagicSquare(6, [&store](int x, int y) { return store->Get(x, y); });
    EXPECT_FALSE(result.IsMagic);
    for (int x = 0; x < 6; ++x)
        for (int y = 0; y < 6; ++y) {
            const int k = y * 6 + x + 1;
            EXPECT_TRUE(store->Get(x, y) == k || store->Get(x, y) == 37 - k) << x << "," << y;
        }
}

TEST(GenerateSquare, RejectsOrdersOutsideTheRange) {
    auto store = std::make_unique<TSquareStore>();
    TRecordingGrid grid;
    EXPECT_THROW(GenerateSquare(*store, 2, grid), std::out_of_range);
    EXPECT_THROW(GenerateSquare(*store, 251, grid), std::out_of_range);
    EXPECT_TRUE(grid.Writes.empty());
}

}  // namespace
}  // namespace kalo::squares
