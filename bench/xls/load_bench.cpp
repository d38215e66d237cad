#include <benchmark/benchmark.h>

#include <cstdint>
#include <map>
#include <memory>
#include <utility>
#include <vector>

#include "kalo/memory_stream.h"
#include "kalo/xls_workbook_file.h"
#include "xls/xls_workbook_file_internals.h"

namespace {

using namespace kalo::xls;
using kalo::TMemoryStream;

// A workbook of one sheet of `rows` x `cols` numbers written by our own engine: whole numbers, which
// go out as MULRK records, and every seventh a fraction, which needs a NUMBER record.
std::vector<std::uint8_t> NumberSheet(int rows, int cols) {
    TXlsWorkbookFile file;
    file.Connect();
    file.NewFile(1);
    for (int row = 1; row <= rows; ++row)
        for (int col = 1; col <= cols; ++col) {
            const auto index = static_cast<double>((row - 1) * cols + col);
            file.SetCellValue(row, col, TVariant(col % 7 == 0 ? index / 3 : index));
        }
    TMemoryStream out;
    file.Save(true, "", {}, {}, &out);
    return out.TakeData();
}

// Made once per shape: the large one takes seconds to write.
const std::vector<std::uint8_t>& SheetBytes(int rows, int cols) {
    static std::map<std::pair<int, int>, std::vector<std::uint8_t>> made;
    auto& bytes = made[{rows, cols}];
    if (bytes.empty()) bytes = NumberSheet(rows, cols);
    return bytes;
}

// Loading a whole workbook from memory: the container, the records, the cell store.
void BM_LoadNumberSheet(benchmark::State& state) {
    const auto rows = static_cast<int>(state.range(0));
    const auto cols = static_cast<int>(state.range(1));
    const std::vector<std::uint8_t>& bytes = SheetBytes(rows, cols);
    for (auto _ : state) {
        state.PauseTiming();
        TMemoryStream in(bytes);  // the copy is not the load's
        state.ResumeTiming();
        TXlsWorkbookFile file;
        file.Connect();
        file.LoadFromStream(in);
        benchmark::DoNotOptimize(TWorkbookFileInternals::Workbook(file));
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(bytes.size()));
    state.counters["file_MB"] = static_cast<double>(bytes.size()) / 1e6;
}
BENCHMARK(BM_LoadNumberSheet)->Args({65536, 20})->Args({65536, 256})->Unit(benchmark::kMillisecond)->UseRealTime();

// The same file read for its cells alone (LoadFromStreamReadingCellRuns), each cell handed to a visitor that
// sums the numbers: the load without the cell store, and every cell's value as a reader gets it.
void BM_ReadNumberSheetCells(benchmark::State& state) {
    const auto rows = static_cast<int>(state.range(0));
    const auto cols = static_cast<int>(state.range(1));
    const std::vector<std::uint8_t>& bytes = SheetBytes(rows, cols);
    for (auto _ : state) {
        state.PauseTiming();
        TMemoryStream in(bytes);
        state.ResumeTiming();
        TXlsWorkbookFile file;
        file.Connect();
        double sum = 0;
        file.LoadFromStreamReadingCellRuns(in, [&](int, TSheetCellRun cells) {
            for (const TSheetCell& cell : cells) sum += cell.Number;
        });
        benchmark::DoNotOptimize(sum);
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(bytes.size()));
    state.counters["cells"] = static_cast<double>(rows) * cols;
}
BENCHMARK(BM_ReadNumberSheetCells)->Args({65536, 20})->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
