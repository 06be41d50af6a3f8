// The Excel engine filling a table of 10,000 rows x 10 columns (two header rows, row numbers, number
// formats, bottom sums, all border lines) from a query of the reference database into a layout in the
// office's spreadsheet, from Execute to the saved file, with the office already running. Goal: under
// 10 s. The office's start is reported separately.
//
// Needs the project's database cluster running (scripts/db start); QV_DB_PORT, QV_DB_ADMIN, and the
// password as in ../benchdb.h. Reads only generated rows, in the database QV_DB_TEMPLATE (qv_template).

#include "../benchdb.h"
#include "../widgetbenchmain.h"
#include "platform/data/connection/connection.h"
#include "platform/office/calcspreadsheet.h"
#include "reports/texcelengine.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

constexpr int kExcelRows = 10000;

QString benchExcelTemplate()
{
    QString columns;
    const char *const formats[9] = {"0", "0.00", "#,##0.00", "0.000", "#,##0", "0.0", "0.00", "#,##0.00", "0"};
    for (int c = 1; c <= 9; ++c)
        columns += QStringLiteral("<column caption=\"Значение %1\" field=\"v%1\" bottomsum=\"1\"><format format=\"%2\"/></column>")
                       .arg(c)
                       .arg(QLatin1String(formats[c - 1]));
    return QStringLiteral(R"(<?xml version="1.0" encoding="utf-8"?>
<report>
  <commands>
    <rows><![CDATA[SELECT n AS v1, n * 1.25 AS v2, n * 2.5 AS v3, n * 0.125 AS v4, n * 3 AS v5, n * 0.5 AS v6,
      n * 1.75 AS v7, n * 10.25 AS v8, n % 97 AS v9 FROM generate_series(1, %1) n]]></rows>
  </commands>
  <tables>
    <t command="rows" rownumbers="1">
      <area row="1" col="A"/>
      <columns rowcount="2"><column caption="Значения">%2</column></columns>
    </t>
  </tables>
</report>
)")
        .arg(kExcelRows)
        .arg(columns);
}

QTemporaryDir &benchExcelDir()
{
    static QTemporaryDir dir;
    return dir;
}

void BM_ExcelTable10000x10(benchmark::State &state)
{
    qv::CalcSpreadsheet &office = qv::CalcSpreadsheet::shared();
    QElapsedTimer start;
    start.start();
    office.start();
    state.counters["office_start_ms"] = double(start.elapsed());
    const QString templatePath = benchExcelDir().filePath(QStringLiteral("bench.xml"));
    {
        QFile f(templatePath);
        f.open(QIODevice::WriteOnly);
        f.write(benchExcelTemplate().toUtf8());
        auto layout = office.newWorkbook(QString());
        layout->saveAs(benchExcelDir().filePath(QStringLiteral("bench.xls")), QStringLiteral("xls"));
        layout->close();
    }
    qv::data::Connection connection;
    connection.setConnectionString(benchConnectionString(benchEnv("QV_DB_TEMPLATE", QStringLiteral("qv_template"))));
    connection.open();
    TExcelEngine engine;
    engine.Connection = &connection;
    engine.ParamConnection = &connection;
    qv::CalcSpreadsheet::setDesktopOpener([](const QString &) {});
    for (auto _ : state) {
        QVariant result;
        engine.Execute(templatePath, QStringLiteral("bench"), true, {}, nullptr, 0, result);
    }
    if (QFileInfo(engine.OutputFile).size() < 100000)
        state.SkipWithError("the saved file is too small for the rows asked for");
}
BENCHMARK(BM_ExcelTable10000x10)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3)->ReportAggregatesOnly(true);

} // namespace

int main(int argc, char **argv)
{
    return runWidgetBenchmarks(argc, argv);
}
