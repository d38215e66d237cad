#include "base/read_ahead_stream.h"

#include <algorithm>
#include <cstring>

namespace kalo {

TReadAheadStream::TReadAheadStream(TStream& source)
    : FSource(source), FChunk(std::make_unique_for_overwrite<std::uint8_t[]>(kChunkSize)) {}

TReadAheadStream::~TReadAheadStream() {
    try {
        Rewind();
    } catch (...) {
        // A destructor must not throw; the source is then wherever its failed seek left it.
    }
}

void TReadAheadStream::Rewind() {
    if (Buffered() == 0) return;
    const std::int64_t position = ReadPosition();
    FReadNext = FReadEnd = nullptr;
    FSource.Seek(position);
}

std::size_t TReadAheadStream::Read(void* buffer, std::size_t count) {
    auto* out = static_cast<std::uint8_t*>(buffer);
    const std::size_t done = std::min(count, Buffered());
    if (done > 0) {
        std::memcpy(out, FReadNext, done);
        FReadNext += done;
    }
    if (done == count) return done;
    // A piece as large as a chunk goes straight from the source.
    if (count - done >= kChunkSize) return done + FSource.Read(out + done, count - done);
    const std::size_t got = FSource.Read(FChunk.get(), kChunkSize);
    FReadNext = FChunk.get();
    FReadEnd = FReadNext + got;
    const std::size_t more = std::min(count - done, got);
    if (more > 0) std::memcpy(out + done, FReadNext, more);
    FReadNext += more;
    return done + more;
}

void TReadAheadStream::Write(const void* buffer, std::size_t count) {
    Rewind();
    FSource.Write(buffer, count);
}

void TReadAheadStream::Seek(std::int64_t position) {
    FReadNext = FReadEnd = nullptr;
    FSource.Seek(position);
}

}  // namespace kalo
