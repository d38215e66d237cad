#include "xls/records/xf_records.h"

#include <algorithm>

#include "base/engine_messages.h"
#include "base/little_endian.h"
#include "kalo/engine_error.h"
#include "xls/records/record_ids.h"

namespace kalo::xls {

namespace {

// The top six bits of the word at offset 8, one for each group of attributes the XF defines itself
// instead of leaving to its parent.
constexpr std::uint16_t kAllAttributesSet = 0xFC00;
constexpr std::uint16_t kProtectionBits = 0x0003;
constexpr std::uint16_t kStyleXFBit = 0x0004;

// Seven bits are what the record has for a colour. The sum is cut, not limited: -1 becomes 127 and
// 128 becomes 0.
std::uint32_t ColorNumber(std::int32_t aColorIndex) {
    return static_cast<std::uint32_t>(aColorIndex + kColorIndexOffset) & 0x7F;
}

// Border colours outside the palette are brought back into colour numbers 8..64.
std::uint32_t BorderColorNumber(std::int32_t aColorIndex) {
    // The clamp sees the number after the cut to seven bits: a sum of 200 is first 72, then 64.
    return std::clamp<std::uint32_t>(ColorNumber(aColorIndex), 8, 64);
}

// Numbers 0 to 7 all read as index 1, so such a border colour does not come back as the same
// number when the format is written again.
std::int32_t BorderColorIndex(std::uint32_t aColorNumber) {
    return aColorNumber <= 7 ? 1 : static_cast<std::int32_t>(aColorNumber) - kColorIndexOffset;
}

std::uint32_t StyleBits(TBorderStyle aStyle) { return static_cast<std::uint32_t>(aStyle) & 0x0F; }

// Built from the whole range, so zero bytes inside the record count and do not end the key.
std::string Key(const std::vector<std::uint8_t>& aData) { return std::string(aData.begin(), aData.end()); }

// The font index and the number format id of aFormat, each found or added; when the number format is
// refused, the font added for it goes again.
std::pair<std::uint16_t, std::uint16_t> AddFontAndFormat(const TCellFormat& aFormat, TFontRecordList& aFonts,
                                                         TFormatRecordList& aFormats) {
    // Remembered so that the catch below can cut the list back. If AddFont finds an existing font
    // the count has not grown, and the cut removes nothing.
    const std::size_t fonts = aFonts.Count();
    const std::uint16_t font = aFonts.AddFont(aFormat.Font);
    try {
        return {font, aFormats.AddFormat(aFormat.Format)};
    } catch (...) {
        aFonts.Truncate(fonts);
        throw;
    }
}

// Equal but for Parent, which no record holds; aKey's Parent is 0.
bool SameRecordContent(const TCellFormat& aKey, const TCellFormat& aFormat) {
    // The usual case is compared directly, which saves copying the strings of the format.
    if (aFormat.Parent == 0) return aKey == aFormat;
    TCellFormat copy = aFormat;
    copy.Parent = 0;
    return aKey == copy;
}

}  // namespace

// The getters read at fixed offsets with no length test of their own, so the size has to be
// checked here, before the record exists.
TXFRecord::TXFRecord(std::vector<std::uint8_t> aData)
    : TBaseRecord(kId, CheckRecordSize(kId, std::move(aData), kXFSize)) {}

std::unique_ptr<TBaseRecord> TXFRecord::DoCopyTo() const { return std::unique_ptr<TBaseRecord>(new TXFRecord(*this)); }

std::uint16_t TXFRecord::GetFontIndex() const { return get_u16(FData.data(), 0); }
std::uint16_t TXFRecord::GetFormatId() const { return get_u16(FData.data(), 2); }
bool TXFRecord::IsStyle() const { return (get_u16(FData.data(), 4) & kStyleXFBit) != 0; }
// The parent sits in the upper 12 bits of the word shared with the protection and style bits:
// 0x0150 gives 21.
std::uint16_t TXFRecord::GetParentIndex() const { return get_u16(FData.data(), 4) >> 4; }

// Packs all fields but Parent. The parent and style bits stay 0, so the result is a cell XF with
// parent 0, and two formats that differ only in Parent give the same bytes.
std::vector<std::uint8_t> TXFRecord::BuildData(const TCellFormat& aFormat, std::uint16_t aFontIndex,
                                               std::uint16_t aFormatId) {
    std::vector<std::uint8_t> data(kXFSize, 0);
    std::uint8_t* p = data.data();
    const TCellBorders& b = aFormat.Borders;
    put_u16(p, 0, aFontIndex);
    put_u16(p, 2, aFormatId);
    put_u16(p, 4, static_cast<std::uint16_t>((aFormat.Locked ? 1 : 0) | (aFormat.Hidden ? 2 : 0)));
    // For example, horizontal value 2, wrapping, vertical value 1 and rotation 90 give 2 + 8 + 16
    // in the low byte and 0x5A in the high one: 0x5A1A.
    put_u16(p, 6, static_cast<std::uint16_t>((static_cast<std::uint32_t>(aFormat.HAlignment) & 7) |
                                             (aFormat.WrapText ? 0x08 : 0) |
                                             ((static_cast<std::uint32_t>(aFormat.VAlignment) & 7) << 4) |
                                             (static_cast<std::uint32_t>(aFormat.Rotation) << 8)));
    // The attribute flags are always set, so the cell shows these values and not those of its
    // parent.
    put_u16(p, 8, static_cast<std::uint16_t>((aFormat.Indent & 0x0F) | (aFormat.ShrinkToFit ? 0x10 : 0) |
                                             kAllAttributesSet));
    // Four bits for each side, left lowest: left style 1 and bottom style 2 alone give 0x2001.
    put_u16(p, 10, static_cast<std::uint16_t>(StyleBits(b.Left.Style) | (StyleBits(b.Right.Style) << 4) |
                                              (StyleBits(b.Top.Style) << 8) | (StyleBits(b.Bottom.Style) << 12)));
    put_u16(p, 12, static_cast<std::uint16_t>(BorderColorNumber(b.Left.ColorIndex) |
                                              (BorderColorNumber(b.Right.ColorIndex) << 7) |
                                              ((static_cast<std::uint32_t>(b.DiagonalStyle) & 3) << 14)));
    // The diagonal colour is not clamped as the four sides are. Patterns count from 1 in
    // TCellFormat and from 0 in the record, so Pattern 1 is stored as 0.
    put_u32(p, 14, BorderColorNumber(b.Top.ColorIndex) | (BorderColorNumber(b.Bottom.ColorIndex) << 7) |
                       (ColorNumber(b.Diagonal.ColorIndex) << 14) | (StyleBits(b.Diagonal.Style) << 21) |
                       ((static_cast<std::uint32_t>(aFormat.FillPattern.Pattern - 1) & 0x3F) << 26));
    put_u16(p, 18, static_cast<std::uint16_t>(ColorNumber(aFormat.FillPattern.FgColorIndex) |
                                              (ColorNumber(aFormat.FillPattern.BgColorIndex) << 7)));
    return data;
}

// Undoes BuildData field by field. Font and Format stay at their defaults, because the record has
// just their numbers; GetCellFormat fills them in from the lists.
TCellFormat TXFRecord::GetCellFormatFields() const {
    const std::uint8_t* p = FData.data();
    TCellFormat f;
    const std::uint16_t protection = get_u16(p, 4);
    f.Locked = protection & 1;
    f.Hidden = (protection >> 1) & 1;
    // Masked but not shifted, unlike GetParentIndex: for parent 21 this is 0x0150, not 21.
    f.Parent = protection & 0xFFF0;

    const std::uint16_t align = get_u16(p, 6);
    f.HAlignment = static_cast<THAlignment>(align & 7);
    f.WrapText = (align >> 3) & 1;
    f.VAlignment = static_cast<TVAlignment>((align >> 4) & 7);
    f.Rotation = static_cast<std::uint8_t>(align >> 8);

    const std::uint16_t indent = get_u16(p, 8);
    f.Indent = indent & 0x0F;
    f.ShrinkToFit = (indent >> 4) & 1;

    const std::uint16_t styles = get_u16(p, 10);
    const std::uint16_t sideColors = get_u16(p, 12);
    const std::uint32_t more = get_u32(p, 14);
    TCellBorders& b = f.Borders;
    b.Left = {static_cast<TBorderStyle>(styles & 0x0F), BorderColorIndex(sideColors & 0x7F)};
    b.Right = {static_cast<TBorderStyle>((styles >> 4) & 0x0F), BorderColorIndex((sideColors >> 7) & 0x7F)};
    b.Top = {static_cast<TBorderStyle>((styles >> 8) & 0x0F), BorderColorIndex(more & 0x7F)};
    b.Bottom = {static_cast<TBorderStyle>((styles >> 12) & 0x0F), BorderColorIndex((more >> 7) & 0x7F)};
    b.Diagonal = {static_cast<TBorderStyle>((more >> 21) & 0x0F), BorderColorIndex((more >> 14) & 0x7F)};
    b.DiagonalStyle = static_cast<TDiagonalBorder>(sideColors >> 14);

    const std::uint16_t fill = get_u16(p, 18);
    f.FillPattern.Pattern = static_cast<std::uint8_t>(((more >> 26) & 0x3F) + 1);
    // Fill colours have no lower limit as borders do. A number below the offset gives a negative
    // index, which ColorNumber turns back into the same number.
    f.FillPattern.FgColorIndex = static_cast<std::int32_t>(fill & 0x7F) - kColorIndexOffset;
    f.FillPattern.BgColorIndex = static_cast<std::int32_t>((fill >> 7) & 0x7F) - kColorIndexOffset;
    return f;
}

std::unique_ptr<TBaseRecord> TStyleRecord::DoCopyTo() const {
    return std::unique_ptr<TBaseRecord>(new TStyleRecord(*this));
}

// --- the list -------------------------------------------------------------------------------------

void TXFRecordList::Notify(const TBaseRecord* aRecord, std::size_t aIndex, bool aAdded) {
    TBaseRecordList::Notify(aRecord, aIndex, aAdded);
    // An append leaves existing indexes and bytes as they were, so the lookups stay good. Any
    // other change may shift or alter an XF they name. The last test catches a change at the end
    // of the list to a record already indexed, such as index 9 when 10 are indexed. FLastAnswer
    // points into FAnswers and must be reset with it.
    if (!(aAdded && aIndex + 1 == FList.size() && aIndex >= FIndexed)) {
        FByData.clear();
        FIndexed = 0;
        FAnswers.clear();
        FLastAnswer = nullptr;
    }
}

void TXFRecordList::IndexNewRecords() {
    // try_emplace keeps the first of equal records: if XFs 3 and 17 have the same bytes, 3 is the
    // answer. Empty slots are skipped but count as indexed.
    for (; FIndexed < FList.size(); ++FIndexed)
        if (FList[FIndexed]) FByData.try_emplace(Key(FList[FIndexed]->GetData()), FIndexed);
}

std::vector<std::uint8_t> TXFRecordList::StandInData() const {
    // With no XF 0 to imitate, a default format with font 0 and number format 0 is used.
    if (FList.empty() || !FList[0]) return TXFRecord::BuildData(TCellFormat{}, 0, 0);
    std::vector<std::uint8_t> data = FList[0]->GetData();
    data.resize(kXFSize);
    // A cell XF (even where XF 0 is the Normal style) that shows XF 0's attributes whatever its parent.
    put_u16(data.data(), 4, static_cast<std::uint16_t>(get_u16(data.data(), 4) & kProtectionBits));
    put_u16(data.data(), 8, static_cast<std::uint16_t>(get_u16(data.data(), 8) | kAllAttributesSet));
    return data;
}

std::size_t TXFRecordList::AddXF(const std::vector<std::uint8_t>& aData) {
    // Notify does not index appended records, so they must be caught up with here or the search
    // would miss them and add duplicates.
    IndexNewRecords();
    if (auto found = FByData.find(Key(aData)); found != FByData.end()) return found->second;
    const std::size_t index = NextIndex();
    // Refused before any filling, so the list is unchanged on failure.
    if (index > kMaxXFIndex) throw EEngineError(msg::TooManyEntries(static_cast<long long>(index), kMaxXFIndex));
    // The indexes left out are read as the stand-in now; filled with it, they read the same.
    if (FList.size() < index) {
        const std::vector<std::uint8_t> standIn = StandInData();
        while (FList.size() < index) TBaseRecordList::Add(std::make_unique<TXFRecord>(standIn));
    }
    TBaseRecordList::Add(std::make_unique<TXFRecord>(aData));
    return index;
}

// Formats that compare equal must hash equal; the reverse is not needed, as the map compares the
// formats themselves. Parent is left out, being 0 in the keys.
std::size_t TXFRecordList::TFormatHash::operator()(const TCellFormat& aFormat) const {
    // The shift keeps a font name and a number format of the same text from cancelling out.
    std::size_t h = std::hash<std::u16string>{}(aFormat.Font.Name) ^ (std::hash<std::u16string>{}(aFormat.Format) << 1);
    auto mix = [&h](std::uint64_t aValue) { h = (h ^ aValue) * 0x100000001B3ull; };
    const TCellFont& f = aFormat.Font;
    // A colour index goes through 32 unsigned bits first; widened directly, -1 would set all the
    // bits above it and drown the family and character set.
    mix(f.Size20 | (static_cast<std::uint64_t>(static_cast<std::uint32_t>(f.ColorIndex)) << 16) |
        (static_cast<std::uint64_t>(f.Family) << 48) | (static_cast<std::uint64_t>(f.CharSet) << 56));
    mix(static_cast<std::uint64_t>(f.Underline) | (static_cast<std::uint64_t>(aFormat.HAlignment) << 8) |
        (static_cast<std::uint64_t>(aFormat.VAlignment) << 16) | (static_cast<std::uint64_t>(aFormat.Rotation) << 24) |
        (static_cast<std::uint64_t>(aFormat.Indent) << 32) | (static_cast<std::uint64_t>(aFormat.Locked) << 40) |
        (static_cast<std::uint64_t>(aFormat.Hidden) << 41) | (static_cast<std::uint64_t>(aFormat.WrapText) << 42) |
        (static_cast<std::uint64_t>(aFormat.ShrinkToFit) << 43));
    const TCellBorders& b = aFormat.Borders;
    // Since mix multiplies after each step, the order counts: the same border on the left and on
    // the right hashes differently.
    for (const TCellBorder* border : {&b.Left, &b.Right, &b.Top, &b.Bottom, &b.Diagonal})
        mix(static_cast<std::uint64_t>(border->Style) | (static_cast<std::uint64_t>(static_cast<std::uint32_t>(border->ColorIndex)) << 8));
    mix(static_cast<std::uint64_t>(b.DiagonalStyle) | (static_cast<std::uint64_t>(aFormat.FillPattern.Pattern) << 8) |
        (static_cast<std::uint64_t>(static_cast<std::uint32_t>(aFormat.FillPattern.FgColorIndex)) << 16));
    mix(static_cast<std::uint32_t>(aFormat.FillPattern.BgColorIndex));
    return h;
}

std::size_t TXFRecordList::AddCellFormat(const TCellFormat& aFormat, TFontRecordList& aFonts,
                                         TFormatRecordList& aFormats) {
    // Answers hold for one pair of lists in one state. Other lists, or a change in either one,
    // could make a remembered XF name another font or number format.
    if (FAnswerFonts != &aFonts || FAnswerFormats != &aFormats || FAnswerFontChanges != aFonts.GetChangeCount() ||
        FAnswerFormatChanges != aFormats.GetChangeCount()) {
        FAnswers.clear();
        FLastAnswer = nullptr;
        FAnswerFonts = &aFonts;
        FAnswerFormats = &aFormats;
        FAnswerFontChanges = aFonts.GetChangeCount();
        FAnswerFormatChanges = aFormats.GetChangeCount();
    }
    // Runs of cells with the same format end here, without hashing or copying the format.
    if (FLastAnswer && SameRecordContent(FLastAnswer->first, aFormat)) return FLastAnswer->second;
    TCellFormat key = aFormat;
    key.Parent = 0;  // not part of the record
    if (auto found = FAnswers.find(key); found != FAnswers.end()) {
        FLastAnswer = &*found;
        return found->second;
    }

    std::size_t xf = 0;
    if (NextIndex() > kMaxXFIndex) {
        // No room for another XF: only one there is can answer, and then its font and number format
        // are there too. Nothing is added either way.
        const std::optional<std::uint16_t> font = aFonts.FindFont(aFormat.Font);
        const std::optional<std::uint16_t> format = aFormats.FindFormat(aFormat.Format);
        IndexNewRecords();
        // An XF names its font and number format by number, so if either is not found no record
        // can match, and the search is skipped.
        const auto found = font && format ? FByData.find(Key(TXFRecord::BuildData(aFormat, *font, *format))) : FByData.end();
        if (found == FByData.end()) throw EEngineError(msg::TooManyEntries(static_cast<long long>(NextIndex()), kMaxXFIndex));
        xf = found->second;
    } else {
        // Room for the XF was tested before this, because a font and number format added here
        // would not be taken out again if AddXF refused.
        const auto [font, format] = AddFontAndFormat(aFormat, aFonts, aFormats);
        xf = AddXF(TXFRecord::BuildData(aFormat, font, format));  // there is room
    }
    // Adding may have sorted the format list; the answer holds for the lists as they are now.
    FAnswerFontChanges = aFonts.GetChangeCount();
    // Without these two updates, the additions just made would look like an outside change and the
    // next call would throw the answers away.
    FAnswerFormatChanges = aFormats.GetChangeCount();
    // Stored after AddXF, since adding a record runs Notify, which can empty the map.
    FLastAnswer = &*FAnswers.emplace(std::move(key), xf).first;
    return xf;
}

TCellFormat TXFRecordList::GetCellFormat(std::size_t aIndex, const TFontRecordList& aFonts,
                                         TFormatRecordList& aFormats) const {
    const auto read = [&](const TXFRecord& aXF) {
        TCellFormat f = aXF.GetCellFormatFields();
        f.Font = aFonts.GetXFFont(aXF.GetFontIndex());
        f.Format = aFormats.GetFormat(aXF.GetFormatId());
        return f;
    };
    if (aIndex < FList.size() && FList[aIndex]) return read(*(*this)[aIndex]);
    return read(TXFRecord(StandInData()));
}

// Picks the XF by the same rule as GetCellFormat, so the two agree on the number format, but skips
// the font and the other fields.
TDateTimeKind TXFRecordList::GetDateTimeKind(std::size_t aIndex, TFormatRecordList& aFormats) const {
    if (aIndex < FList.size() && FList[aIndex]) return aFormats.GetDateTimeKind((*this)[aIndex]->GetFormatId());
    return aFormats.GetDateTimeKind(TXFRecord(StandInData()).GetFormatId());
}

void TXFRecordList::SetCellFormat(std::size_t aIndex, const TCellFormat& aFormat, TFontRecordList& aFonts,
                                  TFormatRecordList& aFormats) {
    // Checked before the font and number format are added, so a refused index leaves all the lists
    // alone.
    if (aIndex >= FList.size())
        throw EEngineError(msg::IndexOutOfRange(static_cast<long long>(aIndex), "FormatList", 0,
                                                static_cast<long long>(FList.size()) - 1));
    const auto [font, format] = AddFontAndFormat(aFormat, aFonts, aFormats);
    // Replaces the record in place without looking for an equal one: the index must stay, and
    // whatever uses it takes on the new format.
    SetItem(aIndex, std::make_unique<TXFRecord>(TXFRecord::BuildData(aFormat, font, format)));
}

}  // namespace kalo::xls
