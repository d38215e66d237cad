#include "xls/records/font_records.h"

#include "base/engine_messages.h"
#include "base/little_endian.h"
#include "kalo/engine_error.h"
#include "xls/records/record_ids.h"
#include "xls/records/xls_string.h"

namespace kalo::xls {

namespace {

constexpr std::uint16_t kItalic = 0x0002;
constexpr std::uint16_t kStrikeOut = 0x0008;
constexpr std::uint16_t kBoldWeight = 700;
constexpr std::uint16_t kNormalWeight = 400;

std::uint8_t UnderlineCode(TUnderline aUnderline) {
    switch (aUnderline) {
        case TUnderline::ul_Single: return 1;
        case TUnderline::ul_Double: return 2;
        case TUnderline::ul_SingleAccounting: return 0x21;
        case TUnderline::ul_DoubleAccounting: return 0x22;
        default: return 0;
    }
}

TUnderline UnderlineFromCode(std::uint8_t aCode) {
    switch (aCode) {
        case 1: return TUnderline::ul_Single;
        case 2: return TUnderline::ul_Double;
        case 0x21: return TUnderline::ul_SingleAccounting;
        case 0x22: return TUnderline::ul_DoubleAccounting;
        default: return TUnderline::ul_None;
    }
}

std::string Key(const std::vector<std::uint8_t>& aData) { return std::string(aData.begin(), aData.end()); }

constexpr std::size_t kMaxFontIndex = 0xFFFF;  // what an XF's font index field holds

}  // namespace

TFontRecord::TFontRecord(std::vector<std::uint8_t> aData)
    : TBaseRecord(kId, CheckRecordSize(kId, std::move(aData), kFontFixedSize)) {}

std::unique_ptr<TBaseRecord> TFontRecord::DoCopyTo() const { return std::unique_ptr<TBaseRecord>(new TFontRecord(*this)); }

std::vector<std::uint8_t> TFontRecord::BuildData(const TCellFont& aFont) {
    const TXlsString name(1, aFont.Name, true);  // font names are always written with 16-bit characters
    std::vector<std::uint8_t> data(kFontFixedSize + name.TotalSize(), 0);
    std::uint8_t* p = data.data();
    put_u16(p, 0, aFont.Size20);
    put_u16(p, 2, static_cast<std::uint16_t>((aFont.Style.Has(TCellFontStyle::fsItalic) ? kItalic : 0) |
                                             (aFont.Style.Has(TCellFontStyle::fsStrikeOut) ? kStrikeOut : 0)));
    put_u16(p, 4, static_cast<std::uint16_t>(aFont.ColorIndex + kColorIndexOffset));
    put_u16(p, 6, aFont.Style.Has(TCellFontStyle::fsBold) ? kBoldWeight : kNormalWeight);
    put_u16(p, 8, aFont.Style.Has(TCellFontStyle::fsSubscript) ? 2 : (aFont.Style.Has(TCellFontStyle::fsSuperscript) ? 1 : 0));
    p[10] = UnderlineCode(aFont.Underline);
    p[11] = aFont.Family;
    p[12] = aFont.CharSet;
    name.CopyToPtr(p, kFontFixedSize);
    return data;
}

std::unique_ptr<TFontRecord> TFontRecord::CreateFromFont(const TCellFont& aFont) {
    return std::make_unique<TFontRecord>(BuildData(aFont));
}

std::uint16_t TFontRecord::GetHeight() const { return get_u16(FData.data(), 0); }
std::uint16_t TFontRecord::GetAttributes() const { return get_u16(FData.data(), 2); }
std::uint16_t TFontRecord::GetColorNumber() const { return get_u16(FData.data(), 4); }
std::uint16_t TFontRecord::GetWeight() const { return get_u16(FData.data(), 6); }
std::uint16_t TFontRecord::GetEscapement() const { return get_u16(FData.data(), 8); }
std::uint8_t TFontRecord::GetUnderline() const { return FData[10]; }

std::u16string TFontRecord::GetName() const {
    TRecordCursor at(*this, kFontFixedSize);
    return ReadFittingText(1, at);
}

TCellFont TFontRecord::GetCellFont() const {
    TCellFont font;
    font.Name = GetName();
    font.Size20 = GetHeight();
    font.ColorIndex = static_cast<std::int32_t>(GetColorNumber()) - kColorIndexOffset;
    if (GetAttributes() & kItalic) font.Style.Include(TCellFontStyle::fsItalic);
    if (GetAttributes() & kStrikeOut) font.Style.Include(TCellFontStyle::fsStrikeOut);
    if (GetWeight() == kBoldWeight) font.Style.Include(TCellFontStyle::fsBold);
    if (GetEscapement() == 1) font.Style.Include(TCellFontStyle::fsSuperscript);
    if (GetEscapement() == 2) font.Style.Include(TCellFontStyle::fsSubscript);
    font.Underline = UnderlineFromCode(GetUnderline());
    font.Family = FData[11];
    font.CharSet = FData[12];
    return font;
}

// --- the list -------------------------------------------------------------------------------------

void TFontRecordList::Notify(const TBaseRecord* aRecord, std::size_t aIndex, bool aAdded) {
    TBaseRecordList::Notify(aRecord, aIndex, aAdded);
    // Appends are picked up by the next search; anything else moves positions, so start over.
    if (!(aAdded && aIndex + 1 == FList.size() && aIndex >= FIndexed)) {
        FByData.clear();
        FIndexed = 0;
    }
}

void TFontRecordList::IndexNewRecords() {
    for (; FIndexed < FList.size(); ++FIndexed)
        if (FList[FIndexed]) FByData.try_emplace(Key(FList[FIndexed]->GetData()), FIndexed);
}

std::optional<std::uint16_t> TFontRecordList::FindFont(const TCellFont& aFont) {
    const std::vector<std::uint8_t> data = TFontRecord::BuildData(aFont);
    IndexNewRecords();
    if (auto found = FByData.find(Key(data)); found != FByData.end())
        return static_cast<std::uint16_t>(FontPositionToIndex(found->second));
    return std::nullopt;
}

std::uint16_t TFontRecordList::AddFont(const TCellFont& aFont) {
    std::vector<std::uint8_t> data = TFontRecord::BuildData(aFont);
    IndexNewRecords();
    if (auto found = FByData.find(Key(data)); found != FByData.end())
        return static_cast<std::uint16_t>(FontPositionToIndex(found->second));
    // Never at a position a record of the workbook names: those it lacks are filled with what such a
    // record reads now, the stand-in.
    const std::size_t position = std::max(FList.size(), FReserved);
    const std::size_t index = FontPositionToIndex(position);
    if (index > kMaxFontIndex) throw EEngineError(msg::TooManyEntries(static_cast<long long>(index), kMaxFontIndex));
    if (FList.size() < position) {
        const std::vector<std::uint8_t> standIn = StandInData();
        while (FList.size() < position) TBaseRecordList::Add(std::make_unique<TFontRecord>(standIn));
    }
    TBaseRecordList::Add(std::make_unique<TFontRecord>(std::move(data)));
    return static_cast<std::uint16_t>(index);
}

std::vector<std::uint8_t> TFontRecordList::StandInData() const {
    if (!FList.empty() && FList[0]) return FList[0]->GetData();
    return TFontRecord::BuildData(TCellFont{});
}

void TFontRecordList::Truncate(std::size_t aCount) {
    while (FList.size() > aCount) Delete(FList.size() - 1);
}

TCellFont TFontRecordList::GetFont(std::size_t aIndex) const { return GetXFFont(aIndex == 4 ? 0 : aIndex); }

TCellFont TFontRecordList::GetXFFont(std::size_t aIndex) const {
    const std::size_t position = FontIndexToPosition(aIndex);
    if (position < FList.size() && FList[position]) return (*this)[position]->GetCellFont();
    return TFontRecord(StandInData()).GetCellFont();
}

void TFontRecordList::SetFont(std::size_t aIndex, const TCellFont& aFont) {
    if (aIndex == 4) return;
    const std::size_t position = FontIndexToPosition(aIndex);
    if (position >= FList.size()) {
        const long long last = FList.empty() ? -1 : static_cast<long long>(FontPositionToIndex(FList.size() - 1));
        throw EEngineError(msg::IndexOutOfRange(static_cast<long long>(aIndex), "FontList", 0, last));
    }
    SetItem(position, TFontRecord::CreateFromFont(aFont));
}

}  // namespace kalo::xls
