#include <gtest/gtest.h>

#include <map>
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

}  // namespace
}  // namespace kalo::xls
