#include "base/locale_settings.h"

#include "kalo/utf_text.h"

#include <langinfo.h>
#include <locale.h>

#include <cctype>
#include <cstring>
#include <optional>
#include <string_view>

namespace kalo {

namespace {

std::optional<TLocaleSettings>& Cache() {
    static std::optional<TLocaleSettings> cache;
    return cache;
}

// "%d/%m/%Y" -> "dd/MM/yyyy"; also yields the first separator between fields.
std::u16string DateFormatFromPosix(std::string_view posix, char16_t& separator) {
    std::u16string out;
    bool separatorSeen = false;
    for (std::size_t i = 0; i < posix.size(); ++i) {
        if (posix[i] == '%' && i + 1 < posix.size()) {
            switch (posix[++i]) {
                case 'd': out += u"dd"; break;
                case 'e': out += u"d"; break;
                case 'D': out += u"MM/dd/yy"; separator = u'/'; separatorSeen = true; break;
                case 'F': out += u"yyyy-MM-dd"; separator = u'-'; separatorSeen = true; break;
                case 'm': out += u"MM"; break;
                case 'y': out += u"yy"; break;
                case 'Y': out += u"yyyy"; break;
                case 'b': case 'h': out += u"MMM"; break;
                case 'B': out += u"MMMM"; break;
                default: break;
            }
        } else {
            // Literal text may be any UTF-8 ("%Y\xEB\x85\x84 ..."): take the whole run at once.
            std::size_t end = i;
            while (end < posix.size() && posix[end] != '%') ++end;
            const std::u16string literal = Utf8ToUtf16(posix.substr(i, end - i));
            if (!separatorSeen && !out.empty() && !literal.empty()) {
                separator = literal[0];
                separatorSeen = true;
            }
            out += literal;
            i = end - 1;
        }
    }
    return out;
}

// "%H:%M:%S" -> "HH:mm"; "%I:%M:%S %p" -> "h:mm AMPM". Seconds are dropped: a short time format.
std::u16string TimeFormatFromPosix(std::string_view posix, char16_t& separator) {
    const bool twelveHour = posix.find("%I") != std::string_view::npos || posix.find("%l") != std::string_view::npos;
    if (posix.find("%r") != std::string_view::npos) return u"h:mm AMPM";
    for (std::size_t i = 0; i + 2 < posix.size(); ++i)
        if (posix[i] == '%' && (posix[i + 1] == 'H' || posix[i + 1] == 'I' || posix[i + 1] == 'l') &&
            posix[i + 2] != '%') {
            // Only punctuation separates; a word after the hour ("%H\xEC\x8B\x9C") leaves ":".
            const char c = posix[i + 2];
            if (c > ' ' && c < 0x7F && !std::isalnum(static_cast<unsigned char>(c))) separator = static_cast<char16_t>(c);
        }
    std::u16string out = twelveHour ? u"h" : u"HH";
    out += separator;
    out += u"mm";
    if (twelveHour) out += u" AMPM";
    return out;
}

// Maps the POSIX sign and symbol positions onto the 16 negative placements.
int NegCurrFormatFromPosix(bool symbolFirst, bool spaced, int signPosition) {
    if (symbolFirst) {
        switch (signPosition) {
            case 0: return spaced ? 14 : 0;   // ($ 1)
            case 1: return spaced ? 9 : 1;    // -$ 1
            case 2: return spaced ? 11 : 3;   // $ 1-
            case 3: return spaced ? 9 : 1;    // -$ 1: the sign just before the symbol
            default: return spaced ? 12 : 2;  // $ -1: the sign just after the symbol
        }
    }
    switch (signPosition) {
        case 0: return spaced ? 15 : 4;   // (1 $)
        case 1: return spaced ? 8 : 5;    // -1 $
        case 2: return spaced ? 10 : 7;   // 1 $-
        case 3: return spaced ? 13 : 6;   // 1- $ ... the sign before the symbol
        default: return spaced ? 10 : 7;  // 1 $-
    }
}

}  // namespace

TLocaleSettings LocaleSettingsFromPosix(const TPosixLocaleConventions& conventions) {
    TLocaleSettings settings;
    const std::u16string decimal = Utf8ToUtf16(conventions.DecimalPoint);
    if (decimal.size() == 1) settings.DecimalSeparator = decimal[0];
    const std::u16string thousands = Utf8ToUtf16(conventions.ThousandsSeparator);
    settings.ThousandSeparator = thousands.size() == 1 ? thousands[0] : char16_t{0};
    // A no-break space grouping is typed as a plain blank far more often than not.
    if (settings.ThousandSeparator == u'\u00A0' || settings.ThousandSeparator == u'\u202F')
        settings.ThousandSeparator = u' ';

    const std::u16string currency = Utf8ToUtf16(conventions.CurrencySymbol);
    if (!currency.empty()) settings.CurrencyString = currency;
    if (conventions.FracDigits >= 0 && conventions.FracDigits <= 9) settings.CurrencyDecimals = conventions.FracDigits;
    // Fields a locale leaves unset (CHAR_MAX) keep the defaults.
    if (conventions.PositiveSymbolPrecedes == 0 || conventions.PositiveSymbolPrecedes == 1) {
        const bool symbolFirst = conventions.PositiveSymbolPrecedes == 1;
        const bool spaced = conventions.PositiveSeparatedBySpace == 1;
        settings.CurrencyFormat = symbolFirst ? (spaced ? 2 : 0) : (spaced ? 3 : 1);
    }
    if ((conventions.NegativeSymbolPrecedes == 0 || conventions.NegativeSymbolPrecedes == 1) &&
        conventions.NegativeSignPosition >= 0 && conventions.NegativeSignPosition <= 4)
        settings.NegCurrFormat = NegCurrFormatFromPosix(conventions.NegativeSymbolPrecedes == 1,
                                                        conventions.NegativeSeparatedBySpace == 1,
                                                        conventions.NegativeSignPosition);

    char16_t dateSeparator = settings.DateSeparator;
    const std::u16string date = DateFormatFromPosix(conventions.DateFormat, dateSeparator);
    if (!date.empty()) {
        settings.ShortDateFormat = date;
        settings.DateSeparator = dateSeparator;
    }
    char16_t timeSeparator = settings.TimeSeparator;
    if (!conventions.TimeFormat.empty()) {
        settings.ShortTimeFormat = TimeFormatFromPosix(conventions.TimeFormat, timeSeparator);
        settings.TimeSeparator = timeSeparator;
    }
    return settings;
}

TLocaleSettings ReadLocaleSettings(const char* localeName) {
    locale_t locale = newlocale(LC_ALL_MASK, localeName, static_cast<locale_t>(nullptr));
    if (!locale) return TLocaleSettings{};

    // The C locale defines no grouping, currency or day order worth following.
    const std::string_view language = nl_langinfo_l(_NL_IDENTIFICATION_LANGUAGE, locale);
    if (language.empty()) {
        freelocale(locale);
        return TLocaleSettings{};
    }
    const auto number = [locale](nl_item item) { return static_cast<int>(*nl_langinfo_l(item, locale)); };
    TPosixLocaleConventions conventions;
    conventions.DecimalPoint = nl_langinfo_l(RADIXCHAR, locale);
    conventions.ThousandsSeparator = nl_langinfo_l(THOUSEP, locale);
    conventions.CurrencySymbol = nl_langinfo_l(__CURRENCY_SYMBOL, locale);
    conventions.FracDigits = number(__FRAC_DIGITS);
    conventions.PositiveSymbolPrecedes = number(__P_CS_PRECEDES);
    conventions.PositiveSeparatedBySpace = number(__P_SEP_BY_SPACE);
    conventions.NegativeSymbolPrecedes = number(__N_CS_PRECEDES);
    conventions.NegativeSeparatedBySpace = number(__N_SEP_BY_SPACE);
    conventions.NegativeSignPosition = number(__N_SIGN_POSN);
    conventions.DateFormat = nl_langinfo_l(D_FMT, locale);
    conventions.TimeFormat = nl_langinfo_l(T_FMT, locale);
    freelocale(locale);
    return LocaleSettingsFromPosix(conventions);
}

const TLocaleSettings& GetLocaleSettings() {
    // Read on first use, once: a static's initialisation is safe when threads race to it, so that
    // workbook objects used on separate threads need no lock of their own.
    [[maybe_unused]] static const bool read = [] {
        auto& cache = Cache();
        if (!cache) cache = ReadLocaleSettings("");
        return true;
    }();
    return *Cache();
}

void SetLocaleSettings(const TLocaleSettings& settings) { Cache() = settings; }

}  // namespace kalo
