// The wording of every engine message, pinned once: the engine and the other tests build their texts
// through these functions, so this is the one place a changed word shows.

#include "base/engine_messages.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kalo::msg {
namespace {

TEST(EngineMessages, EveryTextIsWordedAsUsersSeeIt) {
    struct TCase {
        std::string Built;
        const char* Text;
    };
    const std::vector<TCase> cases = {
        {FileInvalid(), "The file \"\" is invalid"},
        {RecordsInvalid(), "Error reading Excel records. File invalid"},
        {RecordInvalid(0x27E), "Record with ID 0x27e is invalid"},
        {ErrorReadingRecord(), "Error reading record"},
        {InvalidRecordSize(), "Invalid record size"},
        {MoreThanOneContinue(), "Trying to add more than one CONTINUE record to the same record"},
        {InvalidExcelVersion(), "Template file is saved with an invalid Excel version"},
        {PasswordProtected(), "File is password protected"},
        {SectionNotLoaded(), "A section of the workbook is not loaded"},
        {EndOfStream(6), "End of stream reached with 6 bytes left to read"},
        {InvalidStreamOperation("Workbook"), "Invalid OLE Stream operation on stream: \"Workbook\""},
        {ArgumentOutOfRange(), "Argument out of range"},
        {NewStreamIOError(), "New Stream IO Error"},
        {StreamTooLarge(2147483648), "Stream too large: it can hold at most 2147483648 bytes"},
        {StreamReadError(), "Stream read error"},
        {StreamWriteError(), "Stream write error"},
        {StreamSeekError(), "Stream seek error"},
        {CannotOpenFile("/no/x.xls"), "Cannot open file \"/no/x.xls\""},
        {CannotCreateFile("/no/x.xls"), "Cannot create file \"/no/x.xls\""},
        {CannotCreateFile("/no/x.xls", "No such file or directory"),
         "Cannot create file \"/no/x.xls\". No such file or directory"},
        {NotAWorkbook("/d/x.xls", TFileKind::Folder), "/d/x.xls: a folder, not a file"},
        {NotAWorkbook("/d/x.xls", TFileKind::Empty), "/d/x.xls: an empty file, not an Excel 97-2003 workbook"},
        {NotAWorkbook(TFileKind::Empty), "An empty file, not an Excel 97-2003 workbook"},
        {NotAWorkbook(TFileKind::Zip), "A zip archive, not an Excel 97-2003 workbook"},
        {NotAWorkbook(TFileKind::Xlsx),
         "An Office Open XML workbook (.xlsx), a zip archive, not an Excel 97-2003 workbook"},
        {NotAWorkbook(TFileKind::Ods), "An OpenDocument spreadsheet (.ods), not an Excel 97-2003 workbook"},
        {NotAWorkbook(TFileKind::Html), "An HTML file, not an Excel 97-2003 workbook"},
        {NotAWorkbook(TFileKind::XmlSpreadsheet), "An XML Spreadsheet 2003 file, not an Excel 97-2003 workbook"},
        {NotAWorkbook(TFileKind::Xml), "An XML file, not an Excel 97-2003 workbook"},
        {NotAWorkbook(TFileKind::Text),
         "A plain text file (CSV or other delimited text), not an Excel 97-2003 workbook"},
        {NotAWorkbook(TFileKind::Biff2To4), "A workbook of Excel 2.x to 4.0 (BIFF2 to BIFF4), older than Excel 97-2003"},
        {NotAWorkbook(TFileKind::BareWorkbookStream),
         "A bare workbook stream without its compound file, not an Excel 97-2003 workbook"},
        {NotAWorkbook(TFileKind::NoCompoundFile), "Not an Excel 97-2003 workbook (no compound file)"},
        {NotAWorkbook(TFileKind::CutHeader), "A cut file: a compound file that ends inside its header"},
        {NotAWorkbook(TFileKind::CutContainer), "A cut file: the compound file ends before sectors its header names"},
        {NotAWorkbook(TFileKind::CutSector), "A cut file: the compound file ends inside a sector"},
        {NotAWorkbook(TFileKind::CutRecords), "A cut file: its workbook stream ends inside a record"},
        {NotAWorkbook(TFileKind::Biff5), "A workbook of Excel 5.0/95 (BIFF5), older than Excel 97-2003"},
        {NotAWorkbook(TFileKind::Encrypted), "An encrypted workbook (FILEPASS): it needs its password to be read"},
        {NotAWorkbook(TFileKind::EncryptedXlsx),
         "An encrypted Office Open XML workbook (.xlsx), not an Excel 97-2003 workbook"},
        {NotAWorkbook(TFileKind::WordDocument), "A Word document, not an Excel 97-2003 workbook"},
        {NotAWorkbook(TFileKind::NoWorkbookStream),
         "A compound file without a workbook stream, not an Excel 97-2003 workbook"},
        {InFile("/d/x.xls", "Record with ID 0x85 is invalid"), "/d/x.xls: Record with ID 0x85 is invalid"},
        {InvalidRow(-1), "Invalid Row (-1)"},
        {InvalidColumn(256), "Invalid Column (256)"},
        {InvalidCellValue(""), "Invalid cell value: \"\""},
        {InvalidCellErrorCode("#OOPS"), "Invalid cell error code: \"#OOPS\""},
        {IndexOutOfRange(56, "Palette index", 0, 55),
         "The index \"56\" of the property \"Palette index\" is not in the range 0-55"},
        {IndexOutOfRange(0, "FormatList", 0, -1),
         "The index \"0\" of the property \"FormatList\" is not valid: the list is empty"},
        {TooManyEntries(65536, 65535), "Too many entries for this kind of record (65536 out of a maximum of 65535)"},
        {TooManyStrings(), "Too many strings in the workbook"},
        {InvalidStringRecord(), "Invalid String record"},
        {StrLenLength(), "StrLenLength should be 1 or 2"},
        {SheetNumberInvalid(4, -1, 3), "Sheet number \"4\" invalid. Must be between -1 and 3"},
        {SheetNameExists("Sheet1"), "Sheet name already exists: Sheet1"},
        {SheetNameEmpty(), "A sheet name cannot be empty"},
        {SheetNameApostrophe("'Q1"), "Invalid sheet name \"'Q1\": a sheet name cannot begin or end with an apostrophe"},
        {ListIndexOutOfBounds(4), "List index out of bounds (4)"},
        {NoVisibleSheets(), "There are not visible sheets on the file"},
        {SelectVisibleSheet(), "To save this file, you must select a visible sheet"},
        {CantDeleteSheetWithMacros(), "Can't delete a sheet on a file containing macros"},
        {MissingRowRecord(7), "Missing ROW Record for row 7"},
        {DuplicatedRowRecord(), "Duplicated ROW record"},
        {NotConnected(), "The workbook file is not connected"},
        {TemplateMissing(), "The empty workbook template is missing"},
        {CantWriteToFile("/tmp/Kalo_003.XLS"),
         "Can't write to file \"/tmp/Kalo_003.XLS\". Check it is not in use by another user"},
        {NoGridAssigned(), "There is no grid assigned to this component"},
        {InvalidTypecast(), "Invalid class typecast"},
        {SublistNotCopied(), "Sublist record can't be copied"},
        {RefsNotPositive(), "Refs should be >0"},
        {RecordSizeMismatch("kalo::xls::TLying", 0x42, 6, 99),
         "Internal error: kalo::xls::TLying (record 0x0042) wrote 6 bytes but announced 99"},
        {SectionSizeMismatch("kalo::xls::TWorkSheet", 250, 243),
         "Internal error: kalo::xls::TWorkSheet wrote 250 bytes but announced 243"},
    };
    for (const TCase& c : cases) EXPECT_EQ(c.Built, c.Text);
}

}  // namespace
}  // namespace kalo::msg
