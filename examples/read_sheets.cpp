// Prints every sheet of a workbook as rows of values: a line "# NAME" for each sheet, followed by
// " (hidden)", " (very hidden)" or the kind of a sheet without cells (" (chart)"), then one line per
// row of the sheet's used range, its values separated by tabs.
//
//   read_sheets WORKBOOK.xls
//
// Numbers are printed in their shortest exact form, numbers whose format shows a date as
// YYYY-MM-DD or YYYY-MM-DD hh:mm:ss(.mmm), Booleans as TRUE or FALSE, error cells as their text
// (#DIV/0!), formulas as the result the file stores, texts in UTF-8 with backslash, tab, line feed
// and carriage return written as \\, \t, \n and \r.

#include <charconv>
#include <cstdio>
#include <optional>
#include <string>

#include <kalo/xls.h>

namespace {

using namespace kalo::xls;

std::string Escaped(const std::u16string& text) {
    std::string out;
    for (const char c : kalo::Utf16ToUtf8(text)) {
        switch (c) {
        case '\\': out += "\\\\"; break;
        case '\t': out += "\\t"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        default: out += c;
        }
    }
    return out;
}

std::string Number(double value) {
    char text[32];
    const auto end = std::to_chars(text, text + sizeof text, value).ptr;
    return std::string(text, end);
}

std::string Date(const TDateTimeParts& d) {
    char text[32];
    if (d.Hour == 0 && d.Minute == 0 && d.Second == 0 && d.Millisecond == 0)
        std::snprintf(text, sizeof text, "%04d-%02d-%02d", d.Year, d.Month, d.Day);
    else if (d.Millisecond == 0)
        std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d", d.Year, d.Month, d.Day, d.Hour, d.Minute, d.Second);
    else
        std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d.%03d", d.Year, d.Month, d.Day, d.Hour, d.Minute,
                      d.Second, d.Millisecond);
    return text;
}

std::string Field(TXlsWorkbookFile& file, const TCellValue& cell) {
    const TVariant& value = cell.Value;
    if (value.IsString()) return Escaped(value.AsString());  // a text, or an error's text when cell.IsError
    if (value.IsBoolean()) return value.AsBoolean() ? "TRUE" : "FALSE";
    if (!value.IsNumeric()) return "";
    // A number is a date when its cell's number format shows one (formats are XF indexes).
    if (cell.XF >= 0 && file.GetFormatListDateTimeKind(cell.XF) != TDateTimeKind::None) {
        try {
            return Date(SerialToDateTime(value.AsDouble(), file.GetOptions1904Dates()));
        } catch (const kalo::EEngineError&) {
            // a negative number or one past 9999-12-31 shows as the number it is
        }
    }
    return Number(value.AsDouble());
}

const char* Note(TXlsWorkbookFile& file) {
    switch (file.GetActiveSheetKind()) {
    case TSheetKind::skChart: return " (chart)";
    case TSheetKind::skMacro: return " (macro sheet)";
    case TSheetKind::skDialog: return " (dialog)";
    case TSheetKind::skOther: return " (unknown kind)";
    case TSheetKind::skWorksheet: break;
    }
    switch (file.GetActiveSheetVisible()) {
    case TSheetVisible::sv_Hidden: return " (hidden)";
    case TSheetVisible::sv_VeryHidden: return " (very hidden)";
    case TSheetVisible::sv_Visible: break;
    }
    return "";
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: read_sheets WORKBOOK.xls\n");
        return 2;
    }
    try {
        TXlsWorkbookFile file;
        file.Connect();
        file.OpenFile(argv[1]);
        std::string out;
        for (int sheet = 1; sheet <= file.SheetCount(); ++sheet) {
            file.SetActiveSheet(sheet);  // the cell calls below act on the active sheet
            out += "# " + Escaped(file.GetActiveSheetName()) + Note(file) + "\n";
            const std::optional<TCellRange> used = file.GetUsedRange();  // none for an empty sheet or a chart
            if (!used) continue;
            for (int row = used->FirstRow; row <= used->LastRow; ++row) {
                for (int col = used->FirstCol; col <= used->LastCol; ++col) {
                    if (col > used->FirstCol) out += '\t';
                    out += Field(file, file.GetCellValueX(row, col));
                }
                out += '\n';
            }
        }
        std::fwrite(out.data(), 1, out.size(), stdout);
    } catch (const kalo::EEngineError& error) {
        std::fprintf(stderr, "read_sheets: %s\n", error.what());
        return 1;
    }
    return 0;
}
