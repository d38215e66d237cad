/*
 * Verifies a square in one pass over the cells, column by column, then compares the totals
 * gathered on the way with the magic sum. The first fault ends the check, with its text in Problem
 * and IsMagic left false. MagicSum is set before any test, so a failed result carries it too.
 */
#include "squares/magic_check.h"

#include <vector>

namespace kalo::squares {

TMagicCheck CheckMagicSquare(int order, const std::function<std::int64_t(int, int)>& value) {
    TMagicCheck result;
    const std::int64_t n = order;
    // For order 3 this is 3 * 10 / 2 = 15.
    result.MagicSum = n * (n * n + 1) / 2;

    std::vector<bool> seen(static_cast<std::size_t>(n * n) + 1, false);
    std::vector<std::int64_t> rowSums(static_cast<std::size_t>(n), 0), columnSums(static_cast<std::size_t>(n), 0);
    std::int64_t diagonal = 0, antiDiagonal = 0;
    for (int x = 0; x < order; ++x) {
        for (int y = 0; y < order; ++y) {
            const std::int64_t v = value(x, y);
            // The range test runs first, so the lookup in seen stays in bounds. With n * n cells
            // and no repeats, getting through them all means each of 1..n * n occurred.
            if (v < 1 || v > n * n || seen[static_cast<std::size_t>(v)]) {
                result.Problem = "value " + std::to_string(v) + " at column " + std::to_string(x + 1) + ", row " +
                                 std::to_string(y + 1) + " is out of range or repeated";
                return result;
            }
            seen[static_cast<std::size_t>(v)] = true;
            rowSums[static_cast<std::size_t>(y)] += v;
            columnSums[static_cast<std::size_t>(x)] += v;
            // In an odd order the centre cell counts towards both diagonals.
            if (x == y) diagonal += v;
            if (x + y == order - 1) antiDiagonal += v;
        }
    }
    for (int i = 0; i < order; ++i) {
        if (rowSums[static_cast<std::size_t>(i)] != result.MagicSum) {
            result.Problem = "row " + std::to_string(i + 1) + " sums to " + std::to_string(rowSums[static_cast<std::size_t>(i)]);
            return result;
        }
        if (columnSums[static_cast<std::size_t>(i)] != result.MagicSum) {
            result.Problem =
                "column " + std::to_string(i + 1) + " sums to " + std::to_string(columnSums[static_cast<std::size_t>(i)]);
            return result;
        }
    }
    if (diagonal != result.MagicSum || antiDiagonal != result.MagicSum) {
        result.Problem = "a diagonal does not reach the magic sum";
        return result;
    }
    result.IsMagic = true;
    return result;
}

}  // namespace kalo::squares
