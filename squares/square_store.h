#pragma once
// The square store: where a magic square is built before it is copied into a grid.
// Entries are addressed store[x][y], x being the grid column and y the grid row.

#include <array>
#include <cstdint>

#include "squares/cell_text_grid.h"

namespace kalo::squares {

inline constexpr int kMinOrder = 3;
inline constexpr int kMaxOrder = 250;
inline constexpr int kStoreSize = 251;  // room for orders up to 251

class TSquareStore {
public:
    // The entries are left unwritten: each order fills its N x N corner before anything reads it, and
    // a small order then touches only the few pages its corner lies in, not all 126 KB of the store.
    TSquareStore() {}

    std::int32_t Get(int x, int y) const { return FEntries[Index(x, y)]; }

    // The order last generated; the even construction reads it for its remainder-by-4 test.
    std::int32_t GetCurrentOrder() const { return FCurrentOrder; }
    void SetCurrentOrder(std::int32_t order) { FCurrentOrder = order; }

    // Odd orders 3..249: the up-and-right placement. Fills the N x N corner, then copies it.
    void BuildOddSquare(int n, ICellTextGrid& grid);
    // Even orders 4..250: the complement fill, then for N mod 4 = 2 the exchange phase.
    void BuildEvenSquare(int n, ICellTextGrid& grid);
    void ExchangeStoreEntries(int x1, int y1, int x2, int y2);

    // Copies the N x N corner as numbers (decimal text to the grid), x (column) outer, y (row) inner.
    void CopyToGrid(int n, ICellTextGrid& grid) const;

private:
    static constexpr int Index(int x, int y) { return x * kStoreSize + y; }
    // Entries run from 1 to N x N.
    void Set(int x, int y, std::int32_t value) { FEntries[Index(x, y)] = static_cast<std::uint16_t>(value); }

    // Never cleared between orders: only the N x N corner of the latest order is ever copied out.
    // Sixteen bits hold every entry, and a store half the size is half the memory to touch.
    static_assert(kStoreSize * kStoreSize <= 0xFFFF);
    std::array<std::uint16_t, std::size_t{kStoreSize} * kStoreSize> FEntries;
    std::int32_t FCurrentOrder = 0;
};

// What the Generate command does once the grid is sized and cleared: stores the order and runs
// the construction that fits it. The order must lie in kMinOrder..kMaxOrder.
void GenerateSquare(TSquareStore& store, int order, ICellTextGrid& grid);

}  // namespace kalo::squares
