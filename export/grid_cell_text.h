#pragma once
// The text of one grid cell in 16 bytes: up to six UTF-16 units in place, a longer text in a buffer of
// its own; and the decimal text of a number the grid keeps in two bytes instead (see TCellGrid).

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <string_view>

namespace kalo::gridexport {

// The numbers a grid keeps in two bytes a cell: 0 to 65534, every entry of a square up to order 255.
inline constexpr std::uint16_t kMaxShortNumber = 0xFFFE;
// In the grid's number table: the cell holds no such number.
inline constexpr std::uint16_t kNoShortNumber = 0xFFFF;

constexpr bool IsShortNumber(std::int32_t value) { return value >= 0 && value <= kMaxShortNumber; }

// Room for the decimal text of a short number.
using TShortNumberText = std::array<char16_t, 5>;

// The UTF-16 units of every two-digit pair "00" to "99".
inline constexpr std::array<std::array<char16_t, 2>, 100> kDigitPairs = [] {
    std::array<std::array<char16_t, 2>, 100> pairs{};
    for (std::size_t i = 0; i < pairs.size(); ++i)
        pairs[i] = {static_cast<char16_t>(u'0' + i / 10), static_cast<char16_t>(u'0' + i % 10)};
    return pairs;
}();

// Writes the decimal text of a short number into `units` and returns it: all five places are written,
// two digits at a time, and the text is their last ones, leading zeros left out.
inline std::u16string_view ShortNumberText(std::uint16_t value, TShortNumberText& units) {
    const unsigned low = value % 10000u;
    units[0] = static_cast<char16_t>(u'0' + value / 10000u);
    std::memcpy(units.data() + 1, kDigitPairs[low / 100].data(), sizeof(kDigitPairs[0]));
    std::memcpy(units.data() + 3, kDigitPairs[low % 100].data(), sizeof(kDigitPairs[0]));
    const std::size_t length = value < 100 ? (value < 10 ? 1 : 2) : value < 10000 ? (value < 1000 ? 3 : 4) : 5;
    return {units.data() + units.size() - length, length};
}

class TGridCellText {
public:
    static constexpr std::uint32_t kInPlace = 6;

    // An empty text: only the size is set, the units are written with a text.
    TGridCellText() {}
    TGridCellText(const TGridCellText& other) { Assign(other.View()); }
    TGridCellText(TGridCellText&& other) noexcept;
    TGridCellText& operator=(const TGridCellText& other);
    TGridCellText& operator=(TGridCellText&& other) noexcept;
    ~TGridCellText() { Release(); }

    std::u16string_view View() const { return {OnHeap() ? Heap() : FUnits, Size()}; }
    bool Empty() const { return Size() == 0; }
    // Whether the text is the decimal form of a whole number as the grid wrote it: such a text has
    // nothing to clean. Any other write of the cell forgets it.
    bool HoldsNumber() const { return (FSize & kNumberFlag) != 0; }
    void MarkNumber() { FSize |= kNumberFlag; }
    void Assign(std::u16string_view text) {
        if (text.size() <= kInPlace && !OnHeap()) {
            std::copy_n(text.data(), text.size(), FUnits);
            FSize = static_cast<std::uint32_t>(text.size());
            return;
        }
        Replace(text);
    }
    // A text of `size` <= kInPlace units at the start of `units`, which holds at least kInPlace: one
    // fixed-size copy.
    void AssignInPlace(const char16_t* units, std::uint32_t size) {
        Release();
        std::copy_n(units, kInPlace, FUnits);
        FSize = size;
    }
    void Clear() {
        Release();
        FSize = 0;
    }

private:
    static constexpr std::uint32_t kNumberFlag = 0x80000000u;  // in FSize, above any size a text may have

    std::uint32_t Size() const { return FSize & ~kNumberFlag; }
    bool OnHeap() const { return Size() > kInPlace; }
    void Replace(std::u16string_view text);
    void Release() {
        if (OnHeap()) delete[] Heap();
    }
    // A text on the heap keeps the address of its buffer (Size() units, owned) in the units' place:
    // unaligned there, so that a cell takes 16 bytes and not 24.
    char16_t* Heap() const {
        char16_t* heap;
        std::memcpy(&heap, FUnits, sizeof heap);
        return heap;
    }
    void SetHeap(char16_t* heap) { std::memcpy(FUnits, &heap, sizeof heap); }

    char16_t FUnits[kInPlace];
    std::uint32_t FSize = 0;
};

static_assert(sizeof(TGridCellText) == 16);

}  // namespace kalo::gridexport
