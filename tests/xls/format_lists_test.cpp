// The format and font lists of workbooks other programs wrote: an XF, font or number format index that
// points past its list reads as entry 0 does through every read and is saved as it is, and no new entry
// takes such an index; a font name or number format that runs past its record reads as far as it goes;
// a refused addition leaves the workbook as it was; SetCellFormat always makes its cell. Each fixture is
// the empty workbook's records with the few records that make the case.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <initializer_list>
#include <map>
#include <span>
#include <string>
#include <vector>

#include "base/engine_messages.h"
#include "base/little_endian.h"
#include "base/locale_settings.h"
#include "kalo/date_time.h"
#include "kalo/memory_stream.h"
#include "kalo/xls_workbook_file.h"
#include "ole2/compound_builder.h"
#include "ole2/ole2_file.h"
#include "resources/resources.h"
#include "support/expect_engine_error.h"
#include "support/read_cells_check.h"
#include "xls/records/xf_records.h"

// A namespace of its own: the tests of this folder are compiled several to a unit.
namespace kalo::xls::format_lists {
namespace {

using TBytes = std::vector<std::uint8_t>;
using kalo::testing::ExpectEngineError;

TBytes Words(std::initializer_list<std::uint16_t> aValues) {
    TBytes bytes;
    for (const std::uint16_t v : aValues) {
        bytes.push_back(static_cast<std::uint8_t>(v));
        bytes.push_back(static_cast<std::uint8_t>(v >> 8));
    }
    return bytes;
}

TBytes Cat(std::initializer_list<TBytes> aParts) {
    TBytes bytes;
    for (const TBytes& part : aParts) bytes.insert(bytes.end(), part.begin(), part.end());
    return bytes;
}

struct TRawRecord {
    std::uint16_t Id = 0;
    TBytes Data;
};

// The records of a workbook stream, up to its end or to the zero padding after the last one.
std::vector<TRawRecord> SplitRecords(const TBytes& aStream) {
    std::vector<TRawRecord> records;
    for (std::size_t pos = 0; pos + 4 <= aStream.size();) {
        const std::uint16_t id = get_u16(aStream.data(), pos);
        const std::size_t size = get_u16(aStream.data(), pos + 2);
        if (id == 0 || pos + 4 + size > aStream.size()) break;
        records.push_back({id, TBytes(aStream.begin() + static_cast<std::ptrdiff_t>(pos + 4),
                                      aStream.begin() + static_cast<std::ptrdiff_t>(pos + 4 + size))});
        pos += 4 + size;
    }
    return records;
}

// The "Workbook" stream of a compound file.
TBytes WorkbookStream(std::span<const std::uint8_t> aFile) {
    TMemoryStream container(aFile);
    ole2::TOle2File file(container);
    file.SelectStream(u"Workbook");
    TBytes bytes(static_cast<std::size_t>(file.Length()));
    file.ReadMem(bytes.data(), bytes.size());
    return bytes;
}

// Record ids.
constexpr std::uint16_t kBof = 0x0809, kFont = 0x0031, kFormat = 0x041E, kXF = 0x00E0, kStyle = 0x0293, kSST = 0x00FC;
constexpr std::uint16_t kRow = 0x0208, kNumber = 0x0203, kLabelSST = 0x00FD, kColInfo = 0x007D, kDefColWidth = 0x0055,
                        kWindow2 = 0x023E;

// The template's records, edited into the workbook of a case.
struct TFixture {
    std::vector<TRawRecord> Records = SplitRecords(WorkbookStream(resources::FindResource("EMPTYWORKBOOK")));

    // The first record of aId at or after aFrom.
    std::size_t Find(std::uint16_t aId, std::size_t aFrom = 0) const {
        for (std::size_t i = aFrom; i < Records.size(); ++i)
            if (Records[i].Id == aId) return i;
        ADD_FAILURE() << "no record " << aId;
        return Records.size();
    }
    std::size_t LastInGlobals(std::uint16_t aId) const {
        std::size_t last = 0;
        for (std::size_t i = 0; i < SheetBof(); ++i)
            if (Records[i].Id == aId) last = i;
        return last;
    }
    std::size_t SheetBof() const { return Find(kBof, 1); }
    TBytes& Data(std::uint16_t aId, std::size_t aNth = 0) {
        std::size_t at = Find(aId);
        for (std::size_t n = 0; n < aNth; ++n) at = Find(aId, at + 1);
        return Records[at].Data;
    }
    void Insert(std::size_t aAt, std::uint16_t aId, TBytes aData) {
        Records.insert(Records.begin() + static_cast<std::ptrdiff_t>(aAt), TRawRecord{aId, std::move(aData)});
    }
    // A record of the sheet: COLINFO before DEFCOLWIDTH, ROW and cell records in the order added, after
    // DIMENSIONS and before WINDOW2.
    void AddToSheet(std::uint16_t aId, TBytes aData) {
        Insert(Find(aId == kColInfo ? kDefColWidth : kWindow2, SheetBof()), aId, std::move(aData));
    }
    void AddXF(TBytes aData) { Insert(LastInGlobals(kXF) + 1, kXF, std::move(aData)); }

    TBytes Stream() const {
        TBytes stream;
        for (const TRawRecord& r : Records) {
            const TBytes header = Words({r.Id, static_cast<std::uint16_t>(r.Data.size())});
            stream.insert(stream.end(), header.begin(), header.end());
            stream.insert(stream.end(), r.Data.begin(), r.Data.end());
        }
        return stream;
    }
    TBytes File() const { return ole2::testing::BuildCompoundFile({{u"Workbook", Stream()}}).Bytes; }
    void Load(TXlsWorkbookFile& aFile) const {
        aFile.Connect();
        TMemoryStream in(File());
        aFile.LoadFromStream(in);
    }
};

TBytes Number(std::uint16_t aRow, std::uint16_t aCol, std::uint16_t aXF, double aValue) {
    TBytes data = Words({aRow, aCol, aXF, 0, 0, 0, 0});
    put_f64(data.data(), 6, aValue);
    return data;
}

// A ROW record of cells aFirst..aLast - 1; with aXF >= 0 the row has that format of its own.
TBytes Row(std::uint16_t aRow, std::uint16_t aFirst, std::uint16_t aLast, int aXF = -1) {
    return Words({aRow, aFirst, aLast, 0xFF, 0, 0, static_cast<std::uint16_t>(aXF >= 0 ? 0x0180 : 0x0100),
                  static_cast<std::uint16_t>(aXF >= 0 ? aXF : 15)});
}

// A cell XF of a default TCellFormat with the given font, number format and parent.
TBytes CellXF(std::uint16_t aFont, std::uint16_t aFormat, std::uint16_t aParent = 0) {
    TBytes data = TXFRecord::BuildData(TCellFormat{}, aFont, aFormat);
    put_u16(data.data(), 4, static_cast<std::uint16_t>(aParent << 4));
    return data;
}

TBytes SavedBytes(TXlsWorkbookFile& aFile) {
    TMemoryStream out;
    aFile.Save(false, {}, {}, {}, &out);
    return out.TakeData();
}

// A format that no workbook here has: its font and number format are new too.
TCellFormat FreshFormat(TXlsWorkbookFile& aFile) {
    TCellFormat format = aFile.GetFormatList(15);
    format.Font.Name = u"Fresh";
    format.Format = u"0.000";
    return format;
}

// --- an XF past the list --------------------------------------------------------------------------

TEST(FormatLists, AnXFPastTheListReadsAsXF0ThroughEveryReadAndIsSavedAsItIs) {
    TFixture fixture;
    put_u16(fixture.Data(kXF).data(), 2, 14);  // XF 0, the Normal style, shows a date
    fixture.AddToSheet(kRow, Row(0, 0, 2));
    fixture.AddToSheet(kNumber, Number(0, 0, 300, 1.0));
    fixture.AddToSheet(kNumber, Number(0, 1, 15, 2.0));
    TXlsWorkbookFile file;
    fixture.Load(file);

    EXPECT_EQ(file.GetCellFormat(1, 1), 300);
    TCellFormat asXF0 = file.GetFormatList(0);
    asXF0.Parent = 0;  // read as a cell's format, whose parent is the Normal style
    EXPECT_EQ(file.GetFormatList(300), asXF0);
    EXPECT_EQ(file.GetFormatList(65535), asXF0);
    EXPECT_TRUE(IsDateTimeFormat(file.GetFormatList(300).Format));
    ExpectEngineError([&] { file.GetFormatList(65536); }, msg::IndexOutOfRange(65536, "FormatList", 0, 65535));
    ExpectEngineError([&] { file.GetFormatList(-1); }, msg::IndexOutOfRange(-1, "FormatList", 0, 65535));

    // The load that hands cells over, the pass over loaded rows and GetCellValueX agree, the date flag too.
    std::vector<kalo::testing::TLoadedCell> cells;
    for (int col = 1; col <= 2; ++col) cells.push_back({1, 0, col - 1, file.GetCellValueX(1, col)});
    EXPECT_EQ(kalo::testing::ReadCellsDifference(fixture.File(), nullptr, &file, cells), "");
    bool sawDate = false;
    file.ReadActiveSheetCellRuns(CellByCell([&](int, const TSheetCell& aCell) { sawDate |= aCell.Col == 0 && aCell.IsDate; }), 1, 1);
    EXPECT_TRUE(sawDate);

    // Saved without edits, the index and the list stay as they are.
    TXlsWorkbookFile again;
    again.Connect();
    TMemoryStream saved(SavedBytes(file));
    again.LoadFromStream(saved);
    EXPECT_EQ(again.GetCellFormat(1, 1), 300);
    EXPECT_EQ(again.FormatListCount(), 21);
    EXPECT_EQ(again.GetFormatList(300), asXF0);
}

// What a case's fixture points to past the lists, and what AddFormat of a fresh format and AddFont of
// another fresh font give then. Every XF index up to 25 reads the same before and after them.
struct TUsedIndexCase {
    const char* Name;
    std::function<void(TFixture&)> Edit;
    int FormatXF;
    int FontIndex;
};

TEST(FormatLists, NewEntriesGoPastEveryIndexTheWorkbookPointsTo) {
    // The template has XFs 0..20, fonts 0..3 (index 4 does not exist) and number format ids below 164.
    const TUsedIndexCase cases[] = {
        {"nothing past the lists", [](TFixture&) {}, 21, 6},
        {"a cell's XF", [](TFixture& f) {
             f.AddToSheet(kRow, Row(0, 0, 1));
             f.AddToSheet(kNumber, Number(0, 0, 21, 7));
         },
         22, 6},
        {"a row's XF", [](TFixture& f) { f.AddToSheet(kRow, Row(3, 0, 0, 21)); }, 22, 6},
        {"a column's XF", [](TFixture& f) { f.AddToSheet(kColInfo, Words({2, 4, 3000, 21, 0, 0})); }, 22, 6},
        {"a STYLE record's XF",
         [](TFixture& f) { f.Insert(f.LastInGlobals(kStyle) + 1, kStyle, TBytes{21, 0x80, 0x0A, 0xFF}); }, 22, 6},
        {"a cell XF's parent", [](TFixture& f) { f.AddXF(CellXF(0, 0, 22)); }, 23, 6},
        {"an XF's font", [](TFixture& f) { f.AddXF(CellXF(5, 0)); }, 22, 7},
        {"a rich-text run's font",
         [](TFixture& f) {
             // One string of two characters, its second in font 5.
             f.Data(kSST) = Cat({Words({1, 0, 1, 0, 2}), TBytes{0x08}, Words({1}), TBytes{'a', 'b'}, Words({1, 5})});
             f.AddToSheet(kRow, Row(0, 0, 1));
             f.AddToSheet(kLabelSST, Words({0, 0, 15, 0, 0}));
         },
         21, 7},
        {"an XF's number format", [](TFixture& f) { f.AddXF(CellXF(0, 164)); }, 22, 6},
        {"fewer than 16 XFs: 15 stays the default cell's",
         [](TFixture& f) {
             // XFs 0..2 and the Normal style's STYLE record are left; a new cell takes XF 15, past the list.
             int xfs = 0;
             std::erase_if(f.Records, [&](const TRawRecord& r) {
                 return (r.Id == kXF && ++xfs > 3) || (r.Id == kStyle && r.Data[0] != 0);
             });
         },
         16, 6},
    };
    for (const TUsedIndexCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TFixture fixture;
        c.Edit(fixture);
        TXlsWorkbookFile file;
        fixture.Load(file);
        file.SetCellValue(10, 1, TVariant(u"a new cell in the default format"));
        std::map<int, TCellFormat> before;
        for (int xf = 0; xf <= 25; ++xf) before.emplace(xf, file.GetFormatList(xf));

        const TCellFormat fresh = FreshFormat(file);
        EXPECT_EQ(file.AddFormat(fresh), c.FormatXF);
        TCellFont other = fresh.Font;
        other.Name = u"Other";
        EXPECT_EQ(file.AddFont(other), c.FontIndex);
        for (const auto& [xf, format] : before) {
            if (xf < c.FormatXF) {
                EXPECT_EQ(file.GetFormatList(xf), format) << "XF " << xf;
            }
        }
        TCellFormat added = file.GetFormatList(c.FormatXF);
        added.Parent = 0;
        EXPECT_EQ(added, fresh);

        // What filled the reserved indexes is saved, and reads the same.
        TXlsWorkbookFile again;
        again.Connect();
        TMemoryStream saved(SavedBytes(file));
        again.LoadFromStream(saved);
        EXPECT_EQ(again.FormatListCount(), c.FormatXF + 1);
        for (const auto& [xf, format] : before) {
            if (xf < c.FormatXF) {
                EXPECT_EQ(again.GetFormatList(xf), format) << "XF " << xf;
            }
        }
    }
}

// The date rule is worked out once per XF and kept: a change of the format of an XF, or a new XF,
// must be seen by the next read, which a cache kept past the change would miss.
TEST(FormatLists, WhatAnXFShowsOfADateFollowsEveryChangeOfTheLists) {
    TXlsWorkbookFile file;
    file.Connect();
    file.NewFile(1);
    constexpr int kDefaultXF = 15;  // the XF of a cell without a format of its own
    TCellFormat format = file.GetFormatList(kDefaultXF);
    ASSERT_EQ(file.GetFormatListDateTimeKind(kDefaultXF), TDateTimeKind::None);
    format.Format = u"yyyy-mm-dd";
    file.SetFormatList(kDefaultXF, format);
    EXPECT_EQ(file.GetFormatListDateTimeKind(kDefaultXF), TDateTimeKind::Date);
    format.Format = u"h:mm";
    const int time = file.AddFormat(format);
    EXPECT_EQ(file.GetFormatListDateTimeKind(time), TDateTimeKind::Time);
    format.Format = u"0.00";
    file.SetFormatList(time, format);
    EXPECT_EQ(file.GetFormatListDateTimeKind(time), TDateTimeKind::None);
    // A load starts over.
    TMemoryStream saved(SavedBytes(file));
    file.LoadFromStream(saved);
    EXPECT_EQ(file.GetFormatListDateTimeKind(kDefaultXF), TDateTimeKind::Date);
    EXPECT_EQ(file.GetFormatListDateTimeKind(time), TDateTimeKind::None);
}

TEST(FormatLists, AnEmptyXFListReadsTheStandInAndNamesNoRange) {
    TFixture fixture;
    std::erase_if(fixture.Records, [](const TRawRecord& r) { return r.Id == kXF || r.Id == kStyle; });
    TXlsWorkbookFile file;
    fixture.Load(file);
    EXPECT_EQ(file.FormatListCount(), 0);
    const TCellFormat standIn = file.GetFormatList(0);
    EXPECT_EQ(file.GetFormatList(15), standIn);
    ExpectEngineError([&] { file.SetCellFormat(1, 1, 0); }, msg::IndexOutOfRange(0, "XF", 0, -1));
    EXPECT_EQ(msg::IndexOutOfRange(0, "XF", 0, -1).Text,
              "The index \"0\" of the property \"XF\" is not valid: the list is empty");
    // XFs 0 to 15 are kept: the first new one is 16, and the ones before it read as before.
    EXPECT_EQ(file.AddFormat(FreshFormat(file)), 16);
    for (int xf = 0; xf < 16; ++xf) EXPECT_EQ(file.GetFormatList(xf), standIn) << "XF " << xf;
}

// --- strings that run past their records ----------------------------------------------------------

struct TCutStringCase {
    const char* Name;
    std::function<void(TFixture&)> Edit;
    std::u16string FontName;      // of font 0
    std::u16string NumberFormat;  // of XF 16 (format id 43)
};

TEST(FormatLists, FontNamesAndNumberFormatsThatRunPastTheirRecordsReadAsFarAsTheyGo) {
    const std::u16string comma = u"_ * #,##0.00_ ;_ * \\-#,##0.00_ ;_ * \"-\"??_ ;_ @_ ";
    // FONT: 14 fixed bytes, count (1), option byte, 16-bit characters. FORMAT: id, count (2), option
    // byte, 8-bit characters; id 43 is the template's last.
    const TCutStringCase cases[] = {
        {"a font name longer than its record", [](TFixture& f) { f.Data(kFont)[14] = 200; }, u"Arial", comma},
        {"a font name ending in half a character", [](TFixture& f) { f.Data(kFont).pop_back(); }, u"Aria", comma},
        {"a font record without the name's option byte", [](TFixture& f) { f.Data(kFont).resize(15); }, u"", comma},
        {"a number format longer than its record", [](TFixture& f) { put_u16(f.Data(kFormat, 7).data(), 2, 0xFFFF); },
         u"Arial", comma},
        {"a number format of 16-bit characters cut in one",
         [](TFixture& f) { f.Data(kFormat, 7) = Cat({Words({43, 3}), TBytes{1}, Words({'0', '.'}), TBytes{'0'}}); },
         u"Arial", u"0."},
        {"a number format record of its id alone", [](TFixture& f) { f.Data(kFormat, 7).resize(2); }, u"Arial", u""},
    };
    for (const TCutStringCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TFixture fixture;
        c.Edit(fixture);
        TXlsWorkbookFile file;
        fixture.Load(file);
        EXPECT_EQ(file.GetFontList(0).Name, c.FontName);
        EXPECT_EQ(file.GetFormatList(16).Format, c.NumberFormat);
        EXPECT_EQ(file.GetFormatList(0).Font.Name, c.FontName);  // XF 0 uses font 0
        // A format of that number format finds it as it reads.
        TCellFormat same = file.GetFormatList(16);
        same.Font = file.GetFontList(1);
        EXPECT_EQ(file.GetFormatList(file.AddFormat(same)).Format, c.NumberFormat);

        // Saved as they were, byte for byte, with no second record for the number format, and read the
        // same again.
        const TBytes saved = SavedBytes(file);
        TXlsWorkbookFile again;
        again.Connect();
        TMemoryStream in(saved);
        again.LoadFromStream(in);
        EXPECT_EQ(again.GetFontList(0).Name, c.FontName);
        EXPECT_EQ(again.GetFormatList(16).Format, c.NumberFormat);
        const auto records = SplitRecords(WorkbookStream(saved));
        const auto font = std::find_if(records.begin(), records.end(), [](const TRawRecord& r) { return r.Id == kFont; });
        ASSERT_NE(font, records.end());
        EXPECT_TRUE(font->Data == fixture.Data(kFont));
        EXPECT_EQ(std::count_if(records.begin(), records.end(), [](const TRawRecord& r) { return r.Id == kFormat; }), 8);
        EXPECT_TRUE(std::any_of(records.begin(), records.end(),
                                [&](const TRawRecord& r) { return r.Id == kFormat && r.Data == fixture.Data(kFormat, 7); }));
    }
}

// --- refusals -------------------------------------------------------------------------------------

struct TRefusalCase {
    const char* Name;
    std::function<void(TFixture&)> Edit;
    std::function<void(TXlsWorkbookFile&)> Call;
    TEngineMessage Message;
};

TEST(FormatLists, ARefusedAdditionLeavesTheWorkbookAsItWas) {
    const TRefusalCase cases[] = {
        {"AddFormat with a number format too long for its record", [](TFixture&) {},
         [](TXlsWorkbookFile& f) {
             TCellFormat format = FreshFormat(f);
             format.Format = std::u16string(70000, u'0');
             f.AddFormat(format);
         },
         msg::InvalidStringRecord()},
        {"AddFormat with a font name too long for its record", [](TFixture&) {},
         [](TXlsWorkbookFile& f) {
             TCellFormat format = FreshFormat(f);
             format.Font.Name = std::u16string(256, u'F');
             f.AddFormat(format);
         },
         msg::InvalidStringRecord()},
        {"SetCellString of a date when no number format id is left",
         [](TFixture& f) { f.Insert(f.LastInGlobals(kFormat) + 1, kFormat, Cat({Words({0xFFFF, 1}), TBytes{0, '@'}})); },
         [](TXlsWorkbookFile& f) { f.SetCellString(1, 1, u"12/31/2024", FreshFormat(f)); },
         msg::TooManyEntries(65536, 65535)},
        {"AddFormat when no XF index is left",
         [](TFixture& f) {
             f.AddToSheet(kRow, Row(0, 0, 1));
             f.AddToSheet(kNumber, Number(0, 0, 65535, 1));
         },
         [](TXlsWorkbookFile& f) { f.AddFormat(FreshFormat(f)); }, msg::TooManyEntries(65536, 65535)},
        {"AddFont when no font index is left", [](TFixture& f) { f.AddXF(CellXF(65535, 0)); },
         [](TXlsWorkbookFile& f) { f.AddFont(FreshFormat(f).Font); }, msg::TooManyEntries(65536, 65535)},
    };
    // The date text is a date under these conventions, whatever the machine's locale.
    const TLocaleSettings locale = GetLocaleSettings();
    SetLocaleSettings(TLocaleSettings{});
    for (const TRefusalCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TFixture fixture;
        c.Edit(fixture);
        TXlsWorkbookFile file;
        fixture.Load(file);
        file.GetFormatList(0);  // the first read of a number format sorts their list, once
        const TBytes before = SavedBytes(file);
        const int formats = file.FormatListCount();
        const int fonts = file.FontListCount();
        ExpectEngineError([&] { c.Call(file); }, c.Message);
        EXPECT_EQ(file.FormatListCount(), formats);
        EXPECT_EQ(file.FontListCount(), fonts);
        EXPECT_TRUE(SavedBytes(file) == before) << "the refused call changed the workbook";
    }
    SetLocaleSettings(locale);
}

TEST(FormatLists, WithoutRoomForAnotherXFAFormatThereIsStillFound) {
    // A workbook with a format of its own, then a cell of XF 65535 in it.
    TXlsWorkbookFile made;
    made.Connect();
    made.NewFile(1);
    const TCellFormat fresh = FreshFormat(made);
    ASSERT_EQ(made.AddFormat(fresh), 21);
    TFixture fixture;
    fixture.Records = SplitRecords(WorkbookStream(SavedBytes(made)));
    fixture.AddToSheet(kRow, Row(0, 0, 1));
    fixture.AddToSheet(kNumber, Number(0, 0, 65535, 1));
    TXlsWorkbookFile file;
    fixture.Load(file);
    EXPECT_EQ(file.AddFormat(fresh), 21);
    TCellFormat other = fresh;
    other.WrapText = true;
    ExpectEngineError([&] { file.AddFormat(other); }, msg::TooManyEntries(65536, 65535));
}

// --- SetCellFormat --------------------------------------------------------------------------------

TEST(FormatLists, SetCellFormatMakesABlankCellAlsoInThePositionsDefaultFormat) {
    const struct {
        const char* Name;
        int Row;
        int Col;
    } cases[] = {
        {"after the last cell of the sheet", 9, 9},  {"after the last cell of its row", 3, 6},
        {"between two cells of its row", 3, 3},      {"before the first cell of its row", 3, 1},
        {"in a row above the others", 1, 2},         {"in a column with a width of its own", 5, 8},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        TXlsWorkbookFile file;
        file.Connect();
        file.NewFile(1);
        file.SetCellValue(3, 2, TVariant(1.0));
        file.SetCellValue(3, 5, TVariant(u"x"));
        file.SetColumnWidth(8, 5000);  // a column of XF 15, the default cell format
        file.SetCellFormat(c.Row, c.Col, 15);
        EXPECT_EQ(file.GetCellFormat(c.Row, c.Col), 15);
        EXPECT_TRUE(file.GetCellValue(c.Row, c.Col).IsEmpty());
        EXPECT_EQ(file.GetCellValue(3, 2).AsDouble(), 1.0);
        EXPECT_EQ(file.GetCellValue(3, 5).AsString(), u"x");

        TXlsWorkbookFile again;
        again.Connect();
        TMemoryStream saved(SavedBytes(file));
        again.LoadFromStream(saved);
        EXPECT_EQ(again.GetCellFormat(c.Row, c.Col), 15);
        const auto used = again.GetUsedRange();
        ASSERT_TRUE(used.has_value());
        EXPECT_GE(used->LastRow, std::max(c.Row, 3));
        EXPECT_GE(used->LastCol, std::max(c.Col, 5));
    }
}

}  // namespace
}  // namespace kalo::xls::format_lists
