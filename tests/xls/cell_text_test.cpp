/*
 * Checks how typed cell text becomes a typed value, and which number format comes with it. Tables
 * of cases run through parameterised tests that fill a TLocaleSettings, call the code under test
 * and compare the result with literal expectations. ConvertCellText is tried end to end under a
 * dot-decimal and a comma-decimal locale, while ReadPlainInteger, CurrencyFormatString and
 * ParseDateTimeText are also called directly, so a failure can be narrowed to one step. Each test
 * builds its own locale and shares no mutable state, so the order of the tests does not matter.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "xls/cell_text.h"
#include "xls/date_text.h"

namespace kalo::xls {
namespace {

// Narrows text for failure messages and for string comparisons that print readably. Each unit
// outside ASCII turns into one '?', so a euro sign shows as '?' and a surrogate pair as two.
std::string Utf8(std::u16string_view text) {
    std::string out;
    for (char16_t c : text) out += c < 0x80 ? static_cast<char>(c) : '?';
    return out;
}

// The cases for this locale lean on the defaults of TLocaleSettings: dot decimals, comma groups, a
// leading "$", M/d/yyyy dates and h:mm AM/PM times. Changing a default changes the expected values
// and formats below.
TLocaleSettings DotDecimals() { return TLocaleSettings{}; }

// Swaps the roles of dot and comma, and makes the dot the date separator too, so "1.234" has to
// come out as a number and "31.12.2024" as a date. Currency placement 3 with negative placement 8
// puts the sign after the number and a blank, with a leading minus for negatives. The expected
// format strings keep ',' for groups and '.' for decimals even here.
TLocaleSettings CommaDecimals() {
    TLocaleSettings locale;
    locale.DecimalSeparator = u',';
    locale.ThousandSeparator = u'.';
    locale.CurrencyString = u"\u20AC";
    locale.CurrencyFormat = 3;
    locale.NegCurrFormat = 8;
    locale.ShortDateFormat = u"dd.MM.yyyy";
    locale.ShortTimeFormat = u"HH:mm";
    locale.DateSeparator = u'.';
    locale.TimeSeparator = u':';
    return locale;
}

struct TConversionCase {
    // Becomes part of the GoogleTest name, so it must be unique in the table and hold only
    // letters, digits or underscores.
    const char* Name;
    bool Comma;  // the comma-decimal locale instead of the dot-decimal one
    std::u16string Text;
    TCellTextKind Kind;
    // For Boolean cases 1 stands for true and 0 for false. Text cases carry 0 as a filler that is
    // not compared.
    double Number;
    // nullopt means that the conversion must report no number format, which is what plain numbers,
    // booleans and text expect.
    std::optional<std::u16string> Format;
};

// The plain TESTs further down that reuse this name share only the suite name, not this fixture or
// its parameters.
class CellTextConversion : public ::testing::TestWithParam<TConversionCase> {};

// A wrong kind ends the case at the ASSERT, because comparing the number or boolean of another
// kind would only add noise. The format is compared for every kind.
TEST_P(CellTextConversion, GivesKindValueAndFormat) {
    const TConversionCase& c = GetParam();
    const TCellTextValue value = ConvertCellText(c.Text, u"", u"", c.Comma ? CommaDecimals() : DotDecimals());
    ASSERT_EQ(value.Kind, c.Kind) << Utf8(c.Text);
    // The comparison allows a few units in the last place, since fractions such as 12:30, 750 of
    // 1440 minutes, have no exact double.
    if (c.Kind == TCellTextKind::Number || c.Kind == TCellTextKind::DateTime) {
        EXPECT_DOUBLE_EQ(value.Number, c.Number) << Utf8(c.Text);
    }
    if (c.Kind == TCellTextKind::Boolean) {
        EXPECT_EQ(value.Boolean, c.Number != 0) << Utf8(c.Text);
    }
    EXPECT_EQ(value.NumberFormat, c.Format) << Utf8(c.Text);
}

constexpr auto kNumber = TCellTextKind::Number;
constexpr auto kText = TCellTextKind::Text;
constexpr auto kBool = TCellTextKind::Boolean;
constexpr auto kDate = TCellTextKind::DateTime;

// Percent text is scaled, so "12.5%" gives 0.125 with two decimals in the format, while "25%" gets
// "0%". "1e400" exceeds a double and stays text. Dates are day serials with the time as a
// fraction: 12/31/2024 is 45657 and 18:00 adds 0.75. In the comma locale "1.2" is the number 12,
// not a date, yet "12.34" is neither a valid grouping nor a date with a real month, so it stays
// text.
INSTANTIATE_TEST_SUITE_P(
    Cases, CellTextConversion,
    ::testing::Values(
        TConversionCase{"Integer", false, u"17", kNumber, 17, std::nullopt},
        TConversionCase{"NegativeInteger", false, u"-62500", kNumber, -62500, std::nullopt},
        TConversionCase{"IntegerInBlanks", false, u"  17  ", kNumber, 17, std::nullopt},
        TConversionCase{"IntegerAfterControlCharacters", false, u"\t17\r\n", kNumber, 17, std::nullopt},
        TConversionCase{"Word", false, u"abc", kText, 0, std::nullopt},
        TConversionCase{"WordInBlanks", false, u" abc ", kText, 0, std::nullopt},
        TConversionCase{"Empty", false, u"", kText, 0, std::nullopt},
        TConversionCase{"Blanks", false, u"   ", kText, 0, std::nullopt},
        TConversionCase{"Decimals", false, u"3.25", kNumber, 3.25, std::nullopt},
        TConversionCase{"GroupedThousands", false, u"-1,234,567.5", kNumber, -1234567.5, std::nullopt},
        TConversionCase{"MisplacedGroupSeparator", false, u"12,34", kText, 0, std::nullopt},
        TConversionCase{"Percent", false, u"25%", kNumber, 0.25, u"0%"},
        TConversionCase{"LeadingPercent", false, u"%25", kNumber, 0.25, u"0%"},
        TConversionCase{"PercentAlone", false, u"%", kText, 0, std::nullopt},
        TConversionCase{"PercentWithDecimals", false, u"12.5%", kNumber, 0.125, u"0.00%"},
        TConversionCase{"Exponent", false, u"1e3", kNumber, 1000, u"0.00E+00"},
        TConversionCase{"NegativeExponent", false, u"25E-2", kNumber, 0.25, u"0.00E+00"},
        TConversionCase{"LetterEFirst", false, u"e5", kText, 0, std::nullopt},
        TConversionCase{"ExponentOverflow", false, u"1e400", kText, 0, std::nullopt},
        TConversionCase{"CurrencyPrefix", false, u"$5", kNumber, 5, u"$###,###_);[Red]\\($###,###\\)"},
        TConversionCase{"CurrencyWithCents", false, u"$1,234.50", kNumber, 1234.5,
                        u"$###,###.00_);[Red]\\($###,###.00\\)"},
        TConversionCase{"CurrencySuffix", false, u"7$", kNumber, 7, u"$###,###_);[Red]\\($###,###\\)"},
        TConversionCase{"True", false, u"true", kBool, 1, std::nullopt},
        TConversionCase{"False", false, u" FALSE ", kBool, 0, std::nullopt},
        TConversionCase{"Yes", false, u"Yes", kText, 0, std::nullopt},
        TConversionCase{"Date", false, u"12/31/2024", kDate, 45657, u"M/d/yyyy"},
        TConversionCase{"DateAndTime", false, u"12/31/2024 18:00", kDate, 45657.75, u"M/d/yyyy h:mm AM/PM"},
        TConversionCase{"Time", false, u"12:30", kDate, 0.5208333333333334, u"h:mm AM/PM"},
        TConversionCase{"TimeAfternoon", false, u"1:30 PM", kDate, 0.5625, u"h:mm AM/PM"},
        TConversionCase{"ImpossibleDate", false, u"2/30/2024", kText, 0, std::nullopt},
        TConversionCase{"CommaGroupedThousands", true, u"1.234", kNumber, 1234, std::nullopt},
        TConversionCase{"CommaGroupedWithDecimals", true, u"1.234,5", kNumber, 1234.5, std::nullopt},
        TConversionCase{"CommaShortGroup", true, u"1.2", kNumber, 12, std::nullopt},
        TConversionCase{"CommaMisplacedGroupSeparator", true, u"12.34", kText, 0, std::nullopt},
        TConversionCase{"CommaPercent", true, u"12,5%", kNumber, 0.125, u"0.00%"},
        TConversionCase{"CommaDotIsNoDecimal", true, u"3.25", kText, 0, std::nullopt},
        TConversionCase{"CommaCurrency", true, u"5,50 \u20AC", kNumber, 5.5,
                        u"###,###.00\\ \u20AC;[Red]-###,###.00\\ \u20AC"},
        TConversionCase{"CommaDate", true, u"31.12.2024", kDate, 45657, u"dd.MM.yyyy"},
        TConversionCase{"CommaDateAndTime", true, u"1.3.2000 6:00", kDate, 36586.25, u"dd.MM.yyyy HH:mm"}),
    [](const auto& info) { return std::string(info.param.Name); });

// The plain integer of a square's cell: every digit count up to the fifteen that a double holds
// exactly, a minus sign, and the units next to the digits that are not digits, at each place.
TEST(PlainInteger, ReadsOnlyDigitsWithAnOptionalMinus) {
    // An empty Value means the text must be refused. '/' and ':' sit directly before '0' and after
    // '9' in character order, so they catch a range check that is off by one. Blanks are refused
    // here although ConvertCellText accepts "  17  ".
    const struct {
        std::u16string Text;
        std::optional<double> Value;
    } cases[] = {
        {u"7", 7}, {u"42", 42}, {u"625", 625}, {u"6250", 6250}, {u"62500", 62500}, {u"999999", 999999},
        {u"1234567", 1234567}, {u"000012", 12}, {u"-1", -1}, {u"-62500", -62500}, {u"-0", 0},
        {u"123456789012345", 123456789012345.0}, {u"-123456789012345", -123456789012345.0},
        {u"1234567890123456", std::nullopt}, {u"", std::nullopt}, {u"-", std::nullopt}, {u"--1", std::nullopt},
        {u"1-", std::nullopt}, {u"+1", std::nullopt}, {u" 1", std::nullopt}, {u"/", std::nullopt},
        {u"12:", std::nullopt}, {u"1/234", std::nullopt}, {u"12345:", std::nullopt}, {u"1234567:", std::nullopt},
        {u"12\uFF13", std::nullopt}, {u"1.5", std::nullopt}};
    for (const auto& c : cases) {
        // No case expects -99, so a reader that returns true without storing a result fails the
        // comparison below.
        double value = -99;
        EXPECT_EQ(ReadPlainInteger(c.Text, value), c.Value.has_value()) << Utf8(c.Text);
        if (c.Value) {
            // Exact equality is right here: fifteen digits stay below 2^53, so no rounding can
            // occur.
            EXPECT_EQ(value, *c.Value) << Utf8(c.Text);
        }
    }
}

// The date and time patterns are joined by one blank. The bare ampm becomes AM/PM, while the same
// word inside quotes is literal text and must survive unchanged.
TEST(CellTextConversion, GivenFormatsReplaceTheLocaleOnesAndAmPmIsSpelledOut) {
    const TCellTextValue value =
        ConvertCellText(u"12/31/2024 6:15", u"yyyy-mm-dd", u"h:mm \"ampm\" ampm", DotDecimals());
    ASSERT_EQ(value.Kind, kDate);
    EXPECT_EQ(value.NumberFormat, u"yyyy-mm-dd h:mm \"ampm\" AM/PM");
}

// An empty string is a prefix of any text, so without special care "5" would count as currency and
// pick up a currency format.
TEST(CellTextConversion, EmptyCurrencyStringMarksNothing) {
    TLocaleSettings locale;
    locale.CurrencyString.clear();
    const TCellTextValue value = ConvertCellText(u"5", u"", u"", locale);
    EXPECT_EQ(value.Kind, kNumber);
    EXPECT_EQ(value.NumberFormat, std::nullopt);
}

struct TCurrencyCase {
    // Chooses the positive section: 0 puts the sign first, 1 last, 2 first with a blank, 3 last
    // with a blank. The value 7 gives the same result as 0.
    int CurrencyFormat;
    // Chooses the section after ";[Red]". The styles with parentheses also add "_)" to the
    // positive section, which reserves the width of a closing parenthesis so that digits line up.
    // The value 16 gives the same result as 0.
    int NegCurrFormat;
    std::u16string Format;
};

class CurrencyFormats : public ::testing::TestWithParam<TCurrencyCase> {};

TEST_P(CurrencyFormats, FollowThePlacements) {
    TLocaleSettings locale;
    locale.CurrencyString = u"$";
    locale.CurrencyFormat = GetParam().CurrencyFormat;
    locale.NegCurrFormat = GetParam().NegCurrFormat;
    EXPECT_EQ(Utf8(CurrencyFormatString(locale, false)), Utf8(GetParam().Format));
}

// N = ###,###, S = "\ ".
INSTANTIATE_TEST_SUITE_P(
    Placements, CurrencyFormats,
    ::testing::Values(TCurrencyCase{0, 0, u"$###,###_);[Red]\\($###,###\\)"},
                      TCurrencyCase{0, 1, u"$###,###;[Red]-$###,###"},
                      TCurrencyCase{0, 2, u"$###,###;[Red]$-###,###"},
                      TCurrencyCase{0, 3, u"$###,###;[Red]$###,###-"},
                      TCurrencyCase{0, 4, u"$###,###_);[Red]\\(###,###$\\)"},
                      TCurrencyCase{0, 5, u"$###,###;[Red]-###,###$"},
                      TCurrencyCase{0, 6, u"$###,###;[Red]###,###-$"},
                      TCurrencyCase{0, 7, u"$###,###;[Red]###,###$-"},
                      TCurrencyCase{0, 8, u"$###,###;[Red]-###,###\\ $"},
                      TCurrencyCase{0, 9, u"$###,###;[Red]-$\\ ###,###"},
                      TCurrencyCase{0, 10, u"$###,###;[Red]###,###\\ $-"},
                      TCurrencyCase{0, 11, u"$###,###;[Red]$\\ ###,###-"},
                      TCurrencyCase{0, 12, u"$###,###;[Red]$\\ -###,###"},
                      TCurrencyCase{0, 13, u"$###,###;[Red]###,###-\\ $"},
                      TCurrencyCase{0, 14, u"$###,###_);[Red]\\($\\ ###,###\\)"},
                      TCurrencyCase{0, 15, u"$###,###_);[Red]\\(###,###\\ $\\)"},
                      TCurrencyCase{0, 16, u"$###,###_);[Red]\\($###,###\\)"},
                      TCurrencyCase{1, 1, u"###,###$;[Red]-$###,###"},
                      TCurrencyCase{2, 1, u"$\\ ###,###;[Red]-$###,###"},
                      TCurrencyCase{3, 1, u"###,###\\ $;[Red]-$###,###"},
                      TCurrencyCase{7, 1, u"$###,###;[Red]-$###,###"}));

// The second argument asks for decimals and CurrencyDecimals sets how many, in both sections
// alike. The first check relies on the default of two.
TEST(CurrencyFormats, DecimalsFollowTheLocale) {
    TLocaleSettings locale;
    locale.NegCurrFormat = 1;
    EXPECT_EQ(Utf8(CurrencyFormatString(locale, true)), "$###,###.00;[Red]-$###,###.00");
    locale.CurrencyDecimals = 3;
    EXPECT_EQ(Utf8(CurrencyFormatString(locale, true)), "$###,###.000;[Red]-$###,###.000");
    // No decimals: no dangling decimal point either.
    locale.CurrencyDecimals = 0;
    EXPECT_EQ(Utf8(CurrencyFormatString(locale, true)), "$###,###;[Red]-$###,###");
}

struct TDateCase {
    const char* Text;
    const char* ShortDateFormat;
    // Days counted from 30 December 1899, so 1/1/1900 is 2. nullopt marks text that must not
    // parse.
    std::optional<double> Serial;
};

class DateText : public ::testing::TestWithParam<TDateCase> {};

TEST_P(DateText, ReadsInTheLocaleOrder) {
    TLocaleSettings locale;
    // Widens the pattern char by char through the iterator-pair constructor, which is correct
    // because the patterns are ASCII.
    locale.ShortDateFormat = std::u16string(GetParam().ShortDateFormat, GetParam().ShortDateFormat +
                                                                            std::char_traits<char>::length(GetParam().ShortDateFormat));
    std::u16string text;
    for (const char* p = GetParam().Text; *p; ++p) text += static_cast<char16_t>(*p);
    // The fixed year 2020 completes dates without one, so "3/4" gives 43924, 3 April 2020,
    // whatever day the test runs.
    const std::optional<double> serial = ParseDateTimeText(text, locale, 2020);
    ASSERT_EQ(serial.has_value(), GetParam().Serial.has_value()) << GetParam().Text;
    if (serial) {
        EXPECT_DOUBLE_EQ(*serial, *GetParam().Serial) << GetParam().Text;
    }
}

// The pattern settles day and month order, but "2021-04-03" reads year first even under
// dd/MM/yyyy. Of the two-digit years, 21 becomes 2021 and 45 becomes 1945. Before day zero the
// time counts away from zero: 29/12/1899 is -1, and 06:00 makes it -1.25, not -0.75. Test names
// come from the index, so a case inserted in the middle renames those after it.
INSTANTIATE_TEST_SUITE_P(
    Texts, DateText,
    ::testing::Values(TDateCase{"3/4/2021", "M/d/yyyy", 44259},    // 4 March
                      TDateCase{"3/4/2021", "dd/MM/yyyy", 44289},  // 3 April
                      TDateCase{"2021-04-03", "dd/MM/yyyy", 44289},
                      TDateCase{"3/4", "dd/MM/yyyy", 43924},  // this year
                      TDateCase{"3/4/21", "dd/MM/yyyy", 44289},
                      TDateCase{"3/4/45", "dd/MM/yyyy", 16530},
                      TDateCase{"1.2.3", "dd.MM.yyyy", 37653},
                      TDateCase{"Apr 3, 2021", "dd/MM/yyyy", 44289},
                      TDateCase{"3 april 2021", "M/d/yyyy", 44289},
                      TDateCase{"29/2/2020", "dd/MM/yyyy", 43890},
                      TDateCase{"1/1/1900 12:00", "dd/MM/yyyy", 2.5},
                      TDateCase{"29/12/1899 06:00", "dd/MM/yyyy", -1.25},
                      TDateCase{"12:00 AM", "dd/MM/yyyy", 0},
                      TDateCase{"6:30:30", "dd/MM/yyyy", 0.27118055555555554},
                      TDateCase{"29/2/2021", "dd/MM/yyyy", std::nullopt},
                      TDateCase{"13/13/2021", "dd/MM/yyyy", std::nullopt},
                      TDateCase{"24:00", "dd/MM/yyyy", std::nullopt},
                      TDateCase{"10:60", "dd/MM/yyyy", std::nullopt},
                      TDateCase{"13:00 PM", "dd/MM/yyyy", std::nullopt},
                      TDateCase{"12.34", "dd.MM.yyyy", std::nullopt},
                      TDateCase{"5", "dd/MM/yyyy", std::nullopt},
                      TDateCase{"Monday", "dd/MM/yyyy", std::nullopt},
                      TDateCase{"1/2/3/4", "dd/MM/yyyy", std::nullopt},
                      TDateCase{"1/2/2021 x", "dd/MM/yyyy", std::nullopt}),
    [](const auto& info) { return "Case" + std::to_string(info.index); });

}  // namespace
}  // namespace kalo::xls
