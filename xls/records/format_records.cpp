#include "xls/records/format_records.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <string_view>

#include "kalo/engine_error.h"
#include "base/engine_messages.h"
#include "base/little_endian.h"
#include "base/locale_settings.h"
#include "xls/records/record_ids.h"
#include "xls/records/xls_string.h"

namespace kalo::xls {

namespace {

constexpr std::array<std::u16string_view, kLastBuiltInFormatId + 1> kBuiltIn = {
    u"", u"0", u"0.00", u"#,##0", u"#,##0.00", u"", u"", u"", u"", u"0%",  // 0-9
    // "# ??/??" is split so that no compiler reads a trigraph in it.
    u"0.00%", u"0.00E+00", u"?/?", u"# ?" "?/??", u"", u"DD-MMM-YY", u"DD-MMM", u"MMM-YY", u"h:mm AM/PM",
    u"h:mm:ss AM/PM",  // 10-19
    u"hh:mm", u"hh:mm:ss", u"", u"", u"", u"", u"", u"", u"", u"",  // 20-29
    u"", u"", u"", u"", u"", u"", u"", u"#,##0 _$;-#,##0 _$", u"#,##0 _$;[Red]-#,##0 _$",
    u"#,##0.00 _$;-#,##0.00 _$",  // 30-39
    u"#,##0.00 _$;[Red]-#,##0.00 _$", u"", u"", u"", u"", u"mm:ss", u"[h]:mm:ss", u"mm:ss,0", u"##0.0E+0",
    u"@"};  // 40-49

constexpr std::uint16_t kLocaleDateId = 14;
constexpr std::uint16_t kLocaleDateTimeId = 22;

// Year, month and day in the order of the locale's short date format; empty when it shows none of them.
std::u16string LocaleDate() {
    const TLocaleSettings& locale = GetLocaleSettings();
    const auto join = [&locale](std::u16string_view a, std::u16string_view b, std::u16string_view c) {
        std::u16string text(a);
        text += locale.DateSeparator;
        text += b;
        text += locale.DateSeparator;
        text += c;
        return text;
    };
    for (char16_t c : locale.ShortDateFormat) {
        switch (c) {
            case u'y': case u'Y': return join(u"YYYY", u"mm", u"dd");
            case u'm': case u'M': return join(u"mm", u"dd", u"YYYY");
            case u'd': case u'D': return join(u"dd", u"mm", u"YYYY");
            default: break;
        }
    }
    return {};
}

}  // namespace

std::u16string BuiltInFormat(std::uint16_t aId) {
    if (aId == kLocaleDateId) {
        const std::u16string date = LocaleDate();
        return date.empty() ? u"mm/dd/YYYY" : date;
    }
    if (aId == kLocaleDateTimeId) {
        const std::u16string date = LocaleDate();
        if (date.empty()) return u"mm/dd/YYYY hh:mm";
        return date + u" hh" + std::u16string(1, GetLocaleSettings().TimeSeparator) + u"mm";
    }
    return aId <= kLastBuiltInFormatId ? std::u16string(kBuiltIn[aId]) : std::u16string();
}

// --- the record -----------------------------------------------------------------------------------

TFormatRecord::TFormatRecord(std::vector<std::uint8_t> aData)
    : TBaseRecord(kId, CheckRecordSize(kId, std::move(aData), 2)) {}

std::unique_ptr<TFormatRecord> TFormatRecord::CreateFromString(std::uint16_t aFormatId, std::u16string_view aFormat) {
    const TXlsString text(2, aFormat);
    std::vector<std::uint8_t> data(2 + text.TotalSize());
    put_u16(data.data(), 0, aFormatId);
    text.CopyToPtr(data.data(), 2);
    return std::make_unique<TFormatRecord>(std::move(data));
}

std::unique_ptr<TBaseRecord> TFormatRecord::DoCopyTo() const {
    return std::unique_ptr<TBaseRecord>(new TFormatRecord(*this));
}

std::uint16_t TFormatRecord::GetFormatId() const { return get_u16(FData.data(), 0); }

const std::u16string& TFormatRecord::GetFormatString() const {
    if (!FString) {
        TRecordCursor at(*this, 2);
        FString = ReadFittingText(2, at);
    }
    return *FString;
}

// --- the list -------------------------------------------------------------------------------------

void TFormatRecordList::Add(std::unique_ptr<TFormatRecord> aRecord) {
    TBaseRecordList::Add(std::move(aRecord));
    FSorted = false;
}

void TFormatRecordList::Notify(const TBaseRecord* aRecord, std::size_t aIndex, bool aAdded) {
    TBaseRecordList::Notify(aRecord, aIndex, aAdded);
    if (!(aAdded && aIndex + 1 == FList.size() && aIndex >= FIndexed)) {
        FByString.clear();
        FIndexed = 0;
    }
}

void TFormatRecordList::IndexNewRecords() {
    for (; FIndexed < FList.size(); ++FIndexed)
        if (const TFormatRecord* r = (*this)[FIndexed]) FByString.try_emplace(r->GetFormatString(), r->GetFormatId());
}

void TFormatRecordList::Sort() {
    std::stable_sort(FList.begin(), FList.end(), [](const auto& a, const auto& b) {
        if (!a || !b) return a && !b;
        return static_cast<const TFormatRecord*>(a.get())->GetFormatId() <
               static_cast<const TFormatRecord*>(b.get())->GetFormatId();
    });
    FSorted = true;
    ++FChangeCount;
    FByString.clear();  // "first with this string" follows the new order
    FIndexed = 0;
}

std::optional<std::uint16_t> TFormatRecordList::FindFormat(std::u16string_view aFormat) {
    IndexNewRecords();
    if (auto found = FByString.find(std::u16string(aFormat)); found != FByString.end()) return found->second;
    for (std::uint16_t id = 0; id <= kLastBuiltInFormatId; ++id) {
        const bool fromLocale = id == kLocaleDateId || id == kLocaleDateTimeId;
        if (fromLocale ? BuiltInFormat(id) == aFormat : kBuiltIn[id] == aFormat) return id;
    }
    return std::nullopt;
}

std::uint16_t TFormatRecordList::AddFormat(std::u16string_view aFormat) {
    if (const auto id = FindFormat(aFormat)) return *id;
    // The last id after sorting is the highest; found without sorting, so that a refusal leaves the
    // order as it was.
    std::uint32_t newId = std::max<std::uint32_t>(kFirstUserFormatId, FReservedIds);
    for (const auto& record : FList)
        if (record) newId = std::max<std::uint32_t>(newId, static_cast<const TFormatRecord*>(record.get())->GetFormatId() + 1u);
    if (newId > 0xFFFF) throw EEngineError(msg::TooManyEntries(newId, 0xFFFF));
    std::unique_ptr<TFormatRecord> record = TFormatRecord::CreateFromString(static_cast<std::uint16_t>(newId), aFormat);
    if (!FSorted) Sort();
    TBaseRecordList::Add(std::move(record));
    return static_cast<std::uint16_t>(newId);
}

const TFormatRecord* TFormatRecordList::FindRecord(std::uint16_t aId) {
    if (!FSorted) Sort();
    const auto at = std::lower_bound(FList.begin(), FList.end(), aId, [](const auto& record, std::uint16_t id) {
        return record && static_cast<const TFormatRecord*>(record.get())->GetFormatId() < id;
    });
    if (at != FList.end() && *at && static_cast<const TFormatRecord*>(at->get())->GetFormatId() == aId)
        return static_cast<const TFormatRecord*>(at->get());
    return nullptr;
}

std::u16string TFormatRecordList::GetFormat(std::uint16_t aId) {
    if (const TFormatRecord* record = FindRecord(aId)) return record->GetFormatString();
    return BuiltInFormat(aId);
}

TDateTimeKind TFormatRecordList::GetDateTimeKind(std::uint16_t aId) {
    if (const TFormatRecord* record = FindRecord(aId)) return DateTimeFormatKind(record->GetFormatString());
    if ((aId >= 27 && aId <= 36) || (aId >= 50 && aId <= 58)) return TDateTimeKind::Date;
    return DateTimeFormatKind(BuiltInFormat(aId));
}

}  // namespace kalo::xls
