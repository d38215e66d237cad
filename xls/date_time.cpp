#include "kalo/date_time.h"

#include <cmath>
#include <cstdint>

#include "base/engine_messages.h"
#include "kalo/engine_error.h"

namespace kalo::xls {

namespace {

constexpr double kMillisecondsPerDay = 86'400'000.0;
constexpr double kLastSerial1900 = 2'958'465.999'999;  // 9999-12-31 23:59:59.999
constexpr double kLastSerial1904 = kLastSerial1900 - 1462;
// Serials below 60 count from 1899-12-31, the others from 1899-12-30: spreadsheet programs count a
// 29 February 1900 that was never there, and the readers of their files agree on this mapping.
constexpr int kFirstDayCountedFrom18991230 = 60;

// Days between 1970-01-01 and a date of the proleptic Gregorian calendar (H. Hinnant's algorithm).
std::int64_t DaysFromCivil(std::int64_t y, unsigned m, unsigned d) {
    y -= m <= 2;
    const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
    const auto yoe = static_cast<unsigned>(y - era * 400);
    const unsigned doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + static_cast<std::int64_t>(doe) - 719468;
}

void CivilFromDays(std::int64_t z, int& y, int& m, int& d) {
    z += 719468;
    const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const auto doe = static_cast<unsigned>(z - era * 146097);
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    y = static_cast<int>(yoe + era * 400 + (m <= 2));
}

// The day a serial's whole days count from, as days since 1970-01-01.
std::int64_t Epoch(double aSerial, bool Is1904) {
    if (Is1904) return DaysFromCivil(1904, 1, 1);
    return aSerial < kFirstDayCountedFrom18991230 ? DaysFromCivil(1899, 12, 31) : DaysFromCivil(1899, 12, 30);
}

}  // namespace

TDateTimeParts SerialToDateTime(double Serial, bool Is1904) {
    if (!(Serial >= 0 && Serial <= (Is1904 ? kLastSerial1904 : kLastSerial1900)))
        throw EEngineError(msg::InvalidDateSerial(Serial));
    auto milliseconds = static_cast<std::int64_t>(std::llround(Serial * kMillisecondsPerDay));
    const std::int64_t wholeDays = milliseconds / 86'400'000;
    milliseconds %= 86'400'000;
    TDateTimeParts parts;
    // The epoch follows the serial as stored, not as rounded: the last millisecond before serial 60 rounds
    // up into 1900-03-01, as readers show it, not back into 1900-02-28.
    CivilFromDays(Epoch(Serial, Is1904) + wholeDays, parts.Year, parts.Month, parts.Day);
    parts.Hour = static_cast<int>(milliseconds / 3'600'000);
    parts.Minute = static_cast<int>(milliseconds / 60'000 % 60);
    parts.Second = static_cast<int>(milliseconds / 1000 % 60);
    parts.Millisecond = static_cast<int>(milliseconds % 1000);
    return parts;
}

double DateTimeToSerial(const TDateTimeParts& Parts, bool Is1904) {
    const auto invalid = [&] {
        return EEngineError(msg::InvalidDateSerial(Parts.Year * 10000.0 + Parts.Month * 100.0 + Parts.Day));
    };
    if (Parts.Year < 1 || Parts.Year > 9999 || Parts.Month < 1 || Parts.Month > 12 || Parts.Day < 1 || Parts.Day > 31 ||
        Parts.Hour < 0 || Parts.Hour > 23 || Parts.Minute < 0 || Parts.Minute > 59 || Parts.Second < 0 ||
        Parts.Second > 59 || Parts.Millisecond < 0 || Parts.Millisecond > 999)
        throw invalid();
    const std::int64_t day = DaysFromCivil(Parts.Year, static_cast<unsigned>(Parts.Month), static_cast<unsigned>(Parts.Day));
    int y = 0, m = 0, d = 0;
    CivilFromDays(day, y, m, d);
    if (m != Parts.Month) throw invalid();  // 31 April and the like
    const bool beforeMarch1900 = day < DaysFromCivil(1900, 3, 1);
    const std::int64_t whole = day - Epoch(beforeMarch1900 ? 0 : kFirstDayCountedFrom18991230, Is1904);
    if (whole < 0) throw invalid();
    const double time =
        ((Parts.Hour * 60.0 + Parts.Minute) * 60.0 + Parts.Second + Parts.Millisecond / 1000.0) / 86'400.0;
    return static_cast<double>(whole) + time;
}

}  // namespace kalo::xls
