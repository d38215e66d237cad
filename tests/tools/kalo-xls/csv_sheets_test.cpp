// kalo-xls csv: the cells held back give back what went in, from memory or from their file; every
// sheet's text, from the cells held back or read again, is the whole workbook's, byte for byte, for
// every file of the corpus and every input that once broke the engine, the sheets taken in any order;
// a workbook of several sheets is read once, a single sheet needs no temporary file.
#include <gtest/gtest.h>

#include <stdio.h>
#include <stdlib.h>
#include <unistd.h>

#include <bit>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "cell_spool.h"
#include "commands.h"
#include "csv_output.h"
#include "csv_sheets.h"
#include "kalo/engine_error.h"
#include "kalo/memory_stream.h"
#include "kalo/utf_text.h"
#include "kalo/xls_workbook_file.h"
#include "sheet_text_values.h"
#include "support/run_process.h"
#include "support/test_folder.h"
#include "tool_error.h"

namespace kalo::xlstool {
namespace {

namespace fs = std::filesystem;
using xls::TSheetCell;
using xls::TSheetCellKind;

// What `write` writes to a file.
std::string Written(const std::function<void(std::FILE*)>& write) {
    char* data = nullptr;
    std::size_t size = 0;
    std::FILE* out = open_memstream(&data, &size);
    write(out);
    std::fclose(out);
    std::string text(data, size);
    std::free(data);
    return text;
}

std::vector<std::uint8_t> FileBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// --- The spool ---------------------------------------------------------------------------------------

// What the spool keeps of a cell: all of it, but of a number that is no date only its place and value.
std::string Kept(const TSheetCell& cell) {
    std::string kept = std::to_string(cell.Row) + "," + std::to_string(cell.Col) + " " +
                       std::to_string(std::bit_cast<std::uint64_t>(cell.Number));
    if (cell.Kind == TSheetCellKind::Number && !cell.IsDate) return kept;
    return kept + " kind " + std::to_string(static_cast<int>(cell.Kind)) + " XF " + std::to_string(cell.XF) +
           (cell.IsFormula ? " formula" : "") + (cell.IsDate ? " date" : "") + (cell.Boolean ? " true" : "") + " '" +
           Utf16ToUtf8(cell.Text) + "'";
}

std::vector<std::string> Replayed(TCellSpool& spool, std::uint64_t from, std::uint64_t to) {
    std::vector<std::string> cells;
    spool.Replay(
        from, to,
        [&](int row, int col, std::size_t count, auto numberAt) {
            for (std::size_t i = 0; i < count; ++i) {
                TSheetCell cell;
                cell.Row = row;
                cell.Col = col + static_cast<int>(i);
                cell.Kind = TSheetCellKind::Number;
                cell.Number = numberAt(i);
                cells.push_back(Kept(cell));
            }
        },
        [&](const TSheetCell& cell) { cells.push_back(Kept(cell)); });
    return cells;
}

TEST(CellSpool, GivesBackEveryRunAsAddedFromMemoryOrItsFileFromAnyPointAsOftenAsAsked) {
    const std::u16string longText(70000, u'\u00e9');  // longer than most of the spool sizes below
    const auto number = [](int row, int col, double value, int xf = 15, bool date = false) {
        TSheetCell cell;
        cell.Row = row;
        cell.Col = col;
        cell.Kind = TSheetCellKind::Number;
        cell.XF = xf;
        cell.IsDate = date;
        cell.Number = value;
        return cell;
    };
    const auto other = [](int row, int col, TSheetCellKind kind, std::u16string_view text = {}, bool value = false) {
        TSheetCell cell;
        cell.Row = row;
        cell.Col = col;
        cell.Kind = kind;
        cell.XF = 21;
        cell.IsFormula = kind == TSheetCellKind::Error;
        cell.Boolean = value;
        cell.Text = text;
        return cell;
    };
    TSheetCell formula = number(3, 9, -0.0, 16);
    formula.IsFormula = true;
    const std::vector<std::vector<TSheetCell>> runs = {
        // numbers in consecutive columns, a gap, a date among them
        {number(0, 0, 1.5), number(0, 1, 2.5), number(0, 2, 1e300), number(0, 4, 4.0), number(0, 5, 45000.5, 22, true),
         number(0, 6, 7.0)},
        {number(1, 3, 0.1)},
        {other(2, 0, TSheetCellKind::Text, u"texto"), other(2, 1, TSheetCellKind::Text, u""),
         other(2, 2, TSheetCellKind::Blank), other(2, 3, TSheetCellKind::Boolean, {}, true),
         other(2, 4, TSheetCellKind::Error, u"#DIV/0!"), number(2, 5, 3.0)},
        {formula, other(3, 10, TSheetCellKind::Text, longText), number(3, 11, 1.0 / 3)},
        {other(4, 0, TSheetCellKind::Blank), other(4, 1, TSheetCellKind::Blank)},
    };
    for (const std::size_t memory : {std::size_t{0}, std::size_t{40}, std::size_t{4096}, TCellSpool::kDefaultMemory}) {
        TCellSpool spool(memory);
        std::vector<std::uint64_t> starts;
        std::vector<std::string> all;
        for (const auto& run : runs) {
            starts.push_back(spool.Size());
            spool.Add(run);
            for (const TSheetCell& cell : run) all.push_back(Kept(cell));
        }
        starts.push_back(spool.Size());
        for (std::size_t i = runs.size(); i-- > 0;) {
            std::vector<std::string> expected;
            for (const TSheetCell& cell : runs[i]) expected.push_back(Kept(cell));
            EXPECT_EQ(Replayed(spool, starts[i], starts[i + 1]), expected) << "memory " << memory << ", run " << i;
        }
        EXPECT_EQ(Replayed(spool, 0, spool.Size()), all) << "memory " << memory;
        // What comes after a replay is kept as well.
        spool.Add(runs[0]);
        EXPECT_EQ(Replayed(spool, starts.back(), spool.Size()).size(), runs[0].size()) << "memory " << memory;
    }
}

// --- Sheets from one read ----------------------------------------------------------------------------

std::vector<fs::path> Inputs() {
    const fs::path source = kalo::testing::SourceDir();
    std::vector<fs::path> inputs;
    for (const auto& entry : fs::directory_iterator(source / "tests/corpus"))
        if (entry.path().extension() == ".xls") inputs.push_back(entry.path());
    for (const auto& entry : fs::recursive_directory_iterator(source / "fuzz/regressions"))
        if (entry.is_regular_file()) inputs.push_back(entry.path());
    return inputs;
}

// The text of the whole workbook's sheet, as the writer over a loaded workbook gives it.
std::string WholeText(xls::TXlsWorkbookFile& whole, int sheet) {
    whole.SetActiveSheet(sheet);
    return Written([&](std::FILE* out) { WriteDelimitedRows(TSheetTextValues(whole), u',', out, "out"); });
}

TEST(CsvSheets, EachSheetFromOneReadIsTheWholeWorkbooksTextWhateverTheOrderAndWhereverTheCellsWait) {
    int loaded = 0;
    for (const fs::path& input : Inputs()) {
        const std::vector<std::uint8_t> bytes = FileBytes(input);
        xls::TXlsWorkbookFile whole;
        whole.Connect();
        bool refused = false;
        try {
            TMemoryStream in(bytes);
            whole.LoadFromStream(in);
        } catch (const EEngineError&) {
            refused = true;
        }
        std::vector<int> worksheets;
        for (int sheet = 1; !refused && sheet <= whole.SheetCount(); ++sheet) {
            whole.SetActiveSheet(sheet);
            if (whole.GetActiveSheetKind() == xls::TSheetKind::skWorksheet) worksheets.push_back(sheet);
        }
        // The worksheets in file order, then backwards: each from its place in the spool, or read again.
        std::vector<int> order = worksheets;
        order.insert(order.end(), worksheets.rbegin(), worksheets.rend());
        loaded += refused ? 0 : 1;
        // Held in memory, from the file of a spool that holds next to nothing in memory, or read again.
        const std::pair<TCsvSheets::TKeep, std::size_t> ways[] = {{TCsvSheets::TKeep::Cells, TCellSpool::kDefaultMemory},
                                                                  {TCsvSheets::TKeep::Cells, std::size_t{64}},
                                                                  {TCsvSheets::TKeep::Places, std::size_t{64}}};
        for (const auto& [keep, memory] : ways) {
            SCOPED_TRACE(input.string() + (keep == TCsvSheets::TKeep::Places ? ", read again" : ", held") +
                         ", spool memory " + std::to_string(memory));
            TProgress progress;
            TMemoryStream in(bytes);
            if (refused) {
                EXPECT_THROW(TCsvSheets(in, input.string(), keep, progress, memory), EToolError);
                continue;
            }
            TCsvSheets read(in, input.string(), keep, progress, memory);
            for (const int sheet : order)
                EXPECT_EQ(Written([&](std::FILE* out) { read.Write(sheet, u',', out, "out"); }), WholeText(whole, sheet))
                    << "sheet " << sheet;
        }
    }
    EXPECT_GE(loaded, 6);  // the corpus at least
}

// A single sheet, the first worksheet or one named, on standard output or in a folder, is the whole
// workbook's text, for every file of the corpus and every input that once broke the engine.
TEST(CsvSheets, ASingleSheetOnStandardOutputOrInAFolderIsTheWholeWorkbooksText) {
    const fs::path folder = fs::temp_directory_path() / ("kalo_csv_single_" + std::to_string(getpid()));
    int written = 0;
    for (const fs::path& input : Inputs()) {
        xls::TXlsWorkbookFile whole;
        whole.Connect();
        try {
            whole.OpenFile(input);
        } catch (const EEngineError&) {
            continue;  // refused: the first read's refusal is the same in every way
        }
        std::vector<int> worksheets;
        for (int sheet = 1; sheet <= whole.SheetCount(); ++sheet) {
            whole.SetActiveSheet(sheet);
            if (whole.GetActiveSheetKind() == xls::TSheetKind::skWorksheet) worksheets.push_back(sheet);
        }
        if (worksheets.empty()) continue;
        const std::pair<std::vector<std::string>, int> asked[] = {
            {{}, worksheets.front()}, {{"--sheet", std::to_string(worksheets.back())}, worksheets.back()}};
        for (const auto& [options, sheet] : asked) {
            for (const bool toFolder : {false, true}) {
                SCOPED_TRACE(input.string() + ", sheet " + std::to_string(sheet) + (toFolder ? ", --out" : ""));
                std::vector<std::string> arguments = {KALO_XLS_TOOL_PATH, "csv", input.string()};
                arguments.insert(arguments.end(), options.begin(), options.end());
                if (toFolder) {
                    fs::remove_all(folder);
                    fs::create_directories(folder);
                    arguments.insert(arguments.end(), {"--out", folder.string()});
                }
                const auto run = kalo::testing::RunProcess(arguments);
                ASSERT_EQ(run.ExitCode, 0) << run.Err;
                std::string text = run.Out;
                if (toFolder) {
                    const std::vector<fs::directory_entry> files(fs::directory_iterator(folder), fs::directory_iterator{});
                    ASSERT_EQ(files.size(), 1u);
                    const std::vector<std::uint8_t> bytes = FileBytes(files.front().path());
                    text.assign(bytes.begin(), bytes.end());
                }
                EXPECT_EQ(text, WholeText(whole, sheet));
                ++written;
            }
        }
    }
    fs::remove_all(folder);
    EXPECT_GE(written, 24);  // the corpus at least
}

// Standard output holds the sheets in the order asked, whatever their order in the file, a sheet asked
// twice twice, each as the whole workbook's writer gives it.
TEST(CsvSheets, SheetsOnStandardOutputComeInTheOrderAskedSeparatedByAFormFeedLine) {
    const fs::path file = fs::path(kalo::testing::SourceDir()) / "tests/corpus/libreoffice_features.xls";
    const auto run = kalo::testing::RunProcess(
        {KALO_XLS_TOOL_PATH, "csv", file.string(), "--sheet", "3", "--sheet", "visão GERAL", "--sheet", "3"});
    EXPECT_EQ(run.ExitCode, 0) << run.Err;
    xls::TXlsWorkbookFile whole;
    whole.Connect();
    whole.OpenFile(file);
    EXPECT_EQ(run.Out, WholeText(whole, 3) + "\f\r\n" + WholeText(whole, 1) + "\f\r\n" + WholeText(whole, 3));
}

// A stream over bytes that counts what is read from it.
class TCountingStream : public TMemoryStream {
public:
    using TMemoryStream::TMemoryStream;
    std::size_t Read(void* buffer, std::size_t count) override {
        const std::size_t read = TMemoryStream::Read(buffer, count);
        FBytesRead += read;
        return read;
    }
    std::size_t FBytesRead = 0;
};

using kalo::testing::TestFolderTest;
using KaloXlsCsvRead = TestFolderTest;

TEST_F(KaloXlsCsvRead, EveryWorksheetOfABookIsWrittenFromOneReadOfTheFile) {
    xls::TXlsWorkbookFile made;
    made.Connect();
    made.NewFile(4);
    for (int sheet = 1; sheet <= 3; ++sheet) {
        made.SetActiveSheet(sheet);
        made.SetActiveSheetName(u"Folha " + Utf8ToUtf16(std::to_string(sheet)));
        for (int row = 1; row <= 200 * sheet; ++row) {
            made.SetCellValue(row, 1, xls::TVariant(row * 0.5));
            made.SetCellValue(row, 2 + row % 3, xls::TVariant(u"texto"));
        }
    }
    TMemoryStream saved;
    made.Save(false, {}, {}, {}, &saved);
    const std::vector<std::uint8_t> bytes = saved.TakeData();

    TCsvOptions options;
    options.Path = (FFolder / "book.xls").string();
    options.All = true;
    options.OutFolder = (FFolder / "out").string();
    fs::create_directory(options.OutFolder);
    TCountingStream in(bytes);
    EXPECT_EQ(WriteCsv(options, in), 0);
    // One read takes each byte about once; a second would take them all again.
    EXPECT_LT(in.FBytesRead, bytes.size() * 3 / 2) << bytes.size();

    xls::TXlsWorkbookFile whole;
    whole.Connect();
    TMemoryStream again(bytes);
    whole.LoadFromStream(again);
    for (int sheet = 1; sheet <= 4; ++sheet) {
        whole.SetActiveSheet(sheet);
        const fs::path file = fs::path(options.OutFolder) / (Utf16ToUtf8(whole.GetActiveSheetName()) + ".csv");
        ASSERT_TRUE(fs::exists(file)) << file;
        EXPECT_EQ(TestFolderTest::ReadBytes(file), WholeText(whole, sheet)) << file;
    }
}

// A single sheet is read twice, straight into its text: nothing waits in a temporary file, which several
// sheets need once their cells pass what the spool holds in memory.
TEST_F(KaloXlsCsvRead, ASingleSheetNeedsNoTemporaryFile) {
    xls::TXlsWorkbookFile made;
    made.Connect();
    made.NewFile(1);
    made.SetActiveSheetName(u"Folha");
    for (int row = 1; row <= 20000; ++row)
        for (int col = 1; col <= 3; ++col) made.SetCellValue(row, col, xls::TVariant(row * 4 + col + 0.5));
    TMemoryStream saved;
    made.Save(false, {}, {}, {}, &saved);
    const std::vector<std::uint8_t> bytes = saved.TakeData();
    const std::string expected = WholeText(made, 1);

    const char* const tmpdir = std::getenv("TMPDIR");
    const std::string kept = tmpdir ? tmpdir : "";
    setenv("TMPDIR", (FFolder / "missing").c_str(), 1);
    struct TCase {
        bool All;
        std::vector<std::string> Sheets;
        bool Written;
    };
    for (const TCase& asked : {TCase{false, {}, true}, TCase{false, {"Folha"}, true}, TCase{true, {}, false}}) {
        SCOPED_TRACE(asked.All ? "--all" : std::to_string(asked.Sheets.size()) + " --sheet");
        TCsvOptions options;
        options.Path = (FFolder / "book.xls").string();
        options.All = asked.All;
        options.Sheets = asked.Sheets;
        options.OutFolder = (FFolder / "out").string();
        fs::remove_all(options.OutFolder);
        fs::create_directory(options.OutFolder);
        TMemoryStream in(bytes);
        if (!asked.Written) {
            EXPECT_THROW(WriteCsv(options, in), EToolError);
            continue;
        }
        EXPECT_EQ(WriteCsv(options, in), 0);
        EXPECT_EQ(TestFolderTest::ReadBytes(fs::path(options.OutFolder) / "Folha.csv"), expected);
    }
    if (tmpdir)
        setenv("TMPDIR", kept.c_str(), 1);
    else
        unsetenv("TMPDIR");
}

}  // namespace
}  // namespace kalo::xlstool
