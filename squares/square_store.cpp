/*
 * Fills the N x N corner of the store with the numbers 1 to N * N, then copies that corner to a
 * grid column by column. GenerateSquare checks the order, records it in the store and picks the
 * odd or the even construction; both end in CopyToGrid. The even one reads the recorded order, so
 * a direct caller must set it first.
 */
#include "squares/square_store.h"

#include <array>
#include <span>
#include <stdexcept>
#include <string>
#include <utility>

namespace kalo::squares {

namespace {

// The original computes these in floating point and truncates toward zero; the truncation is
// part of the result (3 * 5 / 2 gives 7, not 8).
int TruncatedHalf(int numerator, int denominator) {
    return static_cast<int>(static_cast<double>(numerator) / denominator);
}

}  // namespace

void TSquareStore::BuildOddSquare(int n, ICellTextGrid& grid) {
    const int b = TruncatedHalf(3 * n, 2);
    std::int32_t k = 0;
    for (int i = 0; i < n; ++i) {
        for (int j = 0; j < n; ++j) {
            ++k;
            // The added b and n keep both sums positive, so % yields a valid index. For n = 3, b
            // is 4 and the number 1 lands at column 1, row 0.
            const int x = (j - i + b) % n;
            const int y = (2 * i - j + n) % n;
            Set(x, y, k);
        }
    }
    CopyToGrid(n, grid);
}

void TSquareStore::BuildEvenSquare(int n, ICellTextGrid& grid) {
    const int L = n - 1;
    const int h = TruncatedHalf(n, 2);
    const std::int32_t T = n * n + 1;
    // For n = 6 this gives c = 1, p = 4, d = 1, e = 4: the inner band is 2..3, the central one
    // 1..4.
    const int c = TruncatedHalf(n - 2, 4);
    const int p = L - c;
    const int d = TruncatedHalf(n, 4);
    const int e = L - d;
    const int A[2] = {h, 0};
    int s = 0;

    const auto inCentralBand = [d, e](int v) { return d <= v && v <= e; };
    const auto inInnerBand = [c, p](int v) { return c < v && v < p; };

    std::int32_t k = 1;
    for (int y = 0; y < n; ++y) {
        for (int x = 0; x < n; ++x) {
            // The inner bands are complemented, but for the central square where they cross.
            const bool complemented = !(inCentralBand(x) && inCentralBand(y)) && (inInnerBand(x) || inInnerBand(y));
            Set(x, y, complemented ? T - k : k);
            ++k;
        }
    }

    if (FCurrentOrder % 4 == 2) {
        // Each i is paired with its mirror r. Passing c flips s, so the last exchange works in row
        // h before c and in row 0 after it.
        for (int i = 0; i < h; ++i) {
            if (i == c || i == p) {
                s = 1 - s;
                continue;
            }
            const int r = L - i;
            ExchangeStoreEntries(p, i, p, r);
            ExchangeStoreEntries(i, c, r, c);
            ExchangeStoreEntries(i, p, r, p);
            ExchangeStoreEntries(i, A[s], r, A[s]);
        }
        for (int t = c + 1; t <= p - 1; ++t) {
            ExchangeStoreEntries(c, t, p, t);
            ExchangeStoreEntries(t, c, t, p);
        }
        // h lies between c and p, so this undoes the exchange the loop above made in row h at t =
        // h.
        ExchangeStoreEntries(c, h, p, h);
        ExchangeStoreEntries(0, c, 0, p);
    }
    CopyToGrid(n, grid);
}

void TSquareStore::ExchangeStoreEntries(int x1, int y1, int x2, int y2) {
    std::swap(FEntries[Index(x1, y1)], FEntries[Index(x2, y2)]);
}

void TSquareStore::CopyToGrid(int n, ICellTextGrid& grid) const {
    // A column of the store is contiguous: each goes to the grid whole, widened to the grid's values.
    std::array<std::int32_t, kStoreSize> column;
    for (int x = 0; x < n; ++x) {
        for (int y = 0; y < n; ++y) column[static_cast<std::size_t>(y)] = Get(x, y);
        // The span views a buffer that the next column overwrites, so the grid must take the
        // values before it returns.
        grid.SetColumnNumbers(x, std::span<const std::int32_t>(column.data(), static_cast<std::size_t>(n)));
    }
}

void GenerateSquare(TSquareStore& store, int order, ICellTextGrid& grid) {
    if (order < kMinOrder || order > kMaxOrder)
        throw std::out_of_range("order " + std::to_string(order) + " is outside " + std::to_string(kMinOrder) +
                                ".." + std::to_string(kMaxOrder));
    store.SetCurrentOrder(order);
    if (order % 2 != 0)
        store.BuildOddSquare(order, grid);
    else
        store.BuildEvenSquare(order, grid);
}

}  // namespace kalo::squares
