#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "cli/order_list.h"
#include "cli/order_text.h"
#include "cli/save_format_text.h"
#include "export/cell_grid.h"
#include "export/square_file_export.h"
#include "squares/square_store.h"
#include "support/run_process.h"
#include "support/test_folder.h"

namespace kalo::cli {
namespace {

using kalo::testing::RunProcess;

TEST(Kalo, PrintsTheSquareRowByRowTabSeparated) {
    const auto run = RunProcess({KALO_CLI_PATH, "3"});
    EXPECT_EQ(run.ExitCode, 0);
    EXPECT_EQ(run.Out, "8\t1\t6\n3\t5\t7\n4\t9\t2\n");
    EXPECT_EQ(run.Err, "");
}

TEST(Kalo, CheckVerifiesAndPrintsTheMagicSum) {
    const auto run = RunProcess({KALO_CLI_PATH, "250", "--check"});
    EXPECT_EQ(run.ExitCode, 0);
    EXPECT_NE(run.Out.find("\nmagic sum: 7812625\n"), std::string::npos);
}

TEST(Kalo, RejectsBadOrdersWithOneLineAndExitCodeTwo) {
    for (const char* text : {"2", "251", "-4", "abc", "7.5", "", "12x"}) {
        const auto run = RunProcess({KALO_CLI_PATH, text});
        EXPECT_EQ(run.ExitCode, 2) << text;
        EXPECT_EQ(run.Out, "") << text;
        EXPECT_EQ(run.Err, OrderError(text) + "\n") << text;
        EXPECT_NE(run.Err.find("from 3 to 250"), std::string::npos) << text;
    }
}

TEST(ParseOrder, AcceptsWholeNumbersInRangeOnly) {
    EXPECT_EQ(ParseOrder("3"), 3);
    EXPECT_EQ(ParseOrder(" 250 "), 250);
    EXPECT_EQ(ParseOrder("+7"), 7);
    EXPECT_EQ(ParseOrder("007"), 7);
    EXPECT_EQ(ParseOrder("99999999999999999999"), std::nullopt);
    EXPECT_EQ(ParseOrder("0x10"), std::nullopt);
    EXPECT_EQ(ParseOrder("1e2"), std::nullopt);
}

TEST(ParseOrderList, OrdersAndRisingRangesInTheOrderWrittenEachOnce) {
    EXPECT_EQ(ParseOrderList("7"), (std::vector<int>{7}));
    EXPECT_EQ(ParseOrderList("3-6"), (std::vector<int>{3, 4, 5, 6}));
    EXPECT_EQ(ParseOrderList(" 10 , 4 - 5,9,4"), (std::vector<int>{10, 4, 5, 9}));
    EXPECT_EQ(ParseOrderList("250-250"), (std::vector<int>{250}));
    const auto all = ParseOrderList("3-250");
    ASSERT_TRUE(all);
    EXPECT_EQ(all->size(), 248u);
    for (const char* bad : {"", ",", "3,", "6-4", "2-9", "3-251", "-5", "3--5", "3-", "a-b", "3;4", "1e2"})
        EXPECT_EQ(ParseOrderList(bad), std::nullopt) << bad;
}

TEST(ParseSaveFormat, FourNamesInAnyCase) {
    EXPECT_EQ(ParseSaveFormat("xls"), xls::TSaveFormat::sfXls);
    EXPECT_EQ(ParseSaveFormat("CSV"), xls::TSaveFormat::sfCsvComma);
    EXPECT_EQ(ParseSaveFormat("Semicolon"), xls::TSaveFormat::sfCsvSemicolon);
    EXPECT_EQ(ParseSaveFormat("tab"), xls::TSaveFormat::sfTabDelimited);
    for (const char* bad : {"", "xlsx", "tsv", " csv", "comma"}) EXPECT_EQ(ParseSaveFormat(bad), std::nullopt) << bad;
}

namespace fs = std::filesystem;

using KaloExport = kalo::testing::TestFolderTest;

TEST_F(KaloExport, WritesTheFileTheWindowWouldWrite) {
    const auto run = RunProcess({KALO_CLI_PATH, "10", "--out", FFolder.string()});
    EXPECT_EQ(run.ExitCode, 0) << run.Err;
    EXPECT_EQ(run.Out, "wrote " + (FFolder / "Kalo_010.XLS").string() + "\n");
    EXPECT_EQ(run.Err, "");

    // the window: a grid as created, sized and filled by the construction, exported by the shared step
    gridexport::TCellGrid grid;
    grid.SetColCount(10);
    grid.SetRowCount(10);
    squares::GenerateSquare(*std::make_unique<squares::TSquareStore>(), 10, grid);
    const auto windowFolder = FFolder / "window";
    fs::create_directory(windowFolder);
    const auto windowFile = gridexport::ExportSquareFile(grid, 10, windowFolder);
    EXPECT_EQ(ReadBytes(FFolder / "Kalo_010.XLS"), ReadBytes(windowFile));
}

TEST_F(KaloExport, WritesOneFilePerOrderOfAList) {
    const auto run = RunProcess({KALO_CLI_PATH, "--orders", "3-5,100", "--out", FFolder.string(), "--check"});
    EXPECT_EQ(run.ExitCode, 0) << run.Err;
    std::string expected;
    for (const char* name : {"Kalo_003.XLS", "Kalo_004.XLS", "Kalo_005.XLS", "Kalo_100.XLS"}) {
        expected += "wrote " + (FFolder / name).string() + "\n";
        EXPECT_TRUE(fs::is_regular_file(FFolder / name)) << name;
    }
    EXPECT_EQ(run.Out, expected);
    EXPECT_EQ(run.Err, "");  // no progress line when standard error is not a terminal
}

TEST_F(KaloExport, ABookHasASheetPerOrderAsTheLibraryWritesIt) {
    const auto path = FFolder / "quadrados.xls";
    const auto run = RunProcess({KALO_CLI_PATH, "--orders", "3-5", "--book", path.string(), "--check"});
    EXPECT_EQ(run.ExitCode, 0) << run.Err;
    EXPECT_EQ(run.Out, "wrote " + path.string() + "\n");
    EXPECT_EQ(run.Err, "");
    EXPECT_EQ(Entries(), std::vector<fs::path>{"quadrados.xls"});

    const auto own = FFolder / "own.xls";
    gridexport::ExportSquareBook({3, 4, 5}, own, [](int order, gridexport::TCellGrid& grid) {
        grid.SetColCount(order);
        grid.SetRowCount(order);
        squares::GenerateSquare(*std::make_unique<squares::TSquareStore>(), order, grid);
    });
    EXPECT_EQ(ReadBytes(path), ReadBytes(own));
}

TEST_F(KaloExport, TextFormatsHoldWhatThePrintedSquareHolds) {
    const std::pair<const char*, char> formats[] = {{"csv", ','}, {"semicolon", ';'}, {"tab", '\t'}};
    for (const char* order : {"5", "6"}) {
        const auto printed = RunProcess({KALO_CLI_PATH, order});
        ASSERT_EQ(printed.ExitCode, 0);
        for (const auto& [format, separator] : formats) {
            const auto run = RunProcess({KALO_CLI_PATH, order, "--out", FFolder.string(), "--format", format});
            EXPECT_EQ(run.ExitCode, 0) << run.Err;
            const auto path = FFolder / (std::string("Kalo_00") + order + (separator == '\t' ? ".txt" : ".csv"));
            EXPECT_EQ(run.Out, "wrote " + path.string() + "\n");
            // the same numbers in the same places; lines end in CR LF as delimited text does
            std::string expected;
            for (const char c : printed.Out) {
                if (c == '\n') expected += "\r\n";
                else expected += c == '\t' ? separator : c;
            }
            EXPECT_EQ(ReadBytes(path), expected) << order << " " << format;
        }
    }

    const auto list = RunProcess({KALO_CLI_PATH, "--orders", "3,10", "--out", FFolder.string(), "--format", "TAB"});
    EXPECT_EQ(list.ExitCode, 0) << list.Err;
    EXPECT_TRUE(fs::is_regular_file(FFolder / "Kalo_003.txt"));
    EXPECT_TRUE(fs::is_regular_file(FFolder / "Kalo_010.txt"));
    const auto xls = RunProcess({KALO_CLI_PATH, "3", "--out", FFolder.string(), "--format", "xls"});
    EXPECT_EQ(xls.Out, "wrote " + (FFolder / "Kalo_003.XLS").string() + "\n");
}

TEST_F(KaloExport, HelpShowsEveryForm) {
    const auto run = RunProcess({KALO_CLI_PATH, "--help"});
    EXPECT_EQ(run.ExitCode, 0);
    for (const char* form : {"kalo N --out DIR", "kalo --orders LIST --out DIR", "--format FORMAT",
                             "xls (Kalo_NNN.XLS, the default), csv (Kalo_NNN.csv)", "semicolon (Kalo_NNN.csv) or tab (Kalo_NNN.txt)",
                             "kalo --orders LIST --book FILE", "--book", "--check"})
        EXPECT_NE(run.Out.find(form), std::string::npos) << form;
}

TEST_F(KaloExport, ErrorsAreOneLineAndLeaveNoFile) {
    struct TCase {
        std::vector<std::string> Arguments;
        int ExitCode;
        std::string Err;
    };
    const std::string folder = FFolder.string();
    const std::string missing = (FFolder / "missing").string();
    const std::string book = (FFolder / "quadrados.xls").string();
    const std::string missingBook = (FFolder / "missing" / "quadrados.xls").string();
    const TCase cases[] = {
        {{"3", "--out", missing}, 1, "kalo: cannot write into '" + missing + "': no such folder\n"},
        {{"3", "--out", "/proc"}, 1, "kalo: Cannot create file \"/proc/Kalo_003.XLS\". No such file or directory\n"},
        {{"251", "--out", folder}, 2, OrderError("251") + "\n"},
        {{"--orders", "3-251", "--out", folder}, 2, OrderListError("3-251") + "\n"},
        {{"--orders", "3-4"}, 2, "kalo: --orders needs --out or --book\n"},
        {{"3", "--orders", "4", "--out", folder}, 2, "kalo: give an order or --orders, not both\n"},
        {{}, 2, "kalo: give an order, or --orders with --out or --book\n"},
        {{"3", "--bogus"}, 2, "kalo: The following argument was not expected: --bogus\n"},
        // the book
        {{"--orders", "3,300", "--book", book}, 2, OrderListError("3,300") + "\n"},
        {{"--orders", "3-5", "--book", book, "--out", folder}, 2,
         "kalo: --book writes one workbook and --out a file per order: give one of them\n"},
        {{"--orders", "3-5", "--book", book, "--format", "csv"}, 2,
         "kalo: --format is for --out; --book always writes a workbook\n"},
        {{"--orders", "3-5", "--book", missingBook}, 1, "kalo: cannot write into '" + missing + "': no such folder\n"},
        {{"--orders", "3-5", "--book", folder}, 1, "kalo: Cannot create file \"" + folder + "\". Is a directory\n"},
        {{"--orders", "3-5", "--book", "/proc/quadrados.xls"}, 1,
         "kalo: Cannot create file \"/proc/quadrados.xls\". No such file or directory\n"},
        // the text formats
        {{"5", "--format", "csv"}, 2, "kalo: --format needs --out\n"},
        {{"5", "--out", folder, "--format", "xlsx"}, 2, "kalo: invalid format 'xlsx': give xls, csv, semicolon or tab\n"},
        {{"--orders", "3,2", "--out", folder, "--format", "tab"}, 2, OrderListError("3,2") + "\n"},
    };
    for (const auto& c : cases) {
        std::vector<std::string> arguments{KALO_CLI_PATH};
        arguments.insert(arguments.end(), c.Arguments.begin(), c.Arguments.end());
        const auto run = RunProcess(arguments);
        const std::string shown = c.Arguments.empty() ? "(none)" : c.Arguments.back();
        EXPECT_EQ(run.ExitCode, c.ExitCode) << shown;
        EXPECT_EQ(run.Err, c.Err) << shown;
        EXPECT_EQ(run.Out, "") << shown;
    }
    EXPECT_EQ(Entries(), std::vector<fs::path>{});
}

}  // namespace
}  // namespace kalo::cli
