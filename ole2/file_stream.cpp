/*
 * Implements a byte stream over one descriptor, opened by the constructor and closed by the
 * destructor. Read and Write pass FPosition to pread and pwrite and advance it by the bytes
 * transferred, so the descriptor's own offset plays no part. Seek just sets FPosition, without a
 * system call.
 */
#include "ole2/file_stream.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "base/engine_error.h"

namespace kalo::ole2 {

TFileStream::TFileStream(const std::filesystem::path& path, TFileMode mode) {
    int flags = O_CLOEXEC;
    switch (mode) {
        case TFileMode::OpenRead: flags |= O_RDONLY; break;
        case TFileMode::OpenReadWrite: flags |= O_RDWR; break;
        case TFileMode::Create: flags |= O_RDWR | O_CREAT | O_TRUNC; break;
    }
    FHandle = ::open(path.c_str(), flags, 0666);
    if (FHandle < 0) {
        const char* what = mode == TFileMode::Create ? "Cannot create file \"" : "Cannot open file \"";
        throw EEngineError(what + path.string() + "\"");
    }
}

TFileStream::~TFileStream() {
    if (FHandle >= 0) ::close(FHandle);
}

std::size_t TFileStream::Read(void* buffer, std::size_t count) {
    auto* out = static_cast<char*>(buffer);
    std::size_t done = 0;
    while (done < count) {
        // pread may deliver fewer bytes than asked, so each pass resumes at out + done; a call
        // interrupted by a signal is simply repeated.
        const ssize_t n = ::pread(FHandle, out + done, count - done, FPosition);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) throw EEngineError("Stream read error");
        // Zero means end of file: with 100 bytes left, a request for 512 returns 100 instead of
        // throwing.
        if (n == 0) break;
        done += static_cast<std::size_t>(n);
        FPosition += n;
    }
    return done;
}

void TFileStream::Write(const void* buffer, std::size_t count) {
    const auto* in = static_cast<const char*>(buffer);
    std::size_t done = 0;
    while (done < count) {
        // Writing past the end leaves a hole, which the file system reads back as zero bytes.
        const ssize_t n = ::pwrite(FHandle, in + done, count - done, FPosition);
        if (n < 0 && errno == EINTR) continue;
        // Unlike in Read, zero is an error here, since retrying without progress could loop
        // forever.
        if (n <= 0) throw EEngineError("Stream write error");
        done += static_cast<std::size_t>(n);
        FPosition += n;
    }
}

void TFileStream::Seek(std::int64_t position) {
    if (position < 0) throw EEngineError("Stream seek error");
    FPosition = position;
}

std::int64_t TFileStream::Size() const {
    struct stat info {};
    if (::fstat(FHandle, &info) != 0) throw EEngineError("Stream read error");
    return static_cast<std::int64_t>(info.st_size);
}

}  // namespace kalo::ole2
