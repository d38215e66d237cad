#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <vector>

#include "base/engine_error.h"
#include "base/engine_messages.h"
#include "base/file_replace.h"
#include "support/expect_engine_error.h"

namespace kalo {
namespace {

namespace fs = std::filesystem;
using testing::ExpectEngineError;
using TBytes = std::vector<std::uint8_t>;

class ReplaceFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        FFolder = fs::temp_directory_path() /
                  ("kalo_replace_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        fs::remove_all(FFolder);
        fs::create_directories(FFolder);
    }
    void TearDown() override { fs::remove_all(FFolder); }

    static std::string Read(const fs::path& path) {
        std::ifstream in(path, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), {}};
    }
    std::vector<fs::path> Entries() const {
        std::vector<fs::path> entries;
        for (const auto& entry : fs::directory_iterator(FFolder)) entries.push_back(entry.path().filename());
        return entries;
    }

    fs::path FFolder;
};

TEST_F(ReplaceFileTest, WritesANewFileAndReplacesAnOlderOne) {
    const auto path = FFolder / "Kalo_003.XLS";
    ReplaceFile(path, TBytes{'a', 'b', 'c'});
    EXPECT_EQ(Read(path), "abc");
    ReplaceFile(path, TBytes{'x'});
    EXPECT_EQ(Read(path), "x");
    EXPECT_EQ(Entries(), std::vector<fs::path>{"Kalo_003.XLS"});
}

TEST_F(ReplaceFileTest, TheWriterFillsTheFileThroughASeekableStream) {
    // The container writer goes back to its header once the rest is written.
    const auto path = FFolder / "book.xls";
    ReplaceFile(path, [](TStream& out) {
        out.Seek(4);
        out.Write("tail", 4);
        out.Seek(0);
        out.Write("head", 4);
    });
    EXPECT_EQ(Read(path), "headtail");
}

TEST_F(ReplaceFileTest, FailureLeavesTheOlderFileAndNothingElse) {
    const auto missingFolder = FFolder / "missing" / "Kalo_003.XLS";
    ExpectEngineError([&] { ReplaceFile(missingFolder, TBytes{'a'}); },
                      msg::CannotCreateFile(missingFolder, "No such file or directory"));

    const auto folderInTheWay = FFolder / "Kalo_004.XLS";
    fs::create_directory(folderInTheWay);
    ExpectEngineError([&] { ReplaceFile(folderInTheWay, TBytes{'a'}); },
                      msg::CannotCreateFile(folderInTheWay, "Is a directory"));
    EXPECT_TRUE(fs::is_directory(folderInTheWay));
    EXPECT_EQ(Entries(), std::vector<fs::path>{"Kalo_004.XLS"});
}

TEST_F(ReplaceFileTest, AWriterThatFailsLeavesTheOlderFileAndItsErrorPassesUnchanged) {
    const auto path = FFolder / "Kalo_005.XLS";
    std::ofstream(path) << "older";
    const std::string message = msg::NoVisibleSheets();
    ExpectEngineError(
        [&] {
            ReplaceFile(path, [&](TStream& out) {
                out.Write("half", 4);
                throw EEngineError(message);
            });
        },
        message);
    EXPECT_THROW(ReplaceFile(path, [](TStream&) { throw std::runtime_error("not the engine's"); }), std::runtime_error);
    EXPECT_EQ(Read(path), "older");
    EXPECT_EQ(Entries(), std::vector<fs::path>{"Kalo_005.XLS"});
}

}  // namespace
}  // namespace kalo
