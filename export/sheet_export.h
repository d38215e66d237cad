#pragma once
// The sheet export: copies one grid into the active sheet of a workbook file object. Sheet-wide print
// and view settings first, then row heights and column widths, then every cell's value and format,
// row by row.

#include <cstdint>
#include <string_view>
#include <vector>

#include "kalo/cell_format.h"

namespace kalo::xls {
class TWorkbookFile;
}

namespace kalo::gridexport {

class TCellFormatBuilder;
class TCellGrid;
class TGridXlsExporter;

class TSheetExport {
public:
    TSheetExport(TGridXlsExporter& exporter, TCellGrid& grid, xls::TWorkbookFile& workbook)
        : FExporter(exporter), FGrid(grid), FWorkbook(workbook) {}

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
    TCellGrid& FGrid;
    xls::TWorkbookFile& FWorkbook;
    std::vector<std::u16string_view> FRunTexts;  // the texts of the run being gathered
};

}  // namespace kalo::gridexport
