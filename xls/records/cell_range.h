#pragma once
// A rectangle of cells, 0-based and inclusive at both ends.

#include <cstdint>

namespace kalo::xls {

struct TXlsCellRange {
    std::int32_t FirstRow = 0;
    std::int32_t FirstCol = 0;
    std::int32_t LastRow = 65535;
    std::int32_t LastCol = 255;

    bool HasRow(std::int32_t aRow) const { return aRow >= FirstRow && aRow <= LastRow; }
    bool HasCol(std::int32_t aCol) const { return aCol >= FirstCol && aCol <= LastCol; }
};

// The whole sheet: rows 0..65535, columns 0..255.
inline constexpr TXlsCellRange kWholeSheet{};

}  // namespace kalo::xls
