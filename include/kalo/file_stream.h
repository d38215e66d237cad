#pragma once
// A stream over a file of the file system (positioned reads and writes on one descriptor).
// Consecutive small writes are gathered in a buffer: the record writer produces many of them.

#include <cstdint>
#include <filesystem>
#include <vector>

#include "kalo/stream.h"

namespace kalo {

// How TFileStream opens its file.
enum class TFileMode {
    OpenRead,       // an existing file, read only
    OpenReadWrite,  // an existing file, read and write
    Create          // a new file, or an existing one emptied; read and write
};

// A stream over a file of the file system.
class KALO_API TFileStream : public TStream {
public:
    // Opens (or creates) the file; fails with "Cannot open file" or "Cannot create file".
    TFileStream(const std::filesystem::path& path, TFileMode mode);
    // Over a descriptor already open for reading and writing, which the stream now owns: a new file
    // made for `target`, whose name a failed write gives with the system's reason.
    TFileStream(int handle, const std::filesystem::path& target) : FHandle(handle), FTarget(target) {}
    // Writes what is still buffered; a failure here is lost, so call Flush() to see it.
    ~TFileStream() override;
    TFileStream(const TFileStream&) = delete;
    TFileStream& operator=(const TFileStream&) = delete;

    std::size_t Read(void* buffer, std::size_t count) override;
    void Write(const void* buffer, std::size_t count) override;
    void Seek(std::int64_t position) override;
    std::int64_t Position() const override { return FPosition; }
    std::int64_t Size() const override;
    // Writes the buffered bytes to the file; raises the stream's write error when that fails.
    void Flush();

private:
    void WriteThrough(const std::uint8_t* data, std::size_t count, std::int64_t position);

    int FHandle = -1;
    std::filesystem::path FTarget;  // empty: a failed write is a plain stream write error
    std::int64_t FPosition = 0;
    std::vector<std::uint8_t> FBuffer;  // bytes for the file from FBufferPos on
    std::int64_t FBufferPos = 0;
};

}  // namespace kalo
