// Fills in a template that another program made: sets the cells named on the command line, each
// keeping the format the template gave it, adds a row under the first sheet's cells in a format of
// its own (when it was filled in, in bold under a rule), and saves the result beside the template as
// NAME-filled.xls. Everything else in the template (formulas, charts, pictures, names, comments)
// travels unchanged.
//
//   fill_template TEMPLATE.xls CELL=VALUE...
//
// CELL is a reference such as B3 on the first sheet, or "Sheet name!B3" on another. VALUE is stored
// as a number when it reads as one (C notation: 1250.5, -3, 1e6), as text otherwise.

#include <charconv>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include <kalo/xls.h>

namespace {

using namespace kalo::xls;

struct TCellRef {
    std::u16string Sheet;  // empty: the first sheet
    int Row = 0;
    int Col = 0;
};

// "B3" or "Sheet!B3"; rows and columns from 1, as the workbook file counts them.
std::optional<TCellRef> ParseCellRef(std::string_view text) {
    TCellRef ref;
    if (const auto bang = text.rfind('!'); bang != std::string_view::npos) {
        ref.Sheet = kalo::Utf8ToUtf16(text.substr(0, bang));
        text.remove_prefix(bang + 1);
    }
    std::size_t i = 0;
    for (; i < text.size() && ((text[i] >= 'A' && text[i] <= 'Z') || (text[i] >= 'a' && text[i] <= 'z')); ++i) {
        ref.Col = ref.Col * 26 + (text[i] | 0x20) - 'a' + 1;
        if (ref.Col > 256) return std::nullopt;
    }
    const auto digits = text.substr(i);
    if (i == 0 || digits.empty() || std::from_chars(digits.data(), digits.data() + digits.size(), ref.Row).ptr !=
                                        digits.data() + digits.size())
        return std::nullopt;
    return ref;
}

TVariant ValueOf(std::string_view text) {
    double number = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
    if (!text.empty() && error == std::errc() && end == text.data() + text.size()) return TVariant(number);
    return TVariant(kalo::Utf8ToUtf16(text));
}

// Makes the sheet of that name (the first sheet for an empty name) the one cell calls act on.
bool ActivateSheet(TXlsWorkbookFile& file, const std::u16string& name) {
    for (int sheet = 1; sheet <= file.SheetCount(); ++sheet) {
        file.SetActiveSheet(sheet);
        if (name.empty() || file.GetActiveSheetName() == name) return true;
    }
    return false;
}

// Now, in UTC, as the number a date cell holds.
double Now(bool is1904) {
    const auto now = std::chrono::floor<std::chrono::seconds>(std::chrono::system_clock::now());
    const auto day = std::chrono::floor<std::chrono::days>(now);
    const std::chrono::year_month_day date(day);
    const std::chrono::hh_mm_ss time(now - day);
    return DateTimeToSerial(TDateTimeParts{static_cast<int>(date.year()), static_cast<int>(unsigned(date.month())),
                                           static_cast<int>(unsigned(date.day())), static_cast<int>(time.hours().count()),
                                           static_cast<int>(time.minutes().count()),
                                           static_cast<int>(time.seconds().count()), 0},
                            is1904);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: fill_template TEMPLATE.xls CELL=VALUE...\n");
        return 2;
    }
    const std::filesystem::path templatePath = argv[1];
    std::filesystem::path output = templatePath;
    output.replace_filename(templatePath.stem().string() + "-filled.xls");
    try {
        TXlsWorkbookFile file;
        file.Connect();
        file.OpenFile(templatePath);

        for (int i = 2; i < argc; ++i) {
            const std::string_view assignment = argv[i];
            const auto equals = assignment.find('=');
            const auto ref = ParseCellRef(assignment.substr(0, equals));
            if (equals == std::string_view::npos || !ref) {
                std::fprintf(stderr, "fill_template: %s is not CELL=VALUE\n", argv[i]);
                return 2;
            }
            if (!ActivateSheet(file, ref->Sheet)) {
                std::fprintf(stderr, "fill_template: no sheet is named %s\n", kalo::Utf16ToUtf8(ref->Sheet).c_str());
                return 2;
            }
            // SetCellValue keeps the cell's XF: the value shows in the template's font, fill and number format.
            file.SetCellValue(ref->Row, ref->Col, ValueOf(assignment.substr(equals + 1)));
        }

        // The new row: under the first sheet's cells, starting in their first column.
        ActivateSheet(file, {});
        const std::optional<TCellRange> used = file.GetUsedRange();
        const int row = used ? used->LastRow + 1 : 1;
        const int col = used ? used->FirstCol : 1;
        // A new format: the template's standard cell format (XF 15), bold, with a thin rule above.
        TCellFormat label = file.GetFormatList(15);
        label.Font.Style.Include(TCellFontStyle::fsBold);
        label.Borders.Top = TCellBorder{TBorderStyle::bs_Thin, 1};
        TCellFormat stamp = label;
        stamp.Format = u"yyyy-mm-dd hh:mm";
        stamp.HAlignment = THAlignment::ha_left;
        file.SetCellValueX(row, col, TCellValue{TVariant(u"Filled in (UTC)"), file.AddFormat(label)});
        file.SetCellValueX(row, col + 1, TCellValue{TVariant(Now(file.GetOptions1904Dates())), file.AddFormat(stamp)});

        file.SetAllowOverwritingFiles(true);  // an earlier run's output
        file.Save(false, output);
    } catch (const kalo::EEngineError& error) {
        std::fprintf(stderr, "fill_template: %s\n", error.what());
        return 1;
    }
    std::printf("%s\n", output.string().c_str());
    return 0;
}
