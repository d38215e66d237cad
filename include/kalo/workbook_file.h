#pragma once
// The workbook file interface: everything a program needs to read, change and write a spreadsheet
// file, and nothing of how the file is made. Rows, columns and sheets are numbered from 1 here. Cell, size, format-of-
// cell and page operations act on the active sheet (ActiveSheet), which is independent of the sheet
// that is selected (shown as current) when the file is opened in a spreadsheet program.
//
// Units: column widths in 1/256 of the width of the digit zero of the default font; row heights in
// twips (1/20 of a point); colours 0x00BBGGRR; palette indexes 1..56.

#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <span>
#include <string>
#include <string_view>

#include <optional>

#include "kalo/cell_format.h"
#include "kalo/cell_range.h"
#include "kalo/cell_value.h"
#include "kalo/export.h"
#include "kalo/sheet_kind.h"

namespace kalo {
class TStream;
}

namespace kalo::xls {

// The formats Save can write; a set of them is a TSaveFormats bit mask.
enum class TSaveFormat { sfXls = 0, sfCsvComma = 1, sfCsvSemicolon = 2, sfTabDelimited = 3 };
using TSaveFormats = unsigned;
constexpr TSaveFormats SaveFormatBit(TSaveFormat aFormat) { return 1u << static_cast<unsigned>(aFormat); }

class TWorkbookFile;

// Lets the caller name the file of each format (FileFormat: the TSaveFormat ordinal).
using TOnGetFileNameEvent =
    std::function<void(TWorkbookFile& Sender, int FileFormat, std::filesystem::path& FileName)>;
// Lets the caller hand the stream to write a format into; the caller keeps the stream.
using TOnGetOutStreamEvent =
    std::function<void(TWorkbookFile& Sender, int FileFormat, TStream*& OutStream)>;

// A spreadsheet file: the workbook it holds, the sheet its cell calls act on, and how it is saved.
// TXlsWorkbookFile (kalo/xls_workbook_file.h) is the implementation for .xls files. Every call raises
// EEngineError when refused and then leaves the workbook as it was.
class KALO_API TWorkbookFile {
public:
    virtual ~TWorkbookFile() = default;

    // --- Cell values (of the active sheet; a sheet that is not a worksheet reads empty, takes nothing)

    // The value of a cell: empty where there is none; a formula's stored result.
    virtual TVariant GetCellValue(int aRow, int aCol) = 0;
    // Sets a cell's value and keeps its format (a new cell takes its row's, its column's or the
    // standard format). An empty value makes a blank cell.
    virtual void SetCellValue(int aRow, int aCol, const TVariant& Value) = 0;
    // The value of a cell with its format (XF, -1 where there is no cell), whether it holds a formula
    // and whether the value is an error's text.
    virtual TCellValue GetCellValueX(int aRow, int aCol) = 0;
    // Sets a cell's value with the format Value.XF names (from AddFormat or GetCellFormat); a
    // negative XF keeps the cell's format, as SetCellValue does.
    virtual void SetCellValueX(int aRow, int aCol, const TCellValue& Value) = 0;

    // --- The active sheet

    // The sheet the cell, size, format and page calls act on, from 1; 0 before a workbook is loaded.
    virtual int GetActiveSheet() const = 0;
    // Makes sheet Value (1..SheetCount()) the active one; which tab a spreadsheet program shows is
    // SelectSheet's.
    virtual void SetActiveSheet(int Value) = 0;
    virtual std::u16string GetActiveSheetName() = 0;
    // Renames the active sheet, the name made valid (its first 31 characters, / \ ? * [ ] made _ and :
    // made .); fails for an empty name, one that begins or ends with an apostrophe, or one another
    // sheet has, ignoring case.
    virtual void SetActiveSheetName(const std::u16string& Value) = 0;
    // Whether the active sheet is a worksheet, a chart, a macro or dialog sheet.
    virtual TSheetKind GetActiveSheetKind() = 0;
    // Whether a spreadsheet program shows the active sheet's tab.
    virtual TSheetVisible GetActiveSheetVisible() = 0;
    // The smallest rectangle holding every cell record of the active sheet (blank cells that carry a
    // format included); none for a sheet without cells or one that is not a worksheet.
    virtual std::optional<TCellRange> GetUsedRange() = 0;

    // --- Sizes (column widths in 1/256 of a zero's width, row heights in twips)

    // A column's width; the sheet's default width for a column without one of its own.
    virtual int GetColumnWidth(int aCol) = 0;
    // The same, 0 for a hidden column.
    virtual int GetColumnWidthHiddenIsZero(int aCol) = 0;
    // A row's height; the sheet's default height for a row without one of its own.
    virtual int GetRowHeight(int aRow) = 0;
    // The same, 0 for a hidden row.
    virtual int GetRowHeightHiddenIsZero(int aRow) = 0;
    virtual void SetColumnWidth(int aCol, int Value) = 0;
    // Sets a row's height, which a spreadsheet program then keeps instead of fitting it to the text.
    virtual void SetRowHeight(int aRow, int Value) = 0;
    virtual bool GetRowHidden(int aRow) = 0;
    // Whether a column is hidden; false for a column outside the sheet.
    virtual bool GetColumnHidden(int aCol) = 0;
    virtual void SetRowHidden(int aRow, bool Value) = 0;
    virtual void SetColumnHidden(int aCol, bool Value) = 0;
    virtual int GetDefaultColWidth() = 0;
    virtual int GetDefaultRowHeight() = 0;
    // Whether a row's height follows its text (true for a row without a height of its own).
    virtual bool GetAutoRowHeight(int Row) = 0;
    // Lets a row's height follow its text again, or keeps its present height; only for rows that
    // have a height of their own.
    virtual void SetAutoRowHeight(int Row, bool Value) = 0;

    // --- Formats: XF indexes into the workbook's list of cell formats

    // The XF of a column, -1 where the column has none.
    virtual int GetColumnFormat(int aColumn) = 0;
    // The XF of a row, -1 where the row has none.
    virtual int GetRowFormat(int aRow) = 0;
    // The XF of a cell, -1 where there is no cell.
    virtual int GetCellFormat(int aRow, int aCol) = 0;
    // Gives a cell another XF of the list (0..FormatListCount() - 1) and keeps its value; where there
    // is no cell, a blank cell of that XF is made.
    virtual void SetCellFormat(int aRow, int aCol, int Value) = 0;
    // The colour (0x00BBGGRR) of palette entry Index (1..56).
    virtual std::uint32_t GetColorPalette(int Index) = 0;
    // Changes palette entry Index (1..56): every format that uses the entry shows the new colour.
    virtual void SetColorPalette(int Index, std::uint32_t Value) = 0;
    // Font index of the list of fonts (0..FontListCount() - 1; 4 reads as 0, as BIFF8 skips it).
    virtual TCellFont GetFontList(int index) = 0;
    // Changes a font: every format that uses it shows the change.
    virtual void SetFontList(int index, const TCellFont& Value) = 0;
    // The format of an XF, its number format string given in full (the built-in ones included). Any
    // XF index a cell, row or column can hold (0..65535) reads: one past the list (FormatListCount()),
    // which a workbook written by another program may hold, reads as XF 0 does, as spreadsheet
    // programs show such a cell.
    virtual TCellFormat GetFormatList(int index) = 0;
    // Changes the format of an XF of the list (0..FormatListCount() - 1): every cell of that XF shows
    // the change.
    virtual void SetFormatList(int index, const TCellFormat& Value) = 0;

    // --- Page and view of the active sheet

    virtual bool GetShowGridLines() = 0;
    virtual void SetShowGridLines(bool Value) = 0;
    // The zoom, in percent.
    virtual int GetSheetZoom() = 0;
    virtual void SetSheetZoom(int Value) = 0;
    // The print scale in percent (0..65535); 100 when the sheet has no printer settings.
    virtual int GetPrintScale() = 0;
    virtual void SetPrintScale(int Value) = 0;
    // The low byte of the page setup's option flags.
    virtual std::uint8_t GetPrintOptions() = 0;
    virtual void SetPrintOptions(std::uint8_t Value) = 0;
    // The needs-recalculation flag the workbook is saved with (IsFileModified).
    virtual bool GetInvalidateFormulas() const = 0;
    virtual void SetInvalidateFormulas(bool Value) = 0;

    // --- Merged cells

    // Merges the rectangle into one cell; merged ranges it overlaps join it.
    virtual void MergeCells(int FirstRow, int FirstCol, int LastRow, int LastCol) = 0;
    // The merged range holding a cell, or the cell itself.
    virtual TMergedRange GetCellMergedBounds(int aRow, int aCol) = 0;

    // --- Workbook options

    // Whether the workbook counts dates from 1904-01-01 instead of 1899-12-31 (see SerialToDateTime).
    virtual bool GetOptions1904Dates() = 0;

    // --- Outline of the active sheet: where summaries stand, levels 0..7 of rows and columns

    virtual bool GetOutlineSummaryColsRightOfDetail() = 0;
    virtual bool GetOutlineSummaryRowsBelowDetail() = 0;
    virtual bool GetOutlineAutomaticStyles() = 0;
    virtual void SetOutlineSummaryColsRightOfDetail(bool Value) = 0;
    virtual void SetOutlineSummaryRowsBelowDetail(bool Value) = 0;
    virtual void SetOutlineAutomaticStyles(bool Value) = 0;

    // --- The file and its sheets

    // Makes the object ready for a workbook (and forgets one loaded before).
    virtual void Connect() = 0;
    // Frees the workbook; every later call but Connect fails until Connect comes again.
    virtual void Disconnect() = 0;
    // Loads the workbook of a .xls file; on failure the workbook loaded before stays, and the error
    // names the file and, when the file is no Excel 97-2003 workbook, says what it is ("PATH: a zip
    // archive, not an Excel 97-2003 workbook", "PATH: a folder, not a file", ...).
    virtual void OpenFile(const std::filesystem::path& FileName) = 0;
    // OpenFile, a relative name taken from the provider's folder (TWorkbookProvider::GetBasePathToOpen).
    virtual void OpenFileAndSearch(const std::filesystem::path& FileName) = 0;
    // Starts a new workbook of SheetCount empty worksheets, named Sheet1, Sheet2...
    virtual void NewFile(int SheetCount) = 0;
    // Loads the workbook of a .xls file's bytes from aStream (a TMemoryStream, a TFileStream...); what
    // the bytes are when they are no workbook is said as by OpenFile, without a name.
    virtual void LoadFromStream(TStream& aStream) = 0;
    virtual void CloseFile() = 0;
    // Inserts SheetCount sheets before sheet InsertBefore (SheetCount() + 1: after the last):
    // copies of sheet CopyFrom, or blank worksheets when CopyFrom is 0 or -1.
    virtual void InsertAndCopySheets(int CopyFrom, int InsertBefore, int SheetCount) = 0;
    // Makes the active worksheet the blank sheet a new workbook starts with (its name stays) and the
    // selected one.
    virtual void ClearSheet() = 0;
    // Deletes aSheetCount sheets from the active one on; one sheet at least must stay.
    virtual void DeleteSheet(int aSheetCount) = 0;
    virtual int SheetCount() = 0;
    // Makes sheet SheetNo the one a spreadsheet program shows on opening (the active sheet stays).
    virtual void SelectSheet(int SheetNo) = 0;
    // Writes every chosen format: into DataStream when given, else into the stream OnGetOutStream
    // hands over, else into the file FileName (renamed by OnGetFileName). A file is written whole or
    // not at all. AutoClose has no effect.
    virtual void Save(bool AutoClose, const std::filesystem::path& FileName, const TOnGetFileNameEvent& OnGetFileName = {},
                      const TOnGetOutStreamEvent& OnGetOutStream = {}, TStream* DataStream = nullptr) = 0;

    // --- Cell texts

    // Cell text: stored as a number, percentage, currency amount, Boolean, date or time, or text, with
    // a number format to match, in the conventions of the process locale; the format is Fm with that
    // number format. Empty date and time formats mean the locale's.
    virtual void SetCellString(int aRow, int aCol, std::u16string_view Text, const TCellFormat& Fm,
                               std::u16string_view DateFormat = {}, std::u16string_view TimeFormat = {}) = 0;
    // The same in the cell's present format (with a number format to match the text where it needs one).
    virtual void SetCellString(int aRow, int aCol, std::u16string_view Text, std::u16string_view DateFormat = {},
                               std::u16string_view TimeFormat = {}) = 0;
    // The same with the XF of Fm carried along: FmXF is what AddFormat(Fm) gave before, or -1; it holds
    // that XF afterwards whenever the cell took Fm as it is. A caller that writes many cells with one
    // unchanged format then pays for finding its XF once.
    virtual void SetCellString(int aRow, int aCol, std::u16string_view Text, const TCellFormat& Fm, int& FmXF,
                               std::u16string_view DateFormat = {}, std::u16string_view TimeFormat = {}) = 0;
    // That SetCellString for consecutive cells of a row, from column aFirstCol on, one text each, in
    // that order; a workbook may store a run of them in one step.
    virtual void SetCellStrings(int aRow, int aFirstCol, std::span<const std::u16string_view> Texts,
                                const TCellFormat& Fm, int& FmXF, std::u16string_view DateFormat = {},
                                std::u16string_view TimeFormat = {}) {
        for (std::size_t i = 0; i < Texts.size(); ++i)
            SetCellString(aRow, static_cast<int>(aFirstCol + static_cast<long long>(i)), Texts[i], Fm, FmXF, DateFormat,
                          TimeFormat);
    }

    // --- Format lists

    // Which palette entries (1..56) the formats use; entry 0 is unused.
    virtual std::array<bool, 57> GetUsedPaletteColors() = 0;
    // The number of font indexes, the skipped index 4 counted.
    virtual int FontListCount() = 0;
    // The number of XFs.
    virtual int FormatListCount() = 0;
    // The XF of a format: an equal one already in the workbook, else a new one (with its font and
    // number format added as needed). A new XF, font or number format never takes an index that the
    // workbook's cells, rows, columns or formats point to, in the list or past it, so no cell changes
    // its look; a refused call adds nothing.
    virtual int AddFormat(const TCellFormat& Fmt) = 0;
    // The index of a font: an equal one already in the workbook, else a new one (never one that a
    // format of the workbook points to).
    virtual int AddFont(const TCellFont& Fmt) = 0;

    // --- Outline levels (0..7)

    virtual int GetRowOutlineLevel(int aRow) = 0;
    virtual void SetRowOutlineLevel(int FirstRow, int LastRow, int Value) = 0;
    virtual int GetColOutlineLevel(int aCol) = 0;
    virtual void SetColOutlineLevel(int FirstCol, int LastCol, int Level) = 0;
};

}  // namespace kalo::xls
