#pragma once
// Dates and times as a workbook stores them: a number of days (the fraction the time of day) shown
// as a date by its cell's number format. Readers that turn such cells into calendar values use these.

#include <cstdint>
#include <string_view>

#include "kalo/export.h"

namespace kalo::xls {

// A calendar date and time of day, as SerialToDateTime gives and DateTimeToSerial takes them.
struct TDateTimeParts {
    int Year = 0;
    int Month = 0;  // 1..12
    int Day = 0;    // 1..31
    int Hour = 0;
    int Minute = 0;
    int Second = 0;
    int Millisecond = 0;
    friend bool operator==(const TDateTimeParts&, const TDateTimeParts&) = default;
};

// The calendar date and time of a cell's number, rounded to the millisecond. Day 0 is 1899-12-31
// (1904-01-01 in the 1904 date system) and days from 61 on count from 1899-12-30, so that both agree
// with what spreadsheet programs show past the 29 February 1900 they count. Fails with the engine's
// error "Invalid date serial (%s)" for a negative number or one past 9999-12-31.
KALO_API TDateTimeParts SerialToDateTime(double Serial, bool Is1904);

// The reverse: the number a date and time is stored as. Fails with "Invalid date serial (%s)" for a
// date before the first day of the date system or a part out of its range.
KALO_API double DateTimeToSerial(const TDateTimeParts& Parts, bool Is1904);

// Whether a number format shows its number as a date or a time: it uses day, month, year, hour or
// second codes outside quoted text, escaped characters and bracketed parts ([Red], [$-409]), and
// more of them than digit placeholders. "General" and "" are not.
KALO_API bool IsDateTimeFormat(std::u16string_view Format);

// What a number format shows of its number: nothing of a date (not IsDateTimeFormat), a date only, a
// time of day only (hours or seconds, an elapsed [h] [m] [s], and no year, day or month), or both.
// Month codes next to hours count as minutes.
enum class TDateTimeKind : std::uint8_t { None, Date, Time, DateTime };
KALO_API TDateTimeKind DateTimeFormatKind(std::u16string_view Format);

}  // namespace kalo::xls
