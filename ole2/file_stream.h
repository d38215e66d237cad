#pragma once
// A stream over a file of the file system (positioned reads and writes on one descriptor).

#include <filesystem>

#include "ole2/stream.h"

namespace kalo::ole2 {

enum class TFileMode {
    OpenRead,       // an existing file, read only
    OpenReadWrite,  // an existing file, read and write
    Create          // a new file, or an existing one emptied; read and write
};

class TFileStream : public TStream {
public:
    TFileStream(const std::filesystem::path& path, TFileMode mode);
    ~TFileStream() override;
    TFileStream(const TFileStream&) = delete;
    TFileStream& operator=(const TFileStream&) = delete;

    std::size_t Read(void* buffer, std::size_t count) override;
    void Write(const void* buffer, std::size_t count) override;
    void Seek(std::int64_t position) override;
    std::int64_t Position() const override { return FPosition; }
    std::int64_t Size() const override;

private:
    int FHandle = -1;
    std::int64_t FPosition = 0;
};

}  // namespace kalo::ole2
