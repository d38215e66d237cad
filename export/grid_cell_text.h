#pragma once
// The text of one grid cell in 16 bytes: up to six UTF-16 units in place (every number of a square of
// order 250 and below), a longer text in a buffer of its own. A grid of 250 x 250 cells is then one
// megabyte that the filling writes without allocating.

#include <algorithm>
#include <cstdint>
#include <string_view>

namespace kalo::gridexport {

class TGridCellText {
public:
    static constexpr std::uint32_t kInPlace = 6;

    TGridCellText() = default;
    TGridCellText(const TGridCellText& other) { Assign(other.View()); }
    TGridCellText(TGridCellText&& other) noexcept;
    TGridCellText& operator=(const TGridCellText& other);
    TGridCellText& operator=(TGridCellText&& other) noexcept;
    ~TGridCellText() { Release(); }

    std::u16string_view View() const { return {OnHeap() ? FHeap : FInPlace, Size()}; }
    bool Empty() const { return Size() == 0; }
    // Whether the text is the decimal form of a whole number as the grid wrote it: such a text has
    // nothing to clean. Any other write of the cell forgets it.
    bool HoldsNumber() const { return (FSize & kNumberFlag) != 0; }
    void MarkNumber() { FSize |= kNumberFlag; }
    void Assign(std::u16string_view text) {
        if (text.size() <= kInPlace && !OnHeap()) {
            std::copy_n(text.data(), text.size(), FInPlace);
            FSize = static_cast<std::uint32_t>(text.size());
            return;
        }
        Replace(text);
    }
    // A text of `size` <= kInPlace units at the start of `units`, which holds at least kInPlace: one
    // fixed-size copy.
    void AssignInPlace(const char16_t* units, std::uint32_t size) {
        Release();
        std::copy_n(units, kInPlace, FInPlace);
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
        if (OnHeap()) delete[] FHeap;
    }

    union {
        char16_t FInPlace[kInPlace]{};
        char16_t* FHeap;  // Size() units, owned
    };
    std::uint32_t FSize = 0;
};

}  // namespace kalo::gridexport
