#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "base/engine_messages.h"
#include "kalo/engine_error.h"
#include "base/little_endian.h"
#include "ole2/compound_builder.h"
#include "kalo/memory_stream.h"
#include "ole2/ole2_file.h"
#include "ole2/ole2_test_support.h"

namespace kalo::ole2 {
namespace {

using testing::ExpectEngineError;
using testing::Pattern;
using testing::ReadStream;
using testing::Rewrite;
using testing::kDifSect;
using testing::kEnd;
using testing::kFatSect;
using testing::kFree;


std::size_t SectorPos(std::uint64_t sect) { return static_cast<std::size_t>(512 + sect * 512); }

// The template's container with a new "Workbook" stream: 17 copied sectors (two property sets and
// the directory), the stream's n sectors, one free zero sector, D DIFAT sectors, F FAT sectors.
struct TLayoutCase {
    std::size_t DataSize;
    std::uint32_t StoredSize;  // the directory's size: never below the cutoff
    std::uint64_t N, F, D;
    std::size_t FileLength;
};

const TLayoutCase kLayouts[] = {
    {0, 4096, 8, 1, 0, 14336},            // the container kept for later saves
    {100, 4096, 8, 1, 0, 14336},
    {4096, 4096, 8, 1, 0, 14336},
    {4097, 4097, 9, 1, 0, 14848},
    {6000, 6000, 12, 1, 0, 16384},
    {55808, 55808, 109, 1, 0, 66048},     // FAT entries fill exactly one FAT sector
    {7078400, 7078400, 13825, 109, 0, 7143936},  // the header holds all 109 FAT sectors
    {7078401, 7078401, 13826, 110, 1, 7145472},  // the 110th FAT sector needs a DIFAT sector
};

TEST(Ole2Write, TemplateRewrittenWithStreamsOfEverySize) {
    const auto source = testing::TemplateBytes();
    for (const TLayoutCase& c : kLayouts) {
        SCOPED_TRACE(c.DataSize);
        const auto data = Pattern(c.DataSize);
        const auto out = Rewrite(source, data);
        const std::uint8_t* p = out.data();
        const std::uint64_t F0 = 17, n = c.N, F = c.F, D = c.D, W = F0 + 1 + n + D;
        ASSERT_EQ(out.size(), c.FileLength);
        ASSERT_EQ(out.size(), 512 + (W + F) * 512);

        // Header: only the FAT, DIFAT and directory fields differ from the source's.
        EXPECT_TRUE(std::equal(p, p + 44, source.begin()));
        EXPECT_EQ(get_u32(p, 44), F);
        EXPECT_EQ(get_u32(p, 48), 16u);
        EXPECT_TRUE(std::equal(p + 52, p + 68, source.begin() + 52));
        EXPECT_EQ(get_u32(p, 68), D ? F0 + 1 + n : kEnd);
        EXPECT_EQ(get_u32(p, 72), D);
        std::vector<std::uint64_t> fatSectors;
        for (std::size_t i = 0; i < 109; ++i) {
            const std::uint32_t slot = get_u32(p, 76 + 4 * i);
            if (i < F) {
                EXPECT_EQ(slot, W + i);
                fatSectors.push_back(slot);
            } else {
                EXPECT_EQ(slot, kFree);
            }
        }
        for (std::uint64_t l = 0; l < D; ++l) {
            const std::size_t pos = SectorPos(F0 + 1 + n + l);
            for (std::size_t k = 0; k < 127; ++k) {
                const std::uint32_t slot = get_u32(p, pos + 4 * k);
                if (fatSectors.size() < F) {
                    EXPECT_EQ(slot, W + fatSectors.size());
                    fatSectors.push_back(slot);
                } else {
                    EXPECT_EQ(slot, kFree);
                }
            }
            EXPECT_EQ(get_u32(p, pos + 508), l + 1 < D ? F0 + 2 + n + l : kFree);
        }
        ASSERT_EQ(fatSectors.size(), F);

        // FAT: the copied chains, the new stream's chain of exactly n sectors, the free zero sector,
        // the DIFAT and FAT sectors, then free entries to the end of the last FAT sector.
        std::vector<std::uint32_t> fat;
        for (const std::uint64_t s : fatSectors) {
            for (std::size_t k = 0; k < 128; ++k) fat.push_back(get_u32(p, SectorPos(s) + 4 * k));
        }
        std::vector<std::uint32_t> expected;
        for (std::uint32_t s = 0; s < 16; ++s) expected.push_back(s % 8 == 7 ? kEnd : s + 1);
        expected.push_back(kEnd);  // the directory
        for (std::uint64_t i = 0; i + 1 < n; ++i) expected.push_back(static_cast<std::uint32_t>(F0 + i + 1));
        expected.push_back(kEnd);
        expected.push_back(kFree);
        expected.insert(expected.end(), D, kDifSect);
        expected.insert(expected.end(), F, kFatSect);
        expected.resize(F * 128, kFree);
        EXPECT_EQ(fat, expected);

        const std::size_t workbookEntry = SectorPos(16) + 128;
        EXPECT_EQ(get_u32(p, workbookEntry + 116), F0);
        EXPECT_EQ(get_u32(p, workbookEntry + 120), c.StoredSize);
        EXPECT_TRUE(std::equal(data.begin(), data.end(), p + SectorPos(F0)));
        EXPECT_TRUE(std::all_of(p + SectorPos(F0) + data.size(), p + SectorPos(F0 + n + 1), [](std::uint8_t b) { return b == 0; }));

        auto readBack = data;
        readBack.resize(c.StoredSize, 0);
        EXPECT_EQ(ReadStream(out, u"Workbook"), readBack);
    }
}

TEST(Ole2Write, WorkedExampleOfASixThousandByteStream) {
    const auto out = Rewrite(testing::TemplateBytes(), Pattern(6000));
    ASSERT_EQ(out.size(), 16384u);
    const std::uint8_t* fat = out.data() + SectorPos(30);
    for (std::uint32_t s = 17; s <= 27; ++s) EXPECT_EQ(get_u32(fat, 4 * s), s + 1);
    EXPECT_EQ(get_u32(fat, 4 * 28), kEnd);
    EXPECT_EQ(get_u32(fat, 4 * 29), kFree);
    EXPECT_EQ(get_u32(fat, 4 * 30), kFatSect);
    EXPECT_TRUE(std::all_of(fat + 4 * 31, fat + 512, [](std::uint8_t b) { return b == 0xFF; })) << "388 bytes of 0xFF";
    EXPECT_EQ(get_u32(out.data(), 76), 30u);
    EXPECT_EQ(get_u32(out.data(), 80), kFree);
}

TEST(Ole2Write, PropertySetsAndDirectoryEntriesReachTheCopyUnchanged) {
    const auto source = testing::TemplateBytes();
    const auto out = Rewrite(source, Pattern(5000));
    for (const std::u16string name : {u"\u0005SummaryInformation", u"\u0005DocumentSummaryInformation"}) {
        EXPECT_EQ(ReadStream(out, name), ReadStream(source, name));
    }
    EXPECT_TRUE(std::equal(out.begin() + SectorPos(0), out.begin() + SectorPos(16), source.begin() + SectorPos(8)))
        << "the two property sets, now in sectors 0-15";
    // Directory entries: names, types, colours, links, CLSIDs, state bits and times are kept; only the
    // start sectors and the rewritten stream's size change.
    const std::size_t sourceDir = SectorPos(25), outDir = SectorPos(16);
    const std::uint32_t starts[] = {kEnd, 17, 0, 8};
    for (std::size_t e = 0; e < 4; ++e) {
        const std::size_t a = sourceDir + 128 * e, b = outDir + 128 * e;
        EXPECT_TRUE(std::equal(source.begin() + a, source.begin() + a + 116, out.begin() + b)) << e;
        EXPECT_EQ(get_u32(out.data(), b + 116), starts[e]) << e;
        EXPECT_EQ(get_u32(out.data(), b + 120), e == 1 ? 5000u : get_u32(source.data(), a + 120)) << e;
    }
}

TEST(Ole2Write, MiniStreamAndOtherStreamsOfAnyContainerAreCarried) {
    std::vector<testing::TTestStream> streams = {
        {u"Small", Pattern(300)}, {u"Workbook", Pattern(9000)}, {u"Big", Pattern(5000)}, {u"Tiny", Pattern(64)},
        {u"Mid", Pattern(4096)}};
    const auto source = testing::BuildCompoundFile(streams).Bytes;
    const auto out = Rewrite(source, Pattern(700));
    for (const auto& s : streams) {
        if (s.Name == u"Workbook") continue;
        EXPECT_EQ(ReadStream(out, s.Name), s.Data);
    }
    auto expected = Pattern(700);
    expected.resize(4096, 0);
    EXPECT_EQ(ReadStream(out, u"Workbook"), expected);
}

TEST(Ole2Write, CopyingFollowsTheSizeOrTheChainWhicheverEndsFirst) {
    std::vector<testing::TTestStream> streams = {{u"Workbook", Pattern(4096)}, {u"Other", Pattern(5000)}};
    const auto intact = testing::BuildCompoundFile(streams);
    const std::size_t normalLength = Rewrite(intact.Bytes, {}).size();

    auto longChain = intact;  // 10 sectors of chain, but the size needs 8
    longChain.Put32(longChain.DirEntryPos(2) + 120, 4096);
    const auto out = Rewrite(longChain.Bytes, {});
    EXPECT_EQ(out.size(), normalLength - 2 * 512);
    EXPECT_EQ(ReadStream(out, u"Other"), Pattern(4096));

    auto shortChain = intact;  // the chain ends after 7 sectors
    const std::uint32_t start = shortChain.StreamStart[1];
    shortChain.Put32(shortChain.FatEntryPos(start + 6), kEnd);
    EXPECT_EQ(Rewrite(shortChain.Bytes, {}).size(), normalLength - 3 * 512);
}

// A stream whose size claims more sectors than its chain holds, up to more than any file has, is
// carried with that size; the copy, shorter than the size claims once the large stream is gone,
// rewrites again to the same bytes (a workbook that loads must save, and save again).
TEST(Ole2Write, ASizeBeyondTheChainIsCarriedAndTheCopyRewritesAgain) {
    for (const std::uint32_t claimed : {16384u, 0xFFFFFFFFu}) {
        SCOPED_TRACE(claimed);
        std::vector<testing::TTestStream> streams = {{u"Workbook", Pattern(20000)}, {u"Other", Pattern(5000)}};
        auto file = testing::BuildCompoundFile(streams);
        file.Put32(file.FatEntryPos(file.StreamStart[1]), kEnd);  // one sector of chain
        file.Put32(file.DirEntryPos(2) + 120, claimed);
        const auto copy = Rewrite(file.Bytes, {});
        ASSERT_LT(copy.size(), SectorPos(32));
        const auto again = Rewrite(copy, {});
        EXPECT_EQ(again, copy);
        TMemoryStream in(again);
        TOle2File reread(in);
        EXPECT_EQ(reread.FindDir(u"Other")->ulSize, claimed);
    }
}

TEST(Ole2Write, WriteModeRefusesReadingAndAppendsLittleEndianValues) {
    const auto source = testing::TemplateBytes();
    TMemoryStream in(source);
    TMemoryStream out;
    {
        TOle2File file(in);
        file.SelectStream(u"Workbook");
        std::uint8_t byte = 0;
        file.ReadMem(&byte, 1);
        file.PrepareForWrite(out, u"workbook");
        EXPECT_EQ(file.Position(), 0);
        file.Write16(0x0809);
        file.Write32(0x11223344);
        EXPECT_EQ(file.Position(), 6);
        EXPECT_EQ(file.Length(), 6);
        ExpectEngineError([&] { file.SelectStream(u"Workbook"); }, msg::InvalidStreamOperation("Workbook"));
        const std::function<void()> refused[] = {
            [&] { file.ReadMem(&byte, 1); },
            [&] { file.NextEof(3); },
            [&] { file.Eof(); },
            [&] { file.PrepareForWrite(out, u"Workbook"); },
            [&] { file.FindRoot(); },
        };
        for (const auto& operation : refused) ExpectEngineError(operation, msg::InvalidStreamOperation(""));
        // Leaving the scope completes the file.
    }
    ASSERT_EQ(out.Size(), 14336);
    const auto data = ReadStream(out.Data(), u"Workbook");
    EXPECT_EQ(std::vector<std::uint8_t>(data.begin(), data.begin() + 6),
              (std::vector<std::uint8_t>{0x09, 0x08, 0x44, 0x33, 0x22, 0x11}));
}

// An output that keeps no bytes, only where they went: room for streams of gigabytes.
class TDiscardingStream : public TStream {
public:
    std::size_t Read(void*, std::size_t) override { return 0; }
    void Write(const void*, std::size_t count) override {
        FPosition += static_cast<std::int64_t>(count);
        FSize = std::max(FSize, FPosition);
    }
    void Seek(std::int64_t position) override { FPosition = position; }
    std::int64_t Position() const override { return FPosition; }
    std::int64_t Size() const override { return FSize; }

private:
    std::int64_t FPosition = 0;
    std::int64_t FSize = 0;
};

TEST(Ole2Write, AStreamStopsAtTwoGigabytesInsteadOfStoringAWrongSize) {
    TMemoryStream in(testing::TemplateBytes());
    TDiscardingStream out;
    TOle2File file(in);
    file.PrepareForWrite(out, u"Workbook");
    const std::vector<std::uint8_t> chunk(1 << 20);
    for (int i = 0; i < 2047; ++i) file.WriteMem(chunk.data(), chunk.size());
    file.WriteMem(chunk.data(), chunk.size() - 1);
    const std::int64_t full = 0x80000000;
    const std::int64_t written = 512 + 17 * 512 + full - 1;  // header, the copied sectors, the stream
    ASSERT_EQ(out.Position(), written);
    // Two bytes would pass the limit: neither goes out.
    ExpectEngineError([&] { file.Write16(0x0809); }, msg::StreamTooLarge(full));
    EXPECT_EQ(out.Position(), written);
    file.WriteMem(chunk.data(), 1);  // the limit itself is allowed
    for (const std::size_t count : {std::size_t{1}, chunk.size()}) {
        ExpectEngineError([&] { file.WriteMem(chunk.data(), count); }, msg::StreamTooLarge(full));
    }
    EXPECT_EQ(file.Length(), full);
    EXPECT_EQ(out.Position(), written + 1);
    EXPECT_NO_THROW(file.Close());
}

TEST(Ole2Write, UnknownStreamNameLeavesTheOutputUntouched) {
    const auto source = testing::TemplateBytes();
    TMemoryStream in(source);
    TMemoryStream out;
    TOle2File file(in);
    ExpectEngineError([&] { file.PrepareForWrite(out, u"Book"); }, msg::InvalidStreamOperation(""));
    EXPECT_EQ(out.Size(), 0);
    // The object can still read.
    file.SelectStream(u"Workbook");
    EXPECT_EQ(file.Length(), 4096);
}

TEST(Ole2Write, ContainerMayStartInsideTheOutputStream) {
    TMemoryStream in(testing::TemplateBytes());
    TMemoryStream out(std::vector<std::uint8_t>(100, 0xAA));
    out.Seek(100);
    TOle2File file(in);
    file.PrepareForWrite(out, u"Workbook");
    file.WriteMem(Pattern(5000).data(), 5000);
    file.Close();
    ASSERT_EQ(out.Size(), 100 + 15360);
    EXPECT_TRUE(std::all_of(out.Data().begin(), out.Data().begin() + 100, [](std::uint8_t b) { return b == 0xAA; }));
    out.Seek(100);
    TOle2File copy(out);
    copy.SelectStream(u"Workbook");
    std::vector<std::uint8_t> data(5000);
    copy.ReadMem(data.data(), data.size());
    EXPECT_EQ(data, Pattern(5000));
}

}  // namespace
}  // namespace kalo::ole2
