#pragma once
// The locale conventions the workbook engine follows when it turns cell text into values and when it
// derives the locale's built-in date formats. Read once from the process locale on first use and
// kept for the life of the process; tests replace them with SetLocaleSettings.

#include <string>

namespace kalo {

struct TLocaleSettings {
    char16_t DecimalSeparator = u'.';
    char16_t ThousandSeparator = u',';  // 0 when the locale groups no digits
    std::u16string CurrencyString = u"$";
    int CurrencyFormat = 0;   // 0: $1, 1: 1$, 2: $ 1, 3: 1 $
    int CurrencyDecimals = 2;
    int NegCurrFormat = 0;    // the 16 negative placements, 0 = ($1) ... 15 = (1 $)
    std::u16string ShortDateFormat = u"M/d/yyyy";
    std::u16string ShortTimeFormat = u"h:mm AMPM";
    char16_t DateSeparator = u'/';
    char16_t TimeSeparator = u':';
};

// The cached settings; the first call reads them from the process locale (the environment's
// LC_* variables), without touching the C library's global locale.
const TLocaleSettings& GetLocaleSettings();

// Replaces the cached settings (tests, or a caller that wants fixed conventions).
void SetLocaleSettings(const TLocaleSettings& settings);

// What a POSIX locale says, as nl_langinfo gives it (UTF-8 texts, the monetary fields as numbers;
// a field the locale leaves unset is CHAR_MAX, as the C library has it).
struct TPosixLocaleConventions {
    std::string DecimalPoint;
    std::string ThousandsSeparator;
    std::string CurrencySymbol;
    int FracDigits = 127;
    int PositiveSymbolPrecedes = 127;
    int PositiveSeparatedBySpace = 127;
    int NegativeSymbolPrecedes = 127;
    int NegativeSeparatedBySpace = 127;
    int NegativeSignPosition = 127;
    std::string DateFormat;  // D_FMT, "%d/%m/%Y"
    std::string TimeFormat;  // T_FMT, "%H:%M:%S"
};

// Maps a POSIX locale's conventions onto ours: "%d/%m/%Y" becomes "dd/MM/yyyy", the sign and symbol
// positions become one of the 16 negative placements, and so on.
TLocaleSettings LocaleSettingsFromPosix(const TPosixLocaleConventions& conventions);

// Reads the conventions of the named locale ("" for the environment's); the defaults above stand in
// for whatever the locale does not define, and for the "C" and "POSIX" locales as a whole.
TLocaleSettings ReadLocaleSettings(const char* localeName = "");

}  // namespace kalo
