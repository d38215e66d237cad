/*
 * Tests the way from an order to a file: a square is filled into a grid, and the grid is written
 * as a file of its own or as one sheet of a book. Many expected values come from a second route,
 * such as joining the grid's cells into text or exporting the same square alone, and the two
 * results are compared. The file tests write into the fixture's folder, so what Entries lists
 * depends on what a test has written up to that point.
 */
#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "kalo/engine_error.h"
#include "base/engine_messages.h"
#include "export/cell_grid.h"
#include "export/square_file_export.h"
#include "export_test_support.h"
#include "squares/square_store.h"

namespace kalo::gridexport {
namespace {

using xls::TSaveFormat;

TEST(SquareFileName, OrderInAtLeastThreeDigits) {
    // The orders sit on both sides of each change in digit count. Three digits are a minimum and
    // not a limit, so 1000 keeps its four.
    const std::pair<int, const char*> cases[] = {{3, "Kalo_003.XLS"},  {9, "Kalo_009.XLS"},  {10, "Kalo_010.XLS"},
                                                 {99, "Kalo_099.XLS"}, {100, "Kalo_100.XLS"}, {250, "Kalo_250.XLS"},
                                                 {1000, "Kalo_1000.XLS"}};
    for (const auto& [order, name] : cases) EXPECT_EQ(SquareFileName(order), name);
}

TEST(GenerateIntoGrid, SizesTheGridAndLeavesNoCellOfALargerSquareBefore) {
    auto store = std::make_unique<squares::TSquareStore>();
    TCellGrid grid;
    GenerateIntoGrid(*store, grid, 250);
    // Shows that the large square really reached the far corner; otherwise finding those cells
    // empty later would prove nothing.
    EXPECT_EQ(grid.GetCellTextUtf8(249, 249).empty(), false);
    GenerateIntoGrid(*store, grid, 3);
    EXPECT_EQ(grid.GetColCount(), 3);
    EXPECT_EQ(grid.GetRowCount(), 3);
    for (int row = 0; row < 3; ++row) {
        int sum = 0;
        for (int col = 0; col < 3; ++col) sum += std::stoi(grid.GetCellTextUtf8(col, row));
        // A normal square of order n has the row sum n * (n * n + 1) / 2, here 3 * 10 / 2 = 15.
        EXPECT_EQ(sum, 15) << row;
    }
    for (int col = 0; col < 250; ++col)
        for (int row = 0; row < 250; ++row)
            if (col >= 3 || row >= 3) {
                // These reads go past the grid's present 3 by 3 size on purpose, so text left from
                // order 250 would show. ASSERT stops at the first such cell instead of reporting
                // up to 62491 of them.
                ASSERT_TRUE(grid.GetCellText(col, row).empty()) << col << "," << row;
            }
}

TEST(SquareFileName, TextFormatsTakeTheirExtension) {
    EXPECT_EQ(SquareFileName(7, TSaveFormat::sfXls), "Kalo_007.XLS");
    EXPECT_EQ(SquareFileName(7, TSaveFormat::sfCsvComma), "Kalo_007.csv");
    EXPECT_EQ(SquareFileName(70, TSaveFormat::sfCsvSemicolon), "Kalo_070.csv");
    EXPECT_EQ(SquareFileName(250, TSaveFormat::sfTabDelimited), "Kalo_250.txt");
    EXPECT_EQ(SquareSheetName(3), u"Ordem 3");
    EXPECT_EQ(SquareSheetName(250), u"Ordem 250");
}

using SquareFileExportTest = TestFolderTest;

// The square of `order` as the text files hold it: one line per row, `separator` between numbers.
std::string SquareText(int order, char separator) {
    TCellGrid grid;
    FillSquare(grid, order);
    std::string text;
    for (int row = 0; row < order; ++row) {
        for (int col = 0; col < order; ++col) {
            // The separator goes before each number but the first, so no line ends with one, while
            // the last row does get its line break.
            if (col > 0) text += separator;
            text += grid.GetCellTextUtf8(col, row);
        }
        text += "\r\n";
    }
    return text;
}

TEST_F(SquareFileExportTest, TextFormatsHoldTheSquareRowByRow) {
    const std::pair<TSaveFormat, char> formats[] = {
        {TSaveFormat::sfCsvComma, ','}, {TSaveFormat::sfCsvSemicolon, ';'}, {TSaveFormat::sfTabDelimited, '\t'}};
    for (const int order : {5, 6}) {
        TCellGrid grid;
        FillSquare(grid, order);
        for (const auto& [format, separator] : formats) {
            const auto path = ExportSquareFile(grid, order, FFolder, format);
            EXPECT_EQ(path, FFolder / SquareFileName(order, format));
            // The file has to be read before the next format is exported, because the semicolon
            // file takes the same path as the comma file.
            EXPECT_EQ(ReadBytes(path), SquareText(order, separator)) << path;
        }
    }
    // The loop compares two results that both start from FillSquare; this literal fixes the
    // numbers and the layout independently of it.
    EXPECT_EQ(SquareText(3, ','), "8,1,6\r\n3,5,7\r\n4,9,2\r\n");
    // csv and semicolon share the name: the later one replaced the earlier
    EXPECT_EQ(Entries().size(), 4u);
}

TEST_F(SquareFileExportTest, ABookHasASheetPerOrderFormattedAsItsOwnFile) {
    const std::vector<int> orders{3, 4, 5};
    std::vector<int> filled;
    const auto bookPath = FFolder / "quadrados.xls";
    ExportSquareBook(orders, bookPath, [&filled](int order, TCellGrid& grid) {
        EXPECT_EQ(grid.GetCellText(0, 0), u"");  // a fresh grid each time
        filled.push_back(order);
        FillSquare(grid, order);
    });
    EXPECT_EQ(filled, orders);
    // This check has to come before the loop below, which adds single files to the same folder. At
    // this point it shows that writing the book left no other file behind.
    EXPECT_EQ(Entries(), std::vector<fs::path>{"quadrados.xls"});

    const std::string names = R"({"sheets": ["Ordem 3", "Ordem 4", "Ordem 5"], )";
    for (std::size_t sheet = 0; sheet < orders.size(); ++sheet) {
        const int order = orders[sheet];
        TCellGrid grid;
        FillSquare(grid, order);
        const auto single = ExportSquareFile(grid, order, FFolder);
        // everything xlrd sees of the sheet, cell by cell with its look, widths and heights, is what
        // the square's own file holds; in both, the first sheet alone is selected and shown
        std::string expected = ReadWithXlrd(single, {"--sheet", "0"});
        // Searching backwards from position 0 is a test for a prefix. It must hold before the next
        // step, which cuts off that many characters without looking at them, and ASSERT ends the
        // test if it does not.
        ASSERT_EQ(expected.rfind(R"({"sheets": ["Sheet1"], )", 0), 0u) << expected;
        expected.replace(0, std::string(R"({"sheets": ["Sheet1"], )").size(), names);
        EXPECT_EQ(ReadWithXlrd(bookPath, {"--sheet", std::to_string(sheet)}), expected) << order;

        // and so are the formats as records hold them
        TReadBack book(bookPath);
        TReadBack own(single);
        // Sheets count from 1 here but from 0 in the xlrd call above, hence the + 1. Rows and
        // columns below also start at 1, unlike those of the grid.
        book.File().SetActiveSheet(static_cast<int>(sheet) + 1);
        for (int row = 1; row <= order; ++row) {
            EXPECT_EQ(book.File().GetRowHeight(row), own.File().GetRowHeight(row));
            for (int col = 1; col <= order; ++col) {
                EXPECT_EQ(book.File().GetCellValue(row, col).ToText(), own.File().GetCellValue(row, col).ToText());
                EXPECT_EQ(book.Format(row, col), own.Format(row, col));
            }
        }
        // One column more than the square has is compared, so a width that spills past its last
        // column is noticed.
        for (int col = 1; col <= order + 1; ++col) EXPECT_EQ(book.File().GetColumnWidth(col), own.File().GetColumnWidth(col));
        EXPECT_EQ(book.File().GetShowGridLines(), own.File().GetShowGridLines());
        EXPECT_EQ(book.File().GetPrintOptions(), own.File().GetPrintOptions());
    }
}

TEST_F(SquareFileExportTest, AFailedBookLeavesNothingAndKeepsAnOlderFile) {
    const auto path = FFolder / "quadrados.xls";
    ExportSquareBook({3}, path, [](int order, TCellGrid& grid) { FillSquare(grid, order); });
    const std::string older = ReadBytes(path);

    // The failure comes at the third sheet, after orders 3 and 4 have been filled. The target must
    // therefore stay untouched until all sheets are ready, or the older book would be lost.
    EXPECT_THROW(ExportSquareBook({3, 4, 5}, path,
                                  [](int order, TCellGrid& grid) {
                                      if (order == 5) throw std::runtime_error("no square");
                                      FillSquare(grid, order);
                                  }),
                 std::runtime_error);
    EXPECT_EQ(ReadBytes(path), older);
    EXPECT_EQ(Entries(), std::vector<fs::path>{"quadrados.xls"});

    const auto missing = FFolder / "missing" / "quadrados.xls";
    // The error is caught by hand because its text is compared as well, which EXPECT_THROW cannot
    // do. An exception of another type is not caught here and fails the test.
    try {
        ExportSquareBook({3, 4}, missing, [](int order, TCellGrid& grid) { FillSquare(grid, order); });
        FAIL() << "no error";
    } catch (const EEngineError& error) {
        EXPECT_EQ(std::string(error.what()), msg::CannotCreateFile(missing, "No such file or directory").Text);
    }
    EXPECT_EQ(Entries(), std::vector<fs::path>{"quadrados.xls"});
}

}  // namespace
}  // namespace kalo::gridexport
