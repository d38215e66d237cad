#pragma once
// The byte stream the compound file code reads from and writes to. A memory and a file implementation
// exist; the container never owns the stream it works on.

#include <cstddef>
#include <cstdint>

namespace kalo::ole2 {

class TStream {
public:
    virtual ~TStream() = default;

    // Copies up to count bytes from the current position and advances past them; returns how many
    // were copied (fewer only at the end of the stream).
    virtual std::size_t Read(void* buffer, std::size_t count) = 0;
    // Writes all count bytes at the current position and advances; a gap left by seeking past the
    // end reads as zero bytes. Failure raises an error.
    virtual void Write(const void* buffer, std::size_t count) = 0;
    // Absolute position in bytes from the start; may lie past the end.
    virtual void Seek(std::int64_t position) = 0;
    virtual std::int64_t Position() const = 0;
    virtual std::int64_t Size() const = 0;
};

}  // namespace kalo::ole2
