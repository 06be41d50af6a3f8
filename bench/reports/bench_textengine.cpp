// The text export of 100,000 lines of 8 fields (number and date formats, padding, quoting) from a query
// of the reference database, from Execute with the output choice answered to the saved file. Goal:
// under 1 s.
//
// Needs the project's database cluster running (scripts/db start); QV_DB_PORT, QV_DB_ADMIN, and the
// password as in ../benchdb.h. Reads only generated rows, in the database QV_DB_TEMPLATE (qv_template).

#include "../benchdb.h"
#include "../widgetbenchmain.h"
#include "platform/data/connection/connection.h"
#include "qel_common/ui/messageboxes.h"
#include "reports/ttextengine.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <memory>

namespace {

constexpr int kTextLines = 100000;

const char *const kTextTemplate = R"(<?xml version="1.0" encoding="utf-8"?>
<report separator=";" quote="" DecimalSeparator="." DateFormat="dd.mm.yyyy">
  <rows>
    <command><![CDATA[
SELECT n, n * 1.25 AS amount, date '2024-01-01' + (n % 365) AS day,
       timestamp '2024-01-01 08:00' + n * interval '1 minute' AS moment,
       'Статья "' || n || '"' AS title, n % 7 AS kind, -n * 0.5 AS balance, 'x' AS code
FROM generate_series(1, :count) n]]></command>
    <fields>
      <field fieldname="n" length="8" fillchar="0"/>
      <field fieldname="amount" format="#,##0.00" length="14" fillchar=" "/>
      <field fieldname="day" format="dd.mm.yyyy"/>
      <field fieldname="moment" format="yyyy-mm-dd hh:nn"/>
      <field fieldname="title" length="24"/>
      <field fieldname="kind"/>
      <field fieldname="balance" format="0.0;-0.0;0"/>
      <field fieldname="code" length="3"/>
    </fields>
  </rows>
  <params><count name="count" datatype="ptInt"><value>%1</value></count></params>
</report>
)";

void BM_TextExport(benchmark::State &state)
{
    QTemporaryDir dir;
    const QString templatePath = dir.path() + QStringLiteral("/bench.xml");
    {
        QFile f(templatePath);
        f.open(QIODevice::WriteOnly);
        f.write(QString::fromUtf8(kTextTemplate).arg(kTextLines).toUtf8());
    }
    qv::data::Connection connection;
    connection.setConnectionString(benchConnectionString(benchEnv("QV_DB_TEMPLATE", QStringLiteral("qv_template"))));
    connection.open();
    TTextEngine engine;
    engine.Connection = &connection;
    engine.ParamConnection = &connection;
    const QString output = dir.path() + QStringLiteral("/out.txt");
    TTextEngine::ChooseOutput = [&output](bool, const QString &, QString &path) {
        path = output;
        return true;
    };
    // The run ends with "Действие завершено": answered here instead of waiting for a click.
    const MessageBoxHandler previousBoxes =
        SetMessageBoxHandler([](MessageBoxKind, const QString &, const QString &) { return 0; });
    for (auto _ : state) {
        QVariant result;
        engine.Execute(templatePath, QStringLiteral("bench"), false, {}, nullptr, 0, result);
    }
    SetMessageBoxHandler(previousBoxes);
    const qint64 size = QFileInfo(output).size();
    if (size < qint64(kTextLines) * 60)
        state.SkipWithError("the file is shorter than the lines asked for");
    state.counters["bytes"] = double(size);
}
BENCHMARK(BM_TextExport)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

} // namespace

int main(int argc, char **argv)
{
    return runWidgetBenchmarks(argc, argv);
}
