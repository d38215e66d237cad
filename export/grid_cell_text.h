#pragma once
// The text of one grid cell in 16 bytes: up to six UTF-16 units in place (every number of a square of
// order 250 and below), a longer text in a buffer of its own. A grid of 250 x 250 cells is then one
// megabyte that the filling writes without allocating.

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string_view>

namespace kalo::gridexport {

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
