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

TDelimitedRowWriter::TDelimitedRowWriter(int lastRow, int lastCol, char16_t separator, std::FILE* out, std::string shown,
                                         TRowProgress progress)
    : FLastRow(lastRow), FLastCol(lastCol), FSeparator(separator), FOut(out), FShown(std::move(shown)),
      FProgress(std::move(progress)) {
    AppendUtf16AsUtf8(FSeparatorText, std::u16string_view(&separator, 1));
    FBuffer.reserve(kFlushSize + 4096);
}

void TDelimitedRowWriter::Cell(int row, int col, const xls::TSheetValue& value) {
    while (FRow < row) EndRow();
    if (FFields == col && col > 0 && FSeparatorText.size() == 1) {
        FBuffer += FSeparatorText[0];
    } else {
        for (; FFields < col; ++FFields)
            if (FFields > 0) FBuffer += FSeparatorText;
        if (col > 0) FBuffer += FSeparatorText;
    }
    xls::AppendDelimitedField(FBuffer, value, FSeparator);
    FFields = col + 1;
}

void TDelimitedRowWriter::EndRow() {
    for (; FFields <= FLastCol; ++FFields)
        if (FFields > 0) FBuffer += FSeparatorText;
    FBuffer += "\r\n";
    if (FBuffer.size() >= kFlushSize) {
        Flush(FBuffer, FOut, FShown);
        if (FProgress && (FRow & 0x3FF) == 0) FProgress(FRow, FLastRow + 1);
    }
    ++FRow;
    FFields = 0;
}

void TDelimitedRowWriter::Finish() {
    while (FRow <= FLastRow) EndRow();
    Flush(FBuffer, FOut, FShown);
    if (std::fflush(FOut) != 0) throw EToolError("cannot write " + FShown + ": " + std::strerror(errno));
}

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
