/*
 * Pins down the conversions from pixels, font heights and angles to the integer units of a sheet,
 * with their rounding and limits.
 */
#include <gtest/gtest.h>

#include <optional>

#include "export/sheet_units.h"

namespace kalo::gridexport {
namespace {

TEST(SheetUnits, SizesLeaveOutTheOffsetAndRoundToNearest) {
    // The offset comes off before scaling: 30 - 2 = 28 pixels at 15 units each make 420.
    EXPECT_EQ(SheetRowHeight(30, 2), 420);
    EXPECT_EQ(SheetColumnWidth(50, 2), 1755);  // 48 * 256 / 7 = 1755.43
    EXPECT_EQ(SheetColumnWidth(50, 0), 1829);  // 1828.57
    EXPECT_EQ(SheetColumnWidth(3, 0), 110);    // 109.71
    EXPECT_EQ(SheetColumnWidth(2, 2), 0);
    EXPECT_EQ(SheetRowHeight(2, 2), 0);
    EXPECT_EQ(SheetRowHeight(1, 2), 0);  // below 1 becomes 0
    EXPECT_EQ(SheetColumnWidth(-40, 0), 0);
}

TEST(SheetUnits, FontSizeInTwentiethsOfAPoint) {
    struct {
        int Height, PixelsPerInch, Size20;
    } const cases[] = {{-11, 96, 165}, {-13, 96, 195}, {-16, 120, 192}, {-11, 0, 165}, {-11, -5, 165},
                       {-7, 96, 105},  {11, 96, 0},    {-1000000, 96, 65535}};
    // 11 pixels at 96 per inch give 11 * 1440 / 96 = 165, and the rows with a resolution of 0 or
    // -5 come out the same.
    for (const auto& c : cases) EXPECT_EQ(FontSize20(c.Height, c.PixelsPerInch), c.Size20) << c.Height << " @ " << c.PixelsPerInch;
    EXPECT_EQ(FontSize20(-10, 72), 200);
    EXPECT_EQ(FontSize20(-10, 97), 148);  // 148.45 truncated
}

TEST(SheetUnits, RotationOfTurnedText) {
    struct {
        int Angle;
        std::optional<int> Rotation;
    } const cases[] = {{45, 45},   {-45, 135},  {300, 150},           {0, 0},     {90, 90},
                       {270, 180}, {359, 91},   {91, std::nullopt},   {180, std::nullopt},
                       {405, 45},  {-360, 90},  {-2147483647 - 1, std::nullopt}};
    // 300 equals a turn of -60, which is stored as 90 + 60 = 150; 91 and 180 lie beyond a quarter
    // turn either way and have no value.
    for (const auto& c : cases) EXPECT_EQ(TextRotation(c.Angle), c.Rotation) << c.Angle;
}

}  // namespace
}  // namespace kalo::gridexport
