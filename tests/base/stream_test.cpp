#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <vector>

#include "base/engine_messages.h"
#include "kalo/engine_error.h"
#include "kalo/file_stream.h"
#include "kalo/memory_stream.h"

namespace kalo {
namespace {

// Both kinds of stream behave alike: short reads at the end, zeros in a gap left by a seek, the end
// found ahead.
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
    // Reading exactly fails with what was missing.
    stream.Seek(4);
    EXPECT_FALSE(stream.NextEof(3));
    stream.ReadExact(buffer, 1);
    EXPECT_TRUE(stream.NextEof(3));
    try {
        stream.ReadExact(buffer, 5);
        ADD_FAILURE() << "read past the end";
    } catch (const EEngineError& error) {
        EXPECT_EQ(std::string(error.what()), msg::EndOfStream(2).Text);
    }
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

TEST(Streams, OpeningAMissingFileNamesIt) {
    try {
        TFileStream file("/nonexistent-dir/x.xls", TFileMode::OpenRead);
        ADD_FAILURE() << "opened";
    } catch (const EEngineError& error) {
        EXPECT_EQ(std::string(error.what()), msg::CannotOpenFile("/nonexistent-dir/x.xls").Text);
    }
}

}  // namespace
}  // namespace kalo
