#pragma once
// Values written as tests/support/xlrd_read.py prints them, for comparing the engine's reading with
// xlrd's line by line.

#include <bit>
#include <cstdint>
#include <cstdio>
#include <string>

#include "kalo/utf_text.h"

namespace kalo::testing {

// UTF-8 with backslash, tab, newline and carriage return escaped.
inline std::string XlrdEscaped(const std::u16string& aText) {
    std::string out;
    for (char c : Utf16ToUtf8(aText)) {
        switch (c) {
        case '\\': out += "\\\\"; break;
        case '\t': out += "\\t"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        default: out += c;
        }
    }
    return out;
}

// The 16 hex digits of the number's IEEE bits.
inline std::string XlrdNumberBits(double aValue) {
    char bits[17];
    std::snprintf(bits, sizeof bits, "%016llx", static_cast<unsigned long long>(std::bit_cast<std::uint64_t>(aValue)));
    return bits;
}

}  // namespace kalo::testing
