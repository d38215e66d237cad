#pragma once
// Finding the sheet a command names: by its name (letters compared without case, as spreadsheet
// programs compare sheet names) or, failing that, by its position from 1.

#include <string>

#include "kalo/workbook_file.h"

namespace kalo::xlstool {

// The sheet's position; fails with EToolError "PATH: no sheet NAME".
int FindSheet(xls::TWorkbookFile& workbook, const std::string& nameOrNumber, const std::string& path);

// The first worksheet's position; fails with EToolError when the workbook has none.
int FirstWorksheet(xls::TWorkbookFile& workbook, const std::string& path);

// Makes the sheet active; fails with EToolError unless it is a worksheet.
void ActivateWorksheet(xls::TWorkbookFile& workbook, int sheet, const std::string& path);

}  // namespace kalo::xlstool
