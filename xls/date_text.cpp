/*
 * Reads cell text as a day serial in three passes: the text is cut into tokens, the first time of
 * day among them is claimed, and the remaining numbers and month name are resolved into a date. A
 * vector of flags marks the tokens the time has taken, so the time must be found before the date
 * is read. A token that neither pass can place makes the whole text fail instead of being skipped.
 */
#include "xls/date_text.h"

#include <array>
#include <ctime>
#include <vector>

namespace kalo::xls {

namespace {

enum class TTokenKind { Number, Word, DateSeparator, TimeSeparator };

// Digits is kept because Value loses the written width, on which the reading of years depends:
// "30" is 1930, while "030" is the year 30.
struct TToken {
    TTokenKind Kind;
    int Value = 0;   // Number: its value; Word: the month (1-12) or 13 for AM, 14 for PM
    int Digits = 0;  // Number: how many digits were written
};

// These follow on from the months 1-12, so a single test for a value above 12 tells them from a
// month.
constexpr int kAm = 13;
constexpr int kPm = 14;

char16_t Lower(char16_t c) { return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c + 32) : c; }
bool IsLetter(char16_t c) { return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z'); }
bool IsDigit(char16_t c) { return c >= u'0' && c <= u'9'; }

// Month names in English, matched in full or by any prefix of three letters or more.
int WordValue(std::u16string_view word) {
    static constexpr std::array<std::u16string_view, 12> kMonths = {
        u"january", u"february", u"march", u"april", u"may", u"june",
        u"july", u"august", u"september", u"october", u"november", u"december"};
    std::u16string lower;
    for (char16_t c : word) lower += Lower(c);
    if (lower == u"am" || lower == u"a") return kAm;
    if (lower == u"pm" || lower == u"p") return kPm;
    // 0 stands for an unknown word, on which Tokenize rejects the whole text. Three letters are
    // enough to tell the twelve names apart ("jun", "jul"), so the loop below can stop at its
    // first match.
    if (lower.size() < 3) return 0;
    for (std::size_t m = 0; m < kMonths.size(); ++m)
        if (lower.size() <= kMonths[m].size() && kMonths[m].substr(0, lower.size()) == lower)
            return static_cast<int>(m) + 1;
    return 0;
}

// Blanks end a token without leaving one, so "Dec31" and "Dec 31" give the same tokens. After
// false, `tokens` holds what was read up to the character or word that failed.
bool Tokenize(std::u16string_view text, const TLocaleSettings& locale, std::vector<TToken>& tokens) {
    // A locale whose time separator also separates dates (a full stop, say) would make "1.2.3"
    // ambiguous; such a separator is read as a date separator and ":" alone marks times.
    const char16_t timeSeparator = locale.TimeSeparator;
    // The comparison with a space also rules out a zero or blank separator, so blanks go on merely
    // parting tokens.
    const bool localTimeSeparator = timeSeparator != u'.' && timeSeparator != u'/' && timeSeparator != u'-' &&
                                    timeSeparator != locale.DateSeparator && timeSeparator > u' ';
    for (std::size_t i = 0; i < text.size();) {
        const char16_t c = text[i];
        if (IsDigit(c)) {
            TToken token{TTokenKind::Number};
            for (; i < text.size() && IsDigit(text[i]); ++i) {
                // Four digits keep Value at 9999 or less, and a longer run such as "20241231" is
                // refused outright.
                if (++token.Digits > 4) return false;
                token.Value = token.Value * 10 + (text[i] - u'0');
            }
            tokens.push_back(token);
        } else if (IsLetter(c)) {
            const std::size_t start = i;
            while (i < text.size() && IsLetter(text[i])) ++i;
            const int value = WordValue(text.substr(start, i - start));
            if (value == 0) return false;
            tokens.push_back({TTokenKind::Word, value});
        } else if (c == u':' || (localTimeSeparator && c == timeSeparator)) {
            tokens.push_back({TTokenKind::TimeSeparator});
            ++i;
        } else if (c == u'/' || c == u'-' || c == u'.' || c == u',' || c == locale.DateSeparator) {
            tokens.push_back({TTokenKind::DateSeparator});
            ++i;
        } else if (c == u' ' || c == u'\t') {
            ++i;
        } else {
            return false;
        }
    }
    return true;
}

// The order in which the locale writes day, month and year: 'd', 'm', 'y'.
std::array<char, 3> FieldOrder(std::u16string_view shortDateFormat) {
    std::array<char, 3> order{};
    std::size_t count = 0;
    for (char16_t c : shortDateFormat) {
        const char field = static_cast<char>(Lower(c));
        if (field != 'd' && field != 'm' && field != 'y') continue;
        bool seen = false;
        for (std::size_t k = 0; k < count; ++k) seen = seen || order[k] == field;
        if (!seen && count < 3) order[count++] = field;
    }
    // Fields the format lacks are added in this order, so the result holds each of the three once:
    // "dd.MM." gives d, m, y and an empty format gives m, d, y.
    for (char field : {'m', 'd', 'y'}) {
        bool seen = false;
        for (std::size_t k = 0; k < count; ++k) seen = seen || order[k] == field;
        if (!seen) order[count++] = field;
    }
    return order;
}

int FullYear(const TToken& year) {
    // Three or more digits are taken literally, so "024" is the year 24, which ResolveDate then
    // refuses as below 100.
    if (year.Digits > 2) return year.Value;
    return year.Value < 30 ? 2000 + year.Value : 1900 + year.Value;
}

// Beside a month name any number above 31 is a year; among plain numbers only one written with
// three or four digits is, so that "12.34" is no date.
bool LooksLikeYear(const TToken& number) { return number.Digits > 2 || number.Value > 31; }
bool WrittenAsYear(const TToken& number) { return number.Digits > 2; }

// Days from 1970-01-01 in the proleptic Gregorian calendar.
long DaysFromCivil(int year, int month, int day) {
    // Years start on 1 March here: January and February count with the year before, which puts a
    // leap day last, where it shifts no month's offset.
    year -= month <= 2 ? 1 : 0;
    const long era = (year >= 0 ? year : year - 399) / 400;
    const long yearOfEra = year - era * 400;
    // (153 * m + 2) / 5 is the number of days before month m counted from March as 0: 31 for April
    // (155 / 5), 61 for May (308 / 5).
    const long dayOfYear = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
    const long dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    // An era of 400 years has 146097 days, and 719468 days lie between 0000-03-01 and 1970-01-01,
    // which therefore gives 0; 1899-12-30 gives -25569.
    return era * 146097 + dayOfEra - 719468;
}

int DaysInMonth(int year, int month) {
    static constexpr std::array<int, 12> kDays = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    return month == 2 && leap ? 29 : kDays[static_cast<std::size_t>(month - 1)];
}

struct TDate {
    int Year = 0;
    int Month = 0;
    int Day = 0;
};

// Fits the numbers, in the order written, to the date's fields; `month` comes from a month name,
// or is 0 without one. Day and year start out as 1 and currentYear, so "Dec 2024" is 2024-12-01
// and "Dec 24" is the 24th of the current year's December. A lone number, or a month name without
// a number, is no date.
bool ResolveDate(const std::vector<TToken>& numbers, int month, const TLocaleSettings& locale, int currentYear,
                 TDate& date) {
    date.Year = currentYear;
    date.Day = 1;
    if (month != 0) {
        date.Month = month;
        if (numbers.size() == 1) {
            if (LooksLikeYear(numbers[0]))
                date.Year = FullYear(numbers[0]);
            else
                date.Day = numbers[0].Value;
        } else if (numbers.size() == 2) {
            // When neither number looks like a year the second one is taken for it: "5 Dec 24" is
            // 2024-12-05.
            const bool yearFirst = LooksLikeYear(numbers[0]);
            date.Year = FullYear(numbers[yearFirst ? 0 : 1]);
            date.Day = numbers[yearFirst ? 1 : 0].Value;
        } else {
            return false;
        }
    } else if (numbers.size() == 2) {
        // A number of three or four digits is the year and leaves the other as the month, with day
        // 1: "12/2024" and "2024-12" are both 2024-12-01.
        if (WrittenAsYear(numbers[1])) {
            date.Month = numbers[0].Value;
            date.Year = FullYear(numbers[1]);
        } else if (WrittenAsYear(numbers[0])) {
            date.Year = FullYear(numbers[0]);
            date.Month = numbers[1].Value;
        } else {
            // Skipping the year keeps the locale's order of the other two: "3/4" is 3 April under
            // d, m, y and 4 March under y, m, d.
            const auto order = FieldOrder(locale.ShortDateFormat);
            std::size_t k = 0;
            for (char field : order) {
                if (field == 'y') continue;
                (field == 'd' ? date.Day : date.Month) = numbers[k++].Value;
            }
        }
    } else if (numbers.size() == 3) {
        if (WrittenAsYear(numbers[0])) {
            date.Year = FullYear(numbers[0]);
            date.Month = numbers[1].Value;
            date.Day = numbers[2].Value;
        } else {
            const auto order = FieldOrder(locale.ShortDateFormat);
            for (std::size_t k = 0; k < 3; ++k) {
                if (order[k] == 'y')
                    date.Year = FullYear(numbers[k]);
                else
                    (order[k] == 'd' ? date.Day : date.Month) = numbers[k].Value;
            }
        }
    } else {
        return false;
    }
    // The month must be tested before DaysInMonth uses it as a table index. Numbers that do not
    // fit the chosen order fail here, and no other order is tried: "31/12/2024" under m, d, y has
    // month 31.
    return date.Year >= 100 && date.Year <= 9999 && date.Month >= 1 && date.Month <= 12 && date.Day >= 1 &&
           date.Day <= DaysInMonth(date.Year, date.Month);
}

}  // namespace

std::optional<double> ParseDateTimeText(std::u16string_view text, const TLocaleSettings& locale, int currentYear) {
    std::vector<TToken> tokens;
    if (!Tokenize(text, locale, tokens) || tokens.empty()) return std::nullopt;

    // The time: h:mm[:ss] with an optional AM/PM after it, or an hour followed by AM/PM.
    std::vector<bool> used(tokens.size(), false);
    bool hasTime = false;
    int hour = 0, minute = 0, second = 0;
    // Stops at the first number that starts a time. In "31/12/2024 12:30" the first three numbers
    // are passed over, as neither a time separator nor AM/PM follows them.
    for (std::size_t i = 0; i < tokens.size() && !hasTime; ++i) {
        if (tokens[i].Kind != TTokenKind::Number) continue;
        std::size_t end = i + 1;
        int parts[3] = {tokens[i].Value, 0, 0};
        int count = 1;
        while (count < 3 && end + 1 < tokens.size() && tokens[end].Kind == TTokenKind::TimeSeparator &&
               tokens[end + 1].Kind == TTokenKind::Number && tokens[end + 1].Digits <= 2) {
            parts[count++] = tokens[end + 1].Value;
            end += 2;
        }
        int meridiem = 0;
        if (end < tokens.size() && tokens[end].Kind == TTokenKind::Word &&
            (tokens[end].Value == kAm || tokens[end].Value == kPm))
            meridiem = tokens[end++].Value;
        // A bare number is left for the date pass.
        if (count == 1 && meridiem == 0) continue;
        if (tokens[i].Digits > 2) return std::nullopt;
        hour = parts[0];
        minute = parts[1];
        second = parts[2];
        if (meridiem != 0) {
            if (hour < 1 || hour > 12) return std::nullopt;
            // 12 % 12 is 0, so 12 AM becomes hour 0 and 12 PM hour 12, while 1 PM becomes 13.
            hour = hour % 12 + (meridiem == kPm ? 12 : 0);
        }
        if (hour > 23 || minute > 59 || second > 59) return std::nullopt;
        for (std::size_t k = i; k < end; ++k) used[k] = true;
        hasTime = true;
    }

    std::vector<TToken> numbers;
    int month = 0;
    for (std::size_t i = 0; i < tokens.size(); ++i) {
        if (used[i]) continue;
        switch (tokens[i].Kind) {
            case TTokenKind::Number: numbers.push_back(tokens[i]); break;
            case TTokenKind::Word:
                // Refuses a second month name, and an AM or PM that does not directly follow a
                // time.
                if (month != 0 || tokens[i].Value > 12) return std::nullopt;
                month = tokens[i].Value;
                break;
            // A time separator the time did not claim, as in "12:" or "1:2:3:4", spoils the text.
            case TTokenKind::TimeSeparator: return std::nullopt;
            // Date separators are dropped and only the order of the numbers counts, so "31 12
            // 2024" reads like "31/12/2024".
            case TTokenKind::DateSeparator: break;
        }
    }

    double serial = 0;
    if (!numbers.empty() || month != 0) {
        TDate date;
        if (!ResolveDate(numbers, month, locale, currentYear, date)) return std::nullopt;
        serial = static_cast<double>(DaysFromCivil(date.Year, date.Month, date.Day) - DaysFromCivil(1899, 12, 30));
    } else if (!hasTime) {
        // Only separators were found, as in "-".
        return std::nullopt;
    }
    // 12:30 gives 45000 / 86400, about 0.5208, and a date alone gives 0. On 1899-12-29, day -1,
    // 18:00 makes the result -1.75.
    const double dayFraction = (hour * 3600 + minute * 60 + second) / 86400.0;
    // Before 1899-12-30 the whole days count down while the time of day still counts up.
    return serial < 0 ? serial - dayFraction : serial + dayFraction;
}

int CurrentYear() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    // localtime_r fills the caller's own struct, where localtime would share a static one between
    // threads.
    localtime_r(&now, &local);
    return local.tm_year + 1900;
}

}  // namespace kalo::xls
