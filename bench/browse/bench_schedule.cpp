// The calendar ("Календарь") over the documents of a generated space of 107,000 instances (100,580
// documents, each placed by its date): opening the window until its month view is painted (goal: under
// 400 ms), and switching to each view of the view menu until it is painted (goal: under 50 ms each).
//
// Needs the project's database cluster running (scripts/db start); QV_DB_PORT, QV_DB_ADMIN, and the
// password as in ../benchdb.h. Works in a database of its own made from the template and dropped at
// the end.
//   bench_schedule --benchmark_repetitions=5 --benchmark_report_aggregates_only=true

#include "../benchdb.h"
#include "../widgetbenchmain.h"
#include "browse/tfmschedule.h"
#include "browse/tfrmschedule.h"
#include "platform/data/connection/connection.h"
#include "platform/grid/scheduler/scheduler.h"
#include "platform/grid/scheduler/schedulerevents.h"
#include "qel_common/data/tqeladoquery.h"
#include "shell/datamodule/tdm.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <benchmark/benchmark.h>

#include <memory>

namespace {

struct ScheduleSetup {
    QString database = QStringLiteral("bench_schedule_%1").arg(QCoreApplication::applicationPid());
    std::unique_ptr<qv::data::Connection> admin;
    std::unique_ptr<qv::data::Connection> connection;
    std::unique_ptr<Tdm> data;
    int docType = 0;

    ScheduleSetup()
    {
        benchCreateScratchDatabase(database, admin, connection);
        connection->setCommandTimeout(900);
        connection->execute(QStringLiteral("select * from qv_generate_space(107000); analyze;"));
        data = std::make_unique<Tdm>(*connection);
        qv::data::Query q;
        q.setConnection(connection.get());
        q.setSqlText(QStringLiteral("select IdBaseType from MD_BaseTypes where BaseTypeAlias = 'BigDoc'"));
        q.open();
        docType = q.fields().at(0)->asInteger();
    }

    ~ScheduleSetup()
    {
        data.reset();
        connection.reset();
        admin->execute(QStringLiteral("drop database if exists %1 with (force)").arg(database));
    }

    std::unique_ptr<TfmSchedule> open() const
    {
        auto w = std::make_unique<TfmSchedule>();
        w->setAttribute(Qt::WA_DeleteOnClose, false);
        w->resize(1400, 900);
        w->show();
        w->InitFromMenu(docType, 0, QStringLiteral("Календарь документов"), 0, QString());
        return w;
    }
};

std::unique_ptr<ScheduleSetup> g_setup;
std::unique_ptr<TfmSchedule> g_switchWindow;

ScheduleSetup &setup()
{
    if (!g_setup)
        g_setup = std::make_unique<ScheduleSetup>();
    return *g_setup;
}

void BM_OpenCalendar(benchmark::State &state)
{
    ScheduleSetup &s = setup();
    qint64 events = 0;
    for (auto _ : state) {
        std::unique_ptr<TfmSchedule> w = s.open();
        qv::grid::Scheduler *scheduler = w->Data->cxScheduler1;
        benchmark::DoNotOptimize(scheduler->activeView()->grab());
        events = scheduler->eventSource()->count();
        state.PauseTiming();
        w.reset();
        state.ResumeTiming();
    }
    state.counters["events"] = double(events);
}
BENCHMARK(BM_OpenCalendar)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

void BM_SwitchView(benchmark::State &state)
{
    ScheduleSetup &s = setup();
    if (!g_switchWindow)
        g_switchWindow = s.open();
    TfrmSchedule *f = g_switchWindow->Data;
    QAction *item = f->pmView->actions().at(static_cast<int>(state.range(0)));
    state.SetLabel(item->text().toStdString());
    for (auto _ : state) {
        // From the year view each time, so that every switch lays its view out anew.
        state.PauseTiming();
        f->cxScheduler1->setActiveView(f->cxScheduler1->yearView());
        state.ResumeTiming();
        item->trigger();
        benchmark::DoNotOptimize(f->cxScheduler1->activeView()->grab());
    }
}
BENCHMARK(BM_SwitchView)->DenseRange(0, 6)->Unit(benchmark::kMillisecond)->Iterations(10)->UseRealTime();

} // namespace

int main(int argc, char **argv)
{
    return runWidgetBenchmarks(argc, argv, {}, [] {
        g_switchWindow.reset();
        g_setup.reset();
    });
}
