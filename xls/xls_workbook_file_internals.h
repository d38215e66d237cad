#pragma once
// What the engine's own tests, fuzz targets and benchmarks reach inside a workbook file: the in-memory
// workbook, which the public surface keeps to itself.

#include "kalo/xls_workbook_file.h"
#include "xls/records/workbook.h"

namespace kalo::xls {

class TWorkbookFileInternals {
public:
    // The workbook of aFile (null before Connect and after Disconnect); aFile's.
    static TWorkbook* Workbook(const TXlsWorkbookFile& aFile) { return aFile.FWorkbook.get(); }
};

}  // namespace kalo::xls
