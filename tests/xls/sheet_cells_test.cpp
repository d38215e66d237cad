// The load that hands the worksheets' cells over as it reads them (OpenFileReadingCellRuns and its
// places), and the pass over a loaded workbook's rows (ReadActiveSheetCellRuns), against the whole load and
// GetCellValueX: every file of the corpus and every input that once broke the engine.

#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "kalo/xls.h"
#include "support/expect_engine_error.h"
#include "support/read_cells_check.h"

namespace {

namespace fs = std::filesystem;
using namespace kalo::xls;

// The braces pick the vector's range constructor, since stream iterators do not convert to bytes.
// A file that cannot be opened gives an empty vector, not an error.
std::vector<std::uint8_t> ReadBytes(const fs::path& aPath) {
    std::ifstream in(aPath, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Every cell of every worksheet of the loaded file, found through the public calls alone.
std::vector<kalo::testing::TLoadedCell> LoadedCells(TXlsWorkbookFile& aFile) {
    std::vector<kalo::testing::TLoadedCell> cells;
    for (int sheet = 1; sheet <= aFile.SheetCount(); ++sheet) {
        // GetUsedRange and GetCellValueX answer for the active sheet, so it is switched first; the
        // last sheet is left active. A sheet without a used range adds nothing.
        aFile.SetActiveSheet(sheet);
        const auto used = aFile.GetUsedRange();
        if (!used) continue;
        // The public calls count rows and columns from 1, while a TLoadedCell keeps them from 0
        // and its sheet from 1: B3 of the first sheet becomes {1, 2, 1}. An XF below 0 means there
        // is no cell at that place, so gaps are dropped but formatted blanks stay.
        for (int row = used->FirstRow; row <= used->LastRow; ++row)
            for (int col = used->FirstCol; col <= used->LastCol; ++col)
                if (TCellValue value = aFile.GetCellValueX(row, col); value.XF >= 0)
                    cells.push_back({sheet, row - 1, col - 1, std::move(value)});
    }
    return cells;
}

std::vector<fs::path> Inputs() {
    const fs::path corpus = KALO_CORPUS_DIR;
    std::vector<fs::path> inputs;
    for (const auto& entry : fs::directory_iterator(corpus))
        if (entry.path().extension() == ".xls") inputs.push_back(entry.path());
    // Two parents up from the corpus folder, so KALO_CORPUS_DIR must not end in a slash: the first
    // parent_path would then drop just the slash. Regressions are taken from subfolders too and
    // whatever their extension.
    for (const auto& entry : fs::recursive_directory_iterator(corpus.parent_path().parent_path() / "fuzz/regressions"))
        if (entry.is_regular_file()) inputs.push_back(entry.path());
    return inputs;
}

TEST(ReadingCells, GivesEveryCellAsTheWholeLoadAndRefusesWhatItRefuses) {
    int loaded = 0;
    for (const fs::path& input : Inputs()) {
        const std::vector<std::uint8_t> bytes = ReadBytes(input);
        TXlsWorkbookFile whole;
        whole.Connect();
        // Stays empty when the whole load succeeds, and so tells the two outcomes apart below.
        // Another exception than EEngineError is not caught and fails the test.
        std::string refusal;
        try {
            kalo::TMemoryStream in(bytes);
            whole.LoadFromStream(in);
        } catch (const kalo::EEngineError& error) {
            refusal = error.what();
        }
        // A refused workbook has no cells to compare; what is checked then is that reading by
        // cells is refused with the same text.
        const auto cells = refusal.empty() ? LoadedCells(whole) : std::vector<kalo::testing::TLoadedCell>{};
        loaded += refusal.empty() ? 1 : 0;
        EXPECT_EQ(kalo::testing::ReadCellsDifference(bytes, refusal.empty() ? nullptr : refusal.c_str(), &whole, cells), "")
            << input;
    }
    // Without this floor the test would pass even if no input loaded and refusals were all it had
    // compared.
    EXPECT_GE(loaded, 6);  // the corpus at least
}

TEST(ReadingCells, ReadsCellsOfEveryKindInFileOrderAndTheWorkbookIsNotSaved) {
    TXlsWorkbookFile made;
    made.Connect();
    made.NewFile(2);
    made.SetActiveSheet(2);
    // The cells are set out of order and on the second sheet, so that the order of the file and
    // the sheet number given to the callback both show.
    made.SetCellValue(3, 2, TVariant(2.5));
    made.SetCellValue(1, 1, TVariant(u"texto"));
    made.SetCellValue(1, 3, TVariant(true));
    made.SetCellString(2, 1, u"2024-03-05");
    kalo::TMemoryStream saved;
    made.Save(false, {}, {}, {}, &saved);

    struct TSeen {
        int Sheet, Row, Col;
        TSheetCellKind Kind;
        std::u16string Text;
        double Number;
        bool IsDate;
    };
    std::vector<TSeen> seen;
    TXlsWorkbookFile file;
    file.Connect();
    kalo::TMemoryStream in(saved.TakeData());
    // CellByCell turns a callback for one cell into one for runs. The text is copied into a string
    // of its own, so the comparison does not depend on how long the cell's text lives, and a
    // boolean is put in Number as 1 or 0.
    file.LoadFromStreamReadingCellRuns(in, CellByCell([&](int aSheet, const TSheetCell& aCell) {
        seen.push_back({aSheet, aCell.Row, aCell.Col, aCell.Kind, std::u16string(aCell.Text),
                        aCell.Kind == TSheetCellKind::Boolean ? double(aCell.Boolean) : aCell.Number, aCell.IsDate});
    }));
    // An ASSERT, because the loop below indexes seen by the length of the expected list.
    ASSERT_EQ(seen.size(), 4u);
    // The serial of 5 March 2024 is 45356, 301 days before the 45657 of 12/31/2024.
    const double march5 = DateTimeToSerial({2024, 3, 5}, false);
    // Rows and columns come from 0, row by row and then by column: the 2.5 set first, at row 3 and
    // column 2, arrives last as (2, 1). The typed date arrives as a number with IsDate set.
    const std::vector<std::tuple<int, int, TSheetCellKind, std::u16string, double, bool>> expected = {
        {0, 0, TSheetCellKind::Text, u"texto", 0, false},
        {0, 2, TSheetCellKind::Boolean, u"", 1, false},
        {1, 0, TSheetCellKind::Number, u"", march5, true},
        {2, 1, TSheetCellKind::Number, u"", 2.5, false},
    };
    for (std::size_t i = 0; i < expected.size(); ++i) {
        const auto& [row, col, kind, text, number, isDate] = expected[i];
        EXPECT_EQ(seen[i].Sheet, 2);
        EXPECT_EQ(std::tie(seen[i].Row, seen[i].Col, seen[i].Kind, seen[i].Text, seen[i].Number, seen[i].IsDate),
                  std::tie(row, col, kind, text, number, isDate))
            << i;
    }
    // The workbook answers all but its cells, and a save would lose them.
    EXPECT_EQ(file.SheetCount(), 2);
    file.SetActiveSheet(2);
    EXPECT_FALSE(file.GetUsedRange());
    kalo::TMemoryStream out;
    kalo::testing::ExpectEngineError([&] { file.Save(false, {}, {}, {}, &out); },
                                     "The workbook was read without its cells and cannot be saved");
}

// A MULRK record's numbers come as one run, a single cell as a run of one; the read of the places says
// where each run lies, and the pass over the loaded rows gives a row a run.
TEST(ReadingCells, RunsAreARecordsCellsAndThePlacesSayWhereTheyLie) {
    TXlsWorkbookFile made;
    made.Connect();
    made.NewFile(1);
    // Three neighbouring numbers, 3.0, 4.5 and 6.0 in B1 to D1, which the save packs into one
    // record.
    for (int col = 2; col <= 4; ++col) made.SetCellValue(1, col, TVariant(col * 1.5));
    made.SetCellValue(3, 1, TVariant(u"x"));
    made.SetCellValue(3, 2, TVariant(7.0));
    kalo::TMemoryStream saved;
    made.Save(false, {}, {}, {}, &saved);
    const std::vector<std::uint8_t> bytes = saved.TakeData();

    using TRun = std::vector<std::tuple<int, int, double>>;  // row, column, number of each cell
    // A text cell's Number is 0, so the "x" of A3 shows up as {2, 0, 0.0} in the runs below.
    const auto runOf = [](TSheetCellRun aCells) {
        TRun run;
        for (const TSheetCell& cell : aCells) run.emplace_back(cell.Row, cell.Col, cell.Number);
        return run;
    };
    std::vector<TRun> runs;
    TXlsWorkbookFile file;
    file.Connect();
    kalo::TMemoryStream in(bytes);
    file.LoadFromStreamReadingCellRuns(in, [&](int, TSheetCellRun aCells) { runs.push_back(runOf(aCells)); });
    // A3 and B3 are neighbours but lie in two records, one for a text and one for a number, and so
    // come as two runs.
    EXPECT_EQ(runs, (std::vector<TRun>{{{0, 1, 3.0}, {0, 2, 4.5}, {0, 3, 6.0}}, {{2, 0, 0.0}}, {{2, 1, 7.0}}}));

    std::vector<std::array<int, 4>> places;
    kalo::TMemoryStream again(bytes);
    file.LoadFromStreamReadingCellPlaces(again, [&](int aSheet, int aRow, int aFirstCol, int aLastCol) {
        places.push_back({aSheet, aRow, aFirstCol, aLastCol});
    });
    // The sheet counts from 1, the row and both columns from 0, and the last column is included:
    // {1, 0, 1, 3} is B1 to D1.
    EXPECT_EQ(places, (std::vector<std::array<int, 4>>{{1, 0, 1, 3}, {1, 2, 0, 0}, {1, 2, 1, 1}}));

    runs.clear();
    // This pass reads the workbook still in memory, where a run follows the row and not the
    // records, so A3 and B3 now come together.
    made.ReadActiveSheetCellRuns([&](int, TSheetCellRun aCells) { runs.push_back(runOf(aCells)); });
    EXPECT_EQ(runs, (std::vector<TRun>{{{0, 1, 3.0}, {0, 2, 4.5}, {0, 3, 6.0}}, {{2, 0, 0.0}, {2, 1, 7.0}}}));
}

TEST(ReadingCells, APassOverLoadedRowsGivesTheRowsAskedForInOrderWithTheirEdits) {
    TXlsWorkbookFile file;
    file.Connect();
    file.NewFile(1);
    file.SetCellValue(1, 1, TVariant(1.0));
    file.SetCellValue(2, 3, TVariant(u"b"));
    file.SetCellValue(2, 1, TVariant(2.0));
    file.SetCellValue(3, 2, TVariant(true));
    file.SetCellValue(5, 1, TVariant(5.0));
    std::vector<std::tuple<int, int, TSheetCellKind, std::u16string>> seen;
    // The bounds 2 and 3 count from 1 and are both included, while the cells report rows from 0:
    // rows 2 and 3 arrive as 1 and 2, and rows 1 and 5 are left out. A2 comes before C2 although
    // it was set later.
    file.ReadActiveSheetCellRuns(CellByCell([&](int aSheet, const TSheetCell& aCell) {
                                     EXPECT_EQ(aSheet, 1);
                                     seen.emplace_back(aCell.Row, aCell.Col, aCell.Kind, std::u16string(aCell.Text));
                                 }),
                                 2, 3);
    const decltype(seen) expected = {
        {1, 0, TSheetCellKind::Number, u""}, {1, 2, TSheetCellKind::Text, u"b"}, {2, 1, TSheetCellKind::Boolean, u""}};
    EXPECT_EQ(seen, expected);
    // A sheet ends at row 65536, so a bound of 65537 is refused instead of being cut to the rows
    // there are.
    EXPECT_THROW(file.ReadActiveSheetCellRuns([](int, TSheetCellRun) {}, 1, 65537), kalo::EEngineError);
}

}  // namespace
