#include "export/square_file_export.h"

#include "base/file_replace.h"
#include "export/cell_grid.h"
#include "export/grid_book.h"
#include "export/grid_xls_exporter.h"
#include "squares/square_store.h"

namespace kalo::gridexport {

void GenerateIntoGrid(squares::TSquareStore& store, TCellGrid& grid, int order) {
    grid.SetColCount(order);
    grid.SetRowCount(order);
    grid.ClearCells();
    squares::GenerateSquare(store, order, grid);
}

std::string SquareFileName(int order, xls::TSaveFormat format) {
    const char* prefix = order < 10 ? "Kalo_00" : order < 100 ? "Kalo_0" : "Kalo_";
    const char* extension = ".XLS";
    if (format == xls::TSaveFormat::sfCsvComma || format == xls::TSaveFormat::sfCsvSemicolon) extension = ".csv";
    else if (format == xls::TSaveFormat::sfTabDelimited) extension = ".txt";
    return prefix + std::to_string(order) + extension;
}

std::u16string SquareSheetName(int order) {
    const std::string digits = std::to_string(order);
    return u"Ordem " + std::u16string(digits.begin(), digits.end());
}

void ConfigureSquareExporter(TGridXlsExporter& exporter) {
    exporter.SetGridStartRow(0);
    exporter.SetGridStartCol(0);
    exporter.SetXlsStartRow(1);
    exporter.SetXlsStartCol(1);
    exporter.Options().ExportOverwriteMessage = u"Ficheiro %s já existe. Continuar?";
    exporter.Options().ExportRawRTF = false;
}

std::filesystem::path ExportSquareFile(TCellGrid& grid, int order, const std::filesystem::path& folder,
                                       xls::TSaveFormat format, TGridAfterExport after) {
    auto path = folder / SquareFileName(order, format);
    // An older file of that name is replaced without a question, but only once the new workbook is
    // complete, so a failed export leaves it as it was. The workbook is always new, as it would be from
    // the exporter once the older file is gone.
    TGridXlsExporter exporter;
    ConfigureSquareExporter(exporter);
    exporter.SetSaveFormat(format);
    exporter.SetReleaseRows(after == TGridAfterExport::Released);
    exporter.SetGrid(&grid);
    ReplaceFile(path, [&](TStream& out) { exporter.ExportXls(out, u"", 1); });
    return path;
}

void ExportSquareBook(const std::vector<int>& orders, const std::filesystem::path& path, const TSquareFill& fill) {
    TGridBook book;
    for (const int order : orders) book.AddSheet(SquareSheetName(order));
    TGridXlsExporter exporter;
    ConfigureSquareExporter(exporter);
    exporter.SetGridBook(&book);
    exporter.OnSheetStart = [&orders, &fill](TGridXlsExporter&, TCellGrid& grid, int sheetNum, int) {
        fill(orders[static_cast<std::size_t>(sheetNum - 1)], grid);
    };
    // The sheet holds the cells now: each row of the grid goes once written, the rest of it (its
    // sizes and settings) after the sheet.
    exporter.SetReleaseRows(true);
    exporter.OnSheetDone = [](TGridXlsExporter&, TCellGrid& grid, int, int) { grid = TCellGrid(); };
    ReplaceFile(path, [&exporter](TStream& out) { exporter.ExportXls(out, u"", 1); });
}

}  // namespace kalo::gridexport
