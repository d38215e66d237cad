#include "csv_sheets.h"

#include <algorithm>

#include "open_workbook.h"
#include "sheet_text_values.h"

namespace kalo::xlstool {

void TCsvSheets::TSheetCells::Add(int row, int firstCol, int lastCol) {
    if (row < Row || (row == Row && firstCol <= Col)) InOrder = false;
    Row = row;
    Col = lastCol;
    LastRow = std::max(LastRow, row);
    LastCol = std::max(LastCol, lastCol);
}

TCsvSheets::TCsvSheets(TStream& in, const std::string& path, TKeep keep, TProgress& progress,
                       std::size_t spoolMemory)
    : FIn(in), FStart(in.Position()), FPath(path), FProgress(progress), FSpool(spoolMemory) {
    int current = 0;  // the sheet whose cells are being read
    bool anyKept = false;
    const auto finish = [&] {
        if (current > 0) FSheets[static_cast<std::size_t>(current) - 1].End = FSpool.Size();
    };
    LoadWorkbookReadingCellRuns(FWorkbook, in, path, progress, [&](int sheet, xls::TSheetCellRun cells) {
        if (cells.empty()) return;
        if (sheet != current) {
            finish();
            current = sheet;
            if (FSheets.size() < static_cast<std::size_t>(sheet)) FSheets.resize(static_cast<std::size_t>(sheet));
            TSheetCells& cellsOf = FSheets[static_cast<std::size_t>(sheet) - 1];
            // A load reads a sheet's cells together; should a sheet's come back after another's, the
            // spool holds them in two places, and the sheet is written from the whole workbook.
            if (cellsOf.LastRow >= 0) cellsOf.InOrder = false;
            cellsOf.Kept = keep == TKeep::AllSheets || !anyKept;
            anyKept = true;
            cellsOf.Begin = FSpool.Size();
        }
        TSheetCells& cellsOf = FSheets[static_cast<std::size_t>(sheet) - 1];
        cellsOf.Add(cells.front().Row, cells.front().Col, cells.back().Col);
        if (cellsOf.Kept && cellsOf.InOrder) FSpool.Add(cells);
    });
    finish();
    FSheets.resize(static_cast<std::size_t>(FWorkbook.SheetCount()));
}

xls::TXlsWorkbookFile& TCsvSheets::Whole() {
    if (!FWhole) {
        FWhole = std::make_unique<xls::TXlsWorkbookFile>();
        FIn.Seek(FStart);
        LoadWorkbook(*FWhole, FIn, FPath, FProgress);
    }
    return *FWhole;
}

void TCsvSheets::Write(int sheet, char16_t separator, std::FILE* out, const std::string& shown,
                       const TRowProgress& progress) {
    const TSheetCells& cells = FSheets.at(static_cast<std::size_t>(sheet) - 1);
    if (cells.LastRow >= 0 && !(cells.Kept && cells.InOrder)) {
        xls::TXlsWorkbookFile& whole = Whole();
        whole.SetActiveSheet(sheet);
        WriteDelimitedRows(TSheetTextValues(whole), separator, out, shown, progress);
        return;
    }
    FWorkbook.SetActiveSheet(sheet);
    const TSheetTextValues values(FWorkbook);
    TDelimitedRowWriter writer(cells.LastRow, cells.LastCol, separator, out, shown, progress);
    FSpool.Replay(
        cells.Begin, cells.End,
        [&](int row, int col, std::size_t count, auto numberAt) { writer.Numbers(row, col, count, numberAt); },
        [&](const xls::TSheetCell& cell) { writer.Cell(cell.Row, cell.Col, values.CellValue(cell)); });
    writer.Finish();
}

}  // namespace kalo::xlstool
