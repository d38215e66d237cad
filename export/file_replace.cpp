#include "export/file_replace.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <system_error>

#include "base/engine_error.h"
#include "ole2/stream.h"

namespace kalo::gridexport {

namespace {

[[noreturn]] void CannotCreate(const std::filesystem::path& path, const std::string& reason) {
    throw EEngineError("Cannot create file \"" + path.string() + "\". " + reason);
}

struct TFileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};

// The new file, written through the C library's buffer; a failed write names the file it was for
// and the system's reason.
class TNewFileStream : public ole2::TStream {
public:
    TNewFileStream(std::FILE* file, const std::filesystem::path& target) : FFile(file), FTarget(target) {
        std::setvbuf(file, nullptr, _IOFBF, kBufferSize);
    }

    std::size_t Read(void*, std::size_t) override { return 0; }  // written only
    void Write(const void* buffer, std::size_t count) override {
        if (count == 0) return;
        if (std::fwrite(buffer, 1, count, FFile) != count) CannotCreate(FTarget, std::strerror(errno));
        FPosition += static_cast<std::int64_t>(count);
        if (FPosition > FSize) FSize = FPosition;
    }
    void Seek(std::int64_t position) override {
        // Past the end is allowed: the gap reads back as zero bytes once something is written after it.
        if (position < 0 || fseeko(FFile, static_cast<off_t>(position), SEEK_SET) != 0)
            CannotCreate(FTarget, std::strerror(position < 0 ? EINVAL : errno));
        FPosition = position;
    }
    std::int64_t Position() const override { return FPosition; }
    std::int64_t Size() const override { return FSize; }

private:
    static constexpr std::size_t kBufferSize = std::size_t{64} * 1024;

    std::FILE* FFile;
    const std::filesystem::path& FTarget;
    std::int64_t FPosition = 0;
    std::int64_t FSize = 0;
};

}  // namespace

void ReplaceFile(const std::filesystem::path& path, const std::function<void(ole2::TStream& out)>& write) {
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

    try {
        TNewFileStream out(file.get(), path);
        write(out);
        errno = 0;
        const bool closed = std::fclose(file.release()) == 0;
        if (!closed) CannotCreate(path, std::strerror(errno));
        std::filesystem::rename(temporary, path, error);
        if (error) CannotCreate(path, error.message());
    } catch (...) {
        file.reset();
        std::filesystem::remove(temporary, error);
        throw;
    }
}

void ReplaceFile(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes) {
    ReplaceFile(path, [&bytes](ole2::TStream& out) { out.Write(bytes.data(), bytes.size()); });
}

}  // namespace kalo::gridexport
