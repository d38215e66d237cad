#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "kalo/engine_error.h"
#include "base/engine_messages.h"
#include "base/file_replace.h"
#include "support/expect_engine_error.h"
#include "support/test_folder.h"

namespace kalo {
namespace {

namespace fs = std::filesystem;
using testing::ExpectEngineError;
using TBytes = std::vector<std::uint8_t>;

using ReplaceFileTest = testing::TestFolderTest;

TEST_F(ReplaceFileTest, WritesANewFileAndReplacesAnOlderOne) {
    const auto path = FFolder / "Kalo_003.XLS";
    ReplaceFile(path, TBytes{'a', 'b', 'c'});
    EXPECT_EQ(ReadBytes(path), "abc");
    ReplaceFile(path, TBytes{'x'});
    EXPECT_EQ(ReadBytes(path), "x");
    EXPECT_EQ(Entries(), std::vector<fs::path>{"Kalo_003.XLS"});
}

TEST_F(ReplaceFileTest, TheWriterFillsTheFileThroughASeekableStream) {
    const auto path = FFolder / "book.xls";
    ReplaceFile(path, TBytes{'o', 'l', 'd'});
    // as a compound file's writer does: the body first, then the header at the start
    ReplaceFile(path, [](TStream& out) {
        out.Seek(4);
        out.Write("body", 4);
        EXPECT_EQ(out.Position(), 8);
        out.Seek(10);
        out.Write("!", 1);
        EXPECT_EQ(out.Size(), 11);
        out.Seek(0);
        out.Write("head", 4);
    });
    EXPECT_EQ(ReadBytes(path), std::string("headbody\0\0!", 11));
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
    const TEngineMessage message = msg::NoVisibleSheets();
    ExpectEngineError(
        [&] {
            ReplaceFile(path, [&](TStream& out) {
                out.Write("half", 4);
                throw EEngineError(message);
            });
        },
        message);
    EXPECT_THROW(ReplaceFile(path, [](TStream&) { throw std::runtime_error("not the engine's"); }), std::runtime_error);
    EXPECT_EQ(ReadBytes(path), "older");
    EXPECT_EQ(Entries(), std::vector<fs::path>{"Kalo_005.XLS"});
}

}  // namespace
}  // namespace kalo
