// The bench document written as RTF, and that RTF read back into an empty model with the same style
// sheet.

#include "../rvbenchdocument.h"
#include "../widgetbenchmain.h"

#include "platform/richview/rvrtf.h"

#include <memory>

namespace {

// Set by the setup step in main before any benchmark runs, and freed by its teardown step.
rvbench::BenchDocument *g_rtfBench = nullptr;

void BM_RtfWrite(benchmark::State &state)
{
    for (auto _ : state) {
        const QByteArray rtf = RvRtfWriter().write(*g_rtfBench->doc);
        benchmark::DoNotOptimize(rtf.constData());
        // The size of the written RTF, in bytes.
        state.counters["bytes"] = double(rtf.size());
    }
}
BENCHMARK(BM_RtfWrite)->Unit(benchmark::kMillisecond)->Iterations(7);

void BM_RtfRead(benchmark::State &state)
{
    // The RTF is written once before the loop, so the read rounds time only reading.
    const QByteArray rtf = RvRtfWriter().write(*g_rtfBench->doc);
    for (auto _ : state) {
        state.PauseTiming();
        auto doc = std::make_unique<RvDocument>();
        // The empty model takes the source's style sheet while timing is paused.
        doc->setStyleSheet(g_rtfBench->doc->styleSheet());
        state.ResumeTiming();
        RvRtfReader reader;
        benchmark::DoNotOptimize(reader.read(*doc, 0, rtf));
        state.PauseTiming();
        // Freeing the filled model is not timed.
        doc.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_RtfRead)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace

int main(int argc, char **argv)
{
    std::unique_ptr<rvbench::BenchDocument> bench;
    // The first lambda builds the shared document before the benchmarks and the second frees it
    // afterwards.
    return runWidgetBenchmarks(
        argc, argv,
        [&] {
            bench = std::make_unique<rvbench::BenchDocument>(rvbench::buildBenchDocument());
            g_rtfBench = bench.get();
        },
        [&] { bench.reset(); });
}
