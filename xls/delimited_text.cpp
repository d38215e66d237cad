#include "kalo/delimited_text.h"

#include "kalo/utf_text.h"

#include <charconv>
#include <cmath>

namespace kalo::xls {

namespace {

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
