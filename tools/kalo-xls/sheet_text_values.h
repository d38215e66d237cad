#pragma once
// The cells of a workbook's active sheet as the values delimited text holds: numbers, Booleans and
// texts as they are, error cells as their text (#DIV/0!), formulas as their stored result, and
// numbers whose format is a date or time as ISO 8601 text (date_cell_text.h). The rectangle starts
// at A1, as xls2csv and csvkit write a sheet, and ends at the last used row and column.

#include <cstdint>
#include <vector>

#include "kalo/delimited_text.h"
#include "kalo/sheet_cell.h"
#include "kalo/xls_workbook_file.h"

namespace kalo::xlstool {

class TSheetTextValues : public xls::TSheetValueSource {
public:
    // Over the workbook's active sheet at the time of the call; the workbook must outlive it.
    explicit TSheetTextValues(xls::TXlsWorkbookFile& workbook);

    bool UsedRange(int& firstRow, int& firstCol, int& lastRow, int& lastCol) const override;
    xls::TSheetValue Value(int row, int col) const override;  // 0-based

    // A cell as a read hands it over (LoadFromStreamReadingCellRuns), as Value gives it; the workbook
    // need not hold it, only its formats.
    xls::TSheetValue CellValue(const xls::TSheetCell& cell) const;

private:
    // xls::TDateTimeKind shifted by one, so that a new entry reads as not looked at yet.
    enum class TDateKind : std::uint8_t { Unknown, NotDate, Date, Time, DateTime };
    TDateKind DateKindOf(int xf) const;
    // A number as the sheet shows it: as its date, or date and time, where its XF's format shows one.
    xls::TSheetValue NumberValue(double number, int xf) const;

    xls::TXlsWorkbookFile& FWorkbook;
    int FLastRow = -1;
    int FLastCol = -1;
    bool FIs1904 = false;
    mutable std::vector<TDateKind> FDateKinds;  // by XF index, filled as met
};

}  // namespace kalo::xlstool
