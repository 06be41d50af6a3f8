// Reading a 10-column query of 100,000 and of 1,000,000 rows: raw libpq against the data layer, in the
// same run; sorting and locating in the data set. The program makes its own database on the private
// cluster (QV_DB_PORT, QV_DB_ADMIN, and the password as in ../benchdb.h) and drops it at the end.
//
//   build/bench/data/bench_data --benchmark_repetitions=9 --benchmark_report_aggregates_only=true
//       --benchmark_enable_random_interleaving=true
//   (random interleaving runs the repetitions of both sides in turns, so that a busy machine weighs on
//   both alike; add --benchmark_filter=RawLibpq or =DataSetOpen to read process_peak_MB for one alone)
//
// held_MB is the resident memory that one read adds and keeps while its result is open: memory the
// process had freed is given back to the system first (malloc_trim, podblock::releaseKept), so that the
// figure counts what the read itself touched and still holds, whether as the result or as freed memory
// it left behind.

#include "../benchdb.h"
#include "platform/data/connection/connection.h"
#include "platform/data/datasets/podbuffer.h"
#include "platform/data/datasets/query.h"

#include <QCoreApplication>
#include <QFile>

#include <benchmark/benchmark.h>
#include <libpq-fe.h>
#include <malloc.h>
#include <unistd.h>

#include <cstdio>
#include <memory>

namespace {

QString env(const char *name, const QString &fallback)
{
    const QString v = qEnvironmentVariable(name);
    return v.isEmpty() ? fallback : v;
}

QString g_host = QStringLiteral("127.0.0.1");
QString g_port;
QString g_user;
QString g_password;
QString g_database;

// The rows of the table read by a benchmark argument (bench_rows holds 100,000, bench_rows_1m 1,000,000).
QByteArray selectOf(qint64 rows)
{
    return QByteArrayLiteral("select id, code, big, amount, ratio, name, descr, born, stamp, flag from ") +
           (rows >= 1000000 ? QByteArrayLiteral("bench_rows_1m") : QByteArrayLiteral("bench_rows"));
}

QByteArray conninfo(const QString &db)
{
    return QStringLiteral("host=%1 port=%2 dbname=%3 user=%4 password=%5").arg(g_host, g_port, db, g_user, g_password).toUtf8();
}

bool adminExec(const QString &db, const QString &sql)
{
    PGconn *c = PQconnectdb(conninfo(db).constData());
    if (PQstatus(c) != CONNECTION_OK) {
        std::fprintf(stderr, "%s\n", PQerrorMessage(c));
        PQfinish(c);
        return false;
    }
    PGresult *r = PQexec(c, sql.toUtf8().constData());
    const bool ok = PQresultStatus(r) == PGRES_COMMAND_OK || PQresultStatus(r) == PGRES_TUPLES_OK;
    if (!ok)
        std::fprintf(stderr, "%s\n", PQresultErrorMessage(r));
    PQclear(r);
    PQfinish(c);
    return ok;
}

// Resident memory of the process, in megabytes.
double residentMb()
{
    QFile f(QStringLiteral("/proc/self/statm"));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    const QList<QByteArray> parts = f.readAll().split(' ');
    return parts.size() > 1 ? parts[1].toDouble() * double(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0) : 0;
}

// Highest resident memory of the process so far, in megabytes (run one benchmark per process to read
// it for that benchmark alone).
double peakMb()
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : f.readAll().split('\n')) {
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').first().toDouble() / 1024.0;
    }
    return 0;
}

// Resident memory before a read: freed memory is given back first (malloc's, and the freed column buffers
// the row store keeps for a few seconds), so the difference after the read is what the read holds and
// every page it holds is new to it.
double baselineMb()
{
    malloc_trim(0);
    qv::data::podblock::releaseKept();
    return residentMb();
}

std::unique_ptr<qv::data::Connection> connection()
{
    auto c = std::make_unique<qv::data::Connection>();
    c->setConnectionString(QStringLiteral("Provider=PostgreSQL;Data Source=%1,%2;Initial Catalog=%3;User ID=%4;Password=%5")
                               .arg(g_host, g_port, g_database, g_user, g_password));
    c->open();
    return c;
}

void RawLibpq(benchmark::State &state)
{
    PGconn *c = PQconnectdb(conninfo(g_database).constData());
    const QByteArray select = selectOf(state.range(0));
    double peak = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const double before = baselineMb();
        state.ResumeTiming();
        PGresult *r = PQexec(c, select.constData());
        std::size_t sum = 0;
        const int rows = PQntuples(r), cols = PQnfields(r);
        for (int i = 0; i < rows; ++i) {
            for (int j = 0; j < cols; ++j) {
                if (!PQgetisnull(r, i, j))
                    sum += static_cast<std::size_t>(PQgetlength(r, i, j)) + static_cast<unsigned char>(*PQgetvalue(r, i, j));
            }
        }
        benchmark::DoNotOptimize(sum);
        state.PauseTiming();
        peak = std::max(peak, residentMb() - before);
        PQclear(r);
        state.ResumeTiming();
    }
    state.counters["held_MB"] = peak;
    state.counters["process_peak_MB"] = peakMb();
    PQfinish(c);
}

void DataSetOpen(benchmark::State &state)
{
    auto c = connection();
    qv::data::Query q;
    q.setConnection(c.get());
    q.setSqlText(QString::fromLatin1(selectOf(state.range(0))));
    double peak = 0, store = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const double before = baselineMb();
        state.ResumeTiming();
        q.open();
        benchmark::DoNotOptimize(q.recordCount());
        state.PauseTiming();
        peak = std::max(peak, residentMb() - before);
        store = double(q.recordset().store().memoryUsage()) / (1024.0 * 1024.0);
        q.close();
        state.ResumeTiming();
    }
    state.counters["held_MB"] = peak;
    state.counters["store_MB"] = store;
    state.counters["process_peak_MB"] = peakMb();
}

// The open data set that sorting and locating work on.
struct Opened {
    std::unique_ptr<qv::data::Connection> conn = connection();
    qv::data::Query query;
    Opened()
    {
        query.setConnection(conn.get());
        query.setSqlText(QString::fromLatin1(selectOf(100000)));
        query.open();
    }
};

Opened &opened()
{
    static Opened o;
    return o;
}

void Sort(benchmark::State &state, const char *column)
{
    qv::data::Query &q = opened().query;
    bool desc = false;
    for (auto _ : state) {
        q.setSort(QString::fromLatin1(column) + (desc ? QStringLiteral(" DESC") : QStringLiteral(" ASC")));
        desc = !desc;
    }
}

void SortByInteger(benchmark::State &state) { Sort(state, "code"); }
void SortByText(benchmark::State &state) { Sort(state, "name"); }

void LocateLast(benchmark::State &state, const char *field)
{
    qv::data::Query &q = opened().query;
    q.setSort(QString());
    q.last();
    const QVariant value = q.fieldByName(QString::fromLatin1(field))->value();
    for (auto _ : state) {
        q.first();
        if (!q.locate(QString::fromLatin1(field), value))
            state.SkipWithError("not found");
    }
}

void LocateLastById(benchmark::State &state) { LocateLast(state, "id"); }
void LocateLastByName(benchmark::State &state) { LocateLast(state, "name"); }

} // namespace

BENCHMARK(RawLibpq)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(DataSetOpen)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(RawLibpq)->Arg(1000000)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(DataSetOpen)->Arg(1000000)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(SortByInteger)->Unit(benchmark::kMillisecond);
BENCHMARK(SortByText)->Unit(benchmark::kMillisecond);
BENCHMARK(LocateLastById)->Unit(benchmark::kMillisecond);
BENCHMARK(LocateLastByName)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    g_port = env("QV_DB_PORT", QStringLiteral("55432"));
    g_user = env("QV_DB_ADMIN", QStringLiteral("qv_admin"));
    g_password = benchAdminPassword();
    g_database = QStringLiteral("qvbench_data_%1").arg(getpid());
    if (!adminExec(QStringLiteral("postgres"), QStringLiteral("create database %1").arg(g_database)))
        return 1;
    // The million rows continue the hundred thousand: the same values in the same kinds of column.
    const auto table = [](const char *name, int rows) {
        return QStringLiteral(
                   "create table %1 (id integer primary key, code integer, big bigint, amount numeric(12,2),"
                   " ratio double precision, name varchar(50), descr text, born date, stamp timestamp, flag boolean);"
                   "insert into %1 select g, (g::bigint * 7919) % 100003, g::bigint * 1000003, (g % 100000) / 100.0,"
                   " g / 3.0, 'Имя ' || md5(g::text), 'описание строки номер ' || g, date '2000-01-01' + g % 9000,"
                   " timestamp '2020-01-01' + g * interval '1 minute', g % 2 = 0 from generate_series(1, %2) g;"
                   "analyze %1;")
            .arg(QLatin1String(name))
            .arg(rows);
    };
    const bool made = adminExec(g_database, table("bench_rows", 100000) + table("bench_rows_1m", 1000000));
    int rc = 1;
    if (made) {
        benchmark::Initialize(&argc, argv);
        benchmark::RunSpecifiedBenchmarks();
        benchmark::Shutdown();
        rc = 0;
    }
    opened().query.close();
    opened().conn->close();
    adminExec(QStringLiteral("postgres"), QStringLiteral("drop database if exists %1 with (force)").arg(g_database));
    return rc;
}
