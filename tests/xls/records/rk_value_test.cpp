#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <optional>

#include "xls/records/rk_value.h"

namespace kalo::xls {
namespace {

struct RKCase {
    double Value;
    std::optional<std::uint32_t> RK;  // nothing: the value needs a NUMBER record
};

class RKRule : public ::testing::TestWithParam<RKCase> {};

TEST_P(RKRule, PacksAsExpectedAndUnpacksToTheSameValue) {
    const RKCase& c = GetParam();
    std::uint32_t rk = 0;
    ASSERT_EQ(EncodeRK(c.Value, rk), c.RK.has_value());
    if (!c.RK) return;
    EXPECT_EQ(rk, *c.RK) << std::hex << rk;
    EXPECT_EQ(DecodeRK(rk), c.Value);
}

INSTANTIATE_TEST_SUITE_P(
    Values, RKRule,
    ::testing::Values(
        RKCase{3, 0x40080000u},            // small whole numbers take the float form
        RKCase{0.5, 0x3FE00000u},
        RKCase{0.01, 0x3FF00001u},         // 0.01 x 100 is exactly 1: float form with the x100 bit
        RKCase{1234567.25, 0x1D6F3357u},   // integer form of 123456725 with the x100 bit
        RKCase{1.0 / 3.0, std::nullopt},
        RKCase{10000000000.0, std::nullopt},
        RKCase{536870911, 0x7FFFFFFEu},    // the largest integer-form value
        RKCase{536870912, 0x41C00000u},    // 2^29: float form again
        RKCase{-1, 0xBFF00000u},
        RKCase{-536870911, 0x80000006u},   // integer form keeps the sign
        RKCase{-0.05, 0xC0140001u},        // -5 fits the float form, with the x100 bit
        RKCase{-1234567.25, static_cast<std::uint32_t>(-123456725 * 4 + 2) | 1u},
        RKCase{0.07, std::nullopt},        // 0.07 x 100 is not exactly 7
        RKCase{62500, 0x40EE8480u},
        RKCase{1e308, std::nullopt},       // x 100 overflows to infinity, whose bits would pack
        RKCase{-1.7976931348623157e308, std::nullopt}));

TEST(RKRule, IntegerFormShiftsArithmetically) {
    EXPECT_EQ(DecodeRK(0xFFFFFFFEu), -1.0);
    EXPECT_EQ(DecodeRK(0xFFFFFFFFu), -0.01);
    EXPECT_EQ(DecodeRK(0x00000006u), 1.0);
}

}  // namespace
}  // namespace kalo::xls
