#pragma once
// Hands out workbook files that write BIFF8 workbooks and, on request, delimited text besides.

#include "kalo/workbook_provider.h"

namespace kalo::xls {

class KALO_API TXlsProvider : public TWorkbookProvider {
public:
    std::unique_ptr<TWorkbookFile> GetWorkbook() override;

    bool GetAllowOverwritingFiles() const { return FAllowOverwritingFiles; }
    void SetAllowOverwritingFiles(bool Value) { FAllowOverwritingFiles = Value; }

private:
    bool FAllowOverwritingFiles = false;
};

}  // namespace kalo::xls
