#include <gtest/gtest.h>

#include <string>

#include "cli/order_list.h"
#include "cli/order_text.h"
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

}  // namespace
}  // namespace kalo::cli
