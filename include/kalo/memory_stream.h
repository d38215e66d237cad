#pragma once
// A stream over a byte vector it owns.

#include <cstdint>
#include <span>
#include <vector>

#include "kalo/stream.h"

namespace kalo {

// A stream over bytes in memory: a workbook loaded from, or saved into, a byte vector.
class KALO_API TMemoryStream : public TStream {
public:
    TMemoryStream() = default;
    explicit TMemoryStream(std::vector<std::uint8_t> data) : FData(std::move(data)) {}
    explicit TMemoryStream(std::span<const std::uint8_t> data) : FData(data.begin(), data.end()) {}

    std::size_t Read(void* buffer, std::size_t count) override;
    void Write(const void* buffer, std::size_t count) override;
    void Seek(std::int64_t position) override;
    std::int64_t Position() const override { return FPosition; }
    std::int64_t Size() const override { return static_cast<std::int64_t>(FData.size()); }

    // The bytes, all of them, whatever the position.
    const std::vector<std::uint8_t>& Data() const { return FData; }
    // Hands the bytes over and leaves the stream empty at position 0.
    std::vector<std::uint8_t> TakeData();

private:
    std::vector<std::uint8_t> FData;
    std::int64_t FPosition = 0;
};

}  // namespace kalo
