#include "xls/delimited_text.h"

#include <charconv>
#include <cmath>

namespace kalo::xls {

namespace {

void AppendUtf8(std::string& out, std::u16string_view text) {
    for (std::size_t i = 0; i < text.size(); ++i) {
        char32_t code = text[i];
        if (code >= 0xD800 && code <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF)
            code = 0x10000 + ((code - 0xD800) << 10) + (text[++i] - 0xDC00);
        else if (code >= 0xD800 && code <= 0xDFFF)
            code = 0xFFFD;  // a lone surrogate has no UTF-8 form
        if (code < 0x80) {
            out += static_cast<char>(code);
        } else if (code < 0x800) {
            out += static_cast<char>(0xC0 | (code >> 6));
            out += static_cast<char>(0x80 | (code & 0x3F));
        } else if (code < 0x10000) {
            out += static_cast<char>(0xE0 | (code >> 12));
            out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (code & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | (code >> 18));
            out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (code & 0x3F));
        }
    }
}

bool NeedsQuotes(std::u16string_view text, char16_t separator) {
    if (text.empty()) return false;
    if (text.front() == u' ' || text.back() == u' ') return true;
    for (char16_t c : text)
        if (c == separator || c == u'"' || c == u'\r' || c == u'\n') return true;
    return false;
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
            const auto result = std::to_chars(buffer, buffer + sizeof buffer, number);
            out.append(buffer, result.ptr);
            break;
        }
        case TSheetValueKind::Boolean: out += value.Boolean ? "TRUE" : "FALSE"; break;
        case TSheetValueKind::Text:
            if (!NeedsQuotes(value.Text, separator)) {
                AppendUtf8(out, value.Text);
                break;
            }
            out += '"';
            for (std::size_t start = 0;;) {
                const std::size_t quote = value.Text.find(u'"', start);
                AppendUtf8(out, std::u16string_view(value.Text).substr(start, quote - start));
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
    AppendUtf8(separatorText, std::u16string_view(&separator, 1));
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
