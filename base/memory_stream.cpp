/*
 * Keeps the content in a byte vector, with one position shared by reads and writes. Seek may set
 * it past the end, where reads return 0 and the next non-empty write grows the vector.
 */
#include "kalo/memory_stream.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "kalo/engine_error.h"
#include "base/engine_messages.h"

namespace kalo {

std::size_t TMemoryStream::Read(void* buffer, std::size_t count) {
    const auto size = static_cast<std::int64_t>(FData.size());
    // Must precede the subtraction, whose negative result would become a huge unsigned count.
    if (FPosition >= size || count == 0) return 0;
    const auto available = static_cast<std::size_t>(size - FPosition);
    const std::size_t n = std::min(count, available);
    std::memcpy(buffer, FData.data() + FPosition, n);
    FPosition += static_cast<std::int64_t>(n);
    return n;
}

void TMemoryStream::Write(const void* buffer, std::size_t count) {
    if (count == 0) return;
    const auto pos = static_cast<std::size_t>(FPosition);
    const auto* bytes = static_cast<const std::uint8_t*>(buffer);
    if (pos == FData.size()) {
        FData.insert(FData.end(), bytes, bytes + count);
    } else {
        // With 4 bytes held, writing 3 at position 6 resizes to 9.
        if (pos + count > FData.size()) FData.resize(pos + count);  // zero-fills a gap left by a seek
        std::memcpy(FData.data() + pos, bytes, count);
    }
    FPosition = static_cast<std::int64_t>(pos + count);
}

void TMemoryStream::Seek(std::int64_t position) {
    if (position < 0) throw EEngineError(msg::StreamSeekError());
    FPosition = position;
}

std::vector<std::uint8_t> TMemoryStream::TakeData() {
    // The position restarts with the emptied data, so a later write leaves no gap.
    FPosition = 0;
    return std::exchange(FData, {});
}

}  // namespace kalo
