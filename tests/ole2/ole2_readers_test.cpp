// Independent readers (Debian's olefile and xlrd) must accept what the writer produces.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <span>
#include <string>
#include <vector>

#include "ole2/compound_builder.h"
#include "kalo/memory_stream.h"
#include "ole2/ole2_file.h"
#include "ole2/ole2_test_support.h"
#include "resources/resources.h"
#include "support/run_process.h"

namespace kalo::ole2 {
namespace {

using kalo::testing::RunProcess;
using kalo::testing::SourceDir;
using kalo::testing::kSystemPython;
using testing::Pattern;
using testing::ReadStream;
using testing::Rewrite;

// Standard reflected CRC-32, as zlib computes it, with all bits set at the start and a final
// complement. Empty input gives 0. It has to agree with the checksums printed by the Python
// script, since the reports are compared as text.
std::uint32_t Crc32(const std::vector<std::uint8_t>& data) {
    std::uint32_t crc = 0xFFFFFFFF;
    for (const std::uint8_t byte : data) {
        crc ^= byte;
        // The unsigned subtraction turns the low bit into a mask: 1 becomes all ones and applies
        // the polynomial, 0 leaves just the shift.
        for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1)));
    }
    return ~crc;
}

class Ole2Readers : public ::testing::Test {
protected:
    // The process id keeps test processes running at the same time out of each other's directory,
    // which matters because TearDown deletes the whole tree.
    std::filesystem::path Dir = std::filesystem::temp_directory_path() / ("kalo_ole2_readers_" + std::to_string(getpid()));
    void SetUp() override { std::filesystem::create_directories(Dir); }
    void TearDown() override { std::filesystem::remove_all(Dir); }

    // The temporary ofstream is destroyed at the end of its statement, which flushes and closes
    // the file before the path is handed to another process.
    std::string Save(const std::string& name, const std::vector<std::uint8_t>& bytes) {
        const auto path = Dir / name;
        std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                      static_cast<std::streamsize>(bytes.size()));
        return path.string();
    }
};

// One line of the olefile script's report.
std::string Line(const std::string& name, const std::vector<std::uint8_t>& data) {
    return name + "\t" + std::to_string(data.size()) + "\t" + std::to_string(Crc32(data)) + "\n";
}

TEST_F(Ole2Readers, OlefileReadsEveryStreamOfOurOutputsAtItsStrictestLevel) {
    const auto resource = resources::FindResource("EMPTYWORKBOOK");
    const std::vector<std::uint8_t> templ(resource.begin(), resource.end());
    const auto summary = ReadStream(templ, u"\u0005SummaryInformation");
    const auto docSummary = ReadStream(templ, u"\u0005DocumentSummaryInformation");

    // A single script run gets all the files, so the expected text must be appended in the same
    // order as the paths.
    std::vector<std::string> arguments = {kSystemPython, SourceDir() + "/tests/ole2/olefile_read.py"};
    std::string expected;
    // Sizes: the empty stream, the worked example, a FAT filling one sector, a FAT needing a DIFAT sector.
    for (const std::size_t size : {std::size_t{0}, std::size_t{6000}, std::size_t{55808}, std::size_t{7078401}}) {
        // The rewritten file holds 17 copied sectors, the stream and one free sector besides its
        // FAT. For 55808 bytes that is 17 + 109 + 1 + 1 = 128 entries, one full FAT sector. For
        // 7078401 bytes it is 17 + 13826 + 1 + 109 = 13953, one more than 109 FAT sectors can
        // describe.
        const auto data = Pattern(size);
        const auto out = Rewrite(resource, data);
        arguments.push_back(Save("t" + std::to_string(size) + ".xls", out));
        auto stored = data;
        // The writer pads short streams with zeros up to the 4096-byte cutoff, so the empty stream
        // is reported as 4096 zero bytes.
        stored.resize(std::max<std::size_t>(size, 4096), 0);
        expected += Line("\\5DocumentSummaryInformation", docSummary) + Line("\\5SummaryInformation", summary) +
                    Line("Workbook", stored);
    }
    // A container with a mini stream and a mini FAT.
    const std::vector<testing::TTestStream> streams = {
        {u"Alpha", Pattern(300)}, {u"Beta", Pattern(5000)}, {u"Workbook", Pattern(10)}, {u"Gamma", Pattern(4095)}};
    // Alpha and Gamma lie below the cutoff and are carried over in the mini stream, while the
    // 10-byte "Workbook" is replaced by one of 5000 bytes. The expected lines are in name order,
    // not in the order of the list above.
    const auto out = Rewrite(testing::BuildCompoundFile(streams).Bytes, Pattern(5000));
    arguments.push_back(Save("mini.xls", out));
    expected += Line("Alpha", Pattern(300)) + Line("Beta", Pattern(5000)) + Line("Gamma", Pattern(4095)) +
                Line("Workbook", Pattern(5000));

    const auto run = RunProcess(arguments);
    EXPECT_EQ(run.ExitCode, 0) << run.Err;
    EXPECT_EQ(run.Out, expected);
}

// A "Workbook" stream after an earlier entry of its name and another type (a deleted stream's entry
// left with its old fields, a storage): the container we save from it reads everywhere.
TEST_F(Ole2Readers, ASavedContainerWithAnEarlierEntryOfTheStreamsNameReadsEverywhere) {
    const auto resource = resources::FindResource("EMPTYWORKBOOK");
    // The stream must be a real workbook rather than a pattern, because xlrd parses its contents
    // further down.
    const auto workbook = ReadStream(std::vector<std::uint8_t>(resource.begin(), resource.end()), u"Workbook");
    struct TCase {
        const char* What;
        std::uint8_t Type;
        bool PointsAtData;
    };
    for (const TCase& c : {TCase{"unused", STGTY_INVALID, true}, TCase{"storage", STGTY_STORAGE, false}}) {
        SCOPED_TRACE(c.What);
        const auto out = Rewrite(testing::BuildWithEarlierEntry(u"Workbook", workbook, c.Type, c.PointsAtData).Bytes,
                                 workbook);
        const std::string path = Save(std::string(c.What) + ".xls", out);
        auto stored = workbook;
        stored.resize(std::max<std::size_t>(stored.size(), 4096), 0);
        auto run = RunProcess({kSystemPython, SourceDir() + "/tests/ole2/olefile_read.py", path});
        EXPECT_EQ(run.ExitCode, 0) << run.Err;
        // One "Workbook" line is expected, holding the new data: the earlier entry of that name
        // must not show up in the report or hide the real stream.
        EXPECT_EQ(run.Out, Line("Small", std::vector<std::uint8_t>(100, 0x5A)) + Line("Workbook", stored));
        run = RunProcess({kSystemPython, SourceDir() + "/tests/support/xlrd_read.py", "sheets", path});
        EXPECT_EQ(run.ExitCode, 0) << run.Err;
        EXPECT_EQ(run.Out, "Sheet1\t0\t0\n");
    }
}

TEST_F(Ole2Readers, XlrdOpensTheTemplateRewrittenWithItsOwnWorkbookStream) {
    const auto resource = resources::FindResource("EMPTYWORKBOOK");
    const std::vector<std::uint8_t> templ(resource.begin(), resource.end());
    const auto out = Rewrite(resource, ReadStream(templ, u"Workbook"));
    // 17 copied sectors, 8 for the stream, one free and one FAT sector make 27, and 512 + 27 * 512
    // = 14336.
    EXPECT_EQ(out.size(), 14336u);
    const auto run =
        RunProcess({kSystemPython, SourceDir() + "/tests/support/xlrd_read.py", "sheets", Save("book.xls", out)});
    EXPECT_EQ(run.ExitCode, 0) << run.Err;
    EXPECT_EQ(run.Out, "Sheet1\t0\t0\n");
    // Any message on standard error fails the test, even when the script exits with 0.
    EXPECT_EQ(run.Err, "");
}

}  // namespace
}  // namespace kalo::ole2
