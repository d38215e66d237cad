#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "cli/order_list.h"
#include "cli/order_text.h"
#include "export/cell_grid.h"
#include "export/square_file_export.h"
#include "squares/square_store.h"
#include "support/run_process.h"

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

namespace fs = std::filesystem;

class KaloExport : public ::testing::Test {
protected:
    void SetUp() override {
        FFolder = fs::temp_directory_path() /
                  ("kalo_cli_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        fs::remove_all(FFolder);
        fs::create_directories(FFolder);
    }
    void TearDown() override { fs::remove_all(FFolder); }

    static std::string ReadBytes(const fs::path& path) {
        std::ifstream in(path, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), {}};
    }
    std::size_t FileCount() const {
        return static_cast<std::size_t>(std::distance(fs::directory_iterator(FFolder), fs::directory_iterator()));
    }

    fs::path FFolder;
};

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

TEST_F(KaloExport, ErrorsAreOneLineAndLeaveNoFile) {
    struct TCase {
        std::vector<std::string> Arguments;
        int ExitCode;
        std::string Err;
    };
    const std::string missing = (FFolder / "missing").string();
    const TCase cases[] = {
        {{"3", "--out", missing}, 1, "kalo: cannot write into '" + missing + "': no such folder\n"},
        {{"3", "--out", "/proc"}, 1, "kalo: Cannot create file \"/proc/Kalo_003.XLS\". No such file or directory\n"},
        {{"251", "--out", FFolder.string()}, 2, OrderError("251") + "\n"},
        {{"--orders", "3-251", "--out", FFolder.string()}, 2, OrderListError("3-251") + "\n"},
    };
    for (const auto& c : cases) {
        std::vector<std::string> arguments{KALO_CLI_PATH};
        arguments.insert(arguments.end(), c.Arguments.begin(), c.Arguments.end());
        const auto run = RunProcess(arguments);
        EXPECT_EQ(run.ExitCode, c.ExitCode) << c.Arguments[0];
        EXPECT_EQ(run.Err, c.Err);
        EXPECT_EQ(run.Out, "");
    }
    EXPECT_EQ(FileCount(), 0u);

    for (const std::vector<std::string>& usage : {std::vector<std::string>{"--orders", "3-4"},
                                                  std::vector<std::string>{"3", "--orders", "4", "--out", "x"},
                                                  std::vector<std::string>{}}) {
        std::vector<std::string> arguments{KALO_CLI_PATH};
        arguments.insert(arguments.end(), usage.begin(), usage.end());
        EXPECT_EQ(RunProcess(arguments).ExitCode, 2);
    }
}

}  // namespace
}  // namespace kalo::cli
