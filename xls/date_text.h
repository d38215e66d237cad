#pragma once
// A date and time reader for cell text that follows the locale's order of day, month and year.
// It takes the place of the platform's automation date parsing, which the conversion of cell text
// into values was first built on.

#include <optional>
#include <string_view>

#include "base/locale_settings.h"

namespace kalo::xls {

// Reads texts such as "31/12/2024", "2024-12-31", "1.2.3", "Dec 31 2024", "12:30", "1:30:15 PM" or
// "31/12/2024 12:30". The order of three plain numbers is the order of d, M and y in the locale's
// short date format, unless the first has four digits (year first). Two-digit years 0-29 mean
// 2000-2029, 30-99 mean 1930-1999. A date without year takes `currentYear`.
// Result: days since 1899-12-30, the time as the fraction of a day (a time alone has day 0).
// Empty when the text is not a date or time, or names an impossible one.
std::optional<double> ParseDateTimeText(std::u16string_view text, const TLocaleSettings& locale, int currentYear);

// The year of today's date, local time.
int CurrentYear();

}  // namespace kalo::xls
