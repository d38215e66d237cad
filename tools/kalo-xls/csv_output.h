#pragma once
// A sheet's values as delimited text written to a file as it is made (a large sheet is never held
// whole in memory): UTF-8, RFC 4180 quoting and CR LF line ends, each field as the engine's
// delimited-text writer writes it.

#include <cstdio>
#include <functional>
#include <string>

#include "kalo/delimited_text.h"

namespace kalo::xlstool {

// Called now and then with the rows written and the rows in all.
using TRowProgress = std::function<void(int done, int total)>;

// The same text made from the cells of the rectangle A1:(lastRow, lastCol) handed over in row order, each
// row's from the left (0-based); the positions between them are empty.
class TDelimitedRowWriter {
public:
    TDelimitedRowWriter(int lastRow, int lastCol, char16_t separator, std::FILE* out, std::string shown,
                        TRowProgress progress = {});
    void Cell(int row, int col, const xls::TSheetValue& value);
    // Cell of a number, without a value made for it.
    void Number(int row, int col, double number) {
        FNumber.Number = number;
        Cell(row, col, FNumber);
    }
    // Writes the rows left and flushes.
    void Finish();

private:
    void EndRow();

    int FLastRow;
    int FLastCol;
    char16_t FSeparator;
    std::string FSeparatorText;
    std::FILE* FOut;
    std::string FShown;
    TRowProgress FProgress;
    std::string FBuffer;
    int FRow = 0;     // the row being written
    int FFields = 0;  // fields of it written
    xls::TSheetValue FNumber{xls::TSheetValueKind::Number, 0, false, {}};
};

// Fails with EToolError naming `shown` when a write fails.
void WriteDelimitedRows(const xls::TSheetValueSource& source, char16_t separator, std::FILE* out,
                        const std::string& shown, const TRowProgress& progress = {});

}  // namespace kalo::xlstool
