// Writes the hand-made part of the fuzz seed corpora (fuzz/make_seeds.sh runs it): the empty workbook
// template, workbooks built through the workbook file interface with every kind of cell, format and
// sheet option it can write, small containers built record by record (streams in the mini stream,
// earlier entries of the stream's name) and workbooks with formulas of groups of cells.
//   make_seeds <corpus folder>   (writes into <folder>/container, <folder>/workbook, <folder>/cell_text)

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "base/locale_settings.h"
#include "ole2/compound_builder.h"
#include "kalo/memory_stream.h"
#include "ole2/ole2_file.h"
#include "resources/resources.h"
#include "support/formula_group_books.h"
#include "kalo/xls_workbook_file.h"

namespace {

namespace fs = std::filesystem;
using namespace kalo;
using Bytes = std::vector<std::uint8_t>;

void Write(const fs::path& aPath, const Bytes& aBytes) {
    fs::create_directories(aPath.parent_path());
    std::ofstream(aPath, std::ios::binary)
        .write(reinterpret_cast<const char*>(aBytes.data()), static_cast<std::streamsize>(aBytes.size()));
}

Bytes Save(xls::TXlsWorkbookFile& aFile) {
    kalo::TMemoryStream out;
    aFile.Save(true, "", {}, {}, &out);
    return out.TakeData();
}

Bytes WorkbookStream(const Bytes& aContainer) {
    kalo::TMemoryStream in(aContainer);
    ole2::TOle2File file(in);
    file.SelectStream(u"Workbook");
    Bytes data(static_cast<std::size_t>(file.Length()));
    file.ReadMem(data.data(), data.size());
    return data;
}

// Three sheets with every kind of value the cell text reader makes, formats, sizes and sheet options.
Bytes RichWorkbook() {
    xls::TXlsWorkbookFile file;
    file.Connect();
    file.NewFile(3);
    file.SetActiveSheetName(u"Valores \u00E7\u00E3");
    const char16_t* texts[] = {u"7",       u"-12",       u"3.25",    u"1e300",      u"12.5%",  u"$1,234.50",
                               u"TRUE",    u"False",     u"1/2/2020", u"13:45",     u"text",   u"\u6F22\u5B57 \U0001F600",
                               u"0",       u"123456789", u"-0.001",  u"=A1+1",      u"",       u" padded "};
    int row = 1;
    for (const char16_t* text : texts) file.SetCellString(row++, 1, text);
    file.SetCellString(1, 3, std::u16string(9000, u'x'));  // a shared string continued over records

    xls::TCellFormat format;
    format.Font.Name = u"Tahoma";
    format.Font.Size20 = 240;
    format.Font.ColorIndex = 10;
    format.Font.Style = {xls::TCellFontStyle::fsBold, xls::TCellFontStyle::fsItalic};
    format.Font.Underline = xls::TUnderline::ul_Double;
    format.Borders.Left = {xls::TBorderStyle::bs_Thick, 12};
    format.Borders.Diagonal = {xls::TBorderStyle::bs_Dotted, 20};
    format.Borders.DiagonalStyle = xls::TDiagonalBorder::db_Both;
    format.FillPattern = {2, 13, 9};
    format.Format = u"0.00%;[Red]-0.00%";
    format.HAlignment = xls::THAlignment::ha_center;
    format.VAlignment = xls::TVAlignment::va_bottom;
    format.WrapText = true;
    format.Rotation = 45;
    format.Indent = 3;
    file.SetCellString(2, 2, u"0.75", format);
    format.Format = u"dd/mm/yyyy hh:mm";
    file.SetCellString(3, 2, u"2/3/2021 10:00", format);
    file.SetCellFormat(4, 4, file.AddFormat(format));
    file.SetColorPalette(10, 0x123456);
    file.SetColumnWidth(2, 5000);
    file.SetColumnHidden(5, true);
    file.SetRowHeight(3, 600);
    file.SetRowHidden(6, true);
    file.SetRowOutlineLevel(8, 10, 2);
    file.SetColOutlineLevel(6, 7, 1);
    file.MergeCells(12, 2, 13, 4);
    file.SetSheetZoom(150);
    file.SetShowGridLines(false);
    file.SetPrintScale(80);

    file.SetActiveSheet(2);
    file.SetActiveSheetName(u"\u0414\u0430\u043D\u043D\u044B\u0435");
    for (int r = 1; r <= 40; ++r) {
        for (int c = 1; c <= 6; ++c) file.SetCellValue(r, c, xls::TVariant(r * 100 + c + (c % 2 ? 0.5 : 0.0)));
    }
    file.SetCellValue(60, 256, xls::TVariant(u"last column"));
    file.SetActiveSheet(3);
    file.SetCellValue(300, 1, xls::TVariant(true));
    file.SelectSheet(2);
    return Save(file);
}

Bytes PlainWorkbook(int aSheets) {
    xls::TXlsWorkbookFile file;
    file.Connect();
    file.NewFile(aSheets);
    file.SetCellString(1, 1, u"1");
    file.SetCellString(2, 2, u"two");
    return Save(file);
}

// The text seeds of the cell text target: a flags byte, then UTF-16LE.
Bytes TextSeed(std::uint8_t aFlags, std::u16string_view aText) {
    Bytes bytes{aFlags};
    for (const char16_t c : aText) {
        bytes.push_back(static_cast<std::uint8_t>(c & 0xFF));
        bytes.push_back(static_cast<std::uint8_t>(c >> 8));
    }
    return bytes;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_seeds <corpus folder>\n");
        return 2;
    }
    SetLocaleSettings(TLocaleSettings{});
    const fs::path root = argv[1];
    const auto resource = resources::FindResource("EMPTYWORKBOOK");
    const Bytes templ(resource.begin(), resource.end());
    const Bytes rich = RichWorkbook();
    const Bytes plain = PlainWorkbook(2);

    for (const char* target : {"container", "workbook"}) {
        Write(root / target / "template.xls", templ);
        Write(root / target / "rich.xls", rich);
        Write(root / target / "plain.xls", plain);
    }

    // Hand-made containers: the template's workbook stream in the mini stream beside other streams, and
    // after earlier entries of its name.
    using ole2::testing::BuildCompoundFile;
    using ole2::testing::BuildWithEarlierEntry;
    const Bytes stream = WorkbookStream(templ);
    const Bytes small(stream.begin(), stream.begin() + static_cast<std::ptrdiff_t>(std::min<std::size_t>(stream.size(), 3000)));
    Write(root / "container" / "mini.cfb",
          BuildCompoundFile({{u"Alpha", Bytes(300, 0x41)}, {u"Workbook", small}, {u"Beta", Bytes(5000, 0x42)}}).Bytes);
    Write(root / "container" / "earlier_unused.cfb", BuildWithEarlierEntry(u"Workbook", stream, 0, true).Bytes);
    Write(root / "container" / "earlier_storage.cfb", BuildWithEarlierEntry(u"Workbook", stream, 1, false).Bytes);
    Write(root / "workbook" / "earlier_unused.xls", BuildWithEarlierEntry(u"Workbook", stream, 0, true).Bytes);
    Write(root / "workbook" / "bare_container.xls", BuildCompoundFile({{u"Workbook", WorkbookStream(plain)}}).Bytes);
    // Cells of a shared formula, an array formula and a data table, for the edits of their cells.
    namespace books = kalo::testing::formula_books;
    Write(root / "workbook" / "shared_formula.xls", books::SharedFormulaBook());
    Write(root / "workbook" / "array_formula.xls", books::ArrayFormulaBook());
    Write(root / "workbook" / "data_table.xls", books::DataTableBook());

    int n = 0;
    for (const auto& [flags, text] : std::vector<std::pair<std::uint8_t, std::u16string>>{
             {0, u"42"},           {0, u"-3.5e-7"},        {0, u"12.5%"},        {0, u"$1,234.56"},
             {0, u"($7.00)"},      {0, u"TRUE"},           {0, u"false"},        {0, u"12/31/1999"},
             {0, u"1/2/2020 3:04 PM"}, {8, u"31/12/1999 23:59:59"}, {1, u"1.234,5"}, {1, u"-1.234,50 \u20AC"},
             {1, u"31.12.1999"},  {2, u"1\u00A0234,5"},  {2, u"R$ 10,00"},     {3, u"2024-02-29"},
             {3, u"13.45"},       {4, u"7"},              {4, u"hello"},        {0, u"\u00E7\u00E3o \u6F22 \U0001F600"},
             {0, u" 12 "},        {0, u"1e309"},          {0, u""},             {0, u"0x1F"},
             {0, std::u16string(300, u'9')}}) {
        Write(root / "cell_text" / ("seed" + std::to_string(n++)), TextSeed(flags, text));
    }
    return 0;
}
