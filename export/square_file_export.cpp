#include "export/square_file_export.h"

#include "export/file_replace.h"
#include "export/grid_xls_exporter.h"
#include "ole2/memory_stream.h"

namespace kalo::gridexport {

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
    auto path = folder / SquareFileName(order);
    // An older file of that name is replaced without a question, but only once the new workbook is
    // complete: exporting into memory first means a failed export leaves the older file as it was.
    // The workbook is always new, as it would be from the exporter once the older file is gone.
    TGridXlsExporter exporter;
    ConfigureSquareExporter(exporter);
    exporter.SetGrid(&grid);
    ole2::TMemoryStream workbook;
    exporter.ExportXls(workbook, u"", 1);
    ReplaceFile(path, workbook.Data());
    return path;
}

}  // namespace kalo::gridexport
