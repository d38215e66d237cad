#pragma once
// Hands out workbook files that write BIFF8 workbooks and, on request, delimited text besides.

#include "xls/workbook_provider.h"

namespace kalo::xls {

class TXlsProvider : public TWorkbookProvider {
public:
    std::unique_ptr<TWorkbookFile> GetWorkbook() override;

    // The formats Save writes for files handed out here (a mask of SaveFormatBit values).
    TSaveFormats GetSaveFormat() const { return FSaveFormat; }
    void SetSaveFormat(TSaveFormats Value) { FSaveFormat = Value; }
    bool GetAllowOverwritingFiles() const { return FAllowOverwritingFiles; }
    void SetAllowOverwritingFiles(bool Value) { FAllowOverwritingFiles = Value; }

private:
    TSaveFormats FSaveFormat = SaveFormatBit(TSaveFormat::sfXls);
    bool FAllowOverwritingFiles = false;
};

}  // namespace kalo::xls
