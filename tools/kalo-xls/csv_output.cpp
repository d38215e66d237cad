#include "csv_output.h"

#include <cerrno>
#include <cstring>

#include "kalo/utf_text.h"
#include "tool_error.h"

namespace kalo::xlstool {

namespace {

constexpr std::size_t kFlushSize = 1 << 16;

void Flush(std::string& buffer, std::FILE* out, const std::string& shown) {
    if (!buffer.empty() && std::fwrite(buffer.data(), 1, buffer.size(), out) != buffer.size())
        throw EToolError("cannot write " + shown + ": " + std::strerror(errno));
    buffer.clear();
}

}  // namespace

void WriteDelimitedRows(const xls::TSheetValueSource& source, char16_t separator, std::FILE* out,
                        const std::string& shown, const TRowProgress& progress) {
    int firstRow = 0, firstCol = 0, lastRow = -1, lastCol = -1;
    std::string buffer;
    if (source.UsedRange(firstRow, firstCol, lastRow, lastCol)) {
        buffer.reserve(kFlushSize + 4096);
        std::string separatorText;
        AppendUtf16AsUtf8(separatorText, std::u16string_view(&separator, 1));
        for (int row = firstRow; row <= lastRow; ++row) {
            for (int col = firstCol; col <= lastCol; ++col) {
                if (col > firstCol) buffer += separatorText;
                xls::AppendDelimitedField(buffer, source.Value(row, col), separator);
            }
            buffer += "\r\n";
            if (buffer.size() >= kFlushSize) {
                Flush(buffer, out, shown);
                if (progress && (row & 0x3FF) == 0) progress(row - firstRow, lastRow - firstRow + 1);
            }
        }
    }
    Flush(buffer, out, shown);
    if (std::fflush(out) != 0) throw EToolError("cannot write " + shown + ": " + std::strerror(errno));
}

}  // namespace kalo::xlstool
