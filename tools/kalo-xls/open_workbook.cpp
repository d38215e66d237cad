#include "open_workbook.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <vector>

#include "file_kind.h"
#include "kalo/engine_error.h"
#include "kalo/file_stream.h"
#include "tool_error.h"

namespace kalo::xlstool {

namespace {

constexpr std::size_t kHeadSize = 8192;
// Files this large take a moment to load: the progress line says so at once.
constexpr std::uintmax_t kLargeFile = 4u << 20;

std::vector<std::uint8_t> ReadHead(const std::string& path, std::uintmax_t& size) {
    std::error_code error;
    if (std::filesystem::is_directory(path, error)) throw EToolError(path + ": is a folder, not a file");
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) throw EToolError(path + ": " + std::strerror(errno));
    std::vector<std::uint8_t> head(kHeadSize);
    head.resize(std::fread(head.data(), 1, head.size(), file));
    const bool failed = std::ferror(file) != 0;
    const int reason = errno;
    std::fseek(file, 0, SEEK_END);
    const long end = std::ftell(file);
    std::fclose(file);
    if (failed) throw EToolError(path + ": " + std::strerror(reason));
    size = end < 0 ? head.size() : static_cast<std::uintmax_t>(end);
    return head;
}

}  // namespace

std::uintmax_t CheckFileKind(const std::string& path) {
    std::uintmax_t size = 0;
    const std::vector<std::uint8_t> head = ReadHead(path, size);
    if (const auto kind = SniffFileKind(head, size)) throw EToolError(path + ": " + *kind);
    return size;
}

void ThrowRefused(const std::string& path, const EEngineError& aError) {
    std::optional<std::string> diagnosis;
    try {
        TFileStream file(path, TFileMode::OpenRead);
        diagnosis = DiagnoseCompoundFile(file);
    } catch (const EEngineError&) {
        // The engine's own message says what went wrong.
    }
    throw EToolError(path + ": " + diagnosis.value_or(aError.what()));
}

namespace {

template <class TLoad>
void Load(const std::string& path, TProgress& progress, TLoad&& load) {
    const std::uintmax_t size = CheckFileKind(path);
    if (size >= kLargeFile) progress.ShowNow("loading " + path);
    try {
        load();
    } catch (const EEngineError& error) {
        progress.Clear();
        ThrowRefused(path, error);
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
