// The design surface over 2,000 controls, offscreen:
//   bench_designsurface --benchmark_repetitions=10 --benchmark_report_aggregates_only=true
// Layouts: "nested" is 20 panels of 99 labels each; "flat" is 2,000 labels directly on the root.

#include "platform/component/formtextreader.h"
#include "platform/controls/panel.h"
#include "platform/controls/registercontrols.h"
#include "platform/designer/designsurface.h"

#include <QApplication>
#include <QMouseEvent>
#include <QWidget>

#include <benchmark/benchmark.h>

#include <memory>
#include "../widgetbenchmain.h"

namespace {

// Nested: 20 panels in rows of four, each with 99 labels in 9 columns by 11 rows, so 20 × (1 + 99)
// = 2,000. Flat: 2,000 labels in 40 columns by 50 rows.
QString designBenchLayout(bool nested)
{
    QString t = QStringLiteral("object pRoot: TPanel\n  Left = 0\n  Top = 0\n  Width = 1600\n  Height = 1200\n");
    int n = 0;
    auto label = [&](const QString &indent, int left, int top) {
        ++n;
        t += indent + QStringLiteral("object Label%1: TLabel\n").arg(n);
        t += indent + QStringLiteral("  Left = %1\n  Top = %2\n  Width = 36\n  Height = 16\n").arg(left).arg(top);
        t += indent + QStringLiteral("  AutoSize = False\n  Caption = 'Поле %1'\n").arg(n);
        t += indent + QStringLiteral("end\n");
    };
    if (nested) {
        for (int p = 0; p < 20; ++p) {
            // Panel six (p = 5) starts a new row at left 8, top 248.
            t += QStringLiteral("  object Panel%1: TPanel\n    Left = %2\n    Top = %3\n    Width = 384\n    Height = 236\n")
                     .arg(p + 1)
                     .arg(8 + (p % 4) * 396)
                     .arg(8 + (p / 4) * 240);
            for (int i = 0; i < 99; ++i)
                label(QStringLiteral("    "), 4 + (i % 9) * 40, 4 + (i / 9) * 20);
            t += QStringLiteral("  end\n");
        }
    } else {
        for (int i = 0; i < 2000; ++i)
            label(QStringLiteral("  "), 8 + (i % 40) * 39, 8 + (i / 40) * 23);
    }
    t += QStringLiteral("end\n");
    return t;
}

// Sets up in a fixed order: register the classes, size the root, read the layout, show the widget,
// attach and activate the surface, then process pending events so the setup is done before timing
// starts.
struct DesignBenchRoot {
    std::unique_ptr<qv::Panel> root = std::make_unique<qv::Panel>();
    qv::DesignSurface surface;

    explicit DesignBenchRoot(bool nested)
    {
        qv::registerControlClasses();
        root->setName(QStringLiteral("pRoot"));
        root->setBounds(0, 0, 1600, 1200);
        root->widget()->resize(1600, 1200);
        qv::FormTextReader::read(*root, designBenchLayout(nested));
        root->widget()->show();
        surface.setRoot(root.get());
        surface.setActive(true);
        QApplication::processEvents();
    }
    // Detaches the surface in the destructor body, which runs before either member is destroyed.
    ~DesignBenchRoot() { surface.setRoot(nullptr); }
};

void designMouse(QWidget *w, QEvent::Type type, QPoint pos, Qt::MouseButtons buttons)
{
    // Button is always Left; buttons gives the held state, which the release passes as NoButton.
    QMouseEvent e(type, pos, w->mapToGlobal(pos), Qt::LeftButton, buttons, Qt::NoModifier);
    QApplication::sendEvent(w, &e);
}

void BM_SelectAllAndMoveOneStep(benchmark::State &state)
{
    DesignBenchRoot bench(state.range(0) != 0);
    // The step flips sign each iteration, so the selection moves back and forth around its start.
    int step = qv::DesignSurface::GridStep;
    for (auto _ : state) {
        bench.surface.clearSelection();
        bench.surface.selectAll();
        bench.surface.moveSelection(step, 0);
        step = -step;
        bench.root->widget()->repaint();
    }
    state.SetLabel(state.range(0) ? "nested" : "flat");
}
BENCHMARK(BM_SelectAllAndMoveOneStep)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

void BM_RubberBandOverAll(benchmark::State &state)
{
    DesignBenchRoot bench(false);
    QWidget *overlay = bench.surface.overlay();
    for (auto _ : state) {
        bench.surface.clearSelection();
        // Drags from (2, 2) to (1598, 1198), covering the whole 1600 × 1200 root, with one
        // intermediate move.
        designMouse(overlay, QEvent::MouseButtonPress, QPoint(2, 2), Qt::LeftButton);
        designMouse(overlay, QEvent::MouseMove, QPoint(800, 600), Qt::LeftButton);
        designMouse(overlay, QEvent::MouseMove, QPoint(1598, 1198), Qt::LeftButton);
        designMouse(overlay, QEvent::MouseButtonRelease, QPoint(1598, 1198), Qt::NoButton);
        bench.root->widget()->repaint();
        if (bench.surface.selection().size() != 2000)
            state.SkipWithError("the band did not pick every control");
    }
}
BENCHMARK(BM_RubberBandOverAll)->Unit(benchmark::kMillisecond);

void BM_CopyAndPaste500(benchmark::State &state)
{
    DesignBenchRoot bench(false);
    // The first 500 controls on the root are selected again in each iteration.
    QList<qv::Control *> some = bench.root->controls().mid(0, 500);
    for (auto _ : state) {
        bench.surface.setSelection(some);
        bench.surface.copy();
        bench.surface.clearSelection();
        if (!bench.surface.paste() || bench.surface.selection().size() != 500)
            state.SkipWithError("paste failed");
        // Deleting the 500 pasted copies is paused, so each iteration starts with the same
        // controls.
        state.PauseTiming();
        bench.surface.deleteSelection();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_CopyAndPaste500)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    // No setup callback is passed; DesignBenchRoot registers the control classes itself.
    return runWidgetBenchmarks(argc, argv);
}
