#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "base/little_endian.h"
#include "resources/resources.h"

namespace kalo::resources {
namespace {

// Where the template's parts lie: header, then three streams of 8 sectors, the FAT, the directory.
constexpr std::size_t kWorkbook = 512, kSummary = 4608, kDocSummary = 8704, kFat = 12800, kDir = 13312;

TEST(EmptyWorkbook, IsFoundByNameInAnyCaseAndOnlyByItsName) {
    const auto bytes = FindResource("EMPTYWORKBOOK");
    EXPECT_EQ(bytes.size(), 13824u);
    EXPECT_EQ(FindResource("EmptyWorkbook").data(), bytes.data());
    EXPECT_TRUE(FindResource("EMPTYWORKBOOK2").empty());
    EXPECT_TRUE(FindResource("").empty());
}

TEST(EmptyWorkbook, HeaderAndFatDescribeThreeStreamsOfEightSectors) {
    const std::uint8_t* p = FindResource("EMPTYWORKBOOK").data();
    const std::vector<std::uint8_t> signature(p, p + 8);
    EXPECT_EQ(signature, (std::vector<std::uint8_t>{0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1}));
    struct TField { std::size_t Offset; std::uint32_t Value; int Size; };
    for (const TField f : {TField{24, 0x3E, 2}, {26, 3, 2}, {28, 0xFFFE, 2}, {30, 9, 2}, {32, 6, 2}, {40, 0, 4},
                           {44, 1, 4}, {48, 25, 4}, {52, 0, 4}, {56, 4096, 4}, {60, 0xFFFFFFFE, 4}, {64, 0, 4},
                           {68, 0xFFFFFFFE, 4}, {72, 0, 4}, {76, 24, 4}, {80, 0xFFFFFFFF, 4}, {508, 0xFFFFFFFF, 4}}) {
        EXPECT_EQ(f.Size == 2 ? get_u16(p, f.Offset) : get_u32(p, f.Offset), f.Value) << "header offset " << f.Offset;
    }
    std::vector<std::uint32_t> fat;
    for (std::size_t i = 0; i < 128; ++i) fat.push_back(get_u32(p, kFat + 4 * i));
    std::vector<std::uint32_t> expected;
    for (std::uint32_t s = 0; s < 24; ++s) expected.push_back(s % 8 == 7 ? 0xFFFFFFFE : s + 1);
    expected.push_back(0xFFFFFFFD);
    expected.push_back(0xFFFFFFFE);
    expected.resize(128, 0xFFFFFFFF);
    EXPECT_EQ(fat, expected);
}

TEST(EmptyWorkbook, DirectoryEntries) {
    const std::uint8_t* p = FindResource("EMPTYWORKBOOK").data();
    struct TEntry { std::u16string Name; std::uint8_t Type; std::uint32_t Left, Right, Child, Start, Size; };
    const TEntry entries[] = {
        {u"Root Entry", 5, 0xFFFFFFFF, 0xFFFFFFFF, 2, 0xFFFFFFFE, 0},
        {u"Workbook", 2, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 0, 4096},
        {u"\u0005SummaryInformation", 2, 1, 3, 0xFFFFFFFF, 8, 4096},
        {u"\u0005DocumentSummaryInformation", 2, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 16, 4096},
    };
    for (std::size_t e = 0; e < 4; ++e) {
        const std::uint8_t* d = p + kDir + 128 * e;
        std::u16string name;
        for (std::size_t c = 0; get_u16(d, 2 * c) != 0; ++c) name += static_cast<char16_t>(get_u16(d, 2 * c));
        const TEntry& x = entries[e];
        EXPECT_EQ(name, x.Name);
        EXPECT_EQ(get_u16(d, 64), 2 * x.Name.size() + 2);
        EXPECT_EQ(d[66], x.Type);
        EXPECT_EQ(d[67], 1) << "black";
        EXPECT_EQ(get_u32(d, 68), x.Left);
        EXPECT_EQ(get_u32(d, 72), x.Right);
        EXPECT_EQ(get_u32(d, 76), x.Child);
        EXPECT_EQ(get_u32(d, 116), x.Start);
        EXPECT_EQ(get_u32(d, 120), x.Size);
        EXPECT_EQ(get_u64(d, 100), 0u) << "creation time";
    }
    const std::uint8_t clsid[16] = {0x20, 0x08, 0x02, 0, 0, 0, 0, 0, 0xC0, 0, 0, 0, 0, 0, 0, 0x46};
    EXPECT_TRUE(std::equal(clsid, clsid + 16, p + kDir + 80));
    EXPECT_EQ(get_u64(p, kDir + 108), 128607186161560000u);
}

TEST(EmptyWorkbook, WorkbookStreamHoldsGlobalsAndOneEmptySheet) {
    const std::uint8_t* w = FindResource("EMPTYWORKBOOK").data() + kWorkbook;
    std::vector<std::size_t> offsets;
    std::vector<std::uint16_t> ids;
    std::size_t pos = 0;
    while (get_u16(w, pos) != 0) {
        offsets.push_back(pos);
        ids.push_back(get_u16(w, pos));
        pos += 4 + get_u16(w, pos + 2);
    }
    ASSERT_EQ(ids.size(), 94u);
    EXPECT_EQ(pos, 1704u);
    EXPECT_TRUE(std::all_of(w + pos, w + 4096, [](std::uint8_t b) { return b == 0; }));
    EXPECT_EQ(ids[68], 0x000A);
    EXPECT_EQ(ids[69], 0x0809);
    EXPECT_EQ(ids[93], 0x000A);
    // BOUNDSHEET points at the sheet's BOF, INDEX at its DEFCOLWIDTH.
    EXPECT_EQ(ids[62], 0x0085);
    EXPECT_EQ(get_u32(w, offsets[62] + 4), offsets[69]);
    EXPECT_EQ(offsets[69], 1441u);
    EXPECT_EQ(ids[88], 0x0055);
    EXPECT_EQ(get_u32(w, offsets[70] + 4 + 12), offsets[88]);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(w + offsets[62] + 12), 6), "Sheet1");
    // WRITEACCESS: a short user name padded with spaces to 112 bytes.
    EXPECT_EQ(get_u16(w, offsets[4] + 2), 112);
    const std::size_t nameLength = get_u16(w, offsets[4] + 4);
    EXPECT_GT(nameLength, 0u);
    EXPECT_TRUE(std::all_of(w + offsets[4] + 7 + nameLength, w + offsets[4] + 116, [](std::uint8_t b) { return b == ' '; }));
    // The first FORMAT string.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(w + offsets[26] + 9), 25), R"("$U"\ #,##0;"$U"\ \-#,##0)");
}

TEST(EmptyWorkbook, PropertySetsHaveTheirSizesAndValues) {
    const std::uint8_t* p = FindResource("EMPTYWORKBOOK").data();
    struct TSet { std::size_t Start; std::uint32_t Fmtid0; std::uint32_t SectionSize, Count; std::size_t End; };
    for (const TSet s : {TSet{kSummary, 0xF29F85E0, 152, 7, 200}, TSet{kDocSummary, 0xD5CDD502, 196, 9, 244}}) {
        const std::uint8_t* q = p + s.Start;
        EXPECT_EQ(get_u16(q, 0), 0xFFFE);
        EXPECT_EQ(get_u32(q, 4), 0x00020205u);
        EXPECT_EQ(get_u32(q, 24), 1u);
        EXPECT_EQ(get_u32(q, 28), s.Fmtid0);
        EXPECT_EQ(get_u32(q, 44), 48u);
        EXPECT_EQ(get_u32(q, 48), s.SectionSize);
        EXPECT_EQ(get_u32(q, 52), s.Count);
        EXPECT_TRUE(std::all_of(q + s.End, q + 4096, [](std::uint8_t b) { return b == 0; }));
    }
    const std::uint8_t* si = p + kSummary + 48;
    EXPECT_EQ(get_u32(si, 8 + 8 * 4 + 4), 120u) << "creation time at 120";
    EXPECT_EQ(get_u64(si, 120 + 4), 0x01C36CB9E304D480u);
    EXPECT_EQ(get_u64(si, 132 + 4), 0x01C36CBA0D569200u);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(si + 96 + 8), 16), std::string("Microsoft Excel\0", 16));
    const std::uint8_t* dsi = p + kDocSummary + 48;
    EXPECT_EQ(get_u32(dsi, 8 + 8 * 8), 12u);
    EXPECT_EQ(get_u32(dsi, 8 + 8 * 8 + 4), 159u) << "heading pairs start unaligned";
    EXPECT_EQ(get_u32(dsi, 100 + 4), 0x000B1338u);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(dsi + 159 + 16), 11), std::string("Worksheets\0", 11));
}

}  // namespace
}  // namespace kalo::resources
