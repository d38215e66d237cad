/*
 * Decides what a cell's text stands for under a locale: a number, a Boolean, a date or time, or
 * none of these, together with the number format the notation implies. ConvertCellText tries the
 * readings in a fixed order and takes the first that fits: plain integer, number with percent
 * sign, currency or grouping, TRUE or FALSE, then date. The order matters, because the date reader
 * also accepts texts such as "1.5". A text that no reading accepts comes back as the default
 * result.
 */
#include "xls/cell_text.h"

#include <charconv>
#include <cmath>

#include "xls/date_text.h"

namespace kalo::xls {

namespace {

bool IsDigit(char16_t c) { return c >= u'0' && c <= u'9'; }
char16_t Lower(char16_t c) { return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c + 32) : c; }
char16_t Upper(char16_t c) { return c >= u'a' && c <= u'z' ? static_cast<char16_t>(c - 32) : c; }

// Blanks and control characters go; the text in between is kept as typed.
std::u16string_view Trim(std::u16string_view text) {
    std::size_t first = 0, last = text.size();
    while (first < last && text[first] <= u' ') ++first;
    while (last > first && text[last - 1] <= u' ') --last;
    return text.substr(first, last - first);
}

// Folds the first argument alone, so the second must already be in upper case.
bool EqualsUpper(std::u16string_view text, std::u16string_view upper) {
    if (text.size() != upper.size()) return false;
    for (std::size_t i = 0; i < text.size(); ++i)
        if (Upper(text[i]) != upper[i]) return false;
    return true;
}

bool IsUnsignedInteger(std::u16string_view text) {
    if (text.empty()) return false;
    for (char16_t c : text)
        if (!IsDigit(c)) return false;
    return true;
}

// Blanks around a number, an optional sign, digits with at most one decimal separator and an optional
// exponent; no grouping. The digits are handed to from_chars, which reads in the C locale whatever the
// process locale is and rounds correctly.
std::optional<double> TextToFloat(std::u16string_view text, char16_t decimalSeparator) {
    text = Trim(text);
    std::string ascii;
    ascii.reserve(text.size());
    std::size_t i = 0;
    if (i < text.size() && (text[i] == u'+' || text[i] == u'-')) {
        // A plus sign is dropped, since from_chars does not accept one in front of a number.
        if (text[i] == u'-') ascii += '-';
        ++i;
    }
    bool digits = false;
    for (; i < text.size() && IsDigit(text[i]); ++i, digits = true) ascii += static_cast<char>(text[i]);
    // Whatever the locale's separator is, from_chars needs a point: "1,5" with a decimal comma
    // becomes "1.5".
    if (i < text.size() && text[i] == decimalSeparator) {
        ascii += '.';
        for (++i; i < text.size() && IsDigit(text[i]); ++i, digits = true) ascii += static_cast<char>(text[i]);
    }
    // Digits on either side of the separator are enough, so ".5" and "5." pass while a lone "."
    // does not.
    if (!digits) return std::nullopt;
    if (i < text.size() && (text[i] == u'e' || text[i] == u'E')) {
        ascii += 'e';
        ++i;
        if (i < text.size() && (text[i] == u'+' || text[i] == u'-')) ascii += static_cast<char>(text[i++]);
        const std::size_t exponentStart = i;
        for (; i < text.size() && IsDigit(text[i]); ++i) ascii += static_cast<char>(text[i]);
        // An exponent without digits, as in "1e", makes the whole text no number.
        if (i == exponentStart) return std::nullopt;
    }
    if (i != text.size()) return std::nullopt;
    double value = 0;
    const auto [end, error] = std::from_chars(ascii.data(), ascii.data() + ascii.size(), value);
    // A value beyond the range of double, such as 1e999, is refused rather than turned into
    // infinity.
    if (error != std::errc() || end != ascii.data() + ascii.size() || !std::isfinite(value)) return std::nullopt;
    return value;
}

// Grouping separators are dropped only when they stand where grouping puts them: every fourth
// character counted back from the decimal separator must be a separator (or the sign).
void RemoveThousandSeparators(std::u16string& work, const TLocaleSettings& locale) {
    const char16_t thousands = locale.ThousandSeparator;
    if (thousands == 0 || work.empty() || work[0] == thousands) return;
    const std::size_t decimal = work.find(locale.DecimalSeparator);
    const std::size_t integerLength = decimal == std::u16string::npos ? work.size() : decimal;
    // A grouping separator behind the decimal one leaves the text as it is, and TextToFloat then
    // refuses it.
    if (decimal != std::u16string::npos && work.find(thousands, decimal) != std::u16string::npos) return;
    // In "1,234,567" the integer part has 9 characters, so position runs 6, 2 and looks at indexes
    // 5 and 1, both commas; the result is "1234567". In "12,34" it starts at 2 and finds the digit
    // at index 1, so the text stays unchanged. The minus sign is allowed for texts like "-123",
    // where it stands at the place looked at.
    for (std::ptrdiff_t position = static_cast<std::ptrdiff_t>(integerLength) - 3; position >= 1; position -= 4) {
        const char16_t c = work[static_cast<std::size_t>(position - 1)];
        if (c != thousands && c != u'-') return;
    }
    std::erase(work, thousands);
}

std::u16string TimeFormatWithAmPm(std::u16string_view format) {
    std::u16string out;
    bool quoted = false;
    for (std::size_t i = 0; i < format.size(); ++i) {
        if (format[i] == u'"') quoted = !quoted;
        // Replaces ampm in any mix of cases outside quotes: "h:mm ampm" becomes "h:mm AM/PM".
        // Skipping 3 here and 1 in the loop passes over its four letters.
        if (!quoted && i + 4 <= format.size() && Lower(format[i]) == u'a' && Lower(format[i + 1]) == u'm' &&
            Lower(format[i + 2]) == u'p' && Lower(format[i + 3]) == u'm') {
            out += u"AM/PM";
            i += 3;
            continue;
        }
        out += format[i];
    }
    return out;
}

// Texts like "1.5" or "1.2.3" that the date reader takes for a time of day on day 0 are not dates.
bool IsDottedIntegers(std::u16string_view text) {
    std::u16string_view pieces[3];
    std::size_t count = 0;
    std::size_t start = 0;
    for (;;) {
        const std::size_t dot = text.find(u'.', start);
        const std::u16string_view piece = text.substr(start, dot == std::u16string_view::npos ? dot : dot - start);
        if (count < 3) pieces[count] = piece;
        ++count;
        if (dot == std::u16string_view::npos) break;
        start = dot + 1;
    }
    // A text without a dot gives one piece and so false. Beyond three pieces, the first three
    // decide.
    if (count == 2) return IsUnsignedInteger(pieces[0]) && IsUnsignedInteger(pieces[1]);
    return count >= 3 && IsUnsignedInteger(pieces[0]) && IsUnsignedInteger(pieces[1]) && IsUnsignedInteger(pieces[2]);
}

}  // namespace

// Builds the section for positive amounts, then the one for negative amounts in red, from the same
// number pattern. With "$", two decimals, CurrencyFormat 0 and NegCurrFormat 1 the result is
// "$###,###.00;[Red]-$###,###.00". Values without a case of their own take the default branch in
// both switches.
std::u16string CurrencyFormatString(const TLocaleSettings& locale, bool withDecimals) {
    const std::u16string& c = locale.CurrencyString;
    std::u16string n = u"###,###";
    if (withDecimals && locale.CurrencyDecimals > 0) {
        n += u'.';
        n.append(static_cast<std::size_t>(locale.CurrencyDecimals), u'0');
    }
    // The backslash makes the space a literal character of the format.
    const std::u16string s = u"\\ ";
    std::u16string format;
    switch (locale.CurrencyFormat) {
        case 1: format = n + c; break;
        case 2: format = c + s + n; break;
        case 3: format = n + s + c; break;
        default: format = c + n; break;
    }
    switch (locale.NegCurrFormat) {
        case 1: format += u";[Red]-" + c + n; break;
        case 2: format += u";[Red]" + c + u"-" + n; break;
        case 3: format += u";[Red]" + c + n + u"-"; break;
        // In the styles with parentheses, "_)" leaves a gap as wide as a closing parenthesis after
        // positive amounts, so that their digits line up with the negative ones.
        case 4: format += u"_);[Red]\\(" + n + c + u"\\)"; break;
        case 5: format += u";[Red]-" + n + c; break;
        case 6: format += u";[Red]" + n + u"-" + c; break;
        case 7: format += u";[Red]" + n + c + u"-"; break;
        case 8: format += u";[Red]-" + n + s + c; break;
        case 9: format += u";[Red]-" + c + s + n; break;
        case 10: format += u";[Red]" + n + s + c + u"-"; break;
        case 11: format += u";[Red]" + c + s + n + u"-"; break;
        case 12: format += u";[Red]" + c + s + u"-" + n; break;
        case 13: format += u";[Red]" + n + u"-" + s + c; break;
        case 14: format += u"_);[Red]\\(" + c + s + n + u"\\)"; break;
        case 15: format += u"_);[Red]\\(" + n + s + c + u"\\)"; break;
        default: format += u"_);[Red]\\(" + c + n + u"\\)"; break;
    }
    return format;
}

std::optional<std::u16string> DateTimeFormatOf(std::u16string_view trimmed, std::u16string_view dateFormat,
                                               std::u16string_view timeFormat, const TLocaleSettings& locale,
                                               double& serial) {
    const std::optional<double> parsed = ParseDateTimeText(trimmed, locale, CurrentYear());
    if (!parsed) return std::nullopt;
    // A serial whose whole part is 0 is a time of day without a date.
    const bool wholeDay = std::trunc(*parsed) != 0;
    if (!wholeDay && IsDottedIntegers(trimmed)) return std::nullopt;

    // A separator of 0 in the locale counts as not set and matches nothing.
    const auto contains = [trimmed](char16_t c) { return c != 0 && trimmed.find(c) != std::u16string_view::npos; };
    // A date needs both a whole day and a date separator in the text, a time just its separator.
    // "12:30" parses to about 0.52, so it gets the time format alone; a text with both parts gets
    // the two formats joined by a space.
    const bool hasDate =
        wholeDay && (contains(u'.') || contains(u'/') || contains(u'-') || contains(locale.DateSeparator));
    const bool hasTime = contains(u':') || contains(locale.TimeSeparator);
    if (!hasDate && !hasTime) return std::nullopt;

    std::u16string format;
    if (hasDate) format = dateFormat.empty() ? locale.ShortDateFormat : std::u16string(dateFormat);
    if (hasTime) {
        if (hasDate) format += u' ';
        format += TimeFormatWithAmPm(timeFormat.empty() ? std::u16string_view(locale.ShortTimeFormat) : timeFormat);
    }
    // Written only on success; after nullopt the caller's serial is unchanged.
    serial = *parsed;
    return format;
}

TCellTextValue ConvertCellText(std::u16string_view text, std::u16string_view dateFormat,
                               std::u16string_view timeFormat, const TLocaleSettings& locale) {
    TCellTextValue result;
    // Plain integers leave here without the trimming and copying below, and with no number format.
    if (ReadPlainInteger(text, result.Number)) {
        result.Kind = TCellTextKind::Number;
        return result;
    }

    const std::u16string_view trimmed = Trim(text);
    std::u16string work(trimmed);

    bool hasExponent = false;
    for (std::size_t i = 0; i < work.size(); ++i)
        if (Lower(work[i]) == u'e') {
            // An e in first place cannot be an exponent. The flag counts only once the text has
            // parsed as a number, so the e of "true" has no effect.
            hasExponent = i >= 1;
            break;
        }
    bool isPercent = false;
    bool hasCurrency = false;
    const std::u16string& currency = locale.CurrencyString;
    // At most one mark is removed, a percent sign before a currency. With "$" as the currency,
    // "$5%" loses its percent sign, keeps the "$" and so fails as a number.
    if (!work.empty() && work.front() == u'%') {
        work.erase(0, 1);
        isPercent = true;
    } else if (work.size() >= 2 && work.back() == u'%') {
        work.pop_back();
        isPercent = true;
    } else if (!currency.empty() && work.starts_with(currency)) {
        work.erase(0, currency.size());
        hasCurrency = true;
    } else if (!currency.empty() && work.ends_with(currency)) {
        work.erase(work.size() - currency.size());
        hasCurrency = true;
    }
    // Looked up after the marks are gone, so the index counts from the number itself; a separator
    // in first place does not count. For "12.5%" the index is 2, and the result is 0.125 with
    // "0.00%".
    const std::size_t decimal = work.find(locale.DecimalSeparator);
    const bool hasDecimals = decimal != std::u16string::npos && decimal >= 1;
    RemoveThousandSeparators(work, locale);

    if (const std::optional<double> number = TextToFloat(work, locale.DecimalSeparator)) {
        result.Kind = TCellTextKind::Number;
        result.Number = isPercent ? *number / 100 : *number;
        // An exponent decides the format ahead of a percent sign, and that ahead of a currency. A
        // number with none of them gets no format.
        if (hasExponent)
            result.NumberFormat = u"0.00E+00";
        else if (isPercent)
            result.NumberFormat = hasDecimals ? u"0.00%" : u"0%";
        else if (hasCurrency)
            result.NumberFormat = CurrencyFormatString(locale, hasDecimals);
        return result;
    }

    // Compares the trimmed text, as work may have lost a mark by now. The length then tells the
    // two words apart: 4 letters is TRUE.
    if (EqualsUpper(trimmed, u"FALSE") || EqualsUpper(trimmed, u"TRUE")) {
        result.Kind = TCellTextKind::Boolean;
        result.Boolean = trimmed.size() == 4;
        return result;
    }

    double serial = 0;
    if (auto format = DateTimeFormatOf(trimmed, dateFormat, timeFormat, locale, serial)) {
        result.Kind = TCellTextKind::DateTime;
        result.Number = serial;
        result.NumberFormat = std::move(format);
        return result;
    }
    return result;
}

}  // namespace kalo::xls
