/*
 * Implements the workbook file that callers load, edit and save through 1-based sheet, row and
 * column numbers, turned here into the 0-based ones of the records. Connect must come first, then
 * a load or NewFile; until both are done, Workbook() throws. A load parses into a new TWorkbook
 * and keeps the rest of the container as bytes in FOtherStreams, into which a save writes the
 * "Workbook" stream again. Cell, row and column calls work on the sheet FActiveSheet names, and on
 * a sheet that is no worksheet they mostly do nothing or return a default.
 */
#include "kalo/xls_workbook_file.h"

#include <array>
#include <optional>
#include <string>
#include <typeinfo>

#include "kalo/engine_error.h"
#include "base/engine_messages.h"
#include "base/locale_settings.h"
#include "base/file_replace.h"
#include "kalo/file_stream.h"
#include "kalo/memory_stream.h"
#include "ole2/ole2_file.h"
#include "resources/resources.h"
#include "xls/cell_text.h"
#include "xls/file_kind.h"
#include "kalo/date_time.h"
#include "kalo/delimited_text.h"
#include "xls/records/workbook.h"
#include "xls/sheet_cell_destinations.h"
#include "kalo/workbook_provider.h"
#include "xls/worksheet_values.h"

namespace kalo::xls {

namespace {

// Outline levels take three bits, so they run from 0 to 7.
constexpr std::uint8_t kRowOutlineMask = 0x07;
// A column's level sits in bits 8 to 10 of its options: level 3 is stored as 3 << 8 = 0x0300.
constexpr std::uint16_t kColOutlineShift = 8;
constexpr std::uint16_t kColOutlineMask = 0x0700;
constexpr std::uint16_t kColHiddenBit = 0x0001;
// Bits of the WSBOOL record's options, read and written through WsBoolFlag and SetWsBoolFlag,
// except for the dialog bit, which only GetActiveSheetKind reads.
constexpr std::uint16_t kWsBoolAutomaticStyles = 0x0020;
constexpr std::uint16_t kWsBoolRowsBelow = 0x0040;
constexpr std::uint16_t kWsBoolColsRight = 0x0080;
constexpr std::uint16_t kWsBoolDialog = 0x0010;
// The sheet type, high byte of a BOUNDSHEET's option flags.
constexpr std::uint8_t kSheetTypeMacro = 0x01;
constexpr std::uint8_t kSheetTypeChart = 0x02;
constexpr std::uint8_t kSheetTypeModule = 0x06;

// The column information of 0-based column aCol, or null.
TColInfo* FindColumn(TColInfoList& aColumns, int aCol) {
    std::size_t index = 0;
    // The sign is tested first because callers pass aCol - 1 unchecked, so column 0 arrives here
    // as -1.
    if (aCol < 0 || !aColumns.Find(aCol, index)) return nullptr;
    return aColumns[index];
}

// The column information of aCol, a new one (width aWidth, XF 15, no options) when it has none.
TColInfo& AddColumn(TColInfoList& aColumns, int aCol, int aWidth) {
    std::size_t index = 0;
    if (aColumns.Find(aCol, index)) return *aColumns[index];
    // After a miss, index holds the place where the column belongs, so inserting there keeps the
    // list in column order.
    aColumns.Insert(index, std::make_unique<TColInfo>(TColInfo{static_cast<std::uint16_t>(aCol),
                                                               static_cast<std::uint16_t>(aWidth), kDefaultXF, 0}));
    return *aColumns[index];
}

}  // namespace

// The file starts unconnected. aAdapter may be null; otherwise it must stay alive as long as this
// file, since OpenFileAndOrSearch and Save ask it for the base path and the formats.
TXlsWorkbookFile::TXlsWorkbookFile(const TWorkbookProvider* aAdapter, bool aAllowOverwritingFiles)
    : FAdapter(aAdapter), FAllowOverwritingFiles(aAllowOverwritingFiles) {}

// Defaulted here, where TWorkbook is a complete type, as deleting the workbook needs.
TXlsWorkbookFile::~TXlsWorkbookFile() = default;

void TXlsWorkbookFile::CheckConnected() const {
    if (!FWorkbook) throw EEngineError(msg::NotConnected());
}

// The one way the methods reach a loaded workbook. It tells the two states apart: no FWorkbook
// means not connected, an empty FOtherStreams means nothing was loaded since Connect.
TWorkbook& TXlsWorkbookFile::Workbook() const {
    CheckConnected();
    // Connected, nothing loaded yet: the workbook has no globals and no sheets a save could write.
    if (FOtherStreams.empty()) throw EEngineError(msg::NoWorkbookOpen());
    return *FWorkbook;
}

TSheet& TXlsWorkbookFile::ActiveSheetSection() const {
    TWorkbook& workbook = Workbook();
    // FActiveSheet can come straight from a file's own active sheet, which LoadContainer does not
    // compare with the number of sheets, so the range is tested on every call. The message reports
    // the 0-based index.
    const int index = FActiveSheet - 1;
    if (index < 0 || static_cast<std::size_t>(index) >= workbook.Sheets().Count())
        throw EEngineError(msg::ListIndexOutOfBounds(index));
    return workbook.Sheets().Items(static_cast<std::size_t>(index));
}

// Returns null when the active sheet is of another kind, such as a chart; callers have to test for
// it. It still throws when nothing is loaded or the active sheet does not exist.
TWorkSheet* TXlsWorkbookFile::ActiveWorkSheet() const {
    TSheet& section = ActiveSheetSection();
    // Asked once per cell written: the exact-type test costs a fraction of a dynamic_cast.
    if (typeid(section) == typeid(TWorkSheet)) return static_cast<TWorkSheet*>(&section);
    // Reached by a class derived from TWorkSheet, which is still accepted, and by other kinds of
    // sheet, which give null.
    return dynamic_cast<TWorkSheet*>(&section);
}

// ---- Lifecycle, loading and sheets ----

void TXlsWorkbookFile::Connect() {
    // Drops any workbook loaded before. The new one has no content, and the cleared FOtherStreams
    // makes Workbook() refuse it until a load succeeds.
    FWorkbook = std::make_unique<TWorkbook>();
    FOtherStreams.clear();
    FActiveSheet = 0;
}

// Unsaved changes are lost, and methods that need a workbook throw until Connect is called again.
void TXlsWorkbookFile::Disconnect() {
    FWorkbook.reset();
    FOtherStreams.clear();
}

namespace {

// The empty workbook every new file starts from.
TMemoryStream TemplateContainer() {
    const std::span<const std::uint8_t> empty = resources::FindResource("EMPTYWORKBOOK");
    if (empty.empty()) throw EEngineError(msg::TemplateMissing());
    return TMemoryStream(empty);
}

// Runs aLoad, which reads aStream from its present position; when the load fails, raises instead what
// the bytes show the file is, and names the file aPath, when given, in whatever it raises. Only a
// failed load reads the bytes again.
template <class TLoad>
void DiagnosedLoad(TStream& aStream, const std::filesystem::path* aPath, TLoad&& aLoad) {
    // Taken before the load moves the stream, so that the diagnosis can look at the bytes from
    // where the workbook was meant to begin.
    const std::int64_t start = aStream.Position();
    // Only engine errors are diagnosed. Other exceptions, such as std::bad_alloc or one of a
    // visitor's own types, pass through unchanged.
    try {
        aLoad();
    } catch (const EEngineError& error) {
        const std::optional<msg::TFileKind> kind = aPath ? DiagnoseFile(*aPath, aStream) : DiagnoseStream(aStream, start);
        // With a path the error always names the file: either as the kind of file it turned out to
        // be, or as the first error wrapped with the path.
        if (aPath) throw EEngineError(kind ? msg::NotAWorkbook(*aPath, *kind) : msg::InFile(*aPath, error));
        if (kind) throw EEngineError(msg::NotAWorkbook(*kind));
        // Without a path and without a recognised kind there is nothing to add, so the first error
        // goes on as it is.
        throw;
    }
}

}  // namespace

// The null destination is what sets an ordinary load apart from the ones that hand the cells to a
// visitor.
void TXlsWorkbookFile::LoadContainer(TStream& aStream) { LoadContainer(aStream, nullptr); }

// Every load ends up here. It works in three steps: parse the "Workbook" stream into a new
// TWorkbook, build the frame for later saves, and only then replace the members. An exception in
// the first two steps leaves the present workbook, active sheet and modified flag untouched,
// though a visitor behind aCells may have received cells by then.
void TXlsWorkbookFile::LoadContainer(TStream& aStream, TCellDestination* aCells) {
    CheckConnected();
    // Loaded beside the present workbook, which a file that fails halfway must leave as it was.
    auto loaded = std::make_unique<TWorkbook>();
    ole2::TOle2File container(aStream);
    container.SelectStream(u"Workbook");
    loaded->LoadFromStream(container.EntryStream(), aCells);
    // The frame every save writes into: the same container with an empty "Workbook" stream. Made
    // with the cells put elsewhere too, which refuses a container a save could not rewrite, as a load does.
    TMemoryStream frame;
    container.PrepareForWrite(frame, u"Workbook");
    container.Close();
    // The first change to this object. Anything that can refuse the file belongs above this line.
    FOtherStreams = frame.TakeData();
    FWorkbook = std::move(loaded);
    // The workbook counts its active sheet from 0, FActiveSheet from 1: a stored 0 becomes 1.
    FActiveSheet = FWorkbook->ActiveSheet() + 1;
    FIsFileModified = false;
}

void TXlsWorkbookFile::LoadFromStream(TStream& aStream) {
    // Checked outside DiagnosedLoad as well as in LoadContainer, so that a missing Connect is
    // reported as such and the stream is not searched for a reason.
    CheckConnected();
    DiagnosedLoad(aStream, nullptr, [&] { LoadContainer(aStream); });
}

// Loads the workbook as LoadFromStream does, but its cells go to aVisit. The destination lives on
// this call's stack, so it serves this load only.
void TXlsWorkbookFile::LoadFromStreamReadingCellRuns(TStream& aStream, const TSheetCellRunVisitor& aVisit) {
    CheckConnected();
    TCellVisitorDestination cells(aVisit);
    DiagnosedLoad(aStream, nullptr, [&] { LoadContainer(aStream, &cells); });
}

void TXlsWorkbookFile::OpenFileReadingCellRuns(const std::filesystem::path& FileName, const TSheetCellRunVisitor& aVisit) {
    // Comes before the stream is made, so that an unconnected object does not open the file at
    // all.
    CheckConnected();
    TFileStream stream(FileName, TFileMode::OpenRead);
    TCellVisitorDestination cells(aVisit);
    DiagnosedLoad(stream, &FileName, [&] { LoadContainer(stream, &cells); });
}

// The counterpart of LoadFromStreamReadingCellRuns for a visitor of cell places; only the
// destination differs.
void TXlsWorkbookFile::LoadFromStreamReadingCellPlaces(TStream& aStream, const TSheetCellPlaceVisitor& aVisit) {
    CheckConnected();
    TCellPlaceDestination cells(aVisit);
    DiagnosedLoad(aStream, nullptr, [&] { LoadContainer(aStream, &cells); });
}

void TXlsWorkbookFile::OpenFileReadingCellPlaces(const std::filesystem::path& FileName, const TSheetCellPlaceVisitor& aVisit) {
    CheckConnected();
    // Opened outside DiagnosedLoad: a file that cannot be opened has no bytes to diagnose, and its
    // error reaches the caller unchanged.
    TFileStream stream(FileName, TFileMode::OpenRead);
    TCellPlaceDestination cells(aVisit);
    DiagnosedLoad(stream, &FileName, [&] { LoadContainer(stream, &cells); });
}

// Visits cells already loaded, for the 1-based rows FirstRow to LastRow, both included: 3 to 5
// reads rows 2 to 4 of the list. A reversed range or a sheet of another kind visits nothing, and a
// reversed range is not checked for valid rows.
void TXlsWorkbookFile::ReadActiveSheetCellRuns(const TSheetCellRunVisitor& aVisit, int FirstRow, int LastRow) {
    TWorkSheet* sheet = ActiveWorkSheet();
    if (!sheet || FirstRow > LastRow) return;
    CheckRow(FirstRow - 1);
    CheckRow(LastRow - 1);
    TCellVisitorDestination cells(aVisit);
    // The destination has to know the sheet and the workbook's globals before the first row
    // reaches it.
    cells.BeginSheet(Workbook().Globals(), static_cast<std::size_t>(GetActiveSheet() - 1));
    sheet->Cells().CellList().ReadRows(static_cast<std::size_t>(FirstRow - 1), static_cast<std::size_t>(LastRow - 1),
                                       [&](std::span<TSheetCell> aRow) { cells.Visit(aRow); });
}

// Loads the template and adds blank worksheets after its first sheet: NewFile(3) inserts 3 - 1 = 2
// sheets before position 2. CopyFrom -1 asks for blank sheets rather than copies. The insert marks
// the workbook as modified even when it adds none, undoing the false that LoadContainer has just
// set.
void TXlsWorkbookFile::NewFile(int SheetCount) {
    CheckConnected();
    {
        TMemoryStream stream = TemplateContainer();
        LoadContainer(stream);
    }
    Workbook().DropRowIndexes();
    InsertAndCopySheets(-1, 2, SheetCount - 1);
}

// The blank sheet is kept in the TWorkbook, not in this object, so a new load starts without one
// and reads the template again when needed. Do not hold the reference across a load.
const TWorkSheet& TXlsWorkbookFile::BlankSheet() {
    TWorkbook& workbook = Workbook();
    // Read from the template the first time a worksheet is made or cleared.
    if (!workbook.BlankSheet()) {
        TMemoryStream stream = TemplateContainer();
        ole2::TOle2File container(stream);
        container.SelectStream(u"Workbook");
        workbook.LoadBlankSheet(container.EntryStream());
    }
    return *workbook.BlankSheet();
}

void TXlsWorkbookFile::OpenFileAndOrSearch(const std::filesystem::path& FileName, bool Search) {
    CheckConnected();
    std::filesystem::path name = FileName;
    // The base path is put before relative names only, and only when a provider exists: "books"
    // and "a.xls" give "books/a.xls". No other folder is tried, and later errors name the joined
    // path.
    if (Search && FAdapter && name.is_relative()) name = FAdapter->GetBasePathToOpen() / name;
    TFileStream stream(name, TFileMode::OpenRead);
    DiagnosedLoad(stream, &name, [&] { LoadContainer(stream); });
}

void TXlsWorkbookFile::OpenFile(const std::filesystem::path& FileName) { OpenFileAndOrSearch(FileName, false); }

void TXlsWorkbookFile::OpenFileAndSearch(const std::filesystem::path& FileName) {
    OpenFileAndOrSearch(FileName, true);
}

int TXlsWorkbookFile::SheetCount() { return static_cast<int>(Workbook().Globals().SheetCount()); }

// Chooses the sheet that the methods of this class work on. The tab shown as selected in the saved
// workbook does not change; SelectSheet does that.
void TXlsWorkbookFile::SetActiveSheet(int Value) {
    const int count = static_cast<int>(Workbook().Sheets().Count());
    // The message counts from 0: asking for sheet 0 of 3 reports -1 with a range of 0 to 2.
    if (Value < 1 || Value > count) throw EEngineError(msg::SheetNumberInvalid(Value - 1, 0, count - 1));
    FActiveSheet = Value;
}

// The class of the section decides first, and the type byte of the sheet's option flags helps only
// with sheets that are not worksheets. Flags of 0x0200 give 0x0200 >> 8 = 2, a chart.
TSheetKind TXlsWorkbookFile::GetActiveSheetKind() {
    TSheet& section = ActiveSheetSection();
    const auto index = static_cast<std::size_t>(FActiveSheet - 1);
    const auto type = static_cast<std::uint8_t>(Workbook().Globals().GetSheetOptionFlags(index) >> 8);
    if (auto* sheet = dynamic_cast<TWorkSheet*>(&section)) {
        const TWsBoolRecord* wsBool = sheet->WsBool();
        // A dialog sheet is held as a worksheet too; only its WSBOOL bit tells them apart. Without
        // that record it counts as a plain worksheet.
        return wsBool && (wsBool->GetOptions() & kWsBoolDialog) != 0 ? TSheetKind::skDialog : TSheetKind::skWorksheet;
    }
    if (dynamic_cast<TChartSheet*>(&section) || type == kSheetTypeChart) return TSheetKind::skChart;
    return type == kSheetTypeMacro || type == kSheetTypeModule ? TSheetKind::skMacro : TSheetKind::skOther;
}

TSheetVisible TXlsWorkbookFile::GetActiveSheetVisible() {
    // Called for its checks alone: it throws for a bad FActiveSheet before the index is converted
    // to an unsigned type. The two name methods below do the same.
    ActiveSheetSection();
    return Workbook().Globals().GetSheetVisible(static_cast<std::size_t>(FActiveSheet - 1));
}

std::optional<TCellRange> TXlsWorkbookFile::GetUsedRange() {
    TCellRange range;
    if (!TWorkSheetValues(ActiveWorkSheet()).UsedRange(range.FirstRow, range.FirstCol, range.LastRow, range.LastCol))
        return std::nullopt;
    // UsedRange fills 0-based numbers, and TCellRange lists both rows before both columns. Cells
    // in B3 to D5 come back as rows 2 to 4 and columns 1 to 3 and are returned as {3, 5, 2, 4}.
    return TCellRange{range.FirstRow + 1, range.LastRow + 1, range.FirstCol + 1, range.LastCol + 1};
}

std::u16string TXlsWorkbookFile::GetActiveSheetName() {
    ActiveSheetSection();
    return Workbook().Globals().GetSheetName(static_cast<std::size_t>(FActiveSheet - 1));
}

void TXlsWorkbookFile::SetActiveSheetName(const std::u16string& Value) {
    ActiveSheetSection();
    Workbook().Globals().SetSheetName(static_cast<std::size_t>(FActiveSheet - 1), Value);
}

// Makes SheetNo the selected tab stored in the workbook. FActiveSheet stays as it is, so edits
// still go to the sheet chosen with SetActiveSheet.
void TXlsWorkbookFile::SelectSheet(int SheetNo) {
    TWorkbook& workbook = Workbook();
    const int count = static_cast<int>(workbook.Sheets().Count());
    if (SheetNo < 1 || SheetNo > count)
        throw EEngineError(msg::SheetNumberInvalid(SheetNo - 1, 0, count - 1));
    // All sheets are deselected first, so that exactly one is left selected and agrees with the
    // active sheet in the globals.
    for (int i = 0; i < count; ++i) workbook.Sheets().Items(static_cast<std::size_t>(i)).SetSelected(false);
    workbook.Globals().SetActiveSheet(SheetNo - 1);
    workbook.Sheets().Items(static_cast<std::size_t>(SheetNo - 1)).SetSelected(true);
}

// Sheet numbers are 1-based, and a CopyFrom below 1 means blank worksheets. Every call marks the
// workbook as modified.
void TXlsWorkbookFile::InsertAndCopySheets(int CopyFrom, int InsertBefore, int SheetCount) {
    // Called for its effect: the workbook must hold its blank sheet before InsertSheets is asked
    // for sheets without a source.
    if (CopyFrom < 1 && SheetCount > 0) BlankSheet();
    Workbook().InsertSheets(CopyFrom - 1, InsertBefore - 1, SheetCount);
    FIsFileModified = true;
}

void TXlsWorkbookFile::ClearSheet() {
    TWorkSheet* sheet = ActiveWorkSheet();
    if (!sheet) return;
    // The blank sheet serves as the model for the cleared one; BlankSheet() reads it from the
    // template if the workbook has none yet.
    sheet->ClearValues(BlankSheet());
    SelectSheet(FActiveSheet);
    FIsFileModified = true;
}

// Deletes aSheetCount sheets from the active one on. A count that reaches the number of sheets is
// refused wherever the active sheet stands, since a workbook must keep at least one.
void TXlsWorkbookFile::DeleteSheet(int aSheetCount) {
    TWorkbook& workbook = Workbook();
    if (aSheetCount >= SheetCount()) throw EEngineError(msg::NoVisibleSheets());
    ActiveSheetSection();
    if (aSheetCount <= 0) return;
    workbook.DeleteSheets(FActiveSheet - 1, aSheetCount);
    FIsFileModified = true;
    // The sheet after the deleted ones becomes active, or the last one when they were at the end;
    // a selected tab that no longer exists would make the next save fail.
    const int count = SheetCount();
    // With 5 sheets and sheet 4 active, deleting 2 leaves 3, so FActiveSheet drops from 4 to 3.
    if (FActiveSheet > count) FActiveSheet = count;
    // The selected tab is a 0-based index, so one equal to count is already past the end.
    if (workbook.Globals().GetActiveSheet() >= count) SelectSheet(FActiveSheet);
}

// ---- Saving ----

void TXlsWorkbookFile::SaveXls(TStream& aOut) {
    // Fetched before the frame is taken: from the next statement until the bytes come back
    // FOtherStreams is empty, and Workbook() would throw as if nothing were loaded.
    TWorkbook& workbook = Workbook();
    // The container only reads the frame: its bytes are lent to the stream, not copied, and come back
    // however the save ends.
    TMemoryStream frame(std::move(FOtherStreams));
    struct TGiveBack {
        TMemoryStream& Frame;
        std::vector<std::uint8_t>& Bytes;
        ~TGiveBack() { Bytes = Frame.TakeData(); }
    } giveBack{frame, FOtherStreams};
    // Declared after giveBack and therefore destroyed before it, so the frame still has its bytes
    // for as long as the container exists.
    ole2::TOle2File container(frame);
    container.PrepareForWrite(aOut, u"Workbook");
    try {
        workbook.SaveToStream(container.EntryStream(), FIsFileModified);
    } catch (...) {
        try {
            // The container is closed here even though the save failed; a second error from
            // closing must not replace the one being handled.
            container.Close();
        } catch (...) {
            // The first error is the one worth reporting.
        }
        throw;
    }
    // Outside the try block, so that a failure while finishing the container reaches the caller
    // and is not followed by a second Close.
    container.Close();
}

std::string TXlsWorkbookFile::DelimitedText(char16_t aSeparator) {
    // On a sheet that is no worksheet the source gets a null sheet and reports no used range.
    return WriteDelimitedText(TWorkSheetValues(ActiveWorkSheet()), aSeparator);
}

void TXlsWorkbookFile::WriteFormat(TStream& aOut, int aFormat) {
    // Indexed by the format number, with the xls format leaving before the lookup. A new
    // TSaveFormat value needs its separator here, in the same order, and a place in the loop of
    // Save.
    static constexpr char16_t kSeparators[] = {0, u',', u';', u'\t'};
    if (aFormat == static_cast<int>(TSaveFormat::sfXls)) {
        SaveXls(aOut);
        return;
    }
    const std::string text = DelimitedText(kSeparators[aFormat]);
    aOut.Write(text.data(), text.size());
}

// Writes each wanted format in turn. The target is DataStream if given, else the stream
// OnGetOutStream supplies, else a file whose name OnGetFileName may change. When several formats
// go to files, OnGetFileName has to give each its own name, since all start from FileName.
void TXlsWorkbookFile::Save(bool /*AutoClose*/, const std::filesystem::path& FileName,
                            const TOnGetFileNameEvent& OnGetFileName, const TOnGetOutStreamEvent& OnGetOutStream,
                            TStream* DataStream) {
    // Tested before any target is asked for, so a refused save writes nothing.
    if (Workbook().CellsNotKept()) throw EEngineError(msg::CellsNotKept());
    for (int format = 0; format <= static_cast<int>(TSaveFormat::sfTabDelimited); ++format) {
        // One bit per format: a mask of 5 (binary 101) wants formats 0 and 2, as 1u << 2 is 4.
        // Without a provider only format 0 is written.
        const bool wanted = FAdapter ? (FAdapter->GetSaveFormat() & (1u << format)) != 0 : format == 0;
        if (!wanted) continue;
        // Name and stream start afresh for each format, so what an event set for one does not
        // carry over to the next.
        std::filesystem::path name = FileName;
        TStream* out = DataStream;
        if (!out && OnGetOutStream) OnGetOutStream(*this, format, out);
        if (out) {
            WriteFormat(*out, format);
            continue;
        }
        if (OnGetFileName) OnGetFileName(*this, format, name);
        // Asked after OnGetFileName, because only then is the final name known. Formats written
        // earlier in the loop stay written when this throws.
        if (!FAllowOverwritingFiles && std::filesystem::exists(name))
            throw EEngineError(msg::CantWriteToFile(name));
        ReplaceFile(name, [&](TStream& aOut) { WriteFormat(aOut, format); });
    }
}

// ---- Cell values ----

TVariant TXlsWorkbookFile::GetCellValue(int aRow, int aCol) { return GetCellValueX(aRow, aCol).Value; }

TCellValue TXlsWorkbookFile::GetCellValueX(int aRow, int aCol) {
    TCellValue value;
    TWorkSheet* sheet = ActiveWorkSheet();
    // A sheet without cells of its own gives a default TCellValue, not an error.
    if (!sheet) return value;
    sheet->Cells().CellList().GetCellValue(aRow - 1, aCol - 1, nullptr, value);
    return value;
}

void TXlsWorkbookFile::SetCellValue(int aRow, int aCol, const TVariant& Value) {
    // XF -1 stands for no format given; SetCellValueX lets it past the index check and hands it on
    // to the cell list.
    SetCellValueX(aRow, aCol, TCellValue{Value, -1, false});
}

void TXlsWorkbookFile::SetCellValueX(int aRow, int aCol, const TCellValue& Value) {
    TWorkSheet* sheet = ActiveWorkSheet();
    if (!sheet) return;
    if (Value.XF >= 0) CheckFormatIndex(Value.XF, "XF");
    // The date system goes along because the serial number of a date depends on it: the 1900 and
    // 1904 systems lie 1462 days apart.
    sheet->Cells().CellList().SetCellValue(aRow - 1, aCol - 1, Workbook().Globals().GetIs1904(), nullptr, Value);
    FIsFileModified = true;
}

// Returns -1 both for a sheet of another kind and for a position without a cell; PresentFormat
// relies on the latter to look up the default.
int TXlsWorkbookFile::GetCellFormat(int aRow, int aCol) {
    TWorkSheet* sheet = ActiveWorkSheet();
    if (!sheet) return -1;
    TCellValue value;
    if (!sheet->Cells().CellList().GetCellValue(aRow - 1, aCol - 1, nullptr, value)) return -1;
    return value.XF;
}

void TXlsWorkbookFile::SetCellFormat(int aRow, int aCol, int Value) {
    TWorkSheet* sheet = ActiveWorkSheet();
    if (!sheet) return;
    // A negative index is refused here, unlike in SetCellValueX, since setting a format needs one.
    CheckFormatIndex(Value, "XF");
    sheet->Cells().CellList().SetFormat(aRow - 1, aCol - 1, Value);
}

// The XF a cell shows now; for an empty position the one it would get (its row's, its column's or
// the standard cell format), not the style XF 0, which would add a needless XF for every new cell.
int TXlsWorkbookFile::PresentFormat(int aRow, int aCol) {
    const int xf = GetCellFormat(aRow, aCol);
    if (xf >= 0) return xf;
    TWorkSheet* sheet = ActiveWorkSheet();
    return sheet ? sheet->Cells().CellList().DefaultXF(aRow - 1, aCol - 1) : 0;
}

// The common path of the SetCellString overloads: checks the position, converts the text and
// stores value and XF together. Fm is null when the caller gave no format. FmXF caches the XF of
// Fm, negative until it has been added, and is handed back so that further cells with the same
// format need no new lookup. It must belong to Fm, as the two are never compared.
void TXlsWorkbookFile::StoreConverted(int aRow, int aCol, std::u16string_view Text, const TCellFormat* Fm, int& FmXF,
                                      std::u16string_view DateFormat, std::u16string_view TimeFormat) {
    TWorkSheet* sheet = ActiveWorkSheet();
    if (!sheet) return;
    // Refused before any format is added, so that a bad position or a part of an array changes nothing.
    CheckRow(aRow - 1);
    CheckColumn(aCol - 1);
    TCellList& cells = sheet->Cells().CellList();
    cells.CheckCellsChange(aRow - 1, aCol - 1, aCol - 1);
    const auto store = [&](TVariant aValue, int aXF) {
        const bool is1904 = Workbook().Globals().GetIs1904();
        cells.SetCellValue(aRow - 1, aCol - 1, is1904, nullptr, TCellValue{std::move(aValue), aXF, false});
        FIsFileModified = true;
    };
    // Adds Fm on first use only, so a text that ends up with another format leaves no unused XF
    // behind. It dereferences Fm and may be called only when Fm is not null.
    const auto formatXF = [&] {
        if (FmXF < 0) FmXF = AddFormat(*Fm);
        return FmXF;
    };

    // Nearly every cell of an exported square is a plain integer with the caller's format.
    double integer = 0;
    // A shortcut past ConvertCellText and TVariant. It needs Fm, because without one the XF has to
    // come from the cell's present format.
    if (Fm && ReadPlainInteger(Text, integer)) {
        cells.SetNumber(aRow - 1, aCol - 1, integer, static_cast<std::uint16_t>(formatXF()));
        FIsFileModified = true;
        return;
    }

    // The locale settings are read for every text, so a change to them applies from the next cell
    // on.
    const TCellTextValue converted = ConvertCellText(Text, DateFormat, TimeFormat, GetLocaleSettings());
    switch (converted.Kind) {
        case TCellTextKind::Number:
        case TCellTextKind::DateTime: {
            TVariant value = converted.Kind == TCellTextKind::Number ? TVariant(converted.Number)
                                                                     : TVariant::Date(converted.Number);
            int xf = 0;
            // The text brought no number format of its own, so Fm applies unchanged and its cached
            // XF can be used.
            if (Fm && !converted.NumberFormat) {
                xf = formatXF();
            } else {
                // Starts from the caller's format, or else from the one the cell shows now, and
                // replaces only the number format when the text brought one. Fonts, borders and
                // fill survive. The result goes to xf and not to FmXF, which must keep standing
                // for Fm alone.
                TCellFormat format = Fm ? *Fm : GetFormatList(PresentFormat(aRow, aCol));
                if (converted.NumberFormat) format.Format = *converted.NumberFormat;
                xf = AddFormat(format);
            }
            store(std::move(value), xf);
            break;
        }
        case TCellTextKind::Boolean:
        case TCellTextKind::Text: {
            TVariant value = converted.Kind == TCellTextKind::Boolean ? TVariant(converted.Boolean)
                                                                      : TVariant(std::u16string(Text));
            // Text and booleans bring no number format. Without Fm, -1 is passed, which names no
            // XF.
            store(std::move(value), Fm ? formatXF() : -1);
            break;
        }
    }
}

void TXlsWorkbookFile::SetCellString(int aRow, int aCol, std::u16string_view Text, const TCellFormat& Fm,
                                     std::u16string_view DateFormat, std::u16string_view TimeFormat) {
    // This overload keeps no cache: the XF found for Fm is dropped when the call ends, so every
    // call may look the format up again.
    int xf = -1;
    StoreConverted(aRow, aCol, Text, &Fm, xf, DateFormat, TimeFormat);
}

void TXlsWorkbookFile::SetCellString(int aRow, int aCol, std::u16string_view Text, const TCellFormat& Fm, int& FmXF,
                                     std::u16string_view DateFormat, std::u16string_view TimeFormat) {
    // A negative FmXF means not added yet and is let through; any other value comes from the
    // caller and must be an index of the format list before it is stored in a cell.
    if (FmXF >= 0) CheckFormatIndex(FmXF, "XF");
    StoreConverted(aRow, aCol, Text, &Fm, FmXF, DateFormat, TimeFormat);
}

// Puts Texts into one row from aFirstCol on. Runs of plain integers are stored together and
// anything else singly: "1", "2", "x", "3" becomes SetNumbers with two values, StoreConverted for
// "x", and SetNumbers with one.
void TXlsWorkbookFile::SetCellStrings(int aRow, int aFirstCol, std::span<const std::u16string_view> Texts,
                                      const TCellFormat& Fm, int& FmXF, std::u16string_view DateFormat,
                                      std::u16string_view TimeFormat) {
    TWorkSheet* sheet = ActiveWorkSheet();
    if (!sheet) return;
    if (FmXF >= 0) CheckFormatIndex(FmXF, "XF");
    // Refused before any cell is written, so that a row running past the last column, or over a part of
    // an array, changes nothing.
    TCellList& cells = sheet->Cells().CellList();
    if (!Texts.empty()) {
        CheckRow(aRow - 1);
        CheckColumn(aFirstCol - 1);
        // The last column is computed as long long and checked before the next line narrows it to
        // int. With aFirstCol 3 and 4 texts, the 0-based columns checked are 2 and 3 - 1 + 4 - 1 =
        // 5.
        CheckColumn(aFirstCol - 1 + static_cast<long long>(Texts.size()) - 1);
        cells.CheckCellsChange(aRow - 1, aFirstCol - 1, aFirstCol - 1 + static_cast<int>(Texts.size()) - 1);
    }
    // A run of plain integers goes to the sheet in one step; any other text as SetCellString puts it.
    std::array<double, kMaxCol + 1> numbers;
    // The array has room for a whole row and is not initialised; only its first count entries,
    // filled in the loop below, are ever read.
    std::size_t i = 0;
    while (i < Texts.size()) {
        const long long col = aFirstCol + static_cast<long long>(i);
        CheckRow(aRow - 1);
        CheckColumn(col - 1);
        std::size_t count = 0;
        // The size test must stand before ReadPlainInteger, which writes into numbers[count]. The
        // text that ends the run is not counted, so it is looked at again in the next round.
        while (i + count < Texts.size() && count < numbers.size() && ReadPlainInteger(Texts[i + count], numbers[count]))
            ++count;
        if (count == 0) {
            StoreConverted(aRow, static_cast<int>(col), Texts[i], &Fm, FmXF, DateFormat, TimeFormat);
            ++i;
            continue;
        }
        // Added only when a run needs it, and then shared by the remaining texts through FmXF.
        if (FmXF < 0) FmXF = AddFormat(Fm);
        cells.SetNumbers(aRow - 1, static_cast<int>(col - 1), std::span<const double>(numbers.data(), count),
                         static_cast<std::uint16_t>(FmXF));
        FIsFileModified = true;
        i += count;
    }
}

void TXlsWorkbookFile::SetCellString(int aRow, int aCol, std::u16string_view Text, std::u16string_view DateFormat,
                                     std::u16string_view TimeFormat) {
    // Only fills the parameter: with a null Fm, StoreConverted never adds a format through it.
    int xf = -1;
    StoreConverted(aRow, aCol, Text, nullptr, xf, DateFormat, TimeFormat);
}

// ---- Formats, fonts and palette ----

// New entries never take an index that a record of the workbook points to past its list (TWorkbook).
int TXlsWorkbookFile::AddFormat(const TCellFormat& Fmt) { return static_cast<int>(Workbook().AddFormat(Fmt)); }

int TXlsWorkbookFile::AddFont(const TCellFont& Fmt) { return Workbook().AddFont(Fmt); }

// The check for writes: aIndex must name an entry the list has now. aProperty only tells the error
// message which argument was wrong.
void TXlsWorkbookFile::CheckFormatIndex(int aIndex, std::string_view aProperty) {
    const int count = FormatListCount();
    if (aIndex < 0 || aIndex >= count) throw EEngineError(msg::IndexOutOfRange(aIndex, aProperty, 0, count - 1));
}

void TXlsWorkbookFile::CheckFontIndex(int aIndex) {
    const int count = FontListCount();
    if (aIndex < 0 || aIndex >= count) throw EEngineError(msg::IndexOutOfRange(aIndex, "FontList", 0, count - 1));
}

// Any index a cell, row or column can hold reads: one past the list, as a file may hold, reads as XF 0
// does (the list's stand-in), the same for the date flag of every read of cells. A write takes only an
// index of the list, so that no edit makes an index dangle.
TCellFormat TXlsWorkbookFile::GetFormatList(int index) {
    const TWorkbook& workbook = Workbook();
    // The upper limit is the largest index a record can hold, not the length of the list, so this
    // accepts more than CheckFormatIndex does.
    if (index < 0 || static_cast<std::size_t>(index) > kMaxXFIndex)
        throw EEngineError(msg::IndexOutOfRange(index, "FormatList", 0, static_cast<long long>(kMaxXFIndex)));
    return workbook.Globals().GetFormatList(static_cast<std::size_t>(index));
}

TDateTimeKind TXlsWorkbookFile::GetFormatListDateTimeKind(int index) {
    const TWorkbook& workbook = Workbook();
    // Takes the same range as GetFormatList, so an index that can be read as a format can also be
    // asked for its date kind.
    if (index < 0 || static_cast<std::size_t>(index) > kMaxXFIndex)
        throw EEngineError(msg::IndexOutOfRange(index, "FormatList", 0, static_cast<long long>(kMaxXFIndex)));
    return workbook.Globals().GetDateTimeKind(static_cast<std::size_t>(index));
}

void TXlsWorkbookFile::SetFormatList(int index, const TCellFormat& Value) {
    CheckFormatIndex(index, "FormatList");
    Workbook().SetFormatList(static_cast<std::size_t>(index), Value);
}

int TXlsWorkbookFile::FormatListCount() { return static_cast<int>(Workbook().Globals().GetXF().Count()); }

TCellFont TXlsWorkbookFile::GetFontList(int index) {
    CheckFontIndex(index);
    return Workbook().Globals().GetFonts().GetFont(static_cast<std::size_t>(index));
}

void TXlsWorkbookFile::SetFontList(int index, const TCellFont& Value) {
    CheckFontIndex(index);
    Workbook().Globals().GetFonts().SetFont(static_cast<std::size_t>(index), Value);
}

// BIFF numbers fonts without using index 4, so the highest index is one more than the records
// suggest: 5 records give a count of 6 and indexes 0 to 5.
int TXlsWorkbookFile::FontListCount() { return static_cast<int>(Workbook().Globals().GetFonts().Count()) + 1; }

namespace {

// One refusal for reads and writes, whether the workbook has a palette of its own or not.
void CheckPaletteIndex(int aIndex) {
    // Callers count colours from 1 while the message counts from 0: index 60 is reported as 59.
    if (aIndex < kFirstPaletteIndex || aIndex > kLastPaletteIndex)
        throw EEngineError(msg::IndexOutOfRange(aIndex - 1, "Palette index", 0, kPaletteColorCount - 1));
}

}  // namespace

std::uint32_t TXlsWorkbookFile::GetColorPalette(int Index) {
    CheckPaletteIndex(Index);
    return Workbook().Globals().GetColorPalette(Index - 1);
}

void TXlsWorkbookFile::SetColorPalette(int Index, std::uint32_t Value) {
    CheckPaletteIndex(Index);
    Workbook().Globals().SetColorPalette(Index - 1, Value);
}

// Entry i of the result tells whether palette index i is used. Every format in the list counts,
// whether or not a cell refers to it, and colours outside the palette are ignored.
std::array<bool, 57> TXlsWorkbookFile::GetUsedPaletteColors() {
    std::array<bool, 57> used{};
    const auto use = [&used](std::int32_t aIndex) {
        if (aIndex >= 0 && aIndex <= kLastPaletteIndex) used[static_cast<std::size_t>(aIndex)] = true;
    };
    // A drawn border without a colour index of its own counts as using colour 1.
    const auto useBorder = [&use](std::int32_t aIndex) { use(aIndex <= 0 ? 1 : aIndex); };
    const int count = FormatListCount();
    for (int i = 0; i < count; ++i) {
        const TCellFormat format = GetFormatList(i);
        const TCellBorders& borders = format.Borders;
        for (const TCellBorder* border : {&borders.Left, &borders.Right, &borders.Top, &borders.Bottom, &borders.Diagonal})
            if (border->Style != TBorderStyle::bs_None) useBorder(border->ColorIndex);
        // Patterns are numbered from 1 here. Pattern 1 becomes 0, no fill, and uses no colour;
        // pattern 2 becomes 1 and uses the foreground only; the others use both colours.
        const int pattern = format.FillPattern.Pattern - 1;
        if (pattern != 0) use(format.FillPattern.FgColorIndex);
        if (pattern != 0 && pattern != 1) use(format.FillPattern.BgColorIndex);
        use(format.Font.ColorIndex);
    }
    return used;
}

int TXlsWorkbookFile::GetColumnFormat(int aColumn) {
    TWorkSheet* sheet = ActiveWorkSheet();
    if (!sheet) return -1;
    const TColInfo* info = FindColumn(sheet->Columns(), aColumn - 1);
    // -1 means the column has no information record and thus no format of its own. Columns out of
    // range give the same answer.
    return info ? info->XF : -1;
}

int TXlsWorkbookFile::GetRowFormat(int aRow) {
    TWorkSheet* sheet = ActiveWorkSheet();
    // A sheet of another kind gives 0, whereas a row without a format of its own gives -1.
    if (!sheet) return 0;
    if (aRow < 1) return -1;
    const TRowRecord* row = sheet->Cells().RowList().Row(static_cast<std::size_t>(aRow - 1));
    return row && row->HasFormat() ? row->GetXF() : -1;
}

// ---- Sizes ----

int TXlsWorkbookFile::GetColumnWidth(int aCol) {
    TWorkSheet* sheet = ActiveWorkSheet();
    if (!sheet) return 0;
    const TColInfo* info = FindColumn(sheet->Columns(), aCol - 1);
    // A column without a record has the sheet's default width. A hidden column still reports its
    // stored width here; GetColumnWidthHiddenIsZero gives 0 for it.
    return info ? info->Width : sheet->GetDefColWidth();
}

int TXlsWorkbookFile::GetColumnWidthHiddenIsZero(int aCol) {
    TWorkSheet* sheet = ActiveWorkSheet();
    if (!sheet) return 0;
    const TColInfo* info = FindColumn(sheet->Columns(), aCol - 1);
    if (info && (info->Options & kColHiddenBit)) return 0;
    return info ? info->Width : sheet->GetDefColWidth();
}

void TXlsWorkbookFile::SetColumnWidth(int aCol, int Value) {
    TWorkSheet* sheet = ActiveWorkSheet();
    if (!sheet) return;
    CheckColumn(aCol - 1);
    // The default width passed here lasts only until the next line, which stores Value cut to 16
    // bits; callers should keep it within 0 to 65535.
    TColInfo& info = AddColumn(sheet->Columns(), aCol - 1, sheet->GetDefColWidth());
    info.Width = static_cast<std::uint16_t>(Value);
}

bool TXlsWorkbookFile::GetColumnHidden(int aCol) {
    TWorkSheet* sheet = ActiveWorkSheet();
    // A column out of range is simply not hidden; reading does not throw, while SetColumnHidden
    // does.
    if (!sheet || aCol < 1 || aCol > kMaxCol + 1) return false;
    const TColInfo* info = FindColumn(sheet->Columns(), aCol - 1);
    return info && (info->Options & kColHiddenBit);
}

void TXlsWorkbookFile::SetColumnHidden(int aCol, bool Value) {
    TWorkSheet* sheet = ActiveWorkSheet();
    if (!sheet) return;
    CheckColumn(aCol - 1);
    TColInfoList& columns = sheet->Columns();
    if (Value) {
        // Hiding may have to create the column's record. The width is kept beside the hidden bit,
        // so showing the column again brings it back.
        AddColumn(columns, aCol - 1, sheet->GetDefColWidth()).Options |= kColHiddenBit;
    } else if (TColInfo* info = FindColumn(columns, aCol - 1)) {
        // A column can also be invisible through a width of 0. Clearing the bit alone would leave
        // it so, hence the default width. A column without a record is already visible and gets
        // none.
        if (info->Width == 0) info->Width = static_cast<std::uint16_t>(sheet->GetDefColWidth());
        info->Options &= static_cast<std::uint16_t>(~kColHiddenBit);
    }
}

int TXlsWorkbookFile::GetRowHeight(int aRow) {
    TWorkSheet* sheet = ActiveWorkSheet();
    if (!sheet) return 0;
    // Tested before the cast, since row 0 would otherwise become a huge unsigned index.
    if (aRow < 1) return sheet->GetDefRowHeight();
    return sheet->Cells().RowList().GetRowHeight(static_cast<std::size_t>(aRow - 1), sheet->GetDefRowHeight());
}

int TXlsWorkbookFile::GetRowHeightHiddenIsZero(int aRow) {
    return GetRowHidden(aRow) ? 0 : GetRowHeight(aRow);
}

void TXlsWorkbookFile::SetRowHeight(int aRow, int Value) {
    TWorkSheet* sheet = ActiveWorkSheet();
    if (!sheet) return;
    // Must come before the casts to 16 bits: row 65537 would turn into index 65536, which wraps to
    // 0 and would change the first row.
    CheckRow(aRow - 1);
    sheet->Cells().RowList().SetRowHeight(static_cast<std::uint16_t>(aRow - 1), static_cast<std::uint16_t>(Value));
}

bool TXlsWorkbookFile::GetRowHidden(int aRow) {
    TWorkSheet* sheet = ActiveWorkSheet();
    if (!sheet || aRow < 1) return false;
    const TRowRecord* row = sheet->Cells().RowList().Row(static_cast<std::size_t>(aRow - 1));
    // A row without a record is visible.
    return row && (row->GetOptions() & TRowRecord::kHiddenBit);
}

void TXlsWorkbookFile::SetRowHidden(int aRow, bool Value) {
    TWorkSheet* sheet = ActiveWorkSheet();
    if (!sheet) return;
    CheckRow(aRow - 1);
    // Gets the row's record or makes one, so even showing a row that had none leaves a record
    // behind.
    TRowRecord& row = sheet->Cells().RowList().AddRow(static_cast<std::uint16_t>(aRow - 1));
    const std::uint8_t options = row.GetOptions();
    // Only the hidden bit changes; the outline level and the other options share this byte and
    // must survive.
    row.SetOptions(static_cast<std::uint8_t>(Value ? options | TRowRecord::kHiddenBit
                                                   : options & ~TRowRecord::kHiddenBit));
}

bool TXlsWorkbookFile::GetAutoRowHeight(int Row) {
    TWorkSheet* sheet = ActiveWorkSheet();
    // Where there is no row to ask, the height counts as automatic.
    if (!sheet || Row < 1) return true;
    return sheet->Cells().RowList().IsAutoRowHeight(static_cast<std::size_t>(Row - 1));
}

void TXlsWorkbookFile::SetAutoRowHeight(int Row, bool Value) {
    TWorkSheet* sheet = ActiveWorkSheet();
    if (!sheet) return;
    CheckRow(Row - 1);
    sheet->Cells().RowList().SetAutoRowHeight(static_cast<std::size_t>(Row - 1), Value);
}

int TXlsWorkbookFile::GetDefaultColWidth() {
    TWorkSheet* sheet = ActiveWorkSheet();
    // The fallbacks here and in GetDefaultRowHeight serve sheets that are not worksheets.
    return sheet ? sheet->GetDefColWidth() : 10;
}

int TXlsWorkbookFile::GetDefaultRowHeight() {
    TWorkSheet* sheet = ActiveWorkSheet();
    return sheet ? sheet->GetDefRowHeight() : TWorkSheet::kStandardRowHeight;
}

// ---- Page, view and outline ----

bool TXlsWorkbookFile::GetShowGridLines() {
    TWorkSheet* sheet = ActiveWorkSheet();
    return sheet ? sheet->GetShowGridLines() : true;
}

void TXlsWorkbookFile::SetShowGridLines(bool Value) {
    if (TWorkSheet* sheet = ActiveWorkSheet()) sheet->SetShowGridLines(Value);
}

// Reading works on any kind of sheet, while SetSheetZoom changes worksheets only.
int TXlsWorkbookFile::GetSheetZoom() { return ActiveSheetSection().GetSheetZoom(); }

void TXlsWorkbookFile::SetSheetZoom(int Value) {
    if (TWorkSheet* sheet = ActiveWorkSheet()) sheet->SetSheetZoom(Value);
}

int TXlsWorkbookFile::GetPrintScale() {
    TWorkSheet* sheet = ActiveWorkSheet();
    const TSetupRecord* setup = sheet ? sheet->Setup() : nullptr;
    // With this bit set the record's scale is not valid, so 100 percent is reported, as for a
    // sheet without the record.
    if (!setup || (setup->GetOptions() & TSetupRecord::kNoPrinterSettings)) return 100;
    return setup->GetScale();
}

void TXlsWorkbookFile::SetPrintScale(int Value) {
    TWorkSheet* sheet = ActiveWorkSheet();
    if (!sheet) return;
    // The range is the one the 16-bit field can hold; it does not mean that every value in it is a
    // sensible scale.
    if (Value < 0 || Value > 0xFFFF)
        throw EEngineError(msg::IndexOutOfRange(Value, "PrintScale", 0, 0xFFFF));
    if (TSetupRecord* setup = sheet->Setup()) {
        setup->SetScale(static_cast<std::uint16_t>(Value));
        // Clearing the bit makes the new scale count, or GetPrintScale would go on returning 100.
        // The mask 0x00FF also clears the high byte: options of 0x0102 keep at most 0x02.
        setup->SetOptions(static_cast<std::uint16_t>(setup->GetOptions() & 0x00FF & ~TSetupRecord::kNoPrinterSettings));
    }
}

std::uint8_t TXlsWorkbookFile::GetPrintOptions() {
    TWorkSheet* sheet = ActiveWorkSheet();
    const TSetupRecord* setup = sheet ? sheet->Setup() : nullptr;
    // Only the low byte of the options is given out, and 0 when there is no record.
    return setup ? static_cast<std::uint8_t>(setup->GetOptions() & 0xFF) : 0;
}

void TXlsWorkbookFile::SetPrintOptions(std::uint8_t Value) {
    TWorkSheet* sheet = ActiveWorkSheet();
    // Stores Value as the whole option word, so the high byte becomes 0.
    if (TSetupRecord* setup = sheet ? sheet->Setup() : nullptr) setup->SetOptions(Value);
}

namespace {

bool WsBoolFlag(TWorkSheet* aSheet, std::uint16_t aFlag, bool aDefault) {
    const TWsBoolRecord* wsBool = aSheet ? aSheet->WsBool() : nullptr;
    // aDefault answers for a sheet of another kind and for a worksheet without a WSBOOL record.
    return wsBool ? (wsBool->GetOptions() & aFlag) != 0 : aDefault;
}

void SetWsBoolFlag(TWorkSheet* aSheet, std::uint16_t aFlag, bool aOn) {
    TWsBoolRecord* wsBool = aSheet ? aSheet->WsBool() : nullptr;
    // No record is created for a flag: without one the setting is silently dropped.
    if (!wsBool) return;
    const std::uint16_t options = wsBool->GetOptions();
    wsBool->SetOptions(static_cast<std::uint16_t>(aOn ? options | aFlag : options & ~aFlag));
}

}  // namespace

bool TXlsWorkbookFile::GetOutlineSummaryColsRightOfDetail() {
    // Without a record, summaries are taken to lie right of and below their detail, and automatic
    // styles to be off.
    return WsBoolFlag(ActiveWorkSheet(), kWsBoolColsRight, true);
}
bool TXlsWorkbookFile::GetOutlineSummaryRowsBelowDetail() { return WsBoolFlag(ActiveWorkSheet(), kWsBoolRowsBelow, true); }
bool TXlsWorkbookFile::GetOutlineAutomaticStyles() {
    return WsBoolFlag(ActiveWorkSheet(), kWsBoolAutomaticStyles, false);
}
void TXlsWorkbookFile::SetOutlineSummaryColsRightOfDetail(bool Value) {
    SetWsBoolFlag(ActiveWorkSheet(), kWsBoolColsRight, Value);
}
void TXlsWorkbookFile::SetOutlineSummaryRowsBelowDetail(bool Value) {
    SetWsBoolFlag(ActiveWorkSheet(), kWsBoolRowsBelow, Value);
}
void TXlsWorkbookFile::SetOutlineAutomaticStyles(bool Value) {
    SetWsBoolFlag(ActiveWorkSheet(), kWsBoolAutomaticStyles, Value);
}

int TXlsWorkbookFile::GetRowOutlineLevel(int aRow) {
    TWorkSheet* sheet = ActiveWorkSheet();
    if (!sheet || aRow < 1) return 0;
    const TRowRecord* row = sheet->Cells().RowList().Row(static_cast<std::size_t>(aRow - 1));
    return row ? row->GetOutlineLevel() : 0;
}

void TXlsWorkbookFile::SetRowOutlineLevel(int FirstRow, int LastRow, int Value) {
    TWorkSheet* sheet = ActiveWorkSheet();
    // A reversed range is ignored before its ends are checked, so it never throws.
    if (!sheet || LastRow < FirstRow) return;
    CheckRow(FirstRow - 1);
    CheckRow(LastRow - 1);
    for (int r = FirstRow - 1; r <= LastRow - 1; ++r) {
        TRowRecord& row = sheet->Cells().RowList().AddRow(static_cast<std::uint16_t>(r));
        // Only the low three bits are replaced: options 0x23 with Value 2 become 0x20 | 2 = 0x22.
        // Values above 7 are masked, so 9 is stored as 1.
        row.SetOptions(static_cast<std::uint8_t>((row.GetOptions() & ~kRowOutlineMask) | (Value & kRowOutlineMask)));
    }
    // The GUTS record describes the outline gutters, which depend on the levels just changed, so
    // it is marked for recalculation.
    if (TGutsRecord* guts = sheet->Guts()) guts->SetRecalc(true);
}

int TXlsWorkbookFile::GetColOutlineLevel(int aCol) {
    TWorkSheet* sheet = ActiveWorkSheet();
    if (!sheet) return 0;
    const TColInfo* info = FindColumn(sheet->Columns(), aCol - 1);
    // The mask removes the hidden bit and other options before the shift: 0x0301 gives 0x0300 >> 8
    // = 3.
    return info ? (info->Options & kColOutlineMask) >> kColOutlineShift : 0;
}

void TXlsWorkbookFile::SetColOutlineLevel(int FirstCol, int LastCol, int Level) {
    TWorkSheet* sheet = ActiveWorkSheet();
    if (!sheet || LastCol < FirstCol) return;
    CheckColumn(FirstCol - 1);
    CheckColumn(LastCol - 1);
    for (int c = FirstCol - 1; c <= LastCol - 1; ++c) {
        // Each column in the range gets a record if it has none, with the default width, so that
        // its look does not change.
        TColInfo& info = AddColumn(sheet->Columns(), c, sheet->GetDefColWidth());
        // Level 2 on options 0x0101 gives 0x0001 | 0x0200 = 0x0201; the hidden bit stays.
        info.Options = static_cast<std::uint16_t>((info.Options & ~kColOutlineMask) |
                                                  ((Level & 7) << kColOutlineShift));
    }
    if (TGutsRecord* guts = sheet->Guts()) guts->SetRecalc(true);
}

// ---- Merged cells and workbook options ----

void TXlsWorkbookFile::MergeCells(int FirstRow, int FirstCol, int LastRow, int LastCol) {
    TWorkSheet* sheet = ActiveWorkSheet();
    if (!sheet) return;
    // The sheet would leave a range outside it unmerged without a word.
    for (int row : {FirstRow, LastRow}) CheckRow(row - 1);
    for (int col : {FirstCol, LastCol}) CheckColumn(col - 1);
    sheet->MergeCells(FirstRow - 1, FirstCol - 1, LastRow - 1, LastCol - 1);
}

TMergedRange TXlsWorkbookFile::GetCellMergedBounds(int aRow, int aCol) {
    TWorkSheet* sheet = ActiveWorkSheet();
    // On a sheet of another kind the cell is its own range, in the caller's 1-based numbers.
    if (!sheet) return TMergedRange{aRow, aRow, aCol, aCol};
    TMergedRange range = sheet->CellMergedBounds(aRow - 1, aCol - 1);
    // TMergedRange lists both rows first and then both columns, unlike the arguments of
    // MergeCells.
    return TMergedRange{range.FirstRow + 1, range.LastRow + 1, range.FirstCol + 1, range.LastCol + 1};
}

// True when the workbook counts its dates from 1904 instead of 1900; the methods that store cells
// pass the same flag on.
bool TXlsWorkbookFile::GetOptions1904Dates() { return Workbook().Globals().GetIs1904(); }

}  // namespace kalo::xls
