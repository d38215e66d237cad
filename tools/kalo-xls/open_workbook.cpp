#include "open_workbook.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include "kalo/engine_error.h"
#include "tool_error.h"

namespace kalo::xlstool {

namespace {

// Files this large take a moment to load: the progress line says so at once.
constexpr std::uintmax_t kLargeFile = 4u << 20;

}  // namespace

std::uintmax_t OpenableFileSize(const std::string& path) {
    // The engine says only that it cannot open a file; the system says why.
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) throw EToolError(path + ": " + std::strerror(errno));
    std::fclose(file);
    std::error_code error;
    const std::uintmax_t size = std::filesystem::file_size(path, error);
    return error ? 0 : size;
}

void ThrowRefused(const std::string& path, const EEngineError& aError) {
    xls::TXlsWorkbookFile workbook;
    try {
        workbook.Connect();
        workbook.OpenFile(path);
    } catch (const EEngineError& error) {
        throw EToolError(error.what());
    }
    throw EToolError(path + ": " + aError.what());
}

namespace {

template <class TLoad>
void Load(const std::string& path, TProgress& progress, TLoad&& load) {
    const std::uintmax_t size = OpenableFileSize(path);
    if (size >= kLargeFile) progress.ShowNow("loading " + path);
    try {
        load();
    } catch (const EEngineError& error) {
        progress.Clear();
        // The engine names the file in what it raises about one it loads.
        throw EToolError(error.what());
    }
    progress.Clear();
}

}  // namespace

void OpenWorkbook(xls::TXlsWorkbookFile& workbook, const std::string& path, TProgress& progress) {
    Load(path, progress, [&] {
        workbook.Connect();
        workbook.OpenFile(path);
    });
}

void OpenWorkbookReadingCellRuns(xls::TXlsWorkbookFile& workbook, const std::string& path, TProgress& progress,
                                 const xls::TSheetCellRunVisitor& visit) {
    Load(path, progress, [&] {
        workbook.Connect();
        workbook.OpenFileReadingCellRuns(path, visit);
    });
}

void OpenWorkbookReadingCellPlaces(xls::TXlsWorkbookFile& workbook, const std::string& path, TProgress& progress,
                                   const xls::TSheetCellPlaceVisitor& visit) {
    Load(path, progress, [&] {
        workbook.Connect();
        workbook.OpenFileReadingCellPlaces(path, visit);
    });
}

}  // namespace kalo::xlstool
