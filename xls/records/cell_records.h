#pragma once
// Cell records: a row/column record whose data goes on with the cell's XF index.
//
//   OFFSET SIZE MEANING (every cell record)
//        0    2 row
//        2    2 column
//        4    2 XF index of the cell's format
//
//   record        id      data  after row, column, XF
//   BLANK         0x0201     6  -
//   NUMBER        0x0203    14  IEEE 754 double at 6
//   RK            0x027E    10  RK value (uint32) at 6 (rk_value.h)
//   BOOLERR       0x0205     8  value byte at 6, error flag at 7 (0: boolean, 1: error code)
//   LABELSST      0x00FD    10  index into the shared string table (uint32) at 6 (string_cell_records.h)
//   LABEL, RSTRING, LABELSST: text cells, string_cell_records.h
//   FORMULA       0x0006    20+ cached result (8 bytes) at 6, then flags and the parsed formula
//                               (carried; carried_records.h)
//
// MULRK (0x00BD): row, first column, n x (XF uint16, RK uint32), last column.
// MULBLANK (0x00BE): row, first column, n x XF uint16, last column.
//
// The cell store (cells.h) holds plain cells in a compact form and meets these classes when it loads,
// when it writes its cell block (through the classes' PutData, so each layout is written here only) and
// when it keeps a kind it does not interpret (formulas, LABEL, RSTRING) as its record. Every class
// checks that the data holds its layout ("Record with ID 0x%x is invalid" otherwise), so the accessors
// never read past the data.

#include <algorithm>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "base/little_endian.h"
#include "xls/records/base_record.h"
#include "kalo/variant.h"

namespace kalo::xls {

class TCellRecord : public TBaseRowColRecord {
public:
    static constexpr std::size_t kHeadSize = 6;  // row, column, XF

    TCellRecord(std::uint16_t aId, std::vector<std::uint8_t> aData);

    std::uint16_t GetXF() const { return XFOf(FData.data()); }
    void SetXF(std::uint16_t aXF);

    // The head fields in the data of any cell record.
    static std::uint16_t RowOf(const std::uint8_t* aData) { return get_u16(aData, 0); }
    static std::uint16_t ColumnOf(const std::uint8_t* aData) { return get_u16(aData, 2); }
    static std::uint16_t XFOf(const std::uint8_t* aData) { return get_u16(aData, 4); }
    static void PutHead(std::uint8_t* aData, std::uint16_t aRow, std::uint16_t aCol, std::uint16_t aXF);
    // Zero-filled data of aDataSize bytes (at least the head) with the row, column and format set.
    static std::vector<std::uint8_t> MakeData(std::uint16_t aRow, std::uint16_t aCol, std::uint16_t aXF,
                                              std::size_t aDataSize);

protected:
    TCellRecord(const TCellRecord&) = default;
    std::unique_ptr<TBaseRecord> DoCopyTo() const override;
};

class TBlankRecord : public TCellRecord {
public:
    static constexpr std::uint16_t kId = kIdBlank;
    static constexpr std::size_t kDataSize = kHeadSize;
    explicit TBlankRecord(std::vector<std::uint8_t> aData);
    static void PutData(std::uint8_t* aData, std::uint16_t aRow, std::uint16_t aCol, std::uint16_t aXF) {
        PutHead(aData, aRow, aCol, aXF);
    }

protected:
    TBlankRecord(const TBlankRecord&) = default;
    std::unique_ptr<TBaseRecord> DoCopyTo() const override;
};

class TNumberRecord : public TCellRecord {
public:
    static constexpr std::uint16_t kId = kIdNumber;
    static constexpr std::size_t kDataSize = 14;
    explicit TNumberRecord(std::vector<std::uint8_t> aData);
    double GetNumber() const { return NumberOf(FData.data()); }
    TVariant GetValue() const { return GetNumber(); }

    static double NumberOf(const std::uint8_t* aData) { return get_f64(aData, kHeadSize); }
    static void PutData(std::uint8_t* aData, std::uint16_t aRow, std::uint16_t aCol, std::uint16_t aXF,
                        double aNumber);

protected:
    TNumberRecord(const TNumberRecord&) = default;
    std::unique_ptr<TBaseRecord> DoCopyTo() const override;
};

class TRKRecord : public TCellRecord {
public:
    static constexpr std::uint16_t kId = kIdRK;
    static constexpr std::size_t kDataSize = 10;
    explicit TRKRecord(std::vector<std::uint8_t> aData);
    std::uint32_t GetRK() const { return RKOf(FData.data()); }
    TVariant GetValue() const;
    // Fails with "Invalid cell value: \"%s\"" when no RK holds the value exactly.
    void SetValue(double aValue);

    static std::uint32_t RKOf(const std::uint8_t* aData) { return get_u32(aData, kHeadSize); }
    static void PutData(std::uint8_t* aData, std::uint16_t aRow, std::uint16_t aCol, std::uint16_t aXF,
                        std::uint32_t aRK);

protected:
    TRKRecord(const TRKRecord&) = default;
    std::unique_ptr<TBaseRecord> DoCopyTo() const override;
};

// The texts of the BIFF8 error codes; any other code reads as "#NULL!".
const char16_t* BoolErrErrorText(std::uint8_t aCode);

class TBoolErrRecord : public TCellRecord {
public:
    static constexpr std::uint16_t kId = kIdBoolErr;
    static constexpr std::size_t kDataSize = 8;
    explicit TBoolErrRecord(std::vector<std::uint8_t> aData);
    std::uint8_t GetValueByte() const { return ValueByteOf(FData.data()); }
    bool IsError() const { return IsErrorOf(FData.data()); }
    // A boolean, or an error as its text.
    TVariant GetValue() const;
    // A boolean stores flag 0 and 1 or 0; a string names an error ("Invalid cell error code: \"%s\""
    // for an unknown text); any other value fails with "Invalid cell value: \"%s\"".
    void SetValue(const TVariant& aValue);

    static std::uint8_t ValueByteOf(const std::uint8_t* aData) { return aData[kHeadSize]; }
    static bool IsErrorOf(const std::uint8_t* aData) { return aData[kHeadSize + 1] != 0; }
    static void PutData(std::uint8_t* aData, std::uint16_t aRow, std::uint16_t aCol, std::uint16_t aXF,
                        std::uint8_t aValue, bool aIsError);

protected:
    TBoolErrRecord(const TBoolErrRecord&) = default;
    std::unique_ptr<TBaseRecord> DoCopyTo() const override;
};

// MULRK and MULBLANK: several neighbouring cells of one row. Split into single cells when a sheet is
// loaded; written by the cell block from runs of cells.
//   OFFSET            SIZE       MEANING
//        0               2       row
//        2               2       first column
//        4   n x kCellSize       per cell: XF (uint16), then for MULRK the RK value (uint32)
//   4 + n x kCellSize    2       last column
class TMultipleValueRecord : public TBaseRecord {
public:
    using TBaseRecord::TBaseRecord;

    // Where the cells of aData (of aCellSize bytes each) lie, after VisitCells' checks but without
    // visiting them: their row, first column and count (0 for a record without cells).
    static void CellSpan(std::span<const std::uint8_t> aData, std::size_t aCellSize, std::uint16_t& aRow,
                         std::uint16_t& aFirst, std::size_t& aCount) {
        const TCellsOf cells = CellsOf(aData, aCellSize);
        if (cells.Inside < cells.Count) ThrowInvalidColumn(cells.First + cells.Inside);
        aRow = cells.Row;
        aFirst = cells.First;
        aCount = cells.Count;
    }

protected:
    static constexpr std::size_t kFirstCell = 4;

    TMultipleValueRecord(const TMultipleValueRecord&) = default;
    [[noreturn]] static void ThrowInvalidColumn(std::size_t aColumn);

    // The cells a record's data holds: Count of them, the Inside first of which lie in the sheet.
    struct TCellsOf {
        std::uint16_t Row = 0;
        std::uint16_t First = 0;
        std::size_t Count = 0;
        std::size_t Inside = 0;
    };
    static TCellsOf CellsOf(std::span<const std::uint8_t> aData, std::size_t aCellSize) {
        if (aData.size() <= kFirstCell + aCellSize) return {};
        TCellsOf cells;
        cells.Count = (aData.size() - kFirstCell - 1) / aCellSize;
        cells.Row = get_u16(aData.data(), 0);
        cells.First = get_u16(aData.data(), 2);
        cells.Inside = cells.First > 255 ? 0 : std::min<std::size_t>(cells.Count, 256 - cells.First);
        return cells;
    }
    // Calls aVisit(row, column, cell bytes) for each cell of aData, the cells that end before the last
    // column field; fails with "Invalid Column (%d)" past column 255 (the cells before it visited).
    template <class TVisit>
    static void VisitCells(std::span<const std::uint8_t> aData, std::size_t aCellSize, TVisit&& aVisit) {
        const TCellsOf cells = CellsOf(aData, aCellSize);
        const std::uint8_t* cell = aData.data() + kFirstCell;
        for (std::size_t i = 0; i < cells.Inside; ++i, cell += aCellSize)
            aVisit(cells.Row, static_cast<std::uint16_t>(cells.First + i), cell);
        if (cells.Inside < cells.Count) ThrowInvalidColumn(cells.First + cells.Inside);
    }

    // Writes a run of cells [aFirst, aEnd) of one row, each answering Col() and XF(); aPutCell writes
    // what a cell adds after its XF.
    template <class TCellIt, class TPutCell>
    static void PutRun(std::uint8_t* aData, std::uint16_t aRow, TCellIt aFirst, TCellIt aEnd, std::size_t aCellSize,
                       TPutCell&& aPutCell) {
        put_u16(aData, 0, aRow);
        put_u16(aData, 2, aFirst->Col());
        std::uint8_t* p = aData + kFirstCell;
        TCellIt last = aFirst;
        for (TCellIt cell = aFirst; cell != aEnd; ++cell, p += aCellSize) {
            put_u16(p, 0, cell->XF());
            aPutCell(p + 2, *cell);
            last = cell;
        }
        put_u16(p, 0, last->Col());
    }
};

class TMulRKRecord : public TMultipleValueRecord {
public:
    static constexpr std::uint16_t kId = kIdMulRK;
    static constexpr std::size_t kCellSize = 6;
    explicit TMulRKRecord(std::vector<std::uint8_t> aData) : TMultipleValueRecord(kId, std::move(aData)) {}
    // The cells of the data of a MULRK record: aVisit(row, column, XF, RK value). The loader reads them
    // so, without a record at all.
    template <class TVisit>
    static void ExtractAll(std::span<const std::uint8_t> aData, TVisit&& aVisit) {
        VisitCells(aData, kCellSize, [&](std::uint16_t aRow, std::uint16_t aCol, const std::uint8_t* aCell) {
            aVisit(aRow, aCol, get_u16(aCell, 0), get_u32(aCell, 2));
        });
    }

    static constexpr std::size_t DataSize(std::size_t aCells) { return kFirstCell + kCellSize * aCells + 2; }
    // aFirst..aEnd: cells answering Col(), XF() and RKValue().
    template <class TCellIt>
    static void PutData(std::uint8_t* aData, std::uint16_t aRow, TCellIt aFirst, TCellIt aEnd) {
        PutRun(aData, aRow, aFirst, aEnd, kCellSize,
               [](std::uint8_t* aValue, const auto& aCell) { put_u32(aValue, 0, aCell.RKValue()); });
    }

protected:
    TMulRKRecord(const TMulRKRecord&) = default;
    std::unique_ptr<TBaseRecord> DoCopyTo() const override;
};

class TMulBlankRecord : public TMultipleValueRecord {
public:
    static constexpr std::uint16_t kId = kIdMulBlank;
    static constexpr std::size_t kCellSize = 2;
    explicit TMulBlankRecord(std::vector<std::uint8_t> aData) : TMultipleValueRecord(kId, std::move(aData)) {}
    // The cells of the data of a MULBLANK record: aVisit(row, column, XF). The loader reads them so,
    // without a record at all.
    template <class TVisit>
    static void ExtractAll(std::span<const std::uint8_t> aData, TVisit&& aVisit) {
        VisitCells(aData, kCellSize, [&](std::uint16_t aRow, std::uint16_t aCol, const std::uint8_t* aCell) {
            aVisit(aRow, aCol, get_u16(aCell, 0));
        });
    }

    static constexpr std::size_t DataSize(std::size_t aCells) { return kFirstCell + kCellSize * aCells + 2; }
    // aFirst..aEnd: cells answering Col() and XF().
    template <class TCellIt>
    static void PutData(std::uint8_t* aData, std::uint16_t aRow, TCellIt aFirst, TCellIt aEnd) {
        PutRun(aData, aRow, aFirst, aEnd, kCellSize, [](std::uint8_t*, const auto&) {});
    }

protected:
    TMulBlankRecord(const TMulBlankRecord&) = default;
    std::unique_ptr<TBaseRecord> DoCopyTo() const override;
};

}  // namespace kalo::xls
