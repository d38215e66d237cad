// Bad input through the public calls, as a program that includes only kalo/ headers meets it: each
// refused call raises EEngineError with its message and its code and leaves the workbook as it was (the
// bytes a save writes are the same before and after it).
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "base/engine_messages.h"
#include "kalo/xls.h"
#include "ole2/compound_builder.h"
#include "ole2/ole2_file.h"
#include "support/expect_engine_error.h"

namespace kalo::xls {
namespace {

namespace fs = std::filesystem;
using TBytes = std::vector<std::uint8_t>;
using kalo::testing::ExpectEngineError;

using Code = TEngineErrorCode;

const TEngineMessage kNotConnected{Code::NotConnected, "The workbook file is not connected"};

TEngineMessage IndexMessage(long long aIndex, const std::string& aProperty, long long aHigh) {
    return {Code::IndexOutOfRange, "The index \"" + std::to_string(aIndex) + "\" of the property \"" + aProperty +
                                       "\" is not in the range 0-" + std::to_string(aHigh)};
}

TBytes SaveToMemory(TXlsWorkbookFile& aFile) {
    TMemoryStream out;
    aFile.Save(false, {}, {}, {}, &out);
    return out.Data();
}

// Two worksheets with a number, a text and a cell of a format of its own on the first.
void MakeWorkbook(TXlsWorkbookFile& aFile) {
    aFile.Connect();
    aFile.NewFile(2);
    aFile.SetCellValue(1, 1, TVariant(42.5));
    aFile.SetCellValue(2, 1, TVariant(u"text"));
    TCellFormat bold = aFile.GetFormatList(15);
    bold.Font.Style.Include(TCellFontStyle::fsBold);
    aFile.SetCellValueX(3, 2, TCellValue{TVariant(7), aFile.AddFormat(bold)});
}

struct TCase {
    const char* Name;
    std::function<void(TXlsWorkbookFile&)> Call;
    std::function<TEngineMessage(TXlsWorkbookFile&)> Message;  // asked before the call
};

std::function<TEngineMessage(TXlsWorkbookFile&)> Says(TEngineMessage aMessage) {
    return [aMessage](TXlsWorkbookFile&) { return aMessage; };
}

// A row or a column outside the sheet, N counted from 0.
TEngineMessage BadRow(int aRow) { return {Code::InvalidRow, "Invalid Row (" + std::to_string(aRow) + ")"}; }
TEngineMessage BadColumn(int aCol) { return {Code::InvalidColumn, "Invalid Column (" + std::to_string(aCol) + ")"}; }
// A sheet number outside the workbook, counted from 0.
TEngineMessage BadSheet(int aIndex, int aLow, int aHigh) {
    return {Code::SheetNumberInvalid, "Sheet number \"" + std::to_string(aIndex) + "\" invalid. Must be between " +
                                          std::to_string(aLow) + " and " + std::to_string(aHigh)};
}

void ExpectRefusedAndUnchanged(const std::vector<TCase>& aCases) {
    for (const TCase& c : aCases) {
        SCOPED_TRACE(c.Name);
        TXlsWorkbookFile file;
        MakeWorkbook(file);
        const TBytes before = SaveToMemory(file);
        const int activeSheet = file.GetActiveSheet();
        const TEngineMessage message = c.Message(file);
        ExpectEngineError([&] { c.Call(file); }, message);
        EXPECT_EQ(file.GetActiveSheet(), activeSheet);
        EXPECT_TRUE(SaveToMemory(file) == before) << "the refused call changed the workbook";
    }
}

TEST(PublicApi, RowsAndColumnsOutsideTheSheetAreRefused) {
    const std::u16string_view two[] = {u"1", u"2"};
    const std::u16string_view mixed[] = {u"1", u"x", u"3"};
    ExpectRefusedAndUnchanged({
        {"SetCellValue row 0", [](auto& f) { f.SetCellValue(0, 1, TVariant(1.0)); }, Says(BadRow(-1))},
        {"SetCellValue row 65537", [](auto& f) { f.SetCellValue(65537, 1, TVariant(1.0)); }, Says(BadRow(65536))},
        {"SetCellValue column 0", [](auto& f) { f.SetCellValue(1, 0, TVariant(1.0)); }, Says(BadColumn(-1))},
        {"SetCellValue column 257", [](auto& f) { f.SetCellValue(1, 257, TVariant(u"x")); }, Says(BadColumn(256))},
        {"SetCellValueX row 65537", [](auto& f) { f.SetCellValueX(65537, 1, TCellValue{TVariant(1.0), 15}); },
         Says(BadRow(65536))},
        {"SetCellString row 0", [](auto& f) { f.SetCellString(0, 1, u"12%"); }, Says(BadRow(-1))},
        {"SetCellString column 257 with a format",
         [](auto& f) { f.SetCellString(1, 257, u"2024-01-31", f.GetFormatList(15)); }, Says(BadColumn(256))},
        {"SetCellStrings past the last column",
         [&](auto& f) {
             int xf = -1;
             f.SetCellStrings(1, 256, two, f.GetFormatList(15), xf);
         },
         Says(BadColumn(256))},
        {"SetCellStrings with a text past the last column",
         [&](auto& f) {
             int xf = -1;
             f.SetCellStrings(4, 255, mixed, f.GetFormatList(15), xf);
         },
         Says(BadColumn(256))},
        {"SetCellFormat row 0", [](auto& f) { f.SetCellFormat(0, 1, 15); }, Says(BadRow(-1))},
        {"SetCellFormat column 257", [](auto& f) { f.SetCellFormat(1, 257, 15); }, Says(BadColumn(256))},
        {"GetCellValue row 0", [](auto& f) { f.GetCellValue(0, 1); }, Says(BadRow(-1))},
        {"GetCellValueX column 257", [](auto& f) { f.GetCellValueX(1, 257); }, Says(BadColumn(256))},
        {"GetCellFormat row 65537", [](auto& f) { f.GetCellFormat(65537, 1); }, Says(BadRow(65536))},
        {"SetColumnWidth column 0", [](auto& f) { f.SetColumnWidth(0, 300); }, Says(BadColumn(-1))},
        {"SetColumnHidden column 257", [](auto& f) { f.SetColumnHidden(257, true); }, Says(BadColumn(256))},
        {"SetRowHeight row 65537", [](auto& f) { f.SetRowHeight(65537, 300); }, Says(BadRow(65536))},
        {"SetRowHidden row 0", [](auto& f) { f.SetRowHidden(0, true); }, Says(BadRow(-1))},
        {"SetAutoRowHeight row 65537", [](auto& f) { f.SetAutoRowHeight(65537, false); }, Says(BadRow(65536))},
        {"SetRowOutlineLevel to row 65537", [](auto& f) { f.SetRowOutlineLevel(2, 65537, 1); }, Says(BadRow(65536))},
        {"SetColOutlineLevel from column 0", [](auto& f) { f.SetColOutlineLevel(0, 3, 1); }, Says(BadColumn(-1))},
        {"MergeCells to row 65537", [](auto& f) { f.MergeCells(1, 1, 65537, 2); }, Says(BadRow(65536))},
        {"MergeCells from column 0", [](auto& f) { f.MergeCells(1, 0, 2, 2); }, Says(BadColumn(-1))},
    });
}

TEST(PublicApi, SheetPaletteFontAndFormatIndexesOutOfRangeAreRefused) {
    const std::u16string_view one[] = {u"1"};
    const auto xfCount = [](TXlsWorkbookFile& f) { return f.FormatListCount(); };
    const auto fontCount = [](TXlsWorkbookFile& f) { return f.FontListCount(); };
    ExpectRefusedAndUnchanged({
        {"SetActiveSheet 0", [](auto& f) { f.SetActiveSheet(0); }, Says(BadSheet(-1, 0, 1))},
        {"SetActiveSheet 3", [](auto& f) { f.SetActiveSheet(3); }, Says(BadSheet(2, 0, 1))},
        {"SelectSheet 3", [](auto& f) { f.SelectSheet(3); }, Says(BadSheet(2, 0, 1))},
        {"InsertAndCopySheets from sheet 3", [](auto& f) { f.InsertAndCopySheets(3, 1, 1); }, Says(BadSheet(2, -1, 1))},
        {"InsertAndCopySheets before sheet 4", [](auto& f) { f.InsertAndCopySheets(0, 4, 1); },
         Says(BadSheet(3, 0, 2))},
        {"DeleteSheet of every sheet", [](auto& f) { f.DeleteSheet(2); },
         Says({Code::NoVisibleSheets, "There are not visible sheets on the file"})},
        {"GetColorPalette 0", [](auto& f) { f.GetColorPalette(0); }, Says(IndexMessage(-1, "Palette index", 55))},
        {"SetColorPalette 57", [](auto& f) { f.SetColorPalette(57, 0x123456); },
         Says(IndexMessage(56, "Palette index", 55))},
        {"GetFontList -1", [](auto& f) { f.GetFontList(-1); },
         [&](auto& f) { return IndexMessage(-1, "FontList", fontCount(f) - 1); }},
        {"SetFontList past the last", [&](auto& f) { f.SetFontList(fontCount(f), f.GetFontList(0)); },
         [&](auto& f) { return IndexMessage(fontCount(f), "FontList", fontCount(f) - 1); }},
        // Any index a cell can hold reads (past the list as XF 0 does); one past that is refused.
        {"GetFormatList past the XF indexes", [&](auto& f) { f.GetFormatList(65536); },
         Says(IndexMessage(65536, "FormatList", 65535))},
        {"SetFormatList past the last", [&](auto& f) { f.SetFormatList(xfCount(f), f.GetFormatList(15)); },
         [&](auto& f) { return IndexMessage(xfCount(f), "FormatList", xfCount(f) - 1); }},
        {"SetFormatList -1", [](auto& f) { f.SetFormatList(-1, f.GetFormatList(15)); },
         [&](auto& f) { return IndexMessage(-1, "FormatList", xfCount(f) - 1); }},
        {"SetCellFormat with an XF past the last", [&](auto& f) { f.SetCellFormat(1, 1, xfCount(f)); },
         [&](auto& f) { return IndexMessage(xfCount(f), "XF", xfCount(f) - 1); }},
        {"SetCellValueX with an XF past the last",
         [&](auto& f) { f.SetCellValueX(5, 5, TCellValue{TVariant(1.0), xfCount(f)}); },
         [&](auto& f) { return IndexMessage(xfCount(f), "XF", xfCount(f) - 1); }},
        {"SetCellStrings with an XF past the last",
         [&](auto& f) {
             int xf = xfCount(f);
             f.SetCellStrings(5, 5, one, f.GetFormatList(15), xf);
         },
         [&](auto& f) { return IndexMessage(xfCount(f), "XF", xfCount(f) - 1); }},
    });
}

// --- A workbook that is not open ------------------------------------------------------------------

// Calls that need a workbook, each with what it raises on a file that has none loaded.
std::vector<std::pair<const char*, std::function<void(TXlsWorkbookFile&)>>> CallsNeedingAWorkbook() {
    return {
        {"SheetCount", [](auto& f) { f.SheetCount(); }},
        {"SetActiveSheet", [](auto& f) { f.SetActiveSheet(1); }},
        {"GetActiveSheetName", [](auto& f) { f.GetActiveSheetName(); }},
        {"GetActiveSheetKind", [](auto& f) { f.GetActiveSheetKind(); }},
        {"GetUsedRange", [](auto& f) { f.GetUsedRange(); }},
        {"GetCellValueX", [](auto& f) { f.GetCellValueX(1, 1); }},
        {"SetCellValue", [](auto& f) { f.SetCellValue(1, 1, TVariant(1.0)); }},
        {"SetCellString", [](auto& f) { f.SetCellString(1, 1, u"1"); }},
        {"GetFormatList", [](auto& f) { f.GetFormatList(0); }},
        {"AddFormat", [](auto& f) { f.AddFormat(TCellFormat{}); }},
        {"GetOptions1904Dates", [](auto& f) { f.GetOptions1904Dates(); }},
        {"InsertAndCopySheets", [](auto& f) { f.InsertAndCopySheets(-1, 1, 1); }},
        {"Save to memory", [](auto& f) { SaveToMemory(f); }},
    };
}

TEST(PublicApi, CallsBeforeConnectAndAfterDisconnectAreRefused) {
    for (const auto& [name, call] : CallsNeedingAWorkbook()) {
        SCOPED_TRACE(name);
        TXlsWorkbookFile never;
        ExpectEngineError([&, &call = call] { call(never); }, kNotConnected);
        TXlsWorkbookFile closed;
        MakeWorkbook(closed);
        closed.Disconnect();
        ExpectEngineError([&, &call = call] { call(closed); }, kNotConnected);
    }
    TXlsWorkbookFile never;
    ExpectEngineError([&] { never.NewFile(1); }, kNotConnected);
    ExpectEngineError([&] { never.OpenFile(fs::path(KALO_CORPUS_DIR) / "xlwt_features.xls"); }, kNotConnected);
}

TEST(PublicApi, CallsOnAConnectedFileWithoutAWorkbookAreRefused) {
    for (const auto& [name, call] : CallsNeedingAWorkbook()) {
        SCOPED_TRACE(name);
        TXlsWorkbookFile file;
        file.Connect();
        ExpectEngineError([&, &call = call] { call(file); },
                          TEngineMessage{Code::NoWorkbookOpen, "No workbook is open: create, open or load one first"});
        // What was refused left nothing behind: the file opens a workbook as usual.
        file.NewFile(1);
        EXPECT_EQ(file.SheetCount(), 1);
    }
}

// --- Files that are not workbooks -----------------------------------------------------------------

class PublicApiFiles : public ::testing::Test {
protected:
    void SetUp() override {
        FFolder = fs::temp_directory_path() / ("kalo_public_api_" + std::to_string(::getpid()));
        fs::create_directories(FFolder);
    }
    void TearDown() override { fs::remove_all(FFolder); }

    fs::path Write(const std::string& aName, const TBytes& aBytes) {
        const fs::path path = FFolder / aName;
        std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(aBytes.data()),
                                                    static_cast<std::streamsize>(aBytes.size()));
        return path;
    }

    static TBytes Bytes(std::string_view aText) { return TBytes(aText.begin(), aText.end()); }

    static TBytes Corpus(const std::string& aName) {
        std::ifstream in(fs::path(KALO_CORPUS_DIR) / aName, std::ios::binary);
        return TBytes(std::istreambuf_iterator<char>(in), {});
    }

    // The records of a workbook's "Workbook" stream (made with the engine's inside: no public call
    // hands out a container's stream).
    static TBytes WorkbookStream(TBytes aFile) {
        TMemoryStream stream(std::move(aFile));
        ole2::TOle2File container(stream);
        container.SelectStream(u"Workbook");
        TBytes bytes(static_cast<std::size_t>(container.Length()));
        container.ReadMem(bytes.data(), bytes.size());
        return bytes;
    }

    static TBytes Container(const std::u16string& aStreamName, TBytes aData) {
        return ole2::testing::BuildCompoundFile({{aStreamName, std::move(aData)}}).Bytes;
    }

    fs::path FFolder;
};

// What the engine says of a file it refuses, through every load: OpenFile names the file and says
// what it is when its bytes show that (msg::NotAWorkbook), or names it before the load's own message;
// LoadFromStream says the same without a name. Either way the loaded workbook stays.
TEST_F(PublicApiFiles, FilesThatAreNotWorkbooksAreToldForWhatTheyAreAndTheLoadedOneKept) {
    using msg::TFileKind;
    const TBytes workbook = Corpus("libreoffice_features.xls");
    // A workbook whose directory comes first, so that a cut after it leaves a container to read.
    const TBytes poi = Corpus("poi_features.xls");
    // A zip archive's local file header and end record: what an .xlsx begins and ends with.
    const auto zip = [](std::string_view aFirstName) {
        TBytes bytes = Bytes("PK\x03\x04\x14\x00\x00\x00\x08\x00");
        bytes.resize(30, 0);
        bytes.insert(bytes.end(), aFirstName.begin(), aFirstName.end());
        bytes.resize(96, 0);
        const TBytes end = Bytes(std::string_view("PK\x05\x06\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0", 22));
        bytes.insert(bytes.end(), end.begin(), end.end());
        return bytes;
    };
    // The stream of an .xls alone, without the compound file around it.
    const TBytes records = WorkbookStream(workbook);
    const TBytes bareRecords(records.begin(), records.begin() + 600);
    // The globals whole, then the stream ends inside the first sheet.
    const TBytes cutRecords(records.begin(), records.begin() + static_cast<std::ptrdiff_t>(records.size() * 3 / 4));
    // The records with FILEPASS after the globals' BOF (20 bytes): the workbook of a password.
    TBytes encrypted = records;
    const TBytes filePass{0x2F, 0x00, 0x06, 0x00, 0x00, 0x00, 1, 0, 1, 0};
    encrypted.insert(encrypted.begin() + 20, filePass.begin(), filePass.end());
    // The globals' BOF of Excel 5.0/95 (version 0x0500) where Excel 97 writes 0x0600.
    TBytes biff5 = records;
    biff5[5] = 0x05;

    const struct {
        const char* Name;
        TBytes Content;
        std::optional<TFileKind> Kind;
        TEngineMessage Message;  // the load's own, when the bytes tell nothing more
    } cases[] = {
        {"empty", {}, TFileKind::Empty, {}},
        {"xlsx", zip("[Content_Types].xml"), TFileKind::Xlsx, {}},
        {"ods", zip("mimetypeapplication/vnd.oasis.opendocument.spreadsheet"), TFileKind::Ods, {}},
        {"zip", zip("notes.txt"), TFileKind::Zip, {}},
        {"html", Bytes("\xEF\xBB\xBF<!DOCTYPE html>\n<html><table><tr><td>1</td></tr></table></html>\n"),
         TFileKind::Html, {}},
        {"xml spreadsheet",
         Bytes("<?xml version=\"1.0\"?>\n<Workbook xmlns=\"urn:schemas-microsoft-com:office:spreadsheet\">"),
         TFileKind::XmlSpreadsheet, {}},
        {"text", Bytes("name;amount\r\nA\xC3\xA7\xC3\xA3o;12\r\n"), TFileKind::Text, {}},
        {"binary", Bytes(std::string_view("\x7F" "ELF\x02\x01\x01\0\0\0", 10)), TFileKind::NoCompoundFile, {}},
        {"records without a container", bareRecords, TFileKind::BareWorkbookStream, {}},
        {"cut inside the header", TBytes(workbook.begin(), workbook.begin() + 300), TFileKind::CutHeader, {}},
        {"cut after the header", TBytes(workbook.begin(), workbook.begin() + 512), TFileKind::CutContainer, {}},
        {"cut inside a sector", TBytes(poi.begin(), poi.begin() + static_cast<std::ptrdiff_t>(poi.size() / 2 + 100)),
         TFileKind::CutSector, {}},
        {"a container with a cut workbook stream", Container(u"Workbook", cutRecords), TFileKind::CutRecords, {}},
        {"encrypted", Container(u"Workbook", encrypted), TFileKind::Encrypted, {}},
        {"a workbook of an older version", Container(u"Book", records), TFileKind::Biff5, {}},
        {"an older version in a Workbook stream", Container(u"Workbook", biff5), TFileKind::Biff5, {}},
        {"a container without a workbook", Container(u"Contents", records), TFileKind::NoWorkbookStream, {}},
        {"a container of text", Container(u"Workbook", Bytes("name;amount\r\nAna;12\r\n")), std::nullopt,
         {Code::EndOfStream, "End of stream reached with 25948 bytes left to read"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        const fs::path path = Write(std::string(c.Name) + ".xls", c.Content);
        // The file's path before the load's own message keeps that message's code.
        const TEngineMessage named = c.Kind ? msg::NotAWorkbook(path, *c.Kind)
                                            : TEngineMessage{c.Message.Code, path.string() + ": " + c.Message.Text};
        const TEngineMessage unnamed = c.Kind ? msg::NotAWorkbook(*c.Kind) : c.Message;
        TXlsWorkbookFile file;
        MakeWorkbook(file);
        file.SetActiveSheet(2);
        const TBytes before = SaveToMemory(file);
        ExpectEngineError([&] { file.OpenFile(path); }, named);
        ExpectEngineError([&] { file.OpenFileReadingCellRuns(path, [](int, TSheetCellRun) {}); }, named);
        ExpectEngineError([&] { file.OpenFileReadingCellPlaces(path, [](int, int, int, int) {}); }, named);
        TMemoryStream stream(c.Content);
        ExpectEngineError([&] { file.LoadFromStream(stream); }, unnamed);
        TMemoryStream again(c.Content);
        ExpectEngineError([&] { file.LoadFromStreamReadingCellPlaces(again, [](int, int, int, int) {}); }, unnamed);
        EXPECT_EQ(file.GetActiveSheet(), 2);
        EXPECT_EQ(file.SheetCount(), 2);
        EXPECT_TRUE(SaveToMemory(file) == before) << "the refused file changed the loaded workbook";
    }
    TXlsWorkbookFile file;
    MakeWorkbook(file);
    ExpectEngineError([&] { file.OpenFile(FFolder); }, msg::NotAWorkbook(FFolder, TFileKind::Folder));
    ExpectEngineError([&] { file.OpenFile(FFolder / "missing.xls"); },
                      TEngineMessage{Code::CannotOpenFile,
                                     "Cannot open file \"" + (FFolder / "missing.xls").string() + "\""});
    EXPECT_EQ(file.SheetCount(), 2);
    // A workbook the load reads whole is not looked at again.
    const fs::path good = Write("good.xls", workbook);
    file.OpenFile(good);
    EXPECT_EQ(file.SheetCount(), 4);
}

}  // namespace
}  // namespace kalo::xls
