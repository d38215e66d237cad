#include "xls/records/workbook.h"

#include <algorithm>

#include "kalo/engine_error.h"
#include "base/little_endian.h"
#include "kalo/stream.h"
#include "base/engine_messages.h"
#include "xls/records/record_reader.h"
#include "xls/records/record_ids.h"

namespace kalo::xls {

// --- TSheetList -------------------------------------------------------------------------------------

void TSheetList::Insert(std::size_t aIndex, std::unique_ptr<TSheet> aSheet) {
    FItems.insert(FItems.begin() + static_cast<std::ptrdiff_t>(std::min(aIndex, FItems.size())), std::move(aSheet));
}

void TSheetList::DeleteSheets(std::size_t aSheetIndex, std::size_t aSheetCount) {
    for (std::size_t i = 0; i < aSheetCount && aSheetIndex < FItems.size(); ++i) {
        FItems[aSheetIndex]->Clear();
        FItems.erase(FItems.begin() + static_cast<std::ptrdiff_t>(aSheetIndex));
    }
}

void TSheetList::Clear() {
    // Cleared before they go, so that cells let go of their strings while the table still exists.
    for (auto& sheet : FItems) sheet->Clear();
    FItems.clear();
}

// --- TWorkbook --------------------------------------------------------------------------------------

TWorkbook::TWorkbook() : FGlobals(std::make_unique<TWorkbookGlobals>()) {}

TWorkbook::~TWorkbook() {
    FSheets.Clear();
    FBlankSheet.reset();
}

void TWorkbook::LoadBlankSheet(TStream& aWorkbookStream) {
    FBlankSheet = TWorkSheet::LoadBlank(aWorkbookStream, FGlobals.get(), FGlobals->GetSST());
}

void TWorkbook::DropRowIndexes() {
    for (std::size_t i = 0; i < FSheets.Count(); ++i)
        if (IsWorksheet(i)) WorkSheets(i).DropRowIndex();
}

TWorkSheet& TWorkbook::WorkSheets(std::size_t aIndex) const {
    auto* sheet = dynamic_cast<TWorkSheet*>(&FSheets.Items(aIndex));
    if (!sheet) throw EEngineError(msg::InvalidTypecast());
    return *sheet;
}

bool TWorkbook::IsWorksheet(std::size_t aIndex) const {
    return aIndex < FSheets.Count() && dynamic_cast<TWorkSheet*>(FSheets[aIndex]) != nullptr;
}

int TWorkbook::ActiveSheet() const { return FGlobals->GetActiveSheet(); }

bool TWorkbook::IsXltTemplate() const { return FGlobals->GetIsXltTemplate(); }

void TWorkbook::LoadFromStream(TStream& aDataStream, TCellDestination* aCells) {
    FSheets.Clear();
    FGlobals->Clear();
    FCellsNotKept = aCells != nullptr;
    FIndexesReserved = false;
    TSST& sst = FGlobals->GetSST();
    bool globalsRead = false;

    TRecordReader reader(aDataStream);
    while (!reader.EndsWithin(3) && reader.Next().Id != 0) {
        std::unique_ptr<TBaseRecord> record = reader.ReadRecord();
        if (dynamic_cast<TBOFRecord*>(record.get())) {
            std::unique_ptr<TBOFRecord> first(static_cast<TBOFRecord*>(record.release()));
            std::unique_ptr<TSheet> sheet;
            switch (first->GetSubstreamType()) {
            case kSubstreamGlobals:
                // A second globals substream would empty the string table under the sheets' cells.
                if (globalsRead) throw EEngineError(msg::RecordsInvalid());
                globalsRead = true;
                FGlobals->LoadFromStream(reader, std::move(first), sst);
                break;
            case kSubstreamWorksheet: {
                auto worksheet = std::make_unique<TWorkSheet>(FGlobals.get(), sst);
                TWorkSheet& loading = *worksheet;
                FSheets.Add(std::move(worksheet));
                if (aCells) {
                    aCells->BeginSheet(*FGlobals, FSheets.Count() - 1);
                    loading.LoadFromStream(reader, std::move(first), sst, *aCells);
                } else {
                    loading.LoadFromStream(reader, std::move(first), sst);
                }
                break;
            }
            case kSubstreamChart:
                sheet = std::make_unique<TChartSheet>(FGlobals.get(), sst);
                break;
            default:
                sheet = std::make_unique<TUnsupportedSheet>(FGlobals.get(), sst);
                break;
            }
            if (sheet) {
                TSheet& added = *sheet;
                FSheets.Add(std::move(sheet));
                added.LoadFromStream(reader, std::move(first), sst);
            }
        } else if (!dynamic_cast<TEOFRecord*>(record.get())) {
            throw EEngineError(msg::RecordsInvalid());
        }
        const std::size_t bound = FGlobals->SheetCount();
        if (bound > 0 && FSheets.Count() >= bound) break;
    }
    // What loads must save: a save matches the sheets to their BOUNDSHEET entries one for one and
    // needs the globals and a sheet to show, so a book that cannot have them is refused here.
    if (!globalsRead || FSheets.Count() == 0 || FSheets.Count() != FGlobals->SheetCount())
        throw EEngineError(msg::RecordsInvalid());
    // A save also needs a visible sheet to open on, and no hidden sheet among the selected ones.
    std::size_t firstVisible = 0;
    switch (FindFirstVisibleSheet(firstVisible)) {
    case TShowProblem::None: break;
    case TShowProblem::NoVisibleSheet: throw EEngineError(msg::NoVisibleSheets());
    case TShowProblem::HiddenSheetSelected: throw EEngineError(msg::RecordsInvalid());
    }
    sst.Sort();
}

void TWorkbook::ReserveUsedIndexes() {
    if (FIndexesReserved) return;
    std::size_t used = kDefaultXF + 1;
    const auto use = [&used](std::size_t aXF) { used = std::max(used, aXF + 1); };
    for (std::size_t i = 0; i < FSheets.Count(); ++i) {
        const auto* sheet = dynamic_cast<const TWorkSheet*>(FSheets[i]);
        if (!sheet) continue;
        sheet->Cells().CellList().ForEachRow([&](std::size_t, const TCellRecordList& aCells) {
            for (const TCell& cell : aCells.Cells()) use(cell.XF());
        });
        sheet->Cells().RowList().ForEach([&](std::size_t, const TRowRecord& aRow) {
            if (aRow.HasFormat()) use(aRow.GetXF());
        });
        for (std::size_t c = 0; c < sheet->Columns().Count(); ++c) use(sheet->Columns()[c]->XF);
    }
    FGlobals->ReserveUsedIndexes(used);
    FIndexesReserved = true;
}

std::size_t TWorkbook::AddFormat(const TCellFormat& aFormat) {
    ReserveUsedIndexes();
    return FGlobals->AddFormat(aFormat);
}

std::uint16_t TWorkbook::AddFont(const TCellFont& aFont) {
    ReserveUsedIndexes();
    return FGlobals->AddFont(aFont);
}

void TWorkbook::SetFormatList(std::size_t aIndex, const TCellFormat& aFormat) {
    ReserveUsedIndexes();
    FGlobals->SetFormatList(aIndex, aFormat);
}

TWorkbook::TShowProblem TWorkbook::FindFirstVisibleSheet(std::size_t& aFirst) const {
    bool found = false;
    for (std::size_t i = FSheets.Count(); i-- > 0;) {
        if (FGlobals->GetSheetVisible(i) == TSheetVisible::sv_Visible) {
            aFirst = i;
            found = true;
        } else if (FSheets[i]->GetSelected()) {
            return TShowProblem::HiddenSheetSelected;
        }
    }
    return found ? TShowProblem::None : TShowProblem::NoVisibleSheet;
}

void TWorkbook::AssignCodeNames() {
    auto lower = [](std::u16string s) {
        for (char16_t& c : s)
            if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c - u'A' + u'a');
        return s;
    };
    // A code name too short to hold its string's head counts as none.
    auto nameOf = [](const TBaseRecord* record) {
        return !record || record->GetDataSize() < 3 ? std::u16string() : TCodeNameRecord::NameIn(*record);
    };
    std::vector<std::u16string> used{lower(FGlobals->GetCodeName())};
    for (std::size_t i = 0; i < FSheets.Count(); ++i)
        if (FSheets[i]->CodeNameRecord()) used.push_back(lower(nameOf(FSheets[i]->CodeNameRecord())));

    for (std::size_t i = 0; i < FSheets.Count(); ++i) {
        TSheet& sheet = *FSheets[i];
        if (sheet.CodeNameRecord()) continue;
        // The sheet name with its trailing digits taken as the number to count up from.
        std::u16string root = FGlobals->GetSheetName(i);
        std::size_t digits = root.size();
        while (digits > 0 && root[digits - 1] >= u'0' && root[digits - 1] <= u'9') --digits;
        long long number = 0;
        for (std::size_t k = digits; k < root.size() && k < digits + 9; ++k) number = number * 10 + (root[k] - u'0');
        root.resize(digits);
        std::u16string name;
        for (;; ++number) {
            name = root;
            if (number > 0)
                for (char c : std::to_string(number)) name += static_cast<char16_t>(c);
            if (std::find(used.begin(), used.end(), lower(name)) == used.end()) break;
        }
        used.push_back(lower(name));
        sheet.SetCodeName(TCodeNameRecord::CreateNew(name));
    }
}

namespace {

// Runs aWrite, the write of aSection, and checks that it took the bytes the sheets' stream positions
// were computed from: the records check themselves, this catches a section that sized a part it did
// not write or the other way round.
template <class TWrite>
void SaveChecked(const TBaseSection& aSection, std::int64_t aAnnounced, TStream& aStream, TWrite&& aWrite) {
    const std::int64_t start = aStream.Position();
    aWrite();
    const std::int64_t written = aStream.Position() - start;
    if (written != aAnnounced)
        throw EEngineError(msg::SectionSizeMismatch(ClassName(typeid(aSection)), written, aAnnounced));
}

}  // namespace

std::vector<std::int64_t> TWorkbook::PrepareSave(bool aNeedsRecalc) {
    if (FGlobals->GetHasMacro()) AssignCodeNames();
    for (std::size_t i = 0; i < FSheets.Count(); ++i) FSheets[i]->FixRows();

    FGlobals->GetSST().FixRefs();
    std::vector<std::int64_t> sizes{FGlobals->TotalSize()};
    std::int64_t offset = sizes.front();
    if (FSheets.Count() != FGlobals->SheetCount()) throw EEngineError(msg::RecordsInvalid());
    for (std::size_t i = 0; i < FSheets.Count(); ++i) {
        FGlobals->SheetSetOffset(i, static_cast<std::uint32_t>(offset));
        sizes.push_back(FSheets[i]->FixTotalSize(aNeedsRecalc));
        offset += sizes.back();
    }

    std::size_t firstVisible = 0;
    switch (FindFirstVisibleSheet(firstVisible)) {
    case TShowProblem::None: break;
    case TShowProblem::NoVisibleSheet: throw EEngineError(msg::NoVisibleSheets());
    case TShowProblem::HiddenSheetSelected: throw EEngineError(msg::SelectVisibleSheet());
    }
    FGlobals->SetFirstSheetVisible(static_cast<std::int32_t>(firstVisible));
    return sizes;
}

void TWorkbook::SaveToStream(TStream& aDataStream, bool aNeedsRecalc) {
    const std::vector<std::int64_t> sizes = PrepareSave(aNeedsRecalc);
    SaveChecked(*FGlobals, sizes[0], aDataStream, [&] { FGlobals->SaveToStream(aDataStream); });
    for (std::size_t i = 0; i < FSheets.Count(); ++i) {
        TSheet& sheet = FSheets.Items(i);
        SaveChecked(sheet, sizes[i + 1], aDataStream, [&] { sheet.SaveToStream(aDataStream); });
    }
}

void TWorkbook::SaveRangeToStream(TStream& aDataStream, std::int32_t aSheetIndex, bool aNeedsRecalc,
                                  const TXlsCellRange& aRange) {
    if (aSheetIndex < 0 || static_cast<std::size_t>(aSheetIndex) >= FSheets.Count())
        throw EEngineError(msg::SheetNumberInvalid(aSheetIndex, 0, static_cast<long long>(FSheets.Count()) - 1));
    TSheet& sheet = *FSheets[static_cast<std::size_t>(aSheetIndex)];
    sheet.FixRows();
    FGlobals->GetSST().FixRefs();
    const std::int64_t globalsSize = FGlobals->TotalRangeSize(aSheetIndex, aRange);
    FGlobals->SheetSetOffset(static_cast<std::size_t>(aSheetIndex), static_cast<std::uint32_t>(globalsSize));
    (void)aNeedsRecalc;
    SaveChecked(*FGlobals, globalsSize, aDataStream,
                [&] { FGlobals->SaveRangeToStream(aDataStream, aSheetIndex, aRange); });
    SaveChecked(sheet, sheet.TotalRangeSize(aSheetIndex, aRange), aDataStream,
                [&] { sheet.SaveRangeToStream(aDataStream, aSheetIndex, aRange); });
}

void TWorkbook::InsertSheets(int aCopyFrom, int aInsertBefore, int aSheetCount) {
    const auto count = static_cast<long long>(FSheets.Count());
    if (aCopyFrom >= count) throw EEngineError(msg::SheetNumberInvalid(aCopyFrom, -1, count - 1));
    if (aInsertBefore < 0 || aInsertBefore > count)
        throw EEngineError(msg::SheetNumberInvalid(aInsertBefore, 0, count));
    if (aSheetCount <= 0) return;
    const TSheet* source = aCopyFrom >= 0 ? FSheets[static_cast<std::size_t>(aCopyFrom)] : nullptr;
    if (!source && !FBlankSheet) throw EEngineError(msg::TemplateMissing());
    const std::uint16_t flags = source ? FGlobals->GetSheetOptionFlags(static_cast<std::size_t>(aCopyFrom)) : 0;

    // The sheets are built before anything changes, so that a failure leaves the workbook as it was.
    std::vector<std::unique_ptr<TSheet>> made;
    made.reserve(static_cast<std::size_t>(aSheetCount));
    for (int i = 0; i < aSheetCount; ++i)
        made.push_back(source ? source->CopyTo() : TWorkSheet::CreateFromBlank(*FBlankSheet));
    FGlobals->InsertSheets(aCopyFrom, aInsertBefore, aSheetCount, u"Sheet", flags);
    for (std::size_t i = 0; i < made.size(); ++i)
        FSheets.Insert(static_cast<std::size_t>(aInsertBefore) + i, std::move(made[i]));
}

void TWorkbook::DeleteSheets(int aSheetPos, int aSheetCount) {
    const auto count = static_cast<long long>(FSheets.Count());
    if (aSheetPos < 0 || aSheetPos > count) throw EEngineError(msg::SheetNumberInvalid(aSheetPos, 0, count - 1));
    const int deleted = static_cast<int>(std::min<long long>(std::max(aSheetCount, 0), count - aSheetPos));
    if (deleted <= 0) return;
    FGlobals->DeleteSheets(aSheetPos, deleted);
    FSheets.DeleteSheets(static_cast<std::size_t>(aSheetPos), static_cast<std::size_t>(deleted));
}

}  // namespace kalo::xls
