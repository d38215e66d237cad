#pragma once
// Date and time cells as ISO 8601 text, to the second (as xlrd and spreadsheet programs round them),
// following what the cell's format shows (xls::DateTimeFormatKind):
//   a time only, a number below 1 (after rounding)   HH:MM:SS, a time of day
//   a date only, a whole day                         YYYY-MM-DD (day 0 too: 1899-12-31, 1904-01-01)
//   anything else                                    YYYY-MM-DDTHH:MM:SS

#include <optional>
#include <string>
#include <string_view>

#include "kalo/date_time.h"

namespace kalo::xlstool {

// None for a negative number or one past 9999-12-31: such a cell is written as its number.
std::optional<std::string> DateCellText(double serial, bool is1904, xls::TDateTimeKind shows);

}  // namespace kalo::xlstool
