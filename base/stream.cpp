/*
 * Turns a short count from a single Read call into an error carrying the number of missing bytes.
 */
#include "kalo/stream.h"

#include "kalo/engine_error.h"
#include "base/engine_messages.h"

namespace kalo {

void TStream::ReadExact(void* buffer, std::size_t count) {
    const std::size_t got = Read(buffer, count);
    if (got < count) throw EEngineError(msg::EndOfStream(static_cast<std::int64_t>(count - got)));
}

}  // namespace kalo
