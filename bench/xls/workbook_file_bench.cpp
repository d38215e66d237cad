#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "kalo/memory_stream.h"
#include "xls/cell_text.h"
#include "kalo/xls_workbook_file.h"

namespace {

using namespace kalo::xls;
using kalo::TMemoryStream;

std::vector<std::u16string> SquareTexts(int order) {
    std::vector<std::u16string> texts;
    for (int i = 1; i <= order * order; ++i) {
        const std::string digits = std::to_string(i);
        texts.emplace_back(digits.begin(), digits.end());
    }
    return texts;
}

// What the exporter does for a square: a new file, the sizes, one format for every cell, a save.
void BM_WriteSquareWorkbook(benchmark::State& state) {
    const int order = static_cast<int>(state.range(0));
    const std::vector<std::u16string> texts = SquareTexts(order);
    for (auto _ : state) {
        TXlsWorkbookFile file;
        file.Connect();
        file.NewFile(1);
        file.SetPrintScale(100);
        TCellFormat format = file.GetFormatList(15);
        format.HAlignment = THAlignment::ha_center;
        for (int row = 1; row <= order; ++row) file.SetRowHeight(row, 300);
        for (int col = 1; col <= order; ++col) file.SetColumnWidth(col, 1755);
        for (int row = 1; row <= order; ++row)
            for (int col = 1; col <= order; ++col)
                file.SetCellString(row, col, texts[static_cast<std::size_t>((row - 1) * order + col - 1)], format);
        TMemoryStream out;
        file.Save(true, "", {}, {}, &out);
        benchmark::DoNotOptimize(out.Data().data());
    }
}
BENCHMARK(BM_WriteSquareWorkbook)->Arg(3)->Arg(250)->Unit(benchmark::kMillisecond);

void BM_ConvertIntegerText(benchmark::State& state) {
    const kalo::TLocaleSettings locale;
    const std::u16string text = u"62500";
    for (auto _ : state) benchmark::DoNotOptimize(ConvertCellText(text, u"", u"", locale));
}
BENCHMARK(BM_ConvertIntegerText);

}  // namespace
