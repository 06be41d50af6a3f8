// A data grid over 100,000 and over 1,000,000 rows (the benchmarks' argument of 100,000 or more): opening the data set
// under the grid, sorting by a column, grouping by a column, a footer sum, and painting the visible rows.
// Runs against the private database cluster (scripts/db start; QV_DB_PORT, QV_DB_ADMIN, and the password
// as in ../benchdb.h); the rows live in tables of its own database "qv_bench_grid", made on first use.
//   bench_grid --benchmark_repetitions=5 --benchmark_report_aggregates_only=true

#include "../benchdb.h"
#include "platform/data/connection/connection.h"
#include "platform/data/datasets/datasource.h"
#include "platform/data/datasets/query.h"
#include "platform/grid/dbgrid/dbgrid.h"
#include "platform/grid/treelist/gridcolumn.h"

#include <QApplication>
#include <QPixmap>
#include <QTreeView>

#include <benchmark/benchmark.h>

#include <memory>
#include "../widgetbenchmain.h"

using namespace qv::data;
using namespace qv::grid;

namespace {

QString env(const char *name, const QString &fallback)
{
    const QString v = qEnvironmentVariable(name);
    return v.isEmpty() ? fallback : v;
}

QString connectionString(const QString &database)
{
    return QStringLiteral("Provider=PostgreSQL;Data Source=127.0.0.1,%1;Initial Catalog=%2;User ID=%3;Password=%4")
        .arg(env("QV_DB_PORT", QStringLiteral("55432")), database, env("QV_DB_ADMIN", QStringLiteral("qv_admin")),
             benchAdminPassword());
}

// The table of a benchmark's row count.
QString tableOf(qint64 rows)
{
    return rows >= 1000000 ? QStringLiteral("bench_rows_1m") : QStringLiteral("bench_rows");
}

// Makes the benchmark's database and its tables of 100,000 and 1,000,000 rows when they are missing.
void prepareDatabase()
{
    {
        Connection admin;
        admin.setConnectionString(connectionString(QStringLiteral("postgres")));
        admin.open();
        Query exists;
        exists.setConnection(&admin);
        exists.setSqlText(QStringLiteral("select count(*) from pg_database where datname = 'qv_bench_grid'"));
        exists.open();
        if (exists.field(0)->asInteger() == 0)
            admin.execute(QStringLiteral("create database qv_bench_grid"));
    }
    Connection c;
    c.setConnectionString(connectionString(QStringLiteral("qv_bench_grid")));
    c.open();
    for (const qint64 rows : {100000, 1000000}) {
        c.execute(QStringLiteral(
                      "create table if not exists %1 (id integer primary key, name varchar(100), category varchar(50),"
                      " qty integer, amount numeric(12, 2), created timestamp);"
                      "insert into %1 select n, format('Строка %s', md5(n::text)), format('Категория %s', n % 50), n % 1000,"
                      " round((n % 100000) * 1.37, 2), timestamp '2020-01-01' + n * interval '1 minute'"
                      " from generate_series(1, %2) n where not exists (select 1 from %1)")
                      .arg(tableOf(rows))
                      .arg(rows));
    }
}

struct Fixture {
    Connection conn;
    Query query;
    DataSource source;
    std::unique_ptr<DBGrid> grid;
    qint64 rows = 0;

    explicit Fixture(qint64 rowCount) : rows(rowCount)
    {
        conn.setConnectionString(connectionString(QStringLiteral("qv_bench_grid")));
        conn.open();
        query.setConnection(&conn);
        query.setSqlText(QStringLiteral("select id, name, category, qty, amount, created from %1 order by id").arg(tableOf(rowCount)));
        source.setDataSet(&query);
        grid = std::make_unique<DBGrid>();
        grid->resize(1000, 700);
        grid->setDataSource(&source);
    }
    GridColumn *col(const char *name) { return grid->columnByFieldName(QString::fromLatin1(name)); }
};

std::unique_ptr<Fixture> g_fixture; // of the row count used last; gone before the application

// The grid over the rows of the benchmark's argument of 100,000 or more (one grid at a time, so that a million rows
// are held once).
Fixture &fixture(const benchmark::State &state)
{
    const qint64 rows = state.range(0) >= 100000 ? state.range(0) : state.range(1);
    if (!g_fixture || g_fixture->rows != rows) {
        g_fixture.reset();
        g_fixture = std::make_unique<Fixture>(rows);
    }
    if (!g_fixture->query.active())
        g_fixture->query.open();
    return *g_fixture;
}

// Opening the data set under a shown grid: reading the rows, making the columns, building the rows.
void BM_OpenUnderGrid(benchmark::State &state)
{
    Fixture &f = fixture(state);
    f.grid->show();
    for (auto _ : state) {
        state.PauseTiming();
        f.query.close();
        state.ResumeTiming();
        f.query.open();
        QApplication::processEvents();
    }
    state.counters["rows"] = f.grid->recordCount();
    state.counters["store_MB"] = double(f.query.recordset().store().memoryUsage()) / (1024.0 * 1024.0);
}

// The grid's own part of opening: binding an open data set.
void BM_BindOpenDataSet(benchmark::State &state)
{
    Fixture &f = fixture(state);
    for (auto _ : state) {
        f.grid->setDataSource(nullptr);
        f.grid->setDataSource(&f.source);
        QApplication::processEvents();
    }
}

// Sorting by a column as a header click does (text or integer column), alternating the direction.
void BM_Sort(benchmark::State &state)
{
    Fixture &f = fixture(state);
    GridColumn *c = state.range(0) == 0 ? f.col("name") : f.col("qty");
    bool descending = false;
    for (auto _ : state) {
        c->setSorted(descending ? SortOrder::Descending : SortOrder::Ascending);
        descending = !descending;
    }
    f.grid->clearSorting();
}

// Grouping by a column with 50 values (the rows sorted by it, the groups and their counts worked out).
void BM_Group(benchmark::State &state)
{
    Fixture &f = fixture(state);
    GridColumn *c = f.col("category");
    for (auto _ : state) {
        c->setGroupIndex(0);
        state.PauseTiming();
        c->setGroupIndex(-1);
        f.grid->clearSorting();
        state.ResumeTiming();
    }
}

// A footer sum of a numeric column over every row.
void BM_FooterSum(benchmark::State &state)
{
    Fixture &f = fixture(state);
    f.grid->setShowFooter(true);
    GridColumn *c = f.col("amount");
    for (auto _ : state) {
        c->setSummaryFooterType(SummaryKind::Sum);
        benchmark::DoNotOptimize(f.grid->footerValue(c));
        state.PauseTiming();
        c->setSummaryFooterType(SummaryKind::None);
        state.ResumeTiming();
    }
}

// Painting the visible rows of the grid (grouped, with a footer sum): independent of the row count.
void BM_Paint(benchmark::State &state)
{
    Fixture &f = fixture(state);
    f.grid->show();
    f.grid->setShowFooter(true);
    f.col("amount")->setSummaryFooterType(SummaryKind::Sum);
    f.col("category")->setGroupIndex(0);
    f.grid->fullExpand();
    QApplication::processEvents();
    for (auto _ : state)
        benchmark::DoNotOptimize(f.grid->grab());
    f.col("category")->setGroupIndex(-1);
    f.grid->clearSorting();
}

BENCHMARK(BM_OpenUnderGrid)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_BindOpenDataSet)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_Sort)->ArgsProduct({{0, 1}, {100000, 1000000}})->Unit(benchmark::kMillisecond)->Iterations(6);
BENCHMARK(BM_Group)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_FooterSum)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_Paint)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace

int main(int argc, char **argv)
{
    return runWidgetBenchmarks(argc, argv, prepareDatabase, [] { g_fixture.reset(); });
}
