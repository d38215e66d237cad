/*
 * Checks what TOle2File returns when it reads compound files held in memory, either the built-in
 * template workbook or containers assembled by BuildCompoundFile. A test wraps the bytes in a
 * TMemoryStream, opens a TOle2File on it, selects a stream by name and then works on that
 * selection, which the length, position, end tests and reads all share. Cases with unusual layouts
 * alter the bytes before the file is opened. One test also goes through the write path, to show
 * that the entry stream serves both directions.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <numeric>
#include <string>
#include <vector>

#include "base/engine_messages.h"
#include "kalo/engine_error.h"
#include "kalo/memory_stream.h"
#include "ole2/ole2_file.h"
#include "ole2/compound_builder.h"
#include "ole2/ole2_test_support.h"
#include "resources/resources.h"

namespace kalo::ole2 {
namespace {

using testing::BuildCompoundFile;
using testing::ExpectEngineError;
using testing::Pattern;

// SelectStream has to come first, because Length and ReadMem act on the selected stream. Selecting
// also rewinds, so the helper can be called repeatedly on one file, and it leaves the position at
// the end of the stream. An unknown name throws out of the helper and fails the calling test.
std::vector<std::uint8_t> ReadAll(TOle2File& file, std::u16string_view name) {
    file.SelectStream(name);
    std::vector<std::uint8_t> data(static_cast<std::size_t>(file.Length()));
    file.ReadMem(data.data(), data.size());
    return data;
}

TEST(Ole2Read, TemplateStreamsReadBackWithTheirContentsAndSizes) {
    const auto resource = resources::FindResource("EMPTYWORKBOOK");
    TMemoryStream stream(resource);
    TOle2File file(stream);
    // The streams are stored in consecutive sectors, so their bytes are slices of the file.
    const struct { std::u16string Name; std::size_t FileOffset; } streams[] = {
        {u"Workbook", 512}, {u"\u0005SummaryInformation", 4608}, {u"\u0005DocumentSummaryInformation", 8704}};
    // The first offset is the 512-byte header. Each stream fills eight 512-byte sectors, so the
    // next ones start at 512 + 4096 = 4608 and 4608 + 4096 = 8704.
    for (const auto& s : streams) {
        const auto data = ReadAll(file, s.Name);
        EXPECT_EQ(data.size(), 4096u);
        EXPECT_TRUE(std::equal(data.begin(), data.end(), resource.begin() + static_cast<std::ptrdiff_t>(s.FileOffset)));
        EXPECT_TRUE(file.Eof());
    }
    const auto root = file.FindRoot();
    EXPECT_EQ(root->GetName(), u"Root Entry");
    EXPECT_EQ(root->GetObjType(), STGTY_ROOT);
}

// Case folding covers A to Z only: the capital U umlaut matches itself while "ber" matches "BER",
// but the small u umlaut does not match the capital one.
TEST(Ole2Read, NamesMatchWithoutAsciiCaseOnly) {
    auto built = BuildCompoundFile({{u"Workbook", Pattern(5000, 1)}, {u"\u00DCber", Pattern(10, 2)}});
    TMemoryStream stream(built.Bytes);
    TOle2File file(stream);
    const struct { std::u16string Name; bool Found; } cases[] = {
        {u"Workbook", true}, {u"workbook", true}, {u"WORKBOOK", true}, {u"Workbook2", false}, {u"Workboo", false},
        {u"\u00DCBER", true}, {u"\u00FCber", false}};
    for (const auto& c : cases) {
        // The narrowing of each UTF-16 unit to a char only affects the failure message, not the
        // lookup.
        EXPECT_EQ(file.FindDir(c.Name) != nullptr, c.Found) << std::string(c.Name.begin(), c.Name.end());
    }
    // A failed selection leaves nothing selected, hence length 0, and the object stays usable for
    // the next selection.
    ExpectEngineError([&] { file.SelectStream(u"Nothing"); }, msg::FileInvalid());
    EXPECT_EQ(file.Length(), 0);
    file.SelectStream(u"workbook");
    EXPECT_EQ(file.Length(), 5000);
}

TEST(Ole2Read, StreamsBelowTheCutoffComeFromTheMiniStream) {
    // Sizes on both sides of the cutoff and of sector and mini sector boundaries; two small streams
    // share the mini stream so that one of them starts in the middle of a sector.
    const std::vector<std::size_t> sizes = {100, 4095, 4096, 4097, 64, 0, 1000};
    std::vector<testing::TTestStream> streams;
    for (std::size_t i = 0; i < sizes.size(); ++i) {
        // Names run from S0 to S6 and the index is also the pattern seed, so bytes taken from a
        // neighbouring stream would show up as a mismatch.
        streams.push_back({u"S" + std::u16string(1, static_cast<char16_t>(u'0' + i)), Pattern(sizes[i], static_cast<std::uint8_t>(i))});
    }
    auto built = BuildCompoundFile(streams);
    TMemoryStream stream(built.Bytes);
    TOle2File file(stream);
    // The list includes an empty stream, so this also covers selecting a stream of length 0 and
    // reading 0 bytes from it.
    for (const auto& s : streams) EXPECT_EQ(ReadAll(file, s.Name), s.Data) << s.Data.size();

    // Reading in pieces that cross mini sector and sector boundaries gives the same bytes.
    file.SelectStream(u"S1");
    std::vector<std::uint8_t> pieces;
    // Piece sizes go 1, 14, 27 and so on up to 105, then 105 % 97 + 13 = 21, so the reads keep
    // starting at changing offsets within a sector. S1 has 4095 bytes, one below the cutoff, so
    // these reads go through the mini stream.
    for (std::size_t piece = 1; !file.Eof(); piece = piece % 97 + 13) {
        // The last piece must be clamped to what is left, since ReadMem throws when asked for more
        // than remains instead of returning less.
        const std::size_t n = std::min<std::size_t>(piece, static_cast<std::size_t>(file.Length() - file.Position()));
        std::vector<std::uint8_t> part(n);
        file.ReadMem(part.data(), n);
        pieces.insert(pieces.end(), part.begin(), part.end());
    }
    EXPECT_EQ(pieces, streams[1].Data);
}

TEST(Ole2Read, PositionEndTestsAndReadingPastTheEnd) {
    auto built = BuildCompoundFile({{u"Workbook", Pattern(4100, 3)}});
    TMemoryStream stream(built.Bytes);
    TOle2File file(stream);
    file.SelectStream(u"Workbook");
    std::vector<std::uint8_t> buffer(4100);
    // 4096 bytes are exactly eight sectors, so the remaining four bytes of the stream lie in a
    // ninth.
    file.ReadMem(buffer.data(), 4096);
    EXPECT_EQ(file.Position(), 4096);
    // NextEof(3) asks whether at most 3 bytes remain: false with 4 left, true with 3.
    EXPECT_FALSE(file.NextEof(3)) << "4 bytes left";
    file.ReadMem(buffer.data(), 1);
    EXPECT_TRUE(file.NextEof(3)) << "3 bytes left";
    EXPECT_FALSE(file.Eof());
    // The error carries the number of missing bytes: 8 requested with 3 left gives 5. The failed
    // read consumes nothing, so the position stays at 4097 and the last 3 bytes can still be read.
    ExpectEngineError([&] { file.ReadMem(buffer.data(), 8); }, msg::EndOfStream(5));
    EXPECT_EQ(file.Position(), 4097);
    file.ReadMem(buffer.data(), 3);
    EXPECT_TRUE(file.Eof());
    // A read of zero bytes is valid even at the end of the stream.
    file.ReadMem(buffer.data(), 0);
    EXPECT_EQ(file.Position(), 4100);
    // Selecting again rewinds.
    file.SelectStream(u"Workbook");
    EXPECT_EQ(file.Position(), 0);
    file.ReadMem(buffer.data(), 4100);
    EXPECT_EQ(buffer, Pattern(4100, 3));
}

TEST(Ole2Read, EntryStreamReadsTheSelectedEntryInPlaceAndWritesItsNewData) {
    const auto big = Pattern(5000, 1);
    const auto small = Pattern(100, 2);
    auto built = BuildCompoundFile({{u"Workbook", big}, {u"Small", small}});
    TMemoryStream stream(built.Bytes);
    TOle2File file(stream);
    // The reference is taken once, before any selection, and follows every later SelectStream and
    // the switch to writing.
    TStream& entry = file.EntryStream();
    EXPECT_EQ(entry.Size(), 0) << "nothing selected";

    for (const auto& [name, data] : {std::pair{u"Workbook", big}, std::pair{u"Small", small}}) {
        file.SelectStream(name);
        EXPECT_EQ(entry.Size(), static_cast<std::int64_t>(data.size()));
        std::vector<std::uint8_t> read;
        // For the 5000-byte stream this gives seven full pieces, one of 100 bytes, and then a read
        // of 0 that ends the loop.
        std::uint8_t piece[700];
        // Short reads only at the end: a piece crossing it stops there.
        while (const std::size_t n = entry.Read(piece, sizeof piece)) read.insert(read.end(), piece, piece + n);
        EXPECT_EQ(read, data);
        EXPECT_EQ(entry.Position(), entry.Size());
    }
    file.SelectStream(u"Workbook");
    entry.Seek(4990);
    std::uint8_t tail[100];
    EXPECT_EQ(entry.Read(tail, sizeof tail), 10u);
    EXPECT_EQ(std::vector<std::uint8_t>(tail, tail + 10), std::vector<std::uint8_t>(big.end() - 10, big.end()));
    // Read reports the end by a short count, whereas ReadExact throws with the number of bytes it
    // could not get.
    ExpectEngineError([&] { entry.ReadExact(tail, 1); }, msg::EndOfStream(1));

    TMemoryStream out;
    // From here on the entry stream stands for the new "Workbook" contents in the output, starting
    // empty.
    file.PrepareForWrite(out, u"Workbook");
    const auto fresh = Pattern(4500, 7);
    entry.Write(fresh.data(), 1000);
    entry.Write(fresh.data() + 1000, fresh.size() - 1000);
    EXPECT_EQ(entry.Position(), 4500);
    EXPECT_EQ(entry.Size(), 4500);
    // The new data is written front to back; it is not read back through the container being written.
    ExpectEngineError([&] { entry.Seek(0); }, msg::InvalidStreamOperation(""));
    ExpectEngineError([&] { entry.Read(tail, 1); }, msg::InvalidStreamOperation(""));
    // Close completes the container; until then the output cannot be opened as a compound file.
    file.Close();

    // TOle2File takes the stream's current position as the start of the container, so the output
    // must be rewound first.
    out.Seek(0);
    TOle2File written(out);
    EXPECT_EQ(ReadAll(written, u"Workbook"), fresh);
    EXPECT_EQ(ReadAll(written, u"Small"), small);
}

TEST(Ole2Read, NothingHappensWithoutASelectedStream) {
    auto built = BuildCompoundFile({{u"Workbook", Pattern(4096, 3)}});
    TMemoryStream stream(built.Bytes);
    TOle2File file(stream);
    std::uint8_t byte = 42;
    // Without a selection the read is silently ignored and the caller's buffer keeps its old
    // value.
    file.ReadMem(&byte, 1);
    EXPECT_EQ(byte, 42);
    EXPECT_EQ(file.Length(), 0);
    EXPECT_TRUE(file.Eof());
    file.WriteMem(&byte, 1);  // not in write mode and nothing selected: ignored
    file.SelectStream(u"Workbook");
    // Once a stream is selected, the same write outside write mode is an error rather than
    // ignored.
    ExpectEngineError([&] { file.WriteMem(&byte, 1); }, msg::InvalidStreamOperation(""));
}

TEST(Ole2Read, FileCutShortInsideItsLastSectorReadsAsZeros) {
    auto built = BuildCompoundFile({{u"Workbook", Pattern(4600, 5)}});
    auto bytes = built.Bytes;
    bytes.resize(bytes.size() - 300);  // the stream's last sector keeps 212 of its 512 bytes
    TMemoryStream stream(bytes);
    TOle2File file(stream);
    auto expected = Pattern(4600, 5);
    // The stream is eight full sectors plus 504 bytes. Cutting 300 bytes removes 8 bytes of
    // padding and 292 of data, so bytes 4308 to 4599 are expected as zeros.
    std::fill(expected.begin() + 4096 + 212, expected.end(), 0);
    EXPECT_EQ(ReadAll(file, u"Workbook"), expected);
}

// Sectors that follow one another in the file are read together; a chain that jumps back and forth
// between two streams' sectors reads each sector from where its chain says.
TEST(Ole2Read, ChainsThatJumpReadEachSectorFromItsPlace) {
    // 6000 bytes take 12 sectors, so offsets 0 to 5 are the first half of each chain and 6 to 11
    // the second. Swapping the links after offset 5 keeps both chains at 12 sectors.
    auto built = BuildCompoundFile({{u"First", Pattern(6000, 1)}, {u"Second", Pattern(6000, 2)}});
    const std::uint32_t first = built.StreamStart[0], second = built.StreamStart[1];
    // Half way through, each chain goes on in the other stream's second half.
    built.Put32(built.FatEntryPos(first + 5), second + 6);
    built.Put32(built.FatEntryPos(second + 5), first + 6);
    TMemoryStream stream(built.Bytes);
    TOle2File file(stream);
    // The tail is copied at the same offset, 3072, because the swapped chains enter the other
    // stream at its seventh sector, not at its beginning.
    const auto crossed = [](std::uint8_t head, std::uint8_t tail) {
        auto data = Pattern(6000, head);
        const auto rest = Pattern(6000, tail);
        std::copy(rest.begin() + 6 * 512, rest.end(), data.begin() + 6 * 512);
        return data;
    };
    EXPECT_EQ(ReadAll(file, u"First"), crossed(1, 2));
    EXPECT_EQ(ReadAll(file, u"Second"), crossed(2, 1));
}

// A FAT sector holds 512 / 4 = 128 entries, so the slot number decides which sectors it describes.
// Closing the gap left by slot 0 would look up sector 128 in the wrong place.
TEST(Ole2Read, FreeHeaderSlotStillCountsForTheFatSectorsAfterIt) {
    // FAT sector in header slot 1, slot 0 free: it describes sectors 128..255.
    auto built = BuildCompoundFile({{u"Workbook", Pattern(6000, 9)}, {u"Small", Pattern(200, 4)}}, 128);
    TMemoryStream stream(built.Bytes);
    TOle2File file(stream);
    EXPECT_EQ(ReadAll(file, u"Workbook"), Pattern(6000, 9));
    EXPECT_EQ(ReadAll(file, u"Small"), Pattern(200, 4));
}

TEST(Ole2Read, CompoundFileMayStartInsideTheStream) {
    auto built = BuildCompoundFile({{u"Workbook", Pattern(4096, 6)}});
    // The 1000-byte prefix is not a multiple of the sector size, so sector positions must be
    // counted from the container's start, not from that of the stream.
    std::vector<std::uint8_t> bytes(1000, 0xAA);
    bytes.insert(bytes.end(), built.Bytes.begin(), built.Bytes.end());
    TMemoryStream stream(bytes);
    stream.Seek(1000);
    TOle2File file(stream);
    EXPECT_EQ(ReadAll(file, u"Workbook"), Pattern(4096, 6));
}

TEST(Ole2Read, AvoidingExceptionsMarksAStreamThatIsNoCompoundFile) {
    TMemoryStream stream(std::vector<std::uint8_t>(600, 0x41));
    stream.Seek(10);
    // With the second argument true, the constructor sets a flag instead of throwing and puts the
    // stream back where it was, so a caller can try another format from there.
    TOle2File file(stream, true);
    EXPECT_TRUE(file.NotCompoundFile());
    EXPECT_EQ(stream.Position(), 10);
    ExpectEngineError([&] { file.SelectStream(u"Workbook"); }, msg::FileInvalid());
    // The braces matter: with parentheses this statement would declare a new variable called
    // stream instead of constructing a temporary.
    ExpectEngineError([&] { TOle2File{stream}; }, msg::FileInvalid());
}

}  // namespace
}  // namespace kalo::ole2
