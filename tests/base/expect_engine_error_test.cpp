// The shared assertion for engine errors fails where it is called, on another text or code, and a foreign
// exception makes it fail instead of escaping the test.

#include "support/expect_engine_error.h"

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace kalo::testing {
namespace {

struct TReported {
    std::string Message;
    int Line = 0;
};

// Runs one assertion with its failures captured instead of failing this test.
template <class TAssert>
std::vector<TReported> Reported(TAssert&& aAssert) {
    ::testing::TestPartResultArray results;
    {
        ::testing::ScopedFakeTestPartResultReporter reporter(
            ::testing::ScopedFakeTestPartResultReporter::INTERCEPT_ONLY_CURRENT_THREAD, &results);
        aAssert();
    }
    std::vector<TReported> reported;
    for (int i = 0; i < results.size(); ++i)
        reported.push_back({results.GetTestPartResult(i).message(), results.GetTestPartResult(i).line_number()});
    return reported;
}

TEST(ExpectEngineError, PassesOnlyOnTheEngineErrorWithThatMessageAndCode) {
    static const TEngineMessage kInvalidRow{TEngineErrorCode::InvalidRow, "Invalid Row (-1)"};
    EXPECT_TRUE(Reported([] { ExpectEngineError([] { throw EEngineError(kInvalidRow); }, "Invalid Row (-1)"); }).empty());
    EXPECT_TRUE(Reported([] { ExpectEngineError([] { throw EEngineError(kInvalidRow); }, kInvalidRow); }).empty());

    struct TCase {
        const char* Name;
        void (*Action)();
        const char* Says;
    };
    const TCase cases[] = {
        {"no error", [] {}, "no error; expected EEngineError \"Invalid Row (-1)\""},
        {"other text", [] { throw EEngineError({TEngineErrorCode::InvalidRow, "Invalid Row (0)"}); },
         "EEngineError \"Invalid Row (0)\"; expected \"Invalid Row (-1)\""},
        {"other code", [] { throw EEngineError({TEngineErrorCode::InvalidColumn, "Invalid Row (-1)"}); },
         "EEngineError \"Invalid Row (-1)\" with code 302; expected code 301"},
        {"foreign exception", [] { throw std::out_of_range("vector"); }, "\"vector\"; expected EEngineError"},
        {"not an exception", [] { throw 42; }, "an exception of unknown type"},
    };
    for (const TCase& c : cases) {
        int line = 0;
        const auto reported = Reported([&] {
            line = __LINE__ + 1;
            ExpectEngineError(c.Action, kInvalidRow);
        });
        ASSERT_EQ(reported.size(), 1u) << c.Name;
        EXPECT_NE(reported[0].Message.find(c.Says), std::string::npos) << c.Name << ": " << reported[0].Message;
        EXPECT_EQ(reported[0].Line, line) << c.Name;
    }
}

}  // namespace
}  // namespace kalo::testing
