/*
 * Checks the shared string table mainly through the bytes it writes. Strings are added directly or
 * through cells, the table is saved as an SST record with its CONTINUE records and an EXTSST, and
 * the bytes are split into raw records to be compared field by field. Several tests then load
 * those bytes into a second table and compare the texts. Entries are written by size and then by
 * bytes, not in the order they were added, so indexes refer to that order. A cell is saved after
 * the table, because it writes its entry's index in the table just written.
 */
#include <gtest/gtest.h>

#include "base/engine_messages.h"
#include "base/little_endian.h"
#include "record_bytes.h"
#include "xls/records/record_reader.h"
#include "xls/records/record_ids.h"
#include "xls/records/sst.h"
#include "xls/records/string_cell_records.h"

namespace kalo::xls {
namespace {

using namespace testing;

TBytes Save(TSST& aSST) {
    return WrittenBytes([&](TStream& f) { aSST.SaveToStream(f); });
}

// SST and EXTSST as written, with the size announced beforehand checked against them.
std::vector<TRawRecord> SaveChecked(TSST& aSST) {
    const std::int64_t announced = aSST.TotalSize();
    const TBytes bytes = Save(aSST);
    EXPECT_EQ(static_cast<std::int64_t>(bytes.size()), announced);
    return SplitRecords(bytes);
}

// Reads the SST record (with its continuations) back from written bytes into a new table.
void LoadInto(TSST& aSST, const TBytes& aBytes) {
    TStreamOver stream(aBytes);
    TRecordReader reader(stream.Stream());
    auto record = reader.ReadRecord();
    // A failed ASSERT leaves only this helper, so the calling test goes on with a table that has
    // nothing loaded.
    ASSERT_EQ(record->GetId(), kIdSST);
    aSST.Load(*record);
}

std::u16string Repeat(char16_t aChar, std::size_t aCount) { return std::u16string(aCount, aChar); }

TEST(SharedStrings, EmptyTableIsAnEmptySstAndAnExtsstWithoutBuckets) {
    TSST sst;
    // 18 is a 4-byte header and two 4-byte counts for the SST, then a 4-byte header and the 2-byte
    // bucket size for the EXTSST.
    EXPECT_EQ(sst.TotalSize(), 18);
    const auto records = SaveChecked(sst);
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0].Id, kIdSST);
    EXPECT_EQ(records[0].Data, TBytes(8, 0));
    EXPECT_EQ(records[1].Id, kIdExtSST);
    EXPECT_EQ(records[1].Data, (TBytes{8, 0}));
}

struct TBucketCase {
    std::size_t Strings;
    std::uint16_t PerBucket;
    std::size_t Buckets;
};

class ExtSSTBuckets : public ::testing::TestWithParam<TBucketCase> {};

TEST_P(ExtSSTBuckets, IndexEveryBucketsFirstString) {
    TSST sst;
    for (std::size_t i = 0; i < GetParam().Strings; ++i) {
        // The number keeps the strings distinct, so none share an entry, and the dots vary the
        // lengths from 15 to 113 characters. With 1023 of them the text runs over many records, so
        // buckets also start inside CONTINUE records.
        const std::string s = "string number " + std::to_string(i) + std::string(i % 97, '.');
        sst.AddString(std::u16string(s.begin(), s.end()));
    }
    const TBytes bytes = Save(sst);
    EXPECT_EQ(static_cast<std::int64_t>(bytes.size()), sst.TotalSize());
    const auto records = SplitRecords(bytes);
    const TRawRecord& ext = records.back();
    ASSERT_EQ(ext.Id, kIdExtSST);
    EXPECT_EQ(get_u16(ext.Data.data(), 0), GetParam().PerBucket);
    // Two bytes for the bucket size, then 8 for each bucket: a 4-byte stream position, a 2-byte
    // offset in the record and 2 bytes that are not checked.
    ASSERT_EQ(ext.Data.size(), 2 + 8 * GetParam().Buckets);

    for (std::size_t b = 0; b < GetParam().Buckets; ++b) {
        const std::uint32_t streamPos = get_u32(ext.Data.data(), 2 + 8 * b);
        const std::uint16_t inRecord = get_u16(ext.Data.data(), 2 + 8 * b + 4);
        // The entry is looked up after the save, when the table's order is the order written.
        // Bucket 2 with 8 strings each must point at entry 16.
        const std::u16string expected = sst.GetText(sst.GetEntryAt(b * GetParam().PerBucket));
        // The record holding the string starts inRecord bytes before it; the string there is the entry's.
        const std::size_t recordStart = streamPos - inRecord;
        EXPECT_TRUE(std::any_of(records.begin(), records.end(), [&](const TRawRecord& r) { return r.Offset == recordStart; }));
        // Bounds the two reads below. A string is a 2-byte length, a flags byte and its
        // characters, so the first character is 3 bytes behind the position.
        ASSERT_LT(streamPos + 3 + expected.size(), bytes.size());
        EXPECT_EQ(get_u16(bytes.data(), streamPos), expected.size()) << b;
        EXPECT_EQ(bytes[streamPos + 3], static_cast<std::uint8_t>(expected[0])) << b;
    }
}

// The last bucket may be partly filled: 1023 strings by 8 need 128 buckets, and 1024 by 9 need
// 114. One string more than 1023 raises the bucket size instead of adding a bucket.
INSTANTIATE_TEST_SUITE_P(SharedStrings, ExtSSTBuckets,
                         ::testing::Values(TBucketCase{1, 8, 1}, TBucketCase{1023, 8, 128},
                                           TBucketCase{1024, 9, 114}));

// Two 8-bit strings of n characters: the second starts with 8213 - n bytes left in the SST record.
class StringStart : public ::testing::TestWithParam<std::size_t> {};

TEST_P(StringStart, NeedsThirtyTwoBytesLeftInTheRecord) {
    const std::size_t n = GetParam();
    TSST sst;
    sst.AddString(Repeat(u'a', n));
    sst.AddString(Repeat(u'b', n));
    const auto records = SaveChecked(sst);
    ASSERT_EQ(records.size(), 3u);  // SST, CONTINUE, EXTSST
    // Taken off are the two counts (8), the first string's length and flags (3) and its
    // characters. For n = 8182 this leaves 31 bytes, for 8181 it leaves 32.
    const std::size_t left = 8224 - (8 + 3 + n);
    if (left < 32) {
        EXPECT_EQ(records[0].Data.size(), 8 + 3 + n);
        // The CONTINUE starts with the string itself, no repeated flags byte.
        EXPECT_EQ(get_u16(records[1].Data.data(), 0), n);
        EXPECT_EQ(records[1].Data.size(), 3 + n);
    } else {
        // With 32 bytes left, the second string puts its 3 leading bytes and 29 characters here.
        // The CONTINUE then has a flags byte and the other 8152 characters, 8153 bytes in all.
        EXPECT_EQ(records[0].Data.size(), 8224u);
        EXPECT_EQ(get_u16(records[0].Data.data(), 8 + 3 + n), n);
        // The characters go on behind a flags byte of their own.
        EXPECT_EQ(records[1].Data.size(), 1 + n - (left - 3));
        EXPECT_EQ(records[1].Data[0], 0);
    }
    TSST loaded;
    LoadInto(loaded, Save(sst));
    ASSERT_EQ(loaded.Count(), 2u);
    EXPECT_EQ(loaded.GetText(loaded.GetEntryAt(1)), Repeat(u'b', n));
}

INSTANTIATE_TEST_SUITE_P(SharedStrings, StringStart, ::testing::Values(8182u, 8181u),
                         [](const auto& info) { return info.param == 8182u ? "ThirtyOneLeft" : "ThirtyTwoLeft"; });

TEST(SharedStrings, WideStringSwitchesToEightBitWhileItCanAndBackInTheContinuation) {
    TSST sst;
    // Four 51-character strings take 216 bytes, so the long one starts where 8000 bytes are left.
    for (char16_t c : {u'a', u'b', u'c', u'd'}) sst.AddString(Repeat(c, 51));
    // The last character needs 16 bits and makes the whole string wide. In that form it would take
    // 10002 bytes, more than the 8000 left in the record.
    const std::u16string longText = Repeat(u'x', 5000) + u"\u0100";
    sst.AddString(longText);

    const auto records = SaveChecked(sst);
    ASSERT_EQ(records.size(), 3u);
    const TBytes& sstData = records[0].Data;
    // The record ends at 5227 bytes although more would fit, because the one character that is not
    // 8-bit has to start a part with its own flags byte.
    EXPECT_EQ(sstData.size(), 8 + 4 * 54 + 3 + 5000u);
    EXPECT_EQ(sstData[8 + 4 * 54 + 2], 0);  // the flags byte says 8-bit for this record's part
    EXPECT_EQ(records[1].Id, kIdContinue);
    // Flags 1 for 16-bit characters, then U+0100 with its low byte first.
    EXPECT_EQ(records[1].Data, (TBytes{1, 0x00, 0x01}));

    TSST loaded;
    LoadInto(loaded, Save(sst));
    loaded.Sort();
    ASSERT_EQ(loaded.Count(), 5u);
    // The long text is the largest entry, so after sorting it is the last of the five.
    const TSSTEntry entry = loaded.GetEntryAt(4);
    EXPECT_EQ(loaded.GetText(entry), longText);
    EXPECT_TRUE(loaded.IsWide(entry));
}

TEST(SharedStrings, RichAndLongStringsSurviveAWriteAndALoad) {
    TSST sst;
    TRTFRunList runs;
    // At 4 bytes a run these take 12000 bytes, so the runs have to be split over records as well
    // as the text.
    for (std::uint16_t i = 0; i < 3000; ++i) runs.push_back(TRTFRun{i, static_cast<std::uint16_t>(i % 7)});
    const std::u16string rich = Repeat(u'r', 4000);
    const std::u16string wide = Repeat(u'\u0416', 9000);  // two CONTINUE records of 16-bit characters
    sst.AddString(rich, runs);
    sst.AddString(wide);
    sst.AddString(u"plain");
    sst.AddString(rich);  // same text without runs: another entry

    const TBytes bytes = Save(sst);
    EXPECT_EQ(static_cast<std::int64_t>(bytes.size()), sst.TotalSize());
    for (const auto& r : SplitRecords(bytes)) EXPECT_LE(r.Data.size(), 8224u);

    TSST loaded;
    LoadInto(loaded, bytes);
    // Sorting lines the loaded indexes up with those of the saved table, so the loop can compare
    // entry by entry.
    loaded.Sort();
    ASSERT_EQ(loaded.Count(), 4u);
    for (std::size_t i = 0; i < 4; ++i) {
        const TRichString want = sst.GetRichText(sst.GetEntryAt(i));
        const TRichString got = loaded.GetRichText(loaded.GetEntryAt(i));
        EXPECT_EQ(got.Value, want.Value) << i;
        EXPECT_EQ(got.RTFRuns, want.RTFRuns) << i;
    }
}

TEST(SharedStrings, EntriesAreOrderedBySizeThenBytes) {
    TSST sst;
    const TSSTEntry bb = sst.AddString(u"bb");
    const TSSTEntry wide = sst.AddString(u"\u0100x");
    const TSSTEntry a = sst.AddString(u"a");
    const TSSTEntry ab = sst.AddString(u"ab");
    // Size decides first: one character before two, and two 16-bit characters after two 8-bit
    // ones. Only "ab" and "bb" tie, and their bytes settle it.
    EXPECT_EQ(sst.IndexOf(a), 0);
    EXPECT_EQ(sst.IndexOf(ab), 1);
    EXPECT_EQ(sst.IndexOf(bb), 2);
    EXPECT_EQ(sst.IndexOf(wide), 3);
    EXPECT_EQ(sst.AddString(u"ab"), ab);
    EXPECT_EQ(sst.Count(), 4u);
}

TEST(SharedStrings, CellsCountTheirUsesAndUnusedStringsAreDropped) {
    TSST sst;
    auto first = TLabelSSTRecord::CreateNew(0, 0, 15, sst);
    auto second = TLabelSSTRecord::CreateNew(0, 1, 15, sst);
    first->SetAsString(u"same");
    second->SetAsString(u"same");
    // The entry is kept as a plain value, so the test can still ask for its count after both cells
    // have let go of it.
    const auto same = static_cast<TSSTEntry>(first->GetSSTEntry());
    EXPECT_EQ(sst.GetRefs(same), 2u);

    second->SetAsString(u"other");
    EXPECT_EQ(sst.GetRefs(same), 1u);
    // A copied cell counts as a use of its own and gives it back when it is destroyed.
    auto copy = TBaseRecord::CopyTo(second.get());
    EXPECT_EQ(sst.GetRefs(static_cast<TSSTEntry>(second->GetSSTEntry())), 2u);
    copy.reset();

    first.reset();
    EXPECT_EQ(sst.GetRefs(same), 0u);
    // An entry without uses makes the save fail. FixRefs has to drop such entries first, which
    // leaves "other" as the only string, at index 0.
    ExpectEngineError([&] { Save(sst); }, msg::RefsNotPositive());
    sst.FixRefs();
    ASSERT_EQ(sst.Count(), 1u);
    EXPECT_EQ(sst.GetText(sst.GetEntryAt(0)), u"other");

    // The cell is written with its entry's index in the table just written.
    const TBytes bytes = WrittenBytes([&](TStream& f) {
        sst.SaveToStream(f);
        second->Save(f);
    });
    const auto records = SplitRecords(bytes);
    ASSERT_EQ(records.back().Id, kIdLabelSST);
    EXPECT_EQ(get_u32(records.back().Data.data(), 6), 0u);
}

TEST(SharedStrings, ACellThatOutlivesAClearedTableStaysInsideIt) {
    TSST sst;
    auto cell = TLabelSSTRecord::CreateNew(0, 0, 15, sst);
    cell->SetAsString(u"a text long enough to need room");
    sst.Clear();
    EXPECT_EQ(cell->GetAsString(), u"");
    EXPECT_EQ(sst.GetRefs(static_cast<TSSTEntry>(cell->GetSSTEntry())), 0u);
    cell.reset();  // lets go of an entry the table no longer has
    EXPECT_EQ(sst.Count(), 0u);
}

TEST(SharedStrings, ManyUsesOfOneStringDoNotWrap) {
    TSST sst;
    TSSTEntry entry = 0;
    for (int i = 0; i < 70000; ++i) entry = sst.AddString(u"x");
    // 70000 is beyond 65535; a 16-bit counter would have come out at 4464.
    EXPECT_EQ(sst.GetRefs(entry), 70000u);
    const auto records = SaveChecked(sst);
    // The first count in the SST is the total of uses, not the number of different strings.
    EXPECT_EQ(get_u32(records[0].Data.data(), 0), 70000u);
}

TEST(SharedStrings, LoadedCellsAttachByIndexInFileOrder) {
    TSST written;
    written.AddString(u"zz");
    written.AddString(u"a");
    TSST sst;
    LoadInto(sst, Save(written));  // file order: "a", "zz"
    // Row, column and format take 6 bytes, then comes the 4-byte string index, here 1.
    TLabelSSTRecord cell({0, 0, 0, 0, 15, 0, 1, 0, 0, 0});
    cell.AttachToSST(sst);
    EXPECT_EQ(cell.GetAsString(), u"zz");
    // Loading alone gives an entry no uses; the one counted here comes from attaching the cell.
    EXPECT_EQ(sst.GetRefs(sst.GetEntryAt(1)), 1u);

    TLabelSSTRecord outside({0, 0, 0, 0, 15, 0, 2, 0, 0, 0});
    ExpectEngineError([&] { outside.AttachToSST(sst); }, msg::RecordsInvalid());
}

TEST(SharedStrings, MalformedSstRecordsFailWithoutReadingPastTheirData) {
    // Each record opens with the total of uses and the number of unique strings, 4 bytes each. The
    // strings behind them must not be taken at their announced sizes.
    const std::vector<TBytes> bad = {
        TBytes{1, 0, 0, 0, 1, 0, 0, 0, 5, 0, 0, 'a', 'b'},                // 5 characters announced, 2 present
        TBytes{1, 0, 0, 0, 2, 0, 0, 0, 1, 0, 0, 'a'},                     // a second string that is not there
        TBytes{1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 4, 0xff, 0xff, 0xff, 0x7f, 'a'},  // far-east data of 2 GB
        TBytes{1, 0, 0, 0},                                               // no unique count
    };
    for (const auto& data : bad) {
        TSST sst;
        ExpectEngineError([&] { sst.Load(TSSTRecord(data)); }, msg::ErrorReadingRecord());
    }
}

TEST(LabelRecords, AnswerTheirTextAndRuns) {
    TLabelRecord label({1, 0, 2, 0, 15, 0, 3, 0, 0, 'a', 'b', 'c'});
    EXPECT_EQ(label.GetAsString(), u"abc");
    // Flags 1 means 16-bit characters, so "xy" takes 4 bytes. The run count follows, then one run:
    // format 5 from character 1 on.
    TRStringRecord rich({1, 0, 2, 0, 15, 0, 2, 0, 1, 'x', 0, 'y', 0, 1, 0, 1, 0, 5, 0});
    const TRichString value = rich.GetAsRichString();
    EXPECT_EQ(value.Value, u"xy");
    EXPECT_EQ(value.RTFRuns, (TRTFRunList{{1, 5}}));
    TLabelRecord shortLabel({1, 0, 2, 0, 15, 0, 3, 0, 0, 'a'});
    // The short record can be built; the missing characters are noticed when the text is asked
    // for.
    ExpectEngineError([&] { shortLabel.GetAsString(); }, msg::ErrorReadingRecord());
}

}  // namespace
}  // namespace kalo::xls
