#include "xls/records/cell_records.h"

#include "xls/records/carried_records.h"
#include "xls/records/string_cell_records.h"

#include <cstring>

#include "base/engine_error.h"
#include "base/little_endian.h"
#include "base/stream.h"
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

TVariant FormulaValue(const TFormulaRecord& aFormula) {
    const std::uint8_t* d = aFormula.GetData().data();
    if (aFormula.GetDataSize() < 14) return {};
    if (get_u16(d, 12) != 0xFFFF) return get_f64(d, 6);
    switch (d[6]) {
    case 1:
        return TVariant(d[8] != 0);
    case 2:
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

std::vector<std::uint8_t> CellData(std::uint16_t aRow, std::uint16_t aCol, std::uint16_t aXF, std::size_t aDataSize) {
    std::vector<std::uint8_t> data(aDataSize, 0);
    put_u16(data.data(), 0, aRow);
    put_u16(data.data(), 2, aCol);
    put_u16(data.data(), 4, aXF);
    return data;
}

// --- BLANK, NUMBER, RK -----------------------------------------------------------------------------

TBlankRecord::TBlankRecord(std::vector<std::uint8_t> aData)
    : TCellRecord(kId, CheckRecordSize(kId, std::move(aData), kDataSize)) {}
std::unique_ptr<TBaseRecord> TBlankRecord::DoCopyTo() const {
    return std::unique_ptr<TBaseRecord>(new TBlankRecord(*this));
}

TNumberRecord::TNumberRecord(std::vector<std::uint8_t> aData)
    : TCellRecord(kId, CheckRecordSize(kId, std::move(aData), kDataSize)) {}
double TNumberRecord::GetNumber() const { return get_f64(FData.data(), 6); }
std::unique_ptr<TBaseRecord> TNumberRecord::DoCopyTo() const {
    return std::unique_ptr<TBaseRecord>(new TNumberRecord(*this));
}

TRKRecord::TRKRecord(std::vector<std::uint8_t> aData)
    : TCellRecord(kId, CheckRecordSize(kId, std::move(aData), kDataSize)) {}
std::uint32_t TRKRecord::GetRK() const { return get_u32(FData.data(), 6); }
TVariant TRKRecord::GetValue() const { return DecodeRK(GetRK()); }

void TRKRecord::SetValue(double aValue) {
    std::uint32_t rk;
    if (!EncodeRK(aValue, rk)) throw EEngineError(msg::InvalidCellValue(TVariant(aValue).ToText()));
    put_u32(FData.data(), 6, rk);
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

TVariant TBoolErrRecord::GetValue() const {
    if (IsError()) return TVariant(BoolErrErrorText(GetValueByte()));
    return TVariant(GetValueByte() != 0);
}

void TBoolErrRecord::SetValue(const TVariant& aValue) {
    if (aValue.IsBoolean()) {
        FData[6] = aValue.AsBoolean() ? 1 : 0;
        FData[7] = 0;
        return;
    }
    if (aValue.IsString()) {
        for (const TErrorCode& e : kErrorCodes) {
            if (aValue.AsString() == e.Text) {
                FData[6] = e.Code;
                FData[7] = 1;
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

std::uint16_t TMultipleValueRecord::ColumnOf(std::size_t aIndex) const {
    const std::size_t column = get_u16(FData.data(), 2) + aIndex;
    if (column > 255) throw EEngineError(msg::InvalidColumn(static_cast<long long>(column)));
    return static_cast<std::uint16_t>(column);
}

bool TMulRKRecord::Eof() const { return 6 * FCurrent + 10 >= FData.size(); }

std::unique_ptr<TCellRecord> TMulRKRecord::ExtractOneRecord() {
    const std::size_t at = 4 + 6 * FCurrent;
    std::vector<std::uint8_t> data = CellData(Row(), ColumnOf(FCurrent), get_u16(FData.data(), at), TRKRecord::kDataSize);
    std::memcpy(data.data() + 6, FData.data() + at + 2, 4);
    ++FCurrent;
    return std::make_unique<TRKRecord>(std::move(data));
}

std::unique_ptr<TBaseRecord> TMulRKRecord::DoCopyTo() const {
    return std::unique_ptr<TBaseRecord>(new TMulRKRecord(*this));
}

bool TMulBlankRecord::Eof() const { return 2 * FCurrent + 6 >= FData.size(); }

std::unique_ptr<TCellRecord> TMulBlankRecord::ExtractOneRecord() {
    const std::size_t at = 4 + 2 * FCurrent;
    std::vector<std::uint8_t> data = CellData(Row(), ColumnOf(FCurrent), get_u16(FData.data(), at), TBlankRecord::kDataSize);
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

}  // namespace kalo::xls
