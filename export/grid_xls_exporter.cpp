/*
 * Exports one grid, or a whole book of grids, into a workbook that is then saved to a stream. The
 * file form of ExportXls settles what happens to an existing file and passes ExportInto to
 * ReplaceFile as the writer; the stream form calls ExportInto directly. ExportInto connects a
 * workbook object, lets PrepareSheet choose or create the target sheet, fills it through
 * ExportSheets and saves. PrepareSheet must run first, because it leaves the target sheet active
 * and sets FSheetStartsEmpty, which ExportSheet hands on to TSheetExport with the sheet counters.
 */
#include "export/grid_xls_exporter.h"

#include <memory>
#include <system_error>

#include "kalo/engine_error.h"
#include "base/engine_messages.h"
#include "base/file_replace.h"
#include "export/sheet_export.h"
#include "kalo/utf_text.h"
#include "kalo/xls_provider.h"
#include "kalo/xls_workbook_file.h"

namespace kalo::gridexport {

namespace {

// Upper case for comparing sheet names: ASCII and Latin-1 letters.
std::u16string UpperName(std::u16string_view name) {
    std::u16string upper(name);
    for (auto& c : upper) {
        // Lower case lies 0x20 above upper case in both ranges, so 0xE9 becomes 0xC9. 0xF7 is the
        // division sign, not a letter, and 0xFF has its capital outside Latin-1, at 0x178.
        if ((c >= u'a' && c <= u'z') || (c >= 0xE0 && c <= 0xFE && c != 0xF7)) c = static_cast<char16_t>(c - 0x20);
        else if (c == 0xFF) c = 0x178;
    }
    return upper;
}

std::u16string PathText(const std::filesystem::path& path) {
    const auto utf8 = path.u8string();
    return Utf8ToUtf16(std::string_view(reinterpret_cast<const char*>(utf8.data()), utf8.size()));
}

// Sheet 2 gives "_xx_@2__2"; the number keeps the names distinct within one workbook.
std::u16string ProvisionalSheetName(int sheet) {
    const std::string digits = std::to_string(sheet);
    const std::u16string number(digits.begin(), digits.end());
    return u"_xx_@" + number + u"__" + number;
}

}  // namespace

// Grid and book exclude each other: setting one drops the other, while setting null clears only
// its own pointer. Neither is owned here by a smart pointer, so the caller's object must still
// exist when an export runs.
void TGridXlsExporter::SetGrid(TCellGrid* grid) {
    FGrid = grid;
    if (grid) FGridBook = nullptr;
}

void TGridXlsExporter::SetGridBook(TGridBook* book) {
    FGridBook = book;
    if (book) FGrid = nullptr;
}

void TGridXlsExporter::PrepareSheet(xls::TWorkbookFile& workbook, const std::filesystem::path* fileName,
                                    const std::u16string& sheetName, int sheetPos, TInsertMode insertMode,
                                    bool severalSheets) {
    // Holds for a new, inserted or cleared sheet; only writing over the cells of a sheet that was
    // found turns it off.
    FSheetStartsEmpty = true;
    if (severalSheets) {
        workbook.NewFile(FGridBook->SheetCount());
        // unique names first, so that the book's names can be given in any order afterwards
        for (int sheet = 1; sheet <= workbook.SheetCount(); ++sheet) {
            workbook.SetActiveSheet(sheet);
            workbook.SetActiveSheetName(ProvisionalSheetName(sheet));
        }
        // Returns before the file name is looked at, so a whole book goes into a new workbook even
        // when the target file exists.
        return;
    }
    std::error_code error;
    if (fileName == nullptr || !std::filesystem::exists(*fileName, error)) {
        workbook.NewFile(1);
        return;
    }

    workbook.OpenFile(*fileName);
    // Names are compared without case, so "Data" finds a sheet called "DATA", and the search stops
    // at the first match.
    const std::u16string wanted = UpperName(sheetName);
    int found = 0;
    for (int sheet = 1; sheet <= workbook.SheetCount() && found == 0; ++sheet) {
        workbook.SetActiveSheet(sheet);
        if (UpperName(workbook.GetActiveSheetName()) == wanted) found = sheet;
    }
    if (found == 0) {
        const int count = workbook.SheetCount();
        // With three sheets, a sheetPos of 2 puts the new sheet second, while -1, 0 or 9 puts it
        // at position 4, after the last.
        const int position = sheetPos > 0 && sheetPos <= count ? sheetPos : count + 1;
        workbook.InsertAndCopySheets(-1, position, 1);
        workbook.SetActiveSheet(position);
        return;
    }

    workbook.SetActiveSheet(found);
    if (insertMode == TInsertMode::im_Clear) workbook.ClearSheet();
    else FSheetStartsEmpty = false;
}

void TGridXlsExporter::ExportSheet(xls::TWorkbookFile& workbook, TCellGrid& grid) {
    if (OnSheetStart) OnSheetStart(*this, grid, FSheetNum, FSheetTot);
    const TSheetExportSettings settings{.Options = FOptions,
                                        .GridStartRow = FGridStartRow,
                                        .GridStartCol = FGridStartCol,
                                        .XlsStartRow = FXlsStartRow,
                                        .XlsStartCol = FXlsStartCol,
                                        .DateFormat = FDateFormat,
                                        .TimeFormat = FTimeFormat,
                                        .ReleaseRows = FReleaseRows,
                                        .SheetStartsEmpty = FSheetStartsEmpty,
                                        .SheetNum = FSheetNum,
                                        .SheetTot = FSheetTot};
    TSheetExport(*this, settings, grid, workbook).Run();
    if (OnSheetDone) OnSheetDone(*this, grid, FSheetNum, FSheetTot);
}

void TGridXlsExporter::ExportSheets(xls::TWorkbookFile& workbook, TCellGrid& grid, bool severalSheets) {
    if (!severalSheets) {
        FSheetNum = 1;
        FSheetTot = 1;
        ExportSheet(workbook, grid);
        return;
    }
    // `grid` goes unused from here on, as each sheet supplies its own. The book's active sheet
    // follows the loop, so handlers that ask the book see the sheet being exported, and it is put
    // back on success and on failure alike. The remembered index is valid because ExportedGrid has
    // already refused a book without an active sheet.
    FSheetTot = FGridBook->SheetCount();
    const int remembered = FGridBook->GetActiveSheet();
    try {
        for (int i = 0; i < FSheetTot; ++i) {
            FSheetNum = i + 1;
            // Workbook sheets count from 1 and book sheets from 0.
            workbook.SetActiveSheet(i + 1);
            FGridBook->SetActiveSheet(i);
            ExportSheet(workbook, FGridBook->Grid(i));
            workbook.SetActiveSheetName(FGridBook->GetSheetName(i));
        }
    } catch (...) {
        FGridBook->SetActiveSheet(remembered);
        throw;
    }
    FGridBook->SetActiveSheet(remembered);
}

TCellGrid& TGridXlsExporter::ExportedGrid() const {
    // A book takes precedence; an empty one has no active grid and raises the same error as having
    // no grid at all.
    TCellGrid* grid = FGridBook ? FGridBook->ActiveGrid() : FGrid;
    if (!grid) throw EEngineError(msg::NoGridAssigned());
    return *grid;
}

void TGridXlsExporter::ExportInto(const std::filesystem::path* fileName, TStream& out,
                                  const std::u16string& sheetName, int sheetPos, int selectSheet,
                                  TInsertMode insertMode) {
    TCellGrid& grid = ExportedGrid();
    // A sheet name or an explicit position asks for a single sheet, and then only the book's
    // active grid is exported.
    const bool severalSheets = FGridBook && sheetName.empty() && sheetPos == -1;
    // Without a provider the file object saves the workbook; with one, the formats the provider names.
    xls::TXlsProvider textFormat;
    textFormat.SetSaveFormat(xls::SaveFormatBit(FSaveFormat));
    auto workbook =
        std::make_unique<xls::TXlsWorkbookFile>(FSaveFormat == xls::TSaveFormat::sfXls ? nullptr : &textFormat);
    // Each step has its own try block, so Disconnect runs even when CloseFile throws. Nothing may
    // escape either one, since that would replace the export error being rethrown below.
    const auto release = [&workbook] {
        try {
            workbook->CloseFile();
        } catch (...) {
        }
        try {
            workbook->Disconnect();
        } catch (...) {
        }
        workbook.reset();
    };
    try {
        workbook->Connect();
        PrepareSheet(*workbook, fileName, sheetName, sheetPos, insertMode, severalSheets);
        ExportSheets(*workbook, grid, severalSheets);
        // Also gives a sheet that was found the caller's spelling, so "DATA" becomes "Data".
        if (!sheetName.empty()) workbook->SetActiveSheetName(sheetName);
        workbook->SelectSheet(selectSheet);
        workbook->Save(true, fileName ? *fileName : std::filesystem::path(), {}, {}, &out);
    } catch (...) {
        release();
        throw;
    }
    release();
}

void TGridXlsExporter::ExportXls(const std::filesystem::path& fileName, const std::u16string& sheetName, int sheetPos,
                                 int selectSheet, TInsertMode insertMode) {
    // Called for its error alone: without a grid, the export must stop before the older file is
    // deleted below.
    ExportedGrid();  // before any file is touched

    // omAlways, and omWarn once answered yes, delete an older file before the export, which then makes
    // a new workbook: if the export fails, no file is left. With omNever an older file is opened to
    // take the sheet, and it is replaced only once the new workbook is complete.
    std::error_code error;
    const bool exists = std::filesystem::exists(fileName, error);
    switch (FOptions.ExportOverwrite) {
        case TOverwriteMode::omAlways:
            if (exists) std::filesystem::remove(fileName, error);
            break;
        case TOverwriteMode::omWarn:
            if (exists) {
                std::u16string question = FOptions.ExportOverwriteMessage;
                // Only the first "%s" is filled in, and a message without one is asked as it
                // stands.
                if (const auto at = question.find(u"%s"); at != std::u16string::npos)
                    question.replace(at, 2, PathText(fileName));
                // With no handler there is nobody to say yes, so the export ends quietly and the
                // older file stays.
                if (!OnConfirmOverwrite || !OnConfirmOverwrite(question)) return;
                std::filesystem::remove(fileName, error);
            }
            break;
        case TOverwriteMode::omNever:
            break;
    }

    // An error from the export leaves through this call, so OnOpenFile is reached only after
    // success.
    ReplaceFile(fileName,
                [&](TStream& out) { ExportInto(&fileName, out, sheetName, sheetPos, selectSheet, insertMode); });

    if (FOptions.ExportOpenWhenSaved && OnOpenFile) OnOpenFile(fileName);
}

void TGridXlsExporter::ExportXls(TStream& out, const std::u16string& sheetName, int selectSheet) {
    // With no file name PrepareSheet has nothing to open, so the insert mode has no effect; the
    // position of -1 lets a book with an empty sheet name export all its sheets.
    ExportInto(nullptr, out, sheetName, -1, selectSheet, TInsertMode::im_Clear);
}

}  // namespace kalo::gridexport
