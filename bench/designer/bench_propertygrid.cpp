// The property inspector over 500 selected components, offscreen:
//   bench_propertygrid --benchmark_repetitions=10 --benchmark_report_aggregates_only=true
// Each iteration shows the common properties of 500 panels (labels mixed in: "mixed") and paints the
// inspector, the way a rubber band over a card's controls ends; the write benchmark sets one value
// on all 500.

#include "platform/component/component.h"
#include "platform/controls/label.h"
#include "platform/controls/panel.h"
#include "platform/designer/propertygrid.h"

#include <QApplication>
#include <QTreeView>

#include <benchmark/benchmark.h>

#include <memory>
#include "../widgetbenchmain.h"

namespace {

struct PropertyGridBench {
    qv::Component owner;
    QList<QObject *> selection;
    qv::PropertyGrid inspector;

    explicit PropertyGridBench(bool mixed)
    {
        for (int i = 0; i < 500; ++i) {
            qv::Control *c = mixed && i % 2 ? static_cast<qv::Control *>(new qv::Label(&owner))
                                            : static_cast<qv::Control *>(new qv::Panel(&owner));
            c->setName(QStringLiteral("C%1").arg(i + 1));
            c->setBounds(i % 40 * 20, i / 40 * 20, 16, 16);
            selection.append(c);
        }
        inspector.resize(320, 700);
        inspector.show();
        QApplication::processEvents();
    }
};

void BM_ShowCommonPropertiesOf500(benchmark::State &state)
{
    PropertyGridBench bench(state.range(0) != 0);
    for (auto _ : state) {
        bench.inspector.setObjects(bench.selection);
        bench.inspector.view()->viewport()->repaint();
        state.PauseTiming();
        bench.inspector.setObjects({});
        state.ResumeTiming();
    }
    state.SetLabel(state.range(0) ? "mixed" : "panels");
}
BENCHMARK(BM_ShowCommonPropertiesOf500)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_WriteOneValueTo500(benchmark::State &state)
{
    PropertyGridBench bench(false);
    bench.inspector.setObjects(bench.selection);
    qv::PropertyGridModel *model = bench.inspector.model();
    const QModelIndex tag = model->indexOfPath(QStringLiteral("Tag"), 1);
    int n = 0;
    for (auto _ : state) {
        if (!model->setValueText(tag, QString::number(++n)))
            state.SkipWithError("the write was refused");
        bench.inspector.view()->viewport()->repaint();
    }
}
BENCHMARK(BM_WriteOneValueTo500)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    return runWidgetBenchmarks(argc, argv);
}
