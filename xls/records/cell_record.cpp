#include "xls/records/cell_record.h"


#include "base/engine_error.h"
#include "base/engine_messages.h"
#include "base/little_endian.h"

namespace kalo::xls {

TCellRecord::TCellRecord(std::uint16_t aId, std::vector<std::uint8_t> aData)
    : TBaseRowColRecord(aId, CheckRecordSize(aId, std::move(aData), kCellHeadSize)) {}

std::uint16_t TCellRecord::GetXF() const { return get_u16(FData.data(), 4); }
void TCellRecord::SetXF(std::uint16_t aXF) { put_u16(FData.data(), 4, aXF); }

std::unique_ptr<TBaseRecord> TCellRecord::DoCopyTo() const { return std::unique_ptr<TBaseRecord>(new TCellRecord(*this)); }

std::vector<std::uint8_t> TCellRecord::MakeCellData(std::uint16_t aRow, std::uint16_t aCol, std::uint16_t aXF,
                                                    std::size_t aDataSize) {
    std::vector<std::uint8_t> data(aDataSize < kCellHeadSize ? kCellHeadSize : aDataSize, 0);
    put_u16(data.data(), 0, aRow);
    put_u16(data.data(), 2, aCol);
    put_u16(data.data(), 4, aXF);
    return data;
}

}  // namespace kalo::xls
