/*
 * Checks the records that make up cell formats: fonts, number formats, XF records, the palette and
 * the strings inside them. A cell format goes in through the XF list, which finds or adds its font
 * and number format in the two other lists and then an XF with the resulting bytes, so the
 * returned index depends on all three lists. Expected bytes are spelled out for the layouts, and
 * reading them back must give the same format. The locale test changes settings shared by the
 * whole process and restores them at its end.
 */
#include <gtest/gtest.h>

#include <utility>

#include "base/engine_messages.h"
#include "base/little_endian.h"
#include "base/locale_settings.h"
#include "record_bytes.h"
#include "xls/records/palette_record.h"
#include "xls/records/record_reader.h"
#include "xls/records/record_ids.h"
#include "xls/records/xf_records.h"
#include "xls/records/xls_string.h"

namespace kalo::xls {
namespace {

using namespace testing;

// The FONT, FORMAT and XF records of the empty workbook, in their lists.
struct TTemplateFormats {
    TFontRecordList Fonts;
    TFormatRecordList Formats;
    TXFRecordList XF;

    // Reads the template up to its first end-of-file record, which closes the workbook globals,
    // where these three kinds of record stand.
    TTemplateFormats() {
        TStreamOver entry = TStreamOver::Template();
        TRecordReader reader(entry.Stream());
        for (int eofs = 0; eofs < 1;) {
            auto record = reader.ReadRecord();
            if (record->GetId() == kIdEOF) ++eofs;
            // The cast yields a second pointer to the same object, so the first owner lets go
            // before the new one takes over; otherwise the record would be freed twice. Records of
            // other kinds are freed at the end of the turn.
            if (auto* font = dynamic_cast<TFontRecord*>(record.get())) {
                record.release();
                Fonts.Add(std::unique_ptr<TFontRecord>(font));
            } else if (auto* format = dynamic_cast<TFormatRecord*>(record.get())) {
                record.release();
                Formats.Add(std::unique_ptr<TFormatRecord>(format));
            } else if (auto* xf = dynamic_cast<TXFRecord*>(record.get())) {
                record.release();
                XF.Add(std::unique_ptr<TXFRecord>(xf));
            }
        }
    }
    // Returns the index of the XF, whether it was found or added.
    std::size_t AddFormat(const TCellFormat& aFormat) { return XF.AddCellFormat(aFormat, Fonts, Formats); }
};

// Gives neighbouring fields different values, so that two fields swapped in the packed bytes would
// show.
TCellFormat SampleFormat() {
    TCellFormat f;
    f.Font = TCellFont{u"Tahoma", 240, 10, {TCellFontStyle::fsBold}, TUnderline::ul_None, 2, 0};
    f.Locked = true;
    f.HAlignment = THAlignment::ha_center;
    f.WrapText = true;
    f.VAlignment = TVAlignment::va_center;
    f.Rotation = 90;
    f.Indent = 3;
    f.ShrinkToFit = true;
    f.Borders.Left = {TBorderStyle::bs_Thin, 8};
    f.Borders.Right = {TBorderStyle::bs_Medium, 10};
    f.Borders.Top = {TBorderStyle::bs_Dashed, 1};
    f.Borders.Bottom = {TBorderStyle::bs_Double, 2};
    f.Borders.Diagonal = {TBorderStyle::bs_Hair, 5};
    f.Borders.DiagonalStyle = TDiagonalBorder::db_Both;
    f.FillPattern = TCellFillPattern{2, 5, 51};
    return f;
}

TEST(FormatRecords, XFDataFollowsTheLayoutBitForBit) {
    // A colour index n is stored as n + 7: left border 8 becomes 15, right 10 becomes 17, fill 5
    // and 51 become 12 and 58. The byte 0x1A is centre (2) + wrap (8) + vertical centre (0x10),
    // and the 90 degrees follow as 0x5A.
    const TBytes data = TXFRecord::BuildData(SampleFormat(), 5, 164);
    EXPECT_EQ(data, (TBytes{0x05, 0x00, 0xA4, 0x00,   // font 5, format 164
                            0x01, 0x00,               // locked, cell XF of parent 0
                            0x1A, 0x5A,               // centre, wrap, centre vertically, rotation 90
                            0x13, 0xFC,               // indent 3, shrink, all attributes set
                            0x21, 0x63,               // thin, medium, dashed, double
                            0x8F, 0xC8,               // colours 15 and 17, both diagonals
                            0x88, 0x04, 0xE3, 0x04,   // colours 8, 9, diagonal 12, hair, solid fill
                            0x0C, 0x1D}));            // colours 12 and 58

    TXFRecord record(data);
    TCellFormat back = record.GetCellFormatFields();
    TCellFormat expected = SampleFormat();
    // The record holds a font number and not the font, so the fields read from it alone have no
    // font to compare.
    expected.Font = {};
    EXPECT_EQ(back, expected);
}

TEST(FormatRecords, TemplateCellXF15ReadsBackAsTheDefaultFormat) {
    TTemplateFormats book;
    ASSERT_EQ(book.XF.Count(), 21u);
    TCellFormat expected;
    expected.Font = TCellFont{u"Arial", 200, 32760, {}, TUnderline::ul_None, 0, 0};
    // Borders that are not drawn still read back with colour index 1 and not 0, so the five of
    // them are set here.
    for (TCellBorder* b : {&expected.Borders.Left, &expected.Borders.Right, &expected.Borders.Top,
                           &expected.Borders.Bottom, &expected.Borders.Diagonal})
        b->ColorIndex = 1;
    // Colours 57 and 58 are the stored values 64 and 65 less 7.
    expected.FillPattern = TCellFillPattern{1, 57, 58};
    expected.VAlignment = TVAlignment::va_bottom;
    expected.Locked = true;
    EXPECT_EQ(book.XF.GetCellFormat(15, book.Fonts, book.Formats), expected);
    // Past the list reads XF 0, the Normal style, as a cell's format: parent XF 0, every attribute its own.
    TCellFormat normal = book.XF.GetCellFormat(0, book.Fonts, book.Formats);
    EXPECT_EQ(normal.Parent, 0xFFF0);
    normal.Parent = 0;
    EXPECT_EQ(book.XF.GetCellFormat(999, book.Fonts, book.Formats), normal);
    EXPECT_EQ(TBytes(book.XF.StandInData()),
              (TBytes{0x00, 0x00, 0x00, 0x00, 0x01, 0x00, 0x20, 0x00, 0x00, 0xFC,  // locked cell XF, parent 0
                      0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xC0, 0x20}));
}

TEST(FormatRecords, EqualFormatsShareOneXFAndOneFont) {
    TTemplateFormats book;
    TCellFormat f = SampleFormat();
    f.Format = u"";
    EXPECT_EQ(book.AddFormat(f), 21u);  // XF 15 differs: its attribute bits are clear
    f.Parent = 0x1230;                  // not part of the record
    EXPECT_EQ(book.AddFormat(f), 21u);
    EXPECT_EQ(book.XF.Count(), 22u);
    // The four template fonts plus Tahoma, added once for both calls. The number formats are
    // unchanged, because empty text is the built-in format 0.
    EXPECT_EQ(book.Fonts.Count(), 5u);
    EXPECT_EQ(book.Formats.Count(), 8u);

    f.Font.Size20 = 260;  // a new font, so a new XF
    EXPECT_EQ(book.AddFormat(f), 22u);
    EXPECT_EQ(book.Fonts.Count(), 6u);
    // Back to the first size: the earlier XF is found again although another was added since.
    f.Font.Size20 = 240;
    EXPECT_EQ(book.AddFormat(f), 21u);

    // Fonts: the first added gets index 5 (there is no index 4), the next 6.
    EXPECT_EQ(book.XF[21]->GetFontIndex(), 5);
    EXPECT_EQ(book.XF[22]->GetFontIndex(), 6);
    EXPECT_EQ(book.Fonts.GetFont(6).Size20, 260);
}

// Font numbers skip 4, so 0..3 are positions 0..3 and 5 is position 4. The unused number 4 is
// answered differently by the two lookups: GetFont() gives position 0, as for a number outside the
// list, and GetXFFont() gives position 3.
TEST(FormatRecords, FontIndexFourReadsPositionZeroInTheListAndPositionThreeInAnXF) {
    auto font = [](const char16_t* aName, std::uint16_t aSize) {
        TCellFont f;
        f.Name = aName;
        f.Size20 = aSize;
        return f;
    };
    TFontRecordList fonts;
    for (std::uint16_t size : {100, 200, 300, 400, 500}) fonts.Add(TFontRecord::CreateFromFont(font(u"F", size)));
    EXPECT_EQ(fonts.GetFont(3).Size20, 400);
    EXPECT_EQ(fonts.GetFont(4).Size20, 100);
    EXPECT_EQ(fonts.GetFont(5).Size20, 500);
    EXPECT_EQ(fonts.GetFont(6).Size20, 100);  // outside the list
    EXPECT_EQ(fonts.GetXFFont(4).Size20, 400);
    EXPECT_EQ(fonts.GetXFFont(5).Size20, 500);

    // Number 4 belongs to no font, so writing to it changes nothing, whereas reading it gives a
    // substitute.
    fonts.SetFont(4, font(u"G", 999));  // ignored
    fonts.SetFont(5, font(u"G", 999));
    EXPECT_EQ(fonts.GetFont(5), font(u"G", 999));
    EXPECT_EQ(fonts.Count(), 5u);
}

TEST(FormatRecords, RememberedAnswersDoNotOutliveAReplacedRecord) {
    TTemplateFormats book;
    TCellFormat f = SampleFormat();
    TCellFormat g = SampleFormat();
    g.FillPattern.FgColorIndex = 6;
    EXPECT_EQ(book.AddFormat(f), 21u);
    EXPECT_EQ(book.AddFormat(g), 22u);

    TCellFont other = f.Font;
    other.Name = u"Courier";
    // The font changes in place, under XF 21 and 22, which keep their bytes. A remembered link
    // from f to XF 21 would now give Courier, so Tahoma is added again as font 6, with a new XF.
    book.Fonts.SetFont(5, other);  // XF 21 and 22 now show Courier
    EXPECT_EQ(book.AddFormat(f), 23u);
    EXPECT_EQ(book.XF[23]->GetFontIndex(), 6);

    book.XF.SetCellFormat(23, g, book.Fonts, book.Formats);
    // XF 23 was f's answer until it was overwritten with g, so f needs a new one.
    EXPECT_EQ(book.AddFormat(f), 24u);
    // XF 22 also started out as g, but its font number 5 now means Courier; XF 23 has font 6.
    EXPECT_EQ(book.AddFormat(g), 23u);  // the first XF with g's bytes now
}

// Stored values are index + 7, held between 8 and 64. Index 0 gives 7 and is raised to 8, 60 gives
// 67 and is lowered to 64, and 56 gives 63 and passes unchanged. Read back, the limits are indexes
// 1 and 57.
TEST(FormatRecords, BorderColoursAreClampedIntoThePalette) {
    TCellFormat f;
    f.Borders.Left = {TBorderStyle::bs_Thin, 0};
    f.Borders.Right = {TBorderStyle::bs_Thin, 60};
    f.Borders.Top = {TBorderStyle::bs_Thin, -20};
    f.Borders.Bottom = {TBorderStyle::bs_Thin, 56};
    const TBytes data = TXFRecord::BuildData(f, 0, 0);
    // The word at offset 12 holds the left colour in its low 7 bits and the right colour in the
    // next 7.
    EXPECT_EQ(get_u16(data.data(), 12) & 0x7F, 8);
    EXPECT_EQ((get_u16(data.data(), 12) >> 7) & 0x7F, 64);
    const TCellFormat back = TXFRecord(data).GetCellFormatFields();
    EXPECT_EQ(back.Borders.Left.ColorIndex, 1);
    EXPECT_EQ(back.Borders.Right.ColorIndex, 57);
    EXPECT_EQ(back.Borders.Top.ColorIndex, 57);  // (-13 & 0x7F) = 115, lowered to 64
    EXPECT_EQ(back.Borders.Bottom.ColorIndex, 56);
}

TEST(FormatRecords, NumberFormatsReuseBuiltInsAndNumberNewOnesFrom164) {
    TTemplateFormats book;
    EXPECT_EQ(book.Formats.AddFormat(u"0.00%"), 10);
    EXPECT_EQ(book.Formats.AddFormat(u""), 0);
    EXPECT_EQ(book.Formats.AddFormat(u"# ?" "?/??"), 13);
    EXPECT_EQ(book.Formats.Count(), 8u);
    // This one comes from a record of the template, id 41, where the ones before are built in and
    // add no record.
    EXPECT_EQ(book.Formats.AddFormat(u"_ * #,##0_ ;_ * \\-#,##0_ ;_ * \"-\"_ ;_ @_ "), 41);

    // New ids start at 164 although the highest id in the template is 44.
    EXPECT_EQ(book.Formats.AddFormat(u"0.000"), 164);
    EXPECT_EQ(book.Formats.AddFormat(u"0.0000"), 165);
    EXPECT_EQ(book.Formats.AddFormat(u"0.000"), 164);
    EXPECT_EQ(book.Formats.AddFormat(u"0.00"), 2);  // built in, case and all
    // One digit short of the built-in 0.00E+00; the comparison is by exact text, so it gets an id
    // of its own.
    EXPECT_EQ(book.Formats.AddFormat(u"0.00E+0"), 166);

    // Sorted by id on first use, and kept so.
    std::vector<std::uint16_t> ids;
    for (std::size_t i = 0; i < book.Formats.Count(); ++i) ids.push_back(book.Formats[i]->GetFormatId());
    EXPECT_EQ(ids, (std::vector<std::uint16_t>{5, 6, 7, 8, 41, 42, 43, 44, 164, 165, 166}));
    EXPECT_EQ(book.Formats.GetFormat(165), u"0.0000");
    EXPECT_EQ(book.Formats.GetFormat(9), u"0%");
    // An id with neither a record nor a built-in text gives an empty string, not an error.
    EXPECT_EQ(book.Formats.GetFormat(300), u"");
}

// The built-in dates of East Asian versions of Excel (27..36, 50..58) have no string here; without a
// FORMAT record of theirs they show a date, with one its string decides.
TEST(FormatRecords, DateTimeKindOfAnIdFollowsItsRecordElseTheBuiltInFormats) {
    // Each record goes against or beyond the built-in meaning: 31 would be a date but shows a
    // number, 21 would be a time but gains a date, and 164 has no built-in meaning at all.
    TFormatRecordList formats;
    formats.Add(TFormatRecord::CreateFromString(31, u"0.00"));
    formats.Add(TFormatRecord::CreateFromString(21, u"yyyy-mm-dd hh:mm"));
    formats.Add(TFormatRecord::CreateFromString(164, u"hh:mm"));
    constexpr TDateTimeKind N = TDateTimeKind::None, D = TDateTimeKind::Date, T = TDateTimeKind::Time,
                            DT = TDateTimeKind::DateTime;
    const std::pair<std::uint16_t, TDateTimeKind> cases[] = {
        {0, N},   {2, N},  {14, D},  {15, D},  {18, T},  {20, T},  {21, DT}, {22, DT}, {26, N},  {27, D},
        {30, D},  {31, N}, {32, D},  {36, D},  {37, N},  {45, T},  {46, T},  {49, N},  {50, D},  {58, D},
        {59, N},  {163, N}, {164, T}, {165, N},
    };
    for (const auto& [id, kind] : cases) EXPECT_EQ(formats.GetDateTimeKind(id), kind) << id;
}

TEST(FormatRecords, LocaleDateFormatsFollowTheCachedSettings) {
    // The settings are shared by the whole process, so they are put back at the end. The checks
    // between are EXPECT, not ASSERT, because an early return would leave the changed settings to
    // later tests.
    const TLocaleSettings saved = GetLocaleSettings();
    struct TCase {
        const char16_t* ShortDate;
        char16_t DateSep;
        char16_t TimeSep;
        const char16_t* Id14;
        const char16_t* Id22;
    };
    // Only the order of day, month and year comes from the pattern; the separators come from their
    // own settings, and widths are fixed. So dd/MM/yyyy with a dot gives dd.mm.YYYY, M/d/yy widens
    // to mm/dd/YYYY, and an empty pattern gives month first.
    for (const TCase& c : {TCase{u"dd/MM/yyyy", u'.', u':', u"dd.mm.YYYY", u"dd.mm.YYYY hh:mm"},
                           TCase{u"yyyy-MM-dd", u'-', u'.', u"YYYY-mm-dd", u"YYYY-mm-dd hh.mm"},
                           TCase{u"M/d/yy", u'/', u':', u"mm/dd/YYYY", u"mm/dd/YYYY hh:mm"},
                           TCase{u"", u'/', u':', u"mm/dd/YYYY", u"mm/dd/YYYY hh:mm"}}) {
        TLocaleSettings settings = saved;
        settings.ShortDateFormat = c.ShortDate;
        settings.DateSeparator = c.DateSep;
        settings.TimeSeparator = c.TimeSep;
        SetLocaleSettings(settings);
        EXPECT_EQ(BuiltInFormat(14), c.Id14);
        EXPECT_EQ(BuiltInFormat(22), c.Id22);
        TFormatRecordList formats;
        // The localised text is recognised as built-in 22, so no record is added.
        EXPECT_EQ(formats.AddFormat(c.Id22), 22);
        EXPECT_EQ(formats.Count(), 0u);
    }
    SetLocaleSettings(saved);
}

TEST(FormatRecords, FontDataAndItsReadingAgree) {
    TCellFont font{u"Tahoma", 240, 10, {TCellFontStyle::fsItalic, TCellFontStyle::fsStrikeOut, TCellFontStyle::fsSubscript},
                   TUnderline::ul_DoubleAccounting, 2, 1};
    const TBytes data = TFontRecord::BuildData(font);
    // Height 240 is 0xF0; italic (2) and strikeout (8) make 0x0A; colour 10 is stored as 17;
    // weight 400 is 0x190. After subscript, underline, family and character set come the length 6
    // and a flag for 16-bit characters.
    EXPECT_EQ(data, Cat({TBytes{0xF0, 0x00, 0x0A, 0x00, 0x11, 0x00, 0x90, 0x01, 0x02, 0x00, 0x22, 0x02, 0x01, 0x00,
                                6, 1},
                         TBytes{'T', 0, 'a', 0, 'h', 0, 'o', 0, 'm', 0, 'a', 0}}));
    EXPECT_EQ(TFontRecord(data).GetCellFont(), font);
    font.Style = {TCellFontStyle::fsBold, TCellFontStyle::fsSuperscript};
    EXPECT_EQ(TFontRecord(TFontRecord::BuildData(font)).GetCellFont(), font);
    // The length of a font name is a single byte, so 255 characters are the most it can hold.
    font.Name = std::u16string(256, u'x');
    ExpectEngineError([&] { TFontRecord::BuildData(font); }, msg::InvalidStringRecord());
}

TEST(FormatRecords, MalformedRecordsFailWhenReadOrBuilt) {
    // One byte short of the 20 an XF needs. The font and the number format below also lack one
    // byte of their fixed part; the palette announces 3 colours, 12 bytes, and has 4.
    ExpectEngineError([] { TXFRecord(TBytes(19)); }, msg::RecordInvalid(0xe0));
    ExpectEngineError([] { TFontRecord(TBytes(13)); }, msg::RecordInvalid(0x31));
    ExpectEngineError([] { TFormatRecord(TBytes(1)); }, msg::RecordInvalid(0x41e));
    ExpectEngineError([] { TPaletteRecord(TBytes{3, 0, 1, 2, 3, 4}); }, msg::RecordInvalid(0x92));
}

// What loads must read: a font name or number format string that runs past its record reads the
// characters the record holds, as other readers show them.
TEST(FormatRecords, StringsThatRunPastTheirRecordsReadAsFarAsTheyGo) {
    EXPECT_EQ(TFontRecord(Cat({TBytes(14), TBytes{9, 0, 'a'}})).GetName(), u"a");
    EXPECT_EQ(TFontRecord(Cat({TBytes(14), TBytes{9, 1, 'a', 0, 'b'}})).GetName(), u"a");  // half a character
    EXPECT_EQ(TFontRecord(Cat({TBytes(14), TBytes{9}})).GetName(), u"");
    EXPECT_EQ(TFontRecord(TBytes(14)).GetName(), u"");
    // Rich-text and far-east fields before the characters are passed over.
    EXPECT_EQ(TFontRecord(Cat({TBytes(14), TBytes{2, 0x0C, 1, 0, 0, 0, 0, 0, 'x', 'y'}})).GetName(), u"xy");
    // The data ends inside the fields to be passed over, so no characters are left and the name is
    // empty.
    EXPECT_EQ(TFontRecord(Cat({TBytes(14), TBytes{2, 0x0C, 1}})).GetName(), u"");
    // Here the length takes two bytes, 200 and 0, followed by the flags; three characters are
    // present and are read.
    EXPECT_EQ(TFormatRecord(TBytes{164, 0, 200, 0, 0, '0', '.', '0'}).GetFormatString(), u"0.0");
    EXPECT_EQ(TFormatRecord(TBytes{164, 0, 200}).GetFormatString(), u"");
    EXPECT_EQ(TFormatRecord(TBytes{164, 0}).GetFormatString(), u"");
}

TEST(Palette, StandardColoursAndTheirLimits) {
    EXPECT_EQ(DefaultPaletteColor(0), 0x000000u);
    EXPECT_EQ(DefaultPaletteColor(1), 0xFFFFFFu);
    EXPECT_EQ(DefaultPaletteColor(2), 0x0000FFu);  // red, stored red-low
    EXPECT_EQ(DefaultPaletteColor(4), 0xFF0000u);  // blue
    EXPECT_EQ(DefaultPaletteColor(15), 0x808080u);
    EXPECT_EQ(DefaultPaletteColor(55), 0x333333u);

    auto palette = TPaletteRecord::CreateStandard();
    // A 4-byte header, a 2-byte count and 56 colours of 4 bytes: 4 + 2 + 224 = 230.
    EXPECT_EQ(palette->TotalSize(), 230);
    EXPECT_EQ(palette->GetCount(), 56u);
    palette->SetColor(2, 0x123456);
    EXPECT_EQ(palette->GetColor(2), 0x123456u);
    EXPECT_EQ(palette->GetColor(3), DefaultPaletteColor(3));
    // Valid indexes are 0 to 55. Reading and writing one past the end fail with different errors.
    ExpectEngineError([&] { palette->GetColor(56); },
                      msg::IndexOutOfRange(56, "Palette Color Index", 0, 55));
    ExpectEngineError([&] { palette->SetColor(56, 0); },
                      msg::TooManyEntries(56, 55));
}

// A palette read from a file: its colour count sizes the record. Reading the count and handing the
// bytes on in one call read a moved-from buffer under clang and crashed on every such record.
TEST(Palette, ReadFromItsBytesKeepsCountAndColours) {
    const TBytes data{2, 0, 0x11, 0x22, 0x33, 0, 0x44, 0x55, 0x66, 0};
    const TPaletteRecord palette(data);
    EXPECT_EQ(palette.GetCount(), 2u);
    // The bytes stand as red, green, blue and an unused one, so 11 22 33 reads as 0x332211 with
    // red lowest.
    EXPECT_EQ(palette.GetColor(0), 0x332211u);
    EXPECT_EQ(palette.GetColor(1), 0x665544u);
    EXPECT_EQ(palette.TotalSize(), 4 + 10);
    // A count that runs past the data, and data too short to hold a count.
    ExpectEngineError([] { TPaletteRecord(TBytes{3, 0, 1, 2, 3, 4, 5, 6, 7, 8}); }, msg::RecordInvalid(0x92));
    ExpectEngineError([] { TPaletteRecord(TBytes{1}); }, msg::RecordInvalid(0x92));
}

TEST(XlsStrings, WidthLengthAndLimits) {
    // The first argument is the size of the length field in bytes. With one byte the output is the
    // length, the flags and then the characters.
    const TXlsString narrow(1, u"Sheet1");
    EXPECT_EQ(narrow.Serialize(), (TBytes{6, 0, 'S', 'h', 'e', 'e', 't', '1'}));
    // Asks for 16-bit characters although both would fit into 8. Serialize(false) leaves out the
    // length, so the output starts with the flags byte, 1 for wide.
    const TXlsString forced(1, u"ab", true);
    EXPECT_EQ(forced.Serialize(false), (TBytes{1, 'a', 0, 'b', 0}));
    // One character above 255 makes the whole string 16-bit, so the a takes two bytes as well.
    const TXlsString wide(2, u"a\u0416");
    EXPECT_EQ(wide.Serialize(), (TBytes{2, 0, 1, 'a', 0, 0x16, 0x04}));
    // Length (2), flags (1) and two wide characters (4).
    EXPECT_EQ(wide.TotalSize(), 7u);

    EXPECT_LT(TXlsString(2, u"ab").Compare(TXlsString(2, u"abc")), 0);
    EXPECT_LT(TXlsString(2, u"zz").Compare(TXlsString(2, u"abc")), 0);  // 8-bit: shorter first
    EXPECT_EQ(TXlsString(2, u"zzz").Compare(wide), -1);  // option flags before characters
    EXPECT_EQ(TXlsString(2, u"same").Compare(TXlsString(2, u"same")), 0);

    EXPECT_NO_THROW(TXlsString(1, std::u16string(255, u'x')));
    ExpectEngineError([] { TXlsString(1, std::u16string(256, u'x')); }, msg::InvalidStringRecord());
    // A length field of 3 bytes is refused whatever the text.
    ExpectEngineError([] { TXlsString(3, u"x"); }, msg::StrLenLength());
}

}  // namespace
}  // namespace kalo::xls
