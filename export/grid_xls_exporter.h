#pragma once
// TGridXlsExporter writes a grid (or a book of grids) into a sheet of an Excel 97-2003 workbook and
// saves the file. It drives one workbook file object per export: a new workbook from the empty
// template, or the existing file with a sheet found, added or cleared, then the sheet export of every
// grid, then the save. The object is closed and released whatever happens.

#include <filesystem>
#include <functional>
#include <string>

#include "export/cell_grid.h"
#include "export/grid_book.h"
#include "export/grid_export_options.h"
#include "kalo/cell_format.h"
#include "kalo/workbook_file.h"

namespace kalo {
class TStream;
}

namespace kalo::gridexport {

class TGridXlsExporter {
public:
    TGridXlsExporter() = default;

    // Setting either forgets the other; both are linked, not owned.
    TCellGrid* GetGrid() const { return FGrid; }
    void SetGrid(TCellGrid* grid);
    TGridBook* GetGridBook() const { return FGridBook; }
    void SetGridBook(TGridBook* book);

    TGridExportOptions& Options() { return FOptions; }
    const TGridExportOptions& Options() const { return FOptions; }

    // First grid row and column exported; a negative value is stored as 1.
    int GetGridStartRow() const { return FGridStartRow; }
    void SetGridStartRow(int row) { FGridStartRow = row < 0 ? 1 : row; }
    int GetGridStartCol() const { return FGridStartCol; }
    void SetGridStartCol(int col) { FGridStartCol = col < 0 ? 1 : col; }
    // Sheet row and column (from 1) that receive them; 0 or less is stored as 1.
    int GetXlsStartRow() const { return FXlsStartRow; }
    void SetXlsStartRow(int row) { FXlsStartRow = row <= 0 ? 1 : row; }
    int GetXlsStartCol() const { return FXlsStartCol; }
    void SetXlsStartCol(int col) { FXlsStartCol = col <= 0 ? 1 : col; }

    // Handed to the workbook's text-to-value conversion for every cell ("" = the locale's).
    const std::u16string& GetDateFormat() const { return FDateFormat; }
    void SetDateFormat(std::u16string format) { FDateFormat = std::move(format); }
    const std::u16string& GetTimeFormat() const { return FTimeFormat; }
    void SetTimeFormat(std::u16string format) { FTimeFormat = std::move(format); }

    // What ExportXls writes: the workbook (sfXls), or the values of the sheet the grid went into as
    // comma-, semicolon- or tab-separated text by the workbook's own writers.
    xls::TSaveFormat GetSaveFormat() const { return FSaveFormat; }
    void SetSaveFormat(xls::TSaveFormat format) { FSaveFormat = format; }

    // Whether the export lets go of each grid row once it has written it (TCellGrid::ReleaseRow), so
    // that the row's memory serves the sheet's cells: for a grid made only to be written out, which is
    // left without the cells of the rows written. Off by default, as the window shows its grid on.
    bool GetReleaseRows() const { return FReleaseRows; }
    void SetReleaseRows(bool release) { FReleaseRows = release; }

    static const char* GetVersion() { return "1.0.0"; }

    // Writes the grid into sheet `sheetName` of `fileName` and saves the file. With a grid book, an
    // empty sheet name and sheet position -1, every grid of the book becomes a sheet of a new
    // workbook. Otherwise an existing file is opened and the sheet of that name (any case) receives
    // the grid as `insertMode` says, or a new sheet is inserted at `sheetPos` (or after the last);
    // a missing file gets a new one-sheet workbook. `selectSheet` is the sheet shown on opening.
    void ExportXls(const std::filesystem::path& fileName, const std::u16string& sheetName, int sheetPos,
                   int selectSheet, TInsertMode insertMode);
    // The same into a stream, always as a new workbook (of one sheet, or of the book's sheets).
    void ExportXls(TStream& out, const std::u16string& sheetName, int selectSheet);

    // --- Events (each called only when set) ---
    // Once per cell after its format is built, to let the owner change it.
    std::function<void(TCellGrid& grid, int gridCol, int gridRow, int xlsCol, int xlsRow, const std::u16string& value,
                       xls::TCellFormat& format)>
        OnCellFormat;
    // Once per cell; setting the flag stores the text as it is, without conversion.
    std::function<void(TCellGrid& grid, int gridCol, int gridRow, int xlsCol, int xlsRow, const std::u16string& value,
                       bool& exportCellAsString)>
        OnExportColumnFormat;
    // Once per converted cell, before the conversion.
    std::function<void(TCellGrid& grid, int gridCol, int gridRow, int xlsCol, int xlsRow, const std::u16string& value,
                       std::u16string& dateFormat, std::u16string& timeFormat)>
        OnDateTimeFormat;
    // Before and after each sheet's grid is exported (sheet number and count, from 1): a book can fill
    // a grid just before its sheet and let it go right after, holding one grid's cells at a time.
    std::function<void(TGridXlsExporter& sender, TCellGrid& grid, int sheetNum, int sheetTot)> OnSheetStart;
    std::function<void(TGridXlsExporter& sender, TCellGrid& grid, int sheetNum, int sheetTot)> OnSheetDone;
    // Once per exported cell: sheet number and count, the grid row counted from the first exported
    // one, and the last such row.
    std::function<void(TGridXlsExporter& sender, int sheetNum, int sheetTot, int rowNum, int rowTot)> OnProgress;
    // The question of the omWarn mode (the file name is already in it); true only for "Yes". Unset,
    // the answer is no and the export does not happen.
    std::function<bool(const std::u16string& question)> OnConfirmOverwrite;
    // Asked to open the saved file when ExportOpenWhenSaved is set.
    std::function<void(const std::filesystem::path& fileName)> OnOpenFile;

private:
    TCellGrid& ExportedGrid() const;
    // Exports into `out`, from the file when it names one that exists, else from a new workbook.
    void ExportInto(const std::filesystem::path* fileName, TStream& out, const std::u16string& sheetName,
                    int sheetPos, int selectSheet, TInsertMode insertMode);
    void PrepareSheet(xls::TWorkbookFile& workbook, const std::filesystem::path* fileName,
                      const std::u16string& sheetName, int sheetPos, TInsertMode insertMode, bool severalSheets);
    void ExportSheets(xls::TWorkbookFile& workbook, TCellGrid& grid, bool severalSheets);
    void ExportSheet(xls::TWorkbookFile& workbook, TCellGrid& grid);

    TCellGrid* FGrid = nullptr;
    TGridBook* FGridBook = nullptr;
    TGridExportOptions FOptions;
    int FGridStartRow = 1;
    int FGridStartCol = 1;
    int FXlsStartRow = 1;
    int FXlsStartCol = 1;
    std::u16string FDateFormat;
    std::u16string FTimeFormat;
    xls::TSaveFormat FSaveFormat = xls::TSaveFormat::sfXls;
    bool FReleaseRows = false;
    bool FSheetStartsEmpty = true;  // the target sheet has no cells when its export begins
    int FSheetNum = 1;
    int FSheetTot = 1;
};

}  // namespace kalo::gridexport
