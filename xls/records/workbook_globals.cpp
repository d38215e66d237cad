/*
 * Holds the workbook-level records of an XLS stream between reading and writing, and carries out
 * the edits that touch them. LoadFromStream takes records one by one up to EOF and passes most to
 * PlaceRecord, which moves each into a typed list or the list of miscellaneous records. Plain
 * pointers into that last list serve the settings and palette methods, so they must not outlive
 * its records. Sizing and saving both go through VisitParts, which fixes the order of the parts in
 * one place. ReserveUsedIndexes belongs after a load, which resets the reservations, and before
 * new formats are added.
 */
#include "xls/records/workbook_globals.h"

#include <algorithm>

#include "kalo/engine_error.h"
#include "base/engine_messages.h"
#include "base/little_endian.h"
#include "kalo/stream.h"
#include "xls/records/record_reader.h"
#include "xls/records/record_ids.h"

namespace kalo::xls {

namespace {

// Ownership moves only after the type test has passed: on a mismatch, or an empty pointer, the
// throw leaves aRecord as it was and its owner still frees it.
template <class T>
std::unique_ptr<T> Downcast(std::unique_ptr<TBaseRecord>& aRecord) {
    if (!dynamic_cast<T*>(aRecord.get())) throw EEngineError(msg::RecordsInvalid());
    return std::unique_ptr<T>(static_cast<T*>(aRecord.release()));
}

}  // namespace

TWorkbookGlobals::TWorkbookGlobals()
    : FSST(std::make_unique<TSST>()),
      FReferences(std::make_unique<TReferences>()),
      FBoundSheets(std::make_unique<TBoundSheetList>()),
      FMiscRecords(std::make_unique<TBaseRecordList>()),
      FNames(std::make_unique<TBaseRecordList>()),
      FDrawingGroup(std::make_unique<TBaseRecordList>()),
      FXF(std::make_unique<TXFRecordList>()),
      FFonts(std::make_unique<TFontRecordList>()),
      FFormats(std::make_unique<TFormatRecordList>()) {}

TWorkbookGlobals::~TWorkbookGlobals() = default;

// Besides emptying the lists, this must null the plain pointers, because the records they point at
// are destroyed with FMiscRecords. The three reservations go back to 0 so that indexes kept for
// the previous workbook do not push up those of the next.
void TWorkbookGlobals::Clear() {
    TBaseSection::Clear();
    FSST->Clear();
    FReferences->Clear();
    FBoundSheets->Clear();
    FMiscRecords->Clear();
    FNames->Clear();
    FDrawingGroup->Clear();
    FXF->Clear();
    FFonts->Clear();
    FFormats->Clear();
    FDateTimeKinds.clear();
    FXF->ReserveIndexes(0);
    FFonts->ReservePositions(0);
    FFormats->ReserveIdsBelow(0);
    FWindow1 = nullptr;
    F1904 = nullptr;
    FBookBool = nullptr;
    FPrecision = nullptr;
    FPaletteCache = nullptr;
    FPaletteIndex = 0;
    FHasMacro = false;
    FIsXltTemplate = false;
    FCodeName.clear();
}

// --- loading --------------------------------------------------------------------------------------

void TWorkbookGlobals::LoadFromStream(TRecordReader& aReader, std::unique_ptr<TBOFRecord> aFirst, TSST& aSST) {
    Clear();
    bool paletteIndexFound = false;
    while (true) {
        const std::uint16_t id = aReader.Next().Id;
        std::unique_ptr<TBaseRecord> record = aReader.ReadRecord();

        // The placeholder goes in before PlaceRecord adds the record, while the list is still
        // empty, so a run of 21 XF records gives one placeholder, at the position of the first.
        // The same holds for fonts and number formats.
        if (id == kIdXF && FXF->Empty()) FMiscRecords->Add(TSubListRecord::CreateAndAssign(*FXF));
        if (id == kIdFont && FFonts->Empty()) FMiscRecords->Add(TSubListRecord::CreateAndAssign(*FFonts));
        if (id == kIdFormat && FFormats->Empty()) FMiscRecords->Add(TSubListRecord::CreateAndAssign(*FFormats));
        // The pointer is taken while the record is still at hand; PlaceRecord then moves the owner
        // into FMiscRecords, and the object itself keeps its address.
        if (id == kIdPalette) FPaletteCache = dynamic_cast<TPaletteRecord*>(record.get());
        if (id == kIdXF || id == kIdStyle) {
            FPaletteIndex = FMiscRecords->Count();
            paletteIndexFound = true;
        }
        if (id == kIdObProj) FHasMacro = true;
        if (id == kIdCodeName) FCodeName = static_cast<const TCodeNameRecord&>(*record).GetName();

        // The EOF record must itself still be placed, since saving writes it from FEOF, so the
        // loop ends after the placing and not here.
        const bool isEof = id == kIdEOF;
        if (id == kIdSST) {
            aSST.Load(*record);
        } else if (id == kIdExternSheet) {
            FReferences->LoadExternSheet(*record);
        } else if (id != kIdTemplate) {
            PlaceRecord(std::move(record), id);
        } else {
            // The TEMPLATE record is reduced to this flag; VisitParts makes a new one right after
            // the BOF when saving.
            FIsXltTemplate = true;
        }
        if (isEof) break;
    }
    // A workbook of built-in number formats only has no FORMAT record, and a workbook may lack the fonts
    // or cell formats too: a list the file had no record of still gets its place, so that what an edit
    // adds to it is written.
    if (FFonts->Empty()) PlaceMissingList(*FFonts, kRankFonts);
    // The order of these three steps matters: each list placed becomes a neighbour for the next.
    // With WINDOW1 as the sole misc record, fonts go to 1, number formats to 2 and cell formats to
    // 3, and the palette index becomes 4.
    if (FFormats->Empty()) PlaceMissingList(*FFormats, kRankFormats);
    if (FXF->Empty()) {
        const std::size_t at = PlaceMissingList(*FXF, kRankCellFormats);
        // If a STYLE record has already set the index, it is kept; PlaceMissingList has moved it
        // along with the insertion.
        if (!paletteIndexFound) FPaletteIndex = at + 1;
    }
    // Taken over last, so a load that throws part-way does not install the new BOF.
    FBOF = std::move(aFirst);
}

int TWorkbookGlobals::FormatBlockRank(const TBaseRecord& aRecord) const {
    switch (aRecord.GetId()) {
        case kIdWindow1:
        case kIdBackup:
        case kIdHideObj:
        case kIdDateMode:
        case kIdPrecision:
        case kIdRefreshAll:
        case kIdBookBool:
            return kRankBefore;
        case kIdStyle:
            return kRankStyles;
        case kIdPalette:
            return kRankPalette;
        default:
            break;
    }
    // A placeholder is told apart by the address of the list it refers to, so the three lists must
    // remain the same objects for as long as placeholders to them exist.
    if (const auto* place = dynamic_cast<const TSubListRecord*>(&aRecord)) {
        const TBaseRecordList* list = &place->GetSubList();
        if (list == FFonts.get()) return kRankFonts;
        if (list == FFormats.get()) return kRankFormats;
        if (list == FXF.get()) return kRankCellFormats;
    }
    return kRankOutside;
}

// Misc records of rank kRankOutside have no say in the choice. For example, with ranks outside, 4,
// 5 and aRank 1 nothing comes before, so the list goes to index 1, in front of the styles; with
// ranks 0, outside, 4 and aRank 3 it goes to index 1, right after the first.
std::size_t TWorkbookGlobals::PlaceMissingList(TBaseRecordList& aList, int aRank) {
    // After the last part that comes before it, else before the first that comes after it, else at the end.
    const std::size_t count = FMiscRecords->Count();
    // The value count stands for "none found" in both variables; with no ranked record at all the
    // result is therefore the end of the list, which is 0 when it is empty.
    std::size_t after = count;
    std::size_t before = count;
    for (std::size_t i = 0; i < count; ++i) {
        const int rank = FormatBlockRank(*(*FMiscRecords)[i]);
        if (rank == kRankOutside) continue;
        if (rank < aRank) after = i;
        else if (before == count) before = i;
    }
    const std::size_t at = after < count ? after + 1 : before;
    FMiscRecords->Insert(at, TSubListRecord::CreateAndAssign(aList));
    // Keeps the palette position in front of the same record as before: an insertion at 2 turns 5
    // into 6, and one exactly at 5 does so too.
    if (at <= FPaletteIndex) ++FPaletteIndex;
    return at;
}

// Gives the record to one owner, chosen by aId, or lets it be destroyed when it is a
// TIgnoreRecord. The cases that return have stored it elsewhere; those that break go on to the
// misc list.
void TWorkbookGlobals::PlaceRecord(std::unique_ptr<TBaseRecord> aRecord, std::uint16_t aId) {
    if (dynamic_cast<TIgnoreRecord*>(aRecord.get())) return;
    switch (aId) {
        // The BOF of the globals has been read before and arrives as aFirst, so another one before
        // the EOF means a broken record structure.
        case kIdBOF:
            throw EEngineError(msg::RecordsInvalid());
        case kIdBoundSheet:
            FBoundSheets->Add(Downcast<TBoundSheetRecord>(aRecord));
            return;
        case kIdName:
            FNames->Add(std::move(aRecord));
            return;
        case kIdXF:
            FDateTimeKinds.clear();
            FXF->Add(Downcast<TXFRecord>(aRecord));
            return;
        case kIdFont:
            FFonts->Add(Downcast<TFontRecord>(aRecord));
            return;
        case kIdFormat:
            // The new record may give a meaning to a number format id that existing XFs already
            // name.
            FDateTimeKinds.clear();
            FFormats->Add(Downcast<TFormatRecord>(aRecord));
            return;
        case kIdEOF:
            FEOF = Downcast<TEOFRecord>(aRecord);
            return;
        case kIdSupBook:
            FReferences->AddSupBook(Downcast<TSupBookRecord>(aRecord));
            return;
        case kIdExternName:
        case kIdExternName2:
            FReferences->AddExternName(std::move(aRecord));
            return;
        case kIdMsoDrawingGroup:
            FDrawingGroup->Add(std::move(aRecord));
            return;
        case kIdWindow1:
            // Remembered by plain pointer and then stored with the misc records below, so it is
            // written back in its old position. If the type recurs, the last one read is the one
            // the getters and setters use.
            FWindow1 = dynamic_cast<TWindow1Record*>(aRecord.get());
            break;
        case kIdDateMode:
            F1904 = dynamic_cast<T1904Record*>(aRecord.get());
            break;
        case kIdBookBool:
            FBookBool = dynamic_cast<TBookBoolRecord*>(aRecord.get());
            break;
        case kIdPrecision:
            FPrecision = dynamic_cast<TPrecisionRecord*>(aRecord.get());
            break;
        default:
            break;
    }
    // Whatever has no list of its own ends up here in reading order, and goes out again in that
    // order.
    FMiscRecords->Add(std::move(aRecord));
}

// --- saving ---------------------------------------------------------------------------------------

namespace {

// One sheet's entry of the sheet list, as a part of the globals.
struct TOneBoundSheet {
    // Borrowed: the struct merely gives one entry of the list the same TotalSize and SaveToStream
    // pair that the other parts have, so the visitors can treat it alike.
    TBoundSheetList& List;
    std::int32_t Index;
    std::int64_t TotalSize() const { return List.TotalRangeSize(Index); }
    void SaveToStream(TStream& aStream) { List.SaveRangeToStream(aStream, Index); }
};

}  // namespace

// TSelf is const when sizing and non-const when writing, so one body serves both and the size
// cannot drift from what is written. A new part of the globals has to be added here, at its stream
// position.
template <class TSelf, class TVisit>
void TWorkbookGlobals::VisitParts(TSelf& aGlobals, TVisit& aVisit, std::int32_t aSheetIndex) {
    aVisit.Record(aGlobals.FBOF.get());
    // Lives on the stack for the length of this call, so a visitor must be done with it before
    // VisitParts returns.
    TTemplateRecord templateRecord({});
    if (aGlobals.FIsXltTemplate) aVisit.Record(&templateRecord);
    aVisit.List(*aGlobals.FMiscRecords);
    // The position of these three lists in the stream is that of their placeholders in the misc
    // records, which is why they have a visitor call of their own instead of List.
    aVisit.PlacedList(*aGlobals.FFonts);
    aVisit.PlacedList(*aGlobals.FFormats);
    aVisit.PlacedList(*aGlobals.FXF);
    if (aSheetIndex < 0) {
        aVisit.Part(*aGlobals.FBoundSheets);
    } else {
        TOneBoundSheet entry{*aGlobals.FBoundSheets, aSheetIndex};
        aVisit.Part(entry);
    }
    aVisit.Part(*aGlobals.FReferences);
    aVisit.List(*aGlobals.FNames);
    if (aSheetIndex < 0) aVisit.List(*aGlobals.FDrawingGroup);
    aVisit.Part(*aGlobals.FSST);
    aVisit.Record(aGlobals.FEOF.get());
}

std::int64_t TWorkbookGlobals::TotalSize() const {
    TSectionSizer sizer;
    VisitParts(*this, sizer, -1);
    return sizer.Size();
}

// The cell range plays no part: what is left out of the globals depends on the sheet alone.
std::int64_t TWorkbookGlobals::TotalRangeSize(std::int32_t aSheetIndex, const TXlsCellRange&) const {
    TSectionSizer sizer;
    VisitParts(*this, sizer, aSheetIndex);
    return sizer.Size();
}

void TWorkbookGlobals::SaveToStream(TStream& aDataStream) {
    // Comes before the writer is created, so a refusal leaves the stream untouched.
    CheckLoaded();
    TSectionWriter writer(aDataStream);
    VisitParts(*this, writer, -1);
}

void TWorkbookGlobals::SaveRangeToStream(TStream& aDataStream, std::int32_t aSheetIndex,
                                         const TXlsCellRange&) {
    // VisitParts takes a negative index to mean the whole globals, so without this test -1 would
    // write all sheet entries and the drawing group.
    if (aSheetIndex < 0)
        throw EEngineError(msg::SheetNumberInvalid(aSheetIndex, 0, static_cast<long long>(SheetCount()) - 1));
    CheckLoaded();
    TSectionWriter writer(aDataStream);
    VisitParts(*this, writer, aSheetIndex);
}

// --- sheet entries --------------------------------------------------------------------------------

void TWorkbookGlobals::CheckSheet(std::size_t aIndex) const {
    FBoundSheets->CheckSheetIndex(static_cast<long long>(aIndex));
}

std::u16string TWorkbookGlobals::GetSheetName(std::size_t aIndex) const {
    CheckSheet(aIndex);
    return (*FBoundSheets)[aIndex]->GetSheetName();
}

void TWorkbookGlobals::SetSheetName(std::size_t aIndex, std::u16string_view aName) {
    FBoundSheets->SetSheetName(aIndex, aName);
}

TSheetVisible TWorkbookGlobals::GetSheetVisible(std::size_t aIndex) const {
    CheckSheet(aIndex);
    return (*FBoundSheets)[aIndex]->GetVisible();
}

void TWorkbookGlobals::SetSheetVisible(std::size_t aIndex, TSheetVisible aVisible) {
    CheckSheet(aIndex);
    (*FBoundSheets)[aIndex]->SetVisible(aVisible);
}

std::uint16_t TWorkbookGlobals::GetSheetOptionFlags(std::size_t aIndex) const {
    CheckSheet(aIndex);
    return (*FBoundSheets)[aIndex]->GetOptionFlags();
}

// The offset is stored in the sheet's entry and goes out with it, so it must be set before the
// save that is to carry it.
void TWorkbookGlobals::SheetSetOffset(std::size_t aIndex, std::uint32_t aOffset) {
    CheckSheet(aIndex);
    (*FBoundSheets)[aIndex]->SetOffset(aOffset);
}

void TWorkbookGlobals::InsertSheets(std::int32_t, std::int32_t aBeforeSheet, std::int32_t aSheetCount,
                                   std::u16string_view aName, std::uint16_t aOptionFlags) {
    // A position equal to the sheet count is allowed and appends: with 3 sheets, 0 to 3 are valid.
    // The position is checked even when there is nothing to insert.
    if (aBeforeSheet < 0 || static_cast<std::size_t>(aBeforeSheet) > SheetCount())
        throw EEngineError(msg::SheetNumberInvalid(aBeforeSheet, 0, static_cast<std::int64_t>(SheetCount())));
    if (aSheetCount <= 0) return;
    // The references are checked and moved first: a failure there leaves the entries untouched.
    FReferences->ShiftSheets(aBeforeSheet, aSheetCount);
    // The new entries stand in the order they are named: Sheet1, Sheet, Sheet2, not Sheet1, Sheet2, Sheet.
    for (std::int32_t i = 0; i < aSheetCount; ++i)
        FBoundSheets->InsertSheet(static_cast<std::size_t>(aBeforeSheet) + static_cast<std::size_t>(i), aOptionFlags, aName);
}

void TWorkbookGlobals::DeleteSheets(std::int32_t aSheetIndex, std::int32_t aSheetCount) {
    // Tested first, so a workbook with macros refuses the call even for a count of 0.
    if (FHasMacro) throw EEngineError(msg::CantDeleteSheetWithMacros());
    if (aSheetCount <= 0) return;
    // The whole run must exist: with 5 sheets and a count of 2, the last valid start is 3, which
    // is also the upper limit given in the message.
    if (aSheetIndex < 0 || static_cast<std::size_t>(aSheetIndex) + static_cast<std::size_t>(aSheetCount) > SheetCount())
        throw EEngineError(
            msg::SheetNumberInvalid(aSheetIndex, 0, static_cast<std::int64_t>(SheetCount()) - aSheetCount));
    // As with insertion, the references go first, so that a failure there leaves the sheet entries
    // alone; the negative count marks a removal.
    FReferences->ShiftSheets(aSheetIndex, -aSheetCount);
    // The index stays the same because the later entries close up: removing 2 at index 1 from A,
    // B, C, D takes B, then C.
    for (std::int32_t i = 0; i < aSheetCount; ++i) FBoundSheets->DeleteSheet(static_cast<std::size_t>(aSheetIndex));
}

// --- WINDOW1 and flags ----------------------------------------------------------------------------

std::int32_t TWorkbookGlobals::GetActiveSheet() const { return FWindow1 ? FWindow1->GetActiveSheet() : 0; }

void TWorkbookGlobals::SetActiveSheet(std::int32_t aSheet) {
    if (FWindow1) FWindow1->SetActiveSheet(static_cast<std::uint16_t>(aSheet));
}

void TWorkbookGlobals::SetFirstSheetVisible(std::int32_t aSheet) {
    if (FWindow1) FWindow1->SetFirstSheetVisible(static_cast<std::uint16_t>(aSheet));
}

bool TWorkbookGlobals::GetIs1904() const { return F1904 && F1904->GetValue(); }
void TWorkbookGlobals::SetIs1904(bool aValue) {
    if (F1904) F1904->SetValue(aValue);
}
bool TWorkbookGlobals::GetPrecisionAsDisplayed() const { return FPrecision && FPrecision->GetValue(); }
void TWorkbookGlobals::SetPrecisionAsDisplayed(bool aValue) {
    if (FPrecision) FPrecision->SetValue(aValue);
}
bool TWorkbookGlobals::GetSaveExternalLinkValues() const { return FBookBool && FBookBool->GetValue(); }
void TWorkbookGlobals::SetSaveExternalLinkValues(bool aValue) {
    if (FBookBool) FBookBool->SetValue(aValue);
}

// --- palette and formats --------------------------------------------------------------------------

std::uint32_t TWorkbookGlobals::GetColorPalette(std::int32_t aEntry) const {
    if (FPaletteCache) return FPaletteCache->GetColor(aEntry);
    // The palette record judges aEntry itself; this test guards the default colours used when
    // there is no record.
    if (aEntry < 0 || aEntry >= kPaletteColorCount)
        throw EEngineError(msg::IndexOutOfRange(aEntry, "Palette index", 0, kPaletteColorCount - 1));
    return DefaultPaletteColor(static_cast<std::size_t>(aEntry));
}

void TWorkbookGlobals::SetColorPalette(std::int32_t aEntry, std::uint32_t aColor) {
    if (!FPaletteCache) {
        // Begins with a full standard palette, so setting one colour does not disturb the other
        // entries.
        auto palette = TPaletteRecord::CreateStandard();
        palette->SetColor(aEntry, aColor);  // fails before anything is added when out of range
        FPaletteCache = palette.get();
        // The misc list can be changed from outside through GetMiscRecords, so the remembered
        // position is capped at its length: position 9 with 6 records becomes 6, the end.
        FMiscRecords->Insert(std::min(FPaletteIndex, FMiscRecords->Count()), std::move(palette));
        return;
    }
    FPaletteCache->SetColor(aEntry, aColor);
}

std::size_t TWorkbookGlobals::AddFormat(const TCellFormat& aFormat) {
    // Emptied before the call, so no stale answer survives even if adding throws half-way.
    FDateTimeKinds.clear();
    return FXF->AddCellFormat(aFormat, *FFonts, *FFormats);
}

// Leaves the date answers in place, as they depend on XFs and number formats and not on fonts.
std::uint16_t TWorkbookGlobals::AddFont(const TCellFont& aFont) { return FFonts->AddFont(aFont); }

TCellFormat TWorkbookGlobals::GetFormatList(std::size_t aIndex) const {
    return FXF->GetCellFormat(aIndex, *FFonts, *FFormats);
}

// Although const, this writes to the cache, so simultaneous calls on one object need a lock
// outside.
TDateTimeKind TWorkbookGlobals::GetDateTimeKind(std::size_t aIndex) const {
    // Larger indexes are worked out afresh, which limits the cache to 65536 bytes.
    if (aIndex > kMaxCachedXF) return FXF->GetDateTimeKind(aIndex, *FFormats);
    if (aIndex >= FDateTimeKinds.size()) FDateTimeKinds.resize(aIndex + 1, 0);
    std::uint8_t& known = FDateTimeKinds[aIndex];
    // Stored one higher than the kind, because 0 marks an entry not worked out: kind 0 is kept as
    // 1 and comes back as 0.
    if (known == 0) known = static_cast<std::uint8_t>(static_cast<std::uint8_t>(FXF->GetDateTimeKind(aIndex, *FFormats)) + 1);
    return static_cast<TDateTimeKind>(known - 1);
}

void TWorkbookGlobals::SetFormatList(std::size_t aIndex, const TCellFormat& aFormat) {
    FDateTimeKinds.clear();
    FXF->SetCellFormat(aIndex, aFormat, *FFonts, *FFormats);
}

// Each of the three limits is one past the highest value in use, and only raised while the records
// are scanned; nothing is reserved until all have been seen.
void TWorkbookGlobals::ReserveUsedIndexes(std::size_t aXFCount) {
    std::size_t xfCount = aXFCount;
    std::size_t fontPositions = 1;
    std::uint32_t formatIds = 0;
    for (std::size_t i = 0; i < FXF->Count(); ++i) {
        const TXFRecord* xf = (*FXF)[i];
        if (!xf) continue;
        // Index and position differ because BIFF skips font index 4: index 5 is position 4, so 5
        // positions are kept.
        fontPositions = std::max(fontPositions, FontIndexToPosition(xf->GetFontIndex()) + 1);
        // Counted in 32 bits, so that id 65535 gives 65536 and does not wrap to 0.
        formatIds = std::max<std::uint32_t>(formatIds, xf->GetFormatId() + 1u);
        // Style XFs are passed over because their parent field holds 0xFFF for "no parent";
        // counting it would reserve 4096 XFs.
        if (!xf->IsStyle()) xfCount = std::max<std::size_t>(xfCount, xf->GetParentIndex() + 1u);
    }
    // A STYLE record names its style XF in the low 12 bits of its first word.
    for (std::size_t i = 0; i < FMiscRecords->Count(); ++i)
        if (const TBaseRecord* r = (*FMiscRecords)[i]; r && r->GetId() == kIdStyle && r->GetDataSize() >= 2)
            xfCount = std::max<std::size_t>(xfCount, (get_u16(r->GetData().data(), 0) & 0x0FFF) + 1u);
    // A negative result means that no rich-text run names a font.
    if (const std::int32_t run = FSST->HighestRunFontIndex(); run >= 0)
        fontPositions = std::max(fontPositions, FontIndexToPosition(static_cast<std::size_t>(run)) + 1);
    FDateTimeKinds.clear();
    FXF->ReserveIndexes(xfCount);
    FFonts->ReservePositions(fontPositions);
    FFormats->ReserveIdsBelow(formatIds);
}

}  // namespace kalo::xls
