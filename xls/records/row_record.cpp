#include "xls/records/row_record.h"

#include "base/little_endian.h"
#include "kalo/engine_error.h"
#include "base/engine_messages.h"
#include "xls/records/record_ids.h"

namespace kalo::xls {
namespace {

std::vector<std::uint8_t> CheckedRowData(std::uint16_t aId, std::vector<std::uint8_t> aData) {
    if (aData.size() < TRowRecord::kDataSize) throw EEngineError(msg::RecordInvalid(aId));
    put_u16(aData.data(), 8, 0);
    return aData;
}

}  // namespace

TRowRecord::TRowRecord(std::vector<std::uint8_t> aData)
    : TBaseRowColRecord(kId, CheckedRowData(kId, std::move(aData))) {}

TRowRecord TRowRecord::Standard(std::uint16_t aRow, std::uint16_t aHeight) {
    std::vector<std::uint8_t> data(kDataSize, 0);
    put_u16(data.data(), 0, aRow);
    put_u16(data.data(), 6, aHeight);
    data[13] = 1;
    put_u16(data.data(), 14, 15);
    return TRowRecord(std::move(data));
}

std::unique_ptr<TRowRecord> TRowRecord::CreateStandard(std::uint16_t aRow) {
    return std::make_unique<TRowRecord>(Standard(aRow));
}


std::uint16_t TRowRecord::GetXF() const {
    return HasFormat() ? static_cast<std::uint16_t>(get_u16(FData.data(), 14) & 0x0FFF) : 15;
}

void TRowRecord::SetXF(std::uint16_t aXF) {
    FData[12] |= kHasFormatBit;
    FData[13] |= 1;
    put_u16(FData.data(), 14, aXF);
}

std::unique_ptr<TBaseRecord> TRowRecord::DoCopyTo() const {
    return std::unique_ptr<TBaseRecord>(new TRowRecord(*this));
}

}  // namespace kalo::xls
