// The instance selection frame over 100,000 instances in 50 base types (5 groups of 10): loading the tree
// (goal 500 ms), and the result with everything checked (goal 2 s; the progress is asked once per type).
//
// Needs the project's database cluster running (scripts/db start); QV_DB_PORT, QV_DB_ADMIN, and the
// password as in ../benchdb.h. Works in a database of its own made from the template and dropped at the
// end. Runs on the offscreen platform unless QT_QPA_PLATFORM says otherwise.

#include "../benchdb.h"
#include "metadata/trees/tfrmselectinstance.h"
#include "platform/data/connection/connection.h"

#include <QApplication>
#include <benchmark/benchmark.h>

#include <memory>
#include "../widgetbenchmain.h"

namespace {

// The set is 5 groups of 10 types, which is 50 types; the 100,000 instances are spread evenly over
// them, 2,000 per type.
constexpr int kSelGroups = 5;
constexpr int kSelTypesPerGroup = 10;
constexpr int kSelInstances = 100000;

// One scratch database and one selection frame, built once and shared by both benchmarks; the
// frame is owned here and uses the connection owned next to it.
struct SelectSetup {
    QString database = QStringLiteral("bench_selectinstance_%1").arg(QCoreApplication::applicationPid());
    std::unique_ptr<qv::data::Connection> admin;
    std::unique_ptr<qv::data::Connection> connection;
    std::unique_ptr<TfrmSelectInstance> frame;

    SelectSetup()
    {
        benchCreateScratchDatabase(database, admin, connection);
        connection->execute(QStringLiteral("insert into MD_BaseTypeGroups (BaseTypeGroupName, Ordinal) "
                                           "select 'Группа ' || g, g from generate_series(1, %1) g")
                                .arg(kSelGroups));
        connection->execute(
            QStringLiteral("insert into MD_BaseTypes (IdBaseTypeGroup, BaseTypeName, BaseTypeAlias, BaseTypeDescript, Ordinal) "
                           "select g.IdBaseTypeGroup, 'Тип ' || g.IdBaseTypeGroup || '.' || t, "
                           "'S' || g.IdBaseTypeGroup || '_' || t, 'Описание типа', t "
                           "from MD_BaseTypeGroups g, generate_series(1, %1) t")
                .arg(kSelTypesPerGroup));
        // Instance n goes to the type whose zero-based rank by IdBaseType equals n % 50. For
        // example, n = 1 goes to the second type, n = 50 to the first and n = 99,999 to the
        // fiftieth, so each rank gets exactly 2,000 rows.
        connection->execute(QStringLiteral("insert into MD_Instances (IdBaseType, InstanceName) "
                                           "select t.IdBaseType, 'Экземпляр ' || n "
                                           "from generate_series(1, %1) n "
                                           "join (select IdBaseType, row_number() over (order by IdBaseType) - 1 as k "
                                           "      from MD_BaseTypes) t on t.k = n % %2")
                                .arg(kSelInstances)
                                .arg(kSelGroups * kSelTypesPerGroup));
        // Refreshes the planner statistics after the bulk inserts, so the timed queries are
        // planned against the real row counts.
        connection->execute(QStringLiteral("analyze"));
        frame = std::make_unique<TfrmSelectInstance>(nullptr, connection.get());
        frame->resize(600, 800);
        frame->show();
    }

    // The frame and the connection go first, so that no session of this object is still open when
    // the admin connection drops the database; "with (force)" ends any sessions that remain.
    ~SelectSetup()
    {
        frame.reset();
        connection.reset();
        admin->execute(QStringLiteral("drop database if exists %1 with (force)").arg(database));
    }
};

// A function-local static, so the expensive setup runs on the first benchmark that asks for it and
// is shared afterwards.
SelectSetup &selectSetup()
{
    static SelectSetup s;
    return s;
}

void BM_LoadTree(benchmark::State &state)
{
    SelectSetup &s = selectSetup();
    for (auto _ : state) {
        s.frame->LoadTree();
        QApplication::processEvents();
        // Each reload must yield one type node per generated type, 5 × 10 = 50; a shorter list
        // fails the run.
        if (s.frame->Model().TypeNodes().size() != kSelGroups * kSelTypesPerGroup)
            state.SkipWithError("not every type was loaded");
    }
}
BENCHMARK(BM_LoadTree)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

void BM_GetSelectedEverything(benchmark::State &state)
{
    SelectSetup &s = selectSetup();
    // Loading the tree and checking every top-level group happens once, outside the timed loop, so
    // only the collection of the result is measured.
    s.frame->LoadTree();
    for (int g = 0; g < s.frame->Model().count(); ++g)
        s.frame->Model().SetMark(s.frame->Model().group(g), SelectMark::Checked);
    for (auto _ : state) {
        TSelectedInstances list;
        int calls = 0;
        // The progress callback only counts its calls and returns false; the check after it
        // expects exactly 50 calls, one per type.
        s.frame->GetSelectedInstances(list, [&calls](TfrmSelectInstance *, int) {
            ++calls;
            return false;
        });
        // Every one of the 100,000 instances must be in the list, and the progress must have been
        // asked once per type.
        if (static_cast<int>(list.size()) < kSelInstances || calls != kSelGroups * kSelTypesPerGroup)
            state.SkipWithError("not every instance came, or the progress was not asked once per type");
    }
}
BENCHMARK(BM_GetSelectedEverything)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

} // namespace

int main(int argc, char **argv)
{
    return runWidgetBenchmarks(argc, argv);
}
