#include "base/file_replace.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <random>
#include <string>
#include <system_error>

#include "kalo/engine_error.h"
#include "base/engine_messages.h"
#include "kalo/file_stream.h"

namespace kalo {

namespace {

constexpr int kNameAttempts = 100;

[[noreturn]] void CannotCreate(const std::filesystem::path& aPath, const std::string& aReason) {
    throw EEngineError(msg::CannotCreateFile(aPath, aReason));
}

// Creates a file of a name nobody uses yet beside aPath; returns its descriptor.
int CreateTemporary(const std::filesystem::path& aPath, std::filesystem::path& aTemporary) {
    std::random_device random;
    for (int attempt = 0; attempt < kNameAttempts; ++attempt) {
        aTemporary = aPath;
        aTemporary.replace_filename("." + aPath.filename().string() + "." + std::to_string(random()) + ".tmp");
        const int handle = ::open(aTemporary.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (handle >= 0) return handle;
        if (errno != EEXIST) CannotCreate(aPath, std::strerror(errno));
    }
    CannotCreate(aPath, std::strerror(EEXIST));
}

// The rename is durable once the folder that holds the names is on the disk too. The file is already
// in place when this runs, so a folder that cannot be flushed (some file systems refuse it) is no
// reason to report a failure: either name then points at a complete file.
void SyncFolder(const std::filesystem::path& aPath) {
    const std::filesystem::path folder = aPath.has_parent_path() ? aPath.parent_path() : std::filesystem::path(".");
    const int handle = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (handle < 0) return;
    ::fsync(handle);
    ::close(handle);
}

}  // namespace

void ReplaceFile(const std::filesystem::path& aPath, const std::function<void(TStream&)>& aWrite) {
    if (aPath.filename().empty()) CannotCreate(aPath, "Not a file name");
    std::error_code error;
    if (std::filesystem::is_directory(aPath, error)) CannotCreate(aPath, std::strerror(EISDIR));

    std::filesystem::path temporary;
    const int handle = CreateTemporary(aPath, temporary);
    try {
        {
            TFileStream stream(handle, aPath);
            aWrite(stream);
            stream.Flush();
            if (::fsync(handle) != 0) CannotCreate(aPath, std::strerror(errno));
        }
        std::filesystem::rename(temporary, aPath, error);
        if (error) CannotCreate(aPath, error.message());
    } catch (...) {
        std::error_code ignored;
        std::filesystem::remove(temporary, ignored);
        throw;
    }
    SyncFolder(aPath);
}

void ReplaceFile(const std::filesystem::path& aPath, std::span<const std::uint8_t> aBytes) {
    ReplaceFile(aPath, [aBytes](TStream& aStream) { aStream.Write(aBytes.data(), aBytes.size()); });
}

}  // namespace kalo
