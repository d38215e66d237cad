#include "base/engine_messages.h"

#include <cstdio>

namespace kalo::msg {

namespace {

template <class... TArgs>
std::string Printf(const char* aFormat, TArgs... aArgs) {
    const int length = std::snprintf(nullptr, 0, aFormat, aArgs...);
    std::string text(static_cast<std::size_t>(length), '\0');
    std::snprintf(text.data(), text.size() + 1, aFormat, aArgs...);
    return text;
}

std::string Quoted(std::string_view aText) { return "\"" + std::string(aText) + "\""; }

// A cell's A1 name from its 0-based row and column: columns A..Z, then AA..IV.
std::string CellName(int aRow, int aCol) {
    std::string name;
    if (aCol >= 26) name += static_cast<char>('A' + aCol / 26 - 1);
    name += static_cast<char>('A' + aCol % 26);
    return name + std::to_string(aRow + 1);
}

std::string RangeName(int aFirstRow, int aFirstCol, int aLastRow, int aLastCol) {
    return CellName(aFirstRow, aFirstCol) + ":" + CellName(aLastRow, aLastCol);
}

}  // namespace

std::string FileInvalid() { return "The file \"\" is invalid"; }
std::string RecordsInvalid() { return "Error reading Excel records. File invalid"; }
std::string RecordInvalid(unsigned aId) { return Printf("Record with ID 0x%x is invalid", aId); }
std::string ErrorReadingRecord() { return "Error reading record"; }
std::string InvalidRecordSize() { return "Invalid record size"; }
std::string MoreThanOneContinue() { return "Trying to add more than one CONTINUE record to the same record"; }
std::string InvalidExcelVersion() { return "Template file is saved with an invalid Excel version"; }
std::string PasswordProtected() { return "File is password protected"; }
std::string SectionNotLoaded() { return "A section of the workbook is not loaded"; }
std::string EndOfStream(std::int64_t aBytesLeft) {
    return "End of stream reached with " + std::to_string(aBytesLeft) + " bytes left to read";
}
std::string InvalidStreamOperation(std::string_view aStreamName) {
    return "Invalid OLE Stream operation on stream: " + Quoted(aStreamName);
}
std::string ArgumentOutOfRange() { return "Argument out of range"; }
std::string NewStreamIOError() { return "New Stream IO Error"; }
std::string StreamTooLarge(std::int64_t aMaximum) {
    return "Stream too large: it can hold at most " + std::to_string(aMaximum) + " bytes";
}
std::string StreamReadError() { return "Stream read error"; }
std::string StreamWriteError() { return "Stream write error"; }
std::string StreamSeekError() { return "Stream seek error"; }
std::string CannotOpenFile(const std::filesystem::path& aPath) { return "Cannot open file " + Quoted(aPath.string()); }
std::string CannotCreateFile(const std::filesystem::path& aPath, std::string_view aReason) {
    std::string text = "Cannot create file " + Quoted(aPath.string());
    if (!aReason.empty()) text += ". " + std::string(aReason);
    return text;
}

namespace {

// The phrase after "PATH: ", begun in lower case.
const char* FileKindText(TFileKind aKind) {
    switch (aKind) {
        case TFileKind::Folder: return "a folder, not a file";
        case TFileKind::Empty: return "an empty file, not an Excel 97-2003 workbook";
        case TFileKind::Zip: return "a zip archive, not an Excel 97-2003 workbook";
        case TFileKind::Xlsx: return "an Office Open XML workbook (.xlsx), a zip archive, not an Excel 97-2003 workbook";
        case TFileKind::Ods: return "an OpenDocument spreadsheet (.ods), not an Excel 97-2003 workbook";
        case TFileKind::Html: return "an HTML file, not an Excel 97-2003 workbook";
        case TFileKind::XmlSpreadsheet: return "an XML Spreadsheet 2003 file, not an Excel 97-2003 workbook";
        case TFileKind::Xml: return "an XML file, not an Excel 97-2003 workbook";
        case TFileKind::Text: return "a plain text file (CSV or other delimited text), not an Excel 97-2003 workbook";
        case TFileKind::Biff2To4: return "a workbook of Excel 2.x to 4.0 (BIFF2 to BIFF4), older than Excel 97-2003";
        case TFileKind::BareWorkbookStream:
            return "a bare workbook stream without its compound file, not an Excel 97-2003 workbook";
        case TFileKind::NoCompoundFile: return "not an Excel 97-2003 workbook (no compound file)";
        case TFileKind::CutHeader: return "a cut file: a compound file that ends inside its header";
        case TFileKind::CutContainer: return "a cut file: the compound file ends before sectors its header names";
        case TFileKind::CutSector: return "a cut file: the compound file ends inside a sector";
        case TFileKind::CutRecords: return "a cut file: its workbook stream ends inside a record";
        case TFileKind::Biff5: return "a workbook of Excel 5.0/95 (BIFF5), older than Excel 97-2003";
        case TFileKind::Encrypted: return "an encrypted workbook (FILEPASS): it needs its password to be read";
        case TFileKind::EncryptedXlsx:
            return "an encrypted Office Open XML workbook (.xlsx), not an Excel 97-2003 workbook";
        case TFileKind::WordDocument: return "a Word document, not an Excel 97-2003 workbook";
        case TFileKind::NoWorkbookStream: return "a compound file without a workbook stream, not an Excel 97-2003 workbook";
    }
    return "not an Excel 97-2003 workbook";
}

}  // namespace

std::string NotAWorkbook(TFileKind aKind) {
    std::string text = FileKindText(aKind);
    text[0] = static_cast<char>(text[0] - 'a' + 'A');
    return text;
}
std::string NotAWorkbook(const std::filesystem::path& aPath, TFileKind aKind) {
    return InFile(aPath, FileKindText(aKind));
}
std::string InFile(const std::filesystem::path& aPath, std::string_view aMessage) {
    return aPath.string() + ": " + std::string(aMessage);
}

std::string InvalidRow(long long aRow) { return "Invalid Row (" + std::to_string(aRow) + ")"; }
std::string InvalidColumn(long long aCol) { return "Invalid Column (" + std::to_string(aCol) + ")"; }
std::string InvalidCellValue(std::string_view aText) { return "Invalid cell value: " + Quoted(aText); }
std::string InvalidCellErrorCode(std::string_view aText) { return "Invalid cell error code: " + Quoted(aText); }
std::string InvalidDateSerial(double aSerial) { return Printf("Invalid date serial (%.15g)", aSerial); }
std::string IndexOutOfRange(long long aIndex, std::string_view aProperty, long long aLow, long long aHigh) {
    // A range that ends before it starts would read "0--1".
    if (aHigh < aLow)
        return Printf("The index \"%lld\" of the property \"%s\" is not valid: the list is empty", aIndex,
                      std::string(aProperty).c_str());
    return Printf("The index \"%lld\" of the property \"%s\" is not in the range %lld-%lld", aIndex,
                  std::string(aProperty).c_str(), aLow, aHigh);
}
std::string TooManyEntries(long long aValue, long long aMaximum) {
    return Printf("Too many entries for this kind of record (%lld out of a maximum of %lld)", aValue, aMaximum);
}
std::string TooManyStrings() { return "Too many strings in the workbook"; }
std::string InvalidStringRecord() { return "Invalid String record"; }
std::string StrLenLength() { return "StrLenLength should be 1 or 2"; }
std::string SheetNumberInvalid(long long aIndex, long long aLow, long long aHigh) {
    return Printf("Sheet number \"%lld\" invalid. Must be between %lld and %lld", aIndex, aLow, aHigh);
}
std::string SheetNameExists(std::string_view aNameUtf8) {
    return "Sheet name already exists: " + std::string(aNameUtf8);
}
std::string SheetNameEmpty() { return "A sheet name cannot be empty"; }
std::string SheetNameApostrophe(std::string_view aNameUtf8) {
    return "Invalid sheet name " + Quoted(aNameUtf8) + ": a sheet name cannot begin or end with an apostrophe";
}
std::string ListIndexOutOfBounds(long long aIndex) {
    return "List index out of bounds (" + std::to_string(aIndex) + ")";
}
std::string PartOfArray(int aRow, int aCol, int aFirstRow, int aFirstCol, int aLastRow, int aLastCol) {
    return "Cannot change part of an array: " + CellName(aRow, aCol) + " is a cell of the array formula in " +
           RangeName(aFirstRow, aFirstCol, aLastRow, aLastCol);
}
std::string PartOfDataTable(int aRow, int aCol, int aFirstRow, int aFirstCol, int aLastRow, int aLastCol) {
    return "Cannot change part of a data table: " + CellName(aRow, aCol) + " is a cell of the data table in " +
           RangeName(aFirstRow, aFirstCol, aLastRow, aLastCol);
}

std::string NoVisibleSheets() { return "There are not visible sheets on the file"; }
std::string SelectVisibleSheet() { return "To save this file, you must select a visible sheet"; }
std::string CantDeleteSheetWithMacros() { return "Can't delete a sheet on a file containing macros"; }
std::string MissingRowRecord(std::size_t aRow) { return "Missing ROW Record for row " + std::to_string(aRow); }
std::string DuplicatedRowRecord() { return "Duplicated ROW record"; }
std::string NotConnected() { return "The workbook file is not connected"; }
std::string NoWorkbookOpen() { return "No workbook is open: create, open or load one first"; }
std::string CellsNotKept() { return "The workbook was read without its cells and cannot be saved"; }
std::string TemplateMissing() { return "The empty workbook template is missing"; }
std::string CantWriteToFile(const std::filesystem::path& aPath) {
    return "Can't write to file " + Quoted(aPath.string()) + ". Check it is not in use by another user";
}
std::string NoGridAssigned() { return "There is no grid assigned to this component"; }

std::string InvalidTypecast() { return "Invalid class typecast"; }
std::string SublistNotCopied() { return "Sublist record can't be copied"; }
std::string RefsNotPositive() { return "Refs should be >0"; }
std::string RecordSizeMismatch(std::string_view aClass, unsigned aId, std::int64_t aWritten, std::int64_t aAnnounced) {
    return Printf("Internal error: %s (record 0x%04x) wrote %lld bytes but announced %lld", std::string(aClass).c_str(),
                  aId, static_cast<long long>(aWritten), static_cast<long long>(aAnnounced));
}

std::string SectionSizeMismatch(std::string_view aClass, std::int64_t aWritten, std::int64_t aAnnounced) {
    return Printf("Internal error: %s wrote %lld bytes but announced %lld", std::string(aClass).c_str(),
                  static_cast<long long>(aWritten), static_cast<long long>(aAnnounced));
}

}  // namespace kalo::msg
