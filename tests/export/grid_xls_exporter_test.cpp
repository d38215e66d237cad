/*
 * Exports grids to real workbooks and reads them back, with xlrd as an outside reader and with the
 * project's own engine through TReadBack. The usual path is to fill a TCellGrid, set the exporter
 * up with ConfigureSquareExporter, assign the grid or a TGridBook, and call ExportXls on a path or
 * a stream. Grid cells are addressed as column, row from 0, while workbook cells are addressed as
 * row, column from 1. FillSquare's numbers tell the orders apart: A1 holds 8 for order 3 and 1 for
 * order 4.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "base/engine_messages.h"
#include "kalo/engine_error.h"
#include "export/cell_grid.h"
#include "export/grid_book.h"
#include "base/file_replace.h"
#include "export/grid_xls_exporter.h"
#include "export/square_file_export.h"
#include "kalo/memory_stream.h"
#include "squares/square_store.h"
#include "support/run_process.h"
#include "kalo/xls_workbook_file.h"
#include "export_test_support.h"

namespace kalo::gridexport {
namespace {

using GridXlsExporterTest = TestFolderTest;

TEST_F(GridXlsExporterTest, OrderThreeAsTheWindowWritesIt) {
    TCellGrid grid;
    FillSquare(grid, 3);
    const auto path = ExportSquareFile(grid, 3, FFolder);
    EXPECT_EQ(path, FFolder / "Kalo_003.XLS");
    // xlrd shares no code with the engine, so a mistake the engine made alike in writing and in
    // reading would still show here.
    EXPECT_EQ(ReadWithXlrd(path),
              R"({"sheets": ["Sheet1"], "rows": 3, "cols": 3, "cells": [[["number", 8.0], ["number", 1.0], )"
              R"(["number", 6.0]], [["number", 3.0], ["number", 5.0], ["number", 7.0]], [["number", 4.0], )"
              R"(["number", 9.0], ["number", 2.0]]], "looks": [["Tahoma", 165, 18, false, false, 2, 1, 0, 0, 0]], )"
              R"("widths": [1755], "heights": [420]})"
              "\n");

    TReadBack book(path);
    EXPECT_EQ(book.File().SheetCount(), 1);
    const auto format = book.Format(2, 3);
    EXPECT_EQ(format.Font.Name, u"Tahoma");
    // Size20 counts twentieths of a point: 165 is 8.25 points, or 11 pixels at 96 dots per inch.
    EXPECT_EQ(format.Font.Size20, 165);
    EXPECT_EQ(format.Font.ColorIndex, 11);  // navy: the first of the two navy entries
    EXPECT_TRUE(format.Font.Style.Empty());
    EXPECT_EQ(format.HAlignment, xls::THAlignment::ha_center);
    EXPECT_EQ(format.VAlignment, xls::TVAlignment::va_center);
    EXPECT_EQ(format.FillPattern.Pattern, 1);
    EXPECT_EQ(format.Format, u"");
    EXPECT_TRUE(format.Locked);
    // The whole format is compared with that of a cell in another row and column, as the square
    // has one look throughout.
    EXPECT_EQ(book.Format(1, 1), format);
}

TEST_F(GridXlsExporterTest, AFailedSquareExportKeepsTheOlderFile) {
    TCellGrid grid;
    FillSquare(grid, 3);
    const auto path = ExportSquareFile(grid, 3, FFolder);
    const auto older = fs::file_size(path);

    TCellGrid tooWide;  // a sheet has 256 columns
    tooWide.SetColCount(300);
    tooWide.SetRowCount(1);
    tooWide.SetCellText(299, 0, "1");
    // Passing order 3 again gives the same file name, so this export aims at the file just written
    // although the grid is no square.
    EXPECT_THROW(ExportSquareFile(tooWide, 3, FFolder), EEngineError);
    EXPECT_EQ(fs::file_size(path), older);
    // A single entry means that the failed export left no partial file beside the older one.
    EXPECT_EQ(std::vector<fs::path>(fs::directory_iterator(FFolder), {}).size(), 1u);
    TReadBack book(path);
    EXPECT_EQ(book.File().GetCellValue(1, 1).ToText(), "8");
}

TEST_F(GridXlsExporterTest, OrderTwoHundredFiftyFillsColumnsAToIP) {
    TCellGrid grid;
    FillSquare(grid, 250);
    const auto path = ExportSquareFile(grid, 250, FFolder);
    // A magic square of order n has the line sum n(n² + 1)/2, here 250 × 62501 / 2 = 7812625, so
    // one value stands for all row sums and one for all column sums. 62500 distinct numbers in the
    // range 1 to 62500 mean that none is missing or repeated.
    EXPECT_EQ(ReadWithXlrd(path, {"--sums"}),
              R"({"sheets": ["Sheet1"], "rows": 250, "cols": 250, "types": ["number"], "distinct": 62500, )"
              R"("range": [1.0, 62500.0], "rowSums": [7812625.0], "colSums": [7812625.0], )"
              R"("looks": [["Tahoma", 165, 18, false, false, 2, 1, 0, 0, 0]], "widths": [1755], "heights": [420]})"
              "\n");
}

TEST_F(GridXlsExporterTest, CellFormatsFollowTheGridsLook) {
    TCellGrid grid;
    grid.SetColCount(4);
    grid.SetRowCount(1);
    struct TCase {
        const char16_t* Text;
        void (*Setup)(TCellProperties&);
    };
    // Each case becomes one column of a single row, so case i is read back at row 1, column i + 1.
    // A new case goes at the end, or the column numbers in the checks below shift.
    const TCase cases[] = {
        {u"1", [](TCellProperties& p) { p.HasFont = true, p.Font.Height = -13; }},
        {u"2", [](TCellProperties& p) { p.HasColor = true, p.Color = clWhite; }},
        {u"3", [](TCellProperties& p) { p.HasColor = true, p.Color = RGBColor(0xFF, 0xFF, 0xFE); }},
        {u"4", [](TCellProperties& p) { p.Rotated = true, p.Angle = 45; }},
        {u"5", [](TCellProperties& p) { p.Rotated = true, p.Angle = -45; }},
        {u"6", [](TCellProperties& p) { p.Rotated = true, p.Angle = 300; }},
        {u"a\r\nb", [](TCellProperties&) {}},
        {u"7", [](TCellProperties& p) { p.HasFont = true, p.Font.Color = clRed, p.Font.Bold = true, p.Font.Underline = true; }},
        {u"8", [](TCellProperties& p) { p.HasAlignment = true, p.HAlignment = TAlignment::taLeftJustify, p.HasVAlignment = true, p.VAlignment = TVerticalAlignment::vaTop; }},
    };
    grid.SetColCount(static_cast<int>(std::size(cases)));
    for (int col = 0; col < static_cast<int>(std::size(cases)); ++col) {
        grid.SetCellText(col, 0, std::u16string_view(cases[col].Text));
        cases[col].Setup(grid.CellProperties(col, 0));
    }
    TGridXlsExporter exporter;
    ConfigureSquareExporter(exporter);
    exporter.SetGrid(&grid);
    const auto path = FFolder / "look.xls";
    exporter.ExportXls(path, u"", -1, 1, TInsertMode::im_Clear);

    TReadBack book(path);
    // A negative font height is a size in pixels: 13 pixels at 96 dots per inch are 9.75 points,
    // and 9.75 × 20 = 195.
    EXPECT_EQ(book.Format(1, 1).Font.Size20, 195);
    // Pure white sets no fill and leaves the seed's pattern and colour alone. The next case, one
    // step off white in blue, does get a solid fill, pattern 2, whose colour then lands on the
    // palette's nearest entry, white again.
    EXPECT_EQ(book.Format(1, 2).FillPattern.Pattern, 1);
    EXPECT_EQ(book.Format(1, 2).FillPattern.FgColorIndex, book.Format(1, 1).FillPattern.FgColorIndex);  // the seed's
    EXPECT_EQ(book.Format(1, 3).FillPattern.Pattern, 2);
    EXPECT_EQ(book.Format(1, 3).FillPattern.FgColorIndex, 2);  // white
    EXPECT_EQ(book.Format(1, 4).Rotation, 45);
    // Sheet rotation runs from 0 to 90 upwards, and downward angles are stored as 90 plus their
    // degrees: -45 becomes 90 + 45 = 135. An angle of 300 is first taken as 300 - 360 = -60, which
    // gives 90 + 60 = 150.
    EXPECT_EQ(book.Format(1, 5).Rotation, 135);
    EXPECT_EQ(book.Format(1, 6).Rotation, 150);
    EXPECT_EQ(book.Format(1, 1).Rotation, 0);
    // Nothing in the cell's properties asks for wrapping here; the line break in its text does.
    EXPECT_TRUE(book.Format(1, 7).WrapText);
    EXPECT_FALSE(book.Format(1, 1).WrapText);
    EXPECT_EQ(book.File().GetCellValue(1, 7).AsString(), u"a\nb");
    const auto red = book.Format(1, 8).Font;
    EXPECT_EQ(red.ColorIndex, 3);
    EXPECT_TRUE(red.Style.Has(xls::TCellFontStyle::fsBold));
    EXPECT_EQ(red.Underline, xls::TUnderline::ul_Single);
    EXPECT_EQ(book.Format(1, 9).HAlignment, xls::THAlignment::ha_left);
    EXPECT_EQ(book.Format(1, 9).VAlignment, xls::TVAlignment::va_top);
}

// Bad positions fall back to 1, not to the nearest valid value: a grid start of -5 becomes 1
// although 0 is allowed. Sheet positions count from 1, so there 0 is bad as well.
TEST(GridXlsExporter, StartPositionsAreKeptValid) {
    TGridXlsExporter exporter;
    EXPECT_EQ(exporter.GetGridStartRow(), 1);
    EXPECT_EQ(exporter.GetXlsStartRow(), 1);
    exporter.SetGridStartRow(-5);
    exporter.SetGridStartCol(-1);
    exporter.SetXlsStartRow(0);
    exporter.SetXlsStartCol(-3);
    EXPECT_EQ(exporter.GetGridStartRow(), 1);
    EXPECT_EQ(exporter.GetGridStartCol(), 1);
    EXPECT_EQ(exporter.GetXlsStartRow(), 1);
    EXPECT_EQ(exporter.GetXlsStartCol(), 1);
    exporter.SetGridStartRow(0);
    EXPECT_EQ(exporter.GetGridStartRow(), 0);
}

TEST_F(GridXlsExporterTest, WithoutAGridNothingIsTouched) {
    TGridXlsExporter exporter;
    const auto path = FFolder / "none.xls";
    try {
        exporter.ExportXls(path, u"", -1, 1, TInsertMode::im_Clear);
        FAIL() << "no error";
    } catch (const EEngineError& error) {
        EXPECT_EQ(std::string(error.what()), msg::NoGridAssigned().Text);
    }
    // A book without sheets has no active grid, so it must fail as a missing grid does, and before
    // any file is made.
    TGridBook emptyBook;
    exporter.SetGridBook(&emptyBook);
    EXPECT_THROW(exporter.ExportXls(path, u"", -1, 1, TInsertMode::im_Clear), EEngineError);
    EXPECT_FALSE(fs::exists(path));
}

TEST_F(GridXlsExporterTest, AnErrorLeavesTheGridAndTheOlderFileAsTheyWere) {
    TCellGrid grid;
    FillSquare(grid, 4);
    grid.HideColumn(1);
    const auto path = FFolder / "Kalo_004.XLS";
    // This text is no workbook, so the export could not get as far as the column error if it tried
    // to open the older file.
    std::ofstream(path) << "older";

    TGridXlsExporter exporter;
    ConfigureSquareExporter(exporter);
    exporter.SetGrid(&grid);
    exporter.Options().ExportOverwrite = TOverwriteMode::omAlways;
    exporter.Options().ExportHiddenColumns = true;
    exporter.SetXlsStartCol(255);  // the fourth column would be sheet column 258
    try {
        exporter.ExportXls(path, u"", -1, 1, TInsertMode::im_Clear);
        FAIL() << "no error";
    } catch (const EEngineError& error) {
        // The columns would go to 255, 256, 257 and 258. The third is the first one past the
        // sheet's 256 columns, and the message gives it counted from 0, as 256.
        EXPECT_EQ(std::string(error.what()), msg::InvalidColumn(256).Text);
    }
    // GetColCount leaves out hidden columns: 3 shown and 1 hidden mean that the column is still
    // hidden after an export that included it.
    EXPECT_EQ(grid.GetColCount(), 3);
    EXPECT_EQ(grid.HiddenColumnCount(), 1);
    EXPECT_EQ(grid.GetRowCount(), 4);
    EXPECT_EQ(grid.GetCellText(0, 0), u"1");
    // omAlways removed the older file before the export; the failed save wrote nothing in its place
    EXPECT_EQ(std::vector<fs::path>(fs::directory_iterator(FFolder), {}).size(), 0u);
}

TEST_F(GridXlsExporterTest, AnExistingFileGetsANewSheetForAnEmptySheetName) {
    TCellGrid first;
    FillSquare(first, 3);
    const auto path = ExportSquareFile(first, 3, FFolder);

    TCellGrid second;
    FillSquare(second, 4);
    TGridXlsExporter exporter;
    ConfigureSquareExporter(exporter);
    exporter.SetGrid(&second);
    // The default overwrite mode opens the existing file and adds to it, where omAlways in the
    // test above removes it first.
    exporter.ExportXls(path, u"", -1, 1, TInsertMode::im_Clear);

    TReadBack book(path);
    EXPECT_EQ(book.File().SheetCount(), 2);
    book.File().SetActiveSheet(1);
    EXPECT_EQ(book.File().GetCellValue(1, 1).ToText(), "8");
    book.File().SetActiveSheet(2);
    EXPECT_EQ(book.File().GetCellValue(1, 1).ToText(), "1");
}

TEST_F(GridXlsExporterTest, ANamedSheetIsFoundInAnyCaseAndClearedOrOverwritten) {
    TCellGrid big;
    FillSquare(big, 5);
    TGridXlsExporter exporter;
    ConfigureSquareExporter(exporter);
    exporter.SetGrid(&big);
    const auto path = FFolder / "named.xls";
    exporter.ExportXls(path, u"Quadrado", -1, 1, TInsertMode::im_Clear);

    TCellGrid small;
    FillSquare(small, 3);
    exporter.SetGrid(&small);
    exporter.ExportXls(path, u"QUADRADO", -1, 1, TInsertMode::im_OverwriteCells);
    {
        // The inner block closes this read-back before the same file is exported to again.
        TReadBack book(path);
        EXPECT_EQ(book.File().SheetCount(), 1);
        // The sheet found in another case takes on the spelling of the latest export.
        EXPECT_EQ(book.File().GetActiveSheetName(), u"QUADRADO");
        EXPECT_EQ(book.File().GetCellValue(1, 1).ToText(), "8");   // overwritten
        EXPECT_EQ(book.File().GetCellValue(5, 5).ToText(), "9");   // order 5 kept outside the 3 x 3 corner
    }
    exporter.ExportXls(path, u"quadrado", -1, 1, TInsertMode::im_Clear);
    TReadBack book(path);
    EXPECT_EQ(book.File().SheetCount(), 1);
    EXPECT_TRUE(book.File().GetCellValue(5, 5).IsEmpty());
}

TEST_F(GridXlsExporterTest, OverwrittenCellsBuildOnTheirPresentFormat) {
    TCellGrid grid;
    grid.SetColCount(1);
    grid.SetRowCount(1);
    grid.SetCellText(0, 0, u"25%");
    TGridXlsExporter exporter;
    ConfigureSquareExporter(exporter);
    exporter.SetGrid(&grid);
    const auto path = FFolder / "percent.xls";
    exporter.ExportXls(path, u"S", -1, 1, TInsertMode::im_Clear);
    EXPECT_EQ(TReadBack(path).Format(1, 1).Format, u"0%");

    // The text 7 brings no number format of its own, whereas 25% does. Whatever format is read
    // back below therefore comes from the seed: the present cell when overwriting, a blank one
    // after clearing.
    grid.SetCellText(0, 0, u"7");
    exporter.ExportXls(path, u"S", -1, 1, TInsertMode::im_OverwriteCells);
    EXPECT_EQ(TReadBack(path).Format(1, 1).Format, u"0%");  // the cell's own format is the seed
    exporter.ExportXls(path, u"S", -1, 1, TInsertMode::im_Clear);
    EXPECT_EQ(TReadBack(path).Format(1, 1).Format, u"");
}

TEST_F(GridXlsExporterTest, AStreamGetsTheBytesAFileGets) {
    TCellGrid grid;
    FillSquare(grid, 6);
    TGridXlsExporter exporter;
    ConfigureSquareExporter(exporter);
    exporter.SetGrid(&grid);
    TMemoryStream stream;
    exporter.ExportXls(stream, u"", 1);
    const auto path = ExportSquareFile(grid, 6, FFolder);
    const auto& bytes = stream.Data();
    // Equal bytes also mean that ExportSquareFile adds no setting of its own that changes the file
    // beyond ConfigureSquareExporter.
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()), ReadBytes(path));
}

TEST_F(GridXlsExporterTest, WarnModeAsksAndADeclinedAnswerLeavesTheFileUntouched) {
    TCellGrid grid;
    FillSquare(grid, 3);
    const auto path = FFolder / "Kalo_003.XLS";
    std::ofstream(path) << "older";

    TGridXlsExporter exporter;
    ConfigureSquareExporter(exporter);
    exporter.SetGrid(&grid);
    exporter.Options().ExportOverwrite = TOverwriteMode::omWarn;
    std::u16string asked;
    exporter.OnConfirmOverwrite = [&asked](const std::u16string& question) {
        asked = question;
        return false;
    };
    // A declined answer is no error: the call returns normally and the file keeps its contents.
    exporter.ExportXls(path, u"", -1, 1, TInsertMode::im_Clear);
    EXPECT_EQ(asked, u"Ficheiro " + path.u16string() + u" já existe. Continuar?");
    EXPECT_EQ(ReadBytes(path), "older");

    exporter.OnConfirmOverwrite = nullptr;  // nobody to ask: no
    exporter.ExportXls(path, u"", -1, 1, TInsertMode::im_Clear);
    EXPECT_EQ(ReadBytes(path), "older");

    exporter.OnConfirmOverwrite = [](const std::u16string&) { return true; };
    // The older text is no workbook, so reading an 8 back shows that a yes replaces the file
    // rather than opening it.
    exporter.ExportXls(path, u"", -1, 1, TInsertMode::im_Clear);
    TReadBack book(path);
    EXPECT_EQ(book.File().GetCellValue(1, 1).ToText(), "8");
}

TEST_F(GridXlsExporterTest, ABookOfGridsBecomesOneSheetEach) {
    TGridBook gridBook;
    FillSquare(gridBook.Grid(gridBook.AddSheet(u"Três")), 3);
    FillSquare(gridBook.Grid(gridBook.AddSheet(u"Quatro")), 4);
    gridBook.SetActiveSheet(1);
    TGridXlsExporter exporter;
    ConfigureSquareExporter(exporter);
    exporter.SetGridBook(&gridBook);
    std::vector<std::pair<int, int>> sheets;
    // Progress is reported many times for a sheet, so a pair is kept only when the sheet number
    // changes. These numbers count from 1, the book's own from 0.
    exporter.OnProgress = [&sheets](TGridXlsExporter&, int sheetNum, int sheetTot, int, int) {
        if (sheets.empty() || sheets.back().first != sheetNum) sheets.push_back({sheetNum, sheetTot});
    };
    const auto path = FFolder / "book.xls";
    exporter.ExportXls(path, u"", -1, 2, TInsertMode::im_Clear);

    EXPECT_EQ(sheets, (std::vector<std::pair<int, int>>{{1, 2}, {2, 2}}));
    // The export goes through both grids, yet the book's active sheet must be the same afterwards.
    EXPECT_EQ(gridBook.GetActiveSheet(), 1);
    TReadBack book(path);
    ASSERT_EQ(book.File().SheetCount(), 2);
    book.File().SetActiveSheet(1);
    EXPECT_EQ(book.File().GetActiveSheetName(), u"Três");
    EXPECT_EQ(book.File().GetCellValue(3, 3).ToText(), "2");
    book.File().SetActiveSheet(2);
    EXPECT_EQ(book.File().GetActiveSheetName(), u"Quatro");
    EXPECT_EQ(book.File().GetCellValue(4, 4).ToText(), "16");
}

TEST_F(GridXlsExporterTest, ABookCanFillEachGridJustBeforeItsSheet) {
    TGridBook gridBook;
    for (const char16_t* name : {u"Cinco", u"Três", u"Quatro"}) gridBook.AddSheet(name);
    // The largest square comes first, so that cells left over from it would show beyond the
    // smaller ones that follow.
    const int orders[] = {5, 3, 4};
    TGridXlsExporter exporter;
    ConfigureSquareExporter(exporter);
    exporter.SetGridBook(&gridBook);
    std::vector<std::string> calls;
    const auto filledGrids = [&gridBook] {
        int filled = 0;
        for (int i = 0; i < gridBook.SheetCount(); ++i) filled += gridBook.Grid(i).GetCellText(0, 0).empty() ? 0 : 1;
        return filled;
    };
    exporter.OnSheetStart = [&](TGridXlsExporter&, TCellGrid& grid, int sheetNum, int sheetTot) {
        EXPECT_EQ(&grid, &gridBook.Grid(sheetNum - 1));
        // No grid may be filled at this point: the earlier ones were emptied by OnSheetDone and
        // the later ones wait for their own start. This keeps one square at a time in memory.
        EXPECT_EQ(filledGrids(), 0);
        FillSquare(grid, orders[sheetNum - 1]);
        calls.push_back("start " + std::to_string(sheetNum) + "/" + std::to_string(sheetTot));
    };
    exporter.OnSheetDone = [&](TGridXlsExporter&, TCellGrid& grid, int sheetNum, int) {
        EXPECT_EQ(filledGrids(), 1);
        // Assigning through the reference empties the grid in place. The grid object stays in the
        // book, so the address check in OnSheetStart and the sheet names still hold.
        grid = TCellGrid();
        calls.push_back("done " + std::to_string(sheetNum));
    };
    kalo::TMemoryStream stream;
    exporter.ExportXls(stream, u"", 1);
    EXPECT_EQ(calls, (std::vector<std::string>{"start 1/3", "done 1", "start 2/3", "done 2", "start 3/3", "done 3"}));

    const auto path = FFolder / "late.xls";
    ReplaceFile(path, stream.Data());
    TReadBack book(path);
    ASSERT_EQ(book.File().SheetCount(), 3);
    for (int sheet = 1; sheet <= 3; ++sheet) {
        book.File().SetActiveSheet(sheet);
        const int order = orders[sheet - 1];
        EXPECT_EQ(book.File().GetActiveSheetName(), gridBook.GetSheetName(sheet - 1));
        // the last cell of the square: 2 for order 3, 16 for 4, 9 for 5
        EXPECT_EQ(book.File().GetCellValue(order, order).ToText(), order == 3 ? "2" : order == 4 ? "16" : "9");
        // The row below the square must be empty, or the sheet holds cells of another grid.
        EXPECT_TRUE(book.File().GetCellValue(order + 1, 1).IsEmpty());
    }
}

TEST_F(GridXlsExporterTest, TheSaveFormatWritesTheSheetAsText) {
    TCellGrid grid;
    FillSquare(grid, 3);
    // The semicolon shows that a field is quoted only when it holds the separator in use: the
    // comma and tab formats write a;b bare, the semicolon format writes it in quotes.
    grid.SetCellText(1, 1, u"a;b");
    TGridXlsExporter exporter;
    ConfigureSquareExporter(exporter);
    exporter.SetGrid(&grid);
    EXPECT_EQ(exporter.GetSaveFormat(), xls::TSaveFormat::sfXls);
    const std::pair<xls::TSaveFormat, std::string> cases[] = {
        {xls::TSaveFormat::sfCsvComma, "8,1,6\r\n3,a;b,7\r\n4,9,2\r\n"},
        {xls::TSaveFormat::sfCsvSemicolon, "8;1;6\r\n3;\"a;b\";7\r\n4;9;2\r\n"},
        {xls::TSaveFormat::sfTabDelimited, "8\t1\t6\r\n3\ta;b\t7\r\n4\t9\t2\r\n"},
    };
    for (const auto& [format, text] : cases) {
        exporter.SetSaveFormat(format);
        kalo::TMemoryStream stream;
        exporter.ExportXls(stream, u"", 1);
        EXPECT_EQ(std::string(stream.Data().begin(), stream.Data().end()), text);
    }
}

TEST_F(GridXlsExporterTest, MergedAreasHiddenColumnsAndStartPositions) {
    TCellGrid grid;
    grid.SetColCount(4);
    grid.SetRowCount(3);
    // Each text spells its row and column, so 11 is the cell at row 1, column 1, and a value read
    // back tells where it came from.
    for (int row = 0; row < 3; ++row)
        for (int col = 0; col < 4; ++col) grid.SetCellText(col, row, std::to_string(10 * row + col));
    grid.MergeCells(1, 1, 2, 2);
    grid.HideColumn(3);
    TGridXlsExporter exporter;
    exporter.SetGrid(&grid);  // the component's own start: grid row and column 1 go to A1
    const auto path = FFolder / "shape.xls";
    exporter.ExportXls(path, u"", -1, 1, TInsertMode::im_Clear);

    TReadBack book(path);
    // With both starts at 1, grid column c goes to sheet column c, and row 0 and column 0 are left
    // out.
    auto& file = book.File();
    EXPECT_EQ(file.GetCellValue(1, 1).ToText(), "11");
    EXPECT_EQ(file.GetCellValue(1, 2).ToText(), "");  // covered by the merged area
    EXPECT_EQ(file.GetCellValue(1, 3).ToText(), "");  // column 3 is hidden and not exported
    const auto merged = file.GetCellMergedBounds(2, 2);
    EXPECT_EQ(merged, (xls::TMergedRange{1, 2, 1, 2}));
    // A covered cell loses its text but must keep the look of the area's first cell.
    EXPECT_EQ(file.GetCellFormat(2, 2), file.GetCellFormat(1, 1));  // the area shows the base format
}

}  // namespace
}  // namespace kalo::gridexport
