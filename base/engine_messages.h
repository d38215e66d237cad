#pragma once
// Every text the engine raises EEngineError with, one function per text, values filled in. The engine
// and its tests both build the messages here, so a wording lives in one place only.

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

namespace kalo::msg {

// --- bad input: files, streams and records ------------------------------------------------------
std::string FileInvalid();                                // The file "" is invalid
std::string RecordsInvalid();                             // Error reading Excel records. File invalid
std::string RecordInvalid(unsigned aId);                  // Record with ID 0x%x is invalid
std::string ErrorReadingRecord();                         // Error reading record
std::string InvalidRecordSize();                          // Invalid record size
std::string MoreThanOneContinue();                        // Trying to add more than one CONTINUE record ...
std::string InvalidExcelVersion();                        // Template file is saved with an invalid Excel version
std::string PasswordProtected();                          // File is password protected
std::string SectionNotLoaded();                           // A section of the workbook is not loaded
std::string EndOfStream(std::int64_t aBytesLeft);         // End of stream reached with %d bytes left to read
std::string InvalidStreamOperation(std::string_view aStreamName);  // Invalid OLE Stream operation on stream: "%s"
std::string ArgumentOutOfRange();                         // Argument out of range
std::string NewStreamIOError();                           // New Stream IO Error
std::string StreamTooLarge(std::int64_t aMaximum);        // Stream too large: it can hold at most %d bytes
std::string StreamReadError();
std::string StreamWriteError();
std::string StreamSeekError();
std::string CannotOpenFile(const std::filesystem::path& aPath);  // Cannot open file "%s"
// Cannot create file "%s", followed by ". <reason>" when a reason is given.
std::string CannotCreateFile(const std::filesystem::path& aPath, std::string_view aReason = {});

// --- what a file that is no Excel 97-2003 workbook is ---------------------------------------------
enum class TFileKind : std::uint8_t {
    Folder, Empty, Zip, Xlsx, Ods, Html, XmlSpreadsheet, Xml, Text, Biff2To4, BareWorkbookStream, NoCompoundFile,
    CutHeader, CutContainer, CutSector, CutRecords, Biff5, Encrypted, EncryptedXlsx, WordDocument, NoWorkbookStream,
};
// What it is, a sentence: "An empty file, not an Excel 97-2003 workbook".
std::string NotAWorkbook(TFileKind aKind);
// The same naming the file: "%s: an empty file, not an Excel 97-2003 workbook".
std::string NotAWorkbook(const std::filesystem::path& aPath, TFileKind aKind);
// Another failure to read a file, naming it: "%s: %s" with the path and the message.
std::string InFile(const std::filesystem::path& aPath, std::string_view aMessage);

// --- limits and values --------------------------------------------------------------------------
std::string InvalidRow(long long aRow);                   // Invalid Row (%d)
std::string InvalidColumn(long long aCol);                // Invalid Column (%d)
std::string InvalidCellValue(std::string_view aText);     // Invalid cell value: "%s"
std::string InvalidCellErrorCode(std::string_view aText); // Invalid cell error code: "%s"
std::string InvalidDateSerial(double aSerial);            // Invalid date serial (%s)
// The index "%d" of the property "%s" is not in the range %d-%d; for an empty list (aHigh < aLow):
// The index "%d" of the property "%s" is not valid: the list is empty
std::string IndexOutOfRange(long long aIndex, std::string_view aProperty, long long aLow, long long aHigh);
std::string TooManyEntries(long long aValue, long long aMaximum);
std::string TooManyStrings();                             // Too many strings in the workbook
std::string InvalidStringRecord();                        // Invalid String record
std::string StrLenLength();                               // StrLenLength should be 1 or 2
std::string SheetNumberInvalid(long long aIndex, long long aLow, long long aHigh);
std::string SheetNameExists(std::string_view aNameUtf8);  // Sheet name already exists: %s
std::string SheetNameEmpty();                             // A sheet name cannot be empty
// Invalid sheet name "%s": a sheet name cannot begin or end with an apostrophe
std::string SheetNameApostrophe(std::string_view aNameUtf8);
std::string ListIndexOutOfBounds(long long aIndex);       // List index out of bounds (%d)
// Cannot change part of an array: C2 is a cell of the array formula in C1:C3 (0-based cell and range
// in, A1 names out); and the same of a data table.
std::string PartOfArray(int aRow, int aCol, int aFirstRow, int aFirstCol, int aLastRow, int aLastCol);
std::string PartOfDataTable(int aRow, int aCol, int aFirstRow, int aFirstCol, int aLastRow, int aLastCol);

// --- the workbook as a whole --------------------------------------------------------------------
std::string NoVisibleSheets();                            // There are not visible sheets on the file
std::string SelectVisibleSheet();                         // To save this file, you must select a visible sheet
std::string CantDeleteSheetWithMacros();                  // Can't delete a sheet on a file containing macros
std::string MissingRowRecord(std::size_t aRow);           // Missing ROW Record for row %d
std::string DuplicatedRowRecord();                        // Duplicated ROW record
std::string NotConnected();                               // The workbook file is not connected
std::string NoWorkbookOpen();                             // No workbook is open: create, open or load one first
std::string CellsNotKept();                               // The workbook was read without its cells and cannot be saved
std::string TemplateMissing();                            // The empty workbook template is missing
std::string CantWriteToFile(const std::filesystem::path& aPath);  // Can't write to file "%s". Check it ...
std::string NoGridAssigned();                             // There is no grid assigned to this component

// --- faults of the engine itself ----------------------------------------------------------------
std::string InvalidTypecast();                            // Invalid class typecast
std::string SublistNotCopied();                           // Sublist record can't be copied
std::string RefsNotPositive();                            // Refs should be >0
// A record class wrote another number of bytes than it announced; aClass names the class.
std::string RecordSizeMismatch(std::string_view aClass, unsigned aId, std::int64_t aWritten, std::int64_t aAnnounced);
// The same for a whole section of the workbook stream.
std::string SectionSizeMismatch(std::string_view aClass, std::int64_t aWritten, std::int64_t aAnnounced);

}  // namespace kalo::msg
