#pragma once
// One cell of a worksheet as the cell store keeps it, and the bounds of a sheet's rows and columns.

#include <cstdint>

#include "xls/records/sst.h"

namespace kalo::xls {

inline constexpr int kMaxRow = 65535;
inline constexpr int kMaxCol = 255;

// Fail with "Invalid Row (%d)" / "Invalid Column (%d)" outside the sheet's rows and columns (0-based).
void CheckRow(long long aRow);
void CheckColumn(long long aCol);
inline constexpr std::uint16_t kDefaultXF = 15;

enum class TCellKind : std::uint8_t { Blank, Number, RK, BoolErr, LabelSST, Record };

// One cell of a row, 8 bytes. Its row is the index of the row's list; a NUMBER's double and a kept
// record live in the row's list, the cell holding their place there.
class TCell {
public:
    static TCell Blank(std::uint8_t aCol, std::uint16_t aXF) { return {aCol, TCellKind::Blank, aXF, 0}; }
    static TCell RK(std::uint8_t aCol, std::uint16_t aXF, std::uint32_t aRK) { return {aCol, TCellKind::RK, aXF, aRK}; }
    static TCell BoolErr(std::uint8_t aCol, std::uint16_t aXF, std::uint8_t aValue, bool aIsError) {
        return {aCol, TCellKind::BoolErr, aXF, static_cast<std::uint32_t>(aValue) | (aIsError ? 0x100u : 0u)};
    }
    // A NUMBER read from its record, its double not yet kept by a row (TCellRecordList::MakeNumber).
    static TCell LoadedNumber(std::uint8_t aCol, std::uint16_t aXF) { return {aCol, TCellKind::Number, aXF, 0}; }
    // aEntry: the string's entry in the shared string table, one reference of which the cell holds.
    static TCell LabelSST(std::uint8_t aCol, std::uint16_t aXF, TSSTEntry aEntry) {
        return {aCol, TCellKind::LabelSST, aXF, aEntry};
    }

    std::uint8_t Col() const { return FCol; }
    std::uint16_t XF() const { return FXF; }
    void SetXF(std::uint16_t aXF) { FXF = aXF; }
    TCellKind Kind() const { return FKind; }

    std::uint32_t RKValue() const { return FPayload; }
    std::uint8_t BoolErrValue() const { return static_cast<std::uint8_t>(FPayload); }
    bool BoolErrIsError() const { return ((FPayload >> 8) & 1) != 0; }
    TSSTEntry SSTEntry() const { return FPayload; }

private:
    friend class TCellRecordList;
    TCell(std::uint8_t aCol, TCellKind aKind, std::uint16_t aXF, std::uint32_t aPayload)
        : FCol(aCol), FKind(aKind), FXF(aXF), FPayload(aPayload) {}

    std::uint8_t FCol;
    TCellKind FKind;
    std::uint16_t FXF;
    std::uint32_t FPayload;  // RK, value and error flag, string entry, or the place of a double or record
};
static_assert(sizeof(TCell) == 8);

}  // namespace kalo::xls
