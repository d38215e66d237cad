#pragma once
// Date and time cells as ISO 8601 text, to the second (as xlrd and spreadsheet programs round them):
//   a number below 1 (after rounding)          HH:MM:SS, a time of day
//   a whole day whose format shows no time     YYYY-MM-DD
//   anything else                              YYYY-MM-DDTHH:MM:SS

#include <optional>
#include <string>
#include <string_view>

namespace kalo::xlstool {

// Whether a number format shows hours or seconds (h, s, or an elapsed [h] [m] [s]) outside quoted
// text, escaped characters and other bracketed parts.
bool FormatShowsTime(std::u16string_view format);

// None for a negative number or one past 9999-12-31: such a cell is written as its number.
std::optional<std::string> DateCellText(double serial, bool is1904, bool formatShowsTime);

}  // namespace kalo::xlstool
