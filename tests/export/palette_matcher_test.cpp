#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "export/palette_matcher.h"

namespace kalo::gridexport {
namespace {

// Black, white, red, green, blue, then navy twice (as the standard palette has it), grey; the rest a
// far-off colour so they never win by accident.
TPaletteMatcher::TPalette SmallPalette() {
    TPaletteMatcher::TPalette palette;
    palette.fill(RGBColor(0x12, 0x34, 0x56));
    const TColor first[] = {RGBColor(0, 0, 0),   RGBColor(255, 255, 255), RGBColor(255, 0, 0), RGBColor(0, 255, 0),
                            RGBColor(0, 0, 255), RGBColor(0, 0, 128),     RGBColor(0, 0, 128), RGBColor(128, 128, 128)};
    for (std::size_t i = 0; i < std::size(first); ++i) palette[i] = first[i];
    palette[55] = RGBColor(1, 2, 3);  // entry 56: never chosen, not even when exact
    return palette;
}

TEST(PaletteMatcher, StandardModeFindsTheNearestLowestEntry) {
    TPaletteMatcher matcher(SmallPalette(), {}, nullptr);
    EXPECT_EQ(matcher.Nearest(clNavy), 6);                        // equal to entries 6 and 7: the lower
    EXPECT_EQ(matcher.Nearest(RGBColor(0xFF, 0xFF, 0xFE)), 2);    // nearest is white
    EXPECT_EQ(matcher.Nearest(clWindow), 2);                      // a system colour is resolved first
    EXPECT_EQ(matcher.Nearest(RGBColor(200, 10, 10)), 3);
    EXPECT_EQ(matcher.Nearest(RGBColor(100, 100, 100)), 8);
    EXPECT_EQ(matcher.Nearest(RGBColor(1, 2, 3)), 1);             // entry 56 is out of the search
    EXPECT_EQ(matcher.Nearest(clNavy), 6);                        // remembered, same answer
    EXPECT_EQ(matcher.Palette(), SmallPalette());
}

TEST(PaletteMatcher, WithAUsedListAColourTakesOverTheNearestUnusedEntry) {
    std::vector<bool> used(57, false);
    used[6] = true;  // the first navy is in use
    std::vector<std::pair<int, TColor>> redefined;
    TPaletteMatcher matcher(SmallPalette(), used, [&](int entry, std::uint32_t rgb) { redefined.push_back({entry, rgb}); });

    EXPECT_EQ(matcher.Nearest(clNavy), 6);  // exact: no redefinition
    const TColor orange = RGBColor(250, 5, 5);
    EXPECT_EQ(matcher.Nearest(orange), 3);  // red is unused and nearest: it becomes orange
    ASSERT_EQ(redefined.size(), 1u);
    EXPECT_EQ(redefined[0], std::make_pair(3, orange));
    EXPECT_EQ(matcher.Palette()[2], orange);
    EXPECT_EQ(matcher.Nearest(orange), 3);
    // pure red has no exact entry any more; the nearest unused entry (grey) is taken, never black
    // or white even when they are nearer
    EXPECT_EQ(matcher.Nearest(RGBColor(255, 0, 0)), 8);
    EXPECT_EQ(matcher.Nearest(RGBColor(1, 1, 1)), 9);  // (18, 52, 86) is nearer than navy
    EXPECT_EQ(redefined.size(), 3u);
}

TEST(PaletteMatcher, WithEveryEntryUsedTheNearestIsKept) {
    TPaletteMatcher matcher(SmallPalette(), std::vector<bool>(57, true), [](int, std::uint32_t) { FAIL(); });
    EXPECT_EQ(matcher.Nearest(RGBColor(250, 5, 5)), 3);
    EXPECT_EQ(matcher.Palette(), SmallPalette());
}

}  // namespace
}  // namespace kalo::gridexport
