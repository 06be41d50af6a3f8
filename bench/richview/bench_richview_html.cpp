// The bench document written as the editor's HTML body with converter settings (picture templates,
// page breaks, the system's links, tables and paragraphs), and its style sheet as CSS.

#include "../rvbenchdocument.h"
#include "richtext/rvhtmlconverter.h"

#include <QApplication>

#include <benchmark/benchmark.h>

namespace {

// The document is built once, without undo, and both benchmarks share it. The first call comes
// before the timed loop, so building it is never timed.
const rvbench::BenchDocument &benchHtmlDocument()
{
    static const rvbench::BenchDocument bench = rvbench::buildBenchDocument(false);
    return bench;
}

// Converter settings as section headers and key=value lines, in the [Image] and [Items] sections.
// The %...% placeholders are passed to RvHtmlBody as written.
const QStringList kBenchHtmlSettings = {
    QStringLiteral("[Image]"),
    QStringLiteral("Location=/images/%IdInstance%%ImageWidth%%ImageHeight%.jpg"),
    QStringLiteral("ImageWidth=_w%Value%"),
    QStringLiteral("ImageHeight=_h%Value%"),
    QStringLiteral("alt=%Value%"),
    QStringLiteral("[Items]"),
    QStringLiteral("Pagebreak=<div class=\"pagebreak\"></div>"),
};

void BM_HtmlBody(benchmark::State &state)
{
    const RvDocument &doc = *benchHtmlDocument().doc;
    for (auto _ : state) {
        const QString html = RvHtmlBody(doc, kBenchHtmlSettings);
        // Keeps the body from being optimised away.
        benchmark::DoNotOptimize(html.size());
        // The counter is in millions of characters: a body of 2,500,000 characters gives 2.5.
        state.counters["megachars"] = html.size() / 1e6;
    }
}
BENCHMARK(BM_HtmlBody)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_SheetCss(benchmark::State &state)
{
    const RvStyleSheet &sheet = benchHtmlDocument().doc->styleSheet();
    for (auto _ : state) {
        // Only the style sheet is written, not the document text, and it is timed in microseconds
        // over 100 rounds.
        const QString css = RvCssWriter::write(sheet);
        benchmark::DoNotOptimize(css.size());
    }
}
BENCHMARK(BM_SheetCss)->Unit(benchmark::kMicrosecond)->Iterations(100);

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
