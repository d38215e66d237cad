#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <charconv>
#include <map>
#include <random>
#include <string>
#include <vector>
#include <utility>

#include "kalo/delimited_text.h"

namespace kalo::xls {
namespace {

class TMapSource : public TSheetValueSource {
public:
    std::map<std::pair<int, int>, TSheetValue> Cells;

    bool UsedRange(int& firstRow, int& firstCol, int& lastRow, int& lastCol) const override {
        if (Cells.empty()) return false;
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
        const auto found = Cells.find({row, col});
        return found == Cells.end() ? TSheetValue{} : found->second;
    }
};

TSheetValue Number(double value) { return {TSheetValueKind::Number, value, false, {}}; }
TSheetValue Boolean(bool value) { return {TSheetValueKind::Boolean, 0, value, {}}; }
TSheetValue Text(std::u16string text) { return {TSheetValueKind::Text, 0, false, std::move(text)}; }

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
    const std::pair<TSheetValue, const char*> cases[] = {
        {Number(0.1), "0.1"},
        {Number(-0.0), "0"},
        {Number(1e21), "1e+21"},
        {Number(123456789012345678.0), "123456789012345680"},
        {Number(1.0 / 3), "0.3333333333333333"},
        {Boolean(false), "FALSE"},
        {Text(u"plain"), "plain"},
        {Text(u"say \"hi\""), "\"say \"\"hi\"\"\""},
        {Text(u"two\nlines"), "\"two\nlines\""},
        {Text(u" padded"), "\" padded\""},
        {Text(u"semi;colon"), "semi;colon"},
        {Text(u"Ol\u00E1 \u20AC \U0001F600"), "Ol\xC3\xA1 \xE2\x82\xAC \xF0\x9F\x98\x80"},
        {TSheetValue{}, ""},
    };
    for (const auto& [value, expected] : cases) {
        std::string out;
        AppendDelimitedField(out, value, u',');
        EXPECT_EQ(out, expected);
    }
}

// Numbers are written as std::to_chars writes them (shortest round trip, fixed or exponent form,
// whichever is shorter); the short decimals nearly every sheet holds take a quicker way there.
TEST(DelimitedText, NumbersAreWrittenAsToCharsWritesThem) {
    std::vector<double> numbers = {0.5, 12.5, 1e6, 1e-4, 1e-5, 1.5e-5, 0.3, 0.1 + 0.2, 1.0 / 3, 100, 1e15, 1e15 - 1,
                                   999999999999999.9, 123456789012345.6, 0.000123, 5e-324, 1.7976931348623157e308,
                                   2024.75, 45356, 1e21, 1e22, 1e23, 6.02214076e23, 65535.99, 4294967296.5,
                                   1, 1.001, 9.999, 10, 1234567, 1234560, 999999999999999.0, 99999999999999.99,
                                   99999999999999.999, 0.1 * 3 * 100, 29.999999999999996, 1.0000000000000002,
                                   1e14 + 0.125, 4503599627370495.5, 9007199254740993.0, 12345678.901,
                                   999999999.999, 999999999.5, 1e9 - 0.0005, 999999999.9996, 123456789.125, 0.999, 2.675, 1.005,
                                   10.01, 1.0005, 4.35, 8.1 + 0.2, 2.0000000000000004, 1.9999999999999998, 1234.5675};
    for (int p = -25; p <= 25; ++p) numbers.push_back(std::pow(10.0, p));
    std::mt19937_64 random(20261217);
    for (int i = 0; i < 20000; ++i) {
        numbers.push_back(std::bit_cast<double>(random()));  // any magnitude, NaN and infinities among them
        const auto whole = static_cast<double>(random() % 2000000000000000ull);
        numbers.push_back(whole / std::pow(10.0, static_cast<int>(random() % 19)));  // decimals of every scale
        numbers.push_back(static_cast<double>(static_cast<std::int64_t>(random() % 2000001) - 1000000) / 100);
        numbers.push_back(static_cast<double>(i) * 20 + static_cast<double>(i % 20) + 0.5);
    }
    for (const double number : numbers) {
        for (const double value : {number, -number}) {
            std::string field;
            AppendDelimitedField(field, TSheetValue{TSheetValueKind::Number, value, false, {}}, u',');
            std::string expected;
            if (std::isfinite(value)) {
                char buffer[32];
                expected.assign(buffer, std::to_chars(buffer, buffer + sizeof buffer, value == 0 ? 0.0 : value).ptr);
            }
            ASSERT_EQ(field, expected) << std::bit_cast<std::uint64_t>(value);
        }
    }
}

}  // namespace
}  // namespace kalo::xls
