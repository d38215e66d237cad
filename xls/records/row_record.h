#pragma once
// ROW (0x0208): one row's column span, height, outline level and format.
//
//   OFFSET SIZE MEANING
//        0    2 row
//        2    2 first column with a cell
//        4    2 last column with a cell + 1
//        6    2 height, twips
//        8    2 cleared whenever a ROW record is read
//       10    2 reserved
//       12    1 bits 0-2 outline level, bit 5 hidden, bit 6 height set by hand, bit 7 the row has a format
//       13    1 bit 0 always 1
//       14    2 bits 0-11 the row's XF index, meaningful when bit 7 of byte 12 is set

#include <cstdint>
#include <memory>
#include <vector>

#include "base/little_endian.h"
#include "xls/records/base_record.h"

namespace kalo::xls {

class TRowRecord : public TBaseRowColRecord {
public:
    static constexpr std::size_t kDataSize = 16;
    static constexpr std::uint16_t kStandardHeight = 255;
    static constexpr std::uint8_t kHiddenBit = 0x20;
    static constexpr std::uint8_t kCustomHeightBit = 0x40;
    static constexpr std::uint8_t kHasFormatBit = 0x80;

    // From the stream: at least 16 data bytes ("Record with ID 0x208 is invalid" otherwise).
    static constexpr std::uint16_t kId = kIdRow;
    explicit TRowRecord(std::vector<std::uint8_t> aData);
    // The row list holds its records in place.
    TRowRecord(TRowRecord&&) noexcept = default;
    // All zero but the row, the height (255 unless given), byte 13 = 1 and XF 15.
    static TRowRecord Standard(std::uint16_t aRow, std::uint16_t aHeight = kStandardHeight);
    static std::unique_ptr<TRowRecord> CreateStandard(std::uint16_t aRow);

    std::uint16_t GetFirstColumn() const { return get_u16(FData.data(), 2); }
    void SetFirstColumn(std::uint16_t aColumn) { put_u16(FData.data(), 2, aColumn); }
    std::uint16_t GetLastColumnPlusOne() const { return get_u16(FData.data(), 4); }
    void SetLastColumnPlusOne(std::uint16_t aColumn) { put_u16(FData.data(), 4, aColumn); }
    // The column span in the data of a ROW record.
    static void PutSpan(std::uint8_t* aData, std::uint16_t aFirst, std::uint16_t aLastPlusOne) {
        put_u16(aData, 2, aFirst);
        put_u16(aData, 4, aLastPlusOne);
    }
    std::uint16_t GetHeight() const { return get_u16(FData.data(), 6); }
    void SetHeight(std::uint16_t aHeight) { put_u16(FData.data(), 6, aHeight); }
    std::uint8_t GetOptions() const { return FData[12]; }
    void SetOptions(std::uint8_t aOptions) { FData[12] = aOptions; }
    int GetOutlineLevel() const { return GetOptions() & 7; }
    // The row's XF when it has a format, else 15.
    std::uint16_t GetXF() const;
    bool HasFormat() const { return (GetOptions() & kHasFormatBit) != 0; }
    void SetXF(std::uint16_t aXF);
    // Options other than the standard ones: a row that holds more than its cells' span.
    bool IsModified() const { return FData[12] != 0 || FData[13] != 1; }

protected:
    TRowRecord(const TRowRecord&) = default;
    std::unique_ptr<TBaseRecord> DoCopyTo() const override;
};

}  // namespace kalo::xls
