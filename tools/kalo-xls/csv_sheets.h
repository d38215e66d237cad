#pragma once
// The worksheets of a workbook as delimited text. Every row of a sheet's text is as wide as the sheet,
// which is known only once its last cell is read, so a first read of the whole file, which checks it
// before anything is written, notes the rectangle each sheet's cells fill and either
//   - holds the cells back (cell_spool.h) and where each sheet's lie: any number of sheets is then
//     written from them, in any order and as often as asked, from this one read; or
//   - keeps nothing but that layout, and the file is read once more for each sheet written, its cells
//     going straight into the text: for a single sheet the quicker, nothing waiting in a file.
//
// Cells out of row order, or two at one position, cannot be written as they come: such a sheet is
// written from the whole workbook, loaded once more the first time one is met.

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "cell_spool.h"
#include "csv_output.h"
#include "kalo/stream.h"
#include "kalo/xls_workbook_file.h"
#include "progress.h"

namespace kalo::xlstool {

class TSheetTextValues;

class TCsvSheets {
public:
    // What the first read keeps of the cells: all of them, any number of sheets then written from this
    // one read, or only where each sheet's lie, each sheet then read again as it is written.
    enum class TKeep { Cells, Places };

    // Reads `in`, the file `path` (the name messages give), from its position; fails with EToolError
    // as OpenWorkbook does. The stream must outlive the object. spoolMemory: see TCellSpool.
    TCsvSheets(TStream& in, const std::string& path, TKeep keep, TProgress& progress,
               std::size_t spoolMemory = TCellSpool::kDefaultMemory);

    // The workbook as read: its sheets, names, kinds and formats, without cells.
    xls::TXlsWorkbookFile& Workbook() { return FWorkbook; }

    // Writes the text of the worksheet at `sheet` (from 1) to `out`; fails with EToolError naming
    // `shown` when a write fails.
    void Write(int sheet, char16_t separator, std::FILE* out, const std::string& shown,
               const TRowProgress& progress = {});

private:
    // A sheet's cells as read: the rectangle from A1 to the last row and column with a cell, whether
    // every cell comes after the one before it, row by row from the left, and where the spool holds them.
    struct TSheetCells {
        int LastRow = -1;
        int LastCol = -1;
        int Row = -1;  // the last cell read
        int Col = -1;
        bool InOrder = true;
        std::uint64_t Begin = 0;
        std::uint64_t End = 0;
        // Cells at every position from firstCol to lastCol of row.
        void Add(int row, int firstCol, int lastCol);
    };

    // Notes cells of `sheet` at every position from firstCol to lastCol of row, as the first read hands
    // them over; returns the sheet's cells as noted so far.
    TSheetCells& Note(int sheet, int row, int firstCol, int lastCol);
    // The sheet's cells read once more, into `writer`.
    void ReadAgain(int sheet, TDelimitedRowWriter& writer, const TSheetTextValues& values);
    xls::TXlsWorkbookFile& Whole();

    TStream& FIn;
    std::int64_t FStart;
    std::string FPath;
    TKeep FKeep;
    TProgress& FProgress;
    int FCurrent = 0;  // the sheet whose cells the first read is reading
    xls::TXlsWorkbookFile FWorkbook;
    TCellSpool FSpool;
    std::vector<TSheetCells> FSheets;  // by position from 1, less one
    std::unique_ptr<xls::TXlsWorkbookFile> FWhole;
};

}  // namespace kalo::xlstool
