/*
 * Checks how the workbook's globals substream is loaded into typed lists, edited and written back.
 * Tests start from the template's globals or from small substreams put together from raw records,
 * change sheets, palette, formats or references, then save and compare the record ids and data.
 * Saving groups what loading may have found scattered: fonts, number formats and cell formats go
 * where their placeholders stand, while sheet entries, a rebuilt SST and EXTSST and the EOF go
 * last. SaveGlobals compares the bytes with the announced size, so most tests also check that
 * edits keep the two in step. A load needs the BOF read first, and a save needs globals that were
 * loaded.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "base/engine_messages.h"
#include "base/little_endian.h"
#include "kalo/utf_text.h"
#include "record_bytes.h"
#include "xls/records/record_reader.h"
#include "xls/records/record_ids.h"
#include "xls/records/workbook_globals.h"

namespace kalo::xls {
namespace {

using namespace testing;

// Bytes from the template's BOF up to and including the globals' EOF. Tests cut the stream here to
// leave the sheet's records out.
constexpr std::size_t kTemplateGlobalsSize = 1441;

// Loads the globals substream at the start of aBytes.
void LoadGlobals(TWorkbookGlobals& aGlobals, const TBytes& aBytes) {
    TStreamOver stream(aBytes);
    TRecordReader reader(stream.Stream());
    auto first = reader.ReadRecord();
    // The BOF is read here because LoadFromStream takes it as an argument and goes on with the
    // record after it. The cast comes before the release, so a first record of another class is
    // still owned by first when the ASSERT returns.
    auto* bof = dynamic_cast<TBOFRecord*>(first.get());
    ASSERT_NE(bof, nullptr);
    first.release();
    aGlobals.LoadFromStream(reader, std::unique_ptr<TBOFRecord>(bof), aGlobals.GetSST());
}

TBytes SaveGlobals(TWorkbookGlobals& aGlobals) {
    const TBytes bytes = WrittenBytes([&](TStream& f) { aGlobals.SaveToStream(f); });
    // An EXPECT rather than an ASSERT, because the function has to return the bytes in either
    // case. The size is asked for after the save; tests that need it from before the save ask for
    // themselves.
    EXPECT_EQ(static_cast<std::int64_t>(bytes.size()), aGlobals.TotalSize());
    return bytes;
}

// Each test gets its own freshly loaded globals, so sheets, names and palettes changed in one do
// not reach another.
class TemplateGlobals : public ::testing::Test {
protected:
    void SetUp() override { LoadGlobals(Globals, TemplateWorkbookStream()); }
    TWorkbookGlobals Globals;
};

TEST_F(TemplateGlobals, LoadIntoTheTypedListsWithThreePlaceholders) {
    EXPECT_EQ(Globals.GetFonts().Count(), 4u);
    EXPECT_EQ(Globals.GetFormats().Count(), 8u);
    EXPECT_EQ(Globals.GetXF().Count(), 21u);
    ASSERT_EQ(Globals.SheetCount(), 1u);
    EXPECT_EQ(Globals.GetSheetName(0), u"Sheet1");
    EXPECT_EQ(Globals.GetSST().Count(), 0u);
    EXPECT_EQ(Globals.GetReferences().SupBookCount(), 0u);
    EXPECT_FALSE(Globals.GetHasMacro());
    // The template has no PALETTE record; colours then come from the default palette.
    EXPECT_EQ(Globals.GetPalette(), nullptr);

    std::vector<std::uint16_t> ids;
    const TBaseRecordList& misc = Globals.GetMiscRecords();
    for (std::size_t i = 0; i < misc.Count(); ++i) ids.push_back(misc[i]->GetId());
    // INTERFACEHDR .. BOOKBOOL without TABID, the font, format and XF placeholders (id 0), six STYLE,
    // USESELFS, COUNTRY, BOOKEXT.
    EXPECT_EQ(ids, (std::vector<std::uint16_t>{0x00E1, 0x00C1, 0x00E2, 0x005C, 0x0042, 0x0161, 0x01C0, 0x009C,
                                               0x0019, 0x0012, 0x0013, 0x01AF, 0x01BC, 0x003D, 0x0040, 0x008D,
                                               0x0022, 0x000E, 0x01B7, 0x00DA, 0, 0, 0, 0x0293, 0x0293, 0x0293,
                                               0x0293, 0x0293, 0x0293, 0x0160, 0x008C, 0x0863}));
    // The placeholders refer to the lists themselves, not to copies. Whatever is added to a list
    // later is therefore written at its placeholder's position.
    EXPECT_EQ(&static_cast<TSubListRecord*>(misc[20])->GetSubList(), &Globals.GetFonts());
    EXPECT_EQ(&static_cast<TSubListRecord*>(misc[21])->GetSubList(), &Globals.GetFormats());
    EXPECT_EQ(&static_cast<TSubListRecord*>(misc[22])->GetSubList(), &Globals.GetXF());
    EXPECT_EQ(Globals.GetPaletteIndex(), 28u);  // the sixth STYLE record
    EXPECT_EQ(Globals.GetActiveSheet(), 0);
    EXPECT_FALSE(Globals.GetIs1904());
    EXPECT_TRUE(Globals.GetPrecisionAsDisplayed());  // the record's flag is "full precision", read as stored
}

TEST_F(TemplateGlobals, AreWrittenBackInOrderWithoutTheDroppedRecords) {
    // Everything in template order, except that the sheet entry, the rebuilt SST and EXTSST and the EOF
    // come after the other records, and TABID and RECALCID are gone.
    const TBytes stream = TemplateWorkbookStream();
    // The records are sorted into two groups in one pass, each keeping the template's order, and
    // joined afterwards.
    std::vector<TRawRecord> expected;
    std::vector<TRawRecord> last;
    for (TRawRecord& r : SplitRecords(TBytes(stream.begin(), stream.begin() + kTemplateGlobalsSize))) {
        if (r.Id == kIdTabId || r.Id == kIdRecalcId) continue;
        // The first 4 bytes of a sheet entry are the stream position of its sheet. Without TABID
        // and RECALCID the globals shrink from 1441 to 1423 bytes, and the sheet would follow
        // directly behind them.
        if (r.Id == kIdBoundSheet) put_u32(r.Data.data(), 0, 1423);
        const bool atEnd = r.Id == kIdBoundSheet || r.Id == kIdSST || r.Id == kIdExtSST || r.Id == kIdEOF;
        (atEnd ? last : expected).push_back(r);
    }
    expected.insert(expected.end(), last.begin(), last.end());
    // Saving the globals alone does not work out where a sheet will start, so the test sets the
    // position it expects to find.
    Globals.SheetSetOffset(0, 1423);

    EXPECT_EQ(Globals.TotalSize(), 1423);
    const auto written = SplitRecords(SaveGlobals(Globals));
    // The loop below indexes both lists by the same number, so differing ids have to end the test
    // here.
    ASSERT_EQ(::testing::PrintToString(Ids(written)), ::testing::PrintToString(Ids(expected)));
    for (std::size_t i = 0; i < expected.size(); ++i)
        EXPECT_EQ(written[i].Data, expected[i].Data) << "record " << i << " id " << expected[i].Id;
}

TEST_F(TemplateGlobals, PaletteIsCreatedOnceBeforeTheLastStyle) {
    // Without a palette the default colours are answered, and reading them creates no record.
    EXPECT_EQ(Globals.GetColorPalette(0), 0x000000u);
    EXPECT_EQ(Globals.GetColorPalette(1), 0xFFFFFFu);
    ExpectEngineError([&] { Globals.GetColorPalette(56); },
                      msg::IndexOutOfRange(56, "Palette index", 0, 55));
    ExpectEngineError([&] { Globals.SetColorPalette(56, 0); },
                      msg::TooManyEntries(56, 55));
    // Neither the reads nor the refused write has left a palette behind.
    EXPECT_EQ(Globals.GetPalette(), nullptr);

    const std::int64_t before = Globals.TotalSize();
    Globals.SetColorPalette(2, 0x0000CC);
    Globals.SetColorPalette(2, 0x0000DD);
    // The first call adds a whole record of 230 bytes: a 4-byte header, a 2-byte count and 56
    // colours of 4 bytes. The second call changes that record and adds nothing.
    EXPECT_EQ(Globals.TotalSize(), before + 230);
    EXPECT_EQ(Globals.GetColorPalette(2), 0x0000DDu);
    // With a palette in place the message names the index in other words than it did without one.
    ExpectEngineError([&] { Globals.GetColorPalette(-1); },
                      msg::IndexOutOfRange(-1, "Palette Color Index", 0, 55));

    const auto records = SplitRecords(SaveGlobals(Globals));
    std::vector<std::uint16_t> tail;
    std::size_t palettes = 0;
    for (const auto& r : records) {
        if (r.Id == kIdStyle || r.Id == kIdPalette) tail.push_back(r.Id);
        if (r.Id == kIdPalette) {
            ++palettes;
            ASSERT_EQ(r.Data.size(), 226u);
            // Setting one colour writes all 56, and the other 55 keep their default values.
            for (std::size_t i = 0; i < 56; ++i)
                EXPECT_EQ(get_u32(r.Data.data(), 2 + 4 * i), i == 2 ? 0x0000DDu : DefaultPaletteColor(i)) << i;
        }
    }
    EXPECT_EQ(palettes, 1u);
    EXPECT_EQ(tail, (std::vector<std::uint16_t>{kIdStyle, kIdStyle, kIdStyle, kIdStyle, kIdStyle, kIdPalette, kIdStyle}));
}

TEST_F(TemplateGlobals, InsertedSheetsGetUniqueNames) {
    // The second argument is the position, the third the number of sheets and the fourth the root
    // of their names. The root is used bare when it is free, as here.
    Globals.InsertSheets(-1, 1, 1, u"Sheet", 0);
    Globals.InsertSheets(-1, 2, 1, u"Sheet", 0);
    Globals.InsertSheets(-1, 3, 1, u"Sheet1", 0);
    ASSERT_EQ(Globals.SheetCount(), 4u);
    EXPECT_EQ(Globals.GetSheetName(1), u"Sheet");
    EXPECT_EQ(Globals.GetSheetName(2), u"Sheet2");
    EXPECT_EQ(Globals.GetSheetName(3), u"Sheet11");  // never a second "Sheet1"

    // Counting goes on from the entry that has the root, past the names in use.
    Globals.DeleteSheets(1, 1);
    // The bare root is free again after the delete, but "Sheet2" is still there, so the new sheet
    // becomes "Sheet3".
    Globals.InsertSheets(-1, 1, 1, u"Sheet", 0);
    EXPECT_EQ(Globals.GetSheetName(1), u"Sheet3");
    const std::int64_t size = Globals.TotalSize();
    EXPECT_EQ(static_cast<std::int64_t>(SaveGlobals(Globals).size()), size);
    // With four sheets the positions 0 to 4 are valid, 4 being the one behind the last sheet.
    ExpectEngineError([&] { Globals.InsertSheets(-1, 9, 1, u"Sheet", 0); },
                      msg::SheetNumberInvalid(9, 0, 4));
}

TEST_F(TemplateGlobals, HundredsOfInsertedSheetsCountOnAndFindFreedNumbers) {
    const auto sheet = [](int number) {
        const std::string digits = std::to_string(number);
        return u"Sheet" + std::u16string(digits.begin(), digits.end());
    };
    Globals.InsertSheets(-1, 1, 300, u"Sheet", 0);
    ASSERT_EQ(Globals.SheetCount(), 301u);
    EXPECT_EQ(Globals.GetSheetName(0), u"Sheet1");
    EXPECT_EQ(Globals.GetSheetName(1), u"Sheet");
    // "Sheet1" was there already, so the 300 names are "Sheet" and then "Sheet2" to "Sheet300".
    // From index 2 on, the number equals the index.
    for (int i = 2; i <= 300; ++i) ASSERT_EQ(Globals.GetSheetName(static_cast<std::size_t>(i)), sheet(i)) << i;

    // a number let go is found again before the count goes on past the last one
    Globals.SetSheetName(100, u"Cem");
    // Two sheets are asked for at once: the first takes the freed 100, the second goes on with
    // 301.
    Globals.InsertSheets(-1, 301, 2, u"Sheet", 0);
    EXPECT_EQ(Globals.GetSheetName(301), sheet(100));
    EXPECT_EQ(Globals.GetSheetName(302), sheet(301));
    // a name given by hand that the count would reach is skipped
    Globals.SetSheetName(5, sheet(302));
    // The rename above freed 5 and used up 302, so this call gives 5 and then 303.
    Globals.InsertSheets(-1, 303, 2, u"Sheet", 0);
    EXPECT_EQ(Globals.GetSheetName(303), sheet(5));
    EXPECT_EQ(Globals.GetSheetName(304), sheet(303));
    ExpectEngineError([&] { Globals.SetSheetName(0, sheet(303)); }, msg::SheetNameExists("Sheet303"));
    EXPECT_EQ(static_cast<std::int64_t>(SaveGlobals(Globals).size()), Globals.TotalSize());
}

TEST_F(TemplateGlobals, RenamingMakesTheNameValid) {
    Globals.InsertSheets(-1, 1, 1, u"Sheet", 0);
    Globals.SetSheetName(0, u"a/b:c");
    // The slash becomes an underscore but the colon a full stop, so replacements are not all the
    // same character.
    EXPECT_EQ(Globals.GetSheetName(0), u"a_b.c");
    Globals.SetSheetName(0, u"[x]*?\\ and a name longer than thirty-one characters");
    // Each of the five forbidden characters is replaced by one underscore, which keeps the length,
    // and the result is then 31 characters long.
    EXPECT_EQ(Globals.GetSheetName(0), u"_x____ and a name longer than t");
    ExpectEngineError([&] { Globals.SetSheetName(0, u"Sheet"); }, msg::SheetNameExists("Sheet"));
    Globals.SetSheetName(1, u"Sheet");  // its own name: nothing happens
    // Sheet 0 gave this name up when it was first renamed. Had the old name stayed registered,
    // this call would be refused as a duplicate.
    Globals.SetSheetName(1, u"Sheet1");  // the old name was let go
    EXPECT_EQ(Globals.GetSheetName(1), u"Sheet1");
    EXPECT_EQ(static_cast<std::int64_t>(SaveGlobals(Globals).size()), Globals.TotalSize());
}

TEST_F(TemplateGlobals, WindowOfNoSizeIsSavedWithSizeOne) {
    // Index 13 is where the template's WINDOW1 stands in the miscellaneous records.
    auto* window = dynamic_cast<TWindow1Record*>(Globals.GetMiscRecords()[13]);
    ASSERT_NE(window, nullptr);
    put_u16(window->MutableData(), 4, 0);
    Globals.SetActiveSheet(0);
    Globals.SetFirstSheetVisible(0);
    for (const auto& r : SplitRecords(SaveGlobals(Globals)))
        if (r.Id == kIdWindow1) {
            // The width of 0 is raised to 1 in the written record, while the height at offset 6
            // keeps its value.
            EXPECT_EQ(get_u16(r.Data.data(), 4), 1);
            EXPECT_EQ(get_u16(r.Data.data(), 6), 9150);
        }
}

const TBytes kBof = {0x00, 0x06, 0x05, 0x00, 0x38, 0x13, 0xcd, 0x07, 0xc1, 0xc0, 0, 0, 6, 3, 0, 0};
const TBytes kFontData = {0xc8, 0, 0, 0, 0xff, 0x7f, 0x90, 1, 0, 0, 0, 0, 0, 0, 1, 1, 'A', 0};

TBytes BoundSheet(const char* aName) {
    // The stream position and the options are left zero. The name is stored as 8-bit characters
    // with a one-byte length, so it has to be plain ASCII of at most 255 characters.
    TBytes data = {0, 0, 0, 0, 0, 0, static_cast<std::uint8_t>(std::strlen(aName)), 0};
    data.insert(data.end(), aName, aName + std::strlen(aName));
    return Rec(kIdBoundSheet, data);
}

// What Excel refuses for a name the engine refuses too, whatever front end gives it, and the names
// stay as they were: no name, an apostrophe first or last (also once a long name is cut to 31), a
// name another sheet has in another case (Latin, Greek and Cyrillic letters, final sigma too).
TEST_F(TemplateGlobals, RenamingRefusesWhatExcelRefusesAndIgnoresCase) {
    Globals.InsertSheets(-1, 1, 4, u"Sheet", 0);
    Globals.SetSheetName(1, u"Łódź e água");
    Globals.SetSheetName(2, u"σοφος");
    Globals.SetSheetName(3, u"Данные");
    Globals.SetSheetName(4, u"Alvo");
    const std::vector<std::u16string> names{u"Sheet1", u"Łódź e água", u"σοφος", u"Данные", u"Alvo"};
    // Reads the names of all sheets afresh, so one comparison shows whether a refused rename
    // changed any of them.
    const auto current = [&] {
        std::vector<std::u16string> now;
        for (std::size_t i = 0; i < Globals.SheetCount(); ++i) now.push_back(Globals.GetSheetName(i));
        return now;
    };
    ASSERT_EQ(current(), names);
    // The fifth case is longer than 31 characters and its apostrophe is the 31st, so it is last
    // only after the cut. The message quotes the shortened name, which shows that the check
    // follows the cut.
    const struct {
        std::u16string Name;
        TEngineMessage Message;
    } refused[] = {
        {u"", msg::SheetNameEmpty()},
        {u"'Q1", msg::SheetNameApostrophe("'Q1")},
        {u"Q1'", msg::SheetNameApostrophe("Q1'")},
        {u"'", msg::SheetNameApostrophe("'")},
        {u"a name of thirty characters xx'tail", msg::SheetNameApostrophe("a name of thirty characters xx'")},
        {u"SHEET1", msg::SheetNameExists("SHEET1")},
        {u"ŁÓDŹ E ÁGUA", msg::SheetNameExists("ŁÓDŹ E ÁGUA")},
        {u"ΣΟΦΟΣ", msg::SheetNameExists("ΣΟΦΟΣ")},
        {u"данные", msg::SheetNameExists("данные")},
    };
    for (const auto& r : refused) {
        SCOPED_TRACE(Utf16ToUtf8(r.Name));
        ExpectEngineError([&] { Globals.SetSheetName(4, r.Name); }, r.Message);
        EXPECT_EQ(current(), names);
    }
    // An apostrophe inside is Excel's too; a sheet may change the case of its own name.
    Globals.SetSheetName(4, u"It's 2024");
    // The comparison ignores case, so the sheet's own entry has to be left out of it; otherwise
    // this rename would collide with itself.
    Globals.SetSheetName(3, u"ДАННЫЕ");
    EXPECT_EQ(Globals.GetSheetName(4), u"It's 2024");
    EXPECT_EQ(Globals.GetSheetName(3), u"ДАННЫЕ");
    // A new sheet's name passes over a name that differs only in case.
    Globals.SetSheetName(0, u"SHEET");
    // "SHEET" blocks the bare root, and "Sheet1" is free since sheet 0 was renamed.
    Globals.InsertSheets(-1, 5, 1, u"Sheet", 0);
    EXPECT_EQ(Globals.GetSheetName(5), u"Sheet1");
    EXPECT_EQ(static_cast<std::int64_t>(SaveGlobals(Globals).size()), Globals.TotalSize());

    // A file that holds names differing only in case is carried as it is.
    TWorkbookGlobals loaded;
    // Loading refuses only names that are exactly equal; these two differ in case and are both
    // kept.
    LoadGlobals(loaded, Cat({Rec(kIdBOF, kBof), BoundSheet("Same"), BoundSheet("SAME"), Rec(kIdEOF, {})}));
    EXPECT_EQ(loaded.GetSheetName(1), u"SAME");
}

TEST(WorkbookGlobals, InterleavedFontsAreWrittenTogetherAtTheFirstFont) {
    TWorkbookGlobals globals;
    LoadGlobals(globals, Cat({Rec(kIdBOF, kBof), Rec(kIdFont, kFontData), Rec(kIdCodePage, {0xb0, 4}),
                              Rec(kIdFont, kFontData), Rec(kIdCountry, {1, 0, 1, 0}), BoundSheet("A"),
                              Rec(kIdEOF, {})}));
    // The second font moves up in front of the CODEPAGE that stood between the two. SST and EXTSST
    // are written even though the loaded globals had neither.
    const auto written = SplitRecords(SaveGlobals(globals));
    EXPECT_EQ(Ids(written), (std::vector<std::uint16_t>{kIdBOF, kIdFont, kIdFont, kIdCodePage, kIdCountry,
                                                        kIdBoundSheet, kIdSST, kIdExtSST, kIdEOF}));
}

TEST(WorkbookGlobals, FormatsAddedToABookWithoutFormatRecordsAreWrittenAfterTheFonts) {
    // Built-in number formats only: no FORMAT record to hold the place of the ones added.
    TWorkbookGlobals globals;
    LoadGlobals(globals, Cat({Rec(kIdBOF, kBof), Rec(kIdFont, kFontData), Rec(kIdCodePage, {0xb0, 4}),
                              BoundSheet("A"), Rec(kIdEOF, {})}));
    // Nothing else has taken a user format number, so the first one is given out.
    EXPECT_EQ(globals.GetFormats().AddFormat(u"0.000"), kFirstUserFormatId);
    const auto written = SplitRecords(SaveGlobals(globals));
    EXPECT_EQ(Ids(written), (std::vector<std::uint16_t>{kIdBOF, kIdFont, kIdFormat, kIdCodePage, kIdBoundSheet, kIdSST,
                                                        kIdExtSST, kIdEOF}));
}

// Globals that lack one or all of the format block's record kinds take a new font, number format, cell
// format and palette entry, and write each at its place in the globals' order: fonts, number formats,
// cell formats, styles with the palette before the last style (where a new one goes), then USESELFS.
TEST(WorkbookGlobals, EditsAddingToAListTheFileLacksAreWrittenAtTheListsPlace) {
    // The template with a PALETTE at the place a new one takes.
    const TBytes stream = TemplateWorkbookStream();
    std::vector<TRawRecord> base = SplitRecords(TBytes(stream.begin(), stream.begin() + kTemplateGlobalsSize));
    std::size_t lastStyle = 0;
    // Ends with the index of the last STYLE record, the one a palette has to precede.
    for (std::size_t i = 0; i < base.size(); ++i)
        if (base[i].Id == kIdStyle) lastStyle = i;
    TBytes palette = U16(56);
    for (std::size_t i = 0; i < 56; ++i) {
        // Grows the data by 4 bytes at a time and writes each colour into the new end. With the
        // count in front this gives 226 bytes.
        palette.resize(palette.size() + 4);
        put_u32(palette.data(), palette.size() - 4, DefaultPaletteColor(i));
    }
    base.insert(base.begin() + static_cast<std::ptrdiff_t>(lastStyle), TRawRecord{kIdPalette, palette, 0});

    const std::vector<std::uint16_t> block = {kIdBookBool, kIdFont, kIdFormat, kIdXF, kIdStyle, kIdPalette, kIdUsesElfs};
    // Keeps only the kinds listed in block and folds neighbours of the same kind into one, so the
    // number of fonts or styles does not matter. STYLE still shows twice when the palette stands
    // between two styles.
    auto blockOrder = [&block](const std::vector<TRawRecord>& aRecords) {
        std::vector<std::uint16_t> ids;
        for (const TRawRecord& r : aRecords)
            if (std::find(block.begin(), block.end(), r.Id) != block.end() && (ids.empty() || ids.back() != r.Id))
                ids.push_back(r.Id);
        return ids;
    };
    const std::vector<std::uint16_t> withStyles = {kIdBookBool, kIdFont,  kIdFormat,  kIdXF,
                                                   kIdStyle,    kIdPalette, kIdStyle, kIdUsesElfs};
    const std::vector<std::uint16_t> withoutStyles = {kIdBookBool, kIdFont, kIdFormat, kIdXF, kIdPalette, kIdUsesElfs};

    const struct {
        std::vector<std::uint16_t> Missing;
        std::vector<std::uint16_t> Written;
    } cases[] = {
        {{kIdFont}, withStyles},
        {{kIdFormat}, withStyles},
        {{kIdXF}, withStyles},
        {{kIdStyle}, withoutStyles},
        {{kIdPalette}, withStyles},
        {{kIdFont, kIdFormat, kIdXF, kIdStyle, kIdPalette}, withoutStyles},
    };
    TCellFormat dated;
    dated.Format = u"dd/mm/yyyy hh:mm";
    dated.Font.Name = u"Courier New";
    dated.Font.Size20 = 220;
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.Missing));
        TBytes bytes;
        // Rebuilds the substream without the kinds this case lacks. Only ids and data are used, so
        // the offsets in base play no part.
        for (const TRawRecord& r : base)
            if (std::find(c.Missing.begin(), c.Missing.end(), r.Id) == c.Missing.end())
                bytes = Cat({bytes, Rec(r.Id, r.Data)});
        TWorkbookGlobals globals;
        LoadGlobals(globals, bytes);
        // One call needs a font, a number format and a cell format, so it reaches all three lists,
        // including those that were empty after the load.
        const std::size_t xf = globals.AddFormat(dated);
        globals.SetColorPalette(9, 0x123456);
        const TBytes saved = SaveGlobals(globals);
        EXPECT_EQ(blockOrder(SplitRecords(saved)), c.Written);

        TWorkbookGlobals again;
        LoadGlobals(again, saved);
        // The index from before the save has to find the same format after it. That holds only if
        // the cell format's links to its font and number format were written consistently.
        const TCellFormat read = again.GetFormatList(xf);
        EXPECT_EQ(read.Format, dated.Format);
        EXPECT_EQ(read.Font.Name, dated.Font.Name);
        EXPECT_EQ(again.GetColorPalette(9), 0x123456u);
    }
}

TEST(WorkbookGlobals, ExternalSheetReferencesFollowInsertedAndDeletedSheets) {
    // The workbook's own SUPBOOK (3 sheets) and 1371 entries, more than one record holds.
    TBytes entries = {0x5B, 0x05};
    // An entry is three 2-byte numbers: the SUPBOOK, the first sheet and the last sheet. The
    // entries name the sheets 0, 1 and 2 in turn.
    for (int i = 0; i < 1371; ++i) {
        const std::uint16_t sheet = static_cast<std::uint16_t>(i % 3);
        entries.insert(entries.end(), {0, 0, static_cast<std::uint8_t>(sheet), 0, static_cast<std::uint8_t>(sheet), 0});
    }
    // The count and 1370 entries fill 8222 bytes, so this cut falls 2 bytes into the last entry.
    // Loading has to join its two parts.
    TBytes first(entries.begin(), entries.begin() + 8224);
    TBytes rest(entries.begin() + 8224, entries.end());
    TWorkbookGlobals globals;
    LoadGlobals(globals, Cat({Rec(kIdBOF, kBof), BoundSheet("A"), BoundSheet("B"), BoundSheet("C"),
                              Rec(kIdSupBook, {3, 0, 1, 4}), Rec(kIdExternSheet, first), Rec(kIdContinue, rest),
                              Rec(kIdEOF, {})}));
    const TReferences& refs = globals.GetReferences();
    ASSERT_EQ(refs.GetExternSheets().size(), 1371u);

    globals.InsertSheets(-1, 1, 2, u"Sheet", 0);
    EXPECT_EQ(refs.GetLocalSupBook()->GetSheetCount(), 5);
    EXPECT_EQ(refs.GetExternSheets()[0], (TExternSheetEntry{0, 0, 0}));
    // Two sheets went in at position 1, so the former sheets 1 and 2 are now 3 and 4, while sheet
    // 0 stays.
    EXPECT_EQ(refs.GetExternSheets()[1], (TExternSheetEntry{0, 3, 3}));
    EXPECT_EQ(refs.GetExternSheets()[2], (TExternSheetEntry{0, 4, 4}));

    globals.DeleteSheets(3, 1);  // the former sheet 1
    EXPECT_EQ(refs.GetLocalSupBook()->GetSheetCount(), 4);
    // An entry whose sheet is gone stays in the list with 0xFFFF for both ends, so the positions
    // of the entries after it do not change.
    EXPECT_EQ(refs.GetExternSheets()[1], (TExternSheetEntry{0, 0xFFFF, 0xFFFF}));
    EXPECT_EQ(refs.GetExternSheets()[2], (TExternSheetEntry{0, 3, 3}));

    const auto written = SplitRecords(SaveGlobals(globals));
    std::vector<std::size_t> sizes;
    for (const auto& r : written)
        if (r.Id == kIdExternSheet || r.Id == kIdContinue) sizes.push_back(r.Data.size());
    // Written records hold whole entries only: 8222 bytes with 1370 of them and 6 with the last,
    // unlike the cut in the loaded data.
    EXPECT_EQ(sizes, (std::vector<std::size_t>{2 + 6 * 1370, 6}));
}

TEST(WorkbookGlobals, ThreeDimensionalRangesShrinkWhenAnEndSheetIsDeleted) {
    // Five sheets A..E; each case deletes some and reads back one EXTERNSHEET entry.
    struct TCase {
        int Sheet;  // the first deleted, 0-based
        int Count;
        TExternSheetEntry Before;
        TExternSheetEntry After;
    };
    // As an example, deleting two sheets at 1 from the range 1..3 leaves only the former sheet 3,
    // which is now number 1, so the range becomes 1..1. When no sheet of the range is left, both
    // ends become 0xFFFF.
    const std::vector<TCase> cases = {
        {4, 1, {0, 0, 4}, {0, 0, 3}},            // the last end goes: the range ends at the sheet before
        {0, 1, {0, 0, 4}, {0, 0, 3}},            // the first end goes: the next sheet starts it
        {1, 2, {0, 1, 3}, {0, 1, 1}},            // first end and the sheet after it go
        {2, 2, {0, 1, 3}, {0, 1, 1}},            // the middle and the last end go
        {2, 1, {0, 1, 3}, {0, 1, 2}},            // a sheet inside goes
        {1, 3, {0, 1, 3}, {0, 0xFFFF, 0xFFFF}},  // every sheet of the range goes
        {2, 1, {0, 2, 2}, {0, 0xFFFF, 0xFFFF}},  // a single sheet goes
        {0, 1, {0, 2, 4}, {0, 1, 3}},            // a sheet before the range goes
        {3, 2, {0, 0, 1}, {0, 0, 1}},            // sheets after the range go
        {0, 1, {0, 0xFFFE, 0xFFFE}, {0, 0xFFFE, 0xFFFE}},  // no sheet of its own: untouched
        {0, 1, {1, 0, 4}, {1, 0, 4}},            // another SUPBOOK's sheets: untouched
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(::testing::Message() << "delete " << c.Count << " at " << c.Sheet << ", range "
                                        << c.Before.FirstSheet << ".." << c.Before.LastSheet);
        const TBytes entry = Words({1, c.Before.SupBook, c.Before.FirstSheet, c.Before.LastSheet});
        TWorkbookGlobals globals;
        // The second SUPBOOK is there for the case whose entry names SUPBOOK 1. Its sheet numbers
        // belong to another book and must not follow this one's sheets.
        LoadGlobals(globals, Cat({Rec(kIdBOF, kBof), BoundSheet("A"), BoundSheet("B"), BoundSheet("C"),
                                  BoundSheet("D"), BoundSheet("E"), Rec(kIdSupBook, {5, 0, 1, 4}),
                                  Rec(kIdSupBook, Words({1, 0x3A01})), Rec(kIdExternSheet, entry),
                                  Rec(kIdEOF, {})}));
        globals.DeleteSheets(c.Sheet, c.Count);
        EXPECT_EQ(globals.GetReferences().GetExternSheets().at(0), c.After);
    }
}

TEST(WorkbookGlobals, MalformedGlobalsFail) {
    struct TCase {
        TBytes Bytes;
        TEngineMessage Message;
    };
    // The cases are, in order: a second BOF, an EXTERNNAME without a SUPBOOK before it, two equal
    // sheet names, a name of 9 characters with one present, 5 references announced with none
    // complete, a unique string that is not there, and a WINDOW1 that is too short. Each has its
    // EOF, so the error comes from the damaged record and not from a missing end.
    const std::vector<TCase> cases = {
        {Cat({Rec(kIdBOF, kBof), Rec(kIdBOF, kBof), Rec(kIdEOF, {})}), msg::RecordsInvalid()},
        {Cat({Rec(kIdBOF, kBof), Rec(kIdExternName, Counting(8)), Rec(kIdEOF, {})}),
         msg::RecordsInvalid()},
        {Cat({Rec(kIdBOF, kBof), BoundSheet("Same"), BoundSheet("Same"), Rec(kIdEOF, {})}),
         msg::SheetNameExists("Same")},
        {Cat({Rec(kIdBOF, kBof), Rec(kIdBoundSheet, {0, 0, 0, 0, 0, 0, 9, 0, 'a'}), Rec(kIdEOF, {})}),
         msg::RecordInvalid(0x85)},
        {Cat({Rec(kIdBOF, kBof), Rec(kIdExternSheet, {5, 0, 1, 0}), Rec(kIdEOF, {})}), msg::ErrorReadingRecord()},
        {Cat({Rec(kIdBOF, kBof), Rec(kIdSST, {0, 0, 0, 0, 1, 0, 0, 0}), Rec(kIdEOF, {})}), msg::ErrorReadingRecord()},
        {Cat({Rec(kIdBOF, kBof), Rec(kIdWindow1, Counting(10)), Rec(kIdEOF, {})}), msg::RecordInvalid(0x3d)},
    };
    for (const TCase& c : cases) {
        TWorkbookGlobals globals;
        ExpectEngineError([&] { LoadGlobals(globals, c.Bytes); }, c.Message);
    }
}

TEST(WorkbookGlobals, SavingNeedsBofAndEofAndMacroBooksKeepTheirSheets) {
    TWorkbookGlobals empty;
    // Globals that were never loaded have neither a BOF nor an EOF to write, so the save is
    // refused.
    ExpectEngineError([&] { WrittenBytes([&](TStream& f) { empty.SaveToStream(f); }); },
                      msg::SectionNotLoaded());

    TWorkbookGlobals globals;
    LoadGlobals(globals, Cat({Rec(kIdBOF, kBof), Rec(kIdObProj, {}), Rec(kIdCodeName, {4, 0, 0, 'B', 'o', 'o', 'k'}),
                              Rec(kIdTemplate, {}), BoundSheet("A"), Rec(kIdEOF, {})}));
    EXPECT_TRUE(globals.GetHasMacro());
    EXPECT_TRUE(globals.GetIsXltTemplate());
    EXPECT_EQ(globals.GetCodeName(), u"Book");
    // The OBPROJ record marks the book as one with macros, and its sheets can then not be deleted.
    ExpectEngineError([&] { globals.DeleteSheets(0, 1); }, msg::CantDeleteSheetWithMacros());
    const auto written = SplitRecords(SaveGlobals(globals));
    // TEMPLATE was read behind CODENAME but is written directly after the BOF.
    EXPECT_EQ(Ids(written), (std::vector<std::uint16_t>{kIdBOF, kIdTemplate, kIdObProj, kIdCodeName, kIdBoundSheet,
                                                        kIdSST, kIdExtSST, kIdEOF}));
}

TEST(WorkbookGlobals, DamagedTemplatesLoadOrFailWithTheEnginesErrorAndSaveWhatTheyAnnounce) {
    const TBytes stream = TemplateWorkbookStream();
    std::uint32_t seed = 12345;
    // A generator with a fixed seed damages the same bytes in every run, so a failing round can be
    // repeated. The unsigned arithmetic wraps around by definition.
    auto next = [&seed] { return seed = seed * 1103515245u + 12345u; };
    int loaded = 0;
    for (int round = 0; round < 300; ++round) {
        // The 20 bytes behind the globals are kept, so a load that misses the damaged EOF first
        // runs on into other data before the stream ends.
        TBytes damaged(stream.begin(), stream.begin() + kTemplateGlobalsSize + 20);
        const int changes = 1 + static_cast<int>(next() % 4);
        // The first 4 bytes are spared: they are the BOF's header, and without a BOF the ASSERT in
        // LoadGlobals would fail the test. The shift passes over the generator's lowest bits,
        // which repeat after few calls.
        for (int i = 0; i < changes; ++i) damaged[4 + next() % (kTemplateGlobalsSize - 4)] = static_cast<std::uint8_t>(next() >> 8);
        TWorkbookGlobals globals;
        try {
            LoadGlobals(globals, damaged);
            // No cells are attached here, so strings that were loaded have no uses and would make
            // the save fail. FixRefs drops them first.
            globals.GetSST().FixRefs();
            if (globals.SheetCount() > 0) globals.GetFormatList(15);
            SaveGlobals(globals);
            ++loaded;
        } catch (const EEngineError&) {
            // A damaged record is reported; anything else (or a crash) is a fault.
        }
    }
    // If every round ended in an error, no save would have been checked and the test would pass
    // for nothing.
    EXPECT_GT(loaded, 0);
}

}  // namespace
}  // namespace kalo::xls
