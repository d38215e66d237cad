/*
 * Runs a workbook through its public calls and checks the result in three ways: by asking the same
 * workbook, by looking at its internal records, and by saving it and reading the bytes back. Most
 * tests share a fixture that starts from a connected one-sheet workbook under default locale
 * settings; tests that write files do so in a scratch folder of their own. Public sheet, row and
 * column numbers count from 1, while the internal objects and the numbers in error messages count
 * from 0, so many expected values are one less than the argument that caused them.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "base/engine_messages.h"
#include "kalo/engine_error.h"
#include "base/locale_settings.h"
#include "kalo/memory_stream.h"
#include "ole2/compound_builder.h"
#include "ole2/ole2_file.h"
#include "resources/resources.h"
#include "support/expect_engine_error.h"
#include "support/row_index_check.h"
#include "support/run_process.h"
#include "xls/records/workbook.h"
#include "kalo/xls_provider.h"
#include "kalo/xls_workbook_file.h"
#include "xls/xls_workbook_file_internals.h"

namespace kalo::xls {
namespace {

namespace fs = std::filesystem;

using kalo::testing::ExpectEngineError;

// Opens the container, selects the stream by name and reads its full length, which lets two
// containers be compared stream by stream even when their sectors are laid out differently.
std::vector<std::uint8_t> StreamBytes(std::span<const std::uint8_t> container, std::u16string_view name) {
    TMemoryStream stream(container);
    ole2::TOle2File file(stream);
    file.SelectStream(name);
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(file.Length()));
    file.ReadMem(bytes.data(), bytes.size());
    return bytes;
}

// A missing file reads as an empty string, so callers compare with the full expected content.
std::string ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// A folder that lives as long as the object: made by the constructor and removed with its content
// by the destructor, also when an ASSERT leaves the test early.
class TScratchFolder {
public:
    // The process id keeps test programs running at the same time apart, and the counter keeps
    // apart the folders made within one: the names end in _0, _1 and so on.
    TScratchFolder() : FPath(fs::temp_directory_path() / ("kalo_wbfile_" + std::to_string(::getpid()) + "_" +
                                                          std::to_string(Counter()++))) {
        fs::create_directories(FPath);
    }
    // The overload with an error code reports a failed removal instead of throwing it, as an
    // exception leaving a destructor would end the program.
    ~TScratchFolder() {
        std::error_code ignored;
        fs::remove_all(FPath, ignored);
    }
    const fs::path& Path() const { return FPath; }
    // Sorted because a directory is listed in no fixed order and the tests compare the whole list.
    std::vector<std::string> Files() const {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(FPath)) names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }

private:
    static int& Counter() {
        static int counter = 0;
        return counter;
    }
    fs::path FPath;
};

class XlsWorkbookFile : public ::testing::Test {
protected:
    // The locale settings belong to no workbook and would outlast the test, so they are kept here
    // and put back in TearDown. The default settings make texts such as 12/31/2024 or $1,234.50
    // convert alike on every machine. Connect has to come before NewFile, which refuses to work on
    // a file that is not connected.
    void SetUp() override {
        FSavedLocale = GetLocaleSettings();
        SetLocaleSettings(TLocaleSettings{});
        File.Connect();
        File.NewFile(1);
    }
    void TearDown() override { SetLocaleSettings(FSavedLocale); }

    // Looked up anew at each call, so that it follows the workbook File holds at that moment; a
    // test may call NewFile or OpenFile after SetUp. The index is from 0, so this is the sheet the
    // public calls name 1.
    TWorkSheet& Sheet() { return TWorkbookFileInternals::Workbook(File)->WorkSheets(0); }

    // With a stream given as the target, the name can stay empty and both events null.
    std::vector<std::uint8_t> SaveToMemory() {
        TMemoryStream out;
        File.Save(true, "", {}, {}, &out);
        return out.Data();
    }

    TXlsWorkbookFile File;

private:
    TLocaleSettings FSavedLocale;
};

TEST_F(XlsWorkbookFile, NewFileHoldsOneSheetAndSavesTheTemplatePropertySets) {
    EXPECT_EQ(File.SheetCount(), 1);
    EXPECT_EQ(File.GetActiveSheet(), 1);
    EXPECT_TRUE(File.GetActiveSheetName() == u"Sheet1");

    // The two property set streams, whose names begin with the control character 5, must come out
    // byte for byte as they are in the template resource.
    const std::vector<std::uint8_t> saved = SaveToMemory();
    const auto empty = resources::FindResource("EMPTYWORKBOOK");
    for (std::u16string_view name : {u"\u0005SummaryInformation", u"\u0005DocumentSummaryInformation"})
        EXPECT_EQ(StreamBytes(saved, name), StreamBytes(empty, name));

    // Read back, the saved workbook is the same one-sheet workbook.
    TXlsWorkbookFile again;
    again.Connect();
    TMemoryStream in(saved);
    again.LoadFromStream(in);
    EXPECT_EQ(again.SheetCount(), 1);
    EXPECT_TRUE(again.GetActiveSheetName() == u"Sheet1");
    EXPECT_FALSE(again.IsFileModified());
}

TEST_F(XlsWorkbookFile, NewFileWithThreeSheetsAddsUniquelyNamedEmptyWorksheets) {
    File.NewFile(3);
    ASSERT_EQ(File.SheetCount(), 3);
    std::vector<std::u16string> names;
    // The third sheet is named when both "Sheet" and "Sheet1" are in use, and it becomes "Sheet2".
    // The template's own sheet keeps its name and its first place.
    for (int sheet = 1; sheet <= 3; ++sheet) {
        File.SetActiveSheet(sheet);
        names.push_back(File.GetActiveSheetName());
        EXPECT_TRUE(TWorkbookFileInternals::Workbook(File)->IsWorksheet(static_cast<std::size_t>(sheet - 1)));
    }
    // The new sheets follow Sheet1 in the order they were named.
    EXPECT_TRUE(names == (std::vector<std::u16string>{u"Sheet1", u"Sheet", u"Sheet2"}));
    // A new file counts as modified from the start, whereas one just loaded does not.
    EXPECT_TRUE(File.IsFileModified());
}

// A new file's sheets, though made from the template's sheet and its INDEX, are written without INDEX
// and DBCELL records, as the engine's own sheets always were; a file read with them keeps them, in the
// copies of its sheets too, and a sheet cleared back to the template's loses them.
TEST_F(XlsWorkbookFile, OnlySheetsReadWithAnIndexAreWrittenWithOne) {
    File.NewFile(3);
    // Row 40 lies beyond the first 32 rows, the most one DBCELL record covers, so the sheet has
    // cells in its second block of rows.
    File.SetCellValue(40, 2, TVariant(7));
    const kalo::testing::TRowIndexReport made = kalo::testing::CheckRowIndexes(StreamBytes(SaveToMemory(), u"Workbook"));
    EXPECT_EQ(made.Problems, std::vector<std::string>{});
    EXPECT_EQ(made.Indexes, 0);

    File.OpenFile(fs::path(KALO_CORPUS_DIR) / "poi_features.xls");
    ASSERT_GE(File.SheetCount(), 2);
    // The copy of sheet 1 goes in at place 2 and moves the file's second sheet to 3, which is the
    // one cleared next. That is why the file needs at least two sheets.
    File.InsertAndCopySheets(1, 2, 1);
    File.SetActiveSheet(3);
    File.ClearSheet();
    const kalo::testing::TRowIndexReport read = kalo::testing::CheckRowIndexes(StreamBytes(SaveToMemory(), u"Workbook"));
    EXPECT_EQ(read.Problems, std::vector<std::string>{});
    std::vector<int> indexed;
    for (int sheet = 1; sheet <= File.SheetCount(); ++sheet)
        if (sheet != 3) indexed.push_back(sheet);
    EXPECT_EQ(read.IndexedSheets, indexed) << "every worksheet of the file and the copy of its first, not the cleared";
}

TEST_F(XlsWorkbookFile, SelectSheetLeavesTheActiveSheet) {
    File.NewFile(2);
    File.SelectSheet(2);
    // Two different notions of active: the public number says which sheet the calls work on and
    // stays 1, while the workbook's own number, from 0, is that of the selected sheet and moves to
    // 1.
    EXPECT_EQ(File.GetActiveSheet(), 1);
    EXPECT_EQ(TWorkbookFileInternals::Workbook(File)->ActiveSheet(), 1);
    EXPECT_FALSE(TWorkbookFileInternals::Workbook(File)->Sheets().Items(0).GetSelected());
    EXPECT_TRUE(TWorkbookFileInternals::Workbook(File)->Sheets().Items(1).GetSelected());
    // The message carries the number asked for and the range allowed, all from 0: sheet 3 of two
    // becomes 2, outside 0 to 1.
    ExpectEngineError([&] { File.SelectSheet(3); }, msg::SheetNumberInvalid(2, 0, 1));
}

TEST_F(XlsWorkbookFile, SheetNumbersOutOfRange) {
    // The lower limit of -1 lets the source be 0, meaning that no sheet is copied; source 2
    // becomes 1, beyond the one sheet there is.
    ExpectEngineError([&] { File.InsertAndCopySheets(2, 1, 1); }, msg::SheetNumberInvalid(1, -1, 0));
    // Here the source 0 is accepted and the place is what fails. New sheets may go in just after
    // the last one, so the range for one sheet is 0 to 1, and place 3 becomes 2.
    ExpectEngineError([&] { File.InsertAndCopySheets(0, 3, 1); }, msg::SheetNumberInvalid(2, 0, 1));
    // Deleting the only sheet would leave none to show, so it is refused and the sheet stays.
    ExpectEngineError([&] { File.DeleteSheet(1); }, msg::NoVisibleSheets());
    EXPECT_EQ(File.SheetCount(), 1);

    // An active sheet the workbook does not have is refused, and the active sheet stays.
    ExpectEngineError([&] { File.SetActiveSheet(5); }, msg::SheetNumberInvalid(4, 0, 0));
    ExpectEngineError([&] { File.SetActiveSheet(0); }, msg::SheetNumberInvalid(-1, 0, 0));
    EXPECT_EQ(File.GetActiveSheet(), 1);
}

TEST_F(XlsWorkbookFile, DeletingTheLastSheetsKeepsAnActiveAndSelectedSheet) {
    File.NewFile(3);
    File.SetActiveSheet(2);
    File.SelectSheet(3);
    // Deletes two sheets counted from the active one, numbers 2 and 3. This takes away both the
    // active and the selected sheet, and each role has to fall back to the sheet that is left.
    File.DeleteSheet(2);
    EXPECT_EQ(File.SheetCount(), 1);
    EXPECT_EQ(File.GetActiveSheet(), 1);
    EXPECT_EQ(TWorkbookFileInternals::Workbook(File)->ActiveSheet(), 0);
    // The selection must point at a sheet that exists by the time the workbook is written.
    EXPECT_NO_THROW(SaveToMemory());
}

TEST_F(XlsWorkbookFile, SaveRefusesToOverwriteUnlessAllowed) {
    TScratchFolder folder;
    const fs::path target = folder.Path() / "Kalo_003.XLS";
    std::ofstream(target) << "older";
    // Overwriting is off by default, and the refusal comes before the existing file is touched, as
    // its content shows.
    ExpectEngineError([&] { File.Save(true, target); },
                        msg::CantWriteToFile(target));
    EXPECT_EQ(ReadFile(target), "older");

    File.SetAllowOverwritingFiles(true);
    File.Save(true, target);
    const std::string written = ReadFile(target);
    // The first four bytes of the signature that opens a compound file.
    EXPECT_EQ(written.substr(0, 4), "\xD0\xCF\x11\xE0");
    // The list holds the target alone, so a successful save leaves no helper file beside it.
    EXPECT_EQ(folder.Files(), std::vector<std::string>{"Kalo_003.XLS"});
}

TEST_F(XlsWorkbookFile, FailingSaveLeavesNoFileAndKeepsAnOlderOne) {
    TScratchFolder folder;
    // A workbook whose only sheet is hidden cannot be saved.
    TWorkbookFileInternals::Workbook(File)->Globals().SetSheetVisible(0, TSheetVisible::sv_Hidden);
    const fs::path fresh = folder.Path() / "new.xls";
    EXPECT_THROW(File.Save(true, fresh), EEngineError);
    // The folder must be empty: neither the target nor a partly written file may stay behind.
    EXPECT_TRUE(folder.Files().empty());

    const fs::path older = folder.Path() / "old.xls";
    std::ofstream(older) << "older";
    // With overwriting allowed, the existing file is no reason to refuse, so the save fails on the
    // hidden sheet instead. The older content must outlive that failure as well.
    File.SetAllowOverwritingFiles(true);
    EXPECT_THROW(File.Save(true, older), EEngineError);
    EXPECT_EQ(ReadFile(older), "older");
    EXPECT_EQ(folder.Files(), std::vector<std::string>{"old.xls"});
}

// A record class that writes more than it announces, planted to show that no save gets past it.
class TOverlongRecord : public TBaseRecord {
public:
    // The record announces its two data bytes, and SaveData then adds one more behind them.
    TOverlongRecord() : TBaseRecord(0x0862, {1, 2}) {}

protected:
    void SaveData(TStream& aStream) override {
        TBaseRecord::SaveData(aStream);
        aStream.Write("!", 1);
    }
};

TEST_F(XlsWorkbookFile, ARecordWritingOtherThanItAnnouncesFailsTheSaveAndLeavesNoFile) {
    // The sheet takes ownership, and the record stays in it after a failed save, so both saves
    // below run into it.
    Sheet().TailRecords().Add(std::make_unique<TOverlongRecord>());
    // The four bytes of record header and the two of data make the 6 announced; the extra byte
    // makes the 7 written. The first argument is the full type name with its namespaces, so
    // renaming or moving the class changes the expected message.
    const TEngineMessage message = msg::RecordSizeMismatch("kalo::xls::(anonymous namespace)::TOverlongRecord", 0x0862, 7, 6);
    ExpectEngineError([&] { SaveToMemory(); }, message);

    TScratchFolder folder;
    const fs::path older = folder.Path() / "Kalo_003.XLS";
    std::ofstream(older) << "older";
    File.SetAllowOverwritingFiles(true);
    ExpectEngineError([&] { File.Save(true, older); }, message);
    EXPECT_EQ(ReadFile(older), "older");
    EXPECT_EQ(folder.Files(), std::vector<std::string>{"Kalo_003.XLS"});
}

TEST_F(XlsWorkbookFile, SaveWritesEachChosenFormatWhereTheEventsSay) {
    TScratchFolder folder;
    TXlsProvider provider;
    // Formats are chosen as bits joined with OR, and a single Save call then writes one output for
    // each bit set.
    provider.SetSaveFormat(SaveFormatBit(TSaveFormat::sfXls) | SaveFormatBit(TSaveFormat::sfCsvSemicolon));
    std::unique_ptr<TWorkbookFile> file = provider.GetWorkbook();
    file->Connect();
    file->NewFile(1);
    file->SetCellString(1, 1, u"8");
    // Chosen to need quotes in the CSV, since it contains the separator; the text with a lone
    // carriage return needs them for its line break.
    file->SetCellString(1, 2, u"a;b");
    file->SetCellString(2, 2, u"12.5%");
    file->SetCellString(3, 1, u"5000000");
    file->SetCellString(3, 2, u"lone\rCR");

    std::vector<int> asked;
    // The event gets the name by reference, once per format and each time starting again from
    // "square", as the two results show. Without different endings both formats would aim at the
    // same path. The numbers 0 and 2 stand for the XLS and the semicolon format.
    file->Save(true, folder.Path() / "square", [&](TWorkbookFile&, int format, fs::path& name) {
        asked.push_back(format);
        name += format == 0 ? ".xls" : ".csv";
    });
    EXPECT_EQ(asked, (std::vector<int>{0, 2}));
    EXPECT_EQ(folder.Files(), (std::vector<std::string>{"square.csv", "square.xls"}));
    // The empty A2 still gives its separator, so the second line begins with one. The percentage
    // is written as its value, 0.125, and not as it was typed.
    EXPECT_EQ(ReadFile(folder.Path() / "square.csv"), "8;\"a;b\"\r\n;0.125\r\n5000000;\"lone\rCR\"\r\n");

    // A stream from the event takes the place of the file.
    TMemoryStream text;
    provider.SetSaveFormat(SaveFormatBit(TSaveFormat::sfTabDelimited));
    // The third argument, the event for names, is left out; the fourth can put a stream in place
    // of the file by setting the pointer. The stream remains the test's own and is read after the
    // save.
    file->Save(true, folder.Path() / "unused", {}, [&](TWorkbookFile&, int format, TStream*& out) {
        EXPECT_EQ(format, 3);
        out = &text;
    });
    // The separator is now a tab, so a;b goes without quotes, while the carriage return still
    // calls for them.
    EXPECT_EQ(std::string(text.Data().begin(), text.Data().end()), "8\ta;b\r\n\t0.125\r\n5000000\t\"lone\rCR\"\r\n");
    EXPECT_FALSE(fs::exists(folder.Path() / "unused"));
}

TEST_F(XlsWorkbookFile, AFailedLoadKeepsTheLoadedContainer) {
    File.SetActiveSheet(1);
    // 4096 bytes with no compound file signature, so the load fails at the container, before any
    // workbook is read.
    std::vector<std::uint8_t> garbage(4096, 0xAB);
    TMemoryStream in(garbage);
    EXPECT_THROW(File.LoadFromStream(in), EEngineError);
    EXPECT_EQ(File.GetActiveSheet(), 1);
    const auto empty = resources::FindResource("EMPTYWORKBOOK");
    // The template's property sets can still be saved, which shows that the failed load did not
    // replace the container the workbook came from.
    EXPECT_EQ(StreamBytes(SaveToMemory(), u"\u0005SummaryInformation"), StreamBytes(empty, u"\u0005SummaryInformation"));
}

// A container whose "Workbook" stream follows an earlier entry of that name that is not a stream (a
// deleted stream's entry still pointing at its old data, a storage): it loads, takes an edit, saves,
// and the saved file loads again with the edit, however often it is saved.
TEST_F(XlsWorkbookFile, AnEarlierEntryOfTheWorkbooksNameLosesNoEditOnSave) {
    const auto workbook = StreamBytes(resources::FindResource("EMPTYWORKBOOK"), u"Workbook");
    for (const std::uint8_t type : {ole2::STGTY_INVALID, ole2::STGTY_STORAGE}) {
        SCOPED_TRACE(static_cast<int>(type));
        std::vector<std::uint8_t> bytes = ole2::testing::BuildWithEarlierEntry(u"Workbook", workbook, type, true).Bytes;
        // Each round loads into a fresh workbook and hands its saved bytes on. The first reads the
        // built container, the second reads the first one's output and must find 42 there before
        // writing it again; the load after the loop checks what the second round saved.
        for (int round = 1; round <= 2; ++round) {
            TXlsWorkbookFile file;
            file.Connect();
            kalo::TMemoryStream in(bytes);
            file.LoadFromStream(in);
            if (round == 2) {
                EXPECT_EQ(file.GetCellValue(3, 2).AsDouble(), 42);
            }
            file.SetCellString(3, 2, u"42");
            kalo::TMemoryStream out;
            file.Save(true, "", {}, {}, &out);
            bytes = out.TakeData();
        }
        TXlsWorkbookFile again;
        again.Connect();
        kalo::TMemoryStream in(bytes);
        again.LoadFromStream(in);
        EXPECT_EQ(again.GetCellValue(3, 2).AsDouble(), 42);
    }
}

TEST_F(XlsWorkbookFile, OpenFileReadsWhatSaveWrote) {
    TScratchFolder folder;
    File.SetActiveSheetName(u"Quadrado");
    File.SetCellString(2, 3, u"42");
    File.SetSheetZoom(150);
    File.Save(true, folder.Path() / "book.xls");

    TXlsProvider provider;
    // The base path lets OpenFileAndSearch find the file by its bare name, while OpenFile on the
    // direct workbook gets the full path.
    provider.SetBasePathToOpen(folder.Path());
    std::unique_ptr<TWorkbookFile> file = provider.GetWorkbook();
    file->Connect();
    file->OpenFileAndSearch("book.xls");
    EXPECT_TRUE(file->GetActiveSheetName() == u"Quadrado");
    EXPECT_EQ(file->GetCellValue(2, 3).AsDouble(), 42);
    EXPECT_EQ(file->GetSheetZoom(), 150);

    TXlsWorkbookFile direct;
    direct.Connect();
    direct.OpenFile(folder.Path() / "book.xls");
    EXPECT_EQ(direct.GetCellValue(2, 3).AsDouble(), 42);
    // A plain std::exception is expected, so the failure to open need not be an engine error.
    EXPECT_THROW(direct.OpenFile(folder.Path() / "missing.xls"), std::exception);
}

TEST_F(XlsWorkbookFile, ClearSheetGoesBackToAnEmptySelectedSheet) {
    File.NewFile(2);
    File.SetActiveSheet(2);
    File.SetCellString(1, 1, u"7");
    File.SetColumnWidth(1, 5000);
    File.SetInvalidateFormulas(false);
    File.ClearSheet();
    EXPECT_TRUE(File.GetCellValue(1, 1).IsEmpty());
    // Back from the 5000 set above to the 2344 of a column with no width of its own: clearing
    // drops the column descriptions along with the cells.
    EXPECT_EQ(File.GetColumnWidth(1), 2344);
    // The cleared sheet is still the second, 1 when counted from 0, and still the selected one.
    EXPECT_EQ(TWorkbookFileInternals::Workbook(File)->ActiveSheet(), 1);
    EXPECT_TRUE(File.IsFileModified());
}

TEST(XlsWorkbookFileLifecycle, OperationsNeedAConnectedFile) {
    TXlsWorkbookFile file;
    // Without a connection there is no workbook to work on, and even a new file is refused.
    ExpectEngineError([&] { file.NewFile(1); }, msg::NotConnected());
    file.Connect();
    file.NewFile(1);
    file.Disconnect();
    // Disconnecting drops the workbook, so what was in it is gone and calls are refused again as
    // before Connect.
    EXPECT_EQ(TWorkbookFileInternals::Workbook(file), nullptr);
    ExpectEngineError([&] { file.SheetCount(); }, msg::NotConnected());
}

// ---- Cell values ----

TCellFormat BoldFormat(TXlsWorkbookFile& file) {
    // Starts from XF 15, the format of cells that were given none, and returns a changed copy. The
    // workbook's format list does not grow until the copy is passed to AddFormat or stored with a
    // cell.
    TCellFormat format = file.GetFormatList(15);
    format.Font.Style.Include(TCellFontStyle::fsBold);
    format.HAlignment = THAlignment::ha_center;
    return format;
}

TEST_F(XlsWorkbookFile, SetCellStringStoresNumbersWithTheCallersFormat) {
    const TCellFormat bold = BoldFormat(File);
    File.SetCellString(1, 1, u"17", bold);
    File.SetCellString(2, 1, u"  17  ", bold);
    // Adding a format that is in the list already returns its index, so this yields the XF the two
    // cells got, whatever its number is.
    const int xf = File.AddFormat(bold);
    for (int row : {1, 2}) {
        const TCellValue value = File.GetCellValueX(row, 1);
        EXPECT_EQ(value.Value.AsDouble(), 17);
        EXPECT_TRUE(value.Value.IsNumeric());
        EXPECT_EQ(value.XF, xf);
    }
    // A plain number brings no number format with it, so the caller's stays as it was, here empty.
    EXPECT_TRUE(File.GetFormatList(xf).Format.empty());
    // Small whole numbers such as 17 are kept in the compact RK form.
    EXPECT_EQ(Sheet().Cells().CellList()[0][0].Kind(), TCellKind::RK);
}

TEST_F(XlsWorkbookFile, SetCellStringPicksKindAndNumberFormat) {
    struct TCase {
        std::u16string Text;
        TVarType Type;
        double Number;
        std::u16string Format;
    };
    // The text decides the value's type and the number format, and the rest of the caller's format
    // is kept: 25% is stored as 0.25 shown with 0%, and 1e3 as 1000 with an exponent format.
    // Booleans bring no number format.
    const TCase cases[] = {
        {u"25%", TVarType::Double, 0.25, u"0%"},
        {u"1e3", TVarType::Double, 1000, u"0.00E+00"},
        {u"$1,234.50", TVarType::Double, 1234.5, u"$###,###.00_);[Red]\\($###,###.00\\)"},
        {u"12/31/2024", TVarType::Double, 45657, u"M/d/yyyy"},  // a cell holds the serial as a number
        {u"true", TVarType::Boolean, 1, u""},
        {u"FALSE", TVarType::Boolean, 0, u""},
    };
    const TCellFormat bold = BoldFormat(File);
    int row = 1;
    for (const TCase& c : cases) {
        File.SetCellString(row, 3, c.Text, bold);
        const TCellValue value = File.GetCellValueX(row, 3);
        EXPECT_EQ(value.Value.Type(), c.Type) << row;
        // A boolean read as a number gives 1 or 0, so the same check serves both types.
        EXPECT_DOUBLE_EQ(value.Value.AsDouble(), c.Number) << row;
        const TCellFormat stored = File.GetFormatList(value.XF);
        EXPECT_TRUE(stored.Format == c.Format) << row;
        EXPECT_TRUE(stored.Font.Style.Has(TCellFontStyle::fsBold)) << row;
        ++row;
    }
}

// The blanks around a text are kept, unlike those around a number, which still converts. "Yes" is
// no boolean word for the engine and stays text. Given no format, the cell gets the default XF,
// 15.
TEST_F(XlsWorkbookFile, SetCellStringKeepsTextsAsTyped) {
    File.SetCellString(1, 1, u" abc ");
    File.SetCellString(1, 2, u"Yes");
    EXPECT_TRUE(File.GetCellValue(1, 1) == TVariant(u" abc "));
    EXPECT_TRUE(File.GetCellValue(1, 2) == TVariant(u"Yes"));
    EXPECT_EQ(File.GetCellFormat(1, 1), 15);
}

TEST_F(XlsWorkbookFile, SetCellStringWithoutFormatStartsFromTheCellsFormat) {
    const TCellFormat bold = BoldFormat(File);
    File.SetCellString(1, 1, u"x", bold);
    // This call names no format, so the XF already on the cell is the starting point: bold comes
    // from the first call and 0% from the new text.
    File.SetCellString(1, 1, u"50%");
    const TCellFormat stored = File.GetFormatList(File.GetCellFormat(1, 1));
    EXPECT_TRUE(stored.Format == u"0%");
    EXPECT_TRUE(stored.Font.Style.Has(TCellFontStyle::fsBold));
}

TEST_F(XlsWorkbookFile, EmptyTextMakesABlankOnlyWithAFormatOfItsOwn) {
    const TCellFormat bold = BoldFormat(File);
    File.SetCellString(1, 1, u"", bold);
    // A format given with an empty text leaves a blank cell, which has an XF but no value.
    EXPECT_EQ(File.GetCellFormat(1, 1), File.AddFormat(bold));
    EXPECT_TRUE(File.GetCellValue(1, 1).IsEmpty());

    File.SetCellValue(2, 1, TVariant(5.0));
    // No format is given and the cell has the default one, so nothing is worth keeping as a blank:
    // the cell is removed, and -1 says there is none.
    File.SetCellString(2, 1, u"");
    EXPECT_EQ(File.GetCellFormat(2, 1), -1);
}

TEST_F(XlsWorkbookFile, CellsOutsideTheSheetAreRefusedAndChangeNothing) {
    const TCellFormat bold = BoldFormat(File);
    const int formats = File.FormatListCount();
    // The limits are 65536 rows and 256 columns. The message carries the index from 0, so row
    // 65537 is reported as 65536 and row 0 as -1.
    ExpectEngineError([&] { File.SetCellString(65537, 1, u"1", bold); }, msg::InvalidRow(65536));
    ExpectEngineError([&] { File.SetCellString(0, 1, u"1", bold); }, msg::InvalidRow(-1));
    ExpectEngineError([&] { File.SetCellString(1, 257, u"1", bold); }, msg::InvalidColumn(256));
    ExpectEngineError([&] { File.SetCellValue(1, 0, TVariant(1.0)); }, msg::InvalidColumn(-1));
    // The place must be checked before the format is added; otherwise a refused call would leave
    // an unused XF in the list.
    EXPECT_EQ(File.FormatListCount(), formats);
    EXPECT_EQ(Sheet().Cells().CellList().Count(), 0u);
}

// A row of texts given in one call is stored as SetCellString stores each in turn: numbers, texts
// that convert with a format of their own, plain texts and empty ones, over cells already there, the
// XF carried along. A row reaching outside the sheet is refused whole, before any cell is written.
TEST_F(XlsWorkbookFile, SetCellStringsStoresARowAsSetCellStringOneByOne) {
    struct TCase {
        const char* Name;
        int Row;
        int FirstCol;
        std::vector<std::u16string_view> Texts;
    };
    // The row starting at 254 with four texts would end at column 257, one past the last, and the
    // two texts starting at 255 end exactly at 256 and fit. "over cells" writes on B1 and C1,
    // which are filled before each run.
    const TCase cases[] = {
        {"numbers", 2, 1, {u"1", u"22", u"-333", u"4444", u"55555"}},
        {"mixed", 3, 2, {u"7", u"25%", u"abc", u"", u"8", u"1e3", u"true", u"9"}},
        {"over cells", 1, 1, {u"5", u"6", u"x"}},
        {"nothing", 2, 1, {}},
        {"across the last column", 4, 254, {u"1", u"2", u"3", u"4"}},
        {"a text across the last column", 4, 255, {u"x", u"2"}},
        {"outside the rows", 65537, 1, {u"1"}},
    };
    const TCellFormat bold = BoldFormat(File);
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        std::vector<std::uint8_t> saved[3];
        int xfs[3] = {-1, -1, -1};
        std::string errors[3];
        // 0: one SetCellString per text, 1: one SetCellStrings, 2: no call at all.
        for (int oneCall = 0; oneCall < 3; ++oneCall) {
            TXlsWorkbookFile file;
            file.Connect();
            file.NewFile(1);
            file.SetCellValue(1, 2, TVariant(u"old"));
            file.SetCellValue(1, 3, TVariant(9.0));
            // A reference into the array, so the XF that each call leaves is passed on to the next
            // and its final value can be compared too.
            int& xf = xfs[oneCall];
            try {
                if (oneCall == 1) {
                    file.SetCellStrings(c.Row, c.FirstCol, c.Texts, bold, xf);
                } else if (oneCall == 0) {
                    // One by one, the texts before the column that fails are already stored when
                    // the exception comes.
                    for (std::size_t i = 0; i < c.Texts.size(); ++i)
                        file.SetCellString(c.Row, c.FirstCol + static_cast<int>(i), c.Texts[i], bold, xf);
                }
            } catch (const EEngineError& e) {
                errors[oneCall] = e.what();
            }
            TMemoryStream out;
            file.Save(true, "", {}, {}, &out);
            saved[oneCall] = out.Data();
        }
        EXPECT_EQ(errors[1], errors[0]);
        // When the call succeeds it must match the single calls, run 0. When it is refused it must
        // match run 2, where nothing was called, since run 0 may have kept the cells before the
        // failure. The XF then stays at -1 too.
        const int expected = errors[1].empty() ? 0 : 2;
        EXPECT_EQ(xfs[1], xfs[expected]);
        EXPECT_TRUE(saved[1] == saved[expected]);
    }
}

// ---- Formats, fonts and palette ----

TEST_F(XlsWorkbookFile, AddingAFormatTwiceGivesOneXF) {
    const TCellFormat bold = BoldFormat(File);
    // Counted before the first AddFormat: the list must grow by one and not by two.
    const int count = File.FormatListCount();
    const int first = File.AddFormat(bold);
    EXPECT_EQ(File.AddFormat(bold), first);
    EXPECT_EQ(File.FormatListCount(), count + 1);
    EXPECT_TRUE(File.GetFormatList(first).Font.Style.Has(TCellFontStyle::fsBold));
}

TEST_F(XlsWorkbookFile, DefaultCellFormatReadsBack) {
    const TCellFormat format = File.GetFormatList(15);
    EXPECT_TRUE(format.Font.Name == u"Arial");
    // Font heights are in twentieths of a point, so 200 is 10 points.
    EXPECT_EQ(format.Font.Size20, 200);
    EXPECT_EQ(format.Font.ColorIndex, 32760);
    EXPECT_TRUE(format.Format.empty());
    EXPECT_EQ(format.FillPattern.Pattern, 1);
    EXPECT_EQ(format.VAlignment, TVAlignment::va_bottom);
    EXPECT_TRUE(format.Locked);
}

TEST_F(XlsWorkbookFile, PaletteReadsTheDefaultUntilAnEntryIsSet) {
    EXPECT_EQ(File.GetColorPalette(1), 0x000000u);
    EXPECT_EQ(File.GetColorPalette(2), 0xFFFFFFu);
    // Reading a colour answers from the default palette and makes no record, and neither does the
    // refused write below. A workbook whose palette was not changed is thus saved without one.
    EXPECT_EQ(TWorkbookFileInternals::Workbook(File)->Globals().GetPalette(), nullptr);
    // The public index runs from 1 to 56; index 57 is reported as 56, outside 0 to 55.
    ExpectEngineError([&] { File.GetColorPalette(57); },
                        msg::IndexOutOfRange(56, "Palette index", 0, 55));
    ExpectEngineError([&] { File.SetColorPalette(57, 1); },
                        msg::IndexOutOfRange(56, "Palette index", 0, 55));
    EXPECT_EQ(TWorkbookFileInternals::Workbook(File)->Globals().GetPalette(), nullptr);

    const std::uint32_t before = File.GetColorPalette(3);
    File.SetColorPalette(3, 0x123456);
    const TPaletteRecord* palette = TWorkbookFileInternals::Workbook(File)->Globals().GetPalette();
    ASSERT_NE(palette, nullptr);
    ASSERT_EQ(palette->GetCount(), 56u);
    // The first change makes a record holding all 56 colours, so the others must be filled with
    // their defaults. Public index 3 is entry 2.
    for (int entry = 0; entry < 56; ++entry)
        EXPECT_EQ(palette->GetColor(entry), entry == 2 ? 0x123456u : DefaultPaletteColor(static_cast<std::size_t>(entry)));
    // Makes sure the colour really changed, as the check would prove nothing if the default were
    // the same value.
    EXPECT_NE(before, 0x123456u);
    ExpectEngineError([&] { File.GetColorPalette(57); },
                        msg::IndexOutOfRange(56, "Palette index", 0, 55));
}

TEST_F(XlsWorkbookFile, FontIndexFourIsSkipped) {
    // The XLS format never uses font index 4, so four stored fonts give a count of 5. Index 4
    // answers with font 0, and the next font added becomes 5.
    EXPECT_EQ(File.FontListCount(), 5);
    EXPECT_TRUE(File.GetFontList(4) == File.GetFontList(0));
    TCellFont big = File.GetFontList(0);
    big.Size20 = 480;
    const int index = File.AddFont(big);
    EXPECT_EQ(index, 5);
    EXPECT_TRUE(File.GetFontList(5) == big);
    EXPECT_EQ(File.FontListCount(), 6);
}

TEST_F(XlsWorkbookFile, UsedPaletteColorsFollowTheFormats) {
    const auto before = File.GetUsedPaletteColors();
    TCellFormat format = File.GetFormatList(15);
    format.Font.ColorIndex = 10;
    format.FillPattern = TCellFillPattern{2, 12, 13};  // solid: the background does not show
    // A border counts only when it is drawn: colour 20 has a thin line, colour 21 belongs to a
    // border with no line and must not be reported.
    format.Borders.Left = TCellBorder{TBorderStyle::bs_Thin, 20};
    format.Borders.Top = TCellBorder{TBorderStyle::bs_None, 21};
    // Being in the format list is enough for the colours to count as used; no cell carries this
    // format.
    File.AddFormat(format);
    const auto after = File.GetUsedPaletteColors();
    // The result is indexed by the palette index itself. The check on the earlier state makes sure
    // that the new format is what turned these on.
    for (int index : {10, 12, 20}) {
        EXPECT_FALSE(before[static_cast<std::size_t>(index)]) << index;
        EXPECT_TRUE(after[static_cast<std::size_t>(index)]) << index;
    }
    EXPECT_FALSE(after[13]);
    EXPECT_FALSE(after[21]);
}

// ---- Sizes and options ----

TEST_F(XlsWorkbookFile, ColumnWidthsAndHiddenColumns) {
    EXPECT_EQ(File.GetColumnWidth(1), 2344);
    File.SetColumnWidth(2, 1755);
    EXPECT_EQ(File.GetColumnWidth(2), 1755);
    ExpectEngineError([&] { File.SetColumnWidth(257, 100); }, msg::InvalidColumn(256));

    ExpectEngineError([&] { File.SetColumnHidden(257, true); }, msg::InvalidColumn(256));
    // Outside the sheet, setting is refused but asking is not: such a column is simply not hidden.
    EXPECT_FALSE(File.GetColumnHidden(257));
    File.SetColumnHidden(3, true);
    EXPECT_TRUE(File.GetColumnHidden(3));
    // Hiding leaves the stored width alone. One call reports what is shown, 0, and the other the
    // width the column returns to.
    EXPECT_EQ(File.GetColumnWidthHiddenIsZero(3), 0);
    EXPECT_EQ(File.GetColumnWidth(3), 2344);

    // A column with width 0 would stay invisible after being unhidden, so unhiding gives it the
    // default width.
    File.SetColumnWidth(4, 0);
    File.SetColumnHidden(4, true);
    File.SetColumnHidden(4, false);
    EXPECT_FALSE(File.GetColumnHidden(4));
    EXPECT_EQ(File.GetColumnWidth(4), 2344);
    // Unhiding a column that has no description is no change and must not create one.
    const std::size_t described = Sheet().Columns().Count();
    File.SetColumnHidden(5, false);
    EXPECT_EQ(Sheet().Columns().Count(), described);
}

TEST_F(XlsWorkbookFile, RowHeightsMakeRowRecordsWithoutCells) {
    EXPECT_EQ(File.GetRowHeight(1), 255);
    EXPECT_TRUE(File.GetAutoRowHeight(1));
    File.SetRowHeight(3, 600);
    EXPECT_EQ(File.GetRowHeight(3), 600);
    // A height set by hand turns automatic height off, which the row record keeps as the custom
    // height bit. The record is found at index 2 for row 3 and exists without a cell in the row.
    EXPECT_FALSE(File.GetAutoRowHeight(3));
    const TRowRecord* row = Sheet().Cells().RowList().Row(2);
    ASSERT_NE(row, nullptr);
    EXPECT_TRUE(row->GetOptions() & TRowRecord::kCustomHeightBit);
    EXPECT_EQ(File.GetCellFormat(3, 1), -1);

    File.SetRowHidden(3, true);
    EXPECT_TRUE(File.GetRowHidden(3));
    // The call that counts hidden rows as zero answers 0 although the row has a height of its own.
    EXPECT_EQ(File.GetRowHeightHiddenIsZero(3), 0);
    File.SetAutoRowHeight(3, true);
    EXPECT_TRUE(File.GetAutoRowHeight(3));
    ExpectEngineError([&] { File.SetRowHeight(65537, 300); }, msg::InvalidRow(65536));
}

TEST_F(XlsWorkbookFile, PrintScaleOptionsAndGridLines) {
    File.SetPrintScale(100);
    EXPECT_EQ(File.GetPrintScale(), 100);
    EXPECT_EQ(Sheet().Setup()->GetScale(), 100);
    // Clears bit 0x04, which marks the printer settings as not valid, and sets 0x02. The remaining
    // bits were zero, so the record ends up with exactly 2.
    File.SetPrintOptions(static_cast<std::uint8_t>((File.GetPrintOptions() & ~0x04) | 0x02));
    EXPECT_EQ(Sheet().Setup()->GetOptions(), 0x0002);
    File.SetPrintScale(85);
    EXPECT_EQ(File.GetPrintScale(), 85);
    File.SetPrintOptions(0x04);
    EXPECT_EQ(File.GetPrintScale(), 100);  // printer settings marked not valid
    // The scale is kept in 16 bits, so values outside 0 to 65535 are refused and not cut.
    ExpectEngineError([&] { File.SetPrintScale(65536); },
                        msg::IndexOutOfRange(65536, "PrintScale", 0, 65535));
    ExpectEngineError([&] { File.SetPrintScale(-1); },
                        msg::IndexOutOfRange(-1, "PrintScale", 0, 65535));
    // The record still holds 85. While bit 0x04 is set, the getter answers 100 without the stored
    // scale being changed, and the refused calls changed nothing either.
    EXPECT_EQ(Sheet().Setup()->GetScale(), 85);

    const std::uint16_t window = Sheet().Window2()->GetOptions();
    File.SetShowGridLines(true);
    // The lines are shown by default, so turning them on leaves the options as they are; turning
    // them off clears bit 0x0002 and no other.
    EXPECT_EQ(Sheet().Window2()->GetOptions(), window);
    File.SetShowGridLines(false);
    EXPECT_FALSE(File.GetShowGridLines());
    EXPECT_EQ(Sheet().Window2()->GetOptions(), window & ~0x0002);
}

TEST_F(XlsWorkbookFile, OutlineFlagsAndLevels) {
    File.SetOutlineSummaryRowsBelowDetail(false);
    File.SetOutlineSummaryColsRightOfDetail(false);
    EXPECT_FALSE(File.GetOutlineSummaryRowsBelowDetail());
    EXPECT_FALSE(File.GetOutlineSummaryColsRightOfDetail());
    // The two flags are neighbouring bits, 0x40 for rows and 0x80 for columns. Setting the row
    // flag again must leave the column one clear, which gives 0x40.
    EXPECT_EQ(Sheet().WsBool()->GetOptions() & 0xC0, 0);
    File.SetOutlineSummaryRowsBelowDetail(true);
    EXPECT_EQ(Sheet().WsBool()->GetOptions() & 0xC0, 0x40);

    // Level 9 is 1001 in binary, and its lowest three bits give 1. Rows 2 and 4 are both included,
    // and row 5 keeps level 0.
    File.SetRowOutlineLevel(2, 4, 9);  // levels keep three bits
    for (int row = 2; row <= 4; ++row) EXPECT_EQ(File.GetRowOutlineLevel(row), 1);
    EXPECT_EQ(File.GetRowOutlineLevel(5), 0);
    File.SetColOutlineLevel(3, 3, 2);
    EXPECT_EQ(File.GetColOutlineLevel(3), 2);
    EXPECT_EQ(File.GetColumnWidth(3), 2344);

    // The levels reach the GUTS record when the sheet is written.
    SaveToMemory();
    // The record holds one more than the deepest level when there is any outline: row level 1
    // gives 2, column level 2 gives 3.
    EXPECT_EQ(Sheet().Guts()->GetRowLevels(), 2);
    EXPECT_EQ(Sheet().Guts()->GetColLevels(), 3);
}

// ---- An independent reader agrees ----

TEST_F(XlsWorkbookFile, XlrdReadsValuesFormatsAndSizes) {
    TScratchFolder folder;
    const TCellFormat bold = BoldFormat(File);
    File.SetCellString(1, 1, u"62500", bold);
    File.SetCellString(1, 2, u"-3.25", bold);
    File.SetCellString(1, 3, u"25%", bold);
    File.SetCellString(2, 1, u"$1,234.50", bold);
    File.SetCellString(2, 2, u"12/31/2024", bold);
    File.SetCellString(2, 3, u"TRUE", bold);
    File.SetCellString(3, 1, u"Olá, \"mundo\"", bold);
    File.SetCellString(3, 2, u"1e3", bold);
    File.SetColumnWidth(1, 1755);
    File.SetColumnWidth(2, 4000);
    File.SetColumnHidden(3, true);
    File.SetRowHeight(1, 300);
    File.SetRowHeight(3, 615);
    const fs::path path = folder.Path() / "read.xls";
    File.Save(true, path);

    // The script runs in a process of its own and prints what it found as one line of JSON, so the
    // saved file is judged by a reader that shares no code with the engine.
    const auto run = testing::RunProcess(
        {testing::kSystemPython, testing::SourceDir() + "/tests/xls/read_workbook.py", path.string()});
    // Stops here if the script failed and shows its error output, since comparing the text would
    // then say little.
    ASSERT_EQ(run.ExitCode, 0) << run.Err;
    // Rows and columns count from 0, so hidden column 2 is the third, which keeps its width of
    // 2344. Row 1 had no height set and shows the default 255. The date is recognised by its
    // number format alone, its value being the plain serial 45657. The text must match to the last
    // space: the backslashes of the currency format are escaped once for JSON and again for C++.
    EXPECT_EQ(run.Out,
              "{\"cells\": ["
              "[0, 0, \"number\", 62500.0, \"General\"], "
              "[0, 1, \"number\", -3.25, \"General\"], "
              "[0, 2, \"number\", 0.25, \"0%\"], "
              "[1, 0, \"number\", 1234.5, \"$###,###.00_);[Red]\\\\($###,###.00\\\\)\"], "
              "[1, 1, \"xldate\", 45657.0, \"M/d/yyyy\"], "
              "[1, 2, \"bool\", 1, \"General\"], "
              "[2, 0, \"text\", \"Ol\\u00e1, \\\"mundo\\\"\", \"General\"], "
              "[2, 1, \"number\", 1000.0, \"0.00E+00\"]], "
              "\"heights\": {\"0\": 300, \"1\": 255, \"2\": 615}, "
              "\"hidden_columns\": [2], "
              "\"sheets\": [\"Sheet1\"], "
              "\"widths\": {\"0\": 1755, \"1\": 4000, \"2\": 2344}}\n");
}

}  // namespace
}  // namespace kalo::xls
