// A stored layout of 2,000 visual components (nested panels, page controls with tab sheets, labels)
// read into live widgets and aligned, and written back, offscreen.
//   bench_controls --benchmark_repetitions=10 --benchmark_report_aggregates_only=true

#include "platform/component/formtextprinter.h"
#include "platform/component/formtextreader.h"
#include "platform/component/formtextwriter.h"
#include "platform/controls/panel.h"
#include "platform/controls/registercontrols.h"

#include <QApplication>
#include <QWidget>

#include <benchmark/benchmark.h>

#include <memory>
#include "../widgetbenchmain.h"

namespace {

// 10 bands, each: a panel with 14 labels and a page control of 4 sheets, each sheet holding 9 panels
// of 4 labels. 10 * (1 + 14 + 1 + 4 * (1 + 9 * 5)) = 2,000 components.
const QString &layoutText()
{
    // Built once on first call by appending form text: each object is "object Name: Class", its
    // properties are indented two spaces deeper, and each object closes with "end". Nesting is
    // carried only by that indentation and the matching ends.
    static const QString text = [] {
        QString t = QStringLiteral("object pRoot: TPanel\n  Left = 0\n  Top = 0\n  Width = 1024\n  Height = 768\n");
        // One counter shared by all labels keeps their names unique: 10 bands × (14 + 4 × 9 × 4) =
        // 1,580 labels, named lb1 to lb1580.
        int n = 0;
        auto label = [&](const QString &indent, int left, int top) {
            ++n;
            t += indent + QStringLiteral("object lb%1: TLabel\n").arg(n);
            t += indent + QStringLiteral("  Left = %1\n").arg(left);
            t += indent + QStringLiteral("  Top = %1\n").arg(top);
            t += indent + QStringLiteral("  Caption = 'Поле номер %1'\n").arg(n);
            t += indent + QStringLiteral("end\n");
        };
        for (int band = 0; band < 10; ++band) {
            // Each band is 70 high and aligned to the top, and its TabOrder is the band index.
            t += QStringLiteral("  object pBand%1: TPanel\n    Height = 70\n    Align = alTop\n    TabOrder = %1\n")
                     .arg(band);
            for (int i = 0; i < 14; ++i)
                label(QStringLiteral("    "), 8 + (i % 7) * 100, 4 + (i / 7) * 20);
            // The page control is 600 wide and anchored on the right as well, which is what the
            // width changes in BM_Realign exercise.
            t += QStringLiteral("    object pcBand%1: TPageControl\n      Left = 0\n      Top = 44\n      Width = 600\n"
                                "      Height = 200\n      Anchors = [akLeft, akTop, akRight]\n      TabOrder = 0\n")
                     .arg(band);
            for (int s = 0; s < 4; ++s) {
                // arg fills every occurrence of the lowest marker, so both %2 get s: band 3, sheet
                // 1 gives tsBand3_1 with caption 'Закладка 1'.
                t += QStringLiteral("      object tsBand%1_%2: TTabSheet\n        Caption = 'Закладка %2'\n").arg(band).arg(s);
                for (int p = 0; p < 9; ++p) {
                    t += QStringLiteral("        object pCell%1_%2_%3: TPanel\n          Height = 20\n"
                                        "          Align = alTop\n          TabOrder = %3\n")
                             .arg(band)
                             .arg(s)
                             .arg(p);
                    for (int l = 0; l < 4; ++l)
                        label(QStringLiteral("          "), 4 + l * 120, 2);
                    t += QStringLiteral("        end\n");
                }
                t += QStringLiteral("      end\n");
            }
            // Closes the page control, then the band; the order of these ends must mirror the
            // order the objects were opened.
            t += QStringLiteral("    end\n  end\n");
        }
        t += QStringLiteral("end\n");
        return t;
    }();
    return text;
}

// Each call reads the text into a new root, so callers get an independent widget tree.
std::unique_ptr<qv::Panel> readLayout()
{
    auto root = std::make_unique<qv::Panel>();
    qv::FormTextReader::read(*root, layoutText());
    return root;
}

void BM_ReadIntoWidgets(benchmark::State &state)
{
    for (auto _ : state) {
        auto root = readLayout();
        if (root->componentCount() != 2000) {
            state.SkipWithError("wrong layout size");
            return;
        }
        // Destroying the tree is paused, so only reading is timed.
        state.PauseTiming();
        root.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_ReadIntoWidgets)->Unit(benchmark::kMillisecond);

void BM_Realign(benchmark::State &state)
{
    auto root = readLayout();
    int width = 1024;
    for (auto _ : state) {
        // Alternates between 1024 and 1100, so every call changes the width.
        width = width == 1024 ? 1100 : 1024;
        root->setBounds(0, 0, width, 768); // every band and page follows
    }
}
BENCHMARK(BM_Realign)->Unit(benchmark::kMillisecond);

void BM_Write(benchmark::State &state)
{
    auto root = readLayout();
    for (auto _ : state)
        benchmark::DoNotOptimize(qv::FormTextWriter::write(*root));
}
BENCHMARK(BM_Write)->Unit(benchmark::kMillisecond);

// The two halves of writing: the syntax tree of the components, and its text.
void BM_WriteTree(benchmark::State &state)
{
    auto root = readLayout();
    for (auto _ : state)
        benchmark::DoNotOptimize(qv::FormTextWriter::toFormObject(*root));
}
BENCHMARK(BM_WriteTree)->Unit(benchmark::kMillisecond);

void BM_PrintTree(benchmark::State &state)
{
    auto root = readLayout();
    // The tree is built once, outside the loop, so only printing is timed.
    const qv::FormObject tree = qv::FormTextWriter::toFormObject(*root);
    for (auto _ : state)
        benchmark::DoNotOptimize(qv::FormTextPrinter::print(tree));
}
BENCHMARK(BM_PrintTree)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    // Passes class registration to runWidgetBenchmarks as a callback.
    return runWidgetBenchmarks(argc, argv, [] { qv::registerControlClasses(); });
}
