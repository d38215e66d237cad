#include "kalo/delimited_text.h"

#include "kalo/utf_text.h"

#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>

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

// Writes the decimal digits of aValue to end just before aEnd, two a step, and returns where they begin.
template <class TUnsigned>
char* WriteDigitsOf(char* aEnd, TUnsigned aValue) {
    while (aValue >= 100) {
        const auto pair = static_cast<std::size_t>(aValue % 100) * 2;
        aValue /= 100;
        *--aEnd = kDigitPairs[pair + 1];
        *--aEnd = kDigitPairs[pair];
    }
    if (aValue >= 10) {
        *--aEnd = kDigitPairs[static_cast<std::size_t>(aValue) * 2 + 1];
        *--aEnd = kDigitPairs[static_cast<std::size_t>(aValue) * 2];
    } else {
        *--aEnd = static_cast<char>('0' + aValue);
    }
    return aEnd;
}

// The same in 32 bits where the number fits.
char* WriteDigitsBefore(char* aEnd, std::uint64_t aValue) {
    if (aValue <= 0xFFFFFFFFu) return WriteDigitsOf(aEnd, static_cast<std::uint32_t>(aValue));
    return WriteDigitsOf(aEnd, aValue);
}

constexpr std::uint32_t kWholePowersOfTen[] = {1, 10, 100, 1000, 10000, 100000, 1000000, 10000000, 100000000, 1000000000};

// Writes the digits of aValue at aOut and returns their end; the first eight characters from aOut may
// be written whatever the number of digits.
char* WriteWhole(char* aOut, std::uint32_t aValue) {
    if (aValue >= 100'000'000 || std::endian::native != std::endian::little) {
        // The digit count from the bit count: a guess that is right or one short.
        const int guess = (static_cast<int>(std::bit_width(aValue | 1u)) * 1233) >> 12;
        char* const end = aOut + guess + ((aValue | 1u) >= kWholePowersOfTen[guess] ? 1 : 0);
        WriteDigitsOf(end, aValue);
        return end;
    }
    // Eight digits, leading zeros among them, made side by side in the lanes of one 64-bit word (two
    // numbers of four digits, each split into two of two, each into two digits), the first in the lowest
    // byte, which is the first in memory on a little-endian processor (others take the loop above). The
    // leading zeros are the low bytes that are zero; the last digit is kept even when it is one.
    std::uint64_t lanes = (aValue / 10000) | (std::uint64_t{aValue % 10000} << 32);
    const std::uint64_t hundreds = ((lanes * 10486) >> 20) & 0x0000'007F'0000'007Full;  // 10486 / 2^20: a hundredth
    lanes = hundreds | ((lanes - hundreds * 100) << 16);
    const std::uint64_t tens = ((lanes * 103) >> 10) & 0x000F'000F'000F'000Full;  // 103 / 2^10: a tenth
    lanes = tens | ((lanes - tens * 10) << 8);
    const int zeros = std::countr_zero(lanes | (std::uint64_t{1} << 56)) / 8;
    lanes = (lanes | 0x3030'3030'3030'3030ull) >> (8 * zeros);
    std::memcpy(aOut, &lanes, 8);
    return aOut + 8 - zeros;
}

// ".d", ".dd" or ".ddd" for thousandths from 1 to 999, without the zeros that end it, in four characters,
// and how many of them are the text (none for 0).
struct TFractionTexts {
    char Text[1000][4];
    std::uint8_t Length[1000];
};
constexpr TFractionTexts kFractionTexts = [] {
    TFractionTexts texts{};
    for (int f = 0; f < 1000; ++f) {
        texts.Text[f][0] = '.';
        texts.Text[f][1] = static_cast<char>('0' + f / 100);
        texts.Text[f][2] = static_cast<char>('0' + f / 10 % 10);
        texts.Text[f][3] = static_cast<char>('0' + f % 10);
        texts.Length[f] = static_cast<std::uint8_t>(f == 0 ? 0 : f % 100 == 0 ? 2 : f % 10 == 0 ? 3 : 4);
    }
    return texts;
}();

// The commonest numbers the quick way: from 1 to below 1e9 with at most three decimals. Such a number is
// the double nearest to a decimal of at most 12 digits, which are then the shortest that read back to it,
// written positionally, as every number of that range is. Null for any other number; aOut has room for
// 24 characters.
char* WriteCommonDecimal(char* aOut, double aNumber) {
    const double magnitude = std::fabs(aNumber);
    if (!(magnitude >= 1) || !(magnitude < 1e9)) return nullptr;
    // The number in thousandths rounded to the nearest whole (adding and taking away 2^52 rounds a
    // double below it): a decimal of three places when they give the number back.
    const double thousandths = (magnitude * 1000 + 0x1p52) - 0x1p52;
    if (thousandths / 1000 != magnitude) return nullptr;
    const auto digits = static_cast<std::int64_t>(thousandths);
    const auto whole = static_cast<std::uint32_t>(digits / 1000);
    const auto fraction = static_cast<std::size_t>(digits - std::int64_t{whole} * 1000);
    if (aNumber < 0) *aOut++ = '-';
    char* const end = WriteWhole(aOut, whole);
    std::memcpy(end, kFractionTexts.Text[fraction], 4);
    return end + kFractionTexts.Length[fraction];
}

// Writes positionally the number 0.d1d2... times ten to the aPoint, from -5 to 21, of the digits at
// aDigits (without zeros at the end, though a whole number's may keep them).
[[gnu::always_inline]] inline char* WritePositional(char* aOut, const char* aDigits, int aCount, int aPoint) {
    // Byte loops: the texts are short, and a call of memcpy costs more than copying them.
    const auto copy = [&aOut](const char* from, int n) {
        for (int i = 0; i < n; ++i) *aOut++ = from[i];
    };
    const auto zeros = [&aOut](int n) {
        for (int i = 0; i < n; ++i) *aOut++ = '0';
    };
    if (aPoint <= 0) {
        *aOut++ = '0';
        *aOut++ = '.';
        zeros(-aPoint);
        copy(aDigits, aCount);
    } else if (aPoint >= aCount) {
        copy(aDigits, aCount);
        zeros(aPoint - aCount);
    } else {
        copy(aDigits, aPoint);
        *aOut++ = '.';
        copy(aDigits + aPoint, aCount - aPoint);
    }
    return aOut;
}

// A double that is a decimal of at most 15 significant digits with at most 15 after the point (nearly
// every number a sheet holds), written without to_chars' general algorithm: such a number is the one
// double nearest to that decimal, so the decimal's digits are the shortest that read back to it. Null
// for any other number.
char* WriteShortDecimal(char* aOut, double value) {
    const double magnitude = value < 0 ? -value : value;
    if (!(magnitude >= 1e-6) || !(magnitude < 1e15)) return nullptr;
    int scale = 0;
    double scaled = magnitude;
    while (scaled != static_cast<double>(static_cast<std::uint64_t>(scaled))) {
        if (++scale > 15) return nullptr;
        scaled = magnitude * kPowersOfTen[scale];
        if (scaled > static_cast<double>(kMaxShortDigits)) return nullptr;
    }
    auto digits = static_cast<std::uint64_t>(scaled);
    while (scale > 0 && digits % 10 == 0) {
        digits /= 10;
        --scale;
    }
    // The product was rounded: it must give the number back when divided, as reading the decimal would.
    if (digits > kMaxShortDigits || static_cast<double>(digits) / kPowersOfTen[scale] != magnitude) return nullptr;

    char digitText[16];
    char* const digitEnd = digitText + sizeof digitText;
    const char* const first = WriteDigitsBefore(digitEnd, digits);
    const int count = static_cast<int>(digitEnd - first);
    if (value < 0) *aOut++ = '-';
    return WritePositional(aOut, first, count, count - scale);
}

// WriteNumberField of any number but the commonest.
[[gnu::noinline]] char* WriteOtherNumber(char* out, double number) {
    if (!std::isfinite(number)) return out;
    // Negative zero would read back as a text in some readers.
    if (number == 0) {
        *out = '0';
        return out + 1;
    }
    if (char* end = WriteShortDecimal(out, number)) return end;
    if (number < 0) *out++ = '-';
    // The exponent form without a precision holds the shortest digits that read back, d[.ddd]e(+|-)dd[d],
    // and is the text itself beyond the positional range.
    char text[kMaxNumberFieldSize];
    const char* const end = std::to_chars(text, text + sizeof text, std::fabs(number), std::chars_format::scientific).ptr;
    const bool longExponent = end[-4] != 'e';
    const int e = static_cast<int>(end - text) - (longExponent ? 5 : 4);
    int exponent = (end[-2] - '0') * 10 + (end[-1] - '0') + (longExponent ? (end[-3] - '0') * 100 : 0);
    if (text[e + 1] == '-') exponent = -exponent;
    if (exponent < -6 || exponent >= 21) {
        std::memcpy(out, text, static_cast<std::size_t>(end - text));
        return out + (end - text);
    }
    // The first digit moved onto the point joins the others.
    if (e == 1) return WritePositional(out, text, 1, exponent + 1);
    text[1] = text[0];
    return WritePositional(out, text + 1, e - 1, exponent + 1);
}

}  // namespace

// Numbers are written as ECMAScript's Number::toString writes them: the fewest digits that read back,
// positionally from 1e-6 up to below 1e21 (5000000, 0.0001, 0.000001, 100000000000000000000), in the
// exponent form beyond (1e-07, 1.5e+21). That exponent keeps at least two digits, as printf's %e,
// to_chars, xls2csv and Python write it and as this writer always has: ECMAScript's 1e-7 would differ
// only for the exponents -7 to -9 and gain a reader nothing.
char* WriteNumberField(char* out, double number) {
    if (char* end = WriteCommonDecimal(out, number)) return end;
    return WriteOtherNumber(out, number);
}

void AppendDelimitedField(std::string& out, const TSheetValue& value, char16_t separator) {
    switch (value.Kind) {
        case TSheetValueKind::Empty: break;
        case TSheetValueKind::Number: {
            char buffer[kMaxNumberFieldSize];
            out.append(buffer, WriteNumberField(buffer, value.Number));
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
