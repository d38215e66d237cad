#include "kalo/file_stream.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <utility>

#include "kalo/engine_error.h"
#include "base/engine_messages.h"

namespace kalo {

TFileStream::TFileStream(const std::filesystem::path& path, TFileMode mode) {
    int flags = O_CLOEXEC;
    switch (mode) {
        case TFileMode::OpenRead: flags |= O_RDONLY; break;
        case TFileMode::OpenReadWrite: flags |= O_RDWR; break;
        case TFileMode::Create: flags |= O_RDWR | O_CREAT | O_TRUNC; break;
    }
    FHandle = ::open(path.c_str(), flags, 0666);
    if (FHandle < 0) {
        throw EEngineError(mode == TFileMode::Create ? msg::CannotCreateFile(path) : msg::CannotOpenFile(path));
    }
}

namespace {
// Large enough that a write costs little next to what it carries; only as much of it as is gathered
// is ever touched.
constexpr std::size_t kBufferSize = std::size_t{32} * 1024;
// A write this large costs little on its own: it goes to the file as it is, after what is gathered,
// rather than through the buffer (the cell block writer hands over its blocks this way).
constexpr std::size_t kWriteThroughSize = kBufferSize / 4;
}  // namespace

TFileStream::~TFileStream() {
    try {
        Flush();
    } catch (const EEngineError&) {
        // Destructors must not throw; callers that care have flushed.
    }
    ::close(FHandle);
}

void TFileStream::Flush() {
    if (FBuffer.empty()) return;
    const auto pending = std::exchange(FBuffer, {});
    WriteThrough(pending.data(), pending.size(), FBufferPos);
}

void TFileStream::WriteThrough(const std::uint8_t* data, std::size_t count, std::int64_t position) {
    std::size_t done = 0;
    while (done < count) {
        // Writing past the end leaves a hole, which the file system reads back as zero bytes.
        const ssize_t n = ::pwrite(FHandle, data + done, count - done, position + static_cast<std::int64_t>(done));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            if (FTarget.empty()) throw EEngineError(msg::StreamWriteError());
            throw EEngineError(msg::CannotCreateFile(FTarget, std::strerror(n < 0 ? errno : ENOSPC)));
        }
        done += static_cast<std::size_t>(n);
    }
}

std::size_t TFileStream::Read(void* buffer, std::size_t count) {
    Flush();
    auto* out = static_cast<char*>(buffer);
    std::size_t done = 0;
    while (done < count) {
        const ssize_t n = ::pread(FHandle, out + done, count - done, FPosition);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) throw EEngineError(msg::StreamReadError());
        if (n == 0) break;
        done += static_cast<std::size_t>(n);
        FPosition += n;
    }
    return done;
}

void TFileStream::Write(const void* buffer, std::size_t count) {
    const auto* in = static_cast<const std::uint8_t*>(buffer);
    if (!FBuffer.empty() && FBufferPos + static_cast<std::int64_t>(FBuffer.size()) != FPosition) Flush();
    if (count >= kWriteThroughSize) {
        Flush();
        WriteThrough(in, count, FPosition);
        FPosition += static_cast<std::int64_t>(count);
        return;
    }
    if (FBuffer.size() + count > kBufferSize) Flush();
    if (FBuffer.empty()) {
        FBuffer.reserve(kBufferSize);
        FBufferPos = FPosition;
    }
    FBuffer.insert(FBuffer.end(), in, in + count);
    FPosition += static_cast<std::int64_t>(count);
}

void TFileStream::Seek(std::int64_t position) {
    if (position < 0) throw EEngineError(msg::StreamSeekError());
    FPosition = position;
}

std::int64_t TFileStream::Size() const {
    struct stat info {};
    if (::fstat(FHandle, &info) != 0) throw EEngineError(msg::StreamReadError());
    return std::max(static_cast<std::int64_t>(info.st_size), FBufferPos + static_cast<std::int64_t>(FBuffer.size()));
}

}  // namespace kalo
