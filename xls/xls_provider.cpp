/*
 * Makes workbook files that get the overwrite flag as it stands now.
 */
#include "kalo/xls_provider.h"

#include "kalo/xls_workbook_file.h"

namespace kalo::xls {

std::unique_ptr<TWorkbookFile> TXlsProvider::GetWorkbook() {
    return std::make_unique<TXlsWorkbookFile>(this, FAllowOverwritingFiles);
}

}  // namespace kalo::xls
