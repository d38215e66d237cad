#pragma once
// Hands out workbook files that write BIFF8 workbooks and, on request, delimited text besides.

#include "kalo/workbook_provider.h"

namespace kalo::xls {

// The provider of TXlsWorkbookFile objects.
class KALO_API TXlsProvider : public TWorkbookProvider {
public:
    std::unique_ptr<TWorkbookFile> GetWorkbook() override;

    // Whether the files it hands out may replace existing files when they save.
    bool GetAllowOverwritingFiles() const { return FAllowOverwritingFiles; }
    void SetAllowOverwritingFiles(bool Value) { FAllowOverwritingFiles = Value; }

private:
    bool FAllowOverwritingFiles = false;
};

}  // namespace kalo::xls
