// The record model's hot paths on the export road: one format per cell, and the shared strings.
#include <benchmark/benchmark.h>

#include <string>

#include "xls/records/sst.h"
#include "xls/records/xf_records.h"

namespace kalo::xls {
namespace {

constexpr int kCells = 62500;  // the largest square, 250 x 250

TCellFormat CellFormat(int aVariant) {
    TCellFormat f;
    f.Font = TCellFont{u"Arial", 200, 8, {}, TUnderline::ul_None, 0, 0};
    f.HAlignment = THAlignment::ha_right;
    f.FillPattern = TCellFillPattern{2, 9 + aVariant, 1};
    f.Borders.Left = {TBorderStyle::bs_Thin, 23};
    return f;
}

// Every cell of the square with one format: the remembered answer serves all but the first.
void BM_AddFormatSameForEveryCell(benchmark::State& state) {
    for (auto _ : state) {
        TFontRecordList fonts;
        TFormatRecordList formats;
        TXFRecordList xf;
        const TCellFormat format = CellFormat(0);
        std::size_t sum = 0;
        for (int i = 0; i < kCells; ++i) sum += xf.AddCellFormat(format, fonts, formats);
        benchmark::DoNotOptimize(sum);
    }
}
BENCHMARK(BM_AddFormatSameForEveryCell)->Unit(benchmark::kMillisecond);

// Two formats in turn (a checkerboard): every call goes through the font, format and XF lookups.
void BM_AddFormatAlternating(benchmark::State& state) {
    for (auto _ : state) {
        TFontRecordList fonts;
        TFormatRecordList formats;
        TXFRecordList xf;
        const TCellFormat formats2[2] = {CellFormat(0), CellFormat(1)};
        std::size_t sum = 0;
        for (int i = 0; i < kCells; ++i) sum += xf.AddCellFormat(formats2[i & 1], fonts, formats);
        benchmark::DoNotOptimize(sum);
    }
}
BENCHMARK(BM_AddFormatAlternating)->Unit(benchmark::kMillisecond);

// A text in every cell, all different, then the size the save asks for.
void BM_SharedStringsDistinctTexts(benchmark::State& state) {
    for (auto _ : state) {
        TSST sst;
        for (int i = 0; i < kCells; ++i) {
            const std::string text = std::to_string(i * 7919);
            sst.AddString(std::u16string(text.begin(), text.end()));
        }
        benchmark::DoNotOptimize(sst.TotalSize());
    }
}
BENCHMARK(BM_SharedStringsDistinctTexts)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace kalo::xls
