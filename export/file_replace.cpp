#include "export/file_replace.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <system_error>

#include "base/engine_error.h"
#include "base/engine_messages.h"

namespace kalo::gridexport {

namespace {

[[noreturn]] void CannotCreate(const std::filesystem::path& path, const std::string& reason) {
    throw EEngineError(msg::CannotCreateFile(path, reason));
}

struct TFileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};

}  // namespace

void ReplaceFile(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes) {
    if (path.filename().empty()) CannotCreate(path, "Not a file name");
    std::error_code error;
    if (std::filesystem::is_directory(path, error)) CannotCreate(path, std::strerror(EISDIR));

    // A hidden name in the same folder, so the rename stays within one file system.
    std::random_device random;
    std::filesystem::path temporary;
    std::FILE* raw = nullptr;
    for (int attempt = 0; attempt < 16 && raw == nullptr; ++attempt) {
        temporary = path;
        temporary.replace_filename("." + path.filename().string() + "." + std::to_string(random()) + ".tmp");
        errno = 0;
        raw = std::fopen(temporary.c_str(), "wbx");  // x: never an existing file
        if (raw == nullptr && errno != EEXIST) CannotCreate(path, std::strerror(errno));
    }
    if (raw == nullptr) CannotCreate(path, std::strerror(EEXIST));
    std::unique_ptr<std::FILE, TFileCloser> file(raw);

    const bool written = bytes.empty() || std::fwrite(bytes.data(), 1, bytes.size(), file.get()) == bytes.size();
    const int writeError = errno;
    const bool closed = std::fclose(file.release()) == 0;
    const int closeError = errno;
    if (!written || !closed) {
        std::filesystem::remove(temporary, error);
        CannotCreate(path, std::strerror(!written ? writeError : closeError));
    }
    std::filesystem::rename(temporary, path, error);
    if (error) {
        std::error_code ignored;
        std::filesystem::remove(temporary, ignored);
        CannotCreate(path, error.message());
    }
}

}  // namespace kalo::gridexport
