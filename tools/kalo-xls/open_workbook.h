#pragma once
// Loading the workbook a command names, or the one line that says why it cannot be loaded: the
// system's reason, what the file is when it is no Excel 97-2003 workbook, or the engine's error.

#include <cstdint>
#include <string>

#include "kalo/engine_error.h"
#include "kalo/xls_workbook_file.h"
#include "progress.h"

namespace kalo::xlstool {

// Fails with EToolError "PATH: reason" when the file cannot be read or is plainly no compound file
// (what it is then told from its first bytes); returns its size.
std::uintmax_t CheckFileKind(const std::string& path);

// Fails with EToolError "PATH: reason" for a file the engine refused with aError: what the file is
// when its compound file says (an older or encrypted workbook, a cut file), else the engine's message.
[[noreturn]] void ThrowRefused(const std::string& path, const EEngineError& aError);

// Fails with EToolError "PATH: reason".
void OpenWorkbook(xls::TXlsWorkbookFile& workbook, const std::string& path, TProgress& progress);
// The same for a load that hands the cells to `visit` a run at a time and keeps none
// (OpenFileReadingCellRuns).
void OpenWorkbookReadingCellRuns(xls::TXlsWorkbookFile& workbook, const std::string& path, TProgress& progress,
                                 const xls::TSheetCellRunVisitor& visit);
// The same for a load that tells `visit` where the cells are (OpenFileReadingCellPlaces).
void OpenWorkbookReadingCellPlaces(xls::TXlsWorkbookFile& workbook, const std::string& path, TProgress& progress,
                                   const xls::TSheetCellPlaceVisitor& visit);

}  // namespace kalo::xlstool
