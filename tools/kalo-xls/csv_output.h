#pragma once
// A sheet's values as delimited text written to a file as it is made (a large sheet is never held
// whole in memory): UTF-8, RFC 4180 quoting and CR LF line ends, each field as the engine's
// delimited-text writer writes it.

#include <cstddef>
#include <cstdio>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "kalo/delimited_text.h"

namespace kalo::xlstool {

// Called now and then with the rows written and the rows in all.
using TRowProgress = std::function<void(int done, int total)>;

// Text on its way to a file, written out a block at a time; fails with EToolError naming `shown` when
// a write fails.
class TTextBlocks {
public:
    TTextBlocks(std::FILE* out, std::string shown);
    // Where at least `size` more characters may be written; End then says where they stop.
    char* Room(std::size_t size) {
        if (FText.size() - FSize < size) MakeRoom(size);
        return FText.data() + FSize;
    }
    void End(const char* end) { FSize = static_cast<std::size_t>(end - FText.data()); }
    void Append(std::string_view text);
    // Whether a block is ready to be written out.
    bool Full() const { return FSize >= kBlockSize; }
    // Writes out what is held.
    void Write();
    // Writes out what is held and flushes the file.
    void Flush();

private:
    static constexpr std::size_t kBlockSize = 1 << 16;
    void MakeRoom(std::size_t size);

    std::FILE* FOut;
    std::string FShown;
    std::vector<char> FText;
    std::size_t FSize = 0;
};

// The same text made from the cells of the rectangle A1:(lastRow, lastCol) handed over in row order, each
// row's from the left (0-based); the positions between them are empty, and every row is as wide as the
// rectangle.
class TDelimitedRowWriter {
public:
    TDelimitedRowWriter(int lastRow, int lastCol, char16_t separator, std::FILE* out, std::string shown,
                        TRowProgress progress = {});
    void Cell(int row, int col, const xls::TSheetValue& value);
    // Numbers that are not dates in the columns from col of row, numberAt(i) the i-th of count: written
    // straight into the text.
    template <class TNumberAt>
    void Numbers(int row, int col, std::size_t count, TNumberAt&& numberAt) {
        if (count == 0) return;
        if (!FOneByteSeparator) {
            for (std::size_t i = 0; i < count; ++i) {
                xls::TSheetValue value;
                value.Kind = xls::TSheetValueKind::Number;
                value.Number = numberAt(i);
                Cell(row, col + static_cast<int>(i), value);
            }
            return;
        }
        MoveTo(row, col);
        // The position is kept out of the members while characters are written (the compiler must
        // otherwise reload them after each).
        const char separator = FSeparatorText[0];
        char* at = FText.Room(count * (xls::kMaxNumberFieldSize + 1));
        at = xls::WriteNumberField(at, numberAt(0));
        for (std::size_t i = 1; i < count; ++i) {
            *at++ = separator;
            at = xls::WriteNumberField(at, numberAt(i));
        }
        FText.End(at);
        FFields = col + static_cast<int>(count);
    }
    // Writes the rows left and flushes.
    void Finish();

private:
    // Ends the rows before `row` and writes the fields before `col` and the separator before it.
    void MoveTo(int row, int col);
    void EndRow();

    int FLastRow;
    int FLastCol;
    char16_t FSeparator;
    std::string FSeparatorText;
    bool FOneByteSeparator;
    TTextBlocks FText;
    TRowProgress FProgress;
    std::string FField;  // the field being made
    int FRow = 0;     // the row being written
    int FFields = 0;  // fields of it written
};

// Fails with EToolError naming `shown` when a write fails.
void WriteDelimitedRows(const xls::TSheetValueSource& source, char16_t separator, std::FILE* out,
                        const std::string& shown, const TRowProgress& progress = {});

}  // namespace kalo::xlstool
