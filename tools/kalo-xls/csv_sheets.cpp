#include "csv_sheets.h"

#include <algorithm>

#include "open_workbook.h"
#include "sheet_text_values.h"

namespace kalo::xlstool {

namespace {

// Cells into a sheet's text, handed back by the spool or a run as a read hands it over: numbers that
// are not dates straight into the text, any other cell by its value.
class TTextFeed {
public:
    TTextFeed(TDelimitedRowWriter& writer, const TSheetTextValues& values) : FWriter(writer), FValues(values) {}
    void Cell(const xls::TSheetCell& cell) { FWriter.Cell(cell.Row, cell.Col, FValues.CellValue(cell)); }
    void Run(xls::TSheetCellRun cells) {
        SplitRun(
            cells,
            [this](xls::TSheetCellRun numbers) {
                FWriter.Numbers(numbers.front().Row, numbers.front().Col, numbers.size(),
                        [numbers](std::size_t i) { return numbers[i].Number; });
            },
            [this](xls::TSheetCellRun others) {
                for (const xls::TSheetCell& cell : others) Cell(cell);
            });
    }

private:
    TDelimitedRowWriter& FWriter;
    const TSheetTextValues& FValues;
};

}  // namespace

void TCsvSheets::TSheetCells::Add(int row, int firstCol, int lastCol) {
    if (row < Row || (row == Row && firstCol <= Col)) InOrder = false;
    Row = row;
    Col = lastCol;
    LastRow = std::max(LastRow, row);
    LastCol = std::max(LastCol, lastCol);
}

TCsvSheets::TCsvSheets(TStream& in, const std::string& path, TKeep keep, TProgress& progress,
                       std::size_t spoolMemory)
    : FIn(in), FStart(in.Position()), FPath(path), FKeep(keep), FProgress(progress), FSpool(spoolMemory) {
    if (keep == TKeep::Places) {
        LoadWorkbookReadingCellPlaces(FWorkbook, in, path, progress,
                                      [this](int sheet, int row, int firstCol, int lastCol) {
                                          Note(sheet, row, firstCol, lastCol);
                                      });
    } else {
        LoadWorkbookReadingCellRuns(FWorkbook, in, path, progress, [this](int sheet, xls::TSheetCellRun cells) {
            if (cells.empty()) return;
            if (Note(sheet, cells.front().Row, cells.front().Col, cells.back().Col).InOrder) FSpool.Add(cells);
        });
    }
    if (FCurrent > 0) FSheets[static_cast<std::size_t>(FCurrent) - 1].End = FSpool.Size();
    FSheets.resize(static_cast<std::size_t>(FWorkbook.SheetCount()));
}

TCsvSheets::TSheetCells& TCsvSheets::Note(int sheet, int row, int firstCol, int lastCol) {
    const auto at = static_cast<std::size_t>(sheet) - 1;
    if (sheet != FCurrent) {
        if (FCurrent > 0) FSheets[static_cast<std::size_t>(FCurrent) - 1].End = FSpool.Size();
        FCurrent = sheet;
        if (FSheets.size() <= at) FSheets.resize(at + 1);
        // A load reads a sheet's cells together; should a sheet's come back after another's, they lie in
        // two places, and the sheet is written from the whole workbook.
        if (FSheets[at].LastRow >= 0) FSheets[at].InOrder = false;
        FSheets[at].Begin = FSpool.Size();
    }
    FSheets[at].Add(row, firstCol, lastCol);
    return FSheets[at];
}

xls::TXlsWorkbookFile& TCsvSheets::Whole() {
    if (!FWhole) {
        FWhole = std::make_unique<xls::TXlsWorkbookFile>();
        FIn.Seek(FStart);
        LoadWorkbook(*FWhole, FIn, FPath, FProgress);
    }
    return *FWhole;
}

void TCsvSheets::ReadAgain(int sheet, TDelimitedRowWriter& writer, const TSheetTextValues& values) {
    TTextFeed feed(writer, values);
    xls::TXlsWorkbookFile again;
    FIn.Seek(FStart);
    LoadWorkbookReadingCellRuns(again, FIn, FPath, FProgress, [&](int at, xls::TSheetCellRun cells) {
        if (at == sheet) feed.Run(cells);
    });
}

void TCsvSheets::Write(int sheet, char16_t separator, std::FILE* out, const std::string& shown,
                       const TRowProgress& progress) {
    const TSheetCells& cells = FSheets.at(static_cast<std::size_t>(sheet) - 1);
    if (!cells.InOrder) {
        xls::TXlsWorkbookFile& whole = Whole();
        whole.SetActiveSheet(sheet);
        WriteDelimitedRows(TSheetTextValues(whole), separator, out, shown, progress);
        return;
    }
    FWorkbook.SetActiveSheet(sheet);
    const TSheetTextValues values(FWorkbook);
    TDelimitedRowWriter writer(cells.LastRow, cells.LastCol, separator, out, shown, progress);
    if (FKeep == TKeep::Places) {
        if (cells.LastRow >= 0) ReadAgain(sheet, writer, values);
    } else {
        TTextFeed feed(writer, values);
        FSpool.Replay(
            cells.Begin, cells.End,
            [&](int row, int col, std::size_t count, auto numberAt) { writer.Numbers(row, col, count, numberAt); },
            [&](const xls::TSheetCell& cell) { feed.Cell(cell); });
    }
    writer.Finish();
}

}  // namespace kalo::xlstool
