// The state list ("Состояния объектов") over a generated space of 100,000 instances (about 20,000 in
// each generator state): choosing another state in the list until the grouped grid is painted. Reports
// the time of one choice (goal: under 300 ms).
//
// Needs the project's database cluster running (scripts/db start); QV_DB_PORT, QV_DB_ADMIN, and the
// password as in ../benchdb.h. Works in a database of its own made from the template and dropped at
// the end.

#include "../benchdb.h"
#include "../widgetbenchmain.h"
#include "browse/tfmstatelist.h"
#include "platform/data/connection/connection.h"
#include "platform/grid/dbgrid/dbgrid.h"
#include "qel_common/data/tqeladoquery.h"
#include "shell/datamodule/tdm.h"

#include <QApplication>
#include <QTreeView>
#include <benchmark/benchmark.h>

#include <memory>

namespace {

struct StateListSetup {
    QString database = QStringLiteral("bench_statelist_%1").arg(QCoreApplication::applicationPid());
    std::unique_ptr<qv::data::Connection> admin;
    std::unique_ptr<qv::data::Connection> connection;
    std::unique_ptr<Tdm> data;
    std::unique_ptr<TfmStateList> form;

    StateListSetup()
    {
        benchCreateScratchDatabase(database, admin, connection);
        connection->setCommandTimeout(900);
        connection->execute(QStringLiteral("select * from qv_generate_space(100000); analyze;"));
        data = std::make_unique<Tdm>(*connection);
        form = std::make_unique<TfmStateList>();
        form->setAttribute(Qt::WA_DeleteOnClose, false);
        form->resize(1000, 700);
        form->show();
    }

    ~StateListSetup()
    {
        form.reset();
        data.reset();
        connection.reset();
        admin->execute(QStringLiteral("drop database if exists %1 with (force)").arg(database));
    }
};

void BM_ChooseState(benchmark::State &state)
{
    static StateListSetup s;
    int status = 0;
    qint64 rows = 0;
    for (auto _ : state) {
        status = (status + 1) % 5;
        s.form->State->locate(QStringLiteral("InstanceStatus"), status);
        s.form->cbStateCloseUp();
        s.form->dxDBGrid1->view()->viewport()->repaint();
        rows += s.form->spRight->recordCount();
    }
    state.counters["rows"] = benchmark::Counter(double(rows) / double(state.iterations()));
}
BENCHMARK(BM_ChooseState)->Unit(benchmark::kMillisecond)->Iterations(5)->Repetitions(5)->UseRealTime()
    ->ReportAggregatesOnly(true);

} // namespace

int main(int argc, char **argv)
{
    return runWidgetBenchmarks(argc, argv);
}
