#pragma once
// A rectangle of cells, inclusive at both ends. The workbook file interface numbers its rows and
// columns from 1, the record model from 0.

namespace kalo::xls {

// Rows and columns of a rectangle, first and last included.
struct TCellRange {
    int FirstRow = 0;
    int LastRow = 0;
    int FirstCol = 0;
    int LastCol = 0;
    friend bool operator==(const TCellRange&, const TCellRange&) = default;
};

// The cells a merge joins into one.
using TMergedRange = TCellRange;

}  // namespace kalo::xls
