// The Word export of a table-row band over 10,000 records of 5 fields (integer, number, date, text with
// Cyrillic and a character outside the code page, a Null) from a query of the reference database, from
// Execute to the written file. Goal: under 2 s.
//
// Needs the project's database cluster running (scripts/db start); QV_DB_PORT, QV_DB_ADMIN, and the
// password as in ../benchdb.h. Reads only generated rows, in the database QV_DB_TEMPLATE (qv_template).

#include "../benchdb.h"
#include "../widgetbenchmain.h"
#include "platform/core/codepage.h"
#include "platform/data/connection/connection.h"
#include "platform/office/calcspreadsheet.h"
#include "reports/twordengine.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

constexpr int kWordRecords = 10000;

const char *const kWordTemplate = R"(<?xml version="1.0" encoding="utf-8"?>
<report>
  <commands>
    <rows><![CDATA[
SELECT n, n * 1.25 AS amount, date '2024-01-01' + (n % 365) AS day,
       'Статья №' || n || ' ☃' AS title, CASE WHEN n % 3 = 0 THEN NULL ELSE 'есть' END AS note
FROM generate_series(1, %1) n]]></rows>
  </commands>
</report>
)";

const char *const kWordLayout =
    "{\\rtf1\\ansi\\ansicpg1251{\\fonttbl{\\f0\\fcharset204 Arial;}}\\f0\\fs20\n"
    "\\trowd\\cellx1000\\cellx2500\\cellx4000\\cellx8000\\cellx9500\n"
    "\\pard\\intbl [[#rows]][[Counter()]] [[rows.n]]\\cell [[rows.amount]]\\cell [[rows.day]]\\cell "
    "{\\b [[rows.title]]}\\cell [[rows.note]][[/rows]]\\cell\\row\n"
    "\\pard\\par}\n";

void BM_WordRowBand(benchmark::State &state)
{
    QTemporaryDir dir;
    const QString templatePath = dir.path() + QStringLiteral("/bench.xml");
    {
        QFile f(templatePath);
        f.open(QIODevice::WriteOnly);
        f.write(QString::fromUtf8(kWordTemplate).arg(kWordRecords).toUtf8());
        QFile l(dir.path() + QStringLiteral("/bench.rtf"));
        l.open(QIODevice::WriteOnly);
        l.write(kWordLayout);
    }
    qv::data::Connection connection;
    connection.setConnectionString(benchConnectionString(benchEnv("QV_DB_TEMPLATE", QStringLiteral("qv_template"))));
    connection.open();
    TWordEngine engine;
    engine.Connection = &connection;
    engine.ParamConnection = &connection;
    qv::CalcSpreadsheet::setDesktopOpener([](const QString &) {});
    for (auto _ : state) {
        QVariant result;
        engine.Execute(templatePath, QStringLiteral("bench"), true, {}, nullptr, 0, result);
    }
    const qint64 size = QFileInfo(engine.OutputFile).size();
    if (size < qint64(kWordRecords) * 80)
        state.SkipWithError("the document is shorter than the rows asked for");
    state.counters["bytes"] = double(size);
    for (const QString &file : ReportOutputFiles())
        QFile::remove(file);
}
BENCHMARK(BM_WordRowBand)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

} // namespace

int main(int argc, char **argv)
{
    return runWidgetBenchmarks(argc, argv);
}
