#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "squares/square_store.h"

namespace {

// The grid of strings the window and the exporter would receive.
class TStringGrid : public kalo::squares::ICellTextGrid {
public:
    explicit TStringGrid(int order) : FOrder(order), FCells(static_cast<std::size_t>(order) * order) {}
    void SetCellText(int column, int row, std::string_view text) override {
        FCells[static_cast<std::size_t>(row) * FOrder + column].assign(text);
    }

private:
    int FOrder;
    std::vector<std::string> FCells;
};

void BM_GenerateSquare(benchmark::State& state) {
    const int order = static_cast<int>(state.range(0));
    auto store = std::make_unique<kalo::squares::TSquareStore>();
    TStringGrid grid(order);
    for (auto _ : state) {
        kalo::squares::GenerateSquare(*store, order, grid);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * order * order);
}
BENCHMARK(BM_GenerateSquare)->Arg(249)->Arg(250)->Unit(benchmark::kMicrosecond);

}  // namespace
