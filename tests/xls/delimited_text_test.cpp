/*
 * Checks the text written for a sheet's cells: the rectangle of rows, the quoting of fields and
 * above all the layout of numbers. Whole sheets are served from an in-memory map, while single
 * fields are appended straight to a string. Numbers are checked first against a hand-written
 * table, then in bulk against a separate reference layout, and each finite one is also parsed back
 * to the same double.
 */
#include <gtest/gtest.h>

#include <bit>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <random>
#include <string>
#include <vector>
#include <utility>

#include "kalo/delimited_text.h"

namespace kalo::xls {
namespace {

// A sheet held as a map from (row, column) to value, so a test lists just the cells it needs and
// gaps stay absent.
class TMapSource : public TSheetValueSource {
public:
    std::map<std::pair<int, int>, TSheetValue> Cells;

    // Gives the smallest rectangle around the stored cells, with both ends inclusive. For an empty
    // map it returns false and leaves the four outputs untouched.
    bool UsedRange(int& firstRow, int& firstCol, int& lastRow, int& lastCol) const override {
        if (Cells.empty()) return false;
        // The first bounds start above and the last bounds below the cells used here, so the first
        // cell visited replaces all four.
        firstRow = firstCol = 1 << 20;
        lastRow = lastCol = -1;
        for (const auto& [at, value] : Cells) {
            firstRow = std::min(firstRow, at.first);
            lastRow = std::max(lastRow, at.first);
            firstCol = std::min(firstCol, at.second);
            lastCol = std::max(lastCol, at.second);
        }
        return true;
    }
    TSheetValue Value(int row, int col) const override {
        // A cell that isn't stored reads as a default TSheetValue, which is written as an empty
        // field.
        const auto found = Cells.find({row, col});
        return found == Cells.end() ? TSheetValue{} : found->second;
    }
};

// These helpers fill TSheetValue by position, in the order kind, number, boolean, text, so they
// depend on the order of its members.
TSheetValue Number(double value) { return {TSheetValueKind::Number, value, false, {}}; }
TSheetValue Boolean(bool value) { return {TSheetValueKind::Boolean, 0, value, {}}; }
TSheetValue Text(std::u16string text) { return {TSheetValueKind::Text, 0, false, std::move(text)}; }

// The cells span rows 1 to 2 and columns 1 to 3, so output starts at (1, 1) with no blank line or
// column for index 0. Row 2 holds a value only in its middle column and gives ",TRUE,". Each row
// ends in CR LF, the last one too. The text a,b is quoted only when the comma is the separator.
TEST(DelimitedText, WritesTheUsedRectangleRowByRow) {
    TMapSource source;
    source.Cells[{1, 1}] = Number(8);
    source.Cells[{1, 3}] = Text(u"a,b");
    source.Cells[{2, 2}] = Boolean(true);
    EXPECT_EQ(WriteDelimitedText(source, u','), "8,,\"a,b\"\r\n,TRUE,\r\n");
    EXPECT_EQ(WriteDelimitedText(source, u';'), "8;;a,b\r\n;TRUE;\r\n");
    EXPECT_EQ(WriteDelimitedText(source, u'\t'), "8\t\ta,b\r\n\tTRUE\t\r\n");
}

TEST(DelimitedText, EmptySheetWritesNothing) { EXPECT_EQ(WriteDelimitedText(TMapSource{}, u','), ""); }

TEST(DelimitedText, FieldsAreQuotedOnlyWhereNeeded) {
    // A quote inside a field is doubled, and line breaks are kept as they are within the quotes. A
    // leading space also calls for quotes, but a semicolon doesn't while the separator is a comma.
    // The last text holds a surrogate pair, which has to come out as one four-byte UTF-8 sequence.
    const std::pair<TSheetValue, const char*> cases[] = {
        {Number(0.1), "0.1"},
        {Number(-0.0), "0"},
        {Boolean(false), "FALSE"},
        {Text(u"plain"), "plain"},
        {Text(u"say \"hi\""), "\"say \"\"hi\"\"\""},
        {Text(u"two\nlines"), "\"two\nlines\""},
        {Text(u"lone\rCR"), "\"lone\rCR\""},
        {Text(u"CR LF\r\n"), "\"CR LF\r\n\""},
        {Text(u" padded"), "\" padded\""},
        {Text(u"semi;colon"), "semi;colon"},
        {Text(u"Ol\u00E1 \u20AC \U0001F600"), "Ol\xC3\xA1 \xE2\x82\xAC \xF0\x9F\x98\x80"},
        {TSheetValue{}, ""},
    };
    for (const auto& [value, expected] : cases) {
        std::string out;
        // The function appends, so each case starts with a fresh string.
        AppendDelimitedField(out, value, u',');
        EXPECT_EQ(out, expected);
    }
}

// The fewest digits that read back, laid out as ECMAScript's Number::toString does: positionally from
// 1e-6 up to below 1e21, in the exponent form (with at least two exponent digits) beyond.
TEST(DelimitedText, NumbersArePositionalFromAMillionthToBelow1e21) {
    // Some literals are not doubles themselves: 9007199254740993 is 2^53 + 1 and rounds to the
    // even neighbour ending in 2. In 123456789012345678 the shortest digits end after 17 places,
    // and a zero fills the last one.
    const std::pair<double, const char*> cases[] = {
        {5e6, "5000000"},
        {1e5, "100000"},
        {1234560, "1234560"},
        {1e-4, "0.0001"},
        {2.5e-5, "0.000025"},
        {1e-6, "0.000001"},                       // the smallest positional power of ten
        {1.0000000000000002e-6, "0.0000010000000000000002"},
        {1.5e-6, "0.0000015"},
        {1.2345678901234567e-6, "0.0000012345678901234567"},
        {9.999999999999997e-7, "9.999999999999997e-07"},  // the last double below a millionth
        {1e-7, "1e-07"},
        {1.5e-7, "1.5e-07"},
        {1e-10, "1e-10"},
        {1e-100, "1e-100"},
        {0.1 + 0.2, "0.30000000000000004"},
        {1.0 / 3, "0.3333333333333333"},
        {123.456, "123.456"},
        {1e15, "1000000000000000"},
        {9007199254740993.0, "9007199254740992"},
        {123456789012345678.0, "123456789012345680"},
        {1e20, "100000000000000000000"},
        {123456789012345680000.0, "123456789012345680000"},
        {999999999999999868928.0, "999999999999999900000"},  // the last double below 1e21
        {1e21, "1e+21"},
        {1.5e21, "1.5e+21"},
        {6.02214076e23, "6.02214076e+23"},
        {1e100, "1e+100"},
        {5e-324, "5e-324"},
        {2.2250738585072014e-308, "2.2250738585072014e-308"},
        {1.7976931348623157e308, "1.7976931348623157e+308"},
    };
    for (const auto& [number, text] : cases) {
        for (const bool negative : {false, true}) {
            std::string field;
            AppendDelimitedField(field, Number(negative ? -number : number), u',');
            EXPECT_EQ(field, (negative ? "-" : "") + std::string(text)) << number;
        }
    }
    // Zero is kept out of the table above, whose loop expects a minus sign for each negated
    // number. Negative zero is written without one.
    for (const double number : {0.0, -0.0}) {
        std::string field;
        AppendDelimitedField(field, Number(number), u',');
        EXPECT_EQ(field, "0");
    }
}

// ECMAScript's layout of the shortest digits to_chars finds (its exponent form without a precision),
// made here apart from the writer and its quicker ways.
std::string ReferenceNumberText(double value) {
    // NaN and the infinities have no number text, so the field is expected to be empty.
    if (!std::isfinite(value)) return "";
    if (value == 0) return "0";
    char buffer[64];
    // Without a precision, to_chars gives the fewest digits that read back to the same double,
    // such as 1.23456e+02 for 123.456. It writes no terminating null, so the string is built up to
    // the returned end pointer.
    std::string text(buffer, std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific).ptr);
    std::string sign;
    if (text[0] == '-') {
        sign = "-";
        text.erase(0, 1);
    }
    const std::size_t e = text.find('e');
    std::string digits = text.substr(0, e);
    // A single digit, as in 1e+21, comes without a point, and then there is nothing to remove.
    if (digits.size() > 1) digits.erase(1, 1);  // the point
    const int k = static_cast<int>(digits.size());
    // For 1.23456e+02 the digits are 123456, k is 6 and n is 3, which puts the point after the
    // third digit: 123.456.
    const int n = std::stoi(text.substr(e + 1)) + 1;  // the number is 0.digits times 10^n
    // A whole number, filled up with zeros: 1234560 has k = 6 and n = 7 and gets one zero. 1e20
    // has n = 21 and is the last power of ten written this way.
    if (k <= n && n <= 21) return sign + digits + std::string(static_cast<std::size_t>(n - k), '0');
    if (0 < n && n <= 21) return sign + digits.substr(0, static_cast<std::size_t>(n)) + "." + digits.substr(static_cast<std::size_t>(n));
    // For 2.5e-5 the digits are 25 and n is -4, so four zeros follow the point: 0.000025. 1e-6 has
    // n = -5 and still fits, while 1e-7 has n = -6 and goes on to the exponent form.
    if (-6 < n && n <= 0) return sign + "0." + std::string(static_cast<std::size_t>(-n), '0') + digits;
    char exponent[16];
    // The scientific exponent is n - 1, padded to two digits: 1e-7 becomes 1e-07, while 5e-324
    // keeps its three.
    std::snprintf(exponent, sizeof exponent, "e%c%02d", n - 1 < 0 ? '-' : '+', std::abs(n - 1));
    return sign + digits.substr(0, 1) + (k > 1 ? "." + digits.substr(1) : "") + exponent;
}

// Every way the writer takes (thousandths from 1 to 1e9, short decimals, the general one) against the
// reference, on the edges of each and on random doubles of every magnitude; each text reads back exactly.
TEST(DelimitedText, NumbersAreWrittenAsTheReferenceLaysOutTheShortestDigits) {
    std::vector<double> numbers = {0.5, 12.5, 1e6, 1e-4, 1e-5, 1.5e-5, 0.3, 0.1 + 0.2, 1.0 / 3, 100, 1e15, 1e15 - 1,
                                   999999999999999.9, 123456789012345.6, 0.000123, 5e-324, 1.7976931348623157e308,
                                   2024.75, 45356, 1e21, 1e22, 1e23, 6.02214076e23, 65535.99, 4294967296.5,
                                   1, 1.001, 9.999, 10, 1234567, 1234560, 999999999999999.0, 99999999999999.99,
                                   99999999999999.999, 0.1 * 3 * 100, 29.999999999999996, 1.0000000000000002,
                                   1e14 + 0.125, 4503599627370495.5, 9007199254740993.0, 12345678.901,
                                   999999999.999, 999999999.5, 1e9 - 0.0005, 999999999.9996, 123456789.125, 0.999, 2.675, 1.005,
                                   10.01, 1.0005, 4.35, 8.1 + 0.2, 2.0000000000000004, 1.9999999999999998, 1234.5675,
                                   123456789012345680000.0, 2.2250738585072014e-308, 4.9406564584124654e-320};
    // Powers of ten and their neighbours, where the layout changes and where each way begins and ends.
    for (int p = -25; p <= 25; ++p) {
        const double power = std::pow(10.0, p);
        // The doubles directly below and above a power of ten can need another digit count or
        // layout than the power itself, as with 1e-6 and 1e21.
        for (const double number : {power, std::nextafter(power, 0.0), std::nextafter(power, 2 * power), 1.5 * power,
                                    9.999 * power, 1.2345678901234567 * power})
            numbers.push_back(number);
    }
    // The fixed seed gives the same random sequence on each run, so a failure can be repeated.
    std::mt19937_64 random(20261217);
    for (int i = 0; i < 20000; ++i) {
        numbers.push_back(std::bit_cast<double>(random()));  // any magnitude, NaN and infinities among them
        // Below 2e15, and so under 2^53: the integer converts to double exactly.
        const auto whole = static_cast<double>(random() % 2000000000000000ull);
        numbers.push_back(whole / std::pow(10.0, static_cast<int>(random() % 19)));  // decimals of every scale
        numbers.push_back(whole * std::pow(10.0, static_cast<int>(random() % 10)));  // whole numbers to 1e25
        // The remainder becomes signed before the subtraction, which would wrap round in unsigned
        // arithmetic. The results are hundredths from -10000 to 10000.
        numbers.push_back(static_cast<double>(static_cast<std::int64_t>(random() % 2000001) - 1000000) / 100);
        // Numbers ending in .5, up to 399999.5; the next line adds multiples of ten, whose
        // trailing zeros have to be kept.
        numbers.push_back(static_cast<double>(i) * 20 + static_cast<double>(i % 20) + 0.5);
        numbers.push_back(static_cast<double>(i) * 10);
        numbers.push_back(static_cast<double>(random() % 10000000) * std::pow(10.0, -static_cast<int>(random() % 12) - 1));
    }
    for (const double number : numbers) {
        for (const double value : {number, -number}) {
            std::string field;
            AppendDelimitedField(field, Number(value), u',');
            // The message prints the bit pattern, which identifies the double exactly, even a NaN.
            // The assertion is fatal, so the first mismatch ends the test instead of flooding the
            // log.
            ASSERT_EQ(field, ReferenceNumberText(value)) << std::bit_cast<std::uint64_t>(value);
            // Fields of NaN and the infinities are empty, so there is nothing to parse back.
            if (!std::isfinite(value)) continue;
            double back = 0;
            const auto read = std::from_chars(field.data(), field.data() + field.size(), back);
            // The end pointer has to reach the end of the field, or a number followed by stray
            // characters would pass.
            ASSERT_TRUE(read.ec == std::errc{} && read.ptr == field.data() + field.size()) << field;
            // Compares by value, so negative zero, written as 0, still counts as read back.
            ASSERT_EQ(back, value) << field;
        }
    }
}

}  // namespace
}  // namespace kalo::xls
