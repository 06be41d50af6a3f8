// A grid of 1,000 rows with an RTF column, offscreen: painting the screen of visible rows with the
// documents already read ("warm") and with every text read anew ("cold", the first paint of a screen).
//   bench_richeditcolumn --benchmark_repetitions=10 --benchmark_report_aggregates_only=true

#include "platform/data/datasets/datasource.h"
#include "platform/data/datasets/field.h"
#include "platform/grid/dbgrid/dbgrid.h"
#include "platform/rtf/rtfdocument.h"
#include "qel_common/editors/tdxdbgridricheditcolumn.h"

#include <QApplication>
#include <QTreeView>

#include <benchmark/benchmark.h>

#include <memory>
#include "../widgetbenchmain.h"

namespace {

using qv::data::FieldType;

// Sets up the fixture: 1,000 records with an integer Id and an RTF memo Body, bound to a grid
// whose Body column is a rich-edit column. The grid is shown, so each repaint of its viewport
// paints real rows.
struct RichGridBench {
    qv::data::DataSet rows;
    std::unique_ptr<qv::data::DataSource> source;
    std::unique_ptr<qv::grid::DBGrid> grid;

    RichGridBench()
    {
        // Each field is created with the data set as its parent, and the order of creation fixes
        // the indexes used below: field(0) is Id and field(1) is Body.
        new qv::data::Field(&rows, QStringLiteral("Id"), FieldType::Integer);
        new qv::data::Field(&rows, QStringLiteral("Body"), FieldType::Memo);
        rows.open();
        for (int i = 0; i < 1000; ++i) {
            rows.append();
            rows.field(0)->setValue(i + 1);
            // Each row's RTF carries its own number in bold, so no two Body texts are the same.
            rows.field(1)->setValue(
                QStringLiteral("{\\rtf1\\ansi\\ansicpg1251{\\fonttbl{\\f0\\fswiss Arial;}}{\\colortbl;\\red200\\green0"
                               "\\blue0;}\\f0\\fs20 Строка \\b %1\\b0 : \\cf1 выделенный \\cf0\\i курсив\\i0  и "
                               "\\ul подчёркнутый\\ulnone  текст}")
                    .arg(i + 1));
            rows.post();
        }
        // Moves the current record back from the last appended row to the first before the grid is
        // bound.
        rows.first();
        source = std::make_unique<qv::data::DataSource>(nullptr, &rows);
        grid = std::make_unique<qv::grid::DBGrid>();
        grid->addColumn(new qv::grid::GridColumn(grid.get()), QStringLiteral("Id"));
        auto *body = new TdxDBGridRichEditColumn(grid.get());
        grid->addColumn(body, QStringLiteral("Body"));
        grid->setDataSource(source.get());
        body->setWidth(600);
        grid->resize(760, 900);
        grid->show();
        // Lets the show and resize events run before any timing starts.
        QApplication::processEvents();
    }
};

void BM_PaintVisibleRows(benchmark::State &state)
{
    RichGridBench bench;
    // Argument 0 times warm paints and argument 1 times cold ones.
    const bool cold = state.range(0) != 0;
    QWidget *viewport = bench.grid->view()->viewport();
    // This first paint fills the column's documents, so warm rounds reuse them.
    viewport->repaint();
    for (auto _ : state) {
        if (cold) {
            // Clearing the shared documents is left out of the time, so a cold round times only
            // reading the texts again during the paint.
            state.PauseTiming();
            TdxDBGridRichEditColumn::Documents().clear();
            state.ResumeTiming();
        }
        viewport->repaint();
    }
    state.SetLabel(cold ? "cold" : "warm");
}
BENCHMARK(BM_PaintVisibleRows)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    return runWidgetBenchmarks(argc, argv);
}
