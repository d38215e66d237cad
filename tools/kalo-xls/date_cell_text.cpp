#include "date_cell_text.h"

#include <cmath>
#include <cstdio>

#include "kalo/date_time.h"
#include "kalo/engine_error.h"

namespace kalo::xlstool {

bool FormatShowsTime(std::u16string_view format) {
    for (std::size_t i = 0; i < format.size(); ++i) {
        const char16_t c = format[i];
        if (c == u'"') {
            const std::size_t end = format.find(u'"', i + 1);
            if (end == std::u16string_view::npos) return false;
            i = end;
        } else if (c == u'\\' || c == u'_' || c == u'*') {
            ++i;
        } else if (c == u'[') {
            const std::size_t end = format.find(u']', i + 1);
            if (end == std::u16string_view::npos) return false;
            const std::u16string_view inside = format.substr(i + 1, end - i - 1);
            if (!inside.empty() && inside.find_first_not_of(u"hHmMsS") == std::u16string_view::npos) return true;
            i = end;
        } else if (c == u'h' || c == u'H' || c == u's' || c == u'S') {
            return true;
        }
    }
    return false;
}

std::optional<std::string> DateCellText(double serial, bool is1904, bool formatShowsTime) {
    if (!(serial >= 0) || serial >= 2958466) return std::nullopt;
    double days = std::floor(serial);
    long long seconds = std::llround((serial - days) * 86400.0);
    if (seconds >= 86400) {
        days += 1;
        seconds = 0;
    }
    char text[32];
    const int hour = static_cast<int>(seconds / 3600);
    const int minute = static_cast<int>(seconds / 60 % 60);
    const int second = static_cast<int>(seconds % 60);
    if (days == 0) {
        std::snprintf(text, sizeof text, "%02d:%02d:%02d", hour, minute, second);
        return text;
    }
    xls::TDateTimeParts date;
    try {
        date = xls::SerialToDateTime(days, is1904);
    } catch (const EEngineError&) {
        return std::nullopt;
    }
    if (seconds == 0 && !formatShowsTime) {
        std::snprintf(text, sizeof text, "%04d-%02d-%02d", date.Year, date.Month, date.Day);
    } else {
        std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d", date.Year, date.Month, date.Day, hour, minute,
                      second);
    }
    return text;
}

}  // namespace kalo::xlstool
