// The bench document shown in a viewer of 1280 x 1024: the first screen laid out and painted into an
// image (a new layout every round: the document's width changes before each).

#include "../rvbenchdocument.h"
#include "../widgetbenchmain.h"

#include "platform/richview/rvview.h"

#include <QImage>
#include <QPainter>
#include <QScrollBar>
#include <QTextDocument>

#include <memory>

namespace {

rvbench::BenchDocument *g_bench = nullptr;

void BM_ViewFirstScreen(benchmark::State &state)
{
    int round = 0;
    for (auto _ : state) {
        state.PauseTiming();
        // Another width first, so that the view lays the document out anew.
        g_bench->doc->textDocument()->setTextWidth(600 + (++round % 7));
        auto view = std::make_unique<RvView>();
        view->resize(1280, 1024);
        state.ResumeTiming();
        view->setRvDocument(g_bench->doc.get());
        QImage image(view->viewport()->size(), QImage::Format_ARGB32_Premultiplied);
        view->viewport()->render(&image);
        benchmark::DoNotOptimize(image.constBits());
        state.PauseTiming();
        view.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_ViewFirstScreen)->Unit(benchmark::kMillisecond)->Iterations(7);

void BM_ViewScrollAndPaint(benchmark::State &state)
{
    RvView view;
    view.resize(1280, 1024);
    view.setRvDocument(g_bench->doc.get());
    QImage image(view.viewport()->size(), QImage::Format_ARGB32_Premultiplied);
    int step = 0;
    for (auto _ : state) {
        view.verticalScrollBar()->setValue(((++step) % 20) * 900);
        view.viewport()->render(&image);
        benchmark::DoNotOptimize(image.constBits());
    }
}
BENCHMARK(BM_ViewScrollAndPaint)->Unit(benchmark::kMillisecond)->Iterations(20);

} // namespace

int main(int argc, char **argv)
{
    std::unique_ptr<rvbench::BenchDocument> bench;
    return runWidgetBenchmarks(
        argc, argv,
        [&] {
            bench = std::make_unique<rvbench::BenchDocument>(rvbench::buildBenchDocument());
            g_bench = bench.get();
        },
        [&] { bench.reset(); });
}
