// One run of a card's change handler script on a card of 200 controls: a fresh engine, the routines,
// the classes of the card and one variable per control, the compilation and the run. It runs after every
// change the user makes, so it should stay well under 10 ms.

#include "../widgetbenchmain.h"

#include <QWidget>

#include "cards/standard/tzrtextcontrol.h"
#include "cards/scripting/zrscript.h"
#include "platform/controls/panel.h"

#include <memory>

namespace {

void BM_ChangeHandlerOn200Controls(benchmark::State &state)
{
    qv::Panel root;
    root.setName(QStringLiteral("pRoot"));
    TZRTextControl *first = nullptr;
    for (int k = 1; k <= 200; ++k) {
        auto *control = TZRComponent::Create<TZRTextControl>(&root);
        control->setName(QStringLiteral("zrText%1").arg(k));
        control->setParentControl(&root);
        control->setBounds(8, k * 30, 300, 24);
        if (!first)
            first = control;
    }
    first->SetValue(QStringLiteral("значение"));
    auto *script = TZRComponent::Create<TZRPascalScript>(&root);
    script->SetTargetControl(first);
    script->SetScript({QStringLiteral("if Self.STRINGVALUE <> '' then"),
                       QStringLiteral("  GlobalBuffer := Self.STRINGVALUE + zrText200.STRINGVALUE + IntToStr(zrText100.Width)"),
                       QStringLiteral("else"), QStringLiteral("  GlobalBuffer := ''")});
    for (auto _ : state) {
        script->ExecuteScript(false);
        benchmark::DoNotOptimize(GlobalBuffer());
    }
}
BENCHMARK(BM_ChangeHandlerOn200Controls)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

} // namespace

int main(int argc, char **argv)
{
    return runWidgetBenchmarks(argc, argv);
}
