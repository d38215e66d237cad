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
#include "ole2/memory_stream.h"
#include "ole2/ole2_file.h"
#include "resources/resources.h"
#include "support/run_process.h"

namespace kalo::ole2 {
namespace {

using kalo::testing::RunProcess;
using kalo::testing::SourceDir;
using kalo::testing::kSystemPython;

std::uint32_t Crc32(const std::vector<std::uint8_t>& data) {
    std::uint32_t crc = 0xFFFFFFFF;
    for (const std::uint8_t byte : data) {
        crc ^= byte;
        for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1)));
    }
    return ~crc;
}

class Ole2Readers : public ::testing::Test {
protected:
    std::filesystem::path Dir = std::filesystem::temp_directory_path() / ("kalo_ole2_readers_" + std::to_string(getpid()));
    void SetUp() override { std::filesystem::create_directories(Dir); }
    void TearDown() override { std::filesystem::remove_all(Dir); }

    std::string Save(const std::string& name, const std::vector<std::uint8_t>& bytes) {
        const auto path = Dir / name;
        std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                      static_cast<std::streamsize>(bytes.size()));
        return path.string();
    }
};

// The source container with its "Workbook" stream replaced by data.
std::vector<std::uint8_t> Rewrite(std::span<const std::uint8_t> source, const std::vector<std::uint8_t>& data) {
    TMemoryStream in(source);
    TMemoryStream out;
    TOle2File file(in);
    file.PrepareForWrite(out, u"Workbook");
    file.WriteMem(data.data(), data.size());
    file.Close();
    return out.TakeData();
}

// One line of the olefile script's report.
std::string Line(const std::string& name, const std::vector<std::uint8_t>& data) {
    return name + "\t" + std::to_string(data.size()) + "\t" + std::to_string(Crc32(data)) + "\n";
}

std::vector<std::uint8_t> ReadStream(const std::vector<std::uint8_t>& container, std::u16string_view name) {
    TMemoryStream in(container);
    TOle2File file(in);
    file.SelectStream(name);
    std::vector<std::uint8_t> data(static_cast<std::size_t>(file.Length()));
    file.ReadMem(data.data(), data.size());
    return data;
}

std::vector<std::uint8_t> Pattern(std::size_t size) {
    std::vector<std::uint8_t> data(size);
    for (std::size_t i = 0; i < size; ++i) data[i] = static_cast<std::uint8_t>(i * 13 + (i >> 9));
    return data;
}

TEST_F(Ole2Readers, OlefileReadsEveryStreamOfOurOutputsAtItsStrictestLevel) {
    const auto resource = resources::FindResource("EMPTYWORKBOOK");
    const std::vector<std::uint8_t> templ(resource.begin(), resource.end());
    const auto summary = ReadStream(templ, u"\u0005SummaryInformation");
    const auto docSummary = ReadStream(templ, u"\u0005DocumentSummaryInformation");

    std::vector<std::string> arguments = {kSystemPython, SourceDir() + "/tests/ole2/olefile_read.py"};
    std::string expected;
    // Sizes: the empty stream, the worked example, a FAT filling one sector, a FAT needing a DIFAT sector.
    for (const std::size_t size : {std::size_t{0}, std::size_t{6000}, std::size_t{55808}, std::size_t{7078401}}) {
        const auto data = Pattern(size);
        const auto out = Rewrite(resource, data);
        arguments.push_back(Save("t" + std::to_string(size) + ".xls", out));
        auto stored = data;
        stored.resize(std::max<std::size_t>(size, 4096), 0);
        expected += Line("\\5DocumentSummaryInformation", docSummary) + Line("\\5SummaryInformation", summary) +
                    Line("Workbook", stored);
    }
    // A container with a mini stream and a mini FAT.
    const std::vector<testing::TTestStream> streams = {
        {u"Alpha", Pattern(300)}, {u"Beta", Pattern(5000)}, {u"Workbook", Pattern(10)}, {u"Gamma", Pattern(4095)}};
    const auto out = Rewrite(testing::BuildCompoundFile(streams).Bytes, Pattern(5000));
    arguments.push_back(Save("mini.xls", out));
    expected += Line("Alpha", Pattern(300)) + Line("Beta", Pattern(5000)) + Line("Gamma", Pattern(4095)) +
                Line("Workbook", Pattern(5000));

    const auto run = RunProcess(arguments);
    EXPECT_EQ(run.ExitCode, 0) << run.Err;
    EXPECT_EQ(run.Out, expected);
}

TEST_F(Ole2Readers, XlrdOpensTheTemplateRewrittenWithItsOwnWorkbookStream) {
    const auto resource = resources::FindResource("EMPTYWORKBOOK");
    const std::vector<std::uint8_t> templ(resource.begin(), resource.end());
    const auto out = Rewrite(resource, ReadStream(templ, u"Workbook"));
    EXPECT_EQ(out.size(), 14336u);
    const auto run = RunProcess({kSystemPython, SourceDir() + "/tests/ole2/xlrd_open.py", Save("book.xls", out)});
    EXPECT_EQ(run.ExitCode, 0) << run.Err;
    EXPECT_EQ(run.Out, "Sheet1\t0\t0\n");
    EXPECT_EQ(run.Err, "");
}

}  // namespace
}  // namespace kalo::ole2
