/*
 * Finds a sheet by making one after another active and reading the active sheet's name or kind, so
 * a search moves the workbook's active sheet. A match by name leaves the found sheet active, but a
 * match by number leaves the last one active. Callers therefore activate the returned position
 * themselves, for which ActivateWorksheet also checks the kind.
 */
#include "sheet_lookup.h"

#include <charconv>

#include "kalo/utf_text.h"
#include "tool_error.h"

namespace kalo::xlstool {

namespace {

// Folds a to z alone; é and É stay different.
char16_t Folded(char16_t c) { return c >= u'a' && c <= u'z' ? static_cast<char16_t>(c - 32) : c; }

bool SameName(std::u16string_view a, std::u16string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (Folded(a[i]) != Folded(b[i])) return false;
    return true;
}

}  // namespace

int FindSheet(xls::TWorkbookFile& workbook, const std::string& nameOrNumber, const std::string& path) {
    const std::u16string name = Utf8ToUtf16(nameOrNumber);
    const int count = workbook.SheetCount();
    for (int sheet = 1; sheet <= count; ++sheet) {
        workbook.SetActiveSheet(sheet);
        if (workbook.GetActiveSheetName() == name) return sheet;
    }
    // Runs after the exact pass, so that an exact match wins over an earlier sheet differing in
    // case.
    for (int sheet = 1; sheet <= count; ++sheet) {
        workbook.SetActiveSheet(sheet);
        if (SameName(workbook.GetActiveSheetName(), name)) return sheet;
    }
    int number = 0;
    const char* end = nameOrNumber.data() + nameOrNumber.size();
    const auto parsed = std::from_chars(nameOrNumber.data(), end, number);
    // The whole text must be the number: "2x" is refused. A sheet named "2" has already won over
    // position 2.
    if (parsed.ec == std::errc() && parsed.ptr == end && number >= 1 && number <= count) return number;
    throw EToolError(path + ": no sheet '" + nameOrNumber + "' (it has " + std::to_string(count) + " sheets)");
}

int FirstWorksheet(xls::TWorkbookFile& workbook, const std::string& path) {
    for (int sheet = 1; sheet <= workbook.SheetCount(); ++sheet) {
        workbook.SetActiveSheet(sheet);
        if (workbook.GetActiveSheetKind() == xls::TSheetKind::skWorksheet) return sheet;
    }
    throw EToolError(path + ": no worksheet");
}

void ActivateWorksheet(xls::TWorkbookFile& workbook, int sheet, const std::string& path) {
    workbook.SetActiveSheet(sheet);
    if (workbook.GetActiveSheetKind() != xls::TSheetKind::skWorksheet)
        throw EToolError(path + ": sheet '" + Utf16ToUtf8(workbook.GetActiveSheetName()) + "' is not a worksheet");
}

}  // namespace kalo::xlstool
