/*
 * Feeds damaged compound files to the OLE2 reader and rewriter and checks that each one is handled
 * or refused with an engine error. A sound fixture is built in memory, one part of it is changed,
 * and ReadAndRewrite takes it through opening, reading and rewriting. Three approaches build on
 * this: a table of named damages with their exact messages, directories with a misleading earlier
 * entry, and a sweep over single bytes. Where an error is raised, the output stream must still be
 * empty.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "base/engine_messages.h"
#include "kalo/engine_error.h"
#include "ole2/compound_builder.h"
#include "kalo/memory_stream.h"
#include "ole2/ole2_file.h"
#include "ole2/ole2_test_support.h"

namespace kalo::ole2 {
namespace {

using testing::TBuiltFile;
using testing::kEnd;
using testing::kFree;

// The tables below copy these messages while they are initialised, so the three must stay above
// them in this file.
const TEngineMessage kFileInvalid = msg::FileInvalid();
const TEngineMessage kRecordsInvalid = msg::RecordsInvalid();
const TEngineMessage kOutOfRange = msg::ArgumentOutOfRange();

// Sectors of the fixture: 0 FAT, 1 directory, 2 mini FAT, 3 mini stream, 4-13 "Workbook",
// 14-21 "Other". Directory entries: 0 root, 1 "Workbook", 2 "Small", 3 "Other".
TBuiltFile Fixture() {
    // The sizes choose the storage: 5000 bytes fill ten sectors, 4096 is just enough to stay out
    // of the mini stream and fills eight, and 100 bytes become two mini sectors of 64. Changing a
    // size moves the sector numbers that the damage table relies on.
    std::vector<std::uint8_t> workbook(5000), small(100, 0x5A), other(4096, 0x33);
    for (std::size_t i = 0; i < workbook.size(); ++i) workbook[i] = static_cast<std::uint8_t>(i);
    return testing::BuildCompoundFile({{u"Workbook", workbook}, {u"Small", small}, {u"Other", other}});
}

// What every file given to the engine goes through: open, read the streams, rewrite the container.
// "Other" is only ever copied.
void ReadAndRewrite(const std::vector<std::uint8_t>& bytes, TMemoryStream& out) {
    TMemoryStream in(bytes);
    TOle2File file(in);
    for (const std::u16string name : {u"Workbook", u"Small"}) {
        file.SelectStream(name);
        // The buffer takes its size from the length the file states, so reading runs along the
        // whole chain and meets damage in its middle.
        std::vector<std::uint8_t> data(static_cast<std::size_t>(file.Length()));
        file.ReadMem(data.data(), data.size());
    }
    file.PrepareForWrite(out, u"Workbook");
    file.Close();
}

struct TCase {
    const char* What;
    // Edits the built file in place. Bare offsets are header fields, such as 48 for the
    // directory's first sector or 76 for the first FAT sector; in a directory entry 66 is the
    // type, 116 the start and 120 the size.
    std::function<void(TBuiltFile&)> Damage;
    TEngineMessage Message;
};

// The message depends on how far a bad number gets. The FAT has 128 entries but the file only has
// sectors 0 to 21, so a link to 100 finds an entry but no data and gives kRecordsInvalid, while a
// start of 0x00FFFFFF has no entry at all and gives kOutOfRange. In the mini stream, a root size
// of 64 leaves no room for the second mini sector of "Small", and a size of 1000 needs two sectors
// where the chain has one.
const TCase kCases[] = {
    {"empty stream", [](TBuiltFile& f) { f.Bytes.clear(); }, kFileInvalid},
    {"75 bytes", [](TBuiltFile& f) { f.Bytes.resize(75); }, kFileInvalid},
    {"wrong signature", [](TBuiltFile& f) { f.Bytes[7] = 0; }, kFileInvalid},
    {"4096-byte sectors", [](TBuiltFile& f) { f.Bytes[30] = 12; }, kRecordsInvalid},
    {"absurd mini stream cutoff", [](TBuiltFile& f) { f.Put32(56, 0x7FFFFFFF); }, kRecordsInvalid},
    {"FAT sector beyond the file", [](TBuiltFile& f) { f.Put32(76, 5000); }, kRecordsInvalid},
    {"FAT sector number is a marker", [](TBuiltFile& f) { f.Put32(76, 0xFFFFFFFD); }, kRecordsInvalid},
    {"absurd DIFAT sector count", [](TBuiltFile& f) { f.Put32(72, 0xFFFFFFF0); }, kRecordsInvalid},
    {"DIFAT chain ends before its count", [](TBuiltFile& f) { f.Put32(72, 1); }, kRecordsInvalid},
    {"DIFAT chain loops",
     [](TBuiltFile& f) {
         // Turns the first sector of "Other" into a DIFAT sector: 127 free slots, then at offset
         // 508 the link to the next one, which points back to sector 14. The header then names 14
         // as the first DIFAT sector and states two of them, so the second step arrives at the
         // first again.
         std::fill(f.Bytes.begin() + static_cast<std::ptrdiff_t>(f.SectorPos(14)),
                   f.Bytes.begin() + static_cast<std::ptrdiff_t>(f.SectorPos(15)), 0xFF);
         f.Put32(f.SectorPos(14) + 508, 14);
         f.Put32(68, 14);
         f.Put32(72, 2);
     },
     kRecordsInvalid},
    {"directory chain loops", [](TBuiltFile& f) { f.Put32(f.FatEntryPos(1), 1); }, kRecordsInvalid},
    {"directory beyond the file", [](TBuiltFile& f) { f.Put32(48, 500); }, kRecordsInvalid},
    {"file cut before the directory", [](TBuiltFile& f) { f.Bytes.resize(700); }, kRecordsInvalid},
    {"name length beyond the name field", [](TBuiltFile& f) { f.Bytes[f.DirEntryPos(1) + 64] = 200; }, kFileInvalid},
    {"stream chain loops", [](TBuiltFile& f) { f.Put32(f.FatEntryPos(8), 5); }, kRecordsInvalid},
    {"stream chain ends early", [](TBuiltFile& f) { f.Put32(f.FatEntryPos(8), kEnd); }, kOutOfRange},
    {"stream chain runs into a free sector", [](TBuiltFile& f) { f.Put32(f.FatEntryPos(8), kFree); }, kOutOfRange},
    {"stream chain leaves the file", [](TBuiltFile& f) { f.Put32(f.FatEntryPos(8), 100); }, kRecordsInvalid},
    {"stream larger than the file", [](TBuiltFile& f) { f.Put32(f.DirEntryPos(1) + 120, 0x7FFFFFFF); }, kRecordsInvalid},
    {"stream starts outside the FAT", [](TBuiltFile& f) { f.Put32(f.DirEntryPos(1) + 116, 0x00FFFFFF); }, kOutOfRange},
    {"absurd mini FAT sector count", [](TBuiltFile& f) { f.Put32(64, 0x7FFFFFFF); }, kRecordsInvalid},
    {"mini FAT chain ends before its count", [](TBuiltFile& f) { f.Put32(64, 2); }, kRecordsInvalid},
    {"mini chain loops", [](TBuiltFile& f) { f.Put32(f.MiniFatEntryPos(0), 0); }, kRecordsInvalid},
    {"mini chain leaves the mini FAT", [](TBuiltFile& f) { f.Put32(f.MiniFatEntryPos(0), 500); }, kOutOfRange},
    {"mini sector beyond the mini stream", [](TBuiltFile& f) { f.Put32(f.DirEntryPos(0) + 120, 64); }, kRecordsInvalid},
    {"mini stream chain shorter than its size", [](TBuiltFile& f) { f.Put32(f.DirEntryPos(0) + 120, 1000); }, kOutOfRange},
    {"copied stream's chain loops", [](TBuiltFile& f) { f.Put32(f.FatEntryPos(18), 15); }, kRecordsInvalid},
    {"copied stream's chain leaves the FAT", [](TBuiltFile& f) { f.Put32(f.FatEntryPos(18), 0x7FFFFFF0); }, kOutOfRange},
    {"copied stream shares a sector with the mini stream", [](TBuiltFile& f) { f.Put32(f.DirEntryPos(3) + 116, 3); }, kRecordsInvalid},
    {"copied stream starts in the directory", [](TBuiltFile& f) { f.Put32(f.DirEntryPos(3) + 116, 1); }, kRecordsInvalid},
    // Only an entry of stream type is a stream, whatever its fields say.
    {"the stream's entry is a storage", [](TBuiltFile& f) { f.Bytes[f.DirEntryPos(1) + 66] = STGTY_STORAGE; }, kFileInvalid},
    {"the stream's entry is unused", [](TBuiltFile& f) { f.Bytes[f.DirEntryPos(1) + 66] = STGTY_INVALID; }, kFileInvalid},
};

// An entry of the stream's name but another type before the stream itself: reading and rewriting
// both take the stream, so the edit lands where the next load reads and the saved file loads again.
struct TEarlierEntry {
    const char* What;
    std::uint8_t Type;
    // When true, the entry keeps the start and size of 5000 older bytes, the same length as the
    // real stream, so only comparing contents shows which entry was taken.
    bool PointsAtData;
};

const TEarlierEntry kEarlierEntries[] = {
    {"unused entry left with an older stream's data", STGTY_INVALID, true},
    {"unused entry pointing nowhere", STGTY_INVALID, false},
    {"empty storage", STGTY_STORAGE, false},
    {"storage whose fields point at data", STGTY_STORAGE, true},
    {"lock bytes entry", STGTY_LOCKBYTES, true},
    {"property entry", STGTY_PROPERTY, true},
};

// Guards the other tests: if the undamaged fixture were refused, an error after damage would say
// nothing about the damage.
TEST(Ole2Malformed, TheFixtureItselfIsSound) {
    TMemoryStream out;
    ReadAndRewrite(Fixture().Bytes, out);
    EXPECT_GT(out.Size(), 0);
}

TEST(Ole2Malformed, EveryDamageIsReportedAndNothingIsWritten) {
    for (const TCase& c : kCases) {
        // Built anew for each case, so that damages do not add up.
        TBuiltFile file = Fixture();
        c.Damage(file);
        TMemoryStream out;
        SCOPED_TRACE(c.What);
        testing::ExpectEngineError([&] { ReadAndRewrite(file.Bytes, out); }, c.Message);
        // This also holds for damage in "Other", which is never selected for reading. Its chain
        // therefore has to be followed to the end before the first byte is written.
        EXPECT_EQ(out.Size(), 0);
    }
}

TEST(Ole2Malformed, AnEarlierEntryOfTheNameButNotAStreamIsPassedOverByReadingAndRewriting) {
    const auto workbook = testing::Pattern(5000, 1);
    // The edit is longer than the stream it replaces, 12 sectors instead of 10, so the rewrite
    // cannot simply reuse the old chain.
    const auto edited = testing::Pattern(6000, 2);
    for (const TEarlierEntry& c : kEarlierEntries) {
        SCOPED_TRACE(c.What);
        const TBuiltFile file = testing::BuildWithEarlierEntry(u"Workbook", workbook, c.Type, c.PointsAtData);
        EXPECT_EQ(testing::ReadStream(file.Bytes, u"Workbook"), workbook);
        const auto saved = testing::Rewrite(file.Bytes, edited);
        EXPECT_EQ(testing::ReadStream(saved, u"Workbook"), edited);
        EXPECT_EQ(testing::ReadStream(saved, u"Small"), std::vector<std::uint8_t>(100, 0x5A));
        // Saved again, the file still keeps the edit: the same entry is replaced every time.
        EXPECT_EQ(testing::ReadStream(testing::Rewrite(saved, workbook), u"Workbook"), workbook);
    }
}

// Any single damaged byte of the header, FAT, directory or mini FAT either still reads and copies or
// raises the engine's error; under the sanitizer build this also shows that nothing is read or
// written out of bounds.
TEST(Ole2Malformed, AnyDamagedStructureByteFailsCleanly) {
    const TBuiltFile intact = Fixture();
    std::vector<std::size_t> positions;
    for (std::size_t i = 0; i < 512; ++i) positions.push_back(i);
    for (const std::uint32_t sect : {intact.FatSector, intact.DirSector, intact.MiniFatSector}) {
        for (std::size_t i = 0; i < 512; ++i) positions.push_back(intact.SectorPos(sect) + i);
    }
    int failures = 0;
    for (const std::size_t pos : positions) {
        // The third value always differs from the intact byte, since 0xFF + 1 is cut to 0x00. The
        // other two may equal it, in which case the file is unchanged and should pass.
        for (const std::uint8_t value : {std::uint8_t{0x00}, std::uint8_t{0xFF}, static_cast<std::uint8_t>(intact.Bytes[pos] + 1)}) {
            auto bytes = intact.Bytes;
            bytes[pos] = value;
            TMemoryStream out;
            try {
                ReadAndRewrite(bytes, out);
            } catch (const EEngineError&) {
                // Only the engine's own error counts as a refusal. Anything else, such as a failed
                // allocation caused by an absurd size, leaves the test as an uncaught exception
                // and fails it.
                ++failures;
                EXPECT_EQ(out.Size(), 0) << "byte " << pos;
            }
        }
    }
    // Without a single refusal, the check for empty output above would never have run.
    EXPECT_GT(failures, 0);
}

}  // namespace
}  // namespace kalo::ole2
