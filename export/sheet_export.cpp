#include "export/sheet_export.h"

#include <algorithm>
#include <cstdint>
#include <span>
#include <string>

#include "export/cell_format_builder.h"
#include "export/cell_grid.h"
#include "export/grid_xls_exporter.h"
#include "export/sheet_units.h"
#include "kalo/workbook_file.h"

namespace kalo::gridexport {

namespace {

constexpr std::uint8_t kPrintPortrait = 0x02;
constexpr std::uint8_t kPrinterSettingsNotValid = 0x04;
constexpr int kHighestOutlineLevel = 7;

}  // namespace

void TSheetExport::Run() {
    WriteSheetSettings();
    FGrid.ExportNotification(TExportState::esExportStart, -1);
    const auto& options = FSettings.Options;
    const TGridPoint offset = options.ExportCellMargins ? TGridPoint{0, 0} : FGrid.GetTextOffset();
    if (options.ExportCellSizes) WriteSizes(offset.X, offset.Y);
    WriteCells();
    FGrid.ExportNotification(TExportState::esExportDone, -1);
}

void TSheetExport::WriteSheetSettings() {
    const auto& options = FSettings.Options;
    if (options.ExportPrintOptions) {
        FWorkbook.SetPrintScale(100);
        auto printOptions = static_cast<std::uint8_t>(FWorkbook.GetPrintOptions() & ~kPrinterSettingsNotValid);
        if (FGrid.PrintSettings().Orientation == TPrintOrientation::poPortrait) printOptions |= kPrintPortrait;
        else printOptions = static_cast<std::uint8_t>(printOptions & ~kPrintPortrait);
        FWorkbook.SetPrintOptions(printOptions);
    }
    // One option places both summaries: there is no column setting of its own, so the columns' summary
    // goes right of the detail exactly when the rows' goes below it.
    FWorkbook.SetOutlineSummaryRowsBelowDetail(options.ExportSummaryRowsBelowDetail);
    FWorkbook.SetOutlineSummaryColsRightOfDetail(options.ExportSummaryRowsBelowDetail);
    FWorkbook.SetShowGridLines(options.ExportShowGridLines);
}

void TSheetExport::WriteSizes(int offsetX, int offsetY) {
    const auto& options = FSettings.Options;
    // With hidden rows exported every data row takes a sheet row; without, the walk is over the rows
    // as shown, which skips the hidden ones.
    const int rowEnd = options.ExportHiddenRows ? FGrid.GetTotalRowCount() : FGrid.GetRowCount();
    int xlsRow = FSettings.XlsStartRow;
    for (int rowIndex = FSettings.GridStartRow; rowIndex < rowEnd; ++rowIndex, ++xlsRow) {
        const int dataRow = options.ExportHiddenRows ? rowIndex : FGrid.RealRowIndex(rowIndex);
        if (FGrid.IsHiddenRow(dataRow)) {
            FWorkbook.SetRowHidden(xlsRow, true);
            continue;
        }
        FWorkbook.SetRowHeight(xlsRow, SheetRowHeight(FGrid.GetRowHeight(dataRow), offsetY));
    }
    const int colEnd = options.ExportHiddenColumns ? FGrid.GetTotalColCount() : FGrid.GetColCount();
    int xlsCol = FSettings.XlsStartCol;
    for (int colIndex = FSettings.GridStartCol; colIndex < colEnd; ++colIndex, ++xlsCol) {
        const int dataCol = options.ExportHiddenColumns ? colIndex : FGrid.RealColumnIndex(colIndex);
        if (FGrid.IsHiddenColumn(dataCol)) FWorkbook.SetColumnHidden(xlsCol, true);
        FWorkbook.SetColumnWidth(xlsCol, SheetColumnWidth(FGrid.GetColWidth(dataCol), offsetX));
    }
}

void TSheetExport::WriteCells() {
    auto& exporter = FExporter;
    const auto& settings = FSettings;
    const auto& options = settings.Options;
    const int rowEnd = options.ExportHiddenRows ? FGrid.GetTotalRowCount() : FGrid.GetRowCount();
    const int colEnd = options.ExportHiddenColumns ? FGrid.GetTotalColCount() : FGrid.GetColCount();
    // Owners' events receive the grid and could change it between cells; then nothing is remembered.
    const bool gridEvents = exporter.OnCellFormat || exporter.OnExportColumnFormat || exporter.OnDateTimeFormat;
    TCellFormatBuilder builder(FGrid, FWorkbook, options, FGrid.GetTotalColCount(), !gridEvents);
    builder.SetSheetStartsEmpty(settings.SheetStartsEmpty);

    std::u16string_view text;
    std::u16string eventText;  // what the events see of the cell
    std::u16string dateFormat;
    std::u16string timeFormat;
    xls::TCellFormat changed;
    // The XF of the format last given to the workbook, while the builder gives that format unchanged.
    const xls::TCellFormat* xfFormat = nullptr;
    std::uint64_t xfGeneration = 0;
    int xf = -1;
    const int rowTot = rowEnd - 1 - settings.GridStartRow;
    // With no owner's code to run during the walk the grid stays as it is, and what holds for all its
    // cells is settled once: whether a shown column is its real column, and whether any cell has a
    // property object.
    const bool gridFixed = !gridEvents && !exporter.OnProgress && !FGrid.OnExportNotify;
    const bool realColumns = options.ExportHiddenColumns || (gridFixed && FGrid.HiddenColumnCount() == 0);
    const bool anyProperties = !gridFixed || FGrid.HasCellProperties();
    // Such a grid without property objects, written with cell formats, goes row by row in runs.
    const bool inRuns = gridFixed && realColumns && !anyProperties && options.ExportCellFormats &&
                        options.ExportCellProperties;
    TRunFormat runFormat;

    for (int rowIndex = settings.GridStartRow; rowIndex < rowEnd; ++rowIndex) {
        FGrid.ExportNotification(TExportState::esExportNewRow, rowIndex);
        const int xlsRow = rowIndex - settings.GridStartRow + settings.XlsStartRow;
        const int dataRow = options.ExportHiddenRows ? rowIndex : FGrid.RealRowIndex(rowIndex);
        builder.StartRow(xlsRow);
        if (inRuns) {
            WriteRowInRuns(builder, runFormat, xlsRow, dataRow, colEnd);
            WriteOutlineLevel(xlsRow, dataRow);
            if (settings.ReleaseRows) FGrid.ReleaseRow(dataRow);
            continue;
        }

        for (int colIndex = settings.GridStartCol; colIndex < colEnd; ++colIndex) {
            const int xlsCol = colIndex - settings.GridStartCol + settings.XlsStartCol;
            const int dataCol = realColumns ? colIndex : FGrid.RealColumnIndex(colIndex);

            const TCellProperties* properties = anyProperties ? FGrid.GetCellProperties(dataCol, dataRow) : nullptr;
            if (properties && !properties->IsBaseCell) continue;
            const int rowSpan = properties ? properties->RowSpan : 0;
            const int colSpan = properties ? properties->ColSpan : 0;
            const bool merged = rowSpan > 0 || colSpan > 0;
            if (merged) FWorkbook.MergeCells(xlsRow, xlsCol, xlsRow + rowSpan, xlsCol + colSpan);

            const xls::TCellFormat* format = &builder.Build(dataCol, dataRow, properties, xlsRow, xlsCol, text);
            if (gridEvents) eventText = text;
            if (exporter.OnCellFormat) {
                changed = *format;
                exporter.OnCellFormat(FGrid, dataCol, dataRow, xlsCol, xlsRow, eventText, changed);
                format = &changed;
            }

            bool asString = !options.ExportCellFormats;
            if (exporter.OnExportColumnFormat)
                exporter.OnExportColumnFormat(FGrid, dataCol, dataRow, xlsCol, xlsRow, eventText, asString);

            if (asString) {
                FWorkbook.SetCellValue(xlsRow, xlsCol, xls::TVariant(std::u16string(text)));
                if (options.ExportCellProperties) FWorkbook.SetCellFormat(xlsRow, xlsCol, FWorkbook.AddFormat(*format));
            } else {
                std::u16string_view date = settings.DateFormat;
                std::u16string_view time = settings.TimeFormat;
                if (exporter.OnDateTimeFormat) {
                    dateFormat = date;
                    timeFormat = time;
                    exporter.OnDateTimeFormat(FGrid, dataCol, dataRow, xlsCol, xlsRow, eventText, dateFormat,
                                              timeFormat);
                    date = dateFormat;
                    time = timeFormat;
                }
                if (options.ExportCellProperties) {
                    if (format != xfFormat || builder.Generation() != xfGeneration || exporter.OnCellFormat) {
                        xfFormat = format;
                        xfGeneration = builder.Generation();
                        xf = -1;
                    }
                    FWorkbook.SetCellString(xlsRow, xlsCol, text, *format, xf, date, time);
                } else
                    FWorkbook.SetCellString(xlsRow, xlsCol, text, builder.SeedFormat(xlsRow, xlsCol), date, time);
            }
            // The whole merged area shows the base cell's format.
            if (merged && options.ExportCellProperties) {
                const int xf = FWorkbook.AddFormat(*format);
                for (int r = xlsRow; r <= xlsRow + rowSpan; ++r)
                    for (int c = xlsCol; c <= xlsCol + colSpan; ++c) FWorkbook.SetCellFormat(r, c, xf);
                builder.WroteAhead();
            }

            if (exporter.OnProgress)
                exporter.OnProgress(exporter, settings.SheetNum, settings.SheetTot, rowIndex - settings.GridStartRow,
                                    rowTot);
        }

        if (options.ExportCellProperties) WriteOutlineLevel(xlsRow, dataRow);
        if (settings.ReleaseRows) FGrid.ReleaseRow(dataRow);
    }
}

void TSheetExport::WriteOutlineLevel(int xlsRow, int dataRow) {
    const int level = FGrid.NodeLevel(dataRow);
    if (level >= 0 && level <= kHighestOutlineLevel)
        FWorkbook.SetRowOutlineLevel(xlsRow + 1, xlsRow + FGrid.NodeSpan(dataRow) - 1, level);
}

void TSheetExport::WriteRowInRuns(TCellFormatBuilder& builder, TRunFormat& runFormat, int xlsRow, int dataRow,
                                  int colEnd) {
    const auto& settings = FSettings;
    std::u16string_view text;
    int runCol = 0;
    // The run's texts, one per column from runCol: room for the whole row, made once per export.
    const auto rowCells = static_cast<std::size_t>(std::max(colEnd - settings.GridStartCol, 0));
    if (FRunTexts.size() < rowCells) FRunTexts.resize(rowCells);
    std::size_t runCount = 0;
    const auto flush = [&] {
        if (runCount == 0) return;
        FWorkbook.SetCellStrings(xlsRow, runCol, std::span(FRunTexts.data(), runCount), runFormat.Format,
                                 runFormat.XF, settings.DateFormat, settings.TimeFormat);
        runCount = 0;
    };
    const int xlsColOffset = settings.XlsStartCol - settings.GridStartCol;
    for (int colIndex = settings.GridStartCol; colIndex < colEnd;) {
        const int xlsCol = colIndex + xlsColOffset;
        const xls::TCellFormat& format = builder.Build(colIndex, dataRow, nullptr, xlsRow, xlsCol, text);
        ++colIndex;
        if (&format != runFormat.Source || builder.Generation() != runFormat.Generation) {
            // The builder may rebuild this format for a later cell of the run: the run keeps a copy.
            flush();
            runFormat.Source = &format;
            runFormat.Generation = builder.Generation();
            runFormat.Format = format;
            runFormat.XF = -1;
        }
        if (builder.TextCleaned()) {
            // The cleaned text lives in the builder only until its next cell.
            flush();
            FWorkbook.SetCellString(xlsRow, xlsCol, text, runFormat.Format, runFormat.XF, settings.DateFormat,
                                    settings.TimeFormat);
            continue;
        }
        if (runCount == 0) runCol = xlsCol;
        FRunTexts[runCount++] = text;
        // The cells after it that take this same remembered format join the run in one step.
        if (&format == &builder.PlainFormat()) {
            const int taken =
                builder.TakePlainRun(colIndex, colEnd, dataRow, xlsRow, xlsColOffset, FRunTexts.data() + runCount);
            runCount += static_cast<std::size_t>(taken);
            colIndex += taken;
        }
    }
    flush();
}

}  // namespace kalo::gridexport
