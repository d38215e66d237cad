/*
 * Tests whether a workbook comes through a save unchanged. CheckWorkbook loads the file, saves it
 * to memory, loads those bytes into a second workbook and hands both to CompareWorkbooks. That
 * goes from workbook-wide properties to sheets and then cells, and returns at the first
 * difference, so later ones go unreported. The comparison switches the active sheet of both
 * workbooks as it goes.
 */
#include "workbook_check.h"

#include "cell_reference.h"
#include "kalo/engine_error.h"
#include "kalo/memory_stream.h"
#include "kalo/utf_text.h"
#include "kalo/xls_workbook_file.h"
#include "open_workbook.h"
#include "tool_error.h"

namespace kalo::xlstool {

namespace {

// The quotes tell the text "1" from the number 1 in a message.
std::string Text(const xls::TVariant& value) {
    if (value.IsString()) return "\"" + Utf16ToUtf8(value.AsString()) + "\"";
    if (value.IsEmpty()) return "(empty)";
    return value.ToText();
}

std::string RangeText(const std::optional<xls::TCellRange>& range) { return range ? RangeName(*range) : "(none)"; }

}  // namespace

std::string CompareWorkbooks(xls::TWorkbookFile& before, xls::TWorkbookFile& after, TProgress& progress) {
    if (before.GetOptions1904Dates() != after.GetOptions1904Dates()) return "the date system changed";
    // Equal counts come first, so that one index is valid in both lists in the loop below; fonts
    // and sheets follow the same pattern.
    if (before.FormatListCount() != after.FormatListCount())
        return "cell formats: " + std::to_string(before.FormatListCount()) + " became " + std::to_string(after.FormatListCount());
    for (int i = 0; i < before.FormatListCount(); ++i)
        if (!(before.GetFormatList(i) == after.GetFormatList(i))) return "cell format " + std::to_string(i) + " changed";
    if (before.FontListCount() != after.FontListCount())
        return "fonts: " + std::to_string(before.FontListCount()) + " became " + std::to_string(after.FontListCount());
    for (int i = 0; i < before.FontListCount(); ++i)
        if (!(before.GetFontList(i) == after.GetFontList(i))) return "font " + std::to_string(i) + " changed";
    if (before.SheetCount() != after.SheetCount())
        return "sheets: " + std::to_string(before.SheetCount()) + " became " + std::to_string(after.SheetCount());
    for (int sheet = 1; sheet <= before.SheetCount(); ++sheet) {
        // The names, ranges and cells read below belong to the active sheet, so both workbooks
        // must move together.
        before.SetActiveSheet(sheet);
        after.SetActiveSheet(sheet);
        const std::string name = Utf16ToUtf8(before.GetActiveSheetName());
        const std::string where = "sheet '" + name + "'";
        if (after.GetActiveSheetName() != before.GetActiveSheetName())
            return "sheet " + std::to_string(sheet) + ": name '" + name + "' became '" + Utf16ToUtf8(after.GetActiveSheetName()) + "'";
        if (after.GetActiveSheetKind() != before.GetActiveSheetKind()) return where + ": its kind changed";
        if (after.GetActiveSheetVisible() != before.GetActiveSheetVisible()) return where + ": its visibility changed";
        const auto range = before.GetUsedRange();
        // Once the ranges are known to be equal, walking the first workbook's range covers the
        // cells of both.
        if (after.GetUsedRange() != range)
            return where + ": used range " + RangeText(range) + " became " + RangeText(after.GetUsedRange());
        // An empty sheet has no range to dereference below.
        if (!range) continue;
        for (int row = range->FirstRow; row <= range->LastRow; ++row) {
            // True at rows 4096, 8192 and so on, which keeps the text from being built for every
            // row.
            if ((row & 0xFFF) == 0)
                progress.Show("comparing " + where + ", row " + std::to_string(row) + " of " + std::to_string(range->LastRow));
            for (int col = range->FirstCol; col <= range->LastCol; ++col) {
                const xls::TCellValue a = before.GetCellValueX(row, col);
                const xls::TCellValue b = after.GetCellValueX(row, col);
                const std::string cell = where + " " + CellName(row, col);
                if (!(a.Value == b.Value)) return cell + ": value " + Text(a.Value) + " became " + Text(b.Value);
                if (a.XF != b.XF) return cell + ": format " + std::to_string(a.XF) + " became " + std::to_string(b.XF);
                if (a.IsError != b.IsError || a.IsFormula != b.IsFormula) return cell + ": its kind changed";
            }
        }
    }
    return {};
}

std::string CheckWorkbook(const std::string& path, TProgress& progress) {
    xls::TXlsWorkbookFile original;
    OpenWorkbook(original, path, progress);
    // Read before anything moves it: CompareWorkbooks leaves the last sheet active.
    const int active = original.GetActiveSheet();
    xls::TXlsWorkbookFile copy;
    // Covers the save and the second load alone, so that their failures are told apart from a file
    // that does not load in the first place, which OpenWorkbook reports.
    try {
        progress.Show("saving " + path);
        TMemoryStream saved;
        original.Save(false, {}, {}, {}, &saved);
        // The load has to begin at the first saved byte.
        saved.Seek(0);
        progress.Show("loading the saved copy of " + path);
        copy.Connect();
        copy.LoadFromStream(saved);
    } catch (const EEngineError& error) {
        throw EToolError(path + ": its saved copy fails: " + error.what());
    }
    // Must come before the comparison, which activates the same sheets in both workbooks and would
    // hide a difference here.
    if (copy.GetActiveSheet() != active) return "the active sheet changed";
    const std::string difference = CompareWorkbooks(original, copy, progress);
    progress.Clear();
    return difference.empty() ? "ok" : difference;
}

}  // namespace kalo::xlstool
