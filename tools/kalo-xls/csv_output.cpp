#include "csv_output.h"

#include <cerrno>
#include <cstring>

#include "kalo/utf_text.h"
#include "tool_error.h"

namespace kalo::xlstool {

TTextBlocks::TTextBlocks(std::FILE* out, std::string shown)
    : FOut(out), FShown(std::move(shown)), FText(kBlockSize + 4096) {}

void TTextBlocks::MakeRoom(std::size_t size) {
    Write();
    if (FText.size() < size) FText.resize(size);
}

void TTextBlocks::Append(std::string_view text) {
    char* at = Room(text.size());
    std::memcpy(at, text.data(), text.size());
    End(at + text.size());
}

void TTextBlocks::Write() {
    if (FSize != 0 && std::fwrite(FText.data(), 1, FSize, FOut) != FSize)
        throw EToolError("cannot write " + FShown + ": " + std::strerror(errno));
    FSize = 0;
}

void TTextBlocks::Flush() {
    Write();
    if (std::fflush(FOut) != 0) throw EToolError("cannot write " + FShown + ": " + std::strerror(errno));
}

TDelimitedRowWriter::TDelimitedRowWriter(int lastRow, int lastCol, char16_t separator, std::FILE* out, std::string shown,
                                         TRowProgress progress)
    : FLastRow(lastRow), FLastCol(lastCol), FSeparator(separator), FText(out, std::move(shown)),
      FProgress(std::move(progress)) {
    AppendUtf16AsUtf8(FSeparatorText, std::u16string_view(&separator, 1));
    FOneByteSeparator = FSeparatorText.size() == 1;
}

void TDelimitedRowWriter::MoveTo(int row, int col) {
    while (FRow < row) EndRow();
    for (; FFields < col; ++FFields)
        if (FFields > 0) FText.Append(FSeparatorText);
    if (col > 0) FText.Append(FSeparatorText);
}

void TDelimitedRowWriter::Cell(int row, int col, const xls::TSheetValue& value) {
    MoveTo(row, col);
    FField.clear();
    xls::AppendDelimitedField(FField, value, FSeparator);
    FText.Append(FField);
    FFields = col + 1;
}

void TDelimitedRowWriter::EndRow() {
    for (; FFields <= FLastCol; ++FFields)
        if (FFields > 0) FText.Append(FSeparatorText);
    FText.Append("\r\n");
    if (FText.Full()) {
        FText.Write();
        if (FProgress && (FRow & 0x3FF) == 0) FProgress(FRow, FLastRow + 1);
    }
    ++FRow;
    FFields = 0;
}

void TDelimitedRowWriter::Finish() {
    while (FRow <= FLastRow) EndRow();
    FText.Flush();
}

void WriteDelimitedRows(const xls::TSheetValueSource& source, char16_t separator, std::FILE* out,
                        const std::string& shown, const TRowProgress& progress) {
    int firstRow = 0, firstCol = 0, lastRow = -1, lastCol = -1;
    TTextBlocks text(out, shown);
    if (source.UsedRange(firstRow, firstCol, lastRow, lastCol)) {
        std::string separatorText;
        AppendUtf16AsUtf8(separatorText, std::u16string_view(&separator, 1));
        std::string field;
        for (int row = firstRow; row <= lastRow; ++row) {
            for (int col = firstCol; col <= lastCol; ++col) {
                if (col > firstCol) text.Append(separatorText);
                field.clear();
                xls::AppendDelimitedField(field, source.Value(row, col), separator);
                text.Append(field);
            }
            text.Append("\r\n");
            if (text.Full()) {
                text.Write();
                if (progress && (row & 0x3FF) == 0) progress(row - firstRow, lastRow - firstRow + 1);
            }
        }
    }
    text.Flush();
}

}  // namespace kalo::xlstool
