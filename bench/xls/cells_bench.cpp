// The record model on the export road: a 250 x 250 square of whole numbers with one format, set cell
// by cell, then the size pass and the write of the sheet's cell block; and the whole workbook.

#include <benchmark/benchmark.h>

#include "kalo/memory_stream.h"
#include "ole2/ole2_file.h"
#include "resources/resources.h"
#include "xls/records/cells.h"
#include "xls/records/sst.h"
#include "xls/records/workbook.h"

namespace {

using namespace kalo;

constexpr int kOrder = 250;

void FillSquare(xls::TCells& cells) {
    xls::TCellList& list = cells.CellList();
    for (int row = 0; row < kOrder; ++row) {
        cells.RowList().SetRowHeight(static_cast<std::uint16_t>(row), 420);
        for (int col = 0; col < kOrder; ++col)
            list.SetCellValue(row, col, false, nullptr, xls::TCellValue{xls::TVariant(row * kOrder + col + 1), 21, false});
    }
}

void BM_SetSquareCells(benchmark::State& state) {
    for (auto _ : state) {
        xls::TSST sst;
        xls::TCells cells(sst, nullptr);
        FillSquare(cells);
        benchmark::DoNotOptimize(cells.RowList().Count());
    }
}
BENCHMARK(BM_SetSquareCells)->Unit(benchmark::kMicrosecond);

void BM_SizeAndWriteSquareBlock(benchmark::State& state) {
    xls::TSST sst;
    xls::TCells cells(sst, nullptr);
    FillSquare(cells);
    TMemoryStream source(resources::FindResource("EMPTYWORKBOOK"));
    // One target for every round: the container's own copying and growth are not what is measured.
    TMemoryStream target;
    for (auto _ : state) {
        source.Seek(0);
        target.Seek(0);
        ole2::TOle2File file(source);
        file.PrepareForWrite(target, u"Workbook");
        cells.FixRows();
        benchmark::DoNotOptimize(cells.TotalSize());
        cells.SaveToStream(file.EntryStream());
        file.Close();
        benchmark::DoNotOptimize(target.Size());
    }
}
BENCHMARK(BM_SizeAndWriteSquareBlock)->Unit(benchmark::kMicrosecond);

// The whole record model's part of an export: the template loaded, the square's cells set, and the
// workbook stream written into a copy of the template's container.
void BM_TemplateWorkbookWithSquare(benchmark::State& state) {
    TMemoryStream source(resources::FindResource("EMPTYWORKBOOK"));
    TMemoryStream target;
    for (auto _ : state) {
        source.Seek(0);
        target.Seek(0);
        ole2::TOle2File file(source);
        file.SelectStream(u"Workbook");
        xls::TWorkbook book;
        book.LoadFromStream(file.EntryStream());
        xls::TCells& cells = book.WorkSheets(0).Cells();
        FillSquare(cells);
        file.PrepareForWrite(target, u"Workbook");
        book.SaveToStream(file.EntryStream(), true);
        file.Close();
        benchmark::DoNotOptimize(target.Size());
    }
}
BENCHMARK(BM_TemplateWorkbookWithSquare)->Unit(benchmark::kMicrosecond);

}  // namespace
