// A base method that selects every document of the generated 100,000-instance space (about 94,000
// rows): sp_MD_BaseMethodTest alone, and the method results window with the procedure and its grid
// (goal 1 s).
//
// Needs the project's database cluster running (scripts/db start); QV_DB_PORT, QV_DB_ADMIN, and the
// password as in ../benchdb.h. Works in a database of its own made from the template and dropped at the
// end. Runs on the offscreen platform unless QT_QPA_PLATFORM says otherwise.

#include "../benchdb.h"
#include "metadata/basetypes/tfmmethodres.h"
#include "platform/data/connection/command.h"
#include "platform/data/connection/connection.h"
#include "platform/data/connection/parameters.h"
#include "platform/data/datasets/storedproc.h"
#include "platform/grid/dbgrid/dbgrid.h"
#include "shell/datamodule/tdm.h"

#include <QApplication>
#include <QTimer>
#include <benchmark/benchmark.h>

#include <memory>
#include "../widgetbenchmain.h"

namespace {

struct MethodResSetup {
    QString database = QStringLiteral("bench_methodres_%1").arg(QCoreApplication::applicationPid());
    std::unique_ptr<qv::data::Connection> admin;
    std::unique_ptr<qv::data::Connection> connection;
    std::unique_ptr<Tdm> data;
    int method = 0;
    int documents = 0;

    MethodResSetup()
    {
        benchCreateScratchDatabase(database, admin, connection);
        // Generating the space takes minutes on a loaded machine; the benchmarks' own statements keep the
        // default time-out.
        connection->setCommandTimeout(0);
        qv::data::Command command;
        command.setConnection(connection.get());
        command.setCommandText(QStringLiteral(
            "with g as (select * from qv_generate_space(100000)) "
            "insert into MD_BaseMethods (IdBaseType, BaseMethodName, BaseMethodAlias, ParsedValue) "
            "select g.IdDocType, 'Все документы', 'Big.AllDocs', "
            "'SELECT i.* FROM vw_APP_InterfaceInstances i WHERE i.IdBaseType = ' || g.IdDocType || ' ORDER BY i.IdInstance' "
            "from g returning IdBaseMethod"));
        method = command.execute().front().valueAt(0, 0).toInt();
        connection->execute(QStringLiteral("analyze"));
        connection->setCommandTimeout(30);
        data = std::make_unique<Tdm>(*connection);
    }

    ~MethodResSetup()
    {
        data.reset();
        connection.reset();
        admin->execute(QStringLiteral("drop database if exists %1 with (force)").arg(database));
    }
};

MethodResSetup &methodResSetup()
{
    static MethodResSetup s;
    return s;
}

void BM_MethodTestProcedure(benchmark::State &state)
{
    MethodResSetup &s = methodResSetup();
    for (auto _ : state) {
        qv::data::StoredProc proc;
        proc.setConnection(s.connection.get());
        proc.setProcedureName(QStringLiteral("sp_MD_BaseMethodTest;1"));
        proc.parameters().add(QStringLiteral("@RETURN_VALUE"), qv::data::FieldType::Integer,
                              qv::data::ParameterDirection::ReturnValue);
        proc.parameters().add(QStringLiteral("@IdBaseMethod"), qv::data::FieldType::Integer)->setValue(s.method);
        proc.open();
        s.documents = proc.recordCount();
    }
    state.counters["rows"] = s.documents;
}
BENCHMARK(BM_MethodTestProcedure)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

void BM_MethodResultsWindow(benchmark::State &state)
{
    MethodResSetup &s = methodResSetup();
    int rows = 0;
    OnMethodResultsShown = [&](TfmMethodRes &form) {
        form.show();
        QCoreApplication::processEvents();
        rows = form.dxDBGrid1->recordCount();
        QTimer::singleShot(0, &form, &QDialog::reject);
    };
    for (auto _ : state)
        ShowMethodResults(QStringLiteral("Все документы"), s.method, false);
    OnMethodResultsShown = nullptr;
    state.counters["rows"] = rows;
}
BENCHMARK(BM_MethodResultsWindow)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

} // namespace

int main(int argc, char **argv)
{
    return runWidgetBenchmarks(argc, argv);
}
