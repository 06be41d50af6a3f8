// Building the bench document through the item API, and restyling the text style that a fifth of its
// text uses.

#include "../rvbenchdocument.h"

#include <QGuiApplication>
#include <QTextDocument>

#include <benchmark/benchmark.h>

namespace {

void BM_BuildBenchDocument(benchmark::State &state)
{
    const bool undo = state.range(0) != 0;
    for (auto _ : state) {
        rvbench::BenchDocument bench = rvbench::buildBenchDocument(undo);
        benchmark::DoNotOptimize(bench.doc->textDocument()->characterCount());
        state.PauseTiming();
        state.counters["megabytes"] = bench.doc->textDocument()->characterCount() / 1e6;
        // Freeing the document is not timed, so each round times only building it.
        bench = {};
        state.ResumeTiming();
    }
}
BENCHMARK(BM_BuildBenchDocument)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_RestyleFifthOfText(benchmark::State &state)
{
    // The document is built with undo on and is shared by every round.
    rvbench::BenchDocument bench = rvbench::buildBenchDocument(true);
    RvTextStyle style = bench.doc->styleSheet().TextStyles.at(1);
    int round = 0;
    for (auto _ : state) {
        // The size alternates between 10 and 9: round 1 gives 9 + 1 = 10 and round 2 gives 9 + 0 =
        // 9. Italic also flips each round, so every setTextStyle call gets a style that differs
        // from the current one.
        style.SpecialSize = 9 + (++round % 2);
        style.Style ^= rvfsItalic;
        bench.doc->setTextStyle(1, style);
    }
}
BENCHMARK(BM_RestyleFifthOfText)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace

int main(int argc, char **argv)
{
    // Uses the offscreen platform unless the caller has already set one.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
