#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <utility>

#include "export/cell_grid.h"
#include "squares/square_store.h"

namespace kalo::gridexport {
namespace {

TEST(CellGrid, StartsWithTheSquareWindowSettings) {
    const TCellGrid grid;
    EXPECT_EQ(grid.GetColCount(), 12);
    EXPECT_EQ(grid.GetRowCount(), 12);
    EXPECT_EQ(grid.GetFixedCols(), 0);
    EXPECT_EQ(grid.GetFixedRows(), 0);
    EXPECT_EQ(grid.GetColWidth(7), 50);
    EXPECT_EQ(grid.GetRowHeight(7), 30);
    EXPECT_EQ(grid.GetTextOffset().X, 2);
    EXPECT_EQ(grid.GetTextOffset().Y, 2);
    EXPECT_EQ(grid.GetGridLineColor(), RGBColor(0xF0, 0xEC, 0xEC));
    EXPECT_FALSE(grid.GetWordWrap());
    EXPECT_EQ(grid.PrintSettings().Orientation, TPrintOrientation::poPortrait);

    const auto visuals = grid.GetCellVisuals(4, 5, false);
    EXPECT_EQ(visuals.Font.Name, u"Tahoma");
    EXPECT_EQ(visuals.Font.Height, -11);
    EXPECT_EQ(visuals.Font.PixelsPerInch, 96);
    EXPECT_EQ(ColorToRGB(visuals.Font.Color), RGBColor(0, 0, 0x80));
    EXPECT_FALSE(visuals.Font.Bold || visuals.Font.Italic || visuals.Font.Underline || visuals.Font.StrikeOut);
    EXPECT_EQ(ColorToRGB(visuals.Brush), clWhite);
    EXPECT_EQ(visuals.HAlignment, TAlignment::taCenter);
    EXPECT_EQ(visuals.VAlignment, TVerticalAlignment::vaCenter);
}

TEST(CellGrid, ConstructionFillsItByColumnThenRow) {
    TCellGrid grid;
    grid.SetColCount(3);
    grid.SetRowCount(3);
    auto store = std::make_unique<squares::TSquareStore>();
    squares::GenerateSquare(*store, 3, grid);
    const char16_t* expected[3][3] = {{u"8", u"1", u"6"}, {u"3", u"5", u"7"}, {u"4", u"9", u"2"}};
    for (int row = 0; row < 3; ++row)
        for (int col = 0; col < 3; ++col) EXPECT_EQ(grid.GetCellText(col, row), expected[row][col]) << col << "," << row;
}

TEST(CellGrid, CellsOutsideTheCountsAreKeptAndGrowingKeepsEarlierCells) {
    TCellGrid grid;
    grid.SetCellText(2, 3, u"twenty-three");
    grid.SetCellText(299, 1, "far right");  // beyond the 12 columns, as the window's clearing does
    grid.SetCellText(1, 400, u"far down");
    EXPECT_EQ(grid.GetCellText(2, 3), u"twenty-three");
    EXPECT_EQ(grid.GetCellText(299, 1), u"far right");
    EXPECT_EQ(grid.GetCellText(1, 400), u"far down");
    EXPECT_EQ(grid.GetCellText(5000, 5000), u"");
    EXPECT_EQ(grid.GetColCount(), 12);

    grid.SetCellText(2, 3, "");
    EXPECT_EQ(grid.GetCellText(2, 3), u"");
    grid.ClearCells();
    EXPECT_EQ(grid.GetCellText(299, 1), u"");
}

// Texts of six units and fewer live in the cell, longer ones in a buffer of their own: a text that
// crosses between the two, moves of grids, and a cell given its own text keep every unit.
TEST(CellGrid, TextsShortAndLongSurviveRewritesAndMoves) {
    TCellGrid grid;
    grid.SetCellText(0, 0, u"123456");
    grid.SetCellText(1, 0, u"1234567");
    grid.SetCellNumber(2, 0, -2147483647 - 1);
    grid.SetCellNumber(3, 0, 0);
    grid.SetCellNumber(4, 0, 62500);
    EXPECT_EQ(grid.GetCellText(2, 0), u"-2147483648");
    EXPECT_EQ(grid.GetCellText(3, 0), u"0");
    EXPECT_EQ(grid.GetCellText(4, 0), u"62500");

    grid.SetCellText(0, 0, u"a longer text than six");  // in place -> own buffer
    grid.SetCellText(1, 0, u"short");                   // own buffer -> in place
    const std::u16string same(grid.GetCellText(2, 0));
    grid.SetCellText(2, 0, grid.GetCellText(2, 0));     // its own text again
    EXPECT_EQ(grid.GetCellText(2, 0), same);
    grid.SetCellText(2, 0, grid.GetCellText(2, 0).substr(1, 4));  // a short part of its own buffer
    EXPECT_EQ(grid.GetCellText(2, 0), u"2147");

    grid.SetCellText(40, 30, u"grown");  // the store grows: every cell moves
    EXPECT_EQ(grid.GetCellText(0, 0), u"a longer text than six");
    EXPECT_EQ(grid.GetCellText(1, 0), u"short");
    TCellGrid moved = std::move(grid);
    EXPECT_EQ(moved.GetCellText(0, 0), u"a longer text than six");
    EXPECT_EQ(moved.GetCellText(2, 0), u"2147");
    moved = TCellGrid();
    EXPECT_EQ(moved.GetCellText(0, 0), u"");
}

// A number's text is its decimal form at every digit count, on both sides of the six digits that are
// written in one piece, and over a cell that held a longer number.
TEST(CellGrid, NumbersShowTheirDecimalText) {
    TCellGrid grid;
    grid.SetCellNumber(0, 0, 2147483647);
    for (const std::int32_t value : {0, 7, 9, 10, 42, 99, 100, 999, 1000, 9999, 10000, 62500, 99999, 100000, 999999,
                                     1000000, 2147483647, -1, -999999, -2147483647 - 1}) {
        grid.SetCellNumber(0, 0, value);
        const std::string expected = std::to_string(value);
        EXPECT_EQ(grid.GetCellText(0, 0), std::u16string(expected.begin(), expected.end())) << value;
    }
}

// A column of numbers written in one call: each cell as SetCellNumber writes it, over short and long
// texts, the store grown to take the column in.
TEST(CellGrid, AColumnOfNumbersIsWrittenAsCellByCell) {
    const std::int32_t values[] = {-2147483647 - 1, 0, 62500, -5, 123456, 1234567, 7};
    TCellGrid column;
    TCellGrid cells;
    for (TCellGrid* grid : {&column, &cells}) {
        grid->SetCellText(2, 0, u"a longer text than six");
        grid->SetCellText(2, 1, u"short");
        grid->SetCellText(2, 5, u"another long text");
    }
    column.SetColumnNumbers(2, values);
    for (int row = 0; row < 7; ++row) cells.SetCellNumber(2, row, values[row]);
    for (int row = 0; row < 7; ++row) EXPECT_EQ(column.GetCellText(2, row), cells.GetCellText(2, row)) << row;
    EXPECT_EQ(column.GetCellText(2, 0), u"-2147483648");
    EXPECT_EQ(column.GetCellText(2, 5), u"1234567");
    EXPECT_EQ(column.GetCellText(2, 6), u"7");
    EXPECT_EQ(column.GetCellText(3, 6), u"");
    EXPECT_THROW(column.SetColumnNumbers(-1, values), std::out_of_range);

    // A cell knows it holds a number only until it is written otherwise.
    TShortNumberText digits;
    bool number = false;
    EXPECT_EQ(column.GetCellText(2, 0, digits, number), u"-2147483648");
    EXPECT_TRUE(number);
    EXPECT_EQ(column.GetCellText(2, 2, digits, number), u"62500");
    EXPECT_TRUE(number);
    column.SetCellText(2, 0, u"1<br>2");
    EXPECT_EQ(column.GetCellText(2, 0, digits, number), u"1<br>2");
    EXPECT_FALSE(number);
    column.SetCellText(2, 1, u"3");
    column.GetCellText(2, 1, digits, number);
    EXPECT_FALSE(number);
    column.SetCellText(2, 2, u"62500");
    column.GetCellText(2, 2, digits, number);
    EXPECT_FALSE(number);
    column.GetCellText(9, 9, digits, number);
    EXPECT_FALSE(number);
}

// Numbers from 0 to 65534 are kept in two bytes, every other cell as its text: a cell moves between the
// two as it is written, reads back what was written last, and the store grows and clears both alike.
TEST(CellGrid, ShortNumbersAndTextsShareTheStore) {
    TCellGrid grid;
    grid.SetColCount(3);
    grid.SetRowCount(2);
    const std::int32_t column[] = {65534, 0};
    grid.SetColumnNumbers(0, column);
    // A grid of short numbers alone keeps no texts at all, and a row past the store nothing.
    EXPECT_TRUE(grid.StoredRow(0).Texts.empty());
    ASSERT_EQ(grid.StoredRow(0).Numbers.size(), 3u);
    EXPECT_EQ(grid.StoredRow(1).Numbers[0], 0);
    EXPECT_EQ(grid.StoredRow(1).Numbers[1], kNoShortNumber);
    EXPECT_TRUE(grid.StoredRow(2).Numbers.empty() && grid.StoredRow(2).Texts.empty());

    grid.SetCellText(0, 0, u"");  // emptied without a texts table
    EXPECT_EQ(grid.GetCellText(0, 0), u"");
    EXPECT_TRUE(grid.StoredRow(0).Texts.empty());

    // Each write replaces what the cell held, in either table.
    struct TStep {
        const char* Text;  // a text to write, or null for Value as a number
        std::int32_t Value;
        const char16_t* Shown;
    };
    const TStep steps[] = {
        {nullptr, 7, u"7"},
        {"seven", 0, u"seven"},
        {nullptr, 65535, u"65535"},  // the first number kept as its text
        {nullptr, 65534, u"65534"},  // the last one kept in two bytes
        {nullptr, -1, u"-1"},
        {nullptr, 0, u"0"},
        {"", 0, u""},
        {nullptr, 10000, u"10000"},
        {"a text longer than six", 0, u"a text longer than six"},
        {nullptr, 99, u"99"},
    };
    for (const TStep& step : steps) {
        if (step.Text) grid.SetCellText(1, 1, step.Text);
        else grid.SetCellNumber(1, 1, step.Value);
        EXPECT_EQ(grid.GetCellText(1, 1), step.Shown) << (step.Text ? step.Text : std::to_string(step.Value));
    }
    EXPECT_EQ(grid.GetCellText(0, 1), u"0");  // its neighbour untouched

    // Growing lays both tables out again, their cells in place.
    grid.SetCellText(5, 4, u"far");
    grid.SetCellNumber(4, 3, 12);
    EXPECT_EQ(grid.GetCellText(0, 1), u"0");
    EXPECT_EQ(grid.GetCellText(1, 1), u"99");
    EXPECT_EQ(grid.GetCellText(5, 4), u"far");
    EXPECT_EQ(grid.GetCellText(4, 3), u"12");
    EXPECT_EQ(grid.GetCellText(5, 3), u"");

    grid.ClearCells();
    for (const auto& [col, row] : {std::pair{0, 1}, {1, 1}, {5, 4}, {4, 3}}) EXPECT_EQ(grid.GetCellText(col, row), u"");
}

// A row let go after an export reads empty, numbers and texts alike, and takes cells again; the rows
// around it keep theirs.
TEST(CellGrid, AReleasedRowReadsEmptyAndTakesCellsAgain) {
    TCellGrid grid;
    const std::int32_t column[] = {1, 2, 3};
    grid.SetColumnNumbers(0, column);
    grid.SetCellText(1, 1, u"text");
    grid.SetCellNumber(2, 1, 70000);
    grid.ReleaseRow(1);
    grid.ReleaseRow(-1);    // outside the store: nothing to let go
    grid.ReleaseRow(9999);
    for (int col = 0; col < 3; ++col) EXPECT_EQ(grid.GetCellText(col, 1), u"") << col;
    EXPECT_TRUE(grid.StoredRow(1).Numbers.empty());
    EXPECT_EQ(grid.GetCellText(0, 0), u"1");
    EXPECT_EQ(grid.GetCellText(0, 2), u"3");

    grid.SetCellNumber(0, 1, 12);
    grid.SetCellText(1, 1, u"again");
    EXPECT_EQ(grid.GetCellText(0, 1), u"12");
    EXPECT_EQ(grid.GetCellText(1, 1), u"again");
}

TEST(CellGrid, ConvertsUtf8AtItsEdge) {
    TCellGrid grid;
    grid.SetCellText(0, 0, "Mágicos \xF0\x9F\x99\x82");
    EXPECT_EQ(grid.GetCellText(0, 0), u"Mágicos \U0001F642");
    EXPECT_EQ(grid.GetCellTextUtf8(0, 0), "Mágicos \xF0\x9F\x99\x82");
    // in a stray continuation byte, a truncated sequence and an overlong form, each bad byte gives U+FFFD
    grid.SetCellText(0, 1, std::string("a\x80" "b\xE2\x82" "c\xC0\xAF"));
    EXPECT_EQ(grid.GetCellText(0, 1), u"a\uFFFDb\uFFFD\uFFFDc\uFFFD\uFFFD");
}

TEST(CellGrid, RefusesNegativeIndexesAndCounts) {
    TCellGrid grid;
    EXPECT_THROW(grid.SetCellText(-1, 0, "x"), std::out_of_range);
    EXPECT_THROW(grid.SetCellText(0, -1, u"x"), std::out_of_range);
    EXPECT_THROW(grid.SetColCount(-1), std::out_of_range);
    EXPECT_THROW(grid.SetColWidth(-1, 10), std::out_of_range);
    EXPECT_EQ(grid.GetCellText(-1, -1), u"");
}

TEST(CellGrid, SizesDefaultPerIndexAndResetWithTheDefault) {
    TCellGrid grid;
    grid.SetColWidth(3, 80);
    grid.SetRowHeight(2, 44);
    EXPECT_EQ(grid.GetColWidth(2), 50);
    EXPECT_EQ(grid.GetColWidth(3), 80);
    EXPECT_EQ(grid.GetColWidth(100), 50);
    EXPECT_EQ(grid.GetRowHeight(2), 44);
    grid.SetDefaultColWidth(64);
    EXPECT_EQ(grid.GetColWidth(3), 64);
    EXPECT_EQ(grid.GetRowHeight(2), 44);
}

TEST(CellGrid, HiddenColumnsLeaveTheDisplayButKeepTheirData) {
    TCellGrid grid;
    grid.SetColCount(6);
    grid.SetCellText(1, 0, u"b");
    grid.HideColumn(1);
    grid.HideColumn(4);
    grid.HideColumn(4);  // twice is once
    EXPECT_EQ(grid.GetColCount(), 4);
    EXPECT_EQ(grid.HiddenColumnCount(), 2);
    EXPECT_EQ(grid.GetTotalColCount(), 6);
    const int realOfDisplay[] = {0, 2, 3, 5};
    for (int display = 0; display < 4; ++display) {
        EXPECT_EQ(grid.RealColumnIndex(display), realOfDisplay[display]);
        EXPECT_EQ(grid.DisplayColumnIndex(realOfDisplay[display]), display);
    }
    EXPECT_EQ(grid.DisplayColumnIndex(1), -1);
    EXPECT_TRUE(grid.IsHiddenColumn(4));
    EXPECT_EQ(grid.GetCellText(1, 0), u"b");

    grid.UnHideColumn(1);
    EXPECT_EQ(grid.GetColCount(), 5);
    EXPECT_EQ(grid.RealColumnIndex(1), 1);

    // shrinking the shown count forgets hidden columns that fall outside the real range
    grid.SetColCount(2);
    EXPECT_EQ(grid.HiddenColumnCount(), 0);
    EXPECT_EQ(grid.GetTotalColCount(), 2);
}

TEST(CellGrid, HiddenRowsMapLikeColumns) {
    TCellGrid grid;
    grid.SetRowCount(4);
    grid.HideRow(0);
    grid.HideRow(9);  // outside the rows: ignored
    EXPECT_EQ(grid.GetRowCount(), 3);
    EXPECT_EQ(grid.HiddenRowCount(), 1);
    EXPECT_TRUE(grid.IsHiddenRow(0));
    EXPECT_EQ(grid.RealRowIndex(0), 1);
    EXPECT_EQ(grid.DisplayRowIndex(3), 2);
}

TEST(CellGrid, MergedAreaHasOneBaseCellWithTheSpans) {
    TCellGrid grid;
    EXPECT_EQ(grid.GetCellProperties(1, 1), nullptr);
    grid.MergeCells(1, 1, 3, 2);
    const auto* base = grid.GetCellProperties(1, 1);
    ASSERT_NE(base, nullptr);
    EXPECT_TRUE(base->IsBaseCell);
    EXPECT_EQ(base->ColSpan, 2);
    EXPECT_EQ(base->RowSpan, 1);
    for (const auto& [col, row] : {std::pair{2, 1}, {3, 1}, {1, 2}, {3, 2}}) {
        const auto* other = grid.GetCellProperties(col, row);
        ASSERT_NE(other, nullptr);
        EXPECT_FALSE(other->IsBaseCell);
        EXPECT_EQ(other->ColSpan, 0);
    }
    EXPECT_EQ(grid.GetCellProperties(4, 1), nullptr);
    EXPECT_THROW(grid.MergeCells(0, 0, 0, 1), std::out_of_range);
}

TEST(CellGrid, CellPropertiesOverrideTheGridForThatCellOnly) {
    TCellGrid grid;
    auto& properties = grid.CellProperties(2, 2);
    properties.HasColor = true;
    properties.Color = clYellow;
    properties.HasFont = true;
    properties.Font.Bold = true;
    properties.HasAlignment = true;
    properties.HAlignment = TAlignment::taRightJustify;
    properties.Rotated = true;
    properties.Angle = -45;
    properties.ReadOnly = true;
    properties.Comment = u"note";
    properties.Borders.Top = true;
    properties.BorderPen.Color = clRed;

    const auto visuals = grid.GetCellVisuals(2, 2, false);
    EXPECT_EQ(visuals.Brush, clYellow);
    EXPECT_TRUE(visuals.Font.Bold);
    EXPECT_EQ(visuals.HAlignment, TAlignment::taRightJustify);
    EXPECT_EQ(visuals.VAlignment, TVerticalAlignment::vaCenter);
    int angle = 0;
    EXPECT_TRUE(grid.IsRotated(2, 2, angle));
    EXPECT_EQ(angle, -45);
    EXPECT_TRUE(grid.IsReadOnly(2, 2));
    std::u16string comment;
    EXPECT_TRUE(grid.IsComment(2, 2, comment));
    EXPECT_EQ(comment, u"note");
    TCellBorderSides sides;
    TGridPen pen;
    grid.GetCellBorder(2, 2, sides, pen);
    EXPECT_TRUE(sides.Top);
    EXPECT_FALSE(sides.Left);
    EXPECT_EQ(pen.Color, clRed);

    EXPECT_FALSE(grid.GetCellVisuals(2, 3, false).Font.Bold);
    EXPECT_FALSE(grid.IsRotated(2, 3, angle));
    EXPECT_FALSE(grid.IsReadOnly(3, 2));
    grid.GetCellBorder(3, 3, sides, pen);
    EXPECT_FALSE(sides.Any());
}

TEST(CellGrid, FixedCellsUseTheFixedColourAndFont) {
    TCellGrid grid;
    grid.SetFixedRows(1);
    grid.SetFixedCols(2);
    EXPECT_TRUE(grid.IsFixedCell(5, 0));
    EXPECT_FALSE(grid.IsFixedCell(5, 1));
    EXPECT_TRUE(grid.IsFixedCell(1, 7));
    EXPECT_TRUE(grid.IsFixedRow(0));
    EXPECT_FALSE(grid.IsFixedRow(1));
    const auto visuals = grid.GetCellVisuals(5, 0, true);
    EXPECT_EQ(visuals.Brush, clBtnFace);
    EXPECT_EQ(visuals.Font.Color, clWindowText);
    EXPECT_EQ(ColorToRGB(clBtnFace), RGBColor(0xF0, 0xF0, 0xF0));
}

TEST(CellGrid, TreeNodesAreKeptPerRow) {
    TCellGrid grid;
    EXPECT_EQ(grid.NodeLevel(3), -1);
    EXPECT_EQ(grid.NodeSpan(3), 0);
    grid.SetNode(3, 1, 4);
    EXPECT_EQ(grid.NodeLevel(3), 1);
    EXPECT_EQ(grid.NodeSpan(3), 4);
    grid.RemoveNode(3);
    EXPECT_EQ(grid.NodeLevel(3), -1);
}

}  // namespace
}  // namespace kalo::gridexport
