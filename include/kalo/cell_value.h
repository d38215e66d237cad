#pragma once
// What the cell setters hand to the cell store and the cell getters answer: a value, the XF index of
// the cell's format and whether the cell holds a formula.

#include "kalo/variant.h"

namespace kalo::xls {

// A cell's value with its format, as read and written by GetCellValueX and SetCellValueX.
struct TCellValue {
    TVariant Value;
    int XF = -1;             // negative: keep the format the cell already has
    bool IsFormula = false;  // set when read from a formula cell; false when writing
    // Set when read from an error cell or a formula whose result is an error; Value then holds the
    // error's text ("#DIV/0!"). Ignored when writing.
    bool IsError = false;
};

}  // namespace kalo::xls
