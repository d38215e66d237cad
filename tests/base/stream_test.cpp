#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <span>
#include <vector>

#include "base/engine_messages.h"
#include "kalo/engine_error.h"
#include "kalo/file_stream.h"
#include "kalo/memory_stream.h"
#include "base/read_ahead_stream.h"

namespace kalo {
namespace {

// Both kinds of stream behave alike: short reads at the end, zeros in a gap left by a seek.
void ExerciseStream(TStream& stream) {
    const std::uint8_t abc[3] = {1, 2, 3};
    stream.Write(abc, 3);
    stream.Seek(6);
    stream.Write(abc, 2);
    EXPECT_EQ(stream.Size(), 8);
    EXPECT_EQ(stream.Position(), 8);
    stream.Seek(1);
    std::uint8_t buffer[16] = {};
    EXPECT_EQ(stream.Read(buffer, 16), 7u);
    EXPECT_EQ(std::vector<std::uint8_t>(buffer, buffer + 7), (std::vector<std::uint8_t>{2, 3, 0, 0, 0, 1, 2}));
    EXPECT_EQ(stream.Read(buffer, 16), 0u);
    stream.Seek(100);
    EXPECT_EQ(stream.Read(buffer, 1), 0u);
}

TEST(Streams, MemoryAndFileStreamsAgree) {
    TMemoryStream memory;
    ExerciseStream(memory);
    EXPECT_EQ(memory.Data(), (std::vector<std::uint8_t>{1, 2, 3, 0, 0, 0, 1, 2}));

    const auto path = std::filesystem::temp_directory_path() / ("kalo_stream_test_" + std::to_string(getpid()));
    {
        TFileStream file(path, TFileMode::Create);
        ExerciseStream(file);
    }
    TFileStream reread(path, TFileMode::OpenRead);
    std::uint8_t buffer[8] = {};
    EXPECT_EQ(reread.Read(buffer, 8), 8u);
    EXPECT_EQ(std::vector<std::uint8_t>(buffer, buffer + 8), memory.Data());
    // Writes are gathered, so a read-only file refuses them when they are flushed.
    reread.Write(buffer, 1);
    EXPECT_THROW(reread.Flush(), EEngineError);
    std::filesystem::remove(path);
}

// Read ahead or not, a reader sees the same bytes, positions and end: pieces of many sizes across the
// chunk boundaries (one larger than a chunk), a seek back, and the error at the end. The source is left
// where the reader stands when the read-ahead stream goes.
TEST(Streams, AReadAheadStreamReadsAsItsSource) {
    std::vector<std::uint8_t> bytes(3 * TReadAheadStream::kChunkSize + 77);
    for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<std::uint8_t>(i * 7 + i / 251);
    TMemoryStream plain(bytes);
    TMemoryStream source(bytes);
    {
        TReadAheadStream ahead(source);
        EXPECT_EQ(ahead.Size(), plain.Size());
        std::vector<std::uint8_t> want(TReadAheadStream::kChunkSize + 9);
        std::vector<std::uint8_t> got(want.size());
        for (std::size_t piece : {std::size_t{4}, std::size_t{1}, std::size_t{4000}, std::size_t{4200},
                                  TReadAheadStream::kChunkSize + 9, std::size_t{0}, std::size_t{14}}) {
            SCOPED_TRACE(piece);
            plain.ReadExact(want.data(), piece);
            ahead.ReadExact(got.data(), piece);
            EXPECT_TRUE(std::equal(want.begin(), want.begin() + static_cast<std::ptrdiff_t>(piece), got.begin()));
            EXPECT_EQ(ahead.Position(), plain.Position());
            EXPECT_FALSE(ahead.NextEof(3));
        }
        // What was read ahead is shown in place without being read, and read past when skipped; what was
        // not, or a plain stream's, is not shown.
        EXPECT_TRUE(plain.Peek(4).empty());
        EXPECT_TRUE(ahead.Peek(TReadAheadStream::kChunkSize).empty());
        const std::int64_t at = ahead.Position();
        const std::span<const std::uint8_t> shown = ahead.Peek(6);
        ASSERT_EQ(shown.size(), 6u);
        EXPECT_TRUE(std::equal(shown.begin(), shown.end(), bytes.begin() + at));
        EXPECT_EQ(ahead.Position(), at);
        ahead.SkipPeeked(shown);
        EXPECT_EQ(ahead.Position(), at + 6);

        ahead.Seek(10);
        plain.Seek(10);
        EXPECT_EQ(ahead.Read(got.data(), 5), 5u);
        plain.ReadExact(want.data(), 5);
        EXPECT_TRUE(std::equal(want.begin(), want.begin() + 5, got.begin()));

        ahead.Seek(static_cast<std::int64_t>(bytes.size()) - 4);
        EXPECT_FALSE(ahead.NextEof(3));
        ahead.ReadExact(got.data(), 1);
        EXPECT_TRUE(ahead.NextEof(3));
        EXPECT_EQ(ahead.Read(got.data(), 10), 3u);
        try {
            ahead.ReadExact(got.data(), 2);
            ADD_FAILURE() << "read past the end";
        } catch (const EEngineError& error) {
            EXPECT_EQ(std::string(error.what()), msg::EndOfStream(2));
        }
        ahead.Seek(100);
        ahead.ReadExact(got.data(), 1);
    }
    EXPECT_EQ(source.Position(), 101);
}

TEST(Streams, OpeningAMissingFileNamesIt) {
    try {
        TFileStream file("/nonexistent-dir/x.xls", TFileMode::OpenRead);
        ADD_FAILURE() << "opened";
    } catch (const EEngineError& error) {
        EXPECT_EQ(std::string(error.what()), msg::CannotOpenFile("/nonexistent-dir/x.xls"));
    }
}

}  // namespace
}  // namespace kalo
