/*
 * Copies, sizes and saves records that own companion records. An owner's copy constructor copies
 * its companions, TotalSize adds their bytes and SaveCompanions writes them. The last two must
 * cover the same companions, or the announced size would differ from what is written.
 */
#include "xls/records/carried_records.h"

namespace kalo::xls {

namespace {

void SaveCompanion(const TBaseRecord* aRecord, TStream& aStream) {
    if (aRecord) aRecord->SaveAsHeld(aStream);
}

// Matches SaveCompanion: both skip a null record and both use the held form instead of TotalSize
// and Save.
std::int64_t CompanionSize(const TBaseRecord* aRecord) { return aRecord ? aRecord->HeldSize() : 0; }

}  // namespace

// A unique_ptr member cannot be copied by default, so a companion added to the class needs a line
// here too.
TFormulaRecord::TFormulaRecord(const TFormulaRecord& aOther)
    : TCellRecord(aOther),
      FTableRecord(TBaseRecord::CopyTo(aOther.FTableRecord.get())),
      FArrayRecord(TBaseRecord::CopyTo(aOther.FArrayRecord.get())),
      FStringRecord(TBaseRecord::CopyTo(aOther.FStringRecord.get())) {}

std::unique_ptr<TBaseRecord> TFormulaRecord::DoCopyTo() const {
    // The copy constructor is protected, which rules out std::make_unique.
    return std::unique_ptr<TBaseRecord>(new TFormulaRecord(*this));
}

void TFormulaRecord::SaveCompanions(TStream& aStream) {
    SaveCompanion(FTableRecord.get(), aStream);
    SaveCompanion(FArrayRecord.get(), aStream);
    SaveCompanion(FStringRecord.get(), aStream);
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

void THLinkRecord::SaveCompanions(TStream& aStream) { SaveCompanion(FScreenTip.get(), aStream); }

// The qualified base call gives the link's own size; an unqualified one would recurse.
std::int64_t THLinkRecord::TotalSize() const { return TBaseRecord::TotalSize() + CompanionSize(FScreenTip.get()); }

}  // namespace kalo::xls
