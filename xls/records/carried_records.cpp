#include "xls/records/carried_records.h"

namespace kalo::xls {

namespace {

void SaveCompanion(const TBaseRecord* aRecord, TStream& aWorkbook) {
    if (aRecord) aRecord->SaveRecordBytes(aWorkbook);
}

std::int64_t CompanionSize(const TBaseRecord* aRecord) { return aRecord ? aRecord->RecordBytesSize() : 0; }

}  // namespace

TFormulaRecord::TFormulaRecord(const TFormulaRecord& aOther)
    : TCellRecord(aOther),
      FTableRecord(TBaseRecord::CopyTo(aOther.FTableRecord.get())),
      FArrayRecord(TBaseRecord::CopyTo(aOther.FArrayRecord.get())),
      FStringRecord(TBaseRecord::CopyTo(aOther.FStringRecord.get())) {}

std::unique_ptr<TBaseRecord> TFormulaRecord::DoCopyTo() const {
    return std::unique_ptr<TBaseRecord>(new TFormulaRecord(*this));
}

void TFormulaRecord::SaveToStream(TStream& aWorkbook) {
    TCellRecord::SaveToStream(aWorkbook);
    SaveCompanion(FTableRecord.get(), aWorkbook);
    SaveCompanion(FArrayRecord.get(), aWorkbook);
    SaveCompanion(FStringRecord.get(), aWorkbook);
}

std::int64_t TFormulaRecord::TotalSize() const {
    return TCellRecord::TotalSize() + CompanionSize(FTableRecord.get()) + CompanionSize(FArrayRecord.get()) +
           CompanionSize(FStringRecord.get());
}

std::unique_ptr<TBaseRecord> TShrFmlaRecord::DoCopyTo() const {
    return std::unique_ptr<TBaseRecord>(new TShrFmlaRecord(*this));
}
std::unique_ptr<TBaseRecord> TArrayRecord::DoCopyTo() const {
    return std::unique_ptr<TBaseRecord>(new TArrayRecord(*this));
}
std::unique_ptr<TBaseRecord> TTableRecord::DoCopyTo() const {
    return std::unique_ptr<TBaseRecord>(new TTableRecord(*this));
}

THLinkRecord::THLinkRecord(const THLinkRecord& aOther)
    : TBaseRecord(aOther), FScreenTip(TBaseRecord::CopyTo(aOther.FScreenTip.get())) {}

std::unique_ptr<TBaseRecord> THLinkRecord::DoCopyTo() const {
    return std::unique_ptr<TBaseRecord>(new THLinkRecord(*this));
}

void THLinkRecord::SaveToStream(TStream& aWorkbook) {
    TBaseRecord::SaveToStream(aWorkbook);
    SaveCompanion(FScreenTip.get(), aWorkbook);
}

std::int64_t THLinkRecord::TotalSize() const { return TBaseRecord::TotalSize() + CompanionSize(FScreenTip.get()); }

}  // namespace kalo::xls
