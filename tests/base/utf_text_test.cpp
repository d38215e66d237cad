#include <gtest/gtest.h>

#include <string>

#include "kalo/utf_text.h"

namespace kalo {
namespace {

struct TUtfCase {
    const char* Name;
    std::string Utf8;
    std::u16string Utf16;
};

class UtfText : public ::testing::TestWithParam<TUtfCase> {};

TEST_P(UtfText, ConvertsBothWays) {
    EXPECT_EQ(Utf8ToUtf16(GetParam().Utf8), GetParam().Utf16);
    EXPECT_EQ(Utf16ToUtf8(GetParam().Utf16), GetParam().Utf8);
}

INSTANTIATE_TEST_SUITE_P(
    WellFormed, UtfText,
    ::testing::Values(TUtfCase{"Empty", "", u""}, TUtfCase{"Digits", "62500", u"62500"},
                      TUtfCase{"TwoByte", "Velmora Quadrados M\xC3\xA1gicos", u"Velmora Quadrados M\u00E1gicos"},
                      TUtfCase{"ThreeByte", "12\xE2\x82\xAC", u"12\u20AC"},
                      TUtfCase{"FourByteAfterAscii", "a\xF0\x9F\x98\x80z", u"a\U0001F600z"}),
    [](const auto& info) { return info.param.Name; });

TEST(UtfText, MalformedUtf8BecomesOneReplacementPerOffendingByte) {
    EXPECT_EQ(Utf8ToUtf16("ab\xFF" "c"), u"ab\uFFFDc");
    EXPECT_EQ(Utf8ToUtf16("1\xC3"), u"1\uFFFD");                  // cut short
    EXPECT_EQ(Utf8ToUtf16("\xC0\xAF"), u"\uFFFD\uFFFD");          // overlong
    EXPECT_EQ(Utf8ToUtf16("\xED\xA0\x80"), u"\uFFFD\uFFFD\uFFFD");  // an encoded surrogate
}

TEST(UtfText, AppendingKeepsWhatIsThere) {
    std::u16string text = u"x";
    AppendUtf8AsUtf16(text, "12");
    AppendUtf8AsUtf16(text, "\xC3\xA1");
    EXPECT_EQ(text, u"x12\u00E1");
    std::string utf8 = "y";
    AppendUtf16AsUtf8(utf8, u"\u00E1");
    EXPECT_EQ(utf8, "y\xC3\xA1");
}

TEST(UtfText, UnpairedSurrogatesBecomeReplacementCharacters) {
    EXPECT_EQ(Utf16ToUtf8(std::u16string(1, char16_t{0xD800}) + u"a"), "\xEF\xBF\xBD" "a");
    EXPECT_EQ(Utf16ToUtf8(u"a" + std::u16string(1, char16_t{0xDC00})), "a\xEF\xBF\xBD");
}

}  // namespace
}  // namespace kalo
