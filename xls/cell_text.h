#pragma once
// Turning the text shown in a grid cell into the value a workbook cell should hold: a number (with a
// percent, currency or exponent format when the text carries such a marker), a Boolean, a date or
// time with a matching format, or the text itself.

#include <cstddef>
#include <cstdint>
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

namespace cell_text_detail {

// The value of `count` decimal digits, or false at a unit that is not a digit. Inlined with a count
// known when compiled (the texts of a square's cells, one to six units), the steps are laid out one
// after another.
[[gnu::always_inline]] inline bool ReadDigits(const char16_t* units, std::size_t count, std::int64_t& whole) {
    std::int64_t value = 0;
#pragma GCC unroll 6
    for (std::size_t i = 0; i < count; ++i) {
        const std::uint32_t digit = static_cast<std::uint32_t>(units[i]) - u'0';  // below '0' wraps to large
        if (digit > 9) return false;
        value = value * 10 + digit;
    }
    whole = value;
    return true;
}

}  // namespace cell_text_detail

// A plain decimal integer of up to 15 digits with an optional minus sign, the text nearly every cell
// of an exported square holds: its value, with no marker and no format change. Inline, as it is asked
// of every cell of an export.
[[gnu::always_inline]] inline bool ReadPlainInteger(std::u16string_view text, double& value) {
    using cell_text_detail::ReadDigits;
    const char16_t* digits = text.data();
    std::size_t count = text.size();
    const bool negative = count > 1 && digits[0] == u'-';
    if (negative) {
        ++digits;
        --count;
    }
    std::int64_t whole = 0;
    bool read = false;
    switch (count) {
        case 0: return false;
        case 1: read = ReadDigits(digits, 1, whole); break;
        case 2: read = ReadDigits(digits, 2, whole); break;
        case 3: read = ReadDigits(digits, 3, whole); break;
        case 4: read = ReadDigits(digits, 4, whole); break;
        case 5: read = ReadDigits(digits, 5, whole); break;
        case 6: read = ReadDigits(digits, 6, whole); break;
        default: read = count <= 15 && ReadDigits(digits, count, whole); break;
    }
    if (!read) return false;
    value = static_cast<double>(negative ? -whole : whole);
    return true;
}

// The number format for an amount written with the locale's currency string, with the locale's
// currency decimals when `withDecimals`, following its positive and negative currency placements.
std::u16string CurrencyFormatString(const TLocaleSettings& locale, bool withDecimals);

// The format string a text gets when it reads as a date and/or time, or empty when it does not.
// `serial` receives the value.
std::optional<std::u16string> DateTimeFormatOf(std::u16string_view trimmed, std::u16string_view dateFormat,
                                               std::u16string_view timeFormat, const TLocaleSettings& locale,
                                               double& serial);

}  // namespace kalo::xls
