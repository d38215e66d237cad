#include <benchmark/benchmark.h>

#include <memory>

#include "export/cell_grid.h"
#include "export/grid_book.h"
#include "export/grid_xls_exporter.h"
#include "export/square_file_export.h"
#include "kalo/memory_stream.h"
#include "squares/square_store.h"

namespace {

using kalo::gridexport::TCellGrid;
using kalo::gridexport::TGridXlsExporter;
using kalo::TMemoryStream;

void Generate(kalo::squares::TSquareStore& store, TCellGrid& grid, int order) {
    grid.SetColCount(order);
    grid.SetRowCount(order);
    kalo::squares::GenerateSquare(store, order, grid);
}

// The exporter alone: a filled grid into a new workbook in memory.
void BM_ExportSquareToMemory(benchmark::State& state) {
    const int order = static_cast<int>(state.range(0));
    auto store = std::make_unique<kalo::squares::TSquareStore>();
    TCellGrid grid;
    Generate(*store, grid, order);
    TGridXlsExporter exporter;
    kalo::gridexport::ConfigureSquareExporter(exporter);
    exporter.SetGrid(&grid);
    std::size_t bytes = 0;
    for (auto _ : state) {
        TMemoryStream out;
        exporter.ExportXls(out, u"", 1);
        bytes = out.Data().size();
        benchmark::DoNotOptimize(out.Data().data());
    }
    state.counters["bytes"] = static_cast<double>(bytes);
    state.SetItemsProcessed(state.iterations() * order * order);
}
BENCHMARK(BM_ExportSquareToMemory)->Arg(3)->Arg(250)->Unit(benchmark::kMillisecond);

// What one "Gerar" and "Excel" cost together: the square built into a fresh grid, then exported.
void BM_BuildAndExportSquareToMemory(benchmark::State& state) {
    const int order = static_cast<int>(state.range(0));
    auto store = std::make_unique<kalo::squares::TSquareStore>();
    for (auto _ : state) {
        TCellGrid grid;
        Generate(*store, grid, order);
        TGridXlsExporter exporter;
        kalo::gridexport::ConfigureSquareExporter(exporter);
        exporter.SetGrid(&grid);
        TMemoryStream out;
        exporter.ExportXls(out, u"", 1);
        benchmark::DoNotOptimize(out.Data().data());
    }
    state.SetItemsProcessed(state.iterations() * order * order);
}
BENCHMARK(BM_BuildAndExportSquareToMemory)->Arg(250)->Unit(benchmark::kMillisecond);

// A book of many small sheets: what naming, placing and saving the sheets cost as their number
// grows, the cells being few. Every step is meant to be linear in the number of sheets.
void BM_BookOfSmallSquares(benchmark::State& state) {
    const int sheets = static_cast<int>(state.range(0));
    auto store = std::make_unique<kalo::squares::TSquareStore>();
    kalo::gridexport::TGridBook book;
    for (int sheet = 0; sheet < sheets; ++sheet) Generate(*store, book.Grid(book.AddSheet(kalo::gridexport::SquareSheetName(sheet))), 3);
    TGridXlsExporter exporter;
    kalo::gridexport::ConfigureSquareExporter(exporter);
    exporter.SetGridBook(&book);
    for (auto _ : state) {
        kalo::TMemoryStream out;
        exporter.ExportXls(out, u"", 1);
        benchmark::DoNotOptimize(out.Data().data());
    }
    state.SetComplexityN(sheets);
}
BENCHMARK(BM_BookOfSmallSquares)->RangeMultiplier(2)->Range(32, 1024)->Unit(benchmark::kMillisecond)->Complexity();

}  // namespace
