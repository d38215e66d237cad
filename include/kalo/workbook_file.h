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

class KALO_API TWorkbookFile {
public:
    virtual ~TWorkbookFile() = default;

    // Cell values. A negative XF in a TCellValue keeps the cell's format.
    virtual TVariant GetCellValue(int aRow, int aCol) = 0;
    virtual void SetCellValue(int aRow, int aCol, const TVariant& Value) = 0;
    virtual TCellValue GetCellValueX(int aRow, int aCol) = 0;
    virtual void SetCellValueX(int aRow, int aCol, const TCellValue& Value) = 0;

    // Active sheet.
    virtual int GetActiveSheet() const = 0;
    virtual void SetActiveSheet(int Value) = 0;
    virtual std::u16string GetActiveSheetName() = 0;
    virtual void SetActiveSheetName(const std::u16string& Value) = 0;
    virtual TSheetKind GetActiveSheetKind() = 0;
    virtual TSheetVisible GetActiveSheetVisible() = 0;
    // The smallest rectangle holding every cell record of the active sheet (blank cells that carry a
    // format included); none for a sheet without cells or one that is not a worksheet.
    virtual std::optional<TCellRange> GetUsedRange() = 0;

    // Sizes.
    virtual int GetColumnWidth(int aCol) = 0;
    virtual int GetColumnWidthHiddenIsZero(int aCol) = 0;
    virtual int GetRowHeight(int aRow) = 0;
    virtual int GetRowHeightHiddenIsZero(int aRow) = 0;
    virtual void SetColumnWidth(int aCol, int Value) = 0;
    virtual void SetRowHeight(int aRow, int Value) = 0;
    virtual bool GetRowHidden(int aRow) = 0;
    virtual bool GetColumnHidden(int aCol) = 0;
    virtual void SetRowHidden(int aRow, bool Value) = 0;
    virtual void SetColumnHidden(int aCol, bool Value) = 0;
    virtual int GetDefaultColWidth() = 0;
    virtual int GetDefaultRowHeight() = 0;
    virtual bool GetAutoRowHeight(int Row) = 0;
    virtual void SetAutoRowHeight(int Row, bool Value) = 0;

    // Formats.
    virtual int GetColumnFormat(int aColumn) = 0;
    virtual int GetRowFormat(int aRow) = 0;
    virtual int GetCellFormat(int aRow, int aCol) = 0;
    virtual void SetCellFormat(int aRow, int aCol, int Value) = 0;
    virtual std::uint32_t GetColorPalette(int Index) = 0;
    virtual void SetColorPalette(int Index, std::uint32_t Value) = 0;
    virtual TCellFont GetFontList(int index) = 0;
    virtual void SetFontList(int index, const TCellFont& Value) = 0;
    virtual TCellFormat GetFormatList(int index) = 0;
    virtual void SetFormatList(int index, const TCellFormat& Value) = 0;

    // Page and view.
    virtual bool GetShowGridLines() = 0;
    virtual void SetShowGridLines(bool Value) = 0;
    virtual int GetSheetZoom() = 0;
    virtual void SetSheetZoom(int Value) = 0;
    virtual int GetPrintScale() = 0;
    virtual void SetPrintScale(int Value) = 0;
    virtual std::uint8_t GetPrintOptions() = 0;
    virtual void SetPrintOptions(std::uint8_t Value) = 0;
    // The needs-recalculation flag the workbook is saved with (IsFileModified).
    virtual bool GetInvalidateFormulas() const = 0;
    virtual void SetInvalidateFormulas(bool Value) = 0;

    // Merged cells: the merged range holding a cell, or the cell itself.
    virtual void MergeCells(int FirstRow, int FirstCol, int LastRow, int LastCol) = 0;
    virtual TMergedRange GetCellMergedBounds(int aRow, int aCol) = 0;

    // Workbook options.
    virtual bool GetOptions1904Dates() = 0;

    // Outline flags.
    virtual bool GetOutlineSummaryColsRightOfDetail() = 0;
    virtual bool GetOutlineSummaryRowsBelowDetail() = 0;
    virtual bool GetOutlineAutomaticStyles() = 0;
    virtual void SetOutlineSummaryColsRightOfDetail(bool Value) = 0;
    virtual void SetOutlineSummaryRowsBelowDetail(bool Value) = 0;
    virtual void SetOutlineAutomaticStyles(bool Value) = 0;

    // File and sheet operations.
    virtual void Connect() = 0;
    virtual void Disconnect() = 0;
    virtual void OpenFile(const std::filesystem::path& FileName) = 0;
    virtual void OpenFileAndSearch(const std::filesystem::path& FileName) = 0;
    virtual void NewFile(int SheetCount) = 0;
    virtual void LoadFromStream(TStream& aStream) = 0;
    virtual void CloseFile() = 0;
    virtual void InsertAndCopySheets(int CopyFrom, int InsertBefore, int SheetCount) = 0;
    virtual void ClearSheet() = 0;
    virtual void DeleteSheet(int aSheetCount) = 0;
    virtual int SheetCount() = 0;
    virtual void SelectSheet(int SheetNo) = 0;
    // Writes every chosen format: into DataStream when given, else into the stream OnGetOutStream
    // hands over, else into the file FileName (renamed by OnGetFileName). A file is written whole or
    // not at all. AutoClose has no effect.
    virtual void Save(bool AutoClose, const std::filesystem::path& FileName, const TOnGetFileNameEvent& OnGetFileName = {},
                      const TOnGetOutStreamEvent& OnGetOutStream = {}, TStream* DataStream = nullptr) = 0;

    // Cell text: stored as a number, percentage, currency amount, Boolean, date or time, or text, with
    // a number format to match (see ConvertCellText). Empty date and time formats mean the locale's.
    virtual void SetCellString(int aRow, int aCol, std::u16string_view Text, const TCellFormat& Fm,
                               std::u16string_view DateFormat = {}, std::u16string_view TimeFormat = {}) = 0;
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

    // Format lists.
    virtual std::array<bool, 57> GetUsedPaletteColors() = 0;
    virtual int FontListCount() = 0;
    virtual int FormatListCount() = 0;
    virtual int AddFormat(const TCellFormat& Fmt) = 0;
    virtual int AddFont(const TCellFont& Fmt) = 0;

    // Outline levels (0..7).
    virtual int GetRowOutlineLevel(int aRow) = 0;
    virtual void SetRowOutlineLevel(int FirstRow, int LastRow, int Value) = 0;
    virtual int GetColOutlineLevel(int aCol) = 0;
    virtual void SetColOutlineLevel(int FirstCol, int LastCol, int Level) = 0;
};

}  // namespace kalo::xls
