// What a number format shows of its number, read from its codes: the rule every reader of dates uses
// (kalo/date_time.h), here beside the FORMAT records whose ids it also judges.
#include "kalo/date_time.h"

namespace kalo::xls {

namespace {

char16_t Lower(char16_t c) { return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c - u'A' + u'a') : c; }

}  // namespace

TDateTimeKind DateTimeFormatKind(std::u16string_view Format) {
    int dateCodes = 0;
    int digitCodes = 0;
    bool yearOrDay = false;
    bool month = false;
    bool time = false;
    for (std::size_t i = 0; i < Format.size(); ++i) {
        const char16_t c = Lower(Format[i]);
        if (c == u'"') {
            const std::size_t end = Format.find(u'"', i + 1);
            if (end == std::u16string_view::npos) break;
            i = end;
        } else if (c == u'\\' || c == u'_' || c == u'*') {
            ++i;  // an escaped character, a space as wide as one, a fill character
        } else if (c == u'[') {
            const std::size_t end = Format.find(u']', i + 1);
            if (end == std::u16string_view::npos) break;
            // [h], [mm], [ss]: elapsed time; colours, conditions and locales are not codes
            const std::u16string_view inside = Format.substr(i + 1, end - i - 1);
            if (!inside.empty() && inside.find_first_not_of(u"hHmMsS") == std::u16string_view::npos) {
                ++dateCodes;
                time = true;
            }
            i = end;
        } else if (c == u';') {
            break;  // the first section decides, as it formats positive numbers
        } else if (c == u'y' || c == u'd') {
            ++dateCodes;
            yearOrDay = true;
        } else if (c == u'm') {
            ++dateCodes;
            month = true;
        } else if (c == u'h' || c == u's') {
            ++dateCodes;
            time = true;
        } else if (c == u'0' || c == u'#' || c == u'?') {
            ++digitCodes;
        }
    }
    if (dateCodes <= digitCodes) return TDateTimeKind::None;
    // "mm:ss", "h:mm AM/PM": minutes, not months, beside a time
    const bool date = yearOrDay || (month && !time);
    if (date && time) return TDateTimeKind::DateTime;
    return time ? TDateTimeKind::Time : TDateTimeKind::Date;
}

bool IsDateTimeFormat(std::u16string_view Format) { return DateTimeFormatKind(Format) != TDateTimeKind::None; }

}  // namespace kalo::xls
