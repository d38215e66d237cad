// The book of every order, 3 to 250, in one workbook (248 sheets, 5.2 million cells, about 33 MB),
// written to a file as `kalo --orders 3-250 --book` writes it: the time, the file's size, and the
// peak of the heap and of the process's resident memory while the book is made. A program of its
// own, so that the resident peak is this export's alone.

#include <benchmark/benchmark.h>
#include <malloc.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "export/cell_grid.h"
#include "export/square_file_export.h"
#include "squares/square_store.h"

namespace {

// Live heap bytes and their peak, counted by the replaced operator new and delete below.
std::atomic<std::size_t> gLive{0};
std::atomic<std::size_t> gPeak{0};

void Counted(void* block) {
    const std::size_t live = gLive.fetch_add(malloc_usable_size(block)) + malloc_usable_size(block);
    std::size_t peak = gPeak.load();
    while (live > peak && !gPeak.compare_exchange_weak(peak, live)) {
    }
}

}  // namespace

// The replacements pair malloc with free; the compiler, seeing free inlined where a delete was
// written, would take them for a mismatch.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
#endif

void* operator new(std::size_t size) {
    void* block = std::malloc(size == 0 ? 1 : size);
    if (!block) throw std::bad_alloc();
    Counted(block);
    return block;
}

void operator delete(void* block) noexcept {
    if (!block) return;
    gLive.fetch_sub(malloc_usable_size(block));
    std::free(block);
}

void operator delete(void* block, std::size_t) noexcept { operator delete(block); }

namespace {

constexpr double kMB = 1024.0 * 1024.0;

void BM_BookOfEveryOrder(benchmark::State& state) {
    std::vector<int> orders;
    for (int order = kalo::squares::kMinOrder; order <= kalo::squares::kMaxOrder; ++order) orders.push_back(order);
    const auto path = std::filesystem::temp_directory_path() / ("kalo_book_bench_" + std::to_string(getpid()) + ".xls");
    auto store = std::make_unique<kalo::squares::TSquareStore>();
    const auto fill = [&store](int order, kalo::gridexport::TCellGrid& grid) {
        grid.SetColCount(order);
        grid.SetRowCount(order);
        kalo::squares::GenerateSquare(*store, order, grid);
    };
    std::size_t peakHeap = 0;
    for (auto _ : state) {
        const std::size_t before = gLive.load();
        gPeak.store(before);
        kalo::gridexport::ExportSquareBook(orders, path, fill);
        peakHeap = std::max(peakHeap, gPeak.load() - before);
    }
    const auto bytes = static_cast<double>(std::filesystem::file_size(path));
    std::filesystem::remove(path);
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    state.counters["file_MB"] = bytes / kMB;
    state.counters["peak_heap_MB"] = static_cast<double>(peakHeap) / kMB;
    state.counters["peak_rss_MB"] = static_cast<double>(usage.ru_maxrss) * 1024.0 / kMB;
    state.counters["peak_heap_per_file_byte"] = static_cast<double>(peakHeap) / bytes;
    std::size_t cells = 0;
    for (const int order : orders) cells += static_cast<std::size_t>(order) * static_cast<std::size_t>(order);
    state.counters["cells"] = static_cast<double>(cells);
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(cells));
}
BENCHMARK(BM_BookOfEveryOrder)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
