/*
 * Exercises a worksheet's cell store from both sides: values set by position or loaded as raw
 * records go in, and come back through the cell list or as saved bytes split into records. A
 * fixture ties a string table, column formats, cells and a loader together, and its Block() is the
 * usual path to the written output. That path has an order: rows are fixed, the string table is
 * fixed and saved, then the cells are saved, because string cells are written as indexes into the
 * table. Reference counts in the table are shared state, checked after cells are replaced, removed
 * or copied.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "base/engine_messages.h"
#include "kalo/engine_error.h"
#include "record_bytes.h"
#include "support/expect_engine_error.h"
#include "xls/records/cell_loader.h"
#include "xls/records/cell_records.h"
#include "xls/records/cells.h"
#include <map>
#include "xls/records/record_ids.h"
#include "xls/records/rk_value.h"
#include "xls/records/sst.h"

namespace kalo::xls {
namespace {

using namespace testing;



// Column formats backed by a map. A column without an entry answers false and leaves aXF as it
// was, which is how a position ends up with the fallback format 15.
struct ColumnFormats : TColumnFormats {
    std::map<int, std::uint16_t> XF;
    bool FindColumnXF(int aCol, std::uint16_t& aXF) const override {
        const auto it = XF.find(aCol);
        if (it == XF.end()) return false;
        aXF = it->second;
        return true;
    }
};

// A cell store on its own string table and column formats, as a worksheet holds one.
struct CellStore {
    // Declaration order matters here: Cells is built from SST and Columns, and Load from Cells and
    // SST. Members are destroyed in reverse, so the cells can still give back their string
    // references while the table exists.
    TSST SST;
    ColumnFormats Columns;
    TCells Cells{SST, &Columns};
    TCellLoader Load{Cells, SST};  // loads into the store as a sheet's load does, with its checks

    // An xf of -1 means that no format is asked for: a new cell takes the default of its position,
    // and an existing cell keeps the format it has.
    void Set(int row, int col, const TVariant& value, int xf = -1) {
        Cells.CellList().SetCellValue(row, col, false, nullptr, TCellValue{value, xf, false});
    }

    // The block as written, and checks that its announced size is what was written.
    std::vector<TRawRecord> Block() {
        // Done before anything is measured or written, so that the announced size and the saved
        // bytes describe the same rows.
        Cells.FixRows();
        const TBytes bytes = WrittenBytes([&](TStream& f) {
            // Drops strings whose reference count fell to 0, so the indexes written into the cells
            // number just the strings still in use.
            SST.FixRefs();
            SST.SaveToStream(f);  // gives the strings their indexes, as the globals do before the sheets
            // The string table is already in the stream, so the size is measured from here and
            // covers the cells alone.
            const std::int64_t start = f.Position();
            Cells.SaveToStream(f);
            EXPECT_EQ(f.Position() - start, Cells.TotalSize());
        });
        // The table writes its two records even when it holds no string, as the empty sheet test
        // shows, so there are at least two records to erase below.
        std::vector<TRawRecord> records = SplitRecords(bytes);
        // Drop the SST and EXTSST records written first.
        records.erase(records.begin(), records.begin() + 2);
        return records;
    }
};

// Gives first row, last row plus one, first column and last column plus one. The rows are 32-bit
// and the columns 16-bit in the record; widening them lets a test compare one vector. The last two
// bytes of the data are not returned.
std::vector<std::uint32_t> Dimensions(const TRawRecord& r) {
    return {get_u32(r.Data.data(), 0), get_u32(r.Data.data(), 4), get_u16(r.Data.data(), 8),
            get_u16(r.Data.data(), 10)};
}

TEST(CellStore, ANumberInAnEmptySheetMakesARowAndAnRKCell) {
    CellStore store;
    store.Set(0, 0, 3.0);
    const std::vector<TRawRecord> block = store.Block();
    // One record each for DIMENSIONS, the row and the cell; the other tests index the block by
    // this order.
    ASSERT_EQ(block.size(), 3u);
    EXPECT_EQ(block[0].Id, kIdDimensions);
    EXPECT_EQ(Dimensions(block[0]), (std::vector<std::uint32_t>{0, 1, 0, 1}));
    EXPECT_EQ(block[1].Id, kIdRow);
    // Row 0, span 0..1, height 255, byte 13 = 1, XF 15.
    EXPECT_EQ(block[1].Data, (TBytes{0, 0, 0, 0, 1, 0, 0xFF, 0, 0, 0, 0, 0, 0, 1, 15, 0}));
    EXPECT_EQ(block[2].Id, kIdRK);
    // Row 0, column 0, XF 15, then the RK value. The double 3.0 is 0x4008000000000000; its upper
    // half 0x40080000 has the two low flag bits clear and is stored low byte first as 00 00 08 40.
    EXPECT_EQ(block[2].Data, (TBytes{0, 0, 0, 0, 15, 0, 0x00, 0x00, 0x08, 0x40}));
}

TEST(CellStore, AnEmptySheetWritesOnlyItsDimensions) {
    CellStore store;
    const std::vector<TRawRecord> block = store.Block();
    ASSERT_EQ(block.size(), 1u);
    // Without rows the row range is empty (0 to 0), yet the end column is still 1.
    EXPECT_EQ(Dimensions(block[0]), (std::vector<std::uint32_t>{0, 0, 0, 1}));
    // A 4-byte record header plus 14 bytes of data.
    EXPECT_EQ(store.Cells.TotalSize(), 18);
}

// One value to store and the kind of record it must turn into. XF is passed to Set() as it is, so
// -1 asks for the default format.
struct KindCase {
    const char* Name;
    TVariant Value;
    int XF;
    std::uint16_t RecordId;  // 0: no cell
};

class ValueKinds : public ::testing::TestWithParam<KindCase> {};

// Checks one value twice: by the record it is written as, and by reading it back from the list.
// The cell sits at row 2, column 3, so that swapped coordinates would show.
TEST_P(ValueKinds, ChooseTheRecordThatHoldsTheValue) {
    CellStore store;
    store.Set(2, 3, GetParam().Value, GetParam().XF);
    const std::vector<TRawRecord> block = store.Block();
    if (GetParam().RecordId == 0) {
        // Nothing stored and the row made for it is gone again.
        EXPECT_EQ(block.size(), 1u);
        // Leaves before block[2] is touched, as there is no cell record in this case.
        return;
    }
    ASSERT_EQ(block.size(), 3u);
    EXPECT_EQ(block[2].Id, GetParam().RecordId);
    EXPECT_EQ(get_u16(block[2].Data.data(), 0), 2);
    EXPECT_EQ(get_u16(block[2].Data.data(), 2), 3);
    TCellValue read;
    ASSERT_TRUE(store.Cells.CellList().GetCellValue(2, 3, nullptr, read));
    // Neither the row nor the column has a format in this store, so a cell set with -1 reads back
    // as 15.
    EXPECT_EQ(read.XF, GetParam().XF < 0 ? 15 : GetParam().XF);
    // Compared exactly, without a tolerance: RK may be chosen just for values it holds without
    // loss. Null and empty values match none of the branches, so for them the record id and format
    // are the whole check.
    if (GetParam().Value.IsNumeric()) {
        EXPECT_EQ(read.Value.AsDouble(), GetParam().Value.AsDouble());
    } else if (GetParam().Value.IsString()) {
        EXPECT_EQ(read.Value.AsString(), GetParam().Value.AsString());
    } else if (GetParam().Value.IsBoolean()) {
        EXPECT_EQ(read.Value, GetParam().Value);
    }
}

// RK holds a signed 30-bit integer or the top 30 bits of a double, either one optionally divided
// by 100. 536870911 is 2^29 - 1, the largest such integer, so it still fits; 1/3 and 10000000000
// fit neither form and need a NUMBER. Empty values become a BLANK just when their format differs
// from the default 15; with format 15, given or implied, no cell is made.
INSTANTIATE_TEST_SUITE_P(
    Kinds, ValueKinds,
    ::testing::Values(KindCase{"Integer", TVariant(62500), -1, kIdRK}, KindCase{"Third", TVariant(1.0 / 3), 21, kIdNumber},
                      KindCase{"Big", TVariant(10000000000.0), -1, kIdNumber},
                      KindCase{"Int64", TVariant(std::int64_t{536870911}), -1, kIdRK},
                      KindCase{"Text", TVariant(u"abc"), -1, kIdLabelSST},
                      KindCase{"True", TVariant(true), -1, kIdBoolErr},
                      KindCase{"EmptyTextDefaultFormat", TVariant(u""), -1, 0},
                      KindCase{"EmptyTextOwnFormat", TVariant(u""), 22, kIdBlank},
                      KindCase{"NullDefaultFormat", TVariant::Null(), 15, 0},
                      KindCase{"EmptyOwnFormat", TVariant(), 30, kIdBlank}),
    [](const ::testing::TestParamInfo<KindCase>& info) { return std::string(info.param.Name); });

// The third argument of SetCellValue says that the workbook counts its days from 1904. The shift
// applies to values typed as dates: 40000 becomes 40000 - 1462 = 38538, while the plain number
// 40000 stays as it is.
TEST(CellStore, DatesOfThe1904SystemAreShifted) {
    CellStore store;
    store.Cells.CellList().SetCellValue(0, 0, true, nullptr, TCellValue{TVariant::Date(40000), -1, false});
    store.Cells.CellList().SetCellValue(0, 1, true, nullptr, TCellValue{TVariant(40000.0), -1, false});
    TCellValue date, number;
    store.Cells.CellList().GetCellValue(0, 0, nullptr, date);
    store.Cells.CellList().GetCellValue(0, 1, nullptr, number);
    EXPECT_EQ(date.Value.AsDouble(), 40000 - 1462);
    EXPECT_EQ(number.Value.AsDouble(), 40000);
}

// Cells with different formats still join, since a MULRK record carries an XF beside each value.
TEST(CellStore, NeighbouringRKCellsJoinIntoOneMulRK) {
    CellStore store;
    for (int col : {2, 3, 4}) store.Set(0, col, TVariant(col * 1.0), 21 + col);
    const std::vector<TRawRecord> block = store.Block();
    ASSERT_EQ(block.size(), 3u);
    EXPECT_EQ(block[2].Id, kIdMulRK);
    // Row (2), first column (2), three cells of 6 bytes each (18) and last column (2) make 24.
    ASSERT_EQ(block[2].Data.size(), 24u);
    const TBytes& d = block[2].Data;
    EXPECT_EQ(get_u16(d.data(), 0), 0);
    EXPECT_EQ(get_u16(d.data(), 2), 2);
    // Cell k starts at offset 4 + 6k with its XF, followed 2 bytes later by its RK value. Column 2
    // was set with format 21 + 2 = 23, so the formats run 23, 24, 25.
    for (int k = 0; k < 3; ++k) {
        EXPECT_EQ(get_u16(d.data(), 4 + 6 * k), 23 + k);
        EXPECT_EQ(DecodeRK(get_u32(d.data(), 6 + 6 * k)), 2.0 + k);
    }
    // The last column follows the cells, at 4 + 6 * 3 = 22.
    EXPECT_EQ(get_u16(d.data(), 22), 4);
}

struct JoinCase {
    const char* Name;
    std::vector<std::pair<int, double>> Cells;  // column, value
    std::vector<std::uint16_t> Written;         // record ids after DIMENSIONS and ROW
};

class JoinBreaks : public ::testing::TestWithParam<JoinCase> {};

// Writes one row of numbers and compares the ids of its cell records, which show where a run was
// joined and where it was broken.
TEST_P(JoinBreaks, OnlyAdjacentRKCellsJoin) {
    CellStore store;
    for (const auto& [col, value] : GetParam().Cells) store.Set(5, col, TVariant(value));
    const std::vector<TRawRecord> block = store.Block();
    std::vector<std::uint16_t> ids;
    // Starts at 2 to pass over DIMENSIONS and the single ROW record.
    for (std::size_t i = 2; i < block.size(); ++i) ids.push_back(block[i].Id);
    EXPECT_EQ(ids, GetParam().Written);
}

// A run breaks at a free column and at a value that is not an RK, and a run of one stays a plain
// RK. In NumberBetween, 1/3 needs a NUMBER, so the cells on both sides stay single. SetRightToLeft
// joins because cells are kept in column order, whatever order they were set in.
INSTANTIATE_TEST_SUITE_P(
    Runs, JoinBreaks,
    ::testing::Values(JoinCase{"Gap", {{2, 1}, {4, 2}}, {kIdRK, kIdRK}},
                      JoinCase{"NumberBetween", {{2, 1}, {3, 1.0 / 3}, {4, 2}}, {kIdRK, kIdNumber, kIdRK}},
                      JoinCase{"TwoRuns", {{0, 1}, {1, 2}, {3, 3}, {4, 4}}, {kIdMulRK, kIdMulRK}},
                      JoinCase{"SetRightToLeft", {{4, 1}, {3, 2}, {2, 3}}, {kIdMulRK}}),
    [](const ::testing::TestParamInfo<JoinCase>& info) { return std::string(info.param.Name); });

TEST(CellStore, AFullRowOfNumbersIsOneMulRKRecord) {
    CellStore store;
    for (int col = 0; col < 250; ++col) store.Set(0, col, TVariant(col + 1));
    const std::vector<TRawRecord> block = store.Block();
    ASSERT_EQ(block.size(), 3u);
    EXPECT_EQ(block[2].Id, kIdMulRK);
    // 250 cells of 6 bytes plus 6 bytes for row, first and last column give 1506, and the 4-byte
    // header makes 1510.
    EXPECT_EQ(block[2].Data.size() + 4, 1510u);
    EXPECT_EQ(Dimensions(block[0]), (std::vector<std::uint32_t>{0, 1, 0, 250}));
}

// DIMENSIONS gives the leftmost column that holds a cell, as Excel writes it: a sheet whose cells start
// at column B says so; rows without cells do not count.
TEST(CellStore, DimensionsStartAtTheFirstColumnWithACell) {
    struct TCase {
        const char* Name;
        std::vector<std::pair<int, int>> Cells;  // 0-based row, column
        int HeightRow;                           // a row given a height and no cell, or -1
        std::vector<std::uint32_t> Whole;        // DIMENSIONS of the whole block
        std::vector<std::uint32_t> Columns2To9;  // DIMENSIONS of the block restricted to columns 2..9
    };
    // Restricting the columns narrows the column range but not the rows. In ALaterRowFurtherLeft
    // the cell of row 9 lies at column 1, outside 2..9, yet the rows still end at 10, while the
    // columns shrink from 1..7 to 5..7. Where no cell lies inside, the range is the requested one:
    // 2 to 9 + 1 = 10.
    const TCase cases[] = {
        {"FromColumnA", {{0, 0}, {1, 3}}, -1, {0, 2, 0, 4}, {0, 2, 3, 4}},
        {"FromColumnB", {{0, 1}, {1, 2}}, -1, {0, 2, 1, 3}, {0, 2, 2, 3}},
        {"ALaterRowFurtherLeft", {{2, 5}, {3, 6}, {9, 1}}, 5, {2, 10, 1, 7}, {2, 10, 5, 7}},
        {"NoCellInsideTheColumns", {{4, 1}, {4, 12}}, -1, {4, 5, 1, 13}, {4, 5, 2, 10}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        CellStore store;
        for (const auto& [row, col] : c.Cells) store.Set(row, col, TVariant(row + col));
        // Row 5 lies between rows with cells, so its height adds a row without a cell; if it
        // counted for the columns, the first column would drop to 0.
        if (c.HeightRow >= 0) store.Cells.RowList().SetRowHeight(static_cast<std::uint16_t>(c.HeightRow), 400);
        EXPECT_EQ(Dimensions(store.Block()[0]), c.Whole);
        // Top, left, bottom and right, with both ends included.
        const TXlsCellRange columns{0, 2, kMaxRow, 9};
        const TBytes bytes = WrittenBytes([&](TStream& f) { store.Cells.SaveRangeToStream(f, columns); });
        EXPECT_EQ(static_cast<std::int64_t>(bytes.size()), store.Cells.TotalRangeSize(columns));
        EXPECT_EQ(Dimensions(SplitRecords(bytes)[0]), c.Columns2To9);
    }
    // A row with just a height does count for the rows (3 to 4), while the columns fall back to 0
    // and 1 as on an empty sheet.
    CellStore rowsOnly;
    rowsOnly.Cells.RowList().SetRowHeight(3, 400);
    EXPECT_EQ(Dimensions(rowsOnly.Block()[0]), (std::vector<std::uint32_t>{3, 4, 0, 1}));
}

TEST(CellStore, RowsAreWrittenInBlocksOf32) {
    CellStore store;
    for (int row = 0; row < 40; ++row) store.Set(row, 0, TVariant(row));
    const std::vector<TRawRecord> block = store.Block();
    // DIMENSIONS, 40 ROW records and 40 cells.
    ASSERT_EQ(block.size(), 1u + 80u);
    std::vector<std::uint16_t> expected{kIdDimensions};
    // Within a block the ROW records of its rows come first and their cells after them; the second
    // block holds the 8 rows left over.
    for (const auto& [first, last] : {std::pair{0, 31}, std::pair{32, 39}}) {
        for (int r = first; r <= last; ++r) expected.push_back(kIdRow);
        for (int r = first; r <= last; ++r) expected.push_back(kIdRK);
    }
    EXPECT_EQ(Ids(block), expected);
    // Within the second block the rows come in order.
    EXPECT_EQ(get_u16(block[1 + 64].Data.data(), 0), 32);
    // The 8 ROW records of the second block lie between, so this is the cell of row 32.
    EXPECT_EQ(get_u16(block[1 + 64 + 8].Data.data(), 0), 32);
    EXPECT_EQ(Dimensions(block[0]), (std::vector<std::uint32_t>{0, 40, 0, 1}));
}

TEST(CellStore, RowsFarApartKeepTheirCellsAndTheRowsBetweenStayEmpty) {
    // Rows are stored in pages of 32: these fall in the first, a middle and the last page.
    CellStore store;
    // The last row is set first, so the list grows to its full length at once and the lower rows
    // are filled in afterwards.
    store.Set(kMaxRow, kMaxCol, TVariant(u"last"));
    store.Set(3, 1, TVariant(1.0 / 3));
    store.Set(40, 0, TVariant(7));
    TCellList& cells = store.Cells.CellList();
    // The count is the last row's index plus one, not the number of rows that hold cells.
    ASSERT_EQ(cells.Count(), 65536u);
    EXPECT_TRUE(cells[1000].Empty());
    EXPECT_FALSE(store.Cells.RowList().HasRow(1000));
    TCellValue value;
    // Reading a row that holds nothing answers false and is not an error; an error is kept for
    // positions outside the sheet.
    EXPECT_FALSE(cells.GetCellValue(1000, 0, nullptr, value));
    ASSERT_TRUE(cells.GetCellValue(kMaxRow, kMaxCol, nullptr, value));
    EXPECT_EQ(value.Value.AsString(), u"last");

    {
        // A copy (as of a sheet in the same book) holds the same rows and its own string references.
        TCells copy{store.SST, nullptr};
        copy.CopyFrom(store.Cells);
        EXPECT_EQ(copy.CellList().Count(), 65536u);
        ASSERT_TRUE(copy.CellList().GetCellValue(40, 0, nullptr, value));
        EXPECT_EQ(value.Value.AsDouble(), 7);
        // One reference from the cell in the sheet and one from the copied cell. Leaving the scope
        // destroys the copy, which must give its reference back, hence 1 below.
        EXPECT_EQ(store.SST.GetRefs(store.SST.GetEntryAt(0)), 2u);
    }
    EXPECT_EQ(store.SST.GetRefs(store.SST.GetEntryAt(0)), 1u);

    const std::vector<TRawRecord> block = store.Block();
    // Just the three rows in use get a ROW record. They lie in three different blocks of 32, so
    // each ROW is followed by its own cell instead of the three standing together.
    EXPECT_EQ(Ids(block), (std::vector<std::uint16_t>{kIdDimensions, kIdRow, kIdNumber, kIdRow, kIdRK, kIdRow,
                                                      kIdLabelSST}));
    EXPECT_EQ(Dimensions(block[0]), (std::vector<std::uint32_t>{3, 65536, 0, 256}));

    // Emptying the last row takes the trailing rows back to the last one with a cell.
    store.Set(kMaxRow, kMaxCol, TVariant());
    // Row 40 is now the last with a cell, so both lists end at 40 + 1.
    EXPECT_EQ(cells.Count(), 41u);
    EXPECT_EQ(store.Cells.RowList().Count(), 41u);
    // The entry can still be looked up, as the table was last fixed by the save above, before this
    // cell was emptied.
    EXPECT_EQ(store.SST.GetRefs(store.SST.GetEntryAt(0)), 0u);
}

TEST(CellStore, RemovingTheOnlyCellOfTheLastRowDropsItsRow) {
    CellStore store;
    store.Set(0, 0, TVariant(1));
    store.Set(7, 3, TVariant(u"x"));
    // Empty text in the default format stores nothing, so this removes the cell, and with it the
    // last thing that kept row 7.
    store.Set(7, 3, TVariant(u""));
    // The string stays in the table, unused, until the table is fixed before a save.
    ASSERT_EQ(store.SST.Count(), 1u);
    EXPECT_EQ(store.SST.GetRefs(store.SST.GetEntryAt(0)), 0u);
    const std::vector<TRawRecord> block = store.Block();
    EXPECT_EQ(Ids(block), (std::vector<std::uint16_t>{kIdDimensions, kIdRow, kIdRK}));
    EXPECT_EQ(Dimensions(block[0]), (std::vector<std::uint32_t>{0, 1, 0, 1}));
    // The save in Block() is what finally dropped the unused string.
    EXPECT_EQ(store.SST.Count(), 0u);
}

TEST(CellStore, RemovingACellNarrowsItsRowAndKeepsARowWithOptions) {
    CellStore store;
    store.Set(3, 2, TVariant(1));
    store.Set(3, 6, TVariant(2));
    store.Set(3, 6, TVariant());
    EXPECT_EQ(store.Cells.RowList().Items(3).GetFirstColumn(), 2);
    // The end went from 6 + 1 = 7 back to 2 + 1 = 3 when the cell in column 6 was removed.
    EXPECT_EQ(store.Cells.RowList().Items(3).GetLastColumnPlusOne(), 3);

    // A height of its own is what keeps the row once its last cell is gone; a row without one is
    // dropped, as in the test before.
    store.Cells.RowList().SetRowHeight(3, 400);
    store.Set(3, 2, TVariant());
    ASSERT_TRUE(store.Cells.RowList().HasRow(3));
    EXPECT_EQ(store.Cells.RowList().Items(3).GetLastColumnPlusOne(), 0);
    EXPECT_EQ(store.Cells.RowList().Items(3).GetHeight(), 400);
}

TEST(CellStore, TheDefaultFormatComesFromTheRowThenTheColumn) {
    CellStore store;
    store.Columns.XF[4] = 40;
    EXPECT_EQ(store.Cells.CellList().DefaultXF(0, 4), 40);
    // Column 5 has no entry and row 0 no format yet, so the fallback 15 applies.
    EXPECT_EQ(store.Cells.CellList().DefaultXF(0, 5), 15);
    // A format on the row wins over the column's 40.
    store.Cells.RowList().AddRow(0).SetXF(33);
    EXPECT_EQ(store.Cells.CellList().DefaultXF(0, 4), 33);

    // An empty value in the position's default format stores no blank; SetFormat makes its cell in
    // any format, that one included.
    store.Cells.CellList().SetCellValue(1, 4, false, nullptr, TCellValue{TVariant(), 40, false});
    TCellValue value;
    EXPECT_FALSE(store.Cells.CellList().GetCellValue(1, 4, nullptr, value));
    // Format 40 is the default in column 4 and differs from the default in column 5, so both sides
    // of the rule are covered. The format set on row 0 does not reach row 1.
    for (const int col : {4, 5}) {
        store.Cells.CellList().SetFormat(1, col, 40);
        ASSERT_TRUE(store.Cells.CellList().GetCellValue(1, col, nullptr, value)) << col;
        EXPECT_EQ(value.XF, 40);
        EXPECT_TRUE(value.Value.IsEmpty());
    }

    // On an existing cell only the format changes; a value with XF -1 keeps it.
    store.Set(2, 0, TVariant(5));
    store.Cells.CellList().SetFormat(2, 0, 50);
    // Set() passes -1, so the value changes and format 50 stays.
    store.Set(2, 0, TVariant(6));
    ASSERT_TRUE(store.Cells.CellList().GetCellValue(2, 0, nullptr, value));
    EXPECT_EQ(value.XF, 50);
    EXPECT_EQ(value.Value.AsDouble(), 6);
}

TEST(CellStore, ReplacedCellsKeepTheirPlaceAndValue) {
    CellStore store;
    store.Set(0, 0, TVariant(1.0 / 3));
    store.Set(0, 1, TVariant(2.0 / 3));
    // The replacement changes record kind along the way: i / 7.0 is a whole number for i = 7, 14
    // and so on, which fits an RK, and a fraction in between, which needs the longer NUMBER. The
    // neighbour in column 1 must survive each change of size.
    for (int i = 1; i <= 50; ++i) store.Set(0, 0, TVariant(i / 7.0));
    store.Set(0, 1, TVariant(4));  // a NUMBER becomes an RK
    store.Set(0, 1, TVariant(5.0 / 3));
    TCellValue first, second;
    store.Cells.CellList().GetCellValue(0, 0, nullptr, first);
    store.Cells.CellList().GetCellValue(0, 1, nullptr, second);
    EXPECT_EQ(first.Value.AsDouble(), 50 / 7.0);
    EXPECT_EQ(second.Value.AsDouble(), 5.0 / 3);
    const std::vector<TRawRecord> block = store.Block();
    ASSERT_EQ(Ids(block), (std::vector<std::uint16_t>{kIdDimensions, kIdRow, kIdNumber, kIdNumber}));
    // The value follows row, column and XF, 2 bytes each.
    EXPECT_EQ(get_f64(block[2].Data.data(), 6), 50 / 7.0);
    EXPECT_EQ(get_f64(block[3].Data.data(), 6), 5.0 / 3);
}

TEST(CellStore, StringsAreCountedPerCell) {
    CellStore store;
    store.Set(0, 0, TVariant(u"same"));
    store.Set(0, 1, TVariant(u"same"));
    ASSERT_EQ(store.SST.Count(), 1u);
    // Held as an entry, not as an index, so that the same string is followed while others are
    // added.
    const TSSTEntry entry = store.SST.GetEntryAt(0);
    EXPECT_EQ(store.SST.GetRefs(entry), 2u);
    store.Set(0, 1, TVariant(u"other"));
    EXPECT_EQ(store.SST.GetRefs(entry), 1u);
    store.Set(0, 0, TVariant(true));
    EXPECT_EQ(store.SST.GetRefs(entry), 0u);
    const std::vector<TRawRecord> block = store.Block();
    // DIMENSIONS, ROW, the boolean cell and the string cell.
    ASSERT_EQ(block.size(), 4u);
    EXPECT_EQ(block[3].Id, kIdLabelSST);
    EXPECT_EQ(get_u32(block[3].Data.data(), 6), 0u);  // "other" is the only string left
}

TEST(CellStore, OutOfRangePositionsAreRefused) {
    CellStore store;
    TCellList& cells = store.Cells.CellList();
    TCellValue value{TVariant(1), -1, false};
    try {
        // Rows end at 65535 and columns at 255, so 65536 and 256 are the first positions refused.
        cells.SetCellValue(65536, 0, false, nullptr, value);
        // FAIL() returns from the test, so a call that throws nothing is reported here and ends
        // it.
        FAIL();
    } catch (const EEngineError& e) {
        EXPECT_EQ(std::string(e.what()), msg::InvalidRow(65536).Text);
    }
    try {
        cells.SetCellValue(0, 256, false, nullptr, value);
        FAIL();
    } catch (const EEngineError& e) {
        EXPECT_EQ(std::string(e.what()), msg::InvalidColumn(256).Text);
    }
    try {
        // Reads check their position too, instead of answering that there is no cell.
        cells.GetCellValue(-1, 0, nullptr, value);
        FAIL();
    } catch (const EEngineError& e) {
        EXPECT_EQ(std::string(e.what()), msg::InvalidRow(-1).Text);
    }
    // The check comes before a row is made, so a refused call leaves nothing behind.
    EXPECT_EQ(store.Cells.RowList().Count(), 0u);
}

TEST(CellStore, LoadedMultipleRecordsSplitAndJoinAgain) {
    CellStore store;
    // MULBLANK row 1, columns 2..4, XFs 20, 21, 22; MULRK row 1, columns 6..7.
    store.Load.AddRecord(std::make_unique<TMulBlankRecord>(Words({1, 2, 20, 21, 22, 4})));
    // Row, first column, then XF and the two halves of the RK value for each cell, low half first,
    // and the last column at the end.
    const TBytes mul = Words({1, 6, 15, 0, 0x4008, 16, 0, 0x4010, 7});  // 3 and 4 in float form
    store.Load.AddRecord(std::make_unique<TMulRKRecord>(mul));
    const std::vector<TRawRecord> block = store.Block();
    ASSERT_EQ(Ids(block), (std::vector<std::uint16_t>{kIdDimensions, kIdRow, kIdMulBlank, kIdMulRK}));
    // Loading splits the record into single cells and saving joins them again, so equal bytes show
    // that no format or value got lost on the way.
    EXPECT_EQ(block[2].Data, Words({1, 2, 20, 21, 22, 4}));
    EXPECT_EQ(block[3].Data, mul);
    // The row was missing and is made to span its cells.
    EXPECT_EQ(store.Cells.RowList().Items(1).GetFirstColumn(), 0);
    // The span ends one past the last cell, 7 + 1, but starts at 0 and not at the first cell's
    // column 2.
    EXPECT_EQ(store.Cells.RowList().Items(1).GetLastColumnPlusOne(), 8);
}

// The data of a NUMBER in row 0.
TBytes NumberData(std::uint16_t aCol, double aValue) {
    // Three words fill the first 6 bytes; the 8-byte value goes behind them, which makes 14.
    TBytes data = Words({0, aCol, 15});
    data.resize(14);
    put_f64(data.data(), 6, aValue);
    return data;
}

// Two loaded cells for one position (a MULRK repeated in a file, a NUMBER written over a string): the
// later is the cell, the earlier is gone with its string reference, and the row holds one cell per column.
// Two cells there used to come back in another order after a save, and an edit replaced only one.
TEST(CellStore, ALoadedCellAtATakenPositionReplacesTheEarlierOne) {
    const TBytes mulRK = Words({0, 1, 15, 0, 0x4008, 16, 0, 0x4010, 2});  // 3 and 4 at columns 1 and 2
    struct Case {
        const char* What;
        std::function<void(CellStore&)> Load;
        std::vector<std::pair<int, double>> Numbers;  // column, value of row 0 after loading
    };
    const Case cases[] = {
        {"the same MULRK twice",
         [&](CellStore& s) {
             s.Load.AddRecord(std::make_unique<TMulRKRecord>(mulRK));
             s.Load.AddRecord(std::make_unique<TMulRKRecord>(mulRK));
         },
         {{1, 3}, {2, 4}}},
        {"a NUMBER over a MULRK cell, out of column order",
         [&](CellStore& s) {
             s.Load.AddRecord(std::make_unique<TMulRKRecord>(mulRK));
             s.Load.AddRecord(std::make_unique<TNumberRecord>(NumberData(1, 0.25)));
         },
         {{1, 0.25}, {2, 4}}},
        {"a cell before the others, at a free column",
         [&](CellStore& s) {
             s.Load.AddRecord(std::make_unique<TMulRKRecord>(mulRK));
             s.Load.AddRecord(std::make_unique<TNumberRecord>(NumberData(0, 0.5)));
         },
         {{0, 0.5}, {1, 3}, {2, 4}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.What);
        CellStore store;
        c.Load(store);
        TCellList& list = store.Cells.CellList();
        // Counts the stored cells themselves, since a lookup by column would find one of two
        // duplicates and hide the other.
        ASSERT_EQ(list[0].Count(), c.Numbers.size());
        for (std::size_t i = 0; i < c.Numbers.size(); ++i) {
            EXPECT_EQ(list[0][i].Col(), c.Numbers[i].first);
            TCellValue value;
            ASSERT_TRUE(list.GetCellValue(0, c.Numbers[i].first, nullptr, value));
            EXPECT_EQ(value.Value.AsDouble(), c.Numbers[i].second);
        }
        // Written once per position.
        std::size_t written = 0;
        for (const TRawRecord& r : store.Block()) {
            // A MULRK has 6 bytes besides its cells and 6 per cell, so 18 bytes of data are (18 -
            // 6) / 6 = 2 cells. Counting this way does not depend on which cells were joined.
            if (r.Id == kIdMulRK) written += (r.Data.size() - 6) / 6;
            if (r.Id == kIdRK || r.Id == kIdNumber) ++written;
        }
        EXPECT_EQ(written, c.Numbers.size());
    }

    // A string cell written over gives back its reference to the shared string.
    CellStore store;
    // Puts "text" into the table as entry 0, which the string cell loaded below refers to by
    // index.
    store.Set(5, 0, TVariant(u"text"));
    const TSSTEntry entry = store.SST.GetEntryAt(0);
    store.Load.AddRecord(std::make_unique<TBaseRecord>(kIdLabelSST, Cat({Words({0, 0, 15}), TBytes{0, 0, 0, 0}})));
    EXPECT_EQ(store.SST.GetRefs(entry), 2u);
    // The last two bytes are the value and a flag that tells errors from booleans: 1 with flag 0
    // is the boolean true.
    store.Load.AddRecord(std::make_unique<TBoolErrRecord>(TBytes{0, 0, 0, 0, 15, 0, 1, 0}));
    // The reference of the cell in row 5 remains.
    EXPECT_EQ(store.SST.GetRefs(entry), 1u);
    TCellValue value;
    ASSERT_TRUE(store.Cells.CellList().GetCellValue(0, 0, nullptr, value));
    EXPECT_TRUE(value.Value == TVariant(true));
}

TEST(CellStore, MalformedLoadedCellsAreRefused) {
    struct Case {
        const char* Name;
        std::function<void(CellStore&)> Load;
        TEngineMessage Message;
    };
    // In MulRKRunsPastColumn255 the first cell, at 255, is allowed and the second would land in
    // 256. StringPastTheTable asks for index 0 of an empty table. ShortNumber has 8 bytes where a
    // NUMBER needs 14, and reaches the loader as a plain record, so the loader's own check must
    // catch it.
    const Case cases[] = {
        {"ColumnPast255",
         [](CellStore& s) { s.Load.AddRecord(std::make_unique<TBlankRecord>(Words({0, 256, 15}))); },
         msg::InvalidColumn(256)},
        {"MulRKRunsPastColumn255",
         [](CellStore& s) {
             s.Load.AddRecord(std::make_unique<TMulRKRecord>(Words({0, 255, 15, 0, 0x4008, 15, 0, 0x4008, 256})));
         },
         msg::InvalidColumn(256)},
        {"StringPastTheTable",
         [](CellStore& s) { s.Load.AddRecord(std::make_unique<TBaseRecord>(kIdLabelSST, Words({0, 0, 15, 0, 0}))); },
         msg::RecordsInvalid()},
        {"ShortNumber",
         [](CellStore& s) { s.Load.AddRecord(std::make_unique<TBaseRecord>(kIdNumber, Words({0, 0, 15, 0}))); },
         msg::RecordInvalid(0x203)},
        {"DuplicatedRow",
         [](CellStore& s) {
             s.Load.AddRecord(TRowRecord::CreateStandard(4));
             s.Load.AddRecord(TRowRecord::CreateStandard(4));
         },
         msg::DuplicatedRowRecord()},
    };
    for (const Case& c : cases) {
        CellStore store;
        try {
            c.Load(store);
            // Notes the failure and goes on, so that one wrong case does not hide the others.
            ADD_FAILURE() << c.Name << ": no error";
        } catch (const EEngineError& e) {
            EXPECT_EQ(std::string(e.what()), c.Message.Text) << c.Name;
        }
    }
}

TEST(CellStore, ShortCellRecordsAreRefusedWhenMade) {
    try {
        // The constructor itself checks the length: 8 bytes are given, and an RK needs 10.
        TRKRecord record(Words({0, 0, 15, 0}));
        FAIL();
    } catch (const EEngineError& e) {
        EXPECT_EQ(std::string(e.what()), msg::RecordInvalid(0x27e).Text);
    }
}

TEST(CellStore, BoolErrCellsReadTheirErrorTexts) {
    CellStore store;
    store.Load.AddRecord(std::make_unique<TBoolErrRecord>(TBytes{0, 0, 1, 0, 15, 0, 7, 1}));
    // 99 is no known error code; it reads as #NULL! instead of failing.
    store.Load.AddRecord(std::make_unique<TBoolErrRecord>(TBytes{0, 0, 2, 0, 15, 0, 99, 1}));
    store.Load.AddRecord(std::make_unique<TBoolErrRecord>(TBytes{0, 0, 3, 0, 15, 0, 1, 0}));
    TCellValue value;
    store.Cells.CellList().GetCellValue(0, 1, nullptr, value);
    EXPECT_EQ(value.Value.AsString(), u"#DIV/0!");
    store.Cells.CellList().GetCellValue(0, 2, nullptr, value);
    EXPECT_EQ(value.Value.AsString(), u"#NULL!");
    store.Cells.CellList().GetCellValue(0, 3, nullptr, value);
    EXPECT_EQ(value.Value, TVariant(true));

    TBoolErrRecord record(TBytes(8, 0));
    try {
        // Writing is stricter than reading: a text that is no error name is refused, and so is a
        // null value, with a different message.
        record.SetValue(TVariant(u"#OOPS"));
        FAIL();
    } catch (const EEngineError& e) {
        EXPECT_EQ(std::string(e.what()), msg::InvalidCellErrorCode("#OOPS").Text);
    }
    try {
        record.SetValue(TVariant::Null());
        FAIL();
    } catch (const EEngineError& e) {
        EXPECT_EQ(std::string(e.what()), msg::InvalidCellValue("").Text);
    }
}

TEST(CellStore, SizeMatchesWhatIsWrittenForMixedRows) {
    CellStore store;
    // Rows three apart leave gaps, and 70 rows span three blocks of 32. Since row % 6 is 0 or 3,
    // the order of the kinds differs between neighbouring rows, and remainder 5 leaves two free
    // columns in each row.
    for (int row = 0; row < 70; row += 3) {
        for (int col = 0; col < 12; ++col) {
            switch ((row + col) % 6) {
            case 0: store.Set(row, col, TVariant(col)); break;
            case 1: store.Set(row, col, TVariant(col + 0.1)); break;
            // The text depends on the column alone, so rows share table entries.
            case 2: store.Set(row, col, TVariant(u"t" + std::u16string(1, u'a' + col))); break;
            case 3: store.Set(row, col, TVariant(), 30); break;
            case 4: store.Set(row, col, TVariant(false)); break;
            default: break;
            }
        }
    }
    // Block() checks the announced size against the bytes written.
    const std::vector<TRawRecord> block = store.Block();
    EXPECT_GT(block.size(), 100u);
}


// A run of numbers set in one step ends as the same cells as SetNumber one by one, wherever it goes:
// after everything (appended at once), over and among cells already there, into an earlier row, and
// across the last column (refused where SetNumber refuses, the cells before it kept).
TEST(CellStore, NumbersSetAsARunEqualThemSetOneByOne) {
    struct Case {
        const char* Name;
        std::function<void(CellStore&)> Before;
        int Row;
        int FirstCol;
        std::vector<double> Values;
    };
    // The run over cells of its row covers columns 2 to 6 and so replaces both the number at 3 and
    // the text at 6. Across the last column, the values for 253, 254 and 255 are kept and the
    // fourth, for 256, is refused.
    const std::vector<Case> cases = {
        {"empty sheet", [](CellStore&) {}, 0, 0, {1, 2.5, 0.1, -7, 1e300}},
        {"after the last cell", [](CellStore& s) { s.Set(0, 0, 3.0); s.Set(2, 1, TVariant(u"text")); }, 2, 2, {4, 5, 6}},
        {"over cells of its row", [](CellStore& s) { s.Set(1, 3, 9.0); s.Set(1, 6, TVariant(u"text")); }, 1, 2, {1, 2, 3, 4, 5}},
        {"into an earlier row", [](CellStore& s) { s.Set(5, 0, 1.0); }, 3, 0, {7, 8}},
        {"across the last column", [](CellStore& s) { s.Set(0, 0, 1.0); }, 0, 253, {1, 2, 3, 4}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        // Both stores get the same cells first, so a difference in the end can come just from the
        // way the numbers were set.
        CellStore run;
        CellStore single;
        c.Before(run);
        c.Before(single);
        std::string runError;
        std::string singleError;
        try {
            run.Cells.CellList().SetNumbers(c.Row, c.FirstCol, c.Values, 21);
        } catch (const EEngineError& e) {
            runError = e.what();
        }
        try {
            for (std::size_t i = 0; i < c.Values.size(); ++i)
                single.Cells.CellList().SetNumber(c.Row, c.FirstCol + static_cast<int>(i), c.Values[i], 21);
        } catch (const EEngineError& e) {
            singleError = e.what();
        }
        // Both texts stay empty when nothing is refused, so this also catches an error raised on
        // one side alone.
        EXPECT_EQ(runError, singleError);
        const std::vector<TRawRecord> expected = single.Block();
        const std::vector<TRawRecord> actual = run.Block();
        ASSERT_EQ(actual.size(), expected.size());
        for (std::size_t i = 0; i < actual.size(); ++i) {
            EXPECT_EQ(actual[i].Id, expected[i].Id) << "record " << i;
            EXPECT_EQ(actual[i].Data, expected[i].Data) << "record " << i;
        }
    }
    // Comparing the two ways cannot show that they fail with the right error, or fail at all, so
    // the message is checked here by itself.
    CellStore store;
    kalo::testing::ExpectEngineError(
        [&] { store.Cells.CellList().SetNumbers(0, 253, std::vector<double>{1, 2, 3, 4}, 21); }, msg::InvalidColumn(256));
}

}  // namespace
}  // namespace kalo::xls
