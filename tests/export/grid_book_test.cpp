/*
 * Checks that a TGridBook keeps its grids by index from 0, with the first one added becoming
 * active, and has no active grid while it is empty.
 */
#include <gtest/gtest.h>

#include <stdexcept>

#include "export/grid_book.h"

namespace kalo::gridexport {
namespace {

TEST(GridBook, KeepsNamedGridsWithOneActive) {
    TGridBook book;
    EXPECT_EQ(book.ActiveGrid(), nullptr);
    EXPECT_EQ(book.AddSheet(u"Three"), 0);
    EXPECT_EQ(book.AddSheet(u"Four"), 1);
    EXPECT_EQ(book.GetActiveSheet(), 0);
    book.Grid(1).SetCellText(0, 0, u"16");
    book.SetActiveSheet(1);
    ASSERT_NE(book.ActiveGrid(), nullptr);
    EXPECT_EQ(book.ActiveGrid()->GetCellText(0, 0), u"16");
    book.SetSheetName(0, u"Três");
    EXPECT_EQ(book.GetSheetName(0), u"Três");

    // Sheet 1 is both the active and the last one, so removing it must move the active index back
    // to 0.
    book.RemoveSheet(1);
    EXPECT_EQ(book.SheetCount(), 1);
    EXPECT_EQ(book.GetActiveSheet(), 0);
    EXPECT_THROW(book.Grid(1), std::out_of_range);
    EXPECT_THROW(book.SetActiveSheet(-1), std::out_of_range);
    book.RemoveSheet(0);
    EXPECT_EQ(book.ActiveGrid(), nullptr);
}

}  // namespace
}  // namespace kalo::gridexport
