#include "export/square_file_export.h"

#include "base/file_replace.h"
#include "export/cell_grid.h"
#include "export/grid_xls_exporter.h"
#include "squares/square_store.h"

namespace kalo::gridexport {

void GenerateIntoGrid(squares::TSquareStore& store, TCellGrid& grid, int order) {
    grid.SetColCount(order);
    grid.SetRowCount(order);
    for (int column = 0; column < squares::kMaxOrder; ++column)
        for (int row = 0; row < squares::kMaxOrder; ++row) grid.SetCellText(column, row, std::u16string_view());
    squares::GenerateSquare(store, order, grid);
}

std::string SquareFileName(int order) {
    const char* prefix = order < 10 ? "Kalo_00" : order < 100 ? "Kalo_0" : "Kalo_";
    return prefix + std::to_string(order) + ".XLS";
}

void ConfigureSquareExporter(TGridXlsExporter& exporter) {
    exporter.SetGridStartRow(0);
    exporter.SetGridStartCol(0);
    exporter.SetXlsStartRow(1);
    exporter.SetXlsStartCol(1);
    exporter.Options().ExportOverwriteMessage = u"Ficheiro %s já existe. Continuar?";
    exporter.Options().ExportRawRTF = false;
}

std::filesystem::path ExportSquareFile(TCellGrid& grid, int order, const std::filesystem::path& folder) {
    const auto path = folder / SquareFileName(order);
    // An older file of that name is replaced without a question, but only once the new workbook is
    // complete, so a failed export leaves it as it was. The workbook is always new, as it would be from
    // the exporter once the older file is gone.
    TGridXlsExporter exporter;
    ConfigureSquareExporter(exporter);
    exporter.SetGrid(&grid);
    ReplaceFile(path, [&](TStream& out) { exporter.ExportXls(out, u"", 1); });
    return path;
}

}  // namespace kalo::gridexport
