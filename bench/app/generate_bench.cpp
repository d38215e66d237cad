// The window's Generate command as the user sees it: the grid model filled through the view adapter,
// then one paint of the cells on screen, on Qt's offscreen platform.

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>
#include <QPushButton>
#include <QTableView>
#include <memory>

#include "app/main_form.h"
#include "app/numeric_edit.h"

namespace {

QApplication& Application() {
    static int argc = 1;
    static char name[] = "app_bench";
    static char* argv[] = {name, nullptr};
    static std::unique_ptr<QApplication> application = [] {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        return std::make_unique<QApplication>(argc, argv);
    }();
    return *application;
}

void BM_GenerateAndPaint(benchmark::State& state) {
    Application();
    kalo::app::TForm1 form;
    form.show();
    QApplication::processEvents();
    auto* order = form.findChild<kalo::app::TNumericEdit*>(QStringLiteral("TLado"));
    auto* gerar = form.findChild<QPushButton*>(QStringLiteral("Gerar"));
    auto* grid = form.findChild<QTableView*>(QStringLiteral("SG1"));
    order->SetText(QString::number(state.range(0)));
    QImage canvas(grid->viewport()->size(), QImage::Format_ARGB32_Premultiplied);

    for (auto _ : state) {
        gerar->click();
        grid->viewport()->render(&canvas);
        benchmark::ClobberMemory();
    }
    if (grid->model()->rowCount() != state.range(0)) state.SkipWithError("the grid does not show the order");
    state.SetItemsProcessed(state.iterations() * state.range(0) * state.range(0));
}
BENCHMARK(BM_GenerateAndPaint)->Arg(3)->Arg(250)->Unit(benchmark::kMillisecond);

}  // namespace

namespace {

// The first square of order 250 after start-up, in a window that has shown only order 3 so far.
void BM_FirstGenerateAfterStartUp(benchmark::State& state) {
    Application();
    for (auto _ : state) {
        state.PauseTiming();
        auto form = std::make_unique<kalo::app::TForm1>();
        form->show();
        QApplication::processEvents();
        auto* order = form->findChild<kalo::app::TNumericEdit*>(QStringLiteral("TLado"));
        auto* gerar = form->findChild<QPushButton*>(QStringLiteral("Gerar"));
        auto* grid = form->findChild<QTableView*>(QStringLiteral("SG1"));
        order->SetText(QStringLiteral("250"));
        QImage canvas(grid->viewport()->size(), QImage::Format_ARGB32_Premultiplied);
        state.ResumeTiming();

        gerar->click();
        grid->viewport()->render(&canvas);
        benchmark::ClobberMemory();

        state.PauseTiming();
        form.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_FirstGenerateAfterStartUp)->Unit(benchmark::kMillisecond);

}  // namespace
