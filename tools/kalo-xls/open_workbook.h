#pragma once
// Loading the workbook a command names, or the one line that says why it cannot be loaded: the
// system's reason when the file cannot be opened, else the engine's message, which names the file and
// says what it is when it is no Excel 97-2003 workbook.

#include <cstdint>
#include <string>

#include "kalo/engine_error.h"
#include "kalo/stream.h"
#include "kalo/xls_workbook_file.h"
#include "progress.h"

namespace kalo::xlstool {

// Fails with EToolError "PATH: reason" when the file cannot be opened for reading; returns its size
// (0 for what has none, such as a folder, which the engine then names).
std::uintmax_t OpenableFileSize(const std::string& path);

// Fails with EToolError: for a file whose records could not be read (aError), the engine's word on it
// as a load gives it, else "PATH: " and aError's message.
[[noreturn]] void ThrowRefused(const std::string& path, const EEngineError& aError);

// Fails with EToolError "PATH: reason".
void OpenWorkbook(xls::TXlsWorkbookFile& workbook, const std::string& path, TProgress& progress);
// The same over `in`, the file `path` already open (the name messages give): the whole workbook
// (LoadFromStream), a load that hands the cells to `visit` a run at a time and keeps none
// (LoadFromStreamReadingCellRuns), or one that tells `visit` only where they lie
// (LoadFromStreamReadingCellPlaces). A refusal gives the engine's word on the file as OpenWorkbook's does.
void LoadWorkbook(xls::TXlsWorkbookFile& workbook, TStream& in, const std::string& path, TProgress& progress);
void LoadWorkbookReadingCellRuns(xls::TXlsWorkbookFile& workbook, TStream& in, const std::string& path,
                                 TProgress& progress, const xls::TSheetCellRunVisitor& visit);
void LoadWorkbookReadingCellPlaces(xls::TXlsWorkbookFile& workbook, TStream& in, const std::string& path,
                                   TProgress& progress, const xls::TSheetCellPlaceVisitor& visit);

}  // namespace kalo::xlstool
