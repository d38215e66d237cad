#pragma once
// The base of every cell record: row, column and cell format.
//
//   OFFSET SIZE MEANING
//        0    2 row, 0-based
//        2    2 column, 0-based
//        4    2 XF index of the cell's format
//        6    . the value, by record kind
//
// Construction fails with "Record with ID 0x%x is invalid" when the data is too short to hold these
// three fields, so the accessors never read past the data.

#include <cstdint>
#include <memory>
#include <vector>

#include "xls/records/base_record.h"

namespace kalo::xls {

inline constexpr std::size_t kCellHeadSize = 6;

class TCellRecord : public TBaseRowColRecord {
public:
    TCellRecord(std::uint16_t aId, std::vector<std::uint8_t> aData);

    std::uint16_t GetXF() const;
    void SetXF(std::uint16_t aXF);

protected:
    TCellRecord(const TCellRecord&) = default;
    std::unique_ptr<TBaseRecord> DoCopyTo() const override;

    // Zero-filled data of aDataSize bytes with the row, column and format set.
    static std::vector<std::uint8_t> MakeCellData(std::uint16_t aRow, std::uint16_t aCol, std::uint16_t aXF,
                                                  std::size_t aDataSize);
};


}  // namespace kalo::xls
