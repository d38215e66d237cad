/*
 * Finds the palette entry for a colour. Nearest resolves the colour, tries its small memo, then
 * has Search scan the matcher's own palette; if the result is inexact, it may claim an unused
 * entry. A claim changes the palette copy and the used flags and empties the memo, so answers
 * depend on the calls made before.
 */
#include "export/palette_matcher.h"

#include <utility>

namespace kalo::gridexport {

namespace {

constexpr int kSearchedEntries = 55;

// Red is the low byte. The largest result, 3 * 255 * 255 = 195075, fits an int.
int Distance(std::uint32_t a, std::uint32_t b) {
    const int red = static_cast<int>(a & 0xFF) - static_cast<int>(b & 0xFF);
    const int green = static_cast<int>((a >> 8) & 0xFF) - static_cast<int>((b >> 8) & 0xFF);
    const int blue = static_cast<int>((a >> 16) & 0xFF) - static_cast<int>((b >> 16) & 0xFF);
    return red * red + green * green + blue * blue;
}

}  // namespace

TPaletteMatcher::TPaletteMatcher(const TPalette& palette, std::vector<bool> used, TRedefine redefine)
    : FPalette(palette), FUsed(std::move(used)), FRedefine(std::move(redefine)) {
    if (!FUsed.empty()) {
        // entries 1 and 2 (black and white) stay what they are, and index 0 names no entry
        for (std::size_t i = 0; i < 3 && i < FUsed.size(); ++i) FUsed[i] = true;
    }
}

// 0 when unusedOnly finds no candidate.
int TPaletteMatcher::Search(std::uint32_t rgb, bool unusedOnly) const {
    int best = 0;
    int bestDistance = 0;
    for (int entry = 1; entry <= kSearchedEntries; ++entry) {
        // An entry beyond the end of the flag list counts as used.
        if (unusedOnly && (static_cast<std::size_t>(entry) >= FUsed.size() || FUsed[static_cast<std::size_t>(entry)]))
            continue;
        const int distance = Distance(rgb, FPalette[static_cast<std::size_t>(entry - 1)]);
        if (distance == 0) return entry;
        if (best == 0 || distance < bestDistance) {
            best = entry;
            bestDistance = distance;
        }
    }
    return best;
}

int TPaletteMatcher::Nearest(TColor color) {
    const std::uint32_t rgb = ColorToRGB(color);
    for (std::size_t i = 0; i < FMemoCount; ++i)
        if (FMemo[i].Rgb == rgb) return FMemo[i].Entry;

    // Without the unused filter some entry is always found, so entry - 1 is a valid index.
    int entry = Search(rgb, false);
    const bool exact = Distance(rgb, FPalette[static_cast<std::size_t>(entry - 1)]) == 0;
    if (!exact && !FUsed.empty()) {
        if (const int unused = Search(rgb, true); unused != 0) {
            if (FRedefine) FRedefine(unused, rgb);
            // The copy has to follow the redefinition, so that the same colour is an exact match
            // in later searches.
            FPalette[static_cast<std::size_t>(unused - 1)] = rgb;
            FUsed[static_cast<std::size_t>(unused)] = true;
            FMemoCount = 0;  // earlier answers may have pointed at the redefined entry
            FMemoNext = 0;
            entry = unused;
        }
    }
    // The memo is a ring: with four answers stored, the fifth overwrites the first.
    FMemo[FMemoNext] = {rgb, entry};
    FMemoNext = (FMemoNext + 1) % FMemo.size();
    if (FMemoCount < FMemo.size()) ++FMemoCount;
    return entry;
}

}  // namespace kalo::gridexport
