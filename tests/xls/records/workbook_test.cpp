/*
 * Loads workbook streams into a TWorkbook, saves them again and checks the bytes, the sheets and
 * the errors raised. Most streams are cut or assembled from the template's globals and sheet, with
 * records patched, added or left out; Load and Save carry them through the engine. The saved bytes
 * are then walked record by record, and the recurring check is that each BOUNDSHEET entry holds
 * the offset at which its sheet's BOF was really written. Other tests reload what was saved, hand
 * it to a separate Python reader, or expect one particular engine message.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <bit>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "base/engine_messages.h"
#include "kalo/utf_text.h"
#include "kalo/engine_error.h"
#include "record_bytes.h"
#include "support/expect_engine_error.h"
#include "support/run_process.h"
#include "xls/records/base_section.h"
#include "xls/records/record_ids.h"
#include "xls/records/workbook.h"

namespace kalo::xls {
namespace {

using namespace testing;


// The type a macro sheet carries in its BOF. The BOUNDSHEET type byte is a separate numbering, in
// which a macro sheet is 1, so the two have to be set to match in a test stream.
constexpr std::uint16_t kMacroSheet = 0x0040;

using kalo::testing::ExpectEngineError;

// The stream object ends with this function while the tests go on using the book, so loading has
// to take in everything the book needs later.
void Load(TWorkbook& aBook, const TBytes& aStream) {
    TStreamOver stream(aStream);
    aBook.LoadFromStream(stream.Stream());
}

// The book is not const because saving can change it: strings no cell uses any more are dropped
// from the shared table at that point.
TBytes Save(TWorkbook& aBook) {
    return WrittenBytes([&](TStream& f) { aBook.SaveToStream(f, false); });
}

// The template's stream cut into its globals substream and its sheet substream.
struct TemplateParts {
    // Bytes 0 to 1440 of the template, from the globals' BOF through their EOF, which is the last
    // four bytes. Tests insert records before that EOF by position.
    TBytes Globals;
    // The next 263 bytes (1704 - 1441), a whole substream that also ends in a four-byte EOF. It
    // can be repeated to make several sheets.
    TBytes Sheet;
    TemplateParts() {
        const TBytes stream = TemplateWorkbookStream();
        // These offsets, and the ones in GlobalsFor, are tied to the exact bytes of the template.
        // If the template changes they must be measured again, or the cuts fall inside records.
        Globals.assign(stream.begin(), stream.begin() + 1441);
        Sheet.assign(stream.begin() + 1441, stream.begin() + 1704);
    }
    // The globals with BOUNDSHEET records for these sheet names instead of Sheet1 alone.
    TBytes GlobalsFor(const std::vector<std::string>& aNames, std::uint8_t aSecondType = 0) const {
        // Works on a copy, so one TemplateParts can serve many streams. The positions written are
        // 0, which means the streams load without correct sheet offsets; saving computes them.
        TBytes out = Globals;
        // 18 bytes: a 4-byte header, 8 fixed bytes and the 6 characters of "Sheet1". With an empty
        // name list nothing replaces them, which gives globals without any sheet entry.
        out.erase(out.begin() + 1356, out.begin() + 1374);  // the template's BOUNDSHEET
        // The insertion point moves on by each record's size, so the entries stand in the order of
        // the names. For "One" the record takes 4 + 8 + 3 = 15 bytes and the next goes in at 1371.
        std::size_t at = 1356;
        for (std::size_t i = 0; i < aNames.size(); ++i) {
            // Position 0, visible, type byte, then the name with an 8-bit count, 8-bit characters.
            TBytes data{0, 0, 0, 0, 0, static_cast<std::uint8_t>(i == 1 ? aSecondType : 0),
                        static_cast<std::uint8_t>(aNames[i].size()), 0};
            // Each char becomes one 8-bit character and the count is a single byte, so names here
            // must be plain ASCII and shorter than 256.
            for (char c : aNames[i]) data.push_back(static_cast<std::uint8_t>(c));
            const TBytes record = Rec(0x0085, data);
            out.insert(out.begin() + static_cast<std::ptrdiff_t>(at), record.begin(), record.end());
            at += record.size();
        }
        return out;
    }
};

// Finds each BOF by stepping from header to header, nested ones included. For a sheet with an
// embedded chart use SubstreamPositions, or the chart's BOF is taken for a sheet.
std::vector<std::size_t> BofPositions(const TBytes& aStream) {
    std::vector<std::size_t> positions;
    std::size_t pos = 0;
    while (pos + 4 <= aStream.size()) {
        const std::uint16_t id = get_u16(aStream.data(), pos);
        // Id 0 is taken as the start of zero padding. Without this stop the walk would go on
        // through the padding four bytes at a time.
        if (id == 0) break;
        if (id == 0x0809) positions.push_back(pos);
        pos += 4 + get_u16(aStream.data(), pos + 2);
    }
    return positions;
}

// Reads the first four data bytes of each BOUNDSHEET, the offset of that sheet's BOF from the
// start of the stream, in sheet order.
std::vector<std::uint32_t> BoundSheetPositions(const TBytes& aStream) {
    std::vector<std::uint32_t> positions;
    for (const TRawRecord& r : SplitRecords(aStream))
        if (r.Id == 0x0085) positions.push_back(get_u32(r.Data.data(), 0));
    return positions;
}

TEST(Workbook, TheTemplateIsWrittenBackWithItsSheetAtTheComputedPosition) {
    TWorkbook book;
    Load(book, TemplateWorkbookStream());
    ASSERT_EQ(book.Sheets().Count(), 1u);
    EXPECT_TRUE(book.IsWorksheet(0));
    EXPECT_EQ(book.Globals().GetSheetName(0), u"Sheet1");

    const TBytes saved = Save(book);
    // 1686 is 1704 less 18: the globals are written 18 bytes shorter than in the template, while
    // the sheet keeps its 263 bytes (1423 + 263 = 1686).
    EXPECT_EQ(saved.size(), 1686u);
    EXPECT_EQ(BoundSheetPositions(saved), (std::vector<std::uint32_t>{1423}));
    EXPECT_EQ(BofPositions(saved), (std::vector<std::size_t>{0, 1423}));

    // The sheet's substream is the template's with DIMENSIONS (0, 0, 0, 1) and its INDEX written anew:
    // no rows, no DBCELL, and DEFCOLWIDTH where the sheet now has it, 18 bytes before the template's 1625.
    // (A new file made from the template is written without the INDEX: xls_workbook_file_test.)
    const TBytes source = TemplateWorkbookStream();
    TBytes sheet(source.begin() + 1441, source.begin() + 1704);
    // 1631 is where the template's DIMENSIONS record starts. Past its 4-byte header, data byte 10
    // is the low byte of the end column, which becomes 1.
    sheet[1631 - 1441 + 4 + 10] = 1;
    // The sheet starts with a 20-byte BOF, then comes INDEX with a 4-byte header, and its data
    // bytes 12 to 15 hold the DEFCOLWIDTH position. The assertion proves the offset is right
    // before the value is replaced by 1607.
    ASSERT_EQ(get_u32(sheet.data(), 20 + 4 + 12), 1625u);
    put_u32(sheet.data(), 20 + 4 + 12, 1625 - 18);
    EXPECT_EQ(TBytes(saved.begin() + 1423, saved.end()), sheet);
}

TEST(Workbook, CellsSurviveASaveAndALoad) {
    TWorkbook book;
    Load(book, TemplateWorkbookStream());
    TCellList& cells = book.WorkSheets(0).Cells().CellList();
    const std::u16string wide(3000, u'\u0416');  // long enough to need CONTINUE records
    // The cells are not given in row order, (40, 7) coming before (2, 2), so the list has to place
    // them itself. (3, 255) and (65535, 0) lie in the last column and the last row of the xls
    // format.
    const std::vector<std::pair<std::pair<int, int>, TVariant>> values{
        {{0, 0}, TVariant(17)},       {{0, 1}, TVariant(0.1)},         {{0, 2}, TVariant(u"abc")},
        {{1, 0}, TVariant(true)},     {{1, 3}, TVariant(wide)},        {{40, 7}, TVariant(-123456789.5)},
        {{2, 2}, TVariant(u"Ol\u00e1")}, {{3, 255}, TVariant(1e300)}, {{65535, 0}, TVariant(false)}};
    for (const auto& [at, value] : values) cells.SetCellValue(at.first, at.second, false, nullptr, TCellValue{value, 22, false});

    const TBytes saved = Save(book);
    TWorkbook loaded;
    Load(loaded, saved);
    TCellList& read = loaded.WorkSheets(0).Cells().CellList();
    for (const auto& [at, value] : values) {
        TCellValue cell;
        ASSERT_TRUE(read.GetCellValue(at.first, at.second, nullptr, cell)) << at.first << "," << at.second;
        EXPECT_EQ(cell.XF, 22);
        // Numbers are compared by value as doubles, so that an integer such as 17 may come back as
        // another numeric type. Everything else must match as a whole variant.
        if (value.IsNumeric())
            EXPECT_EQ(cell.Value.AsDouble(), value.AsDouble());
        else
            EXPECT_EQ(cell.Value, value);
    }
    // Written again, the loaded workbook gives the same bytes.
    EXPECT_EQ(Save(loaded), saved);
}

TEST(Workbook, AnIndependentReaderReadsEveryValueBack) {
    TWorkbook book;
    Load(book, TemplateWorkbookStream());
    TCellList& cells = book.WorkSheets(0).Cells().CellList();
    const std::u16string latin(9000, u'\u00e9');  // 8-bit characters over two CONTINUE records
    const std::u16string wide = u"\u65e5\u672c " + std::u16string(5000, u'x') + u"\u0101";
    // 536870912 is 2^29, one past the largest signed 30-bit integer, which is the integer range of
    // an RK record. 1.0 / 3 needs all the bits of a double.
    const std::vector<std::pair<std::pair<int, int>, TVariant>> values{
        {{0, 0}, TVariant(3)},           {{0, 1}, TVariant(0.5)},    {{0, 2}, TVariant(1234567.25)},
        {{0, 3}, TVariant(1.0 / 3)},     {{0, 4}, TVariant(536870912)}, {{1, 0}, TVariant(u"plain")},
        {{1, 1}, TVariant(latin)},       {{1, 2}, TVariant(wide)},   {{2, 0}, TVariant(true)},
        {{2, 1}, TVariant(false)},       {{3, 5}, TVariant(-7)}};
    for (const auto& [at, value] : values) cells.SetCellValue(at.first, at.second, false, nullptr, TCellValue{value, -1, false});

    // The process id keeps test processes that run at the same time out of each other's directory.
    const std::filesystem::path dir = std::filesystem::temp_directory_path() / ("kalo-records2-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    const std::filesystem::path file = dir / "values.xls";
    {
        TMemoryStream source(resources::FindResource("EMPTYWORKBOOK"));
        TMemoryStream target;
        // The external reader needs a complete compound file on disk, not only the bytes of the
        // stream, so the container is built here and written out whole.
        ole2::TOle2File container(source);
        container.PrepareForWrite(target, u"Workbook");
        book.SaveToStream(container.EntryStream(), false);
        // Closing comes before target.Data() is read, because the container has to be finished
        // first. The end of this block then closes the output file before the reader process opens
        // it.
        container.Close();
        std::ofstream out(file, std::ios::binary);
        out.write(reinterpret_cast<const char*>(target.Data().data()), static_cast<std::streamsize>(target.Data().size()));
    }
    const auto run = kalo::testing::RunProcess(
        {kalo::testing::kSystemPython, kalo::testing::SourceDir() + "/tests/support/xlrd_read.py", "cells", file.string()});
    // Removed before the assertions, since a failing ASSERT leaves the test at once and would
    // leave the directory behind.
    std::filesystem::remove_all(dir);
    ASSERT_EQ(run.ExitCode, 0) << run.Err;
    EXPECT_EQ(run.Err, "");

    // Numbers as the bits of their doubles, texts as UTF-8, every cell in the default cell format.
    std::string expected = "datemode\t0\nsheet\tSheet1\n";
    auto line = [&](int row, int col, const std::string& kind, const std::string& value) {
        expected += std::to_string(row) + "\t" + std::to_string(col) + "\t" + kind + "\t" + value + "\t15\n";
    };
    auto number = [](double value) {
        // 16 hex digits and the terminating zero. The value 0.5 gives 3fe0000000000000, so the
        // comparison is exact to the last bit and free of decimal rounding.
        char bits[17];
        std::snprintf(bits, sizeof bits, "%016llx", static_cast<unsigned long long>(std::bit_cast<std::uint64_t>(value)));
        return std::string(bits);
    };
    // The whole output is compared as one string, so these calls must follow the reader's order:
    // row by row, and by column within a row.
    line(0, 0, "number", number(3));
    line(0, 1, "number", number(0.5));
    line(0, 2, "number", number(1234567.25));
    line(0, 3, "number", number(1.0 / 3));
    line(0, 4, "number", number(536870912));
    line(1, 0, "text", "plain");
    line(1, 1, "text", Utf16ToUtf8(latin));
    line(1, 2, "text", Utf16ToUtf8(wide));
    line(2, 0, "bool", "1");
    line(2, 1, "bool", "0");
    line(3, 5, "number", number(-7));
    EXPECT_EQ(run.Out, expected);
}

TEST(Workbook, AMacroSheetBetweenWorksheetsIsCarried) {
    const TemplateParts parts;
    // INDEX (0x020B) and DBCELL (0x00D7) are put in so that their removal on saving can be seen.
    // The FORMULA record (0x0006) between them and the EOF must come through unchanged.
    const TBytes macro = Cat({Bof(kMacroSheet), Rec(0x020B, TBytes(16, 0)), Rec(0x000D, Words({1})),
                                 Rec(0x0200, TBytes(14, 0)), Rec(0x01AF, Words({7})), Rec(0x00D7, TBytes(4, 0)),
                                 Rec(0x0006, Words({0, 0, 15, 0, 0, 0, 0, 0, 0, 0, 0})), Eof()});
    const TBytes stream =
        Cat({parts.GlobalsFor({"One", "Macro1", "Two"}, 1), parts.Sheet, macro, parts.Sheet});
    TWorkbook book;
    Load(book, stream);
    ASSERT_EQ(book.Sheets().Count(), 3u);
    EXPECT_TRUE(book.IsWorksheet(0));
    EXPECT_FALSE(book.IsWorksheet(1));
    EXPECT_TRUE(book.IsWorksheet(2));
    EXPECT_NE(dynamic_cast<TUnsupportedSheet*>(&book.Sheets().Items(1)), nullptr);
    // A sheet of another kind is reachable through Sheets() but not through WorkSheets(), which
    // raises an error instead of returning it as a worksheet.
    ExpectEngineError([&] { book.WorkSheets(1); }, msg::InvalidTypecast());

    const TBytes saved = Save(book);
    const std::vector<std::size_t> bofs = BofPositions(saved);
    ASSERT_EQ(bofs.size(), 4u);
    const std::vector<std::uint32_t> positions = BoundSheetPositions(saved);
    // The first BOF belongs to the globals, which have no entry, so the comparison starts at the
    // second.
    EXPECT_EQ(positions, (std::vector<std::uint32_t>(bofs.begin() + 1, bofs.end())));
    // The macro sheet comes back without INDEX and DBCELL (stream positions), the rest as read.
    const TBytes expectedMacro = Cat({Bof(kMacroSheet), Rec(0x000D, Words({1})), Rec(0x0200, TBytes(14, 0)),
                                         Rec(0x01AF, Words({7})), Rec(0x0006, Words({0, 0, 15, 0, 0, 0, 0, 0, 0, 0, 0})),
                                         Eof()});
    // Substream 0 is the globals, so bofs[2] is the second sheet, and its bytes run up to the BOF
    // of the third.
    EXPECT_EQ(TBytes(saved.begin() + static_cast<std::ptrdiff_t>(bofs[2]), saved.begin() + static_cast<std::ptrdiff_t>(bofs[3])),
              expectedMacro);
}

TEST(Workbook, SheetsOfAMacroWorkbookGetCodeNames) {
    const TemplateParts parts;
    TBytes globals = parts.GlobalsFor({"Sheet1", "Data"});
    // An OBPROJ record (the workbook has a macro project) before the globals' EOF.
    globals.insert(globals.end() - 4, {0xD3, 0x00, 0x00, 0x00});
    TWorkbook book;
    Load(book, Cat({globals, parts.Sheet, parts.Sheet}));
    ASSERT_TRUE(book.Globals().GetHasMacro());
    const TBytes saved = Save(book);
    std::vector<TBytes> names;
    for (const TRawRecord& r : SplitRecords(saved))
        if (r.Id == 0x01BA) names.push_back(r.Data);
    // The data is a 16-bit character count, a flag byte of 0 for 8-bit characters, and the name.
    // Exactly two records are expected, one per sheet in sheet order, each with the sheet's own
    // name.
    EXPECT_EQ(names, (std::vector<TBytes>{TBytes{6, 0, 0, 'S', 'h', 'e', 'e', 't', '1'}, TBytes{4, 0, 0, 'D', 'a', 't', 'a'}}));
    const std::vector<std::size_t> bofs = BofPositions(saved);
    EXPECT_EQ(BoundSheetPositions(saved), std::vector<std::uint32_t>(bofs.begin() + 1, bofs.end()));
}

TEST(Workbook, ARangeOfOneSheetIsSavedWithItsOwnEntryOnly) {
    TWorkbook book;
    Load(book, TemplateWorkbookStream());
    // The blank sheet is loaded first because the insertion below, with source -1, takes its new
    // sheet from it.
    book.LoadBlankSheet(TStreamOver::Template().Stream());
    book.InsertSheets(-1, 1, 1);
    TCellList& cells = book.WorkSheets(1).Cells().CellList();
    for (int row = 0; row < 6; ++row)
        for (int col = 0; col < 6; ++col) cells.SetCellValue(row, col, false, nullptr, TCellValue{TVariant(row * 6 + col), -1, false});
    // All four bounds are inclusive, here rows 1 to 3 and columns 2 to 4. The 6 by 6 block of
    // cells reaches past the range on every side, so a cell wrongly written would show.
    TXlsCellRange range;
    range.FirstRow = 1;
    range.LastRow = 3;
    range.FirstCol = 2;
    range.LastCol = 4;
    const TBytes saved =
        WrittenBytes([&](TStream& f) { book.SaveRangeToStream(f, 1, false, range); });
    const std::vector<std::size_t> bofs = BofPositions(saved);
    // The book has two sheets but only two BOFs are written: the globals and the chosen sheet,
    // which is number 1 in the book and the sole entry in the saved stream.
    ASSERT_EQ(bofs.size(), 2u);
    EXPECT_EQ(BoundSheetPositions(saved), (std::vector<std::uint32_t>{static_cast<std::uint32_t>(bofs[1])}));
    std::vector<TRawRecord> blocks;
    for (const TRawRecord& r : SplitRecords(saved))
        if (r.Id == 0x0200 || r.Id == 0x00BD) blocks.push_back(r);
    ASSERT_EQ(blocks.size(), 4u);  // DIMENSIONS and one MULRK of columns 2..4 per row
    // DIMENSIONS holds the first row and column, and the last ones plus one: rows 1 and 4 as
    // 32-bit values, columns 2 and 5 as 16-bit values.
    EXPECT_EQ(blocks[0].Data, (TBytes{1, 0, 0, 0, 4, 0, 0, 0, 2, 0, 5, 0, 0, 0}));
    // A MULRK record has its first column at data byte 2 and its last column in the final two
    // bytes.
    EXPECT_EQ(get_u16(blocks[1].Data.data(), 2), 2);
    EXPECT_EQ(get_u16(blocks[1].Data.data(), blocks[1].Data.size() - 2), 4);
    ExpectEngineError([&] { WrittenBytes([&](TStream& f) { book.SaveRangeToStream(f, 2, false, range); }); },
                msg::SheetNumberInvalid(2, 0, 1));
}

TEST(Workbook, StrayEofsBetweenSubstreamsAreSkipped) {
    const TemplateParts parts;
    TWorkbook book;
    Load(book, Cat({parts.GlobalsFor({"A", "B"}), parts.Sheet, Eof(), Eof(), parts.Sheet}));
    EXPECT_EQ(book.Sheets().Count(), 2u);
    // Three BOFs, for the globals and two sheets: the extra EOFs neither made a sheet nor ended
    // the load early.
    EXPECT_EQ(BofPositions(Save(book)).size(), 3u);
}

TEST(Workbook, SheetsAndSheetEntriesThatDisagreeAreRefusedOnLoad) {
    // Each would load and then fail to save: what loads must save.
    const TemplateParts parts;
    struct Case {
        const char* Name;
        TBytes Stream;
    };
    // The mismatch is tried in both directions. "NoSheetAtAll" has equal counts, zero and zero,
    // and is still refused; "NoGlobals" starts straight with a worksheet's BOF.
    const Case cases[] = {
        {"FewerSheetsThanEntries", Cat({parts.GlobalsFor({"A", "B"}), parts.Sheet})},
        {"SheetsWithoutEntries", Cat({parts.GlobalsFor({}), parts.Sheet})},
        {"NoSheetAtAll", parts.GlobalsFor({})},
        {"NoGlobals", parts.Sheet},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        TWorkbook book;
        ExpectEngineError([&] { Load(book, c.Stream); }, msg::RecordsInvalid());
    }
}

// The BOF positions of the workbook's own substreams, those nested in a sheet left out.
std::vector<std::size_t> SubstreamPositions(const TBytes& aStream) {
    std::vector<std::size_t> positions;
    std::size_t depth = 0;
    std::size_t pos = 0;
    for (const TRawRecord& r : SplitRecords(aStream)) {
        // Only a BOF met at depth 0 is recorded. For a sheet with one chart the depth goes 1, 2,
        // 1, 0, and the sheet's BOF alone is kept. An EOF at depth 0 is ignored, so stray ones
        // cannot make the count wrap below zero.
        if (r.Id == 0x0809 && depth++ == 0) positions.push_back(pos);
        if (r.Id == 0x000A && depth > 0) --depth;
        pos += 4 + r.Data.size();
    }
    return positions;
}

TEST(Workbook, SheetsOfEveryKindAreCarriedWithTheirChartsInPlace) {
    const TemplateParts parts;
    const TBytes chart = EmbeddedChart();
    const TBytes drawing = ChartDrawingObject();
    const TBytes window2 = Rec(0x023E, TBytes{0xB6, 0x06, 0, 0, 0, 0, 0x40, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0});
    // First and last row 0, first column 0 and end column 1, the same values an empty worksheet is
    // saved with.
    const TBytes emptyDimensions = Rec(0x0200, TBytes{0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0});
    const TBytes index = Rec(0x020B, TBytes(16, 0));
    struct Case {
        const char* Name;
        std::uint8_t EntryType;  // of its BOUNDSHEET: 0 worksheet or dialog, 1 macro, 2 chart, 6 module
        TBytes Substream;
        TBytes Saved;
    };
    const TBytes chartSheet = Cat({Bof(kSubstreamChart), Rec(0x0014, TBytes{0, 0, 0}), Rec(0x1060, Words({5})),
                                      Rec(0x1033), Rec(0x0203, Words({0, 0, 15, 0, 0, 0, 0x4000})), Rec(0x1034),
                                      window2, Eof()});
    const TBytes module = Cat({Bof(0x0006), Rec(0x0042, Words({1200})), Rec(0x0200, TBytes(14, 0)),
                                  Rec(0x01AF, Words({0})), Eof()});
    // A dialog sheet has the BOF type and the BOUNDSHEET type of a worksheet. Bit 0x0010 of this
    // WSBOOL record is what tells them apart.
    const TBytes dialogFlags = Rec(0x0081, Words({0x0010}));
    // The chart sheet and the module must come back byte for byte. The macro sheet loses its
    // INDEX, while the dialog sheet keeps it and gains a DIMENSIONS record.
    const Case cases[] = {
        {"ChartSheet", 2, chartSheet, chartSheet},
        {"MacroSheetWithAChart", 1, Cat({Bof(kMacroSheet), index, Rec(0x0200, TBytes(14, 0)), drawing, chart, Eof()}),
         Cat({Bof(kMacroSheet), Rec(0x0200, TBytes(14, 0)), drawing, chart, Eof()})},
        {"DialogSheetWithAChart", 0, Cat({Bof(kSubstreamWorksheet), index, dialogFlags, drawing, chart, window2, Eof()}),
         Cat({Bof(kSubstreamWorksheet), index, dialogFlags, emptyDimensions, drawing, chart, window2, Eof()})},
        {"Module", 6, module, module},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        TWorkbook book;
        // The sheet under test stands between two worksheets, so a wrong length or a misread
        // nested EOF would also upset the sheet after it.
        Load(book, Cat({parts.GlobalsFor({"One", "Kind", "Two"}, c.EntryType), parts.Sheet, c.Substream, parts.Sheet}));
        ASSERT_EQ(book.Sheets().Count(), 3u);
        const TBytes saved = Save(book);
        const std::vector<std::size_t> bofs = SubstreamPositions(saved);
        ASSERT_EQ(bofs.size(), 4u);
        EXPECT_EQ(BoundSheetPositions(saved), (std::vector<std::uint32_t>(bofs.begin() + 1, bofs.end())));
        EXPECT_EQ(TBytes(saved.begin() + static_cast<std::ptrdiff_t>(bofs[2]), saved.begin() + static_cast<std::ptrdiff_t>(bofs[3])),
                  c.Saved);
        // The saved stream loads again and saves the same.
        TWorkbook again;
        Load(again, saved);
        EXPECT_EQ(Save(again), saved);
    }
}

TEST(Workbook, MalformedStreamsAreRefused) {
    const TemplateParts parts;
    struct Case {
        const char* Name;
        TBytes Stream;
        TEngineMessage Message;
    };
    TBytes labelPastTable = parts.Sheet;
    // A LABELSST naming string 0 of the template's empty table, put before the sheet's EOF.
    labelPastTable.insert(labelPastTable.end() - 4, {0xFD, 0x00, 10, 0, 0, 0, 0, 0, 15, 0, 0, 0, 0, 0});
    // "SecondGlobals" has two entries and two sheets, so the counts agree and the globals in the
    // middle are the reason it fails. The old version and the encrypted stream have messages of
    // their own, not the general one.
    const Case cases[] = {
        {"OldVersion", Cat({Bof(kSubstreamGlobals, 0x0500), Eof()}), msg::InvalidExcelVersion()},
        {"RecordBetweenSubstreams", Cat({parts.Globals, Rec(0x000D, Words({1})), parts.Sheet}),
         msg::RecordsInvalid()},
        {"SecondGlobals", Cat({parts.GlobalsFor({"A", "B"}), parts.Sheet, parts.Globals, parts.Sheet}),
         msg::RecordsInvalid()},
        {"StringPastTheTable", Cat({parts.Globals, labelPastTable}), msg::RecordsInvalid()},
        {"Encrypted", Cat({Bof(kSubstreamGlobals), Rec(0x002F, Words({0})), Eof()}), msg::PasswordProtected()},
    };
    for (const Case& c : cases) {
        TWorkbook book;
        SCOPED_TRACE(c.Name);
        ExpectEngineError([&] { Load(book, c.Stream); }, c.Message);
    }
}

TEST(Workbook, AStreamCutShortFailsWithoutReadingPastIt) {
    TWorkbook book;
    Load(book, TemplateWorkbookStream());
    TCellList& cells = book.WorkSheets(0).Cells().CellList();
    for (int row = 0; row < 100; ++row)
        for (int col = 0; col < 10; ++col) cells.SetCellValue(row, col, false, nullptr, TCellValue{TVariant(1.0 / (row + col + 1)), -1, false});
    const TBytes saved = Save(book);
    // Also guards the cut below, which would run past the end of a shorter vector.
    ASSERT_GT(saved.size(), 6000u);
    // Cut inside a NUMBER record well past the container's 4096-byte minimum, so nothing pads it.
    const TBytes cut(saved.begin(), saved.begin() + 6000);
    TWorkbook loaded;
    // Which message is raised is left open, as it depends on where the cut falls. Any exception of
    // another type is not caught here and fails the test.
    try {
        Load(loaded, cut);
        FAIL() << "no error";
    } catch (const EEngineError&) {
    }
}

TEST(Workbook, VisibilityDecidesTheFirstVisibleTabAndWhetherTheBookCanBeSaved) {
    // Leaves all three sheets visible and none selected, so each block below sets just the state
    // it is about.
    auto threeSheets = [](TWorkbook& book) {
        Load(book, TemplateWorkbookStream());
        book.LoadBlankSheet(TStreamOver::Template().Stream());
        book.InsertSheets(-1, 1, 2);
        for (std::size_t i = 0; i < 3; ++i) book.Sheets().Items(i).SetSelected(false);
    };
    // Reads the first-tab field at data byte 12 of WINDOW1, or gives -1, which no sheet index can
    // equal, if the record is absent.
    auto firstVisibleTab = [](const TBytes& stream) {
        for (const TRawRecord& r : SplitRecords(stream))
            if (r.Id == 0x003D) return static_cast<int>(get_u16(r.Data.data(), 12));
        return -1;
    };
    {
        TWorkbook book;
        threeSheets(book);
        book.Globals().SetSheetVisible(0, TSheetVisible::sv_Hidden);
        book.Sheets().Items(1).SetSelected(true);
        EXPECT_EQ(firstVisibleTab(Save(book)), 1);
    }
    {
        TWorkbook book;
        threeSheets(book);
        book.Globals().SetSheetVisible(0, TSheetVisible::sv_Hidden);
        // The selected sheet is the hidden one. Two other sheets are visible, but the save does
        // not move the selection to them; it fails.
        book.Sheets().Items(0).SetSelected(true);
        ExpectEngineError([&] { Save(book); }, msg::SelectVisibleSheet());
    }
    {
        TWorkbook book;
        threeSheets(book);
        for (std::size_t i = 0; i < 3; ++i) book.Globals().SetSheetVisible(i, TSheetVisible::sv_VeryHidden);
        ExpectEngineError([&] { Save(book); }, msg::NoVisibleSheets());
    }
}

TEST(Workbook, ABookThatCouldNotBeSavedForItsVisibilityIsRefusedOnLoad) {
    // Keeps the bits aKeep of one byte of every record with the id, then sets aSet.
    auto patched = [](TBytes stream, std::uint16_t id, std::size_t offset, std::uint8_t keep, std::uint8_t set) {
        for (const TRawRecord& r : SplitRecords(stream)) {
            if (r.Id != id) continue;
            std::uint8_t& byte = stream[r.Offset + 4 + offset];
            byte = static_cast<std::uint8_t>((byte & keep) | set);
        }
        return stream;
    };
    const TemplateParts parts;
    // Data byte 4 of BOUNDSHEET follows the 32-bit position. Keeping 0xFC clears its two
    // visibility bits, and setting 1 makes the sheet hidden.
    const TBytes hiddenEntries = patched(parts.GlobalsFor({"A", "B"}), 0x0085, 4, 0xFC, 1);
    // The template's sheet is selected (WINDOW2 options 0x0600); this copy of it is not.
    const TBytes unselected = patched(parts.Sheet, 0x023E, 1, 0xF9, 0);
    // A patch whose id matched no record would return the stream unchanged, and the cases below
    // would then test something else.
    ASSERT_NE(unselected, parts.Sheet);
    struct Case {
        const char* Name;
        TBytes Stream;
        TEngineMessage Message;
    };
    const Case cases[] = {
        {"HiddenSheetSelected", Cat({patched(parts.GlobalsFor({"A"}), 0x0085, 4, 0xFC, 1), parts.Sheet}),
         msg::RecordsInvalid()},
        {"NoSheetVisible", Cat({hiddenEntries, unselected, unselected}), msg::NoVisibleSheets()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        TWorkbook book;
        ExpectEngineError([&] { Load(book, c.Stream); }, c.Message);
    }
    // A hidden sheet that is not selected loads, and saves with the visible one as first tab.
    TBytes oneHidden = parts.GlobalsFor({"A", "B"});
    const std::vector<TRawRecord> records = SplitRecords(oneHidden);
    const auto first = std::find_if(records.begin(), records.end(), [](const TRawRecord& r) { return r.Id == 0x0085; });
    ASSERT_NE(first, records.end());
    // Written by hand because patched would hide every entry: 4 bytes of header, then data byte 4
    // of the first BOUNDSHEET alone.
    oneHidden[first->Offset + 4 + 4] = 1;  // hidden
    TWorkbook book;
    Load(book, Cat({oneHidden, unselected, parts.Sheet}));
    EXPECT_EQ(book.Globals().GetSheetVisible(0), TSheetVisible::sv_Hidden);
    const std::vector<TRawRecord> saved = SplitRecords(Save(book));
    const auto window1 = std::find_if(saved.begin(), saved.end(), [](const TRawRecord& r) { return r.Id == 0x003D; });
    ASSERT_NE(window1, saved.end());
    EXPECT_EQ(get_u16(window1->Data.data(), 12), 1);  // the first visible tab
}

TEST(Workbook, SheetsAreInsertedFromTheTemplateOrCopiedAndDeleted) {
    TWorkbook book;
    Load(book, TemplateWorkbookStream());
    book.WorkSheets(0).Cells().CellList().SetCellValue(0, 0, false, nullptr, TCellValue{TVariant(u"x"), -1, false});
    book.LoadBlankSheet(TStreamOver::Template().Stream());
    // The arguments are the source sheet, the position to insert before and the number of sheets.
    // Source -1 means the blank sheet, so two blanks go in after the first sheet.
    book.InsertSheets(-1, 1, 2);
    // Copies sheet 0 to the front. The original moves to position 1, and the two blank sheets to 2
    // and 3.
    book.InsertSheets(0, 0, 1);
    ASSERT_EQ(book.Sheets().Count(), 4u);
    // A block of new sheets stands in the order it was named.
    EXPECT_EQ(book.Globals().GetSheetName(1), u"Sheet1");
    EXPECT_EQ(book.Globals().GetSheetName(2), u"Sheet");
    EXPECT_EQ(book.Globals().GetSheetName(3), u"Sheet2");
    TCellValue copied;
    EXPECT_TRUE(book.WorkSheets(0).Cells().CellList().GetCellValue(0, 0, nullptr, copied));
    EXPECT_EQ(copied.Value.AsString(), u"x");
    EXPECT_FALSE(book.WorkSheets(2).Cells().CellList().GetCellValue(0, 0, nullptr, copied));

    const TBytes saved = Save(book);
    const std::vector<std::size_t> bofs = BofPositions(saved);
    EXPECT_EQ(BoundSheetPositions(saved), std::vector<std::uint32_t>(bofs.begin() + 1, bofs.end()));

    // With four sheets the source may be -1 to 3, but the position 0 to 4, since inserting at 4
    // appends.
    ExpectEngineError([&] { book.InsertSheets(4, 0, 1); }, msg::SheetNumberInvalid(4, -1, 3));
    ExpectEngineError([&] { book.InsertSheets(-1, 5, 1); }, msg::SheetNumberInvalid(5, 0, 4));
    // Removes two sheets from position 0, the copy and the original. They were the only ones with
    // the text "x", which is why the string table ends up empty.
    book.DeleteSheets(0, 2);
    ASSERT_EQ(book.Sheets().Count(), 2u);
    EXPECT_EQ(book.Globals().GetSheetName(0), u"Sheet");
    EXPECT_EQ(book.Globals().SheetCount(), 2u);
    // The deleted sheets' strings leave the table at the next save.
    Save(book);
    EXPECT_EQ(book.Globals().GetSST().Count(), 0u);
}

}  // namespace
}  // namespace kalo::xls
