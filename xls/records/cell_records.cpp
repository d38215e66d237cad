#include "xls/records/cell_records.h"

#include <cstring>

#include "kalo/engine_error.h"
#include "base/little_endian.h"
#include "kalo/stream.h"
#include "base/engine_messages.h"
#include "xls/records/record_ids.h"
#include "xls/records/rk_value.h"

namespace kalo::xls {
namespace {

struct TErrorCode {
    std::uint8_t Code;
    const char16_t* Text;
};

constexpr TErrorCode kErrorCodes[] = {
    {0, u"#NULL!"}, {7, u"#DIV/0!"}, {15, u"#VALUE!"}, {23, u"#REF!"}, {29, u"#NAME?"}, {36, u"#NUM!"}, {42, u"#N/A"},
};

}  // namespace

// --- every cell --------------------------------------------------------------------------------------

TCellRecord::TCellRecord(std::uint16_t aId, std::vector<std::uint8_t> aData)
    : TBaseRowColRecord(aId, CheckRecordSize(aId, std::move(aData), kHeadSize)) {}

void TCellRecord::SetXF(std::uint16_t aXF) { put_u16(FData.data(), 4, aXF); }

void TCellRecord::PutHead(std::uint8_t* aData, std::uint16_t aRow, std::uint16_t aCol, std::uint16_t aXF) {
    put_u16(aData, 0, aRow);
    put_u16(aData, 2, aCol);
    put_u16(aData, 4, aXF);
}

std::vector<std::uint8_t> TCellRecord::MakeData(std::uint16_t aRow, std::uint16_t aCol, std::uint16_t aXF,
                                                std::size_t aDataSize) {
    std::vector<std::uint8_t> data(std::max(aDataSize, kHeadSize), 0);
    PutHead(data.data(), aRow, aCol, aXF);
    return data;
}

std::unique_ptr<TBaseRecord> TCellRecord::DoCopyTo() const {
    return std::unique_ptr<TBaseRecord>(new TCellRecord(*this));
}

// --- BLANK, NUMBER, RK -----------------------------------------------------------------------------

TBlankRecord::TBlankRecord(std::vector<std::uint8_t> aData)
    : TCellRecord(kId, CheckRecordSize(kId, std::move(aData), kDataSize)) {}
std::unique_ptr<TBaseRecord> TBlankRecord::DoCopyTo() const {
    return std::unique_ptr<TBaseRecord>(new TBlankRecord(*this));
}

TNumberRecord::TNumberRecord(std::vector<std::uint8_t> aData)
    : TCellRecord(kId, CheckRecordSize(kId, std::move(aData), kDataSize)) {}
void TNumberRecord::PutData(std::uint8_t* aData, std::uint16_t aRow, std::uint16_t aCol, std::uint16_t aXF,
                            double aNumber) {
    PutHead(aData, aRow, aCol, aXF);
    put_f64(aData, kHeadSize, aNumber);
}
std::unique_ptr<TBaseRecord> TNumberRecord::DoCopyTo() const {
    return std::unique_ptr<TBaseRecord>(new TNumberRecord(*this));
}

TRKRecord::TRKRecord(std::vector<std::uint8_t> aData)
    : TCellRecord(kId, CheckRecordSize(kId, std::move(aData), kDataSize)) {}
void TRKRecord::PutData(std::uint8_t* aData, std::uint16_t aRow, std::uint16_t aCol, std::uint16_t aXF,
                        std::uint32_t aRK) {
    PutHead(aData, aRow, aCol, aXF);
    put_u32(aData, kHeadSize, aRK);
}
TVariant TRKRecord::GetValue() const { return DecodeRK(GetRK()); }

void TRKRecord::SetValue(double aValue) {
    std::uint32_t rk;
    if (!EncodeRK(aValue, rk)) throw EEngineError(msg::InvalidCellValue(TVariant(aValue).ToText()));
    put_u32(FData.data(), kHeadSize, rk);
}

std::unique_ptr<TBaseRecord> TRKRecord::DoCopyTo() const { return std::unique_ptr<TBaseRecord>(new TRKRecord(*this)); }

// --- BOOLERR ----------------------------------------------------------------------------------------

const char16_t* BoolErrErrorText(std::uint8_t aCode) {
    for (const TErrorCode& e : kErrorCodes)
        if (e.Code == aCode) return e.Text;
    return kErrorCodes[0].Text;
}

TBoolErrRecord::TBoolErrRecord(std::vector<std::uint8_t> aData)
    : TCellRecord(kId, CheckRecordSize(kId, std::move(aData), kDataSize)) {}

void TBoolErrRecord::PutData(std::uint8_t* aData, std::uint16_t aRow, std::uint16_t aCol, std::uint16_t aXF,
                             std::uint8_t aValue, bool aIsError) {
    PutHead(aData, aRow, aCol, aXF);
    aData[kHeadSize] = aValue;
    aData[kHeadSize + 1] = aIsError ? 1 : 0;
}

TVariant TBoolErrRecord::GetValue() const {
    if (IsError()) return TVariant(BoolErrErrorText(GetValueByte()));
    return TVariant(GetValueByte() != 0);
}

void TBoolErrRecord::SetValue(const TVariant& aValue) {
    if (aValue.IsBoolean()) {
        PutData(FData.data(), GetRow(), GetColumn(), GetXF(), aValue.AsBoolean() ? 1 : 0, false);
        return;
    }
    if (aValue.IsString()) {
        for (const TErrorCode& e : kErrorCodes) {
            if (aValue.AsString() == e.Text) {
                PutData(FData.data(), GetRow(), GetColumn(), GetXF(), e.Code, true);
                return;
            }
        }
        throw EEngineError(msg::InvalidCellErrorCode(aValue.ToText()));
    }
    throw EEngineError(msg::InvalidCellValue(aValue.ToText()));
}

std::unique_ptr<TBaseRecord> TBoolErrRecord::DoCopyTo() const {
    return std::unique_ptr<TBaseRecord>(new TBoolErrRecord(*this));
}

// --- MULRK, MULBLANK --------------------------------------------------------------------------------

void TMultipleValueRecord::ThrowInvalidColumn(std::size_t aColumn) {
    throw EEngineError(msg::InvalidColumn(static_cast<long long>(aColumn)));
}

std::unique_ptr<TBaseRecord> TMulRKRecord::DoCopyTo() const {
    return std::unique_ptr<TBaseRecord>(new TMulRKRecord(*this));
}

std::unique_ptr<TBaseRecord> TMulBlankRecord::DoCopyTo() const {
    return std::unique_ptr<TBaseRecord>(new TMulBlankRecord(*this));
}

}  // namespace kalo::xls
