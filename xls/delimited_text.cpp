#include "kalo/delimited_text.h"

#include "kalo/utf_text.h"

#include <charconv>
#include <cmath>
#include <cstdint>

namespace kalo::xls {

namespace {

bool NeedsQuotes(std::u16string_view text, char16_t separator) {
    if (text.empty()) return false;
    if (text.front() == u' ' || text.back() == u' ') return true;
    for (char16_t c : text)
        if (c == separator || c == u'"' || c == u'\r' || c == u'\n') return true;
    return false;
}

constexpr double kPowersOfTen[] = {1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
constexpr char kDigitPairs[] =
    "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
    "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
    "8081828384858687888990919293949596979899";
constexpr std::uint64_t kMaxShortDigits = 999'999'999'999'999;  // 15 digits

// Writes the decimal digits of aValue to end just before aEnd, two a step, in 32 bits where the number
// fits, and returns where they begin.
char* WriteDigitsBefore(char* aEnd, std::uint64_t aValue) {
    const auto write = [&aEnd](auto rest) {
        while (rest >= 100) {
            const auto pair = static_cast<std::size_t>(rest % 100) * 2;
            rest /= 100;
            *--aEnd = kDigitPairs[pair + 1];
            *--aEnd = kDigitPairs[pair];
        }
        if (rest >= 10) {
            *--aEnd = kDigitPairs[static_cast<std::size_t>(rest) * 2 + 1];
            *--aEnd = kDigitPairs[static_cast<std::size_t>(rest) * 2];
        } else {
            *--aEnd = static_cast<char>('0' + rest);
        }
    };
    if (aValue <= 0xFFFFFFFFu)
        write(static_cast<std::uint32_t>(aValue));
    else
        write(aValue);
    return aEnd;
}

// Writes digits / 10^kScale with kScale decimals, the division by a constant the compiler makes cheap.
template <int kScale>
void AppendFixed(std::string& out, std::uint64_t digits, bool negative) {
    constexpr std::uint64_t kDivisor = kScale == 0 ? 1 : kScale == 1 ? 10 : kScale == 2 ? 100 : 1000;
    char text[24];
    char* const end = text + sizeof text;
    char* first = end;
    if constexpr (kScale > 0) {
        auto fraction = static_cast<std::uint32_t>(digits % kDivisor);
        for (int i = 0; i < kScale; ++i) {
            *--first = static_cast<char>('0' + fraction % 10);
            fraction /= 10;
        }
        *--first = '.';
    }
    first = WriteDigitsBefore(first, digits / kDivisor);
    if (negative) *--first = '-';
    out.append(first, static_cast<std::size_t>(end - first));
}

// AppendShortDecimal's way for the commonest numbers, in fewer steps: from 1 to below 1e15 with at most
// three decimals, and not a whole number ending in 0 (which to_chars may write in the exponent form).
// Their fixed form is the shorter: with decimals it ends in a nonzero digit and is never longer than
// the exponent form's digits, point and four characters.
bool AppendCommonDecimal(std::string& out, double value, double magnitude) {
    if (!(magnitude >= 1) || !(magnitude < 1e15)) return false;
    for (int scale = 0; scale <= 3; ++scale) {
        const double scaled = magnitude * kPowersOfTen[scale];
        if (scaled > static_cast<double>(kMaxShortDigits)) return false;
        const auto digits = static_cast<std::uint64_t>(scaled);
        if (static_cast<double>(digits) != scaled) continue;
        // The product was rounded when it does not give the number back, and a last 0 is not the
        // shortest decimal: the general way decides those.
        if (digits % 10 == 0 || static_cast<double>(digits) / kPowersOfTen[scale] != magnitude) return false;
        switch (scale) {
        case 0: AppendFixed<0>(out, digits, value < 0); break;
        case 1: AppendFixed<1>(out, digits, value < 0); break;
        case 2: AppendFixed<2>(out, digits, value < 0); break;
        default: AppendFixed<3>(out, digits, value < 0); break;
        }
        return true;
    }
    return false;
}

// The text std::to_chars gives a double that is a decimal of at most 15 significant digits with at
// most 15 after the point (nearly every number a sheet holds), made without its general algorithm:
// such a number is the one double nearest to that decimal, so the decimal's digits are the shortest
// that read back to it. to_chars then writes the shorter of the fixed and the exponent forms, fixed
// on a tie. False for any other number.
bool AppendShortDecimal(std::string& out, double value) {
    const double magnitude = value < 0 ? -value : value;
    if (AppendCommonDecimal(out, value, magnitude)) return true;
    if (!(magnitude >= 1e-5) || !(magnitude < 1e15)) return false;
    int scale = 0;
    double scaled = magnitude;
    while (scaled != static_cast<double>(static_cast<std::uint64_t>(scaled))) {
        if (++scale > 15) return false;
        scaled = magnitude * kPowersOfTen[scale];
        if (scaled > static_cast<double>(kMaxShortDigits)) return false;
    }
    auto digits = static_cast<std::uint64_t>(scaled);
    while (scale > 0 && digits % 10 == 0) {
        digits /= 10;
        --scale;
    }
    // The product was rounded: it must give the number back when divided, as reading the decimal would.
    if (digits > kMaxShortDigits || static_cast<double>(digits) / kPowersOfTen[scale] != magnitude) return false;

    char digitText[16];
    char* const digitEnd = digitText + sizeof digitText;
    const char* const first = WriteDigitsBefore(digitEnd, digits);
    const int count = static_cast<int>(digitEnd - first);
    // Trailing zeros of a whole number are written by the fixed form but not the exponent form.
    int significant = count;
    if (scale == 0)
        while (significant > 1 && first[significant - 1] == '0') --significant;
    const int exponent = count - 1 - scale;  // of the first digit, from -5 to 14
    const int fixedLength = scale == 0 ? count : (count > scale ? count + 1 : scale + 2);
    const int exponentLength = significant + (significant > 1 ? 1 : 0) + 4;

    char text[40];
    char* at = text;
    if (value < 0) *at++ = '-';
    const auto copy = [&at](const char* from, int n) {
        for (int i = 0; i < n; ++i) *at++ = from[i];
    };
    if (fixedLength <= exponentLength) {
        if (scale == 0) {
            copy(first, count);
        } else if (count > scale) {
            copy(first, count - scale);
            *at++ = '.';
            copy(digitEnd - scale, scale);
        } else {
            *at++ = '0';
            *at++ = '.';
            for (int i = count; i < scale; ++i) *at++ = '0';
            copy(first, count);
        }
    } else {
        *at++ = first[0];
        if (significant > 1) {
            *at++ = '.';
            copy(first + 1, significant - 1);
        }
        const int shown = exponent < 0 ? -exponent : exponent;
        *at++ = 'e';
        *at++ = exponent < 0 ? '-' : '+';
        *at++ = static_cast<char>('0' + shown / 10);
        *at++ = static_cast<char>('0' + shown % 10);
    }
    out.append(text, static_cast<std::size_t>(at - text));
    return true;
}

}  // namespace

void AppendDelimitedField(std::string& out, const TSheetValue& value, char16_t separator) {
    switch (value.Kind) {
        case TSheetValueKind::Empty: break;
        case TSheetValueKind::Number: {
            if (!std::isfinite(value.Number)) break;
            char buffer[32];
            // Negative zero would read back as a text in some readers.
            const double number = value.Number == 0 ? 0.0 : value.Number;
            if (number == 0) {
                out += '0';
                break;
            }
            if (AppendShortDecimal(out, number)) break;
            const auto result = std::to_chars(buffer, buffer + sizeof buffer, number);
            out.append(buffer, result.ptr);
            break;
        }
        case TSheetValueKind::Boolean: out += value.Boolean ? "TRUE" : "FALSE"; break;
        case TSheetValueKind::Text:
            if (!NeedsQuotes(value.Text, separator)) {
                AppendUtf16AsUtf8(out, value.Text);
                break;
            }
            out += '"';
            for (std::size_t start = 0;;) {
                const std::size_t quote = value.Text.find(u'"', start);
                AppendUtf16AsUtf8(out, std::u16string_view(value.Text).substr(start, quote - start));
                if (quote == std::u16string::npos) break;
                out += "\"\"";
                start = quote + 1;
            }
            out += '"';
            break;
    }
}

std::string WriteDelimitedText(const TSheetValueSource& source, char16_t separator) {
    std::string out;
    int firstRow = 0, firstCol = 0, lastRow = -1, lastCol = -1;
    if (!source.UsedRange(firstRow, firstCol, lastRow, lastCol)) return out;
    std::string separatorText;
    AppendUtf16AsUtf8(separatorText, std::u16string_view(&separator, 1));
    for (int row = firstRow; row <= lastRow; ++row) {
        for (int col = firstCol; col <= lastCol; ++col) {
            if (col > firstCol) out += separatorText;
            AppendDelimitedField(out, source.Value(row, col), separator);
        }
        out += "\r\n";
    }
    return out;
}

}  // namespace kalo::xls
