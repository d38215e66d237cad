/*
 * Turns a cell name such as "$B$2" into zero-based indexes, here row 1 and column 1, raising
 * ValueError for malformed names and IndexError for cells beyond the sheet.
 */
#include "cell_address.h"

#include <pybind11/pybind11.h>

#include <string>

namespace kalo::python {

TCellAddress ParseCellAddress(std::string_view aName) {
    auto invalid = [&] { return pybind11::value_error("not a cell name: '" + std::string(aName) + "' (expected one like \"B2\")"); };
    std::size_t i = 0;
    if (i < aName.size() && aName[i] == '$') ++i;
    long long col = 0;
    const std::size_t lettersAt = i;
    for (; i < aName.size() && ((aName[i] >= 'A' && aName[i] <= 'Z') || (aName[i] >= 'a' && aName[i] <= 'z')); ++i) {
        // Stopping at 4 letters, and at 8 digits below, keeps both totals far from overflow.
        if (i - lettersAt >= 4) throw invalid();
        // Letters count from 1 to 26 with no zero digit: "AA" gives 1 * 26 + 1 = 27. Clearing bit
        // 0x20 makes lower case upper.
        col = col * 26 + ((aName[i] & ~0x20) - 'A' + 1);
    }
    if (i == lettersAt) throw invalid();
    if (i < aName.size() && aName[i] == '$') ++i;
    long long row = 0;
    const std::size_t digitsAt = i;
    for (; i < aName.size() && aName[i] >= '0' && aName[i] <= '9'; ++i) {
        if (i - digitsAt >= 8) throw invalid();
        row = row * 10 + (aName[i] - '0');
    }
    // Trailing characters and row 0 are refused, while "A01" passes as row 1.
    if (i == digitsAt || i != aName.size() || row == 0) throw invalid();
    if (row > kMaxRows || col > kMaxCols)
        throw pybind11::index_error("cell " + std::string(aName) + " is outside the sheet (A1:IV65536)");
    return TCellAddress{static_cast<int>(row - 1), static_cast<int>(col - 1)};
}

}  // namespace kalo::python
