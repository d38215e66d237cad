#pragma once
// Verifies a square of numbers: each of 1..N² once, every row, column and both diagonals
// summing to N(N²+1)/2.

#include <cstdint>
#include <functional>
#include <string>

namespace kalo::squares {

struct TMagicCheck {
    bool IsMagic = false;
    std::int64_t MagicSum = 0;  // N(N²+1)/2
    std::string Problem;        // the first fault found, empty when magic
};

// value(column, row) gives the number at that cell, both from 0.
TMagicCheck CheckMagicSquare(int order, const std::function<std::int64_t(int, int)>& value);

}  // namespace kalo::squares
