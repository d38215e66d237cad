#pragma once
// Turning the text shown in a grid cell into the value a workbook cell should hold: a number (with a
// percent, currency or exponent format when the text carries such a marker), a Boolean, a date or
// time with a matching format, or the text itself.

#include <optional>
#include <string>
#include <string_view>

#include "base/locale_settings.h"

namespace kalo::xls {

enum class TCellTextKind { Number, Boolean, DateTime, Text };

struct TCellTextValue {
    TCellTextKind Kind = TCellTextKind::Text;
    // Number: the value; DateTime: days since 1899-12-30 with the time as the fraction of a day.
    double Number = 0;
    bool Boolean = false;
    // Number and DateTime are stored with the caller's format (or, without one, the cell's present
    // format), its number format string replaced by this one when set. Boolean and Text are stored
    // with the caller's format as given; Text stores the original, untrimmed text.
    std::optional<std::u16string> NumberFormat;
};

// `dateFormat` and `timeFormat` name the formats a date or time gets; empty means the locale's
// short date and short time formats.
TCellTextValue ConvertCellText(std::u16string_view text, std::u16string_view dateFormat,
                               std::u16string_view timeFormat, const TLocaleSettings& locale);

// A plain decimal integer of up to 15 digits with an optional minus sign, the text nearly every cell
// of an exported square holds: its value, with no marker and no format change.
bool ReadPlainInteger(std::u16string_view text, double& value);

// The number format for an amount written with the locale's currency string, with the locale's
// currency decimals when `withDecimals`, following its positive and negative currency placements.
std::u16string CurrencyFormatString(const TLocaleSettings& locale, bool withDecimals);

// The format string a text gets when it reads as a date and/or time, or empty when it does not.
// `serial` receives the value.
std::optional<std::u16string> DateTimeFormatOf(std::u16string_view trimmed, std::u16string_view dateFormat,
                                               std::u16string_view timeFormat, const TLocaleSettings& locale,
                                               double& serial);

}  // namespace kalo::xls
