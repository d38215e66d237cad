#pragma once
// Workbooks whose sheet holds formulas of groups of cells, written record by record from their layout
// (no free writer makes shared formulas or data tables): the empty workbook template with the cell
// records put into its sheet before WINDOW2. Used by the tests and by the fuzz seeds; the engine and
// the standard library only.
//
//   FORMULA (0x0006)  row u16, col u16, xf u16, cached number f64, flags u16 (bit 3: a shared
//                     formula's cell), chn u32, cce u16, rgce
//   SHRFMLA (0x04BC)  rwFirst u16, rwLast u16, colFirst u8, colLast u8, reserved u8, cUse u8, cce u16, rgce
//   ARRAY   (0x0221)  rwFirst u16, rwLast u16, colFirst u8, colLast u8, flags u16, chn u32, cce u16, rgce
//   TABLE   (0x0236)  rwFirst u16, rwLast u16, colFirst u8, colLast u8, flags u16, rwInpRw u16,
//                     colInpRw u16, rwInpCol u16, colInpCol u16
//   A cell of a group: rgce = PtgExp (0x01) or PtgTbl (0x02), then the owner's row u16 and column u16.

#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <stdexcept>
#include <vector>

#include "kalo/memory_stream.h"
#include "ole2/ole2_file.h"
#include "resources/resources.h"

namespace kalo::testing::formula_books {

using TBookBytes = std::vector<std::uint8_t>;

inline void Append(TBookBytes& aTo, std::initializer_list<TBookBytes> aParts) {
    for (const TBookBytes& part : aParts) aTo.insert(aTo.end(), part.begin(), part.end());
}
inline TBookBytes U8(std::uint8_t aValue) { return {aValue}; }
inline TBookBytes U16(std::uint16_t aValue) {
    return {static_cast<std::uint8_t>(aValue), static_cast<std::uint8_t>(aValue >> 8)};
}
inline TBookBytes U32(std::uint32_t aValue) {
    TBookBytes bytes;
    Append(bytes, {U16(static_cast<std::uint16_t>(aValue)), U16(static_cast<std::uint16_t>(aValue >> 16))});
    return bytes;
}
inline TBookBytes F64(double aValue) {
    TBookBytes bytes(8);
    std::memcpy(bytes.data(), &aValue, 8);  // little-endian machines only, as the engine
    return bytes;
}
inline TBookBytes Join(std::initializer_list<TBookBytes> aParts) {
    TBookBytes bytes;
    Append(bytes, aParts);
    return bytes;
}

inline TBookBytes Record(std::uint16_t aId, const TBookBytes& aData) {
    return Join({U16(aId), U16(static_cast<std::uint16_t>(aData.size())), aData});
}

inline constexpr std::uint16_t kXF = 15;
inline constexpr std::uint16_t kSharedCell = 0x0008;

// The range fields every group record starts with.
inline TBookBytes RangeRef(int aFirstRow, int aLastRow, int aFirstCol, int aLastCol) {
    return Join({U16(static_cast<std::uint16_t>(aFirstRow)), U16(static_cast<std::uint16_t>(aLastRow)),
                 U8(static_cast<std::uint8_t>(aFirstCol)), U8(static_cast<std::uint8_t>(aLastCol))});
}
inline TBookBytes Rgce(const TBookBytes& aTokens) { return Join({U16(static_cast<std::uint16_t>(aTokens.size())), aTokens}); }

inline TBookBytes Number(int aRow, int aCol, double aValue) {
    return Record(0x0203, Join({U16(static_cast<std::uint16_t>(aRow)), U16(static_cast<std::uint16_t>(aCol)), U16(kXF), F64(aValue)}));
}
inline TBookBytes Formula(int aRow, int aCol, double aResult, std::uint16_t aFlags, const TBookBytes& aTokens) {
    return Record(0x0006, Join({U16(static_cast<std::uint16_t>(aRow)), U16(static_cast<std::uint16_t>(aCol)), U16(kXF),
                                F64(aResult), U16(aFlags), U32(0), Rgce(aTokens)}));
}
// PtgExp (shared or array formula) or PtgTbl (data table) to the owner at (aRow, aCol).
inline TBookBytes Exp(int aRow, int aCol) {
    return Join({U8(0x01), U16(static_cast<std::uint16_t>(aRow)), U16(static_cast<std::uint16_t>(aCol))});
}
inline TBookBytes Tbl(int aRow, int aCol) {
    return Join({U8(0x02), U16(static_cast<std::uint16_t>(aRow)), U16(static_cast<std::uint16_t>(aCol))});
}
// Tokens: a relative reference of value class (PtgRefV), by offset in a shared formula (PtgRefNV), an
// area of array class (PtgAreaA), with the row- and column-relative bits set.
inline TBookBytes RefV(int aRow, int aCol) {
    return Join({U8(0x44), U16(static_cast<std::uint16_t>(aRow)), U16(static_cast<std::uint16_t>(0xC000 | aCol))});
}
inline TBookBytes RefNV(int aRowOffset, int aColOffset) {
    return Join({U8(0x4C), U16(static_cast<std::uint16_t>(aRowOffset)), U16(static_cast<std::uint16_t>(0xC000 | (aColOffset & 0xFF)))});
}
inline TBookBytes AreaA(int aFirstRow, int aLastRow, int aFirstCol, int aLastCol) {
    return Join({U8(0x65), U16(static_cast<std::uint16_t>(aFirstRow)), U16(static_cast<std::uint16_t>(aLastRow)),
                 U16(static_cast<std::uint16_t>(0xC000 | aFirstCol)), U16(static_cast<std::uint16_t>(0xC000 | aLastCol))});
}

// Days since 1899-12-30, the date serial of a day of the 1900 date system.
inline double DateSerial(int aYear, int aMonth, int aDay) {
    const auto days = [](int y, int m, int d) {  // days since 1970-01-01 of a proleptic Gregorian date
        y -= m <= 2;
        const int era = (y >= 0 ? y : y - 399) / 400;
        const int yoe = y - era * 400;
        const int doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
        return era * 146097 + yoe * 365 + yoe / 4 - yoe / 100 + doy - 719468;
    };
    return days(aYear, aMonth, aDay) - days(1899, 12, 30);
}

// The empty workbook template as a compound file, its sheet's records with aCells before WINDOW2.
inline TBookBytes TemplateBookWith(const TBookBytes& aCells) {
    const auto resource = resources::FindResource("EMPTYWORKBOOK");
    TMemoryStream source(resource);
    TBookBytes stream;
    {
        ole2::TOle2File file(source);
        file.SelectStream(u"Workbook");
        stream.resize(static_cast<std::size_t>(file.Length()));
        file.ReadMem(stream.data(), stream.size());
    }
    // The sheet's WINDOW2: the first after the second BOF (the globals have one of their own).
    std::size_t pos = 0, bofs = 0;
    while (pos + 4 <= stream.size()) {
        const std::uint16_t id = static_cast<std::uint16_t>(stream[pos] | stream[pos + 1] << 8);
        if (id == 0x0809) ++bofs;
        if (id == 0x023E && bofs == 2) break;
        pos += 4 + static_cast<std::size_t>(stream[pos + 2] | stream[pos + 3] << 8);
    }
    if (pos + 4 > stream.size()) throw std::runtime_error("the template's sheet has no WINDOW2");
    stream.insert(stream.begin() + static_cast<std::ptrdiff_t>(pos), aCells.begin(), aCells.end());
    source.Seek(0);
    TMemoryStream out;
    ole2::TOle2File file(source);
    file.PrepareForWrite(out, u"Workbook");
    file.EntryStream().Write(stream.data(), stream.size());
    file.Close();
    return out.TakeData();
}

// C6:C15 hold =DATEDIF(E6,F6,"y") filled down as Excel writes it: each cell a PtgExp to C6, the SHRFMLA
// after C6's FORMULA; E and F hold the dates (numbers) it compares.
inline constexpr int kSharedFirstRow = 5, kSharedLastRow = 14, kSharedCol = 2;
inline TBookBytes SharedFormulaBook() {
    const TBookBytes datedif = Join({RefNV(0, 2), RefNV(0, 3), U8(0x17), U8(1), U8(0), U8('y'), U8(0x41), U16(351)});
    TBookBytes cells;
    for (int row = kSharedFirstRow; row <= kSharedLastRow; ++row) {
        const int born = 1980 + row;
        Append(cells, {Formula(row, kSharedCol, 2024 - born, kSharedCell, Exp(kSharedFirstRow, kSharedCol))});
        if (row == kSharedFirstRow)
            Append(cells, {Record(0x04BC, Join({RangeRef(kSharedFirstRow, kSharedLastRow, kSharedCol, kSharedCol), U8(0),
                                                U8(kSharedLastRow - kSharedFirstRow + 1), Rgce(datedif)}))});
        Append(cells, {Number(row, 4, DateSerial(born, 3, 1)), Number(row, 5, DateSerial(2024, 6, 30))});
    }
    return TemplateBookWith(cells);
}

// A1:A3 = 1, 2, 3 and B1:B3 = 4, 5, 6; C1:C3 hold the array formula {=A1:A3*B1:B3} (the ARRAY after
// C1's FORMULA, each cell a PtgExp to C1), E1 the one-cell array formula {=SUM(A1:A3*B1:B3)}.
inline TBookBytes ArrayFormulaBook() {
    const TBookBytes product = Join({AreaA(0, 2, 0, 0), AreaA(0, 2, 1, 1), U8(0x05)});
    TBookBytes cells;
    for (int row = 0; row < 3; ++row) {
        Append(cells, {Number(row, 0, row + 1), Number(row, 1, row + 4),
                       Formula(row, 2, (row + 1) * (row + 4), 0, Exp(0, 2))});
        if (row == 0) {
            Append(cells, {Record(0x0221, Join({RangeRef(0, 2, 2, 2), U16(0), U32(0), Rgce(product)})),
                           Formula(0, 4, 32, 0, Exp(0, 4)),
                           Record(0x0221, Join({RangeRef(0, 0, 4, 4), U16(0), U32(0),
                                                Rgce(Join({product, U8(0x42), U8(1), U16(4)}))}))});
        }
    }
    return TemplateBookWith(cells);
}

// A one-input data table: A1 = 3 is the input cell, C2 =A1*10 the formula, B3:B5 = 1, 2, 3 the input
// values down the column, C3:C5 the table (each a PtgTbl to C3, the TABLE after C3's FORMULA).
inline TBookBytes DataTableBook() {
    TBookBytes cells;
    Append(cells, {Number(0, 0, 3), Formula(1, 2, 30, 0, Join({RefV(0, 0), U8(0x1E), U16(10), U8(0x05)}))});
    for (int row = 2; row <= 4; ++row) {
        Append(cells, {Number(row, 1, row - 1), Formula(row, 2, (row - 1) * 10.0, 0, Tbl(2, 2))});
        if (row == 2)
            Append(cells, {Record(0x0236, Join({RangeRef(2, 4, 2, 2), U16(0), U16(0), U16(0), U16(0), U16(0)}))});
    }
    return TemplateBookWith(cells);
}

}  // namespace kalo::testing::formula_books
