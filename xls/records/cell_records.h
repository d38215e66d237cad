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
//   LABELSST      0x00FD    10  index into the shared string table (uint32) at 6
//   LABEL, RSTRING, LABELSST: text cells, string_cell_records.h
//   FORMULA       0x0006    20+ cached result (8 bytes) at 6, then flags and the parsed formula
//                               (carried; carried_records.h)
//
// MULRK (0x00BD): row, first column, n x (XF uint16, RK uint32), last column.
// MULBLANK (0x00BE): row, first column, n x XF uint16, last column.
//
// The cell store (cells.h) holds plain cells in a compact form and meets these classes when it loads
// and when it keeps a kind it does not interpret (formulas, LABEL, RSTRING) as its record. Every class
// checks that the data holds its layout ("Record with ID 0x%x is invalid" otherwise).

#include <cstdint>
#include <memory>
#include <vector>

#include "xls/records/base_record.h"
#include "xls/records/cell_record.h"
#include "xls/records/variant.h"

namespace kalo::xls {

class TBlankRecord : public TCellRecord {
public:
    static constexpr std::size_t kDataSize = 6;
    static constexpr std::uint16_t kId = kIdBlank;
    explicit TBlankRecord(std::vector<std::uint8_t> aData);

protected:
    TBlankRecord(const TBlankRecord&) = default;
    std::unique_ptr<TBaseRecord> DoCopyTo() const override;
};

class TNumberRecord : public TCellRecord {
public:
    static constexpr std::size_t kDataSize = 14;
    static constexpr std::uint16_t kId = kIdNumber;
    explicit TNumberRecord(std::vector<std::uint8_t> aData);
    double GetNumber() const;
    TVariant GetValue() const { return GetNumber(); }

protected:
    TNumberRecord(const TNumberRecord&) = default;
    std::unique_ptr<TBaseRecord> DoCopyTo() const override;
};

class TRKRecord : public TCellRecord {
public:
    static constexpr std::size_t kDataSize = 10;
    static constexpr std::uint16_t kId = kIdRK;
    explicit TRKRecord(std::vector<std::uint8_t> aData);
    std::uint32_t GetRK() const;
    TVariant GetValue() const;
    // Fails with "Invalid cell value: \"%s\"" when no RK holds the value exactly.
    void SetValue(double aValue);

protected:
    TRKRecord(const TRKRecord&) = default;
    std::unique_ptr<TBaseRecord> DoCopyTo() const override;
};

// The texts of the BIFF8 error codes; any other code reads as "#NULL!".
const char16_t* BoolErrErrorText(std::uint8_t aCode);

class TBoolErrRecord : public TCellRecord {
public:
    static constexpr std::size_t kDataSize = 8;
    static constexpr std::uint16_t kId = kIdBoolErr;
    explicit TBoolErrRecord(std::vector<std::uint8_t> aData);
    std::uint8_t GetValueByte() const { return FData[6]; }
    bool IsError() const { return FData[7] != 0; }
    // A boolean, or an error as its text.
    TVariant GetValue() const;
    // A boolean stores flag 0 and 1 or 0; a string names an error ("Invalid cell error code: \"%s\""
    // for an unknown text); any other value fails with "Invalid cell value: \"%s\"".
    void SetValue(const TVariant& aValue);

protected:
    TBoolErrRecord(const TBoolErrRecord&) = default;
    std::unique_ptr<TBaseRecord> DoCopyTo() const override;
};

// MULRK and MULBLANK: several cells of one row, taken apart one by one when a sheet is loaded.
class TMultipleValueRecord : public TBaseRecord {
public:
    using TBaseRecord::TBaseRecord;
    virtual bool Eof() const = 0;
    // The next single cell (RK or BLANK).
    virtual std::unique_ptr<TCellRecord> ExtractOneRecord() = 0;

protected:
    TMultipleValueRecord(const TMultipleValueRecord&) = default;
    std::uint16_t Row() const;
    // First column + aIndex; fails with "Invalid Column (%d)" past column 255.
    std::uint16_t ColumnOf(std::size_t aIndex) const;

    std::size_t FCurrent = 0;  // cells already extracted
};

class TMulRKRecord : public TMultipleValueRecord {
public:
    static constexpr std::uint16_t kId = kIdMulRK;
    explicit TMulRKRecord(std::vector<std::uint8_t> aData) : TMultipleValueRecord(kId, std::move(aData)) {}
    bool Eof() const override;
    std::unique_ptr<TCellRecord> ExtractOneRecord() override;

protected:
    TMulRKRecord(const TMulRKRecord&) = default;
    std::unique_ptr<TBaseRecord> DoCopyTo() const override;
};

class TMulBlankRecord : public TMultipleValueRecord {
public:
    static constexpr std::uint16_t kId = kIdMulBlank;
    explicit TMulBlankRecord(std::vector<std::uint8_t> aData) : TMultipleValueRecord(kId, std::move(aData)) {}
    bool Eof() const override;
    std::unique_ptr<TCellRecord> ExtractOneRecord() override;

protected:
    TMulBlankRecord(const TMulBlankRecord&) = default;
    std::unique_ptr<TBaseRecord> DoCopyTo() const override;
};

// The value a kept cell record answers: BLANK empty, NUMBER and RK a number, BOOLERR a boolean or an
// error text, LABEL and RSTRING their text, FORMULA its cached result (text from its STRING record).
// Other records answer empty.
TVariant CellRecordValue(const TBaseRecord& aRecord);

// A zero-filled cell record of aDataSize bytes with row, column and XF set.
std::vector<std::uint8_t> CellData(std::uint16_t aRow, std::uint16_t aCol, std::uint16_t aXF, std::size_t aDataSize);

}  // namespace kalo::xls
