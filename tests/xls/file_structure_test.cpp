// The listings of a file's structure for programs that diagnose files: the container's directory and
// the records of the workbook stream, checked against olefile and against what the engine loads.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "base/engine_messages.h"
#include "kalo/container_entries.h"
#include "kalo/file_stream.h"
#include "kalo/memory_stream.h"
#include "kalo/utf_text.h"
#include "kalo/workbook_records.h"
#include "kalo/xls_workbook_file.h"
#include "ole2/compound_builder.h"
#include "support/expect_engine_error.h"
#include "support/run_process.h"

namespace kalo::xls {
namespace {

namespace fs = std::filesystem;
using kalo::testing::ExpectEngineError;

const char* const kCorpus[] = {"libreoffice_features.xls", "libreoffice_1904.xls", "gnumeric_features.xls",
                               "poi_features.xls", "xlwt_features.xls", "xlwt_30000_rows.xls"};

fs::path CorpusFile(const char* name) { return fs::path(kalo::testing::SourceDir()) / "tests/corpus" / name; }

// "Storage/Stream\tsize" for each stream, as tests/ole2/olefile_read.py names them.
std::string StreamList(const std::vector<TContainerEntry>& entries) {
    std::set<std::string> lines;
    for (const TContainerEntry& entry : entries) {
        if (entry.Type != TContainerEntryType::Stream) continue;
        std::string path;
        for (int at = entry.Index; at >= 0;) {
            const auto it = std::find_if(entries.begin(), entries.end(), [&](const TContainerEntry& e) { return e.Index == at; });
            if (it->Type == TContainerEntryType::Root) break;
            std::string name = Utf16ToUtf8(it->Name);
            if (!name.empty() && name[0] == '\x05') name = "\\5" + name.substr(1);
            path = path.empty() ? name : name + "/" + path;
            at = it->Parent;
        }
        lines.insert(path + "\t" + std::to_string(entry.Size));
    }
    std::string out;
    for (const std::string& line : lines) out += line + "\n";
    return out;
}

TEST(ContainerEntries, NameEveryStreamWithItsStorageAndSizeAsOlefileDoes) {
    for (const char* name : kCorpus) {
        TFileStream file(CorpusFile(name), TFileMode::OpenRead);
        const auto entries = ReadContainerEntries(file);
        ASSERT_FALSE(entries.empty()) << name;
        EXPECT_EQ(entries.front().Type, TContainerEntryType::Root) << name;
        EXPECT_EQ(entries.front().Parent, -1) << name;

        const auto run = kalo::testing::RunProcess(
            {kalo::testing::kSystemPython, kalo::testing::SourceDir() + "/tests/ole2/olefile_read.py", CorpusFile(name).string()});
        ASSERT_EQ(run.ExitCode, 0) << run.Err;
        std::string expected;
        std::istringstream lines(run.Out);
        std::set<std::string> sorted;
        for (std::string line; std::getline(lines, line);) sorted.insert(line.substr(0, line.rfind('\t')));
        for (const std::string& line : sorted) expected += line + "\n";
        EXPECT_EQ(StreamList(entries), expected) << name;
    }
}

struct TListed {
    std::vector<TWorkbookRecord> Records;
    std::int64_t Size = 0;
};

TListed ListRecords(TStream& file) {
    TListed listed;
    listed.Size = ReadWorkbookRecords(file, [&](const TWorkbookRecord& record, std::span<const std::uint8_t> data) {
        EXPECT_EQ(data.size(), record.Size);
        listed.Records.push_back(record);
    });
    return listed;
}

TEST(WorkbookRecords, FollowEachOtherThroughTheStreamAndMarkEverySubstream) {
    for (const char* name : kCorpus) {
        TFileStream file(CorpusFile(name), TFileMode::OpenRead);
        const TListed listed = ListRecords(file);
        ASSERT_FALSE(listed.Records.empty());
        std::int64_t next = 0;
        int substreams = 0;
        int embedded = 0;
        for (const TWorkbookRecord& record : listed.Records) {
            EXPECT_EQ(record.Offset, next) << name;
            next += 4 + record.Size;
            EXPECT_GE(record.Depth, 1) << name << " at " << record.Offset;
            if (record.Id == kRecordIdBof) ++(record.Depth == 1 ? substreams : embedded);
        }
        EXPECT_EQ(listed.Records.front().Id, kRecordIdBof);
        EXPECT_EQ(listed.Records.back().Id, kRecordIdEof);
        EXPECT_EQ(listed.Records.back().Depth, 1);
        // What follows the last EOF is zero padding, at most to the mini stream cutoff.
        EXPECT_LE(next, listed.Size) << name;
        EXPECT_LT(listed.Size - next, 4096) << name;

        TXlsWorkbookFile book;
        book.Connect();
        book.OpenFile(CorpusFile(name));
        EXPECT_EQ(substreams, 1 + book.SheetCount()) << name << ": the globals and one per sheet";
        if (std::string(name) == "libreoffice_features.xls") {
            EXPECT_EQ(embedded, 1) << "the embedded chart";
        }
    }
}

TEST(WorkbookRecords, ARecordCutShortFailsAfterTheRecordsBeforeIt) {
    // BOF (16 bytes of data), then a header that announces 5000 bytes where 4072 are left.
    std::vector<std::uint8_t> stream = {0x09, 0x08, 16, 0, 0x00, 0x06, 0x05, 0x00};
    stream.resize(4 + 16, 0);
    for (std::uint8_t b : {0x31, 0x00, 0x88, 0x13}) stream.push_back(b);
    stream.resize(4096, 0);
    const auto built = ole2::testing::BuildCompoundFile({{u"Workbook", stream}});
    TMemoryStream file(built.Bytes);
    std::vector<TWorkbookRecord> seen;
    ExpectEngineError(
        [&] {
            ReadWorkbookRecords(file, [&](const TWorkbookRecord& record, std::span<const std::uint8_t>) { seen.push_back(record); });
        },
        msg::EndOfStream(5000 - (4096 - 24)));
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].Id, kRecordIdBof);
}

TEST(FileStructure, AFileThatIsNoCompoundFileOrHasNoWorkbookStreamIsRefused) {
    TMemoryStream text(std::vector<std::uint8_t>(600, 'a'));
    ExpectEngineError([&] { ReadContainerEntries(text); }, msg::FileInvalid());
    TMemoryStream again(std::vector<std::uint8_t>(600, 'a'));
    ExpectEngineError([&] { ReadWorkbookRecords(again, {}); }, msg::FileInvalid());
    const auto built = ole2::testing::BuildCompoundFile({{u"Book", std::vector<std::uint8_t>(100, 0)}});
    TMemoryStream book(built.Bytes);
    const auto entries = ReadContainerEntries(book);
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[1], (TContainerEntry{1, u"Book", TContainerEntryType::Stream, 100, 0}));
    TMemoryStream bookAgain(built.Bytes);
    ExpectEngineError([&] { ReadWorkbookRecords(bookAgain, {}); }, msg::FileInvalid());
}

}  // namespace
}  // namespace kalo::xls
