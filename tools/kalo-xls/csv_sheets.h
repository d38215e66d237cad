#pragma once
// The worksheets of a workbook as delimited text, from one read of its file. Every row of a sheet's
// text is as wide as the sheet, which is known only once its last cell is read, so the read holds the
// cells of the sheets that may be written back (cell_spool.h) and notes where each sheet's lie and the
// rectangle they fill; each sheet is written from them afterwards, in any order and as often as asked,
// and nothing is written before the whole file has been read and checked.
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

class TCsvSheets {
public:
    // Which sheets' cells the read keeps: every sheet's, or only the first sheet's that has any (the
    // first worksheet, when that has cells).
    enum class TKeep { AllSheets, FirstSheet };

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
        bool Kept = false;
        std::uint64_t Begin = 0;
        std::uint64_t End = 0;
        // Cells at every position from firstCol to lastCol of row.
        void Add(int row, int firstCol, int lastCol);
    };

    xls::TXlsWorkbookFile& Whole();

    TStream& FIn;
    std::int64_t FStart;
    std::string FPath;
    TProgress& FProgress;
    xls::TXlsWorkbookFile FWorkbook;
    TCellSpool FSpool;
    std::vector<TSheetCells> FSheets;  // by position from 1, less one
    std::unique_ptr<xls::TXlsWorkbookFile> FWhole;
};

}  // namespace kalo::xlstool
