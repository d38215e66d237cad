/*
 * Checks that ReplaceFile puts new contents in a file's place as a whole or not at all. It takes
 * the bytes ready made or a callback that writes them to a seekable stream. After successes and
 * failures alike the tests list the folder, so that a leftover working file would show.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include "base/engine_error.h"
#include "export/file_replace.h"
#include "ole2/stream.h"
#include "support/test_folder.h"

namespace kalo::gridexport {
namespace {

namespace fs = std::filesystem;

using ReplaceFileTest = kalo::testing::TestFolderTest;

TEST_F(ReplaceFileTest, WritesANewFileAndReplacesAnOlderOne) {
    const auto path = FFolder / "Kalo_003.XLS";
    ReplaceFile(path, {'a', 'b', 'c'});
    EXPECT_EQ(ReadBytes(path), "abc");
    ReplaceFile(path, {'x'});
    EXPECT_EQ(ReadBytes(path), "x");
    EXPECT_EQ(Entries(), std::vector<fs::path>{"Kalo_003.XLS"});
}

TEST_F(ReplaceFileTest, FailureLeavesTheOlderFileAndNothingElse) {
    const auto missingFolder = FFolder / "missing" / "Kalo_003.XLS";
    try {
        ReplaceFile(missingFolder, {'a'});
        FAIL() << "no error";
    } catch (const EEngineError& error) {
        EXPECT_EQ(std::string(error.what()),
                  "Cannot create file \"" + missingFolder.string() + "\". No such file or directory");
    }

    // A folder already holds the target name, so the new contents cannot take its place; the
    // folder must survive.
    const auto folderInTheWay = FFolder / "Kalo_004.XLS";
    fs::create_directory(folderInTheWay);
    EXPECT_THROW(ReplaceFile(folderInTheWay, {'a'}), EEngineError);
    EXPECT_TRUE(fs::is_directory(folderInTheWay));
    EXPECT_EQ(Entries(), std::vector<fs::path>{"Kalo_004.XLS"});
}

TEST_F(ReplaceFileTest, ContentsCanBeWrittenAsAStreamThatSeeksBack) {
    const auto path = FFolder / "book.xls";
    ReplaceFile(path, {'o', 'l', 'd'});
    // as a compound file's writer does: the body first, then the header at the start
    ReplaceFile(path, [](ole2::TStream& out) {
        out.Seek(4);
        out.Write("body", 4);
        EXPECT_EQ(out.Position(), 8);
        // Seeking past the end leaves a gap: the body fills bytes 4 to 7, the mark goes to byte
        // 10, and bytes 8 and 9 read back as zeros.
        out.Seek(10);
        out.Write("!", 1);
        EXPECT_EQ(out.Size(), 11);
        out.Seek(0);
        out.Write("head", 4);
    });
    // The length 11 is given because the literal holds zeros, at which the string would otherwise
    // end after 8 characters.
    EXPECT_EQ(ReadBytes(path), std::string("headbody\0\0!", 11));

    // an error of the writer leaves as it is, with the older file kept and nothing else left
    EXPECT_THROW(ReplaceFile(path,
                             [](ole2::TStream& out) {
                                 out.Write("partial", 7);
                                 throw std::runtime_error("stopped");
                             }),
                 std::runtime_error);
    EXPECT_EQ(ReadBytes(path), std::string("headbody\0\0!", 11));
    EXPECT_EQ(Entries(), std::vector<fs::path>{"book.xls"});
}

}  // namespace
}  // namespace kalo::gridexport
