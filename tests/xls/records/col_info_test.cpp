/*
 * Checks how a list of single-column settings turns into COLINFO records and back. Records loaded
 * into the list become one object per column; on saving, neighbouring columns with equal settings
 * are joined into a run again. The helpers build record bytes and save a list, comparing the size
 * it announces with the bytes it writes.
 */
#include <gtest/gtest.h>

#include "base/engine_messages.h"
#include "base/little_endian.h"
#include "record_bytes.h"
#include "xls/records/col_info.h"
#include "xls/records/record_ids.h"

namespace kalo::xls {
namespace {

using namespace testing;

TBytes ColInfoData(std::uint16_t aFirst, std::uint16_t aLast, std::uint16_t aWidth, std::uint16_t aXF,
                   std::uint16_t aOptions) {
    // The last two of the 12 bytes stay 0.
    TBytes data(12, 0);
    put_u16(data.data(), 0, aFirst);
    put_u16(data.data(), 2, aLast);
    put_u16(data.data(), 4, aWidth);
    put_u16(data.data(), 6, aXF);
    put_u16(data.data(), 8, aOptions);
    return data;
}

TBytes Save(TColInfoList& aList) {
    // Taken before the save, since the size is announced ahead of the bytes.
    const std::int64_t announced = aList.TotalSize();
    const TBytes bytes = WrittenBytes([&](TStream& f) { aList.SaveToStream(f); });
    EXPECT_EQ(static_cast<std::int64_t>(bytes.size()), announced);
    return bytes;
}

void Add(TColInfoList& aList, std::uint16_t aColumn, std::uint16_t aWidth, std::uint16_t aXF = 15,
         std::uint16_t aOptions = 0) {
    aList.Add(std::make_unique<TColInfo>(TColInfo{aColumn, aWidth, aXF, aOptions}));
}

TEST(ColumnInfo, NeighbouringColumnsThatLookTheSameAreWrittenAsOneRecord) {
    TColInfoList list;
    // The counter is unsigned, so going below 0 wraps to 0xFFFF, and that ends the loop after
    // column 0 is added.
    for (std::uint16_t c = 249; c != 0xFFFF; --c) Add(list, c, 1755);  // added out of order
    EXPECT_BYTES_EQ(Save(list), Rec(kIdColInfo, ColInfoData(0, 249, 1755, 15, 0)));
}

TEST(ColumnInfo, RunsBreakAtGapsAndDifferencesAndStopAtColumn256) {
    TColInfoList list;
    Add(list, 1, 500);
    Add(list, 2, 500, 16);   // another format
    Add(list, 4, 500, 16);   // a gap
    Add(list, 5, 500, 16, 1);  // hidden
    Add(list, 255, 900);
    Add(list, 256, 900);     // joins the run, written as its end
    Add(list, 300, 900);     // never written, but kept
    EXPECT_BYTES_EQ(Save(list), Cat({Rec(kIdColInfo, ColInfoData(1, 1, 500, 15, 0)),
                                     Rec(kIdColInfo, ColInfoData(2, 2, 500, 16, 0)),
                                     Rec(kIdColInfo, ColInfoData(4, 4, 500, 16, 0)),
                                     Rec(kIdColInfo, ColInfoData(5, 5, 500, 16, 1)),
                                     Rec(kIdColInfo, ColInfoData(255, 256, 900, 15, 0))}));
    EXPECT_EQ(list.Count(), 7u);

    TColInfoList beyond;
    // Column 256 can end a run that starts before it but cannot start one, so nothing is written.
    Add(beyond, 256, 900);
    EXPECT_EQ(beyond.TotalSize(), 0);
}

TEST(ColumnInfo, RecordReadIsOneObjectPerColumnAndIsWrittenBackUnchanged) {
    const TBytes data = ColInfoData(3, 5, 2000, 21, 0x0201);
    TColInfoList list;
    list.AddRecord(TColInfoRecord(data));
    ASSERT_EQ(list.Count(), 3u);
    EXPECT_EQ(list[2]->Column, 5);
    // The option bits are carried over unchanged to each column.
    EXPECT_EQ(list[2]->Options, 0x0201);
    EXPECT_BYTES_EQ(Save(list), Rec(kIdColInfo, data));

    // Found, or where it would go; inserting there keeps the list sorted.
    std::size_t index = 0;
    EXPECT_TRUE(list.Find(4, index));
    EXPECT_EQ(index, 1u);
    EXPECT_FALSE(list.Find(7, index));
    EXPECT_EQ(index, 3u);
    list.Insert(index, std::make_unique<TColInfo>(TColInfo{7, 100, 15, 0}));
    EXPECT_TRUE(list.GetSorted());
    list[3]->Width = 2000;
    list[3]->XF = 21;
    list[3]->Options = 0x0201;
    // Two records of 4 + 12 bytes; with column 6 present it would be one run of 16.
    EXPECT_EQ(list.TotalSize(), 32);  // column 6 is missing: two runs
}

TEST(ColumnInfo, RecordsFromAFileAreBounded) {
    TColInfoList list;
    list.AddRecord(TColInfoRecord(ColInfoData(0, 0xFFFF, 10, 15, 0)));
    // Columns past 256 are cut off, so 0..65535 yields 257 objects.
    EXPECT_EQ(list.Count(), 257u);
    list.Clear();
    // A first column after the last one is an empty range, not an error.
    list.AddRecord(TColInfoRecord(ColInfoData(9, 2, 10, 15, 0)));
    EXPECT_EQ(list.Count(), 0u);
    ExpectEngineError([] { TColInfoRecord(TBytes(8)); }, msg::RecordInvalid(0x7d));
}

}  // namespace
}  // namespace kalo::xls
