#pragma once
// Maps grid colours to entries of a workbook's 56-colour palette.
//
// The nearest entry by squared distance over red, green and blue among entries 1 to 55 (entry 56 is
// never chosen), the lowest index on ties, an exact match at once. With a list of the entries the
// workbook uses, a colour without an exact match instead takes over the nearest unused entry (never
// entries 1 and 2): that entry is redefined to the colour, through the callback, and marked used.
//
// Every cell of a grid usually asks for the same few colours, so the last answers are remembered
// until the palette changes.

#include <array>
#include <cstdint>
#include <functional>
#include <vector>

#include "export/grid_color.h"

namespace kalo::gridexport {

class TPaletteMatcher {
public:
    using TPalette = std::array<std::uint32_t, 56>;  // entry i at [i - 1], 0x00BBGGRR
    using TRedefine = std::function<void(int entry, std::uint32_t rgb)>;

    // `used` empty: the standard-palette mode, nothing is redefined. Otherwise one flag per colour
    // index as the workbook reports them (index 0 first).
    TPaletteMatcher(const TPalette& palette, std::vector<bool> used, TRedefine redefine);

    // The palette entry (1..55) for a colour; system colours are resolved first.
    int Nearest(TColor color);

    const TPalette& Palette() const { return FPalette; }

private:
    int Search(std::uint32_t rgb, bool unusedOnly) const;

    TPalette FPalette;
    std::vector<bool> FUsed;
    TRedefine FRedefine;

    struct TMemo {
        std::uint32_t Rgb;
        int Entry;
    };
    std::array<TMemo, 4> FMemo{};
    std::size_t FMemoCount = 0;
    std::size_t FMemoNext = 0;
};

}  // namespace kalo::gridexport
