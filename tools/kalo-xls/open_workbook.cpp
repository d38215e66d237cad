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

// Runs aLoad, the progress line saying so at once for a large file; a refusal goes to aRefused.
template <class TLoad, class TRefused>
void Load(std::uintmax_t size, const std::string& path, TProgress& progress, TLoad&& aLoad, TRefused&& aRefused) {
    if (size >= kLargeFile) progress.ShowNow("loading " + path);
    try {
        aLoad();
    } catch (const EEngineError& error) {
        progress.Clear();
        aRefused(error);
    }
    progress.Clear();
}

}  // namespace

void OpenWorkbook(xls::TXlsWorkbookFile& workbook, const std::string& path, TProgress& progress) {
    Load(
        OpenableFileSize(path), path, progress,
        [&] {
            workbook.Connect();
            workbook.OpenFile(path);
        },
        // The engine names the file in what it raises about one it loads.
        [](const EEngineError& error) { throw EToolError(error.what()); });
}

namespace {

// Loads the workbook from `in` by aLoad(); a refusal gives the engine's word on the file.
template <class TLoad>
void LoadFrom(xls::TXlsWorkbookFile& workbook, TStream& in, const std::string& path, TProgress& progress,
              TLoad&& aLoad) {
    Load(
        static_cast<std::uintmax_t>(in.Size()), path, progress,
        [&] {
            workbook.Connect();
            aLoad();
        },
        [&](const EEngineError& error) { ThrowRefused(path, error); });
}

}  // namespace

void LoadWorkbook(xls::TXlsWorkbookFile& workbook, TStream& in, const std::string& path, TProgress& progress) {
    LoadFrom(workbook, in, path, progress, [&] { workbook.LoadFromStream(in); });
}

void LoadWorkbookReadingCellRuns(xls::TXlsWorkbookFile& workbook, TStream& in, const std::string& path,
                                 TProgress& progress, const xls::TSheetCellRunVisitor& visit) {
    LoadFrom(workbook, in, path, progress, [&] { workbook.LoadFromStreamReadingCellRuns(in, visit); });
}

void LoadWorkbookReadingCellPlaces(xls::TXlsWorkbookFile& workbook, TStream& in, const std::string& path,
                                   TProgress& progress, const xls::TSheetCellPlaceVisitor& visit) {
    LoadFrom(workbook, in, path, progress, [&] { workbook.LoadFromStreamReadingCellPlaces(in, visit); });
}

}  // namespace kalo::xlstool
