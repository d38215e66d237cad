#pragma once
// `kalo-xls check`: a workbook survives a save when, loaded, saved to memory and loaded again, every
// sheet (name, kind, visibility, used range), every cell's value and format, and the lists of cell
// formats and fonts come back the same.

#include <string>

#include "kalo/workbook_file.h"
#include "progress.h"

namespace kalo::xlstool {

// "" when the two agree; otherwise the first difference, as "sheet 'Data' B2: value 1 became 2".
std::string CompareWorkbooks(xls::TWorkbookFile& before, xls::TWorkbookFile& after, TProgress& progress);

// The line `check` prints for the file (without the file's name): "ok", or what differs. Fails with
// EToolError when the file does not load or its copy does not.
std::string CheckWorkbook(const std::string& path, TProgress& progress);

}  // namespace kalo::xlstool
