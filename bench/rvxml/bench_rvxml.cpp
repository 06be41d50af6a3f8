// Writing the bench document as stored rich text and reading it back into a model, as text (database
// values) and as windows-1251 bytes (clipboard, files).

#include "../rvbenchdocument.h"
#include "platform/richview/rvxml.h"

#include <QGuiApplication>
#include <QTextDocument>

#include <benchmark/benchmark.h>

namespace {

// Builds the bench document once, on first call, with undo off; every benchmark below shares it,
// and each calls this before its timed loop, so the build is never timed.
const rvbench::BenchDocument &benchDocument()
{
    static const rvbench::BenchDocument bench = rvbench::buildBenchDocument(false);
    return bench;
}

void BM_WriteText(benchmark::State &state)
{
    const RvDocument &doc = *benchDocument().doc;
    for (auto _ : state) {
        const QString text = rvxmlWriteText(doc);
        benchmark::DoNotOptimize(text.size());
        // Set every iteration, so the reported value is the last text's length in millions of
        // characters, at least the 5 million of paragraph text plus the markup.
        state.counters["megachars"] = text.size() / 1e6;
    }
}
BENCHMARK(BM_WriteText)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_WriteBytes(benchmark::State &state)
{
    const RvDocument &doc = *benchDocument().doc;
    for (auto _ : state) {
        const QByteArray bytes = rvxmlWriteBytes(doc);
        benchmark::DoNotOptimize(bytes.size());
    }
}
BENCHMARK(BM_WriteBytes)->Unit(benchmark::kMillisecond)->Iterations(5);

// Each iteration reads into a fresh document with undo off and the bench style sheet; making and
// destroying it are paused, so only the read is timed.
template <typename Input, typename Read> void readInto(benchmark::State &state, const Input &input, Read read)
{
    for (auto _ : state) {
        state.PauseTiming();
        auto doc = std::make_unique<RvDocument>();
        doc->textDocument()->setUndoRedoEnabled(false);
        doc->setStyleSheet(benchDocument().doc->styleSheet());
        state.ResumeTiming();
        read(*doc, input);
        benchmark::DoNotOptimize(doc->textDocument()->characterCount());
        state.PauseTiming();
        doc.reset();
        state.ResumeTiming();
    }
}

void BM_ReadText(benchmark::State &state)
{
    // Written once, before the loop, so only reading is measured.
    const QString text = rvxmlWriteText(*benchDocument().doc);
    readInto(state, text, [](RvDocument &doc, const QString &t) { rvxmlReadText(doc, t); });
}
BENCHMARK(BM_ReadText)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_ReadBytes(benchmark::State &state)
{
    const QByteArray bytes = rvxmlWriteBytes(*benchDocument().doc);
    readInto(state, bytes, [](RvDocument &doc, const QByteArray &b) { rvxmlReadBytes(doc, b); });
}
BENCHMARK(BM_ReadBytes)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace

int main(int argc, char **argv)
{
    // Defaults to the offscreen platform so no display is needed; a QT_QPA_PLATFORM already set is
    // kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Made before any benchmark runs, so the shared document is built with a gui application
    // present.
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
