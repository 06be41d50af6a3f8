// The card designer over 2,000 controls and 300 data items, offscreen:
//   bench_carddesigner --benchmark_repetitions=10 --benchmark_report_aggregates_only=true
// The layout is 20 panels of 99 labels each; items 1 to 300 are bound to one label each (by hint).

#include "metadata/designer/tfmdesigner.h"

#include "platform/controls/control.h"
#include "platform/controls/panel.h"
#include "platform/controls/registercontrols.h"
#include "platform/designer/designsurface.h"

#include <QApplication>

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>
#include "../widgetbenchmain.h"

namespace {

// Builds the layout text: a 1600 x 1200 root holding 20 panels of 99 labels each, 1,980 labels
// numbered across the panels, so panel 2 starts at Label100.
QString cardDesignerBenchLayout()
{
    QString t = QStringLiteral("object pRoot: TPanel\n  Left = 0\n  Top = 0\n  Width = 1600\n  Height = 1200\n");
    int n = 0;
    for (int p = 0; p < 20; ++p) {
        // Panels sit four to a row, 396 apart and 240 down; panel 6 (p = 5) lands at Left 8 + 396
        // = 404, Top 8 + 240 = 248.
        t += QStringLiteral("  object Panel%1: TPanel\n    Left = %2\n    Top = %3\n    Width = 384\n    Height = 236\n")
                 .arg(p + 1)
                 .arg(8 + (p % 4) * 396)
                 .arg(8 + (p / 4) * 240);
        for (int i = 0; i < 99; ++i) {
            ++n;
            // Labels sit nine to a row, 40 apart and 20 down (i = 10 gives Left 44, Top 24); every
            // %1 becomes n, so Label150 gets Hint F150, the key cardDesignerBenchBound matches.
            t += QStringLiteral("    object Label%1: TLabel\n      Left = %2\n      Top = %3\n      Width = 36\n"
                                "      Height = 16\n      Hint = 'F%1'\n      AutoSize = False\n"
                                "      Caption = 'Поле %1'\n    end\n")
                     .arg(n)
                     .arg(4 + (i % 9) * 40)
                     .arg(4 + (i / 9) * 20);
        }
        // Closes the panel before the next one starts.
        t += QStringLiteral("  end\n");
    }
    return t + QStringLiteral("end\n");
}

// owned keeps the items alive; items holds the same pointers as the list SetFields takes. Items F1
// to F300 match labels 1 to 300.
struct CardDesignerBenchItems {
    std::vector<std::unique_ptr<TDesignDataItem>> owned;
    QList<TDesignDataItem *> items;

    CardDesignerBenchItems()
    {
        const QMetaObject *label = TfmDesigner::ToolClass(6);
        const QMetaObject *panel = TfmDesigner::ToolClass(1);
        for (int i = 1; i <= 300; ++i) {
            auto item = std::make_unique<TDesignDataItem>(QStringLiteral("Поле %1").arg(i), QStringLiteral("F%1").arg(i),
                                                          true, QStringLiteral("Строка"));
            // Every item accepts the same two tool classes.
            item->Classes = {label, panel};
            items << item.get();
            owned.push_back(std::move(item));
        }
    }
};

bool cardDesignerBenchBound(qv::Component *control, TDesignDataItem *item)
{
    // Bound means the control's hint equals the item's field name. The cast requires every
    // component passed in to be a Control.
    return static_cast<qv::Control *>(control)->hint() == item->FieldName.toString();
}

std::unique_ptr<TfmDesigner> cardDesignerBenchOpen(const QString &text, const CardDesignerBenchItems &items)
{
    auto designer = std::make_unique<TfmDesigner>();
    designer->resize(1400, 900);
    designer->LoadLayout(text, 0, 0);
    designer->OnIsBound = cardDesignerBenchBound;
    designer->StartDesign();
    designer->SetFields(items.items);
    designer->SetClassLists(nullptr, nullptr);
    designer->RefreshComponentList();
    designer->show();
    // Lets the events queued by show run inside this call, so BM_OpenToShown times them too.
    QApplication::processEvents();
    return designer;
}

void BM_OpenToShown(benchmark::State &state)
{
    // Each benchmark registers the classes itself, so they are in place whichever benchmark runs
    // first.
    qv::registerControlClasses();
    const QString text = cardDesignerBenchLayout();
    CardDesignerBenchItems items;
    for (auto _ : state) {
        std::unique_ptr<TfmDesigner> designer = cardDesignerBenchOpen(text, items);
        // Destroying the designer is paused, so only the open is timed.
        state.PauseTiming();
        designer.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_OpenToShown)->Unit(benchmark::kMillisecond);

void BM_RefreshAfterMove(benchmark::State &state)
{
    qv::registerControlClasses();
    CardDesignerBenchItems items;
    std::unique_ptr<TfmDesigner> designer = cardDesignerBenchOpen(cardDesignerBenchLayout(), items);
    // Label150 is bound to item F150, at index 149 of items, which the check after the loop reads.
    auto *label = qobject_cast<qv::Control *>(designer->pRoot->findComponent(QStringLiteral("Label150")));
    designer->Surface->select(label);
    int step = qv::DesignSurface::GridStep;
    for (auto _ : state) {
        // The move reports a change, which refreshes the list.
        designer->Surface->moveSelection(step, 0);
        // Alternating +step and -step brings the label back every second iteration, so it never
        // drifts.
        step = -step;
    }
    // After every refresh, item 150 must still point to a control.
    if (!items.items.at(149)->Component)
        state.SkipWithError("the item lost its control");
}
BENCHMARK(BM_RefreshAfterMove)->Unit(benchmark::kMillisecond);

void BM_OkToText(benchmark::State &state)
{
    qv::registerControlClasses();
    CardDesignerBenchItems items;
    std::unique_ptr<TfmDesigner> designer = cardDesignerBenchOpen(cardDesignerBenchLayout(), items);
    for (auto _ : state) {
        // The designer is opened once before the loop; only producing the layout text is timed.
        const QString text = designer->LayoutText();
        benchmark::DoNotOptimize(text);
    }
}
BENCHMARK(BM_OkToText)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    return runWidgetBenchmarks(argc, argv);
}
