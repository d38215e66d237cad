#pragma once
// The sheet export: copies one grid into the active sheet of a workbook file object. Sheet-wide print
// and view settings first, then row heights and column widths, then every cell's value and format,
// row by row.

#include <cstdint>
#include <string_view>
#include <vector>

#include "export/grid_export_options.h"
#include "kalo/cell_format.h"

namespace kalo::xls {
class TWorkbookFile;
}

namespace kalo::gridexport {

class TCellFormatBuilder;
class TCellGrid;
class TGridXlsExporter;

// What the export of one sheet takes from the export it is part of.
struct TSheetExportSettings {
    const TGridExportOptions& Options;
    // The first grid row and column exported, and the sheet row and column (from 1) that receive them.
    int GridStartRow = 1;
    int GridStartCol = 1;
    int XlsStartRow = 1;
    int XlsStartCol = 1;
    // Handed to the workbook's text-to-value conversion ("" = the locale's).
    std::u16string_view DateFormat{};
    std::u16string_view TimeFormat{};
    bool ReleaseRows = false;       // each grid row is let go once written
    bool SheetStartsEmpty = true;   // the target sheet has no cells when its export begins
    int SheetNum = 1;               // this sheet's number and the sheets' count, from 1, for OnProgress
    int SheetTot = 1;
};

class TSheetExport {
public:
    // The exporter gives its events (each called only when set), the settings all else.
    TSheetExport(TGridXlsExporter& exporter, const TSheetExportSettings& settings, TCellGrid& grid,
                 xls::TWorkbookFile& workbook)
        : FExporter(exporter), FSettings(settings), FGrid(grid), FWorkbook(workbook) {}

    void Run();

private:
    // The format of the cells of a run, as the builder last gave it, and its XF once known (-1 before).
    struct TRunFormat {
        const xls::TCellFormat* Source = nullptr;
        std::uint64_t Generation = 0;
        xls::TCellFormat Format;
        int XF = -1;
    };

    void WriteSheetSettings();
    void WriteSizes(int offsetX, int offsetY);
    void WriteCells();
    // One row of a grid that has no property objects and runs no owner's code during the export: the
    // texts of consecutive cells that take one format unchanged go to the workbook in one call.
    void WriteRowInRuns(TCellFormatBuilder& builder, TRunFormat& runFormat, int xlsRow, int dataRow, int colEnd);
    void WriteOutlineLevel(int xlsRow, int dataRow);

    TGridXlsExporter& FExporter;
    const TSheetExportSettings& FSettings;
    TCellGrid& FGrid;
    xls::TWorkbookFile& FWorkbook;
    std::vector<std::u16string_view> FRunTexts;  // the texts of the run being gathered
};

}  // namespace kalo::gridexport
