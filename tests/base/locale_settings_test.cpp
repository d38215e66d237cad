#include <gtest/gtest.h>

#include <string>

#include "base/locale_settings.h"

namespace kalo {
namespace {

struct TPosixCase {
    const char* Name;
    TPosixLocaleConventions Conventions;
    char16_t DecimalSeparator;
    char16_t ThousandSeparator;
    std::u16string CurrencyString;
    int CurrencyFormat;
    int NegCurrFormat;
    std::u16string ShortDateFormat;
    char16_t DateSeparator;
    std::u16string ShortTimeFormat;
};

class PosixConventions : public ::testing::TestWithParam<TPosixCase> {};

TEST_P(PosixConventions, MapOntoOurSettings) {
    const TPosixCase& c = GetParam();
    const TLocaleSettings settings = LocaleSettingsFromPosix(c.Conventions);
    EXPECT_EQ(settings.DecimalSeparator, c.DecimalSeparator);
    EXPECT_EQ(settings.ThousandSeparator, c.ThousandSeparator);
    EXPECT_TRUE(settings.CurrencyString == c.CurrencyString);
    EXPECT_EQ(settings.CurrencyDecimals, 2);
    EXPECT_EQ(settings.CurrencyFormat, c.CurrencyFormat);
    EXPECT_EQ(settings.NegCurrFormat, c.NegCurrFormat);
    EXPECT_TRUE(settings.ShortDateFormat == c.ShortDateFormat);
    EXPECT_EQ(settings.DateSeparator, c.DateSeparator);
    EXPECT_TRUE(settings.ShortTimeFormat == c.ShortTimeFormat);
    EXPECT_EQ(settings.TimeSeparator, u':');
}

// Field values as glibc's locale data has them.
INSTANTIATE_TEST_SUITE_P(
    Locales, PosixConventions,
    ::testing::Values(
        TPosixCase{"UnitedStates", {".", ",", "$", 2, 1, 0, 1, 0, 1, "%m/%d/%Y", "%r"},
                   u'.', u',', u"$", 0, 1, u"MM/dd/yyyy", u'/', u"h:mm AMPM"},
        TPosixCase{"Germany", {",", ".", "\xE2\x82\xAC", 2, 0, 1, 0, 1, 1, "%d.%m.%Y", "%T"},
                   u',', u'.', u"\u20AC", 3, 8, u"dd.MM.yyyy", u'.', u"HH:mm"},
        TPosixCase{"Brazil", {",", ".", "R$", 2, 1, 1, 1, 1, 1, "%d/%m/%Y", "%H:%M:%S"},
                   u',', u'.', u"R$", 2, 9, u"dd/MM/yyyy", u'/', u"HH:mm"},
        TPosixCase{"France", {",", "\xE2\x80\xAF", "\xE2\x82\xAC", 2, 0, 1, 0, 1, 1, "%d/%m/%Y", "%H:%M:%S"},
                   u',', u' ', u"\u20AC", 3, 8, u"dd/MM/yyyy", u'/', u"HH:mm"},
        TPosixCase{"Korea", {".", ",", "\xE2\x82\xA9", 2, 1, 0, 1, 0, 4, "%Y\xEB\x85\x84 %m\xEC\x9B\x94 %d\xEC\x9D\xBC",
                             "%H\xEC\x8B\x9C %M\xEB\xB6\x84 %S\xEC\xB4\x88"},
                   u'.', u',', u"\u20A9", 0, 2, u"yyyy\uB144 MM\uC6D4 dd\uC77C", u'\uB144', u"HH:mm"},
        TPosixCase{"Iso", {".", "", "", 127, 127, 127, 127, 127, 127, "%F", "%T"},
                   u'.', 0, u"$", 0, 0, u"yyyy-MM-dd", u'-', u"HH:mm"}),
    [](const auto& info) { return std::string(info.param.Name); });

TEST(LocaleSettings, CAndUnknownLocalesGiveTheDefaults) {
    const TLocaleSettings defaults;
    for (const char* name : {"C", "POSIX", "xx_NOWHERE.UTF-8"}) {
        const TLocaleSettings settings = ReadLocaleSettings(name);
        EXPECT_EQ(settings.DecimalSeparator, defaults.DecimalSeparator) << name;
        EXPECT_EQ(settings.ThousandSeparator, defaults.ThousandSeparator) << name;
        EXPECT_TRUE(settings.CurrencyString == defaults.CurrencyString) << name;
        EXPECT_TRUE(settings.ShortDateFormat == defaults.ShortDateFormat) << name;
    }
}

TEST(LocaleSettings, SetReplacesTheCachedSettings) {
    const TLocaleSettings before = GetLocaleSettings();
    TLocaleSettings comma;
    comma.DecimalSeparator = u',';
    SetLocaleSettings(comma);
    EXPECT_EQ(GetLocaleSettings().DecimalSeparator, u',');
    SetLocaleSettings(before);
    EXPECT_EQ(GetLocaleSettings().DecimalSeparator, before.DecimalSeparator);
}

}  // namespace
}  // namespace kalo
