#pragma once
// Per-row values of a sheet, by row number, kept in pages of 32 rows that are made when a row in them
// is first written. A sheet with a cell in its last row then holds a page table (2,048 pointers) and
// one page, not 65,536 empty values; rows read in a page that was never made are a shared empty value.

#include <algorithm>
#include <array>
#include <cstddef>
#include <memory>
#include <vector>

namespace kalo::xls {

template <class T>
class TPagedRows {
public:
    static constexpr std::size_t kPageRows = 32;

    // Rows 0 to Size() - 1 exist; those never written read as T().
    std::size_t Size() const { return FSize; }

    const T& operator[](std::size_t aRow) const {
        const std::unique_ptr<TPage>& page = FPages[aRow / kPageRows];
        return page ? (*page)[aRow % kPageRows] : Empty();
    }

    // The row's value to change, making its page; rows up to it are added first.
    T& Write(std::size_t aRow) {
        if (aRow >= FSize) Resize(aRow + 1);
        std::unique_ptr<TPage>& page = FPages[aRow / kPageRows];
        if (!page) page = std::make_unique<TPage>();
        return (*page)[aRow % kPageRows];
    }

    // Grows with rows that read as T(), or drops the rows from aSize on.
    void Resize(std::size_t aSize) {
        for (std::size_t row = aSize; row < FSize; ++row)
            if (const std::unique_ptr<TPage>& page = FPages[row / kPageRows]) (*page)[row % kPageRows] = T();
        FSize = aSize;
        FPages.resize((aSize + kPageRows - 1) / kPageRows);
    }

    void PopBack() { Resize(FSize - 1); }
    void Clear() {
        FPages.clear();
        FSize = 0;
    }

    // Calls aVisit(row, value) for each row of the pages made, in row order.
    template <class F>
    void ForEachWritten(F&& aVisit) {
        for (std::size_t p = 0; p < FPages.size(); ++p) {
            if (!FPages[p]) continue;
            const std::size_t end = std::min(kPageRows, FSize - p * kPageRows);
            for (std::size_t i = 0; i < end; ++i) aVisit(p * kPageRows + i, (*FPages[p])[i]);
        }
    }
    template <class F>
    void ForEachWritten(F&& aVisit) const {
        for (std::size_t p = 0; p < FPages.size(); ++p) {
            if (!FPages[p]) continue;
            const std::size_t end = std::min(kPageRows, FSize - p * kPageRows);
            for (std::size_t i = 0; i < end; ++i) aVisit(p * kPageRows + i, static_cast<const T&>((*FPages[p])[i]));
        }
    }

private:
    using TPage = std::array<T, kPageRows>;
    static const T& Empty() {
        static const T kEmpty{};
        return kEmpty;
    }

    std::vector<std::unique_ptr<TPage>> FPages;
    std::size_t FSize = 0;
};

}  // namespace kalo::xls
