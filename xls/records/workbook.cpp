#include "xls/records/workbook.h"

#include <algorithm>

#include "base/engine_error.h"
#include "base/little_endian.h"
#include "ole2/ole2_file.h"
#include "xls/records/record_error.h"
#include "xls/records/record_factory.h"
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

void TSheetList::SaveToStream(ole2::TOle2File& aDataStream) {
    for (auto& sheet : FItems) sheet->SaveToStream(aDataStream);
}

// --- TWorkbook --------------------------------------------------------------------------------------

TWorkbook::TWorkbook() : FGlobals(std::make_unique<TWorkbookGlobals>()) {}

TWorkbook::~TWorkbook() { FSheets.Clear(); }

TWorkSheet& TWorkbook::WorkSheets(std::size_t aIndex) const {
    auto* sheet = dynamic_cast<TWorkSheet*>(&FSheets.Items(aIndex));
    if (!sheet) throw EEngineError("Invalid class typecast");
    return *sheet;
}

bool TWorkbook::IsWorksheet(std::size_t aIndex) const {
    return aIndex < FSheets.Count() && dynamic_cast<TWorkSheet*>(FSheets[aIndex]) != nullptr;
}

int TWorkbook::ActiveSheet() const { return FGlobals->GetActiveSheet(); }

bool TWorkbook::IsXltTemplate() const { return FGlobals->GetIsXltTemplate(); }

void TWorkbook::LoadFromStream(ole2::TOle2File& aDataStream) {
    FSheets.Clear();
    FGlobals->Clear();
    TSST& sst = FGlobals->GetSST();
    bool globalsRead = false;

    TRecordHeader header = ReadRecordHeader(aDataStream);
    while (!aDataStream.NextEof(3) && header.Id != 0) {
        std::unique_ptr<TBaseRecord> record = ReadRecord(aDataStream, header);
        if (dynamic_cast<TBOFRecord*>(record.get())) {
            std::unique_ptr<TBOFRecord> first(static_cast<TBOFRecord*>(record.release()));
            std::unique_ptr<TSheet> sheet;
            switch (first->GetSubstreamType()) {
            case kSubstreamGlobals:
                // A second globals substream would empty the string table under the sheets' cells.
                if (globalsRead) RaiseFileInvalid();
                globalsRead = true;
                FGlobals->LoadFromStream(aDataStream, header, std::move(first), sst);
                break;
            case kSubstreamWorksheet:
                sheet = std::make_unique<TWorkSheet>(FGlobals.get(), sst);
                break;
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
                added.LoadFromStream(aDataStream, header, std::move(first), sst);
            }
        } else if (!dynamic_cast<TEOFRecord*>(record.get())) {
            RaiseFileInvalid();
        }
        const std::size_t bound = FGlobals->SheetCount();
        if (bound > 0 && FSheets.Count() >= bound) break;
    }
    // What loads must save: a save matches the sheets to their BOUNDSHEET entries one for one and
    // needs the globals and a sheet to show, so a book that cannot have them is refused here.
    if (!globalsRead || FSheets.Count() == 0 || FSheets.Count() != FGlobals->SheetCount()) RaiseFileInvalid();
    sst.Sort();
}

void TWorkbook::AssignCodeNames() {
    auto lower = [](std::u16string s) {
        for (char16_t& c : s)
            if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c - u'A' + u'a');
        return s;
    };
    auto nameOf = [](const TBaseRecord* record) {
        std::u16string name;
        if (!record || record->GetDataSize() < 3) return name;
        const TBaseRecord* r = record;
        std::size_t pos = 3;
        bool wide = (record->GetData()[2] & 1) != 0;
        ReadStringAcross(r, pos, get_u16(record->GetData().data(), 0), wide, name);
        return name;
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
        const bool wide = std::any_of(name.begin(), name.end(), [](char16_t c) { return c > 0xFF; });
        std::vector<std::uint8_t> data(3 + name.size() * (wide ? 2 : 1));
        put_u16(data.data(), 0, static_cast<std::uint16_t>(name.size()));
        data[2] = wide ? 1 : 0;
        for (std::size_t k = 0; k < name.size(); ++k) {
            if (wide)
                put_u16(data.data(), 3 + 2 * k, name[k]);
            else
                data[3 + k] = static_cast<std::uint8_t>(name[k]);
        }
        sheet.SetCodeName(std::make_unique<TBaseRecord>(kIdCodeName, std::move(data)));
    }
}

void TWorkbook::PrepareSave(bool aNeedsRecalc) {
    if (FGlobals->GetHasMacro()) AssignCodeNames();
    for (std::size_t i = 0; i < FSheets.Count(); ++i) FSheets[i]->FixRows();

    FGlobals->GetSST().FixRefs();
    std::int64_t offset = FGlobals->TotalSize();
    if (FSheets.Count() != FGlobals->SheetCount()) RaiseFileInvalid();
    for (std::size_t i = 0; i < FSheets.Count(); ++i) {
        FGlobals->SheetSetOffset(i, static_cast<std::uint32_t>(offset));
        offset += FSheets[i]->FixTotalSize(aNeedsRecalc);
    }

    std::int64_t firstVisible = -1;
    for (std::size_t i = FSheets.Count(); i-- > 0;) {
        if (FGlobals->GetSheetVisible(i) == TSheetVisible::sv_Visible)
            firstVisible = static_cast<std::int64_t>(i);
        else if (FSheets[i]->GetSelected())
            throw EEngineError("To save this file, you must select a visible sheet");
    }
    if (firstVisible < 0) throw EEngineError("There are not visible sheets on the file");
    FGlobals->SetFirstSheetVisible(static_cast<std::int32_t>(firstVisible));
}

void TWorkbook::SaveToStream(ole2::TOle2File& aDataStream, bool aNeedsRecalc) {
    PrepareSave(aNeedsRecalc);
    FGlobals->SaveToStream(aDataStream);
    FSheets.SaveToStream(aDataStream);
}

void TWorkbook::SaveRangeToStream(ole2::TOle2File& aDataStream, std::int32_t aSheetIndex, bool aNeedsRecalc,
                                  const TXlsCellRange& aRange) {
    if (aSheetIndex < 0 || static_cast<std::size_t>(aSheetIndex) >= FSheets.Count())
        RaiseSheetNumberInvalid(aSheetIndex, 0, static_cast<long long>(FSheets.Count()) - 1);
    TSheet& sheet = *FSheets[static_cast<std::size_t>(aSheetIndex)];
    sheet.FixRows();
    FGlobals->GetSST().FixRefs();
    FGlobals->SheetSetOffset(static_cast<std::size_t>(aSheetIndex),
                             static_cast<std::uint32_t>(FGlobals->TotalRangeSize(aSheetIndex, aRange)));
    (void)aNeedsRecalc;
    FGlobals->SaveRangeToStream(aDataStream, aSheetIndex, aRange);
    sheet.SaveRangeToStream(aDataStream, aSheetIndex, aRange);
}

void TWorkbook::InsertSheets(int aCopyFrom, int aInsertBefore, int aSheetCount) {
    const auto count = static_cast<long long>(FSheets.Count());
    if (aCopyFrom >= count) RaiseSheetNumberInvalid(aCopyFrom, -1, count - 1);
    if (aInsertBefore < 0 || aInsertBefore > count) RaiseSheetNumberInvalid(aInsertBefore, 0, count);
    if (aSheetCount <= 0) return;
    const TSheet* source = aCopyFrom >= 0 ? FSheets[static_cast<std::size_t>(aCopyFrom)] : nullptr;
    const std::uint16_t flags = source ? FGlobals->GetSheetOptionFlags(static_cast<std::size_t>(aCopyFrom)) : 0;

    // The sheets are built before anything changes, so that a failure leaves the workbook as it was.
    std::vector<std::unique_ptr<TSheet>> made;
    made.reserve(static_cast<std::size_t>(aSheetCount));
    for (int i = 0; i < aSheetCount; ++i)
        made.push_back(source ? source->CopyTo() : TWorkSheet::CreateFromData(FGlobals.get(), FGlobals->GetSST()));
    FGlobals->InsertSheets(aCopyFrom, aInsertBefore, aSheetCount, u"Sheet", flags);
    for (std::size_t i = 0; i < made.size(); ++i)
        FSheets.Insert(static_cast<std::size_t>(aInsertBefore) + i, std::move(made[i]));
}

void TWorkbook::DeleteSheets(int aSheetPos, int aSheetCount) {
    const auto count = static_cast<long long>(FSheets.Count());
    if (aSheetPos < 0 || aSheetPos > count) RaiseSheetNumberInvalid(aSheetPos, 0, count - 1);
    const int deleted = static_cast<int>(std::min<long long>(std::max(aSheetCount, 0), count - aSheetPos));
    if (deleted <= 0) return;
    FGlobals->DeleteSheets(aSheetPos, deleted);
    FSheets.DeleteSheets(static_cast<std::size_t>(aSheetPos), static_cast<std::size_t>(deleted));
}

}  // namespace kalo::xls
