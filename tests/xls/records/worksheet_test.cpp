#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "base/engine_messages.h"
#include "kalo/engine_error.h"
#include "record_bytes.h"
#include "support/row_index_check.h"
#include "xls/records/base_section.h"
#include "xls/records/record_reader.h"
#include "xls/records/record_ids.h"
#include "xls/records/sheet.h"
#include "xls/records/sst.h"

namespace kalo::xls {
namespace {

using namespace testing;



// The template sheet's head records, in order (INDEX dropped, DIMENSIONS consumed).
const std::vector<std::uint16_t> kTemplateHead{0x000D, 0x000C, 0x000F, 0x0011, 0x0010, 0x005F,
                                               0x002A, 0x002B, 0x0082, 0x0080, 0x0225, 0x0081,
                                               0x0014, 0x0015, 0x0083, 0x0084, 0x00A1, 0x0055};

std::vector<std::uint16_t> Ids(const TBaseRecordList& list) {
    std::vector<std::uint16_t> ids;
    for (std::size_t i = 0; i < list.Count(); ++i) ids.push_back(list[i]->GetId());
    return ids;
}

// The template's empty worksheet, as the workbook file reads it for new and cleared sheets.
std::unique_ptr<TWorkSheet> BlankSheet(TSST& aSST) {
    return TWorkSheet::LoadBlank(TStreamOver::Template().Stream(), nullptr, aSST);
}

// The sheet written on its own, checked against its announced size.
std::vector<TRawRecord> Saved(TWorkSheet& sheet, TBytes* bytes = nullptr) {
    sheet.FixRows();
    const TBytes written = WrittenBytes([&](TStream& f) { sheet.SaveToStream(f); });
    EXPECT_EQ(static_cast<std::int64_t>(written.size()), sheet.TotalSize());
    if (bytes) *bytes = written;
    return SplitRecords(written);
}

TBytes Window2() { return Rec(0x023E, TBytes{0xB6, 0x06, 0, 0, 0, 0, 0x40, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}); }

// Loads a worksheet substream given as bytes (its BOF first).
void Load(TWorkSheet& sheet, const TBytes& substream) {
    TStreamOver source(substream);
    TRecordReader reader(source.Stream());
    std::unique_ptr<TBaseRecord> first = reader.ReadRecord();
    auto* bof = dynamic_cast<TBOFRecord*>(first.get());
    ASSERT_NE(bof, nullptr);
    first.release();
    sheet.LoadFromStream(reader, std::unique_ptr<TBOFRecord>(bof), sheet.GetSST());
}

// The worksheet substream of aRecords, once as it is and once for every place in them where the
// reader's chunk can end (a header or data split by the end, or a record ending with it): an unknown
// record after the BOF pushes them there. A record not whole in the chunk is read another way.
std::vector<TBytes> SubstreamsSplitEverywhere(const TBytes& aRecords) {
    const TBytes bof = Bof(kSubstreamWorksheet);
    std::vector<TBytes> substreams{Cat({bof, aRecords, Window2(), Eof()})};
    for (std::size_t before = 1; before <= aRecords.size(); ++before) {
        const std::size_t filler = TRecordReader::kChunkSize - before - bof.size() - kRecordHeaderSize;
        substreams.push_back(Cat({bof, Rec(0x7777, TBytes(filler, 0)), aRecords, Window2(), Eof()}));
    }
    return substreams;
}

class WorksheetTest : public ::testing::Test {
protected:
    TSST SST;
};

TEST_F(WorksheetTest, TheTemplateSheetLoadsIntoItsLists) {
    auto sheet = BlankSheet(SST);
    EXPECT_EQ(Ids(sheet->HeadRecords()), kTemplateHead);
    EXPECT_EQ(Ids(sheet->TailRecords()), (std::vector<std::uint16_t>{0x023E, 0x001D, 0x00EF}));
    EXPECT_EQ(sheet->Cells().RowList().Count(), 0u);
    EXPECT_EQ(sheet->GetDefRowHeight(), 255);
    EXPECT_EQ(sheet->GetDefColWidth(), 2344);
    EXPECT_TRUE(sheet->GetShowGridLines());
    EXPECT_TRUE(sheet->GetSelected());
    EXPECT_FALSE(sheet->GetPrintGridLines());
    EXPECT_EQ(sheet->GetSheetZoom(), 100);
    EXPECT_FALSE(sheet->GetIsR1C1());
    ASSERT_NE(sheet->Setup(), nullptr);
    EXPECT_EQ(sheet->Setup()->GetScale(), 255);
}

TEST_F(WorksheetTest, TheTemplateSheetIsWrittenBackWithoutIndexAndWithNewDimensions) {
    auto sheet = BlankSheet(SST);
    TBytes bytes;
    const std::vector<TRawRecord> records = Saved(*sheet, &bytes);
    std::vector<std::uint16_t> expected{0x0809};
    expected.insert(expected.end(), kTemplateHead.begin(), kTemplateHead.end());
    expected.insert(expected.end(), {0x0200, 0x023E, 0x001D, 0x00EF, 0x000A});
    EXPECT_EQ(Ids(records), expected);
    EXPECT_EQ(bytes.size(), 243u);

    // Byte for byte the template's substream, less INDEX, with DIMENSIONS (0, 0, 0, 1).
    const TBytes source = TemplateWorkbookStream();
    TBytes want(source.begin() + 1441, source.begin() + 1461);
    want.insert(want.end(), source.begin() + 1481, source.begin() + 1704);
    want[1631 - 20 - 1441 + 4 + 10] = 1;
    EXPECT_EQ(bytes, want);
}

// A worksheet as Excel writes one, with an INDEX after BOF and a DBCELL, both pointing at nothing now:
// rows 2 to 40 with cells from column B (row 5 has a height and no cells, row 7 is not there at all),
// and row 100 with a height alone.
TBytes IndexedSheet() {
    TBytes sheet = Cat({Bof(kSubstreamWorksheet), Rec(0x020B, TBytes(20, 0xEE)), Rec(0x000C, U16(100)),
                        Rec(0x0055, U16(8)), Rec(0x0200, TBytes(14, 0))});
    const auto add = [&](const TBytes& aRecord) { sheet.insert(sheet.end(), aRecord.begin(), aRecord.end()); };
    for (std::uint16_t row = 2; row <= 40; ++row)
        if (row != 7) add(Rec(0x0208, Words({row, 1, 5, row == 5 ? std::uint16_t{400} : std::uint16_t{255}, 0, 0, 0x0100, 15})));
    add(Rec(0x0208, Words({100, 0, 0, 400, 0, 0, 0x0140, 15})));
    for (std::uint16_t row = 2; row <= 40; ++row) {
        if (row == 5 || row == 7) continue;
        add(Rec(0x027E, Cat({Words({row, 1, 15}), Words({0, 0x4008})})));
        add(Rec(0x027E, Cat({Words({row, 2, 15}), Words({0, 0x4010})})));
        if (row % 3 == 0) add(Rec(0x0203, Cat({Words({row, 4, 15}), TBytes(8, 0x11)})));
        if (row == 20) add(Rec(0x0204, Cat({Words({row, 3, 15, 5}), TBytes{0, 'h', 'e', 'l', 'l', 'o'}})));
    }
    add(Rec(0x00D7, TBytes(8, 0xEE)));
    add(Window2());
    add(Eof());
    return sheet;
}

// The records of a sheet written after other records, as a sheet follows the globals: the INDEX's
// positions are the stream's, not the sheet's.
TBytes SavedAfterOtherRecords(TSheet& aSheet, const TXlsCellRange* aRange = nullptr) {
    const TBytes before = Rec(0x7777, TBytes(96, 0));
    aSheet.FixRows();
    return WrittenBytes([&](TStream& f) {
        f.Write(before.data(), before.size());
        if (aRange)
            aSheet.SaveRangeToStream(f, 0, *aRange);
        else
            aSheet.SaveToStream(f);
        EXPECT_EQ(f.Position() - static_cast<std::int64_t>(before.size()),
                  aRange ? aSheet.TotalRangeSize(0, *aRange) : aSheet.TotalSize());
    });
}

TEST_F(WorksheetTest, ASheetReadWithAnIndexIsWrittenWithAFreshIndexAndADBCellPerBlockOfRows) {
    TWorkSheet sheet(nullptr, SST);
    Load(sheet, IndexedSheet());
    ASSERT_TRUE(sheet.HasRowIndex());
    EXPECT_EQ(Ids(sheet.HeadRecords()), (std::vector<std::uint16_t>{0x020B, 0x000C, 0x0055}));

    const TBytes bytes = SavedAfterOtherRecords(sheet);
    const kalo::testing::TRowIndexReport report = kalo::testing::CheckRowIndexes(bytes);
    EXPECT_EQ(report.Problems, std::vector<std::string>{});
    EXPECT_EQ(report.Indexes, 1);
    // Blocks of rows 2-33, 34-65 (up to 40) and 98-129 (100); none for the empty rows 66-97.
    EXPECT_EQ(report.DBCells, 3);
    EXPECT_EQ(report.Rows, 39);

    const std::vector<TRawRecord> records = SplitRecords(bytes);
    ASSERT_GE(records.size(), 6u);
    EXPECT_EQ(Ids(std::vector<TRawRecord>(records.begin(), records.begin() + 6)),
              (std::vector<std::uint16_t>{0x7777, 0x0809, 0x020B, 0x000C, 0x0055, 0x0200}));
    EXPECT_EQ(records[2].Data.size(), 16u + 3 * 4);
    EXPECT_EQ(get_u16(records[5].Data.data(), 8), 1) << "DIMENSIONS from column B";
    // The first block's first row finds its cells past the block's 30 other ROW records.
    const auto dbCell = std::find_if(records.begin(), records.end(), [](const TRawRecord& r) { return r.Id == 0x00D7; });
    ASSERT_NE(dbCell, records.end());
    EXPECT_EQ(dbCell->Data.size(), 4u + 2 * 31);
    EXPECT_EQ(get_u16(dbCell->Data.data(), 4), 30 * 20);

    // A range of rows writes its own blocks, from its first row.
    const TXlsCellRange rows{3, 0, 35, 255};
    const kalo::testing::TRowIndexReport range = kalo::testing::CheckRowIndexes(SavedAfterOtherRecords(sheet, &rows));
    EXPECT_EQ(range.Problems, std::vector<std::string>{});
    EXPECT_EQ(range.DBCells, 2);
    EXPECT_EQ(range.Rows, 32);

    // A copy keeps it.
    std::unique_ptr<TSheet> copy = sheet.DoCopyTo();
    ASSERT_TRUE(dynamic_cast<TWorkSheet&>(*copy).HasRowIndex());
    const kalo::testing::TRowIndexReport copied = kalo::testing::CheckRowIndexes(SavedAfterOtherRecords(*copy));
    EXPECT_EQ(copied.Problems, std::vector<std::string>{});
    EXPECT_EQ(copied.DBCells, 3);

    // Dropped, the INDEX and the DBCELL records are all that goes: nothing else moves.
    sheet.DropRowIndex();
    EXPECT_FALSE(sheet.HasRowIndex());
    const auto idsAndData = [](const std::vector<TRawRecord>& aRecords) {
        std::vector<std::pair<std::uint16_t, TBytes>> kept;
        for (const TRawRecord& r : aRecords)
            if (r.Id != 0x020B && r.Id != 0x00D7) kept.emplace_back(r.Id, r.Data);
        return kept;
    };
    const std::vector<TRawRecord> plain = SplitRecords(SavedAfterOtherRecords(sheet));
    EXPECT_EQ(idsAndData(plain), idsAndData(records));
    EXPECT_EQ(plain.size(), records.size() - 4);
}

struct WidthCase {
    const char* Name;
    TBytes Records;
    int DefColWidth;
    int DefRowHeight;
};

class DefaultSizes : public ::testing::TestWithParam<WidthCase> {};

TEST_P(DefaultSizes, FollowDefColWidthStandardWidthAndDefaultRowHeight) {
    TSST sst;
    TWorkSheet sheet(nullptr, sst);
    Load(sheet, Cat({Bof(kSubstreamWorksheet), GetParam().Records, Window2(), Eof()}));
    EXPECT_EQ(sheet.GetDefColWidth(), GetParam().DefColWidth);
    EXPECT_EQ(sheet.GetDefRowHeight(), GetParam().DefRowHeight);
    // A row given a record for a new cell takes the sheet's default height.
    EXPECT_EQ(sheet.Cells().RowList().AddRow(5).GetHeight(), GetParam().DefRowHeight);
}

INSTANTIATE_TEST_SUITE_P(
    Records, DefaultSizes,
    ::testing::Values(
        WidthCase{"None", {}, 2930, 255},
        WidthCase{"DefColWidth8ThenStandard", Cat({Rec(0x0055, Words({8})), Rec(0x0099, Words({2340}))}), 2340, 255},
        WidthCase{"StandardThenDefColWidth8", Cat({Rec(0x0099, Words({2340})), Rec(0x0055, Words({8}))}), 2340, 255},
        WidthCase{"DefColWidth10IgnoresStandard", Cat({Rec(0x0055, Words({10})), Rec(0x0099, Words({2340}))}), 2930,
                  255},
        WidthCase{"RowHeight", Rec(0x0225, Words({0, 300})), 2930, 300}),
    [](const ::testing::TestParamInfo<WidthCase>& info) { return std::string(info.param.Name); });

TEST_F(WorksheetTest, OverlappingMergesBecomeOneRangeAndSingleCellsAreNotStored) {
    auto sheet = BlankSheet(SST);
    sheet->MergeCells(0, 0, 1, 1);
    sheet->MergeCells(2, 2, 1, 1);  // B2:C3, corners given the other way round
    sheet->MergeCells(5, 5, 5, 5);
    sheet->MergeCells(0, 250, 0, 256);
    ASSERT_EQ(sheet->CellMergedListCount(), 1u);
    EXPECT_EQ(sheet->CellMergedList(0), (TMergedRange{0, 2, 0, 2}));
    EXPECT_EQ(sheet->CellMergedBounds(1, 2), (TMergedRange{0, 2, 0, 2}));
    EXPECT_EQ(sheet->CellMergedBounds(4, 4), (TMergedRange{4, 4, 4, 4}));

    const std::vector<TRawRecord> records = Saved(*sheet);
    ASSERT_GE(records.size(), 2u);
    const TRawRecord& merged = records[records.size() - 2];
    EXPECT_EQ(merged.Id, 0x00E5);
    EXPECT_EQ(merged.Data, Words({1, 0, 2, 0, 2}));
}

TEST_F(WorksheetTest, ManyMergedRangesSplitIntoRecordsOf513) {
    auto sheet = BlankSheet(SST);
    for (int i = 0; i < 600; ++i) sheet->MergeCells(2 * i, 0, 2 * i + 1, 1);
    std::vector<std::uint16_t> counts;
    for (const TRawRecord& r : Saved(*sheet))
        if (r.Id == 0x00E5) counts.push_back(get_u16(r.Data.data(), 0));
    EXPECT_EQ(counts, (std::vector<std::uint16_t>{513, 87}));
}

TEST_F(WorksheetTest, ZoomAddsItsRecordAfterWindow2WhenTheTailHasRoom) {
    auto sheet = BlankSheet(SST);
    sheet->SetSheetZoom(150);
    EXPECT_EQ(Ids(sheet->TailRecords()), (std::vector<std::uint16_t>{0x023E, 0x00A0, 0x001D, 0x00EF}));
    EXPECT_EQ(sheet->GetSheetZoom(), 150);
    sheet->SetSheetZoom(1000);
    EXPECT_EQ(sheet->GetSheetZoom(), 400);
    Saved(*sheet);

    TWorkSheet bare(nullptr, SST);
    Load(bare, Cat({Bof(kSubstreamWorksheet), Window2(), Eof()}));
    bare.SetSheetZoom(150);
    EXPECT_EQ(Ids(bare.TailRecords()), (std::vector<std::uint16_t>{0x023E}));
    EXPECT_EQ(bare.GetSheetZoom(), 100);
}

TEST_F(WorksheetTest, ZoomReadsTheFractionRoundedHalfToEven) {
    TWorkSheet sheet(nullptr, SST);
    Load(sheet, Cat({Bof(kSubstreamWorksheet), Window2(), Rec(0x00A0, Words({1, 8})), Eof()}));
    EXPECT_EQ(sheet.GetSheetZoom(), 12);  // 12.5
    TWorkSheet other(nullptr, SST);
    Load(other, Cat({Bof(kSubstreamWorksheet), Window2(), Rec(0x00A0, Words({3, 0})), Eof()}));
    EXPECT_EQ(other.GetSheetZoom(), 100);
}

TEST_F(WorksheetTest, FreezingPanesAddsAPaneAndUnfreezingRemovesIt) {
    auto sheet = BlankSheet(SST);
    sheet->FreezePanes(2, 1);
    EXPECT_EQ(Ids(sheet->TailRecords()), (std::vector<std::uint16_t>{0x023E, 0x0041, 0x001D, 0x00EF}));
    EXPECT_TRUE(sheet->Window2()->GetFlag(TWindow2Record::kFrozen));
    int rows = 0, cols = 0;
    sheet->GetFrozenPanes(rows, cols);
    EXPECT_EQ(rows, 2);
    EXPECT_EQ(cols, 1);
    Saved(*sheet);
    sheet->FreezePanes(0, 0);
    EXPECT_EQ(Ids(sheet->TailRecords()), (std::vector<std::uint16_t>{0x023E, 0x001D, 0x00EF}));
    EXPECT_FALSE(sheet->Window2()->GetFlag(TWindow2Record::kFrozen));
    Saved(*sheet);
}

TEST_F(WorksheetTest, MissingMarginsAreMadeAfterThePrintRecords) {
    auto sheet = BlankSheet(SST);
    EXPECT_EQ(sheet->GetMargin(TMarginSide::Top), 1.0);
    sheet->SetMargin(TMarginSide::Top, 0.5);
    sheet->SetMargin(TMarginSide::Left, 0.25);
    EXPECT_EQ(sheet->GetMargin(TMarginSide::Top), 0.5);
    std::vector<std::uint16_t> head = kTemplateHead;
    // After VCENTER (0x0084), the last print record of the template's head.
    head.insert(head.begin() + 16, {0x0028, 0x0026});
    EXPECT_EQ(Ids(sheet->HeadRecords()), head);
    Saved(*sheet);
}

TEST_F(WorksheetTest, PageHeaderTextsResizeTheirList) {
    auto sheet = BlankSheet(SST);
    sheet->SetPageHeader(u"&CPágina &P");
    sheet->SetPageFooter(u"\u0100 wide");
    EXPECT_EQ(sheet->GetPageHeader(), u"&CPágina &P");
    EXPECT_EQ(sheet->GetPageFooter(), u"\u0100 wide");
    Saved(*sheet);  // checks the size after the change
}

TEST_F(WorksheetTest, ClearValuesGoesBackToTheTemplateSheet) {
    auto sheet = BlankSheet(SST);
    TBytes empty;
    Saved(*sheet, &empty);
    sheet->Cells().CellList().SetCellValue(3, 3, false, nullptr, TCellValue{TVariant(u"text"), -1, false});
    sheet->Cells().RowList().SetRowHeight(1, 500);
    auto column = std::make_unique<TColInfo>();
    column->Column = 2;
    column->Width = 1755;
    column->XF = 15;
    sheet->Columns().Add(std::move(column));
    sheet->MergeCells(0, 0, 1, 1);
    sheet->SetSheetZoom(80);
    sheet->ClearValues(*BlankSheet(SST));
    TBytes cleared;
    const std::vector<TRawRecord> records = Saved(*sheet, &cleared);
    EXPECT_EQ(cleared, empty);
    for (const TRawRecord& r : records) EXPECT_NE(r.Id, 0x007D);
    SST.FixRefs();
    EXPECT_EQ(SST.Count(), 0u);
}

TEST_F(WorksheetTest, UnknownAndCarriedRecordsKeepTheirPlaces) {
    TWorkSheet sheet(nullptr, SST);
    const TBytes formula = Words({0, 1, 15, 0, 0, 0, 0xFFFF, 0, 0, 0});  // text result, flags, chn
    const TBytes formulaRecord = Rec(0x0006, Cat({formula, Words({3}), TBytes{0x01, 0x02, 0x03}}));
    const TBytes shared = Rec(0x04BC, TBytes{0, 0, 1, 1, 0, 0, 0, 0, 0, 0});
    const TBytes text = Rec(0x0207, TBytes{2, 0, 0, 'o', 'k'});
    const TBytes substream =
        Cat({Bof(kSubstreamWorksheet), Rec(0x000D, Words({1})), Rec(0x0999, TBytes{1, 2, 3}), Rec(0x0055, Words({8})),
                Rec(0x007D, Words({3, 5, 2000, 40, 0, 0})), Rec(0x0200, TBytes(14, 0)), Rec(0x0208, Words({0, 1, 2, 255, 0, 0, 0x0100, 15})), formulaRecord, shared,
                text, Rec(0x01B0, TBytes{1, 0, 0, 0}), Rec(0x01B1, TBytes{9}), Window2(), Rec(0x0998), Eof()});
    Load(sheet, substream);

    TCellValue value;
    ASSERT_TRUE(sheet.Cells().CellList().GetCellValue(0, 1, nullptr, value));
    EXPECT_TRUE(value.IsFormula);
    EXPECT_EQ(value.Value.AsString(), u"ok");
    // The columns' format is what an empty position of theirs gets.
    EXPECT_EQ(sheet.Cells().CellList().DefaultXF(9, 4), 40);
    EXPECT_EQ(sheet.Cells().CellList().DefaultXF(9, 6), 15);

    TBytes bytes;
    const std::vector<TRawRecord> records = Saved(sheet, &bytes);
    EXPECT_EQ(Ids(records),
              (std::vector<std::uint16_t>{0x0809, 0x000D, 0x0999, 0x0055, 0x007D, 0x0200, 0x0208, 0x0006, 0x04BC,
                                          0x0207, 0x023E, 0x0998, 0x01B0, 0x01B1, 0x000A}));
    // The carried records come back byte for byte.
    const std::string all(bytes.begin(), bytes.end());
    for (const TBytes& part : {formulaRecord, shared, text, Rec(0x0999, TBytes{1, 2, 3}),
                               Rec(0x007D, Words({3, 5, 2000, 40, 0, 0}))})
        EXPECT_NE(all.find(std::string(part.begin(), part.end())), std::string::npos);
}

TEST_F(WorksheetTest, RecordsInTheWrongPlaceAreRefused) {
    struct Case {
        const char* Name;
        TBytes Records;
    };
    const Case cases[] = {
        // Only a chart's substream nests in a sheet.
        {"WorksheetBofInsideTheSheet", Cat({Bof(kSubstreamWorksheet), Eof()})},
        {"SharedFormulaWithoutFormula", Rec(0x04BC, TBytes(10, 0))},
        {"StringWithoutFormula", Cat({Rec(0x0201, Words({0, 0, 15})), Rec(0x0207, TBytes{0, 0, 0})})},
    };
    for (const Case& c : cases) {
        TSST sst;
        TWorkSheet sheet(nullptr, sst);
        try {
            Load(sheet, Cat({Bof(kSubstreamWorksheet), Rec(0x000D, Words({1})), c.Records, Window2(), Eof()}));
            ADD_FAILURE() << c.Name << ": no error";
        } catch (const EEngineError& e) {
            EXPECT_EQ(std::string(e.what()), msg::RecordsInvalid().Text) << c.Name;
        }
    }
}

// Texts of LABEL and RSTRING cells and a formula's text result are read when the cell is asked for; a
// record too short for what it announces is refused at load, so that every cell that loads reads.
TEST_F(WorksheetTest, CellTextsThatRunPastTheirRecordAreRefusedAtLoad) {
    const TBytes head = Words({0, 0, 15});
    const TBytes formulaHead = Cat({head, TBytes{0, 0, 0, 0, 0, 0, 0xFF, 0xFF}, Words({0, 0, 0, 0})});
    struct Case {
        const char* Name;
        TBytes Records;
        const char16_t* Text;  // what the cell reads when the record holds it; null: refused
    };
    const Case cases[] = {
        {"Label", Rec(0x0204, Cat({head, Words({2}), TBytes{0, 'a', 'b'}})), u"ab"},
        {"LabelWithoutLength", Rec(0x0204, Cat({head, TBytes{2}})), nullptr},
        {"LabelPastItsEnd", Rec(0x0204, Cat({head, Words({5}), TBytes{0, 'a', 'b'}})), nullptr},
        {"RString", Rec(0x00D6, Cat({head, Words({2}), TBytes{0, 'a', 'b'}, Words({1, 1, 0})})), u"ab"},
        {"RStringWithoutRunCount", Rec(0x00D6, Cat({head, Words({2}), TBytes{0, 'a', 'b'}})), nullptr},
        {"RStringRunsPastItsEnd", Rec(0x00D6, Cat({head, Words({2}), TBytes{0, 'a', 'b'}, Words({3, 1, 0})})), nullptr},
        {"FormulaText", Cat({Rec(0x0006, formulaHead), Rec(0x0207, Cat({Words({3}), TBytes{0, 'x', 'y', 'z'}}))}), u"xyz"},
        {"FormulaTextPastItsEnd", Cat({Rec(0x0006, formulaHead), Rec(0x0207, Cat({Words({9}), TBytes{0, 'x'}}))}), nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        TSST sst;
        TWorkSheet sheet(nullptr, sst);
        const TBytes substream = Cat({Bof(kSubstreamWorksheet), c.Records, Window2(), Eof()});
        if (!c.Text) {
            ExpectEngineError([&] { Load(sheet, substream); }, msg::ErrorReadingRecord());
            continue;
        }
        Load(sheet, substream);
        TCellValue value;
        TRTFRunList runs;
        ASSERT_TRUE(sheet.Cells().CellList().GetCellValue(0, 0, &runs, value));
        EXPECT_EQ(value.Value.AsString(), c.Text);
    }
}

TEST_F(WorksheetTest, AnEmbeddedChartIsCarriedWholeAfterItsDrawingObject) {
    const TBytes drawing = ChartDrawingObject();
    const TBytes chart = EmbeddedChart();
    TWorkSheet sheet(nullptr, SST);
    Load(sheet, Cat({Bof(kSubstreamWorksheet), Rec(0x0014, TBytes{4, 0, 0, 'P', 'a', 'g', 'e'}),
                        Rec(0x0203, Words({2, 1, 15, 0, 0, 0, 0x3FF0})), drawing, chart, Window2(), Eof()}));

    // The chart's HEADER and cached NUMBER stay the chart's.
    EXPECT_EQ(sheet.GetPageHeader(), u"Page");
    TCellValue value;
    EXPECT_FALSE(sheet.Cells().CellList().GetCellValue(0, 0, nullptr, value));
    EXPECT_TRUE(sheet.Cells().CellList().GetCellValue(2, 1, nullptr, value));

    TBytes bytes;
    const std::vector<TRawRecord> records = Saved(sheet, &bytes);
    const std::string all(bytes.begin(), bytes.end());
    const TBytes together = Cat({drawing, chart});
    EXPECT_NE(all.find(std::string(together.begin(), together.end())), std::string::npos);
    // A copy keeps the chart and the sheet's own header.
    std::unique_ptr<TSheet> copied = sheet.CopyTo();
    auto& copy = dynamic_cast<TWorkSheet&>(*copied);
    EXPECT_EQ(copy.GetPageHeader(), u"Page");
    copy.SetSelected(sheet.GetSelected());
    TBytes copyBytes;
    Saved(copy, &copyBytes);
    EXPECT_EQ(copyBytes, bytes);

    // A chart whose EOF never comes.
    TWorkSheet cut(nullptr, SST);
    ExpectEngineError([&] { Load(cut, Cat({Bof(kSubstreamWorksheet), drawing, Bof(kSubstreamChart), Rec(0x1033)})); },
                      msg::RecordsInvalid());
}

TEST_F(WorksheetTest, APictureOfTheOlderKindStaysWithItsObject) {
    // OBJ of kind picture, then IMDATA with the bitmap, continued; written before WINDOW2, as xlwt does.
    const TBytes object = Rec(0x005D, Cat({Words({1, 0, 0, 0, 8, 1}), TBytes(48, 0)}));
    const TBytes picture = Cat({Rec(0x007F, Cat({Words({9, 1, 40}), TBytes{0, 0}, TBytes(34, 0x5A)})),
                                   Rec(0x003C, TBytes(20, 0xA5))});
    TWorkSheet sheet(nullptr, SST);
    Load(sheet, Cat({Bof(kSubstreamWorksheet), Rec(0x000D, Words({1})), object, picture, Window2(), Eof()}));
    TBytes bytes;
    Saved(sheet, &bytes);
    const TBytes together = Cat({object, picture});
    const std::string all(bytes.begin(), bytes.end());
    EXPECT_NE(all.find(std::string(together.begin(), together.end())), std::string::npos);
}

TEST_F(WorksheetTest, ChangedOutlineLevelsAreCountedIntoGutsOnSave) {
    auto sheet = BlankSheet(SST);
    sheet->Cells().RowList().AddRow(4).SetOptions(3);  // outline level 3
    ASSERT_NE(sheet->Guts(), nullptr);
    Saved(*sheet);
    EXPECT_EQ(sheet->Guts()->GetRowLevels(), 0);  // unchanged until marked
    sheet->Guts()->SetRecalc(true);
    Saved(*sheet);
    EXPECT_EQ(sheet->Guts()->GetRowLevels(), 4);
    EXPECT_EQ(sheet->Guts()->GetColLevels(), 0);
    EXPECT_FALSE(sheet->Guts()->GetRecalc());
}

TEST_F(WorksheetTest, LoadedRowsAreMadeToCoverTheirCells) {
    TWorkSheet sheet(nullptr, SST);
    // Row 0 claims columns up to 300; row 2 has a cell but no ROW record; row 1 a span too narrow.
    Load(sheet, Cat({Bof(kSubstreamWorksheet), Rec(0x0208, Words({0, 0, 300, 255, 0, 0, 0x0100, 15})),
                        Rec(0x0208, Words({1, 0, 1, 255, 0, 0, 0x0100, 15})), Rec(0x0201, Words({1, 7, 15})),
                        Rec(0x0201, Words({2, 3, 15})), Window2(), Eof()}));
    const TRowRecordList& rows = sheet.Cells().RowList();
    EXPECT_EQ(rows.Items(0).GetLastColumnPlusOne(), 256);
    EXPECT_EQ(rows.Items(1).GetLastColumnPlusOne(), 8);
    ASSERT_TRUE(rows.HasRow(2));
    EXPECT_EQ(rows.Items(2).GetLastColumnPlusOne(), 4);
    const std::vector<TRawRecord> records = Saved(sheet);
    for (const TRawRecord& r : records) {
        if (r.Id == 0x0200) {
            // Rows 0..2, columns from 3 (the leftmost cell) to 255.
            EXPECT_EQ(r.Data, (TBytes{0, 0, 0, 0, 3, 0, 0, 0, 3, 0, 0, 1, 0, 0}));
        }
    }
}

// Cells, rows and the records dropped on loading are read without an object each. What follows them in
// odd files is met as their objects would meet it: a continuation goes with them (and is kept), a record that only a formula or a hyperlink may have is refused, and so is a cell
// or row too short for its layout, a run past the last column or data past the end of the stream.
TEST_F(WorksheetTest, CellsAndRowsReadWithoutAnObjectMeetOddRecordsAsTheirObjectsDo) {
    const TBytes mulRK = Rec(0x00BD, Words({0, 1, 15, 0, 0x4008, 15, 0, 0x4010, 2}));  // 3 and 4 at columns 1 and 2
    const TBytes number = Rec(0x0203, Words({0, 5, 15, 0, 0, 0, 0x3FE0}));             // 0.5 at column 5
    const TBytes continuation = Rec(0x003C, Words({15, 0, 0x4014}));
    struct Case {
        const char* Name;
        TBytes Records;
        std::vector<std::pair<int, double>> Row0;  // column and value of every cell of row 0
        std::optional<TEngineMessage> Error;       // none: loads
    };
    const Case cases[] = {
        {"MulRKWithAContinuation", Cat({mulRK, continuation, number}), {{1, 3}, {2, 4}, {5, 0.5}}, {}},
        {"NumberWithContinuations", Cat({number, continuation, continuation, mulRK}), {{1, 3}, {2, 4}, {5, 0.5}}, {}},
        {"IndexWithAContinuation", Cat({Rec(0x020B, TBytes(16, 0)), continuation, mulRK}), {{1, 3}, {2, 4}}, {}},
        {"ShortNumber", Rec(0x0203, TBytes(13, 0)), {}, msg::RecordInvalid(0x0203)},
        {"ShortRK", Cat({mulRK, Rec(0x027E, TBytes(9, 0))}), {}, msg::RecordInvalid(0x027E)},
        {"ShortRow", Rec(0x0208, TBytes(15, 0)), {}, msg::RecordInvalid(0x0208)},
        {"MulRKPastColumn255", Rec(0x00BD, Words({0, 255, 15, 0, 0x4008, 15, 0, 0x4008, 256})), {}, msg::InvalidColumn(256)},
        {"BlankPastColumn255", Rec(0x0201, Words({0, 256, 15})), {}, msg::InvalidColumn(256)},
        {"TableAfterANumber", Cat({number, Rec(0x0236, TBytes(16, 0))}), {}, msg::RecordsInvalid()},
        {"ArrayAfterAMulRK", Cat({mulRK, Rec(0x0221, TBytes(14, 0))}), {}, msg::RecordsInvalid()},
        {"TooltipAfterARow", Cat({Rec(0x0208, Words({0, 0, 1, 255, 0, 0, 0x0100, 15})), Rec(0x0800, TBytes(10, 0))}), {},
         msg::RecordsInvalid()},
        {"StringAfterAnIndex", Cat({Rec(0x020B, TBytes(16, 0)), Rec(0x0207, TBytes{0, 0, 0})}), {}, msg::RecordsInvalid()},
        {"StringPastTheTable", Rec(0x00FD, Words({0, 0, 15, 0, 0})), {}, msg::RecordsInvalid()},
    };
    for (const Case& c : cases)
    for (const TBytes& substream : SubstreamsSplitEverywhere(c.Records)) {
        SCOPED_TRACE(std::string(c.Name) + ", " + std::to_string(substream.size()) + " bytes");
        TSST sst;
        TWorkSheet sheet(nullptr, sst);
        if (c.Error) {
            ExpectEngineError([&] { Load(sheet, substream); }, *c.Error);
            continue;
        }
        Load(sheet, substream);
        // The record after the continuation was read as a record of its own, and the sheet ends as read.
        EXPECT_EQ(Ids(sheet.TailRecords()), (std::vector<std::uint16_t>{0x023E}));
        TCellList& cells = sheet.Cells().CellList();
        ASSERT_EQ(cells[0].Count(), c.Row0.size());
        for (std::size_t i = 0; i < c.Row0.size(); ++i) {
            TCellValue value;
            ASSERT_TRUE(cells.GetCellValue(0, c.Row0[i].first, nullptr, value));
            EXPECT_EQ(value.Value.AsDouble(), c.Row0[i].second);
        }
    }

    // A row keeps its continuation and writes it back.
    TWorkSheet sheet(nullptr, SST);
    const TBytes row = Rec(0x0208, Words({0, 1, 3, 255, 0, 0, 0x0100, 15}));
    Load(sheet, Cat({Bof(kSubstreamWorksheet), row, continuation, mulRK, Window2(), Eof()}));
    ASSERT_NE(sheet.Cells().RowList().Items(0).GetContinue(), nullptr);
    TBytes bytes;
    Saved(sheet, &bytes);
    const TBytes written = Cat({row, continuation});
    EXPECT_NE(std::search(bytes.begin(), bytes.end(), written.begin(), written.end()), bytes.end());

    // A cell whose data runs past the end of the stream (which the container pads to 4,096 bytes).
    const TBytes head = Cat({Bof(kSubstreamWorksheet), mulRK});
    const TBytes cut = Cat({head, Words({0x027E, 0xFFFF}), Words({0, 0, 15})});
    TWorkSheet cutSheet(nullptr, SST);
    ExpectEngineError([&] { Load(cutSheet, cut); },
                      msg::EndOfStream(0xFFFF - (4096 - static_cast<std::int64_t>(head.size()) - 4)));
}

// A cell record longer than its layout (LibreOffice writes BOOLERR with a ninth byte) is written back
// whole, and reads as the cell it is; so is one with a continuation. Edits to its format reach it.
TEST_F(WorksheetTest, CellRecordsLongerThanTheirLayoutKeepTheirBytes) {
    const TBytes boolErr = Rec(0x0205, TBytes{0, 0, 1, 0, 15, 0, 1, 0, 0x5A});           // TRUE at (0, 1)
    const TBytes number = Rec(0x0203, Cat({Words({0, 2, 15, 0, 0, 0, 0x3FE0}), {7, 7}}));  // 0.5 at (0, 2)
    const TBytes rk = Rec(0x027E, Cat({Words({0, 3, 15, 0, 0x4008}), {1}}));              // 3 at (0, 3)
    const TBytes blank = Cat({Rec(0x0201, Words({0, 4, 15})), Rec(0x003C, {9})});          // continued
    for (const TBytes& substream : SubstreamsSplitEverywhere(Cat({boolErr, number, rk, blank}))) {
        SCOPED_TRACE(substream.size());
        TWorkSheet sheet(nullptr, SST);
        Load(sheet, substream);
        TCellList& cells = sheet.Cells().CellList();
        const std::vector<std::pair<int, TVariant>> want{{1, TVariant(true)}, {2, TVariant(0.5)}, {3, TVariant(3.0)},
                                                         {4, TVariant()}};
        for (const auto& [col, value] : want) {
            TCellValue got;
            ASSERT_TRUE(cells.GetCellValue(0, col, nullptr, got)) << col;
            EXPECT_EQ(got.Value, value) << col;
        }
        TBytes bytes;
        Saved(sheet, &bytes);
        const auto holds = [&](const TBytes& aRecord) {
            return std::search(bytes.begin(), bytes.end(), aRecord.begin(), aRecord.end()) != bytes.end();
        };
        for (const TBytes& record : {boolErr, number, rk, blank}) EXPECT_TRUE(holds(record));

        cells.SetFormat(0, 1, 21);
        Saved(sheet, &bytes);
        TBytes changed = boolErr;
        changed[8] = 21;
        EXPECT_TRUE(holds(changed));
    }
}

TEST_F(WorksheetTest, SavingWithoutBofOrEofFails) {
    TWorkSheet sheet(nullptr, SST);
    try {
        WrittenBytes([&](TStream& f) { sheet.SaveToStream(f); });
        FAIL();
    } catch (const EEngineError& e) {
        EXPECT_EQ(std::string(e.what()), msg::SectionNotLoaded().Text);
    }
}

TEST_F(WorksheetTest, ACopyHoldsTheSameRecordsButIsNotSelected) {
    auto sheet = BlankSheet(SST);
    sheet->Cells().CellList().SetCellValue(0, 0, false, nullptr, TCellValue{TVariant(u"shared"), -1, false});
    sheet->Cells().CellList().SetCellValue(1, 2, false, nullptr, TCellValue{TVariant(2.5), 20, false});
    sheet->MergeCells(4, 0, 5, 3);
    std::unique_ptr<TSheet> copied = sheet->CopyTo();
    auto* copy = dynamic_cast<TWorkSheet*>(copied.get());
    ASSERT_NE(copy, nullptr);
    EXPECT_TRUE(sheet->GetSelected());
    EXPECT_FALSE(copy->GetSelected());
    EXPECT_EQ(SST.GetRefs(SST.GetEntryAt(0)), 2u);

    copy->SetSelected(true);
    SST.FixRefs();
    TBytes original, duplicate;
    Saved(*sheet, &original);
    Saved(*copy, &duplicate);
    EXPECT_EQ(original, duplicate);
}

}  // namespace
}  // namespace kalo::xls
