#pragma once
// The byte stream the engine reads from and writes to: the record model, the compound file container and
// the files it saves. Memory and file implementations live beside it; the container offers the data of
// one of its entries as one too. Whoever reads or writes a stream never owns it.

#include <cstddef>
#include <cstdint>

#include "kalo/export.h"

namespace kalo {

// A byte stream with a position: read, written and moved by the engine, implemented over memory
// (TMemoryStream) and files (TFileStream).
class KALO_API TStream {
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

    // Reads exactly count bytes; fails with "End of stream reached with %d bytes left to read" when
    // the stream ends first.
    void ReadExact(void* buffer, std::size_t count);
    // Whether no more than count bytes are left to read.
    bool NextEof(std::int64_t count) const { return Position() + count >= Size(); }
};

}  // namespace kalo
