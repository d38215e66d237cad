#pragma once
// Cells as Python names them: "B2" (column letters, then the 1-based row), 0-based inside.

#include <string_view>

namespace kalo::python {

inline constexpr int kMaxRows = 65536;
inline constexpr int kMaxCols = 256;

struct TCellAddress {
    int Row = 0;  // 0-based
    int Col = 0;  // 0-based
};

// "B2", "b2" or "$B$2" as row 1, column 1. Text of another form raises ValueError; a cell past the
// sheet's last row or column raises IndexError.
TCellAddress ParseCellAddress(std::string_view aName);

}  // namespace kalo::python
