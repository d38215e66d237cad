#include "date_cell_text.h"

#include <cmath>
#include <cstdio>

#include "kalo/date_time.h"
#include "kalo/engine_error.h"

namespace kalo::xlstool {

std::optional<std::string> DateCellText(double serial, bool is1904, xls::TDateTimeKind shows) {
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
    if (days == 0 && shows == xls::TDateTimeKind::Time) {
        std::snprintf(text, sizeof text, "%02d:%02d:%02d", hour, minute, second);
        return text;
    }
    xls::TDateTimeParts date;
    try {
        date = xls::SerialToDateTime(days, is1904);
    } catch (const EEngineError&) {
        return std::nullopt;
    }
    if (seconds == 0 && shows == xls::TDateTimeKind::Date) {
        std::snprintf(text, sizeof text, "%04d-%02d-%02d", date.Year, date.Month, date.Day);
    } else {
        std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d", date.Year, date.Month, date.Day, hour, minute,
                      second);
    }
    return text;
}

}  // namespace kalo::xlstool
