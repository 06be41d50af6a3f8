// Large results on the PostgreSQL driver: rows go into the row store as they arrive, so a result is never
// held twice, a failure after many rows leaves nothing half read, and each result of a script keeps its own
// columns.

#include "qvtest.h"

#include "platform/data/connection/command.h"
#include "platform/data/connection/connection.h"
#include "platform/data/connection/servererror.h"
#include "platform/data/datasets/podbuffer.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <malloc.h>
#include <sys/resource.h>
#include <unistd.h>

using namespace qv::data;

namespace {

std::unique_ptr<Connection> openConnection()
{
    auto c = std::make_unique<Connection>();
    c->setConnectionString(qvtest::database().connectionString());
    c->open();
    return c;
}

long minorFaults()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_minflt;
}

long residentPages()
{
    long size = 0, resident = 0;
    if (FILE *f = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(f, "%ld %ld", &size, &resident) != 2)
            resident = 0;
        std::fclose(f);
    }
    return resident;
}

} // namespace

// The memory a read holds is the row store's: libpq's copy of the whole result, and the copies left behind
// by buffers that grew, would each add about as many pages again. Every new page is counted by the
// system as a fault when it is first written (a huge page as one), so the faults of the read measure
// the pages it touched; what stays resident must be no more than the rows (large buffers take memory
// in huge pages while they grow and give back what lies past their ends).
TEST(LargeResults, ReadingTouchesAndHoldsAboutAsManyNewPagesAsTheRowsHold)
{
    auto conn = openConnection();
    Command cmd;
    cmd.setConnection(conn.get());
    // Eight number columns of 1.2 MB each and a text column of 11 MB.
    cmd.setCommandText(QStringLiteral("select g as id, g + 1 as a, g + 2 as b, g + 3 as c, g * 0.25 as d, g * 0.5 as e,"
                                      " g - 1 as f, -g as h, 'Имя ' || md5(g::text) as name from generate_series(1, 150000) g"));
    cmd.open(); // the first read sets up what every read needs (the connection's buffers, type look-ups)
    // Freed memory goes back to the system first, the first read's kept column buffers too, so that the
    // second read touches new pages.
    malloc_trim(0);
    podblock::releaseKept();
    const long before = minorFaults(), residentBefore = residentPages();
    Recordset rs = cmd.open();
    const long faults = minorFaults() - before;
    const long held = residentPages() - residentBefore;
    ASSERT_EQ(rs.count(), 150000);
    EXPECT_EQ(rs.valueAt(149999, 8).toString().left(4), QStringLiteral("Имя "));
    const long storePages = static_cast<long>(rs.store().memoryUsage() / static_cast<std::size_t>(sysconf(_SC_PAGESIZE)));
    // The row order of the recordset and libpq's buffer for the row being read come on top.
    EXPECT_LT(faults, storePages * 9 / 8 + 512) << "store pages: " << storePages;
    EXPECT_LT(held, storePages * 9 / 8 + 512) << "store pages: " << storePages;
}

// A statement that fails after the server has sent many of its rows gives the server's error and no
// rows; the connection goes on working.
TEST(LargeResults, AFailureAfterManyRowsGivesTheErrorAndNoRows)
{
    auto conn = openConnection();
    Command cmd;
    cmd.setConnection(conn.get());
    cmd.setCommandText(QStringLiteral("select g, 'строка ' || g, 100 / (60000 - g) from generate_series(1, 70000) g"));
    try {
        cmd.open();
        FAIL() << "no error";
    } catch (const ServerError &e) {
        EXPECT_EQ(e.sqlState(), QStringLiteral("22012"));
    }
    cmd.setCommandText(QStringLiteral("select 1 as a; select g from generate_series(1, 50000) g where 100 / (40000 - g) >= 0;"
                                      " select 3 as c"));
    EXPECT_THROW(cmd.execute(), ServerError);
    cmd.setCommandText(QStringLiteral("select count(*) from generate_series(1, 10)"));
    EXPECT_EQ(cmd.open().valueAt(0, 0).toInt(), 10);
}

// A script of several large results, an empty one among them: each keeps its own columns, types and rows.
TEST(LargeResults, EachResultOfAScriptKeepsItsOwnColumnsAndRows)
{
    auto conn = openConnection();
    Command cmd;
    cmd.setConnection(conn.get());
    cmd.setCommandText(QStringLiteral(
        "select g as n, 'первый ' || g as t, date '2026-01-01' + g % 300 as d from generate_series(1, 60000) g;"
        " select 'пусто'::text as e, 1.5::float8 as f where false;"
        " select g * 2 as twice, g % 2 = 0 as even from generate_series(1, 40000) g"));
    const auto sets = cmd.execute();
    ASSERT_EQ(sets.size(), 3u);
    ASSERT_EQ(sets[0].count(), 60000);
    ASSERT_EQ(sets[0].columnCount(), 3);
    EXPECT_EQ(sets[0].column(2).type, FieldType::Date);
    EXPECT_EQ(sets[0].valueAt(59999, 1).toString(), QStringLiteral("первый 60000"));
    EXPECT_EQ(sets[0].valueAt(59999, 2).toDate(), QDate(2026, 1, 1).addDays(60000 % 300));
    EXPECT_EQ(sets[1].count(), 0);
    ASSERT_EQ(sets[1].columnCount(), 2);
    EXPECT_EQ(sets[1].column(0).name, QStringLiteral("e"));
    EXPECT_EQ(sets[1].column(1).type, FieldType::Float);
    ASSERT_EQ(sets[2].count(), 40000);
    ASSERT_EQ(sets[2].columnCount(), 2);
    EXPECT_EQ(sets[2].column(1).type, FieldType::Boolean);
    EXPECT_EQ(sets[2].valueAt(39999, 0).toInt(), 80000);
    EXPECT_EQ(sets[2].valueAt(39999, 1), QVariant(true));
}
