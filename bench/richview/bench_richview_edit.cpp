// Typing in the middle of the bench document in an editor of 1280 x 1024: one keystroke per round
// (the key event, the model's checks, the item events and a paint of the screen). The counters give
// the median and the 99th percentile over all rounds.

#include "../rvbenchdocument.h"
#include "../widgetbenchmain.h"

#include "platform/richview/rvedit.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QKeyEvent>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include <algorithm>
#include <memory>
#include <vector>

namespace {

rvbench::BenchDocument *g_editBench = nullptr;

void BM_EditKeystrokeInTheMiddle(benchmark::State &state)
{
    RvDocument *doc = g_editBench->doc.get();
    doc->textDocument()->setUndoRedoEnabled(true);
    RvEdit edit;
    edit.resize(1280, 1024);
    edit.setRvDocument(doc);
    edit.show();
    // The middle of the document, inside a text item.
    QTextBlock block = doc->textDocument()->findBlock(doc->textDocument()->characterCount() / 2);
    while (block.isValid() && block.length() < 100)
        block = block.next();
    QTextCursor cursor(block);
    cursor.setPosition(block.position() + 40);
    edit.setTextCursor(cursor);
    edit.ensureCursorVisible();
    QImage image(edit.viewport()->size(), QImage::Format_ARGB32_Premultiplied);
    std::vector<double> times;
    const QString letters = QStringLiteral("abcdefghij klmnopqrst");
    int n = 0;
    for (auto _ : state) {
        const QString text(letters.at(n++ % letters.size()));
        QElapsedTimer timer;
        timer.start();
        QKeyEvent press(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, text);
        QCoreApplication::sendEvent(&edit, &press);
        edit.viewport()->render(&image);
        const double seconds = double(timer.nsecsElapsed()) / 1e9;
        state.SetIterationTime(seconds);
        times.push_back(seconds * 1000);
    }
    std::sort(times.begin(), times.end());
    state.counters["median_ms"] = times[times.size() / 2];
    state.counters["p99_ms"] = times[std::min(times.size() - 1, times.size() * 99 / 100)];
    state.counters["max_ms"] = times.back();
}
BENCHMARK(BM_EditKeystrokeInTheMiddle)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1000);

} // namespace

int main(int argc, char **argv)
{
    std::unique_ptr<rvbench::BenchDocument> bench;
    return runWidgetBenchmarks(
        argc, argv,
        [&] {
            bench = std::make_unique<rvbench::BenchDocument>(rvbench::buildBenchDocument());
            g_editBench = bench.get();
        },
        [&] { bench.reset(); });
}
