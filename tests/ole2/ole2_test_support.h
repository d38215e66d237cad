#pragma once
// Helpers shared by the container tests: recognisable stream contents, reading one stream of a
// container, and rewriting a container with a new "Workbook" stream.

#include <gtest/gtest.h>

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "kalo/engine_error.h"
#include "kalo/memory_stream.h"
#include "ole2/ole2_file.h"
#include "resources/resources.h"
#include "support/expect_engine_error.h"

namespace kalo::ole2::testing {

using kalo::testing::ExpectEngineError;

// The sector numbers with a meaning of their own, spelled out here rather than taken from the reader.
inline constexpr std::uint32_t kEnd = 0xFFFFFFFE, kFree = 0xFFFFFFFF, kFatSect = 0xFFFFFFFD, kDifSect = 0xFFFFFFFC;

// Bytes that differ from sector to sector and from stream to stream (by seed), and are never all zero.
inline std::vector<std::uint8_t> Pattern(std::size_t size, std::uint8_t seed = 0) {
    std::vector<std::uint8_t> data(size);
    for (std::size_t i = 0; i < size; ++i) data[i] = static_cast<std::uint8_t>(1 + seed + i % 251 + (i >> 9));
    return data;
}

inline std::vector<std::uint8_t> TemplateBytes() {
    const auto bytes = resources::FindResource("EMPTYWORKBOOK");
    return {bytes.begin(), bytes.end()};
}

inline std::vector<std::uint8_t> ReadStream(std::span<const std::uint8_t> container, std::u16string_view name) {
    TMemoryStream in(container);
    TOle2File file(in);
    file.SelectStream(name);
    std::vector<std::uint8_t> data(static_cast<std::size_t>(file.Length()));
    file.ReadMem(data.data(), data.size());
    return data;
}

inline std::vector<std::uint8_t> Rewrite(std::span<const std::uint8_t> source, const std::vector<std::uint8_t>& data) {
    TMemoryStream in(source);
    TMemoryStream out;
    TOle2File file(in);
    file.PrepareForWrite(out, u"Workbook");
    file.WriteMem(data.data(), data.size());
    file.Close();
    return out.TakeData();
}

}  // namespace kalo::ole2::testing
