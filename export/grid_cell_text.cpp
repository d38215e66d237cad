#include "export/grid_cell_text.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>
#include <string>

namespace kalo::gridexport {

TGridCellText::TGridCellText(TGridCellText&& other) noexcept : FSize(other.FSize) {
    // The text in place or the buffer's address; bytes past a short text were never written, and are
    // copied as bytes.
    std::memcpy(FUnits, other.FUnits, sizeof FUnits);
    other.FSize = 0;
}

TGridCellText& TGridCellText::operator=(const TGridCellText& other) {
    if (this != &other) Assign(other.View());
    return *this;
}

TGridCellText& TGridCellText::operator=(TGridCellText&& other) noexcept {
    if (this == &other) return *this;
    Release();
    FSize = other.FSize;
    std::memcpy(FUnits, other.FUnits, sizeof FUnits);
    other.FSize = 0;
    return *this;
}

void TGridCellText::Replace(std::u16string_view text) {
    if (text.size() >= kNumberFlag) throw std::length_error("grid cell text of " + std::to_string(text.size()) + " units");
    const auto size = static_cast<std::uint32_t>(text.size());
    // Copied before the old buffer goes, short or long: the text may be a part of it.
    if (size <= kInPlace) {
        char16_t units[kInPlace];
        std::copy_n(text.data(), size, units);
        Release();
        std::copy_n(units, size, FUnits);
        FSize = size;
        return;
    }
    char16_t* const heap = new char16_t[size];
    std::copy_n(text.data(), size, heap);
    Release();
    FSize = size;
    SetHeap(heap);
}

}  // namespace kalo::gridexport
