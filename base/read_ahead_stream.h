#pragma once
// Reads another stream ahead, a chunk at a time, and holds what it read for ReadExact: a reader of many
// small pieces (the record headers and short records of a workbook) takes each as a copy from memory
// instead of a trip through the source (a compound file's sector chain). Memory stays one chunk.
// Reading only; what it writes goes to the source at its position. When it goes, the source is left
// where this stream stands, so a reader can go on with the source itself.

#include <cstddef>
#include <cstdint>
#include <memory>

#include "kalo/stream.h"

namespace kalo {

class TReadAheadStream : public TStream {
public:
    static constexpr std::size_t kChunkSize = 8192;

    explicit TReadAheadStream(TStream& source);
    ~TReadAheadStream() override;
    TReadAheadStream(const TReadAheadStream&) = delete;
    TReadAheadStream& operator=(const TReadAheadStream&) = delete;

    std::size_t Read(void* buffer, std::size_t count) override;
    void Write(const void* buffer, std::size_t count) override;
    void Seek(std::int64_t position) override;
    std::int64_t Position() const override { return ReadPosition(); }
    std::int64_t Size() const override { return FSource.Size(); }

private:
    // Position() without the virtual call, for the destructor too.
    std::int64_t ReadPosition() const { return FSource.Position() - static_cast<std::int64_t>(Buffered()); }
    // Puts the source at this stream's position and forgets what was read ahead.
    void Rewind();

    TStream& FSource;
    std::unique_ptr<std::uint8_t[]> FChunk;
};

}  // namespace kalo
