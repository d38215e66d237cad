// Writes a new workbook from rows of text read from standard input, in the form read_sheets prints:
// a line "# NAME" starts a sheet of that name, every other line is a row, its values separated by
// tabs (\\, \t, \n and \r stand for a backslash, tab, line feed and carriage return). The first row
// of each sheet is its header, in bold on a grey fill.
//
//   write_workbook OUTPUT.xls < rows.txt
//
// A value in C notation (1250.5, -3, 1e6) is stored as a number, YYYY-MM-DD with an optional
// hh:mm[:ss] as a date, TRUE and FALSE as Booleans, and any other text as SetCellString stores what a
// user types: a percentage, currency amount or date in the conventions of the process locale becomes
// a number with a number format to match, anything else text.

#include <charconv>
#include <cstdio>
#include <iostream>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <kalo/xls.h>

namespace {

using namespace kalo::xls;

std::u16string Unescaped(std::string_view text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\\' || i + 1 == text.size()) {
            out += text[i];
            continue;
        }
        const char c = text[++i];
        out += c == 't' ? '\t' : c == 'n' ? '\n' : c == 'r' ? '\r' : c;
    }
    return kalo::Utf8ToUtf16(out);
}

std::optional<double> Number(std::string_view text) {
    double number = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
    if (text.empty() || error != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return number;
}

// YYYY-MM-DD, YYYY-MM-DD hh:mm or YYYY-MM-DD hh:mm:ss.
std::optional<TDateTimeParts> IsoDate(std::string_view text) {
    TDateTimeParts d;
    char tail = 0;
    const std::string s(text);
    const int fields = std::sscanf(s.c_str(), "%4d-%2d-%2d %2d:%2d:%2d%c", &d.Year, &d.Month, &d.Day, &d.Hour, &d.Minute,
                                   &d.Second, &tail);
    const bool shape = text.size() >= 10 && text[4] == '-' && text[7] == '-';
    if (!shape || (fields != 3 && fields != 5 && fields != 6) || (fields == 3 && text.size() != 10)) return std::nullopt;
    return d;
}

class TWriter {
public:
    TWriter() {
        FFile.Connect();
        FFile.NewFile(1);  // one sheet, "Sheet1"; renamed or followed by others as the input says
        FHeader = FFile.GetFormatList(15);
        FHeader.Font.Style.Include(TCellFontStyle::fsBold);
        FHeader.FillPattern = TCellFillPattern{2, 23, 23};  // solid, palette entry 23 (grey)
    }

    void StartSheet(const std::u16string& name) {
        if (FSheetStarted) {
            // A new blank worksheet after the last one (-1: blank, not a copy), which then becomes active.
            FFile.InsertAndCopySheets(-1, FFile.SheetCount() + 1, 1);
            FFile.SetActiveSheet(FFile.SheetCount());
        }
        FFile.SetActiveSheetName(name);
        FSheetStarted = true;
        FRow = 0;
    }

    void AddRow(std::string_view line) {
        if (!FSheetStarted) StartSheet(u"Sheet1");
        ++FRow;
        int col = 1;
        for (std::size_t start = 0;; ++col) {
            const std::size_t tab = line.find('\t', start);
            const std::string_view field = line.substr(start, tab == std::string_view::npos ? tab : tab - start);
            if (!field.empty()) AddValue(col, field);
            if (tab == std::string_view::npos) break;
            start = tab + 1;
        }
    }

    void Save(const char* path) {
        FFile.SetActiveSheet(1);
        FFile.Save(false, path);  // refuses to replace an existing file
    }

private:
    void AddValue(int col, std::string_view field) {
        const int headerXF = FRow == 1 ? Xf(FHeaderXF, FHeader) : -1;  // -1: keep the cell's format
        if (const auto number = Number(field)) {
            FFile.SetCellValueX(FRow, col, TCellValue{TVariant(*number), headerXF});
        } else if (const auto date = IsoDate(field)) {
            TCellFormat format = FRow == 1 ? FHeader : FFile.GetFormatList(15);
            const bool hasTime = date->Hour != 0 || date->Minute != 0 || date->Second != 0;
            format.Format = hasTime ? u"yyyy-mm-dd hh:mm:ss" : u"yyyy-mm-dd";
            const double serial = DateTimeToSerial(*date, FFile.GetOptions1904Dates());
            FFile.SetCellValueX(FRow, col, TCellValue{TVariant(serial), FFile.AddFormat(format)});
        } else if (field == "TRUE" || field == "FALSE") {
            FFile.SetCellValueX(FRow, col, TCellValue{TVariant(field == "TRUE"), headerXF});
        } else if (FRow == 1) {
            FFile.SetCellString(FRow, col, Unescaped(field), FHeader);
        } else {
            FFile.SetCellString(FRow, col, Unescaped(field));
        }
    }

    // AddFormat gives the XF of a format, adding it the first time; asked once, remembered.
    int Xf(int& xf, const TCellFormat& format) {
        if (xf < 0) xf = FFile.AddFormat(format);
        return xf;
    }

    TXlsWorkbookFile FFile;
    TCellFormat FHeader;
    int FHeaderXF = -1;
    bool FSheetStarted = false;
    int FRow = 0;
};

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: write_workbook OUTPUT.xls < rows.txt\n");
        return 2;
    }
    try {
        TWriter writer;
        for (std::string line; std::getline(std::cin, line);) {
            if (!line.empty() && line.back() == '\r') line.pop_back();
            if (line.rfind("# ", 0) == 0)
                writer.StartSheet(Unescaped(std::string_view(line).substr(2)));
            else
                writer.AddRow(line);
        }
        writer.Save(argv[1]);
    } catch (const kalo::EEngineError& error) {
        std::fprintf(stderr, "write_workbook: %s\n", error.what());
        return 1;
    }
    return 0;
}
