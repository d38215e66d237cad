// The exact bytes of what the export writes, pinned by their FNV-1a digest: a faster export must
// write the very same files. A changed digest is a changed file; look at it with xlrd or a
// spreadsheet before taking a new digest in.

#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "kalo/engine_error.h"
#include "base/locale_settings.h"
#include "kalo/memory_stream.h"
#include "export/cell_grid.h"
#include "export/grid_xls_exporter.h"
#include "export/sheet_export.h"
#include "export/square_file_export.h"
#include "export_test_support.h"
#include "kalo/xls_workbook_file.h"

namespace kalo::gridexport {
namespace {

std::uint64_t Fnv1a(const std::vector<std::uint8_t>& bytes) {
    std::uint64_t hash = 0xcbf29ce484222325;
    for (const std::uint8_t byte : bytes) hash = (hash ^ byte) * 0x100000001b3;
    return hash;
}

std::vector<std::uint8_t> FileBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::vector<std::uint8_t> ExportToMemory(TCellGrid& grid) {
    TGridXlsExporter exporter;
    ConfigureSquareExporter(exporter);
    exporter.SetGrid(&grid);
    TMemoryStream out;
    exporter.ExportXls(out, u"", 1);
    return out.Data();
}

struct TSquareDigest {
    int Order;
    std::uint64_t Digest;
};

class SquareBytes : public ::testing::TestWithParam<TSquareDigest> {};

TEST_P(SquareBytes, AreThoseOfTheFirstRelease) {
    // One grid for two squares, as the window does: the smaller after the largest.
    TCellGrid grid;
    auto store = std::make_unique<squares::TSquareStore>();
    GenerateIntoGrid(*store, grid, 250);
    GenerateIntoGrid(*store, grid, GetParam().Order);
    EXPECT_EQ(Fnv1a(ExportToMemory(grid)), GetParam().Digest);
}

INSTANTIATE_TEST_SUITE_P(Orders, SquareBytes,
                         ::testing::Values(TSquareDigest{3, 0xc4fe0e6d4fbdef89}, TSquareDigest{4, 0x04844dfc283bde2c},
                                           TSquareDigest{5, 0xde317da581b928ca}, TSquareDigest{6, 0x98a4671fc15f3128},
                                           TSquareDigest{249, 0xc99066a06175ab51},
                                           TSquareDigest{250, 0x53ecf2dd81a42ba6}),
                         [](const auto& info) { return std::to_string(info.param.Order); });

using ExportBytesTest = TestFolderTest;

TEST_F(ExportBytesTest, ABookOfThreeSquares) {
    auto store = std::make_unique<squares::TSquareStore>();
    const auto path = FFolder / "book.xls";
    ExportSquareBook({3, 4, 5}, path, [&](int order, TCellGrid& grid) { GenerateIntoGrid(*store, grid, order); });
    EXPECT_EQ(Fnv1a(FileBytes(path)), 0x31576a513cc72dd4u);
}

// Cells of every kind side by side, so that formats change from cell to cell: own fonts, fills and
// alignments, texts, dates, percentages, a merged area, fixed cells and a hidden column. The texts
// are read with fixed conventions, whatever the machine's locale.
TEST_F(ExportBytesTest, AGridOfMixedLooksAndValues) {
    const TLocaleSettings machine = GetLocaleSettings();
    SetLocaleSettings(TLocaleSettings{});
    TCellGrid grid;
    grid.SetColCount(6);
    grid.SetRowCount(5);
    grid.SetFixedRows(1);
    grid.SetFixedCols(1);
    const char* const texts[5][6] = {
        {"", "a", "b", "c", "d", "e"},
        {"1", "12", "3,5", "50%", "x<br>y", "-7"},
        {"2", "01/02/2003", "true", "", "word", "12:30"},
        {"3", "1e3", "4", "5", "6", "7"},
        {"4", "8", "9", "10", "11", "12"},
    };
    for (int row = 0; row < 5; ++row)
        for (int col = 0; col < 6; ++col) grid.SetCellText(col, row, texts[row][col]);
    grid.CellProperties(2, 1).HasFont = true;
    grid.CellProperties(2, 1).Font.Bold = true;
    grid.CellProperties(3, 2).HasColor = true;
    grid.CellProperties(3, 2).Color = clRed;
    grid.CellProperties(1, 3).HasAlignment = true;
    grid.CellProperties(1, 3).HAlignment = TAlignment::taLeftJustify;
    grid.MergeCells(3, 3, 2, 2);
    grid.HideColumn(5);
    const std::uint64_t digest = Fnv1a(ExportToMemory(grid));
    SetLocaleSettings(machine);
    EXPECT_EQ(digest, 0x75925e67bd9cdc14u);
}

// A grid without property objects goes out row by row in runs of cells; an owner's progress event
// sends it cell by cell. Both write the same bytes, whatever sets its cells apart: fixed cells, texts
// of every kind, texts to clean, word wrap, hard borders, start positions, a column too many for the
// sheet, and a sheet that holds cells already; and so does either walk that lets each grid row go
// once written, which leaves the rows it wrote empty and the others as they were.
TEST_F(ExportBytesTest, RunsOfCellsWriteWhatCellByCellWrites) {
    struct TCase {
        const char* Name;
        std::function<void(TCellGrid&, TGridXlsExporter&)> Setup;
        bool IntoFile = false;
    };
    const std::vector<TCase> cases = {
        {"plain", [](TCellGrid&, TGridXlsExporter&) {}},
        {"fixed cells and wrap",
         [](TCellGrid& grid, TGridXlsExporter& exporter) {
             grid.SetFixedRows(1);
             grid.SetFixedCols(2);
             grid.SetWordWrap(true);
             exporter.Options().ExportWordWrapped = true;
         }},
        {"hard borders and HTML",
         [](TCellGrid&, TGridXlsExporter& exporter) {
             exporter.Options().ExportHardBorders = true;
             exporter.Options().ExportHTMLTags = false;
         }},
        {"start positions",
         [](TCellGrid&, TGridXlsExporter& exporter) {
             exporter.SetGridStartCol(1);
             exporter.SetGridStartRow(2);
             exporter.SetXlsStartCol(3);
             exporter.SetXlsStartRow(4);
         }},
        {"past the last column", [](TCellGrid&, TGridXlsExporter& exporter) { exporter.SetXlsStartCol(253); }},
        {"over a sheet's cells", [](TCellGrid&, TGridXlsExporter&) {}, true},
    };
    const TLocaleSettings machine = GetLocaleSettings();
    SetLocaleSettings(TLocaleSettings{});
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        constexpr int kWalks = 4;  // runs, cell by cell, and each again letting the rows go
        std::vector<std::uint8_t> bytes[kWalks];
        std::string errors[kWalks];
        for (int walk = 0; walk < kWalks; ++walk) {
            const int cellByCell = walk % 2;
            const bool releaseRows = walk >= 2;
            TCellGrid grid;
            grid.SetColCount(7);
            grid.SetRowCount(4);
            const char* const texts[4][7] = {
                {"", "a", "12", "3,5", "50%", "x<br>y", "-7"},
                {"01/02/2003", "true", "", "word", "12:30", "a\r\nb", "{\\rtf1 plain}"},
                {"1e3", "</b>bold", "4", "5", "6", "7", "8"},
                {"9", "10", "", "", "11", "12", ""},
            };
            for (int row = 0; row < 4; ++row)
                for (int col = 0; col < 7; ++col) grid.SetCellText(col, row, texts[row][col]);
            // Numbers kept in two bytes beside texts, and numbers kept as their texts.
            grid.SetColumnNumbers(6, std::vector<std::int32_t>{31, 32, 65535, -3});
            TGridXlsExporter exporter;
            ConfigureSquareExporter(exporter);
            c.Setup(grid, exporter);
            exporter.SetGrid(&grid);
            exporter.SetReleaseRows(releaseRows);
            if (cellByCell) exporter.OnProgress = [](TGridXlsExporter&, int, int, int, int) {};
            try {
                if (c.IntoFile) {
                    const auto path = FFolder / (std::to_string(walk) + ".xls");
                    TCellGrid older;
                    FillSquare(older, 9);
                    older.MergeCells(1, 1, 2, 2);
                    TGridXlsExporter first;
                    ConfigureSquareExporter(first);
                    first.SetGrid(&older);
                    first.ExportXls(path, u"Sheet1", -1, 1, TInsertMode::im_Clear);
                    exporter.Options().ExportOverwrite = TOverwriteMode::omAlways;
                    exporter.ExportXls(path, u"Sheet1", -1, 1, TInsertMode::im_OverwriteCells);
                    bytes[walk] = FileBytes(path);
                } else {
                    TMemoryStream out;
                    exporter.ExportXls(out, u"", 1);
                    bytes[walk] = out.Data();
                }
            } catch (const EEngineError& error) {
                errors[walk] = error.what();
            }
            if (releaseRows && errors[walk].empty()) {
                for (int row = 0; row < 4; ++row)
                    for (int col = 0; col < 7; ++col)
                        EXPECT_EQ(grid.GetCellText(col, row).empty(),
                                  row >= exporter.GetGridStartRow() || (row < 2 && texts[row][col][0] == '\0'))
                            << walk << ": " << col << "," << row;
            }
        }
        for (int walk = 1; walk < kWalks; ++walk) {
            EXPECT_EQ(errors[0], errors[walk]) << walk;
            EXPECT_EQ(bytes[0].size(), bytes[walk].size()) << walk;
            EXPECT_TRUE(bytes[0] == bytes[walk]) << walk;
        }
    }
    SetLocaleSettings(machine);
}

// A workbook whose sheet, empty when the export begins, still has formats of its own for some columns
// and one row: the cells there seed from those formats, which split a row's runs.
class TFormattedColumnsWorkbook : public xls::TXlsWorkbookFile {
public:
    int ColumnXF = -1;
    int RowXF = -1;
    int GetColumnFormat(int aColumn) override { return aColumn == 3 || aColumn == 4 || aColumn == 7 ? ColumnXF : -1; }
    int GetRowFormat(int aRow) override { return aRow == 2 ? RowXF : -1; }
};

TEST_F(ExportBytesTest, ColumnAndRowFormatsSplitRunsAsTheySplitCells) {
    std::vector<std::uint8_t> bytes[2];
    for (int cellByCell = 0; cellByCell < 2; ++cellByCell) {
        TCellGrid grid;
        FillSquare(grid, 9);
        grid.SetCellText(5, 2, "a\r\nb");  // a cleaned text in the row that has a format
        TGridXlsExporter exporter;
        ConfigureSquareExporter(exporter);
        exporter.SetGrid(&grid);
        if (cellByCell) exporter.OnProgress = [](TGridXlsExporter&, int, int, int, int) {};
        TFormattedColumnsWorkbook workbook;
        workbook.Connect();
        workbook.NewFile(1);
        // Number formats, which the grid's look leaves as the seed has them.
        xls::TCellFormat decimals = workbook.GetFormatList(15);
        decimals.Format = u"0.00";
        workbook.ColumnXF = workbook.AddFormat(decimals);
        xls::TCellFormat percent = workbook.GetFormatList(15);
        percent.Format = u"0%";
        workbook.RowXF = workbook.AddFormat(percent);
        const TSheetExportSettings settings{.Options = exporter.Options(),
                                            .GridStartRow = exporter.GetGridStartRow(),
                                            .GridStartCol = exporter.GetGridStartCol(),
                                            .XlsStartRow = exporter.GetXlsStartRow(),
                                            .XlsStartCol = exporter.GetXlsStartCol()};
        TSheetExport(exporter, settings, grid, workbook).Run();
        TMemoryStream out;
        workbook.Save(true, "", {}, {}, &out);
        bytes[cellByCell] = out.Data();
    }
    EXPECT_EQ(bytes[0].size(), bytes[1].size());
    EXPECT_TRUE(bytes[0] == bytes[1]);
}

}  // namespace
}  // namespace kalo::gridexport
