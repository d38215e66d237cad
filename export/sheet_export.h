#pragma once
// The sheet export: copies one grid into the active sheet of a workbook file object. Sheet-wide print
// and view settings first, then row heights and column widths, then every cell's value and format,
// row by row.

namespace kalo::xls {
class TWorkbookFile;
}

namespace kalo::gridexport {

class TCellGrid;
class TGridXlsExporter;

class TSheetExport {
public:
    TSheetExport(TGridXlsExporter& exporter, TCellGrid& grid, xls::TWorkbookFile& workbook)
        : FExporter(exporter), FGrid(grid), FWorkbook(workbook) {}

    void Run();

private:
    void WriteSheetSettings();
    void WriteSizes(int offsetX, int offsetY);
    void WriteCells();

    TGridXlsExporter& FExporter;
    TCellGrid& FGrid;
    xls::TWorkbookFile& FWorkbook;
};

}  // namespace kalo::gridexport
