/*
 * Checks how BIFF8 records travel from bytes to objects and back. Most stream tests build bytes
 * with Rec and Cat, wrap them in a TStreamOver, pull records through a TRecordReader and compare
 * what Save writes with the input. The reader always stands one header ahead, so Next tells what
 * is coming before ReadRecord takes it. Other tests build records directly to pin down continue
 * chains, the cursor that walks them, the factory's choice of class, and the size and sort
 * bookkeeping of the record lists.
 */
#include <gtest/gtest.h>

#include <typeindex>

#include "base/engine_messages.h"
#include "base/little_endian.h"
#include "record_bytes.h"
#include "xls/records/base_record_list.h"
#include "xls/records/base_section.h"
#include "xls/records/carried_records.h"
#include "xls/records/col_info.h"
#include "xls/records/font_records.h"
#include "xls/records/format_records.h"
#include "xls/records/globals_records.h"
#include "xls/records/palette_record.h"
#include "xls/records/sst.h"
#include "xls/records/string_cell_records.h"
#include "xls/records/xf_records.h"
#include "xls/records/record_cursor.h"
#include "xls/records/record_factory.h"
#include "xls/records/record_reader.h"
#include "xls/records/record_ids.h"

namespace kalo::xls {
namespace {

using namespace testing;

// Reads records up to and including the first EOF, as a section's loading loop does.
std::vector<std::unique_ptr<TBaseRecord>> ReadAll(TStream& aFile) {
    std::vector<std::unique_ptr<TBaseRecord>> records;
    TRecordReader reader(aFile);
    // An id of zero is the container's padding after the last record, so a stream without an EOF
    // still ends the loop.
    while (reader.Next().Id != 0) {
        records.push_back(reader.ReadRecord());
        // The check follows the push, so the EOF is part of the result and counts in the sizes the
        // tests expect.
        if (records.back()->GetId() == kIdEOF) break;
    }
    return records;
}

// Only the head of each continue chain is in the list; saving it must write its continuations and
// companions too.
TBytes SaveAll(std::vector<std::unique_ptr<TBaseRecord>>& aRecords) {
    return WrittenBytes([&](TStream& f) {
        for (auto& r : aRecords) r->Save(f);
    });
}

const TBytes kBof8 = {0x00, 0x06, 0x10, 0x00, 0x38, 0x13, 0xcd, 0x07, 0xc1, 0xc0, 0, 0, 6, 3, 0, 0};

// The reader folds CONTINUE records into the record before them, so four records in the stream
// become two objects, the second being the EOF.
TEST(RecordStream, RecordWithTwoContinuesIsWrittenBackAsTheSameThreeRecords) {
    const TBytes input = Cat({Rec(0x00EB, Counting(8224)), Rec(kIdContinue, Counting(8224, 7)),
                              Rec(kIdContinue, Counting(100, 3)), Rec(kIdEOF, {})});
    TStreamOver stream(input);
    auto records = ReadAll(stream.Stream());

    ASSERT_EQ(records.size(), 2u);
    const TBaseRecord& first = *records[0];
    ASSERT_NE(first.GetContinue(), nullptr);
    ASSERT_NE(first.GetContinue()->GetContinue(), nullptr);
    EXPECT_EQ(first.GetContinue()->GetContinue()->GetContinue(), nullptr);
    // TotalSize covers the whole chain with a four-byte header per link: 8224 + 4 twice, then 100
    // + 4.
    EXPECT_EQ(first.TotalSize(), 8228 + 8228 + 104);
    EXPECT_EQ(first.TotalSizeNoHeaders(), 8224 + 8224 + 100);
    EXPECT_BYTES_EQ(SaveAll(records), input);

    // A copy carries its own chain.
    auto copy = TBaseRecord::CopyTo(&first);
    // The original goes before the copy is saved, so a copy still leaning on the original's
    // continuations could not pass unnoticed by design of the order.
    records[0].reset();
    std::vector<std::unique_ptr<TBaseRecord>> copied;
    copied.push_back(std::move(copy));
    copied.push_back(std::move(records[1]));
    EXPECT_BYTES_EQ(SaveAll(copied), input);
}

TEST(RecordStream, EmptyAndUnknownRecordsAreCarriedUnchanged) {
    const TBytes input = Cat({Rec(0x01AF, {1, 2}), Rec(0x00E2, {}), Rec(0x7777, Counting(33)), Rec(kIdEOF, {})});
    TStreamOver stream(input);
    auto records = ReadAll(stream.Stream());
    ASSERT_EQ(records.size(), 4u);
    const TBaseRecord& first = *records[0];
    // typeid demands the exact class; a dynamic_cast would also accept a derived one.
    EXPECT_EQ(typeid(first), typeid(TBaseRecord));
    EXPECT_EQ(records[1]->GetDataSize(), 0u);
    // A record without data still takes its four header bytes.
    EXPECT_EQ(records[1]->TotalSize(), 4);
    EXPECT_BYTES_EQ(SaveAll(records), input);
}

TEST(RecordStream, ATailTooShortForAHeaderEndsTheStreamLikeAnEof) {
    // Streams shorter than 4096 bytes are padded by the container, so the tail test needs a long one.
    for (std::size_t tail = 1; tail <= 3; ++tail) {
        // The two records take 4100 + 6 bytes, beyond the 4096 limit, so the one to three bytes
        // added next really are the last ones in the stream.
        TBytes input = Cat({Rec(0x1234, Counting(4096)), Rec(0x0042, {0xb0, 0x04})});
        input.insert(input.end(), tail, 0xAB);
        TStreamOver stream(input);
        TRecordReader reader(stream.Stream());
        reader.ReadRecord();
        auto last = reader.ReadRecord();
        EXPECT_EQ(last->GetId(), 0x0042);
        // The reader makes up this EOF with size 0 as soon as the last whole record is read; the
        // stray bytes are not reported as an error.
        EXPECT_EQ(reader.Next().Id, kIdEOF) << tail;
        EXPECT_EQ(reader.Next().Size, 0) << tail;
    }
}

// Companions reach their record in two ways: the reader itself attaches an ARRAY or a tooltip,
// while a STRING comes out as a record of its own and must be handed over by the caller.
TEST(RecordStream, FormulaAndHyperlinkKeepTheirCompanionsAndWriteThemAfterThemselves) {
    const TBytes formula = Rec(kIdFormula, Counting(22));
    const TBytes array = Rec(kIdArray, Counting(14, 50));
    const TBytes link = Rec(kIdHLink, Counting(30, 9));
    const TBytes tip = Rec(kIdHLinkTooltip, Counting(12, 1));
    const TBytes input = Cat({formula, array, Rec(kIdString, {1, 0, 0, 'x'}), link, tip, Rec(kIdEOF, {})});
    TStreamOver stream(input);
    TRecordReader reader(stream.Stream());

    auto f = reader.ReadRecord();
    auto* asFormula = dynamic_cast<TFormulaRecord*>(f.get());
    ASSERT_NE(asFormula, nullptr);
    ASSERT_NE(asFormula->GetArrayRecord(), nullptr);
    EXPECT_EQ(reader.Next().Id, kIdString);  // left for the sheet, which hands it to the formula
    auto s = reader.ReadRecord();
    EXPECT_EQ(s->TotalSize(), 0);  // written by its formula, not by itself
    // From here the formula owns the string and writes it after its array, which gives the order
    // compared at the end.
    asFormula->SetStringRecord(std::move(s));

    auto l = reader.ReadRecord();
    auto* asLink = dynamic_cast<THLinkRecord*>(l.get());
    ASSERT_NE(asLink, nullptr);
    ASSERT_NE(asLink->GetScreenTip(), nullptr);
    // The tooltip was taken together with its link, so the header now waiting is already the EOF.
    EXPECT_EQ(reader.Next().Id, kIdEOF);

    std::vector<std::unique_ptr<TBaseRecord>> records;
    records.push_back(std::move(f));
    records.push_back(std::move(l));
    // Two objects write five records. The EOF is absent because it was never read into the list.
    EXPECT_BYTES_EQ(SaveAll(records), Cat({formula, array, Rec(kIdString, {1, 0, 0, 'x'}), link, tip}));
}

// The link must be remembered as the tooltip's host while its continuation is read, and saving
// must put the continuation before the tooltip.
TEST(RecordStream, ACompanionAfterAContinueChainStaysWithItsRecord) {
    const TBytes link = Cat({Rec(kIdHLink, Counting(30, 9)), Rec(kIdContinue, Counting(6, 2))});
    const TBytes tip = Rec(kIdHLinkTooltip, Counting(12, 1));
    const TBytes input = Cat({link, tip, Rec(kIdEOF, {})});
    TStreamOver stream(input);
    auto records = ReadAll(stream.Stream());
    ASSERT_EQ(records.size(), 2u);
    const auto* asLink = dynamic_cast<const THLinkRecord*>(records[0].get());
    ASSERT_NE(asLink, nullptr);
    ASSERT_NE(asLink->GetScreenTip(), nullptr);
    ASSERT_NE(asLink->GetContinue(), nullptr);
    EXPECT_BYTES_EQ(SaveAll(records), input);
}

// The reader takes records from a chunk it reads ahead: records of many sizes, across the chunk's ends
// (one larger than a chunk), read as objects or in place, hold the bytes they were written with, the
// reader stands after each next header, and the source is left there when the reader goes.
TEST(RecordReader, ReadsRecordsOfEverySizeAcrossItsChunks) {
    // The sizes include an empty record and one nine bytes larger than the chunk, so data has to
    // be joined across chunk ends and the read-ahead cannot hold every record whole.
    const std::size_t sizes[] = {4, 1, 4000, 4200, TRecordReader::kChunkSize + 9, 0, 14, 8180, 3, 8188, 2};
    std::vector<TBytes> data;
    TBytes input;
    for (std::size_t i = 0; i < std::size(sizes); ++i) {
        // Each record starts counting at a different value, i * 7, so bytes taken from a neighbour
        // or a shifted position show up.
        data.push_back(Counting(sizes[i], static_cast<std::uint8_t>(i * 7)));
        input = Cat({input, Rec(static_cast<std::uint16_t>(0x7000 + i), data.back())});
    }
    input = Cat({input, Rec(kIdEOF, {})});
    for (const bool inPlace : {false, true}) {
        SCOPED_TRACE(inPlace);
        TStreamOver stream(input);
        // This is where the reader should stand: behind the first header, before its data.
        std::int64_t at = kRecordHeaderSize;
        {
            // The reader lives in its own block because its destructor sets the source's position,
            // which is checked after the block.
            TRecordReader reader(stream.Stream());
            for (std::size_t i = 0; i < std::size(sizes); ++i) {
                SCOPED_TRACE(i);
                EXPECT_EQ(reader.Next().Id, 0x7000 + i);
                EXPECT_EQ(reader.Next().Size, sizes[i]);
                EXPECT_EQ(reader.Position(), at);
                EXPECT_FALSE(reader.EndsWithin(3));
                std::unique_ptr<TBaseRecord> record;
                // A true result means the bytes are in Data(). On false the call may already have
                // delivered a finished record, so ReadRecord is due only while record is empty;
                // otherwise it would take the following one.
                if (inPlace && reader.ReadRecordData(0, record)) {
                    EXPECT_EQ(TBytes(reader.Data().begin(), reader.Data().end()), data[i]);
                } else {
                    if (!record) record = reader.ReadRecord();
                    EXPECT_EQ(record->GetData(), data[i]);
                }
                // Adding the data and the next header moves from 4 to 12 after the first record of
                // 4 bytes.
                at += static_cast<std::int64_t>(sizes[i] + kRecordHeaderSize);
            }
            EXPECT_EQ(reader.Next().Id, kIdEOF);
            EXPECT_EQ(reader.Position(), at);
        }
        // The source must stand behind the EOF's header, not at the end of the chunk read ahead.
        EXPECT_EQ(stream.Stream().Position(), at);
    }
}

// One malformed stream with the error it must raise. Name becomes part of the test's name, so it
// has to be unique and made of letters and digits.
struct TBadStream {
    const char* Name;
    TBytes Bytes;
    TEngineMessage Message;
};

class BadStreams : public ::testing::TestWithParam<TBadStream> {};

// The reader is created inside the lambda through ReadAll, so an error counts whether it comes
// from opening or from a later record.
TEST_P(BadStreams, FailWithTheEnginesMessage) {
    TStreamOver stream(GetParam().Bytes);
    ExpectEngineError([&] { ReadAll(stream.Stream()); }, GetParam().Message);
}

// The cases cover protected files, wrong or short BOFs, cells shorter than row, column and format,
// and companions without a fitting host. In the last case the first record fills 4096 bytes, which
// rules out padding; the next header announces 10 bytes, 4 follow, and the message names the
// missing 6.
INSTANTIATE_TEST_SUITE_P(
    RecordStream, BadStreams,
    ::testing::Values(
        TBadStream{"Encrypted", Rec(kIdFilePass, Counting(54)), msg::PasswordProtected()},
        TBadStream{"ShortCell", Rec(kIdFormula, {0, 0, 1}), msg::RecordInvalid(0x6)},
        TBadStream{"CellWithoutFormat", Rec(kIdFormula, {0, 0, 1, 0}), msg::RecordInvalid(0x6)},
        TBadStream{"Biff5", Rec(kIdBOF, {0x00, 0x05, 0x05, 0x00}), msg::InvalidExcelVersion()},
        TBadStream{"EmptyBof", Rec(kIdBOF, {}), msg::InvalidExcelVersion()},
        TBadStream{"BofWithoutType", Rec(kIdBOF, {0x00, 0x06}), msg::RecordsInvalid()},
        TBadStream{"TableAfterNumber", Cat({Rec(0x0203, Counting(14)), Rec(kIdTable, Counting(16))}),
                   msg::RecordsInvalid()},
        TBadStream{"ArrayAfterLabel", Cat({Rec(0x00FD, Counting(10)), Rec(kIdArray, Counting(16))}),
                   msg::RecordsInvalid()},
        TBadStream{"TooltipWithoutLink", Cat({Rec(0x0203, Counting(14)), Rec(kIdHLinkTooltip, Counting(10))}),
                   msg::RecordsInvalid()},
        TBadStream{"StringAfterNumber", Cat({Rec(0x0203, Counting(14)), Rec(kIdString, {0, 0, 0})}),
                   msg::RecordsInvalid()},
        TBadStream{"TooltipAfterAContinuedRecord",
                   Cat({Rec(0x00FC, Counting(8)), Rec(kIdContinue, Counting(4)), Rec(kIdHLinkTooltip, Counting(10))}),
                   msg::RecordsInvalid()},
        TBadStream{"StringAfterAContinuedRecord",
                   Cat({Rec(0x7777, Counting(8)), Rec(kIdContinue, Counting(4)), Rec(kIdString, {0, 0, 0})}),
                   msg::RecordsInvalid()},
        TBadStream{"DataPastTheStreamEnd", Cat({Rec(0x1234, Counting(4092)), TBytes{0x42, 0, 10, 0, 1, 2, 3, 4}}),
                   msg::EndOfStream(6)}),
    [](const auto& info) { return std::string(info.param.Name); });

// Each id is created with the same 40 data bytes, checked for its exact class, then saved and
// compared. Ids that share a class, such as the two for external names, must each be written back
// under their own id.
TEST(RecordFactory, EveryIdGetsItsClassAndEveryClassWritesWhatItAnnounces) {
    struct TEntry {
        std::uint16_t Id;
        std::type_index Class;
    };
    const std::vector<TEntry> table = {
        {kIdFormula, typeid(TFormulaRecord)}, {kIdEOF, typeid(TEOFRecord)}, {kIdPrecision, typeid(TFlagRecord)},
        {kIdExternSheet, typeid(TExternSheetRecord)}, {kIdName, typeid(TNameRecord)},
        {kIdDateMode, typeid(TFlagRecord)}, {kIdExternName, typeid(TExternNameRecord)},
        {kIdExternName2, typeid(TExternNameRecord)}, {kIdFont, typeid(TFontRecord)},
        {kIdContinue, typeid(TContinueRecord)}, {kIdWindow1, typeid(TWindow1Record)},
        {kIdXct, typeid(TIgnoreRecord)}, {kIdCrn, typeid(TIgnoreRecord)}, {kIdTemplate, typeid(TTemplateRecord)},
        {kIdColInfo, typeid(TColInfoRecord)}, {kIdBoundSheet, typeid(TBoundSheetRecord)},
        {kIdPalette, typeid(TPaletteRecord)}, {kIdObProj, typeid(TObProjRecord)}, {kIdRString, typeid(TRStringRecord)},
        {kIdDBCell, typeid(TIgnoreRecord)}, {kIdMsoDrawingSelection, typeid(TIgnoreRecord)},
        {kIdExtSST, typeid(TIgnoreRecord)}, {kIdTabId, typeid(TIgnoreRecord)}, {kIdRecalcId, typeid(TIgnoreRecord)},
        {kIdIndex, typeid(TIgnoreRecord)}, {kIdChartFontX, typeid(TIgnoreRecord)}, {kIdBookBool, typeid(TFlagRecord)},
        {kIdXF, typeid(TXFRecord)}, {kIdMsoDrawingGroup, typeid(TDrawingGroupRecord)}, {kIdSST, typeid(TSSTRecord)},
        {kIdLabelSST, typeid(TLabelSSTRecord)}, {kIdSupBook, typeid(TSupBookRecord)}, {kIdHLink, typeid(THLinkRecord)},
        {kIdCodeName, typeid(TCodeNameRecord)}, {kIdLabel, typeid(TLabelRecord)}, {kIdString, typeid(TStringRecord)},
        {kIdArray, typeid(TArrayRecord)}, {kIdTable, typeid(TTableRecord)}, {kIdStyle, typeid(TStyleRecord)},
        {kIdFormat, typeid(TFormatRecord)}, {kIdShrFmla, typeid(TShrFmlaRecord)}, {kIdBOF, typeid(TBOFRecord)},
        {0x01AF, typeid(TBaseRecord)}, {kIdNote, typeid(TBaseRecord)}, {kIdChartBegin, typeid(TBaseRecord)},
    };
    for (const TEntry& e : table) {
        TBytes data(40, 0);
        // The version is little-endian, so 6 in the second byte reads as 0x0600; the BOF class
        // refuses other versions, as the Biff5 case shows.
        if (e.Id == kIdBOF) data[1] = 0x06;  // BIFF8
        data[4] = 0x01;  // a WINDOW1 that needs no mending
        data[6] = 0x01;
        std::unique_ptr<TBaseRecord> record = CreateRecord(e.Id, data);
        const TBaseRecord& made = *record;
        EXPECT_EQ(std::type_index(typeid(made)), e.Class) << std::hex << e.Id;
        const TBytes written = WrittenBytes([&](TStream& f) { record->Save(f); });
        // Ignored records are dropped on saving, and a string is left to its formula, so both must
        // write nothing at all.
        const bool writesNothing = e.Class == typeid(TIgnoreRecord) || e.Class == typeid(TStringRecord);
        EXPECT_BYTES_EQ(written, writesNothing ? TBytes{} : Rec(e.Id, data));
    }
}

// A record accepts one direct continuation. A longer chain grows by calling AddContinue on its
// last link, and a second call on the same record is an error.
TEST(RecordStream, ContinueChainIsBuiltLinkByLink) {
    TBaseRecord record(0x00EB, {1});
    record.AddContinue(std::make_unique<TContinueRecord>(TBytes{2}));
    ExpectEngineError([&] { record.AddContinue(std::make_unique<TContinueRecord>(TBytes{3})); },
                      msg::MoreThanOneContinue());
}

// The chain holds 3 + 2 + 3 bytes and the cursor treats them as one run, moving to the next link
// when one is used up.
TEST(RecordStream, ACursorFollowsTheChainAndStopsAtItsEnd) {
    TBaseRecord record(0x00EB, {1, 2, 3});
    record.AddContinue(std::make_unique<TContinueRecord>(TBytes{4, 5}));
    record.GetContinue()->AddContinue(std::make_unique<TContinueRecord>(TBytes{6, 7, 8}));

    // Starting at offset 1 leaves 7 of the 8 bytes.
    TRecordCursor at(record, 1);
    EXPECT_EQ(at.BytesLeft(), 7);
    TBytes got(5);
    at.Read(got.size(), got.data());
    EXPECT_EQ(got, (TBytes{2, 3, 4, 5, 6}));
    // Five bytes are 2, 3 from the record, 4, 5 from the first continuation and 6 from the second,
    // so the cursor rests in the last link at position 1.
    EXPECT_EQ(at.Record(), record.GetContinue()->GetContinue());
    EXPECT_EQ(at.Pos(), 1u);
    EXPECT_EQ(at.BytesLeft(), 2);

    at.Skip(2);  // skipping reaches the very end
    EXPECT_EQ(at.BytesLeft(), 0);
    ExpectEngineError([&] { at.Skip(1); }, msg::ErrorReadingRecord());
    // Offset 4 lies past the record's own 3 bytes. Such a cursor does not run on into the
    // continuations: it has nothing left, and moving it fails.
    TRecordCursor past(record, 4);
    EXPECT_EQ(past.BytesLeft(), 0);
    ExpectEngineError([&] { past.Skip(1); }, msg::ErrorReadingRecord());
}

TEST(RecordStream, ACursorsStringSwitchesWidthAtEachContinuation) {
    // "ab" 8-bit, then a continuation announcing 16-bit for "\u0100c", then 8-bit "d" again.
    TBaseRecord record(0x00FC, {'a', 'b'});
    // The first byte of a continuation is the width flag, not text. Here 1 announces two bytes per
    // character, so 0x00, 0x01 make one character.
    record.AddContinue(std::make_unique<TContinueRecord>(TBytes{1, 0x00, 0x01, 'c', 0}));
    record.GetContinue()->AddContinue(std::make_unique<TContinueRecord>(TBytes{0, 'd'}));

    TRecordCursor at(record);
    bool wide = false;
    std::u16string text;
    // The count is in characters, over all parts: two, then two, then one. The flag bytes are not
    // counted.
    at.ReadString(5, wide, text);
    EXPECT_EQ(text, u"ab\u0100cd");
    // The flag stays true although the last part is 8-bit, so it tells that wide text was met, not
    // the width at the end.
    EXPECT_TRUE(wide);

    TRecordCursor again(record);
    // The flag is also the starting width and was left true; without the reset, 'a' and 'b' would
    // be read as a single character.
    wide = false;
    ExpectEngineError([&] { again.ReadString(6, wide, text); }, msg::ErrorReadingRecord());
}

// The list keeps a running total, so each change to its records must reach that total.
TEST(RecordList, KeepsTheSumOfItsRecordSizes) {
    TBaseRecordList list;
    EXPECT_EQ(list.GetTotalSize(), 0);
    list.Add(std::make_unique<TBaseRecord>(0x0042, Counting(10)));
    list.Add(std::make_unique<TBaseRecord>(0x0043, Counting(16)));
    // A null entry adds no size but keeps its place, which is why the copy below counts two
    // entries.
    list.Add(nullptr);
    EXPECT_EQ(list.GetTotalSize(), 14 + 20);
    list.Delete(0);
    EXPECT_EQ(list.GetTotalSize(), 20);

    // A resize inside the list is reported by its owner.
    const std::int64_t before = list[0]->TotalSize();
    list[0]->SetData(Counting(2));
    // The list cannot see SetData on a record it holds. The record shrank from 20 to 6 bytes, so
    // the owner reports -14.
    list.AdaptSize(list[0]->TotalSize() - before);
    EXPECT_EQ(list.GetTotalSize(), 6);

    TBaseRecordList copy;
    copy.CopyFrom(&list);
    // Copying from null adds nothing and leaves the earlier entries in place.
    copy.CopyFrom(nullptr);
    EXPECT_EQ(copy.Count(), 2u);
    EXPECT_EQ(copy.GetTotalSize(), 6);
    list.Clear();
    EXPECT_EQ(list.GetTotalSize(), 0);
}

TEST(RecordList, SubListIsWrittenInPlaceAndCannotBeCopied) {
    // The sublist is declared before the list that refers to it, so it is destroyed after it.
    TBaseRecordList fonts;
    fonts.Add(std::make_unique<TBaseRecord>(kIdFont, Counting(3)));
    TBaseRecordList misc;
    misc.Add(std::make_unique<TBaseRecord>(0x0042, TBytes{1, 2}));
    misc.Add(TSubListRecord::CreateAndAssign(fonts));
    misc.Add(std::make_unique<TBaseRecord>(0x0043, TBytes{}));
    // The sublist's record counts as zero here, leaving 6 + 4, although its 7 bytes are written as
    // well. Whoever needs the full size must add the total of fonts.
    EXPECT_EQ(misc.GetTotalSize(), 6 + 4);

    const TBytes written = WrittenBytes([&](TStream& f) { misc.SaveToStream(f); });
    EXPECT_BYTES_EQ(written, Cat({Rec(0x0042, {1, 2}), Rec(kIdFont, Counting(3)), Rec(0x0043, {})}));
    // Copying is refused with an error, so a list that holds a sublist cannot be duplicated entry
    // by entry.
    ExpectEngineError([&] { TBaseRecord::CopyTo(misc[1]); }, msg::SublistNotCopied());
}

TEST(RecordList, SizeRuleViolationNamesTheClass) {
    // A record class that announces a size it does not write.
    class TLyingRecord : public TBaseRecord {
    public:
        using TBaseRecord::TBaseRecord;
        // Two data bytes and a header make 6 bytes written, against the 99 announced here.
        std::int64_t TotalSize() const override { return 99; }
    };
    TBaseRecordList list;
    list.Add(std::make_unique<TLyingRecord>(0x0042, Counting(2)));
    try {
        WrittenBytes([&](TStream& f) { list.SaveToStream(f); });
        // Reaching this line means SaveToStream let the mismatch through.
        ADD_FAILURE() << "no error";
    } catch (const EEngineError& e) {
        // The message is searched for its parts, so the text around the class name and the sizes
        // may vary.
        EXPECT_NE(std::string(e.what()).find("TLyingRecord"), std::string::npos) << e.what();
        EXPECT_NE(std::string(e.what()).find("wrote 6 bytes but announced 99"), std::string::npos) << e.what();
    }
}

// Makes the smallest cell record, 6 bytes, in row 0 with the column at offset 2 and format 0.
std::unique_ptr<TBaseRowColRecord> Cell(std::uint16_t aColumn) {
    TBytes data(6, 0);
    put_u16(data.data(), 2, aColumn);
    return std::make_unique<TBaseRowColRecord>(0x0201, data);
}

// Add leaves the list unsorted, and Find sorts it before searching, so positions taken before a
// Find may no longer hold after it.
TEST(RowColList, FindSortsByColumnAndGivesTheInsertionPoint) {
    TBaseRowColRecordList list;
    list.Add(Cell(7));
    list.Add(Cell(1));
    list.Add(Cell(3));
    EXPECT_FALSE(list.GetSorted());

    // The odd start value shows whether Find sets the index even when it finds nothing.
    std::size_t index = 99;
    EXPECT_FALSE(list.Find(5, index));
    // Sorted, the columns are 1, 3, 7, so 5 belongs at index 2. A miss gives the place to insert,
    // which may equal the count, as for column 8 below.
    EXPECT_EQ(index, 2u);
    EXPECT_TRUE(list.GetSorted());
    EXPECT_TRUE(list.Find(3, index));
    EXPECT_EQ(index, 1u);
    EXPECT_FALSE(list.Find(0, index));
    EXPECT_EQ(index, 0u);
    EXPECT_FALSE(list.Find(8, index));
    EXPECT_EQ(index, 3u);

    list.Insert(2, Cell(5));  // where Find said: the list stays sorted
    EXPECT_TRUE(list.GetSorted());
    // Add appends without comparing, giving 1, 3, 5, 7, 4; the next Find sorts again and meets 4
    // at index 2.
    list.Add(Cell(4));
    EXPECT_FALSE(list.GetSorted());
    EXPECT_TRUE(list.Find(4, index));
    EXPECT_EQ(index, 2u);
}

TEST(RowColList, RangeSaveWritesOnlyTheRecordsInside) {
    TBaseRowColRecordList list;
    for (std::uint16_t c : {0, 2, 4}) list.Add(Cell(c));
    // The range covers row 0 and columns 1 to 3, so of columns 0, 2 and 4 only the middle one is
    // inside.
    const TXlsCellRange range{0, 1, 0, 3};
    // One cell is 4 header and 6 data bytes. This size has to agree with what SaveRangeToStream
    // writes for the same range.
    EXPECT_EQ(list.TotalRangeSize(range, false), 10);
    const TBytes written = WrittenBytes([&](TStream& f) { list.SaveRangeToStream(f, range); });
    EXPECT_BYTES_EQ(written, Rec(0x0201, {0, 0, 2, 0, 0, 0}));
}

}  // namespace
}  // namespace kalo::xls
