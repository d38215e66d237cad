#include "xls/records/string_cell_records.h"

#include "kalo/engine_error.h"
#include "base/engine_messages.h"
#include "base/little_endian.h"
#include "xls/records/record_cursor.h"
#include "xls/records/record_ids.h"

namespace kalo::xls {

TLabelSSTRecord::TLabelSSTRecord(std::vector<std::uint8_t> aData)
    : TCellRecord(kId, CheckRecordSize(kId, std::move(aData), kDataSize)) {}

TLabelSSTRecord::TLabelSSTRecord(const TLabelSSTRecord& aOther)
    : TCellRecord(aOther), FSST(aOther.FSST), FEntry(aOther.FEntry) {
    if (FSST && FEntry >= 0) FSST->AddRef(static_cast<TSSTEntry>(FEntry));
}

TLabelSSTRecord::~TLabelSSTRecord() {
    if (FSST && FEntry >= 0) FSST->Release(static_cast<TSSTEntry>(FEntry));
}

std::unique_ptr<TBaseRecord> TLabelSSTRecord::DoCopyTo() const {
    return std::unique_ptr<TBaseRecord>(new TLabelSSTRecord(*this));
}

std::unique_ptr<TLabelSSTRecord> TLabelSSTRecord::CreateNew(std::uint16_t aRow, std::uint16_t aCol, std::uint16_t aXF,
                                                            TSST& aSST) {
    auto record = std::make_unique<TLabelSSTRecord>(MakeData(aRow, aCol, aXF, kDataSize));
    record->FSST = &aSST;
    return record;
}

void TLabelSSTRecord::PutData(std::uint8_t* aData, std::uint16_t aRow, std::uint16_t aCol, std::uint16_t aXF,
                              std::uint32_t aIndex) {
    PutHead(aData, aRow, aCol, aXF);
    put_u32(aData, kHeadSize, aIndex);
}

void TLabelSSTRecord::AttachToSST(TSST& aSST) {
    const std::uint32_t index = IndexOf(FData.data());
    if (index >= aSST.Count()) throw EEngineError(msg::RecordsInvalid());
    const TSSTEntry entry = aSST.GetEntryAt(index);
    if (FSST && FEntry >= 0) FSST->Release(static_cast<TSSTEntry>(FEntry));
    FSST = &aSST;
    FEntry = entry;
    aSST.AddRef(entry);
}

void TLabelSSTRecord::SetEntry(TSSTEntry aEntry) {
    if (FEntry >= 0) FSST->Release(static_cast<TSSTEntry>(FEntry));
    FEntry = aEntry;
}

std::u16string TLabelSSTRecord::GetAsString() const {
    if (!FSST || FEntry < 0) return {};
    return FSST->GetText(static_cast<TSSTEntry>(FEntry));
}

void TLabelSSTRecord::SetAsString(std::u16string_view aText) {
    if (!FSST) throw EEngineError(msg::RecordsInvalid());
    SetEntry(FSST->AddString(aText));
}

TRichString TLabelSSTRecord::GetAsRichString() const {
    if (!FSST || FEntry < 0) return {};
    return FSST->GetRichText(static_cast<TSSTEntry>(FEntry));
}

void TLabelSSTRecord::SetAsRichString(const TRichString& aText) {
    if (!FSST) throw EEngineError(msg::RecordsInvalid());
    SetEntry(FSST->AddString(aText.Value, aText.RTFRuns));
}

void TLabelSSTRecord::SaveData(TStream& aStream) {
    if (FSST && FEntry >= 0) put_u32(FData.data(), kHeadSize, FSST->GetStoredIndex(static_cast<TSSTEntry>(FEntry)));
    TCellRecord::SaveData(aStream);
}

// --- LABEL and RSTRING ----------------------------------------------------------------------------

std::u16string TLabelRecord::GetAsString() const {
    TRecordCursor at(*this, kHeadSize);
    return TXlsString(2, at).Value();
}

std::unique_ptr<TBaseRecord> TLabelRecord::DoCopyTo() const {
    return std::unique_ptr<TBaseRecord>(new TLabelRecord(*this));
}

std::u16string TRStringRecord::GetAsString() const { return GetAsRichString().Value; }

TRichString TRStringRecord::GetAsRichString() const {
    TRecordCursor at(*this, kHeadSize);
    TRichString rich{TXlsString(2, at).Value(), {}};
    std::uint8_t bytes[4];
    at.Read(2, bytes);
    const std::size_t runs = get_u16(bytes, 0);
    if (at.BytesLeft() < static_cast<std::int64_t>(4 * runs)) throw EEngineError(msg::ErrorReadingRecord());
    for (std::size_t i = 0; i < runs; ++i) {
        at.Read(4, bytes);
        rich.RTFRuns.push_back(TRTFRun{get_u16(bytes, 0), get_u16(bytes, 2)});
    }
    return rich;
}

std::unique_ptr<TBaseRecord> TRStringRecord::DoCopyTo() const {
    return std::unique_ptr<TBaseRecord>(new TRStringRecord(*this));
}

}  // namespace kalo::xls
