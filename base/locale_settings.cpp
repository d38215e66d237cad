#include "base/locale_settings.h"

#include <langinfo.h>
#include <locale.h>

#include <cstring>
#include <optional>
#include <string_view>

namespace kalo {

namespace {

std::optional<TLocaleSettings>& Cache() {
    static std::optional<TLocaleSettings> cache;
    return cache;
}

// Decodes UTF-8 text from the C library into UTF-16 code units.
std::u16string Utf16(std::string_view text) {
    std::u16string out;
    for (std::size_t i = 0; i < text.size();) {
        const auto lead = static_cast<unsigned char>(text[i]);
        char32_t code = lead;
        std::size_t length = 1;
        if (lead >= 0xF0) {
            code = lead & 0x07u;
            length = 4;
        } else if (lead >= 0xE0) {
            code = lead & 0x0Fu;
            length = 3;
        } else if (lead >= 0xC0) {
            code = lead & 0x1Fu;
            length = 2;
        }
        if (i + length > text.size()) break;
        for (std::size_t k = 1; k < length; ++k) code = (code << 6) | (static_cast<unsigned char>(text[i + k]) & 0x3Fu);
        if (code >= 0x10000) {
            code -= 0x10000;
            out += static_cast<char16_t>(0xD800 + (code >> 10));
            out += static_cast<char16_t>(0xDC00 + (code & 0x3FF));
        } else {
            out += static_cast<char16_t>(code);
        }
        i += length;
    }
    return out;
}

// "%d/%m/%Y" -> "dd/MM/yyyy"; also yields the first separator between fields.
std::u16string DateFormatFromPosix(std::string_view posix, char16_t& separator) {
    std::u16string out;
    bool separatorSeen = false;
    for (std::size_t i = 0; i < posix.size(); ++i) {
        if (posix[i] == '%' && i + 1 < posix.size()) {
            switch (posix[++i]) {
                case 'd': case 'e': out += u"dd"; break;
                case 'm': out += u"MM"; break;
                case 'y': out += u"yy"; break;
                case 'Y': out += u"yyyy"; break;
                case 'b': case 'h': out += u"MMM"; break;
                case 'B': out += u"MMMM"; break;
                default: break;
            }
        } else {
            const char16_t c = static_cast<unsigned char>(posix[i]);
            if (!separatorSeen && !out.empty()) {
                separator = c;
                separatorSeen = true;
            }
            out += c;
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
            posix[i + 2] != '%')
            separator = static_cast<unsigned char>(posix[i + 2]);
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

TLocaleSettings ReadLocaleSettings(const char* localeName) {
    TLocaleSettings settings;
    locale_t locale = newlocale(LC_ALL_MASK, localeName, static_cast<locale_t>(nullptr));
    if (!locale) return settings;

    // The C locale defines no grouping, currency or day order worth following.
    const std::string_view language = nl_langinfo_l(_NL_IDENTIFICATION_LANGUAGE, locale);
    if (!language.empty()) {
        const std::u16string decimal = Utf16(nl_langinfo_l(RADIXCHAR, locale));
        if (decimal.size() == 1) settings.DecimalSeparator = decimal[0];
        const std::u16string thousands = Utf16(nl_langinfo_l(THOUSEP, locale));
        settings.ThousandSeparator = thousands.size() == 1 ? thousands[0] : char16_t{0};
        // A no-break space grouping is typed as a plain blank far more often than not.
        if (settings.ThousandSeparator == u'\u00A0' || settings.ThousandSeparator == u'\u202F')
            settings.ThousandSeparator = u' ';

        const std::u16string currency = Utf16(nl_langinfo_l(__CURRENCY_SYMBOL, locale));
        if (!currency.empty()) settings.CurrencyString = currency;
        const char fracDigits = *nl_langinfo_l(__FRAC_DIGITS, locale);
        if (fracDigits >= 0 && fracDigits <= 9) settings.CurrencyDecimals = fracDigits;
        const bool symbolFirst = *nl_langinfo_l(__P_CS_PRECEDES, locale) == 1;
        const bool spaced = *nl_langinfo_l(__P_SEP_BY_SPACE, locale) == 1;
        settings.CurrencyFormat = symbolFirst ? (spaced ? 2 : 0) : (spaced ? 3 : 1);
        settings.NegCurrFormat = NegCurrFormatFromPosix(*nl_langinfo_l(__N_CS_PRECEDES, locale) == 1,
                                                        *nl_langinfo_l(__N_SEP_BY_SPACE, locale) == 1,
                                                        *nl_langinfo_l(__N_SIGN_POSN, locale));

        char16_t dateSeparator = settings.DateSeparator;
        const std::u16string date = DateFormatFromPosix(nl_langinfo_l(D_FMT, locale), dateSeparator);
        if (!date.empty()) {
            settings.ShortDateFormat = date;
            settings.DateSeparator = dateSeparator;
        }
        char16_t timeSeparator = settings.TimeSeparator;
        settings.ShortTimeFormat = TimeFormatFromPosix(nl_langinfo_l(T_FMT, locale), timeSeparator);
        settings.TimeSeparator = timeSeparator;
    }
    freelocale(locale);
    return settings;
}

const TLocaleSettings& GetLocaleSettings() {
    auto& cache = Cache();
    if (!cache) cache = ReadLocaleSettings("");
    return *cache;
}

void SetLocaleSettings(const TLocaleSettings& settings) { Cache() = settings; }

}  // namespace kalo
