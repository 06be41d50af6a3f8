/*
 * Runs the data layer's Connection and Command against the reference PostgreSQL database through
 * psqlODBC, and in some tests also through libpq for comparison. The OdbcTest fixture opens a
 * fresh ODBC connection for each test. One helper builds the ODBC connection string by adding the
 * driver setting, and scalar reads the first cell of a query. The tests cover server identity,
 * column types, long values, typed parameters, several result sets with notices, error mapping,
 * transaction tracking, time-outs, a killed backend, late loading of the driver manager, login
 * failures, quoting of connection values, session date order and parameter types described by the
 * server.
 */
#include "qvtest.h"
#include "loadedlibraries.h"

#include "platform/core/variant.h"
#include "platform/data/connection/command.h"
#include "platform/data/connection/connection.h"
#include "platform/data/connection/connectionstring.h"
#include "platform/data/drivers/parameterdescription.h"
#include "platform/data/connection/servererror.h"
#include "platform/data/drivers/sessiondates.h"
#include "platform/odbc/odbcdriver.h"

#include <QDateTime>
#include <QElapsedTimer>

#include <gtest/gtest.h>

using namespace qv::data;

namespace {

// The driver is registered during static initialisation, with the call folded into a bool; the
// fixture and the standalone tests assert this flag before they connect.
const bool registered = (qv::odbc::OdbcDriver::registerWithDataLayer(), true);

// The reference database reached through PostgreSQL's ODBC driver.
QString odbcConnectionString()
{
    // Adding the ODBC Driver setting to the reference string sends the connection through psqlODBC
    // instead of libpq.
    return qvtest::database().connectionString() + QStringLiteral(";ODBC Driver=PostgreSQL Unicode");
}

std::unique_ptr<Connection> connectOdbc()
{
    auto c = std::make_unique<Connection>();
    c->setConnectionString(odbcConnectionString());
    c->open();
    return c;
}

// Without the driver setting, the same string opens through libpq; this gives an admin session
// apart from the ODBC one, and the comparison route.
std::unique_ptr<Connection> connectLibpq()
{
    auto c = std::make_unique<Connection>();
    c->setConnectionString(qvtest::database().connectionString());
    c->open();
    return c;
}

QVariant scalar(Connection &c, const QString &sql)
{
    Command cmd;
    cmd.setConnection(&c);
    cmd.setCommandText(sql);
    Recordset rs = cmd.open();
    // An empty result gives an invalid QVariant instead of reading a row that is not there.
    return rs.count() > 0 ? rs.valueAt(0, 0) : QVariant();
}

class OdbcTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Asserting in SetUp stops the test before it connects if registration did not happen.
        ASSERT_TRUE(registered);
        conn = connectOdbc();
    }
    std::unique_ptr<Connection> conn;
};

} // namespace

TEST_F(OdbcTest, OpensThroughTheOdbcDriverAndKnowsTheServer)
{
    EXPECT_TRUE(conn->connected());
    EXPECT_EQ(conn->serverKind(), ServerKind::PostgreSQL);
    EXPECT_EQ(conn->defaultDatabase(), qvtest::database().name);
    EXPECT_EQ(conn->userName(), qvtest::database().user);
    EXPECT_FALSE(conn->serverVersion().isEmpty());
    // The statements really go through ODBC: the backend's application is psqlODBC's, not ours.
    EXPECT_NE(scalar(*conn, QStringLiteral("select application_name from pg_stat_activity where pid = pg_backend_pid()")).toString(),
              QStringLiteral("Quorvane"));
}

TEST_F(OdbcTest, ReadsEveryKindOfColumn)
{
    Command cmd;
    cmd.setConnection(conn.get());
    // One row with a column per server type; the checks below map each column to a FieldType and
    // compare its value, including Cyrillic text, a leap-day date, millisecond times, a null and
    // an empty text.
    cmd.setCommandText(QStringLiteral(
        "select 7::int as i, 70000000000::bigint as big, 3::smallint as s, true as b, 2.5::float8 as f, "
        "12.34::numeric(10,2) as n, 'Привет'::varchar(20) as v, 'длинный текст'::text as t, 'ab'::char(3) as c, "
        "'\\x00ff10'::bytea as bin, date '2024-02-29' as d, time '13:14:15.250' as tm, "
        "timestamp '2024-02-29 13:14:15.250' as ts, null::int as nothing, ''::text as empty"));
    Recordset rs = cmd.open();
    ASSERT_EQ(rs.count(), 1);
    auto col = [&](const char *name) { return rs.columnIndex(QString::fromLatin1(name)); };
    auto val = [&](const char *name) { return rs.valueAt(0, col(name)); };
    EXPECT_EQ(rs.column(col("i")).type, FieldType::Integer);
    EXPECT_EQ(val("i").toInt(), 7);
    EXPECT_EQ(rs.column(col("big")).type, FieldType::LargeInt);
    EXPECT_EQ(val("big").toLongLong(), 70000000000LL);
    EXPECT_EQ(rs.column(col("s")).type, FieldType::SmallInt);
    EXPECT_EQ(rs.column(col("b")).type, FieldType::Boolean);
    EXPECT_EQ(val("b").toBool(), true);
    EXPECT_DOUBLE_EQ(val("f").toDouble(), 2.5);
    EXPECT_EQ(rs.column(col("n")).type, FieldType::BCD);
    EXPECT_EQ(rs.column(col("n")).scale, 2);
    EXPECT_DOUBLE_EQ(val("n").toDouble(), 12.34);
    EXPECT_EQ(rs.column(col("v")).type, FieldType::String);
    EXPECT_EQ(rs.column(col("v")).size, 20);
    EXPECT_EQ(val("v").toString(), QStringLiteral("Привет"));
    EXPECT_EQ(rs.column(col("t")).type, FieldType::Memo);
    EXPECT_EQ(val("t").toString(), QStringLiteral("длинный текст"));
    EXPECT_EQ(rs.column(col("c")).type, FieldType::FixedChar);
    // The server pads char(3), so 'ab' comes back as 'ab ' with a trailing blank.
    EXPECT_EQ(val("c").toString(), QStringLiteral("ab "));
    EXPECT_EQ(val("bin").toByteArray(), QByteArray::fromHex("00ff10"));
    EXPECT_EQ(val("d").toDate(), QDate(2024, 2, 29));
    EXPECT_EQ(val("tm").toTime(), QTime(13, 14, 15, 250));
    EXPECT_EQ(val("ts").toDateTime(), QDateTime(QDate(2024, 2, 29), QTime(13, 14, 15, 250)));
    // A null and an empty text must stay apart: the null int reads as null, while the empty text
    // is a non-null empty string.
    EXPECT_TRUE(qv::isNull(val("nothing")));
    EXPECT_FALSE(qv::isNull(val("empty")));
    EXPECT_EQ(val("empty").toString(), QString());
}

TEST_F(OdbcTest, LongValuesArriveWhole)
{
    // The text is 20000 letters plus a five-letter tail, 20005 characters. The bytes are i*7 cut
    // to a char; 7 shares no factor with 256, so every byte value occurs.
    const QString text = QString(20000, u'ж') + QStringLiteral("конец");
    QByteArray bytes(100000, '\0');
    for (int i = 0; i < bytes.size(); ++i)
        bytes[i] = char(i * 7);
    Command cmd;
    cmd.setConnection(conn.get());
    cmd.setCommandText(QStringLiteral("select :T::text as t, :B::bytea as b, length(:T::text) as n"));
    cmd.parameters().paramByName(u"T")->setValue(text);
    // Only B is given an explicit type, Blob, before its value is set.
    cmd.parameters().paramByName(u"B")->setDataType(FieldType::Blob);
    cmd.parameters().paramByName(u"B")->setValue(bytes);
    Recordset rs = cmd.open();
    // The server's length() matches the client's size() because every character here fits in one
    // UTF-16 unit.
    EXPECT_EQ(rs.valueAt(0, 2).toInt(), text.size());
    EXPECT_EQ(rs.valueAt(0, 0).toString(), text);
    EXPECT_EQ(rs.valueAt(0, 1).toByteArray(), bytes);
}

TEST_F(OdbcTest, TypedParametersRoundTrip)
{
    struct Case {
        const char *name;
        FieldType type;
        QVariant value;
        const char *cast;
    };
    // Each case binds one typed value as :V and casts it on the server. The text case carries
    // quote and comment characters, which must come back as plain data.
    const Case cases[] = {
        {"integer", FieldType::Integer, 42, "int"},
        {"large integer", FieldType::LargeInt, QVariant(qlonglong(1) << 40), "bigint"},
        {"small integer", FieldType::SmallInt, 7, "smallint"},
        {"boolean", FieldType::Boolean, true, "boolean"},
        {"float", FieldType::Float, 0.125, "float8"},
        {"decimal", FieldType::BCD, 1234.5678, "numeric"},
        {"date", FieldType::Date, QDate(1999, 12, 31), "date"},
        {"date-time", FieldType::DateTime, QDateTime(QDate(2020, 1, 2), QTime(3, 4, 5, 678)), "timestamp"},
        {"text", FieldType::String, QStringLiteral("Ёлка'; drop table x; --"), "text"},
        {"bytes", FieldType::VarBytes, QByteArray("\x01\x00\x02", 3), "bytea"},
        {"null integer", FieldType::Integer, qv::nullVariant(), "int"},
        {"null text", FieldType::String, qv::nullVariant(), "text"},
    };
    for (const Case &c : cases) {
        Command cmd;
        cmd.setConnection(conn.get());
        cmd.setCommandText(QStringLiteral("select :V::%1 as v").arg(QLatin1String(c.cast)));
        Parameter *p = cmd.parameters().paramByName(u"V");
        p->setDataType(c.type);
        p->setValue(c.value);
        Recordset rs = cmd.open();
        const QVariant got = rs.valueAt(0, 0);
        // For null cases the test checks only that a null comes back, then skips the value
        // comparison.
        if (qv::isNull(c.value)) {
            EXPECT_TRUE(qv::isNull(got)) << c.name;
            continue;
        }
        // Both sides are converted to the case's type first, so a returned value held in a
        // different QVariant type still compares equal.
        EXPECT_EQ(convertValue(got, c.type), convertValue(c.value, c.type)) << c.name << ": " << got.toString().toStdString();
    }
}

TEST_F(OdbcTest, SeveralResultsRowCountsAndMessages)
{
    QList<ServerMessage> messages;
    // Server notices and warnings reach OnInfoMessage while execute runs, and are collected in
    // order.
    conn->OnInfoMessage = [&](Connection *, const ServerMessage &m) { messages.append(m); };
    Command cmd;
    cmd.setConnection(conn.get());
    // Only the two selects return result sets. The update raises the rows 2 and 3 to 3 and 4, so
    // the count is still 3.
    cmd.setCommandText(QStringLiteral(
        "create temp table odbc_t (x int); insert into odbc_t values (1), (2), (3); "
        "select x from odbc_t order by x; update odbc_t set x = x + 1 where x > 1; "
        "do $$ begin raise notice 'готово %', 3; raise warning 'и ещё'; raise notice 'готово %', 3; end $$; select count(*) as n from odbc_t"));
    qint64 affected = 0;
    std::vector<Recordset> sets = cmd.execute(&affected);
    ASSERT_EQ(sets.size(), 2u);
    EXPECT_EQ(sets[0].count(), 3);
    EXPECT_EQ(sets[1].valueAt(0, 0).toInt(), 3);
    // There are three messages, including the repeated notice, so identical messages are not
    // merged.
    ASSERT_EQ(messages.size(), 3);
    EXPECT_EQ(messages[0].text, QStringLiteral("готово 3"));
    EXPECT_EQ(messages[0].severity, QStringLiteral("NOTICE"));
    EXPECT_EQ(messages[1].text, QStringLiteral("и ещё"));
    EXPECT_EQ(messages[1].severity, QStringLiteral("WARNING"));
    EXPECT_EQ(messages[2].text, QStringLiteral("готово 3"));

    // The rows are now 1, 3 and 4, so x >= 3 matches two rows; the following delete matches none
    // and returns 0.
    cmd.setCommandText(QStringLiteral("update odbc_t set x = 0 where x >= 3"));
    EXPECT_EQ(cmd.executeNoRecords(), 2);
    cmd.setCommandText(QStringLiteral("delete from odbc_t where x > 100"));
    EXPECT_EQ(cmd.executeNoRecords(), 0);
}

TEST_F(OdbcTest, ServerErrorsCarryTheServersTextAndState)
{
    try {
        conn->execute(QStringLiteral("select 1/0"));
        FAIL() << "no error";
    } catch (const ServerError &e) {
        // SQLSTATE 22012 is passed through, while division by zero maps to the general error code;
        // the message is only the server's text, and the failing statement is kept.
        EXPECT_EQ(e.sqlState(), QStringLiteral("22012"));
        EXPECT_EQ(e.errorCode(), ErrorCode::General);
        EXPECT_EQ(e.message(), QStringLiteral("division by zero"));
        EXPECT_EQ(e.statement(), QStringLiteral("select 1/0"));
    }
    conn->execute(QStringLiteral("create temp table odbc_u (k int primary key)"));
    conn->execute(QStringLiteral("insert into odbc_u values (1)"));
    try {
        conn->execute(QStringLiteral("insert into odbc_u values (1)"));
        FAIL() << "no error";
    } catch (const ServerError &e) {
        // A primary-key clash maps to IntegrityViolation and counts as a duplicate key; the count
        // of 1 afterwards shows the failed insert added nothing.
        EXPECT_EQ(e.errorCode(), ErrorCode::IntegrityViolation);
        EXPECT_TRUE(e.isDuplicateKey());
    }
    EXPECT_EQ(scalar(*conn, QStringLiteral("select count(*) from odbc_u")).toInt(), 1);
}

TEST_F(OdbcTest, TransactionsFollowTheServersState)
{
    conn->execute(QStringLiteral("create temp table odbc_tr (x int)"));
    EXPECT_FALSE(conn->inTransaction());
    conn->beginTrans();
    EXPECT_TRUE(conn->inTransaction());
    conn->execute(QStringLiteral("insert into odbc_tr values (1)"));
    // After the failed insert the transaction is still open and the next insert succeeds; the
    // rollback then undoes both good inserts, leaving a count of 0.
    EXPECT_THROW(conn->execute(QStringLiteral("insert into odbc_tr values ('x')")), ServerError);
    EXPECT_TRUE(conn->inTransaction());
    conn->execute(QStringLiteral("insert into odbc_tr values (2)"));
    conn->rollbackTrans();
    EXPECT_FALSE(conn->inTransaction());
    EXPECT_EQ(scalar(*conn, QStringLiteral("select count(*) from odbc_tr")).toInt(), 0);

    conn->beginTrans();
    conn->execute(QStringLiteral("insert into odbc_tr values (1)"));
    conn->execute(QStringLiteral("insert into odbc_tr values (2)"));
    conn->commitTrans();
    EXPECT_FALSE(conn->inTransaction());
    EXPECT_EQ(scalar(*conn, QStringLiteral("select count(*) from odbc_tr")).toInt(), 2);

    // A transaction begun by a statement of the caller's own is seen too.
    conn->execute(QStringLiteral("begin"));
    EXPECT_TRUE(conn->inTransaction());
    conn->execute(QStringLiteral("rollback"));
    EXPECT_FALSE(conn->inTransaction());
}

TEST_F(OdbcTest, ACommandTimeOutCancelsTheStatement)
{
    Command cmd;
    cmd.setConnection(conn.get());
    // A one-second time-out against a ten-second sleep: the error must come within 5 seconds, be
    // flagged as a time-out with the layer's fixed text, and leave the connection usable.
    cmd.setCommandTimeout(1);
    cmd.setCommandText(QStringLiteral("select pg_sleep(10)"));
    QElapsedTimer t;
    t.start();
    try {
        cmd.execute();
        FAIL() << "no time-out";
    } catch (const ServerError &e) {
        EXPECT_TRUE(e.isTimeout());
        EXPECT_EQ(e.message(), QStringLiteral("Превышено время ожидания выполнения команды"));
    }
    EXPECT_LT(t.elapsed(), 5000);
    EXPECT_EQ(scalar(*conn, QStringLiteral("select 5")).toInt(), 5);
}

TEST_F(OdbcTest, AKilledServerConnectionIsAClearErrorWithoutHanging)
{
    // The ODBC backend's pid is read over that connection, and then a separate libpq session
    // terminates that backend.
    const int pid = scalar(*conn, QStringLiteral("select pg_backend_pid()")).toInt();
    auto admin = connectLibpq();
    admin->execute(QStringLiteral("select pg_terminate_backend(%1)").arg(pid));
    QElapsedTimer t;
    t.start();
    try {
        conn->execute(QStringLiteral("select 1"));
        FAIL() << "no error";
    } catch (const ServerError &e) {
        // The next statement must fail with ConnectionFailed within 5 seconds; if the code
        // differs, the server's text is printed.
        EXPECT_EQ(e.errorCode(), ErrorCode::ConnectionFailed) << e.serverText().toStdString();
    }
    EXPECT_LT(t.elapsed(), 5000);
}

// The driver manager is opened when the first ODBC driver is made, not linked: a run that never connects
// through ODBC never loads it.
TEST(OdbcLibrary, TheDriverManagerIsLoadedAtTheFirstOdbcConnectionAndNotBefore)
{
    // Loaded libraries belong to the process, so the test runs itself alone in a fresh process,
    // where nothing has yet loaded the driver manager.
    if (!qvtest::inFreshProcess())
        return qvtest::runAloneInFreshProcess();
    EXPECT_FALSE(qvtest::libraryLoaded(QV_ODBC_LIBRARY));
    const auto c = connectOdbc();
    EXPECT_EQ(scalar(*c, QStringLiteral("select 6 * 7")).toInt(), 42);
    EXPECT_TRUE(qvtest::libraryLoaded(QV_ODBC_LIBRARY));
}

TEST(OdbcFailures, LoginFailuresAndMissingDriversAreClearErrors)
{
    ASSERT_TRUE(registered);
    Connection c;
    c.setConnectionString(odbcConnectionString());
    try {
        // The explicit user with a wrong password must fail as LoginFailed rather than as a
        // general error.
        c.open(qvtest::database().user, QStringLiteral("wrong password"));
        FAIL() << "connected with a wrong password";
    } catch (const ServerError &e) {
        EXPECT_EQ(e.errorCode(), ErrorCode::LoginFailed) << e.serverText().toStdString();
    }
    Connection d;
    // A driver name the driver manager does not know must fail as ConnectionFailed, with that name
    // in the message.
    d.setConnectionString(qvtest::database().connectionString() + QStringLiteral(";ODBC Driver=No Such Driver"));
    try {
        d.open();
        FAIL() << "connected through a driver that does not exist";
    } catch (const ServerError &e) {
        EXPECT_EQ(e.errorCode(), ErrorCode::ConnectionFailed);
        EXPECT_TRUE(e.message().contains(QStringLiteral("No Such Driver"))) << e.message().toStdString();
    }
}

TEST(OdbcFailures, HostileValuesInTheConnectionStringCannotAddSettings)
{
    ASSERT_TRUE(registered);
    auto admin = connectLibpq();
    // The password holds a semicolon, braces, an equals sign, both kinds of quote and a Database
    // keyword; doubling its single quotes makes it a valid literal for create role.
    const QString password = QStringLiteral("p;w}=d\"x'{y;Database=postgres");
    admin->execute(QStringLiteral("drop role if exists odbc_hostile"));
    // Dropping the role first keeps create role from failing on a role left behind by a run that
    // stopped early.
    admin->execute(QStringLiteral("create role odbc_hostile login password '%1'").arg(QString(password).replace(u'\'', QStringLiteral("''"))));

    // The role's name and password are set through ConnectionString; opening with them must log in
    // as exactly that role.
    ConnectionString cs = ConnectionString::parse(odbcConnectionString());
    cs.setValue(QStringLiteral("User ID"), QStringLiteral("odbc_hostile"));
    cs.setValue(QStringLiteral("Password"), password);
    Connection c;
    c.setConnectionString(cs.toString());
    c.open();
    EXPECT_EQ(scalar(c, QStringLiteral("select current_user")).toString(), QStringLiteral("odbc_hostile"));
    // The password's "Database=postgres" did not move the connection to another database.
    EXPECT_EQ(scalar(c, QStringLiteral("select current_database()")).toString(), qvtest::database().name);
    c.close();

    // A wrong password that tries to add settings is just a wrong password.
    cs.setValue(QStringLiteral("Password"), QStringLiteral("x;UID=%1;PWD=%2").arg(qvtest::database().user, qvtest::database().password));
    Connection d;
    d.setConnectionString(cs.toString());
    EXPECT_THROW(d.open(), ServerError);
    admin->execute(QStringLiteral("drop role odbc_hostile"));
}

// A date sent as text ("01.02.2024", as the user types it) is read by both drivers in the order of the
// interface language, whatever the server's default style, and dates still come back in ISO form.
TEST(SessionDates, ADateSentAsTextIsReadInTheInterfaceLanguagesOrderByBothDrivers)
{
    ASSERT_TRUE(registered);
    const QString database = qvtest::database().name;
    auto admin = connectLibpq();
    // With SQL, MDY as the database default, the server alone would read 01.02.2024 month first;
    // the Russian cases expect 1 February, the US cases 2 January.
    admin->execute(QStringLiteral("alter database \"%1\" set DateStyle = 'SQL, MDY'").arg(database));
    struct Case {
        const char *name;
        bool odbc;
        QLocale locale;
        QDate date;
    };
    const Case cases[] = {
        {"libpq, Russian", false, QLocale(QLocale::Russian, QLocale::Russia), QDate(2024, 2, 1)},
        {"ODBC, Russian", true, QLocale(QLocale::Russian, QLocale::Russia), QDate(2024, 2, 1)},
        {"libpq, English (US)", false, QLocale(QLocale::English, QLocale::UnitedStates), QDate(2024, 1, 2)},
        {"ODBC, English (US)", true, QLocale(QLocale::English, QLocale::UnitedStates), QDate(2024, 1, 2)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Each case sets its locale and then opens a new connection, so no session is carried over
        // from an earlier case.
        SetSessionLocale(c.locale);
        auto conn = c.odbc ? connectOdbc() : connectLibpq();
        Command cmd;
        cmd.setConnection(conn.get());
        cmd.setCommandText(QStringLiteral("select cast(:Typed as date), cast(cast(:Typed as date) as text)"));
        cmd.parameters().paramByName(u"Typed")->setValue(QStringLiteral("01.02.2024"));
        const Recordset rs = cmd.open();
        EXPECT_EQ(rs.valueAt(0, 0).toDate(), c.date);
        // The date cast to text must be ISO yyyy-MM-dd, not in the SQL, MDY style set above.
        EXPECT_EQ(rs.valueAt(0, 1).toString(), c.date.toString(Qt::ISODate));
    }
    // Puts back the Russian locale and the database's DateStyle, so later tests do not inherit
    // this test's settings.
    SetSessionLocale(QLocale(QLocale::Russian, QLocale::Russia));
    admin->execute(QStringLiteral("alter database \"%1\" reset DateStyle").arg(database));
}

// The types of a text's parameters come from the server, through either driver: a parameter compared
// with a date is a date, one added to a number a number; one given to a text function stays untyped, as
// texts are sent. A text
// the server refuses leaves the types unknown and an open transaction usable.
TEST(ParameterTypes, TheServerGivesTheTypesOfATextsParametersThroughBothDrivers)
{
    ASSERT_TRUE(registered);
    for (const bool odbc : {false, true}) {
        SCOPED_TRACE(odbc ? "ODBC" : "libpq");
        auto conn = odbc ? connectOdbc() : connectLibpq();
        Command cmd;
        cmd.setConnection(conn.get());
        cmd.setCommandText(QStringLiteral("select cast(:Day as date) - 1, :Count + 1, upper(:Name); select :Day + 2"));
        // DescribeParameterTypes asks the server about both statements and sets each parameter's
        // type. Day appears in both and gets Date from its cast; Count gets Integer from the
        // addition.
        DescribeParameterTypes(cmd);
        EXPECT_EQ(cmd.parameters().paramByName(u"Day")->dataType(), FieldType::Date);
        EXPECT_EQ(cmd.parameters().paramByName(u"Count")->dataType(), FieldType::Integer);
        EXPECT_EQ(cmd.parameters().paramByName(u"Name")->dataType(), FieldType::Unknown) << "texts go untyped";

        // Describing a text the server refuses, inside an open transaction, must leave the
        // transaction usable: the select after it still works before the rollback.
        conn->beginTrans();
        Command refused;
        refused.setConnection(conn.get());
        refused.setCommandText(QStringLiteral("select :X from no_such_table"));
        DescribeParameterTypes(refused);
        EXPECT_EQ(refused.parameters().paramByName(u"X")->dataType(), FieldType::Unknown);
        EXPECT_EQ(scalar(*conn, QStringLiteral("select 5")).toInt(), 5);
        conn->rollbackTrans();
    }
}
