#include "xls/records/cell_records.h"

#include "xls/records/carried_records.h"
#include "xls/records/string_cell_records.h"

#include <cstring>

#include "kalo/engine_error.h"
#include "base/little_endian.h"
#include "kalo/stream.h"
#include "base/engine_messages.h"
#include "xls/records/record_ids.h"
#include "xls/records/rk_value.h"

namespace kalo::xls {
namespace {

std::u16string ReadText(const TBaseRecord& aRecord, std::size_t aPos) {
    const TBaseRecord* record = &aRecord;
    std::uint8_t head[3];
    ReadAcross(record, aPos, sizeof head, head);
    bool wide = (head[2] & 1) != 0;
    std::u16string text;
    ReadStringAcross(record, aPos, get_u16(head, 0), wide, text);
    return text;
}

// The kind of a formula's stored result when its bytes 12..13 are 0xFFFF (byte 6).
constexpr std::uint8_t kFormulaResultError = 2;

TVariant FormulaValue(const TFormulaRecord& aFormula) {
    const std::uint8_t* d = aFormula.GetData().data();
    if (aFormula.GetDataSize() < 14) return {};
    if (get_u16(d, 12) != 0xFFFF) return get_f64(d, 6);
    switch (d[6]) {
    case 1:
        return TVariant(d[8] != 0);
    case kFormulaResultError:
        return TVariant(BoolErrErrorText(d[8]));
    case 0:
        if (const TBaseRecord* text = aFormula.GetStringRecord()) return ReadText(*text, 0);
        return TVariant(u"");
    default:
        return TVariant(u"");
    }
}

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

std::uint16_t TMultipleValueRecord::Row() const { return get_u16(FData.data(), 0); }

void TMultipleValueRecord::ThrowInvalidColumn(std::size_t aColumn) {
    throw EEngineError(msg::InvalidColumn(static_cast<long long>(aColumn)));
}

std::unique_ptr<TCellRecord> TMulRKRecord::ExtractOneRecord() {
    const std::uint8_t* cell = FData.data() + kFirstCell + kCellSize * FCurrent;
    std::vector<std::uint8_t> data(TRKRecord::kDataSize);
    TRKRecord::PutData(data.data(), Row(), ColumnOf(FData, FCurrent), get_u16(cell, 0), get_u32(cell, 2));
    ++FCurrent;
    return std::make_unique<TRKRecord>(std::move(data));
}

std::unique_ptr<TBaseRecord> TMulRKRecord::DoCopyTo() const {
    return std::unique_ptr<TBaseRecord>(new TMulRKRecord(*this));
}

std::unique_ptr<TCellRecord> TMulBlankRecord::ExtractOneRecord() {
    const std::uint8_t* cell = FData.data() + kFirstCell + kCellSize * FCurrent;
    std::vector<std::uint8_t> data(TBlankRecord::kDataSize);
    TBlankRecord::PutData(data.data(), Row(), ColumnOf(FData, FCurrent), get_u16(cell, 0));
    ++FCurrent;
    return std::make_unique<TBlankRecord>(std::move(data));
}

std::unique_ptr<TBaseRecord> TMulBlankRecord::DoCopyTo() const {
    return std::unique_ptr<TBaseRecord>(new TMulBlankRecord(*this));
}

TVariant CellRecordValue(const TBaseRecord& aRecord) {
    if (auto* number = dynamic_cast<const TNumberRecord*>(&aRecord)) return number->GetValue();
    if (auto* rk = dynamic_cast<const TRKRecord*>(&aRecord)) return rk->GetValue();
    if (auto* boolErr = dynamic_cast<const TBoolErrRecord*>(&aRecord)) return boolErr->GetValue();
    if (auto* label = dynamic_cast<const TLabelRecord*>(&aRecord)) return label->GetAsString();
    if (auto* rich = dynamic_cast<const TRStringRecord*>(&aRecord)) return rich->GetAsString();
    if (auto* formula = dynamic_cast<const TFormulaRecord*>(&aRecord)) return FormulaValue(*formula);
    return {};
}

bool CellRecordHoldsError(const TBaseRecord& aRecord) {
    if (auto* boolErr = dynamic_cast<const TBoolErrRecord*>(&aRecord)) return boolErr->IsError();
    if (auto* formula = dynamic_cast<const TFormulaRecord*>(&aRecord)) {
        const std::uint8_t* d = formula->GetData().data();
        return formula->GetDataSize() >= 14 && get_u16(d, 12) == 0xFFFF && d[6] == kFormulaResultError;
    }
    return false;
}

}  // namespace kalo::xls
