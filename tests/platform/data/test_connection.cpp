/*
 * Runs the PostgreSQL connection against the test database, end to end. It covers opening and
 * login failures, named parameters of each type, column types, sizes and Nulls in text and binary
 * results, scripts, EXEC texts and stored procedures, server errors and their codes, transactions,
 * notices, time-outs, and a server session that is killed. Each ConnectionTest opens a fresh
 * Connection in SetUp, so tables and session settings made by one test are not seen by the next.
 * scalar() reads single values through a Command, and adminExec() acts on the server over a
 * separate libpq session, which is how a backend gets killed. Several tests run the same statement
 * twice, since the second run of a statement with values comes back in binary form.
 */
#include "qvtest.h"

#include "platform/core/variant.h"
#include "platform/data/connection/command.h"
#include "platform/data/connection/connection.h"
#include "platform/data/datasets/query.h"
#include "platform/data/datasets/storedproc.h"
#include "platform/data/connection/servererror.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QElapsedTimer>
#include <QtEndian>

#include <gtest/gtest.h>
#include <libpq-fe.h>

#include <cmath>
#include <limits>
#include <thread>

using namespace qv::data;

namespace {

// An open that fails throws, so a SetUp that calls this stops its test before any statement runs.
std::unique_ptr<Connection> connect()
{
    auto c = std::make_unique<Connection>();
    c->setConnectionString(qvtest::database().connectionString());
    c->open();
    return c;
}

// Runs a statement over a separate plain libpq connection (the administrator's view of the server).
void adminExec(const QString &sql)
{
    // The result and the connection are both freed, and nothing is checked: a statement or
    // connection that fails here shows up only in the test that expects its effect.
    PGconn *c = PQconnectdb(qvtest::database().conninfo().toUtf8().constData());
    PGresult *r = PQexec(c, sql.toUtf8().constData());
    PQclear(r);
    PQfinish(c);
}

// Returns the first column of the first row, or an invalid QVariant when the result has no rows;
// "select count(*) from tx", for example, gives the count as the value.
QVariant scalar(Connection &c, const QString &sql)
{
    Command cmd;
    cmd.setConnection(&c);
    cmd.setCommandText(sql);
    Recordset rs = cmd.open();
    return rs.count() > 0 ? rs.valueAt(0, 0) : QVariant();
}

class ConnectionTest : public ::testing::Test {
protected:
    void SetUp() override { conn = connect(); }
    std::unique_ptr<Connection> conn;
};

} // namespace

TEST_F(ConnectionTest, OpensFromTheClientsConnectionStringAndKnowsTheServer)
{
    EXPECT_TRUE(conn->connected());
    // Both names must match the test database settings the connection string was built from.
    EXPECT_EQ(conn->defaultDatabase(), qvtest::database().name);
    EXPECT_EQ(conn->userName(), qvtest::database().user);
    EXPECT_EQ(conn->serverKind(), ServerKind::PostgreSQL);
    EXPECT_FALSE(conn->serverVersion().isEmpty());
    conn->close();
    EXPECT_FALSE(conn->connected());
}

TEST(ConnectionFailures, AWrongPasswordIsALoginFailure)
{
    Connection c;
    c.setConnectionString(qvtest::database().connectionString());
    try {
        // The user and password passed to open() take the place of those in the connection string.
        c.open(qvtest::database().user, QStringLiteral("wrong password"));
        FAIL() << "connected with a wrong password";
    } catch (const ServerError &e) {
        EXPECT_EQ(e.errorCode(), ErrorCode::LoginFailed);
        EXPECT_TRUE(e.isLoginFailure());
        // The login error's message must name the user that was refused.
        EXPECT_TRUE(e.message().contains(qvtest::database().user));
    }
    EXPECT_FALSE(c.connected());
}

TEST(ConnectionFailures, UnknownProviderAndUnreachableServerAreClearErrors)
{
    Connection c;
    c.setConnectionString(QStringLiteral("Provider=Nonexistent;Data Source=x"));
    // An unknown provider is refused with a DataError, not a ServerError, so no server is asked.
    EXPECT_THROW(c.open(), DataError);
    // The host is followed by port 1 after the comma, where nothing listens, so the open fails
    // with ConnectionFailed instead of hanging.
    c.setConnectionString(QStringLiteral("Provider=PostgreSQL;Data Source=127.0.0.1,1;Initial Catalog=x;User ID=u;Password=p"));
    try {
        c.open();
        FAIL();
    } catch (const ServerError &e) {
        EXPECT_EQ(e.errorCode(), ErrorCode::ConnectionFailed);
    }
}

TEST(ConnectionFailures, BeforeConnectCanAbortSilently)
{
    Connection c;
    c.setConnectionString(qvtest::database().connectionString());
    // The SilentAbort thrown by BeforeConnect leaves open() as it is and the connection stays
    // closed.
    c.BeforeConnect = [](Connection *) { throw SilentAbort(); };
    EXPECT_THROW(c.open(), SilentAbort);
    EXPECT_FALSE(c.connected());
}

TEST_F(ConnectionTest, CommandsBindNamedParametersOfEveryKind)
{
    Command cmd;
    cmd.setConnection(conn.get());
    cmd.setCommandText(QStringLiteral(
        "select :I + 1 as i, :S || '!' as s, :D as d, :F * 2 as f, :B as b, :Blob as blob, :T as t, :N is null as n, :I as again"));
    ASSERT_EQ(cmd.parameters().count(), 8);
    // The lowercase "i" finds the parameter written :I, so names are looked up without regard to
    // case.
    cmd.parameters().paramByName(u"i")->setValue(41);
    cmd.parameters().paramByName(u"S")->setValue(QStringLiteral("привет"));
    cmd.parameters().paramByName(u"D")->setValue(QDate(2024, 2, 29));
    cmd.parameters().paramByName(u"F")->setValue(1.25);
    cmd.parameters().paramByName(u"B")->setValue(true);
    // The length is given because the value begins with a zero byte, which would end a plain C
    // string.
    cmd.parameters().paramByName(u"Blob")->setValue(QByteArray("\x00\x01\xFF", 3));
    cmd.parameters().paramByName(u"T")->setValue(QDateTime(QDate(2023, 12, 31), QTime(23, 59, 58, 123)));
    // qv::nullVariant() binds a SQL Null, so ":N is null" must read as true.
    cmd.parameters().paramByName(u"N")->setValue(qv::nullVariant());
    Recordset rs = cmd.open();
    ASSERT_EQ(rs.count(), 1);
    EXPECT_EQ(rs.value(0), QVariant(42));
    EXPECT_EQ(rs.value(1), QVariant(QStringLiteral("привет!")));
    EXPECT_EQ(rs.value(2), QVariant(QDate(2024, 2, 29)));
    EXPECT_EQ(rs.value(3), QVariant(2.5));
    EXPECT_EQ(rs.value(4), QVariant(true));
    EXPECT_EQ(rs.value(5), QVariant(QByteArray("\x00\x01\xFF", 3)));
    // Compared through toDateTime, so the milliseconds must come back as well as the date and
    // time.
    EXPECT_EQ(rs.value(6).toDateTime(), QDateTime(QDate(2023, 12, 31), QTime(23, 59, 58, 123)));
    EXPECT_EQ(rs.value(7), QVariant(true));
    EXPECT_EQ(rs.column(0).type, FieldType::Integer);
    EXPECT_EQ(rs.column(4).type, FieldType::Boolean);
}

// Binary values come in the server's text form, hexadecimal by default or the old escape form, and are
// decoded into the row store: every byte value, empty, odd and large values, several to a result.
TEST_F(ConnectionTest, BinaryValuesReadBackWholeInEitherTextForm)
{
    // Lengths lie just below and above 256 and 4096 and past a megabyte; 0 must give an empty
    // value, not a Null.
    const QList<int> lengths = {0, 1, 2, 3, 255, 256, 257, 4097, 1048577};
    // Byte g of a value of length n is (g × 7 + n) % 256, the same rule the SQL applies; for
    // length 3 that gives 03 0A 11.
    auto expected = [](int length) {
        QByteArray v(length, Qt::Uninitialized);
        for (int g = 0; g < length; ++g)
            v[g] = static_cast<char>((g * 7 + length) % 256);
        return v;
    };
    QStringList list;
    for (int n : lengths)
        list.append(QString::number(n));
    for (const char *form : {"hex", "escape"}) {
        SCOPED_TRACE(form);
        // bytea_output is the PostgreSQL setting that picks the text form in which binary values
        // are sent.
        conn->execute(QStringLiteral("set bytea_output = '%1'").arg(QLatin1String(form)));
        Command cmd;
        cmd.setConnection(conn.get());
        // Builds each value on the server from its hex digits; coalesce turns the empty aggregate
        // for n = 0 into an empty value, and the extra row with n = -1 holds the only Null.
        cmd.setCommandText(QStringLiteral(
            "select n, (select coalesce(decode(string_agg(lpad(to_hex((g * 7 + n) % 256), 2, '0'), '' order by g), 'hex'), '')"
            "           from generate_series(0, n - 1) g) as v "
            "from unnest(array[%1]) n union all select -1, null order by 1")
                                 .arg(list.join(u',')));
        Recordset rs = cmd.open();
        // The row with n = -1 sorts first, so lengths[i] is found at row i + 1.
        ASSERT_EQ(rs.count(), lengths.size() + 1);
        EXPECT_EQ(rs.column(1).type, FieldType::Blob);
        // Reads the current row, which is the first in order and so the Null one.
        EXPECT_TRUE(rs.isNull(1));
        for (int i = 0; i < lengths.size(); ++i) {
            SCOPED_TRACE(lengths[i]);
            const QByteArray v = rs.valueAt(i + 1, 1).toByteArray();
            ASSERT_EQ(v.size(), lengths[i]);
            EXPECT_TRUE(v == expected(lengths[i]));
        }

        // Sent as a parameter and read back, with every byte value in each position of a pair.
        QByteArray sent;
        // Every byte value appears before every other, giving 131072 bytes; the extra 0xFF makes
        // the length odd, 131073.
        for (int a = 0; a < 256; ++a)
            for (int b = 0; b < 256; ++b)
                sent.append(static_cast<char>(a)).append(static_cast<char>(b));
        sent.append('\xFF');
        Command echo;
        echo.setConnection(conn.get());
        echo.setCommandText(QStringLiteral("select :V as v"));
        echo.parameters().paramByName(u"V")->setValue(sent);
        const QByteArray back = echo.open().valueAt(0, 0).toByteArray();
        ASSERT_EQ(back.size(), sent.size());
        EXPECT_TRUE(back == sent);
    }
    // Puts bytea_output back to the session default after the loop set it twice.
    conn->execute(QStringLiteral("reset bytea_output"));
}

// A statement with values whose result holds binary values is asked for binary results when it runs
// again: every type of such a result reads the same in either form.
TEST_F(ConnectionTest, AStatementRunAgainReadsTheSameValuesFromItsBinaryResult)
{
    Command cmd;
    cmd.setConnection(conn.get());
    // Eleven columns of different storage: binary with the parameter appended, boolean, smallint,
    // integer, bigint, float with NaN, infinity and 1e-300, Cyrillic text, varchar, char and name,
    // over rows n = 0 to 3 and a final Null row.
    cmd.setCommandText(QStringLiteral(
        "select n, decode(repeat('00ff7f80', n), 'hex') || :B as b, n % 2 = 0 as flag, (n - 2)::smallint as small, "
        "(n * -100000)::integer as i, (n::bigint << 40) - 7 as big, "
        "case n when 0 then 'NaN'::float8 when 1 then '-Infinity' when 2 then 1e-300 else n / 3.0::float8 end as f, "
        "repeat('яz', n) as t, ('ё' || n)::varchar(10) as v, ('a' || n)::char(4) as c, ('nm' || n)::name as nm "
        "from generate_series(0, 3) n union all "
        "select null, null, null, null, null, null, null, null, null, null, null order by 1"));
    cmd.parameters().paramByName(u"B")->setValue(QByteArray("\x00\x5C\x78", 3));
    // Each run's cells are flattened row by row, so the two runs can be compared cell by cell.
    std::vector<QVariantList> runs;
    for (int run = 0; run < 2; ++run) {
        Recordset rs = cmd.open();
        ASSERT_EQ(rs.count(), 5);
        QVariantList values;
        for (int i = 0; i < rs.count(); ++i)
            for (int c = 0; c < rs.columnCount(); ++c)
                values.append(rs.valueAt(i, c));
        runs.push_back(values);
        EXPECT_EQ(rs.column(1).type, FieldType::Blob);
        EXPECT_EQ(rs.column(2).type, FieldType::Boolean);
        EXPECT_EQ(rs.column(5).type, FieldType::LargeInt);
        EXPECT_EQ(rs.column(6).type, FieldType::Float);
    }
    ASSERT_EQ(runs[0].size(), runs[1].size());
    for (qsizetype i = 0; i < runs[0].size(); ++i) {
        SCOPED_TRACE(i);
        // Element 6 is row 0 column 6, the NaN; NaN never compares equal, so both values are
        // checked with isnan.
        if (i == 6) { // NaN equals nothing
            EXPECT_TRUE(std::isnan(runs[0][i].toDouble()) && std::isnan(runs[1][i].toDouble()));
            continue;
        }
        // The QVariant types must match too, so the binary form may not turn an integer into
        // another number type.
        EXPECT_EQ(runs[0][i].metaType(), runs[1][i].metaType());
        EXPECT_EQ(runs[0][i], runs[1][i]);
    }
    // Spot checks of the second run, against the values themselves (rows n = 0..3, then the Nulls).
    const QVariantList &v = runs[1];
    // Eleven columns per row, so row 2 column 1 is element 2 × 11 + 1 = 23.
    auto at = [&](int row, int col) { return v[row * 11 + col]; };
    for (int c = 0; c < 11; ++c)
        EXPECT_TRUE(qv::isNullOrEmpty(at(4, c))) << c;
    EXPECT_EQ(at(2, 1).toByteArray(), QByteArray::fromHex("00ff7f8000ff7f80") + QByteArray("\x00\x5C\x78", 3));
    EXPECT_EQ(at(0, 1).toByteArray(), QByteArray("\x00\x5C\x78", 3));
    EXPECT_EQ(at(0, 2), QVariant(true));
    EXPECT_EQ(at(1, 2), QVariant(false));
    // For n = 0, (0 − 2)::smallint is −2; for n = 3, 3 × −100000 is −300000 and (3 << 40) − 7 is
    // the bigint.
    EXPECT_EQ(at(0, 3).toInt(), -2);
    EXPECT_EQ(at(3, 4).toInt(), -300000);
    EXPECT_EQ(at(3, 5).toLongLong(), (qint64(3) << 40) - 7);
    EXPECT_EQ(at(1, 6).toDouble(), -std::numeric_limits<double>::infinity());
    EXPECT_EQ(at(2, 6).toDouble(), 1e-300);
    // For n = 3, 3 / 3.0 is exactly 1.0.
    EXPECT_EQ(at(3, 6).toDouble(), 1.0);
    EXPECT_EQ(at(2, 7).toString(), QStringLiteral("яzяz"));
    // repeat('яz', 0) gives an empty text, read as an empty QString.
    EXPECT_EQ(at(0, 7).toString(), QString());
    EXPECT_EQ(at(1, 8).toString(), QStringLiteral("ё1"));
    // char(4) pads 'a1' with two spaces to its declared length.
    EXPECT_EQ(at(1, 9).toString(), QStringLiteral("a1  "));
    EXPECT_EQ(at(3, 10).toString(), QStringLiteral("nm3"));
}

// Empty values read back as empty values and Nulls as Nulls, whether the result comes as text or, when
// the statement runs again, in binary form.
TEST_F(ConnectionTest, EmptyValuesAndNullsStayApartInTextAndBinaryResults)
{
    Command cmd;
    cmd.setConnection(conn.get());
    cmd.setCommandText(QStringLiteral("select ''::text as et, null::text as nt, ''::varchar(5) as ev, ''::bytea || :B as eb,"
                                      " null::bytea as nb, 0 as zero, null::integer as ni, ''::char(2) as ec"));
    // The empty binary parameter makes this a statement with values, so its second run comes back
    // in binary form.
    cmd.parameters().paramByName(u"B")->setValue(QByteArray());
    for (int run = 0; run < 2; ++run) {
        SCOPED_TRACE(run);
        Recordset rs = cmd.open();
        ASSERT_EQ(rs.count(), 1);
        // In column order et, nt, ev, eb, nb, zero, ni, ec: only the columns cast from null are
        // Null.
        const bool nulls[] = {false, true, false, false, true, false, true, false};
        ASSERT_EQ(rs.columnCount(), static_cast<int>(std::size(nulls)));
        for (int c = 0; c < rs.columnCount(); ++c)
            EXPECT_EQ(rs.store().isNull(0, c), nulls[c]) << rs.column(c).name.toStdString();
        EXPECT_EQ(rs.store().text(0, 0).size(), 0);
        // The empty binary value concatenated with the empty parameter stays empty and not Null.
        EXPECT_EQ(rs.store().bytes(0, 3).size(), 0);
        EXPECT_EQ(rs.valueAt(0, 5).toInt(), 0);
        // ''::char(2) comes back padded to two spaces.
        EXPECT_EQ(rs.valueAt(0, 7).toString(), QStringLiteral("  "));
    }
}

// Texts that repeat down a result (kept once in the row store) read back as they are, Nulls and empty
// texts among them, as text and, when the statement runs again, in binary form.
TEST_F(ConnectionTest, RepeatedTextsReadBackAsTheyAreInTextAndBinaryResults)
{
    // The cat column takes at most 50 distinct texts plus empty and Null across 30000 rows, so
    // texts repeat many times over.
    constexpr int Rows = 30000;
    Command cmd;
    cmd.setConnection(conn.get());
    cmd.setCommandText(QStringLiteral(
        "select g, case when g % 101 = 0 then null when g % 103 = 0 then '' else 'Категория ' || (g % 50) end as cat,"
        " repeat('Долгий текст ' || (g % 3), 8) as longtext, 'a' || (g % 7) as short, md5(g::text) as unique_text,"
        " :B as b from generate_series(1, %1) g order by g").arg(Rows));
    // A binary parameter makes the second run come back in binary form.
    cmd.parameters().paramByName(u"B")->setValue(QByteArray("\x01", 1));
    for (int run = 0; run < 2; ++run) {
        SCOPED_TRACE(run);
        Recordset rs = cmd.open();
        ASSERT_EQ(rs.count(), Rows);
        for (int i = 0; i < Rows; ++i) {
            const int g = i + 1;
            SCOPED_TRACE(g);
            const RowStore &s = rs.store();
            // The store is read by its own row index, which rowAt gives for each position of the
            // result.
            const quint32 row = rs.rowAt(i);
            ASSERT_EQ(s.integer(row, 0), g);
            // The Null test comes first, so g = 10403, a multiple of both 101 and 103, must be
            // Null and not empty.
            if (g % 101 == 0) {
                ASSERT_TRUE(s.isNull(row, 1));
            } else {
                ASSERT_FALSE(s.isNull(row, 1));
                ASSERT_EQ(s.text(row, 1), g % 103 == 0 ? QString() : QStringLiteral("Категория %1").arg(g % 50));
            }
            ASSERT_EQ(s.text(row, 2), QStringLiteral("Долгий текст %1").arg(g % 3).repeated(8));
            ASSERT_EQ(s.text(row, 3), QStringLiteral("a%1").arg(g % 7));
            // md5 gives 32 hex characters, each row's text different.
            ASSERT_EQ(s.text(row, 4).size(), 32);
        }
        // The last row's text must equal the md5 of "30000" computed here.
        EXPECT_EQ(rs.valueAt(Rows - 1, 4).toString(),
                  QString::fromLatin1(QCryptographicHash::hash(QByteArray::number(Rows), QCryptographicHash::Md5).toHex()));
    }
}

// A statement whose result changed its types since its last run (a function made anew) ends with an
// error instead of misreading its values, and reads well when run again.
TEST_F(ConnectionTest, AResultWhoseTypesChangedBetweenRunsIsAnErrorOnce)
{
    // pg_temp makes the function live only in this session.
    conn->execute(QStringLiteral("create or replace function pg_temp.qv_value(p integer) returns table (b bytea, n integer) "
                                 "language sql as $$ select decode(repeat('ab', p), 'hex'), p $$"));
    Command cmd;
    cmd.setConnection(conn.get());
    cmd.setCommandText(QStringLiteral("select * from pg_temp.qv_value(:P)"));
    cmd.parameters().paramByName(u"P")->setValue(3);
    // Two runs, so the second has already been read in binary form with the integer type before
    // the type changes.
    for (int run = 0; run < 2; ++run) {
        Recordset rs = cmd.open();
        ASSERT_EQ(rs.count(), 1);
        EXPECT_EQ(rs.valueAt(0, 0).toByteArray(), QByteArray::fromHex("ababab"));
        EXPECT_EQ(rs.valueAt(0, 1).toInt(), 3);
    }
    conn->execute(QStringLiteral("drop function pg_temp.qv_value(integer)"));
    // Same name and argument, so the statement text is unchanged while the second column becomes a
    // date.
    conn->execute(QStringLiteral("create function pg_temp.qv_value(p integer) returns table (b bytea, n date) "
                                 "language sql as $$ select decode(repeat('cd', p), 'hex'), date '2024-02-29' + p $$"));
    // The first run after the change ends with a ServerError; the run after it reads the new
    // types.
    EXPECT_THROW(cmd.open(), ServerError);
    Recordset rs = cmd.open();
    ASSERT_EQ(rs.count(), 1);
    EXPECT_EQ(rs.valueAt(0, 0).toByteArray(), QByteArray::fromHex("cdcdcd"));
    // date '2024-02-29' + 3 is 2024-03-03.
    EXPECT_EQ(rs.valueAt(0, 1), QVariant(QDate(2024, 3, 3)));
    // The connection goes on.
    EXPECT_EQ(scalar(*conn, QStringLiteral("select 1")).toInt(), 1);

    // The same text with a value of another type is another statement: its result is read as it comes.
    for (int run = 0; run < 2; ++run) {
        // The statement runs twice with a binary value, so the date statement below follows a
        // binary-form run of the same text.
        Command echo;
        echo.setConnection(conn.get());
        echo.setCommandText(QStringLiteral("select :V as v"));
        echo.parameters().paramByName(u"V")->setValue(QByteArray("\x01\x02", 2));
        EXPECT_EQ(echo.open().valueAt(0, 0).toByteArray(), QByteArray("\x01\x02", 2));
    }
    Command dated;
    dated.setConnection(conn.get());
    dated.setCommandText(QStringLiteral("select :V as v"));
    dated.parameters().paramByName(u"V")->setValue(QDate(2024, 1, 2));
    // The date value is read as a date, not in the binary value's form.
    EXPECT_EQ(dated.open().valueAt(0, 0), QVariant(QDate(2024, 1, 2)));
}

TEST_F(ConnectionTest, ReadsColumnTypesSizesAndNulls)
{
    // One row fills every column and the second leaves all but id Null.
    conn->execute(QStringLiteral(
        "create table types_t (id serial primary key, name varchar(40), code char(3), memo text, price numeric(19,2),"
        " flag boolean, born date, at timestamptz, big bigint, small smallint, pic bytea);"
        "insert into types_t (name, code, memo, price, flag, born, at, big, small, pic) values"
        " ('Иванов', 'abc', 'длинный текст', 12345.67, true, '2001-09-11', '2020-01-02 03:04:05+00', 9000000000, 7, '\\x0102'),"
        " (null, null, null, null, null, null, null, null, null, null)"));
    Command cmd;
    cmd.setConnection(conn.get());
    cmd.setCommandText(QStringLiteral("select * from types_t order by id"));
    Recordset rs = cmd.open();
    ASSERT_EQ(rs.count(), 2);
    const struct {
        const char *name;
        FieldType type;
        int size;
    } expected[] = {{"id", FieldType::Integer, 0},  {"name", FieldType::String, 40},  {"code", FieldType::FixedChar, 3},
                    {"memo", FieldType::Memo, 0},   {"price", FieldType::BCD, 0},     {"flag", FieldType::Boolean, 0},
                    {"born", FieldType::Date, 0},   {"at", FieldType::DateTime, 0},   {"big", FieldType::LargeInt, 0},
                    {"small", FieldType::SmallInt, 0}, {"pic", FieldType::Blob, 0}};
    ASSERT_EQ(rs.columnCount(), static_cast<int>(std::size(expected)));
    for (int i = 0; i < rs.columnCount(); ++i) {
        EXPECT_EQ(rs.column(i).name, QString::fromLatin1(expected[i].name));
        EXPECT_EQ(rs.column(i).type, expected[i].type) << expected[i].name;
        EXPECT_EQ(rs.column(i).size, expected[i].size) << expected[i].name;
        // Every column comes straight from types_t, so each has a base table.
        EXPECT_NE(rs.column(i).baseTable, 0u);
    }
    // numeric(19,2) keeps its precision and scale.
    EXPECT_EQ(rs.column(4).precision, 19);
    EXPECT_EQ(rs.column(4).scale, 2);
    rs.setPosition(0);
    EXPECT_EQ(rs.value(1).toString(), QStringLiteral("Иванов"));
    EXPECT_DOUBLE_EQ(rs.value(4).toDouble(), 12345.67);
    // A timestamptz is compared in UTC, whatever the local zone.
    EXPECT_EQ(rs.value(7).toDateTime().toUTC(), QDateTime(QDate(2020, 1, 2), QTime(3, 4, 5), Qt::UTC));
    EXPECT_EQ(rs.value(8).toLongLong(), 9000000000LL);
    // The SQL literal is the hex form, so the value is the two bytes 01 02.
    EXPECT_EQ(rs.value(10).toByteArray(), QByteArray("\x01\x02"));
    rs.setPosition(1);
    // Starts at 1 because id, the serial key, is never Null.
    for (int i = 1; i < rs.columnCount(); ++i) {
        EXPECT_TRUE(rs.isNull(i)) << i;
        EXPECT_TRUE(qv::isNull(rs.value(i))) << i;
    }
}

TEST_F(ConnectionTest, DomainsAreReadAsTheirBaseTypes)
{
    // Each domain must read as its base type: boolean, numeric(19,2) and varchar(50).
    conn->execute(QStringLiteral("create domain test_flag as boolean; create domain test_money as numeric(19,2);"
                                 "create domain test_name as varchar(50)"));
    Command cmd;
    cmd.setConnection(conn.get());
    cmd.setCommandText(QStringLiteral("select true::test_flag as f, 1.5::test_money as m, 'x'::test_name as n"));
    Recordset rs = cmd.open();
    EXPECT_EQ(rs.column(0).type, FieldType::Boolean);
    EXPECT_EQ(rs.value(0), QVariant(true));
    EXPECT_EQ(rs.column(1).type, FieldType::BCD);
    EXPECT_EQ(rs.column(2).type, FieldType::String);
    // The size of the domain's varchar(50) is carried through.
    EXPECT_EQ(rs.column(2).size, 50);
}

TEST_F(ConnectionTest, LargeResultsKeepEveryValueAndNullOfEveryColumn)
{
    // Enough cells that the columns are converted side by side; every kind of storage, Nulls in a
    // pattern of their own per column, text with and without Cyrillic, and a domain column that is
    // read as text first and converted again once its base type is known.
    conn->execute(QStringLiteral("create domain test_big_flag as boolean"));
    // 70000 rows of 8 columns give 560000 cells.
    constexpr int Rows = 70000;
    Command cmd;
    cmd.setConnection(conn.get());
    cmd.setCommandText(QStringLiteral(
        "select g as id, case when g % 3 = 0 then null else 'имя ' || g end as name,"
        " case when g % 5 = 0 then null else g * 0.5 end::float8 as half,"
        " case when g % 7 = 0 then null else date '2026-01-01' + g end as day,"
        " timestamp '2026-01-01 00:00' + g * interval '1 minute' as at,"
        " case when g % 11 = 0 then null else (g % 2 = 0)::test_big_flag end as flag,"
        " case when g % 13 = 0 then null else int4send(g) end as raw,"
        " 'ascii ' || g as plain"
        " from generate_series(1, %1) g order by g").arg(Rows));
    Recordset rs = cmd.open();
    ASSERT_EQ(rs.count(), Rows);
    // The domain column, first read as text, must end as Boolean once its base type is known.
    ASSERT_EQ(rs.column(5).type, FieldType::Boolean);
    const QDateTime base(QDate(2026, 1, 1), QTime(0, 0));
    for (int i = 0; i < Rows; ++i) {
        const int g = i + 1;
        SCOPED_TRACE(g);
        EXPECT_EQ(rs.valueAt(i, 0).toInt(), g);
        // Each column is Null on its own modulus (3, 5, 7, 11, 13), so the Nulls fall in different
        // rows per column.
        if (g % 3 == 0)
            EXPECT_TRUE(qv::isNull(rs.valueAt(i, 1)));
        else
            EXPECT_EQ(rs.valueAt(i, 1).toString(), QStringLiteral("имя %1").arg(g));
        if (g % 5 == 0)
            EXPECT_TRUE(qv::isNull(rs.valueAt(i, 2)));
        else
            EXPECT_DOUBLE_EQ(rs.valueAt(i, 2).toDouble(), g * 0.5);
        if (g % 7 == 0)
            EXPECT_TRUE(qv::isNull(rs.valueAt(i, 3)));
        else
            EXPECT_EQ(rs.valueAt(i, 3).toDate(), QDate(2026, 1, 1).addDays(g));
        // The at column is never Null; row g is g minutes after midnight, e.g. g = 1 is 00:01.
        EXPECT_EQ(rs.valueAt(i, 4).toDateTime(), base.addSecs(60LL * g));
        if (g % 11 == 0)
            EXPECT_TRUE(qv::isNull(rs.valueAt(i, 5)));
        else
            EXPECT_EQ(rs.valueAt(i, 5), QVariant(g % 2 == 0));
        if (g % 13 == 0) {
            EXPECT_TRUE(qv::isNull(rs.valueAt(i, 6)));
        } else {
            const QByteArray raw = rs.valueAt(i, 6).toByteArray();
            ASSERT_EQ(raw.size(), 4);
            // int4send gives the 4 big-endian bytes of g, read back with qFromBigEndian.
            EXPECT_EQ(qFromBigEndian<qint32>(raw.constData()), g);
        }
        EXPECT_EQ(rs.valueAt(i, 7).toString(), QStringLiteral("ascii %1").arg(g));
        // Stops at the first row that fails, so one wrong column does not report 70000 times.
        if (HasFailure())
            break;
    }
}

TEST_F(ConnectionTest, ScriptsGiveSeveralResultsAndParameterisedScriptsAreSplit)
{
    Command cmd;
    cmd.setConnection(conn.get());
    // Three statements, but the create returns no rows, so two result sets; set 1 holds b = 2 and
    // c = 3.
    cmd.setCommandText(QStringLiteral("select 1 as a; select 2 as b, 3 as c; create temp table x (i int)"));
    auto sets = cmd.execute();
    ASSERT_EQ(sets.size(), 2u);
    // Set 1 is the second select, and its column 1 is c.
    EXPECT_EQ(sets[1].valueAt(0, 1), QVariant(3));

    // With parameters the script is split and its statements run one by one on the temp table x
    // made above, so the sum is 10 + 11 = 21.
    cmd.setCommandText(QStringLiteral("insert into x values (:V); insert into x values (:V + 1); select sum(i) from x"));
    cmd.parameters().paramByName(u"V")->setValue(10);
    sets = cmd.execute();
    // Only the final select returns rows, so one set.
    ASSERT_EQ(sets.size(), 1u);
    EXPECT_EQ(sets[0].valueAt(0, 0).toInt(), 21);
}

TEST_F(ConnectionTest, ExecTextsRunAsFunctionsWithOutputsAndReturnValue)
{
    // idaction is inout and return_value out; action 0 inserts, 1 updates and anything else
    // deletes, and the return value is action × 10.
    conn->execute(QStringLiteral(
        "create table acts (idaction serial primary key, actionalias varchar(50) unique, descr varchar(100));"
        "create function st_test_acts(inout idaction integer, actionalias varchar, descr varchar, action smallint,"
        "  out return_value integer) language plpgsql as $$"
        " begin"
        "  if action = 0 then insert into acts (actionalias, descr) values (actionalias, descr) returning acts.idaction into idaction;"
        "  elsif action = 1 then update acts set actionalias = st_test_acts.actionalias, descr = st_test_acts.descr where acts.idaction = st_test_acts.idaction;"
        "  else delete from acts where acts.idaction = st_test_acts.idaction; end if;"
        "  return_value := action * 10;"
        " end $$"));
    Command cmd;
    cmd.setConnection(conn.get());
    // OUTPUT makes IdAction InputOutput; the literal 0 is not a parameter, so there are three.
    cmd.setCommandText(QStringLiteral("EXEC st_test_acts :IdAction OUTPUT , :ActionAlias, :Descr, 0"));
    ASSERT_EQ(cmd.parameters().count(), 3);
    EXPECT_EQ(cmd.parameters().paramByName(u"IdAction")->direction(), ParameterDirection::InputOutput);
    cmd.parameters().paramByName(u"ActionAlias")->setValue(QStringLiteral("a1"));
    cmd.parameters().paramByName(u"Descr")->setValue(QStringLiteral("Первая"));
    cmd.executeNoRecords();
    // The id from the insert comes back through the InputOutput parameter.
    const int id = cmd.parameters().paramByName(u"IdAction")->value().toInt();
    EXPECT_GT(id, 0);

    // Named arguments and a stored procedure called by name with a return-value parameter.
    Command named;
    named.setConnection(conn.get());
    // The dbo. prefix, the ;1 suffix, @name = arguments and the N'' literal are all accepted;
    // action 1 updates the row.
    named.setCommandText(QStringLiteral("EXEC dbo.st_test_acts;1 @IdAction = :Id, @ActionAlias = 'a2', @Descr = N'Вторая', @Action = 1"));
    named.parameters().paramByName(u"Id")->setValue(id);
    named.executeNoRecords();
    EXPECT_EQ(scalar(*conn, QStringLiteral("select descr from acts where idaction = %1").arg(id)).toString(), QStringLiteral("Вторая"));

    Command proc;
    proc.setConnection(conn.get());
    proc.setCommandType(CommandType::StoredProc);
    proc.setCommandText(QStringLiteral("st_test_acts;1"));
    // Parameters are added by hand with a return value; action 2 deletes the row, so the return
    // value is 2 × 10 = 20 and acts ends empty.
    proc.parameters().add(QStringLiteral("@RETURN_VALUE"), FieldType::Integer, ParameterDirection::ReturnValue);
    proc.parameters().add(QStringLiteral("@IdAction"), FieldType::Integer, ParameterDirection::InputOutput, 0, id);
    proc.parameters().add(QStringLiteral("@ActionAlias"), FieldType::String, ParameterDirection::Input, 50, QStringLiteral("a2"));
    proc.parameters().add(QStringLiteral("@Descr"), FieldType::String, ParameterDirection::Input, 100, qv::nullVariant());
    proc.parameters().add(QStringLiteral("@Action"), FieldType::SmallInt, ParameterDirection::Input, 0, 2);
    proc.executeNoRecords();
    EXPECT_EQ(proc.parameters().paramByName(u"@RETURN_VALUE")->value().toInt(), 20);
    EXPECT_EQ(scalar(*conn, QStringLiteral("select count(*) from acts")).toInt(), 0);
}

TEST_F(ConnectionTest, ServerErrorsCarryStateTextAndStatement)
{
    conn->execute(QStringLiteral("create table uniq (k int primary key)"));
    conn->execute(QStringLiteral("insert into uniq values (1)"));
    Command cmd;
    cmd.setConnection(conn.get());
    cmd.setCommandText(QStringLiteral("insert into uniq values (:K)"));
    cmd.parameters().paramByName(u"K")->setValue(1);
    try {
        cmd.executeNoRecords();
        FAIL();
    } catch (const ServerError &e) {
        // 23505 is PostgreSQL's unique_violation, mapped to IntegrityViolation and a duplicate
        // key.
        EXPECT_EQ(e.sqlState(), QStringLiteral("23505"));
        EXPECT_EQ(e.errorCode(), ErrorCode::IntegrityViolation);
        EXPECT_TRUE(e.isDuplicateKey());
        // The error keeps the statement text with its :K placeholder, not the bound value.
        EXPECT_EQ(e.statement(), QStringLiteral("insert into uniq values (:K)"));
        EXPECT_FALSE(e.serverText().isEmpty());
    }
    try {
        conn->execute(QStringLiteral("selec 1"));
        FAIL();
    } catch (const ServerError &e) {
        // 42601 is PostgreSQL's syntax_error, which maps to the General code.
        EXPECT_EQ(e.sqlState(), QStringLiteral("42601"));
        EXPECT_EQ(e.errorCode(), ErrorCode::General);
    }
}

TEST_F(ConnectionTest, TransactionsFollowTheServerAndSurviveAFailedStatement)
{
    conn->execute(QStringLiteral("create table tx (k int primary key)"));
    EXPECT_FALSE(conn->inTransaction());
    conn->beginTrans();
    EXPECT_TRUE(conn->inTransaction());
    // A second begin is refused with a DataError.
    EXPECT_THROW(conn->beginTrans(), DataError);
    conn->execute(QStringLiteral("insert into tx values (1)"));
    // Fails on the duplicate key of 1 inserted just above.
    EXPECT_THROW(conn->execute(QStringLiteral("insert into tx values (1)")), ServerError);
    // The failed statement did not spoil the transaction: the first insert is still there and commits.
    EXPECT_TRUE(conn->inTransaction());
    conn->execute(QStringLiteral("insert into tx values (2)"));
    conn->commitTrans();
    EXPECT_FALSE(conn->inTransaction());
    EXPECT_EQ(scalar(*conn, QStringLiteral("select count(*) from tx")).toInt(), 2);

    conn->beginTrans();
    conn->execute(QStringLiteral("insert into tx values (3)"));
    conn->rollbackTrans();
    EXPECT_EQ(scalar(*conn, QStringLiteral("select count(*) from tx")).toInt(), 2);
    // A commit with no transaction open is refused.
    EXPECT_THROW(conn->commitTrans(), DataError);

    // A transaction begun by a statement of its own is seen as well.
    conn->execute(QStringLiteral("begin"));
    EXPECT_TRUE(conn->inTransaction());
    conn->execute(QStringLiteral("rollback"));
    EXPECT_FALSE(conn->inTransaction());
}

TEST_F(ConnectionTest, ServerMessagesAreCollected)
{
    QStringList seen;
    conn->OnInfoMessage = [&](Connection *, const ServerMessage &m) { seen.append(m.text); };
    conn->execute(QStringLiteral("do $$ begin raise notice 'первое'; raise warning 'второе'; end $$"));
    // Both the notice and the warning are kept in order, with their severity, and each also
    // reaches OnInfoMessage.
    ASSERT_EQ(conn->messages().size(), 2);
    EXPECT_EQ(conn->messages()[0].text, QStringLiteral("первое"));
    EXPECT_EQ(conn->messages()[1].severity, QStringLiteral("WARNING"));
    EXPECT_EQ(seen.size(), 2);
}

TEST_F(ConnectionTest, ACommandTimeOutCancelsTheStatementAndKeepsTheConnection)
{
    // The code is copied inside the handler, while the error exists; afterwards only the pointer's
    // non-null value is compared.
    const ServerError *completed = nullptr;
    quint32 completedCode = 0;
    conn->OnExecuteComplete = [&](Connection *, const Connection::ExecuteInfo &, const ServerError *e) {
        completed = e;
        completedCode = e ? e->errorCode() : 0;
    };
    // The time-out happens inside a transaction, to show that the transaction stays usable
    // afterwards.
    conn->beginTrans();
    Command cmd;
    cmd.setConnection(conn.get());
    // A 1 s time-out against a 20 s sleep; the error must come within 5 s.
    cmd.setCommandTimeout(1);
    cmd.setCommandText(QStringLiteral("select pg_sleep(20)"));
    QElapsedTimer t;
    t.start();
    try {
        cmd.execute();
        FAIL();
    } catch (const ServerError &e) {
        EXPECT_TRUE(e.isTimeout());
        EXPECT_EQ(e.errorCode(), ErrorCode::Timeout);
    }
    EXPECT_LT(t.elapsed(), 5000);
    EXPECT_NE(completed, nullptr);
    // OnExecuteComplete must receive the time-out error as well.
    EXPECT_EQ(completedCode, ErrorCode::Timeout);
    // The connection and its transaction are still usable.
    EXPECT_TRUE(conn->inTransaction());
    EXPECT_EQ(scalar(*conn, QStringLiteral("select 5")).toInt(), 5);
    conn->rollbackTrans();
}

// Large results are converted while their rows still arrive: a result whose types changed since the last
// run, a time-out and a server error after many rows each end the read with their error and no rows, and
// the connection reads the next result whole.
TEST_F(ConnectionTest, ALargeResultEndsWithItsErrorWhenItFailsWhileItsRowsAreConverted)
{
    // Each call returns p rows; 40000 makes the rows arrive and be converted in parts.
    conn->execute(QStringLiteral("create or replace function pg_temp.qv_rows(p integer) returns table (b bytea, n integer) "
                                 "language sql as $$ select decode('ab', 'hex'), g from generate_series(1, p) g $$"));
    Command cmd;
    cmd.setConnection(conn.get());
    cmd.setCommandText(QStringLiteral("select * from pg_temp.qv_rows(:P)"));
    cmd.parameters().paramByName(u"P")->setValue(40000);
    // The second run is read in binary form with the integer type before the type changes.
    for (int run = 0; run < 2; ++run) {
        Recordset rs = cmd.open();
        ASSERT_EQ(rs.count(), 40000);
        EXPECT_EQ(rs.valueAt(39999, 1).toInt(), 40000);
    }
    conn->execute(QStringLiteral("drop function pg_temp.qv_rows(integer)"));
    conn->execute(QStringLiteral("create function pg_temp.qv_rows(p integer) returns table (b bytea, n date) language sql"
                                 " as $$ select decode('cd', 'hex'), date '2024-01-01' + g from generate_series(1, p) g $$"));
    // The type change is found while the rows are converted: the read ends with a ServerError and
    // no rows, and the next open reads all 40000.
    EXPECT_THROW(cmd.open(), ServerError);
    Recordset rs = cmd.open();
    ASSERT_EQ(rs.count(), 40000);
    EXPECT_EQ(rs.valueAt(0, 0).toByteArray(), QByteArray::fromHex("cd"));
    // date '2024-01-01' + 40000 matches QDate::addDays(40000).
    EXPECT_EQ(rs.valueAt(39999, 1), QVariant(QDate(2024, 1, 1).addDays(40000)));

    Command slow;
    slow.setConnection(conn.get());
    slow.setCommandTimeout(1);
    // Rows from 50000 on call pg_sleep(20), so the 1 s time-out strikes after many rows have
    // already arrived.
    slow.setCommandText(QStringLiteral("select g, 'строка ' || g as t from generate_series(1, 60000) g"
                                       " where g < 50000 or pg_sleep(20) is not null"));
    QElapsedTimer t;
    t.start();
    try {
        slow.open();
        FAIL() << "no time-out";
    } catch (const ServerError &e) {
        EXPECT_TRUE(e.isTimeout());
    }
    // Must end well before the 20 s sleep.
    EXPECT_LT(t.elapsed(), 8000);
    Command next;
    next.setConnection(conn.get());
    // A large result read in full afterwards shows that the earlier failed read left nothing
    // behind on the connection.
    next.setCommandText(QStringLiteral("select g, 'строка ' || g as t from generate_series(1, 30000) g"));
    Recordset after = next.open();
    ASSERT_EQ(after.count(), 30000);
    EXPECT_EQ(after.valueAt(29999, 1).toString(), QStringLiteral("строка 30000"));
}

TEST_F(ConnectionTest, CommandsAndDataSetsTakeTheConnectionsTimeOutUnlessTheySetTheirOwn)
{
    // Commands and data sets bound to the connection take its time-out of 3 s.
    conn->setCommandTimeout(3);
    Command cmd;
    cmd.setConnection(conn.get());
    EXPECT_EQ(cmd.commandTimeout(), 3);
    cmd.setCommandText(QStringLiteral("select pg_sleep(30)"));
    QElapsedTimer t;
    t.start();
    try {
        cmd.execute();
        FAIL() << "the statement ran past the connection's time-out";
    } catch (const ServerError &e) {
        EXPECT_EQ(e.errorCode(), ErrorCode::Timeout);
    }
    // Between 2.5 s and 6 s shows the 3 s time-out applied, not the 30 s default or no limit.
    EXPECT_GE(t.elapsed(), 2500);
    EXPECT_LT(t.elapsed(), 6000);

    Query query;
    query.setConnection(conn.get());
    EXPECT_EQ(query.commandTimeout(), 3);
    // A value set on the data set itself replaces the inherited one.
    query.setCommandTimeout(7);
    EXPECT_EQ(query.commandTimeout(), 7);
    StoredProc proc;
    proc.setConnection(conn.get());
    EXPECT_EQ(proc.commandTimeout(), 3);
    Command unbound;
    // A command without a connection has the default of 30 s.
    EXPECT_EQ(unbound.commandTimeout(), 30);
}

TEST_F(ConnectionTest, OnWillExecuteSetsTheTimeOut)
{
    // The handler replaces the command's 0, no limit, with 1 s.
    conn->OnWillExecute = [](Connection *, Connection::ExecuteInfo &info) { info.timeout = 1; };
    Command cmd;
    cmd.setConnection(conn.get());
    cmd.setCommandTimeout(0);
    cmd.setCommandText(QStringLiteral("select pg_sleep(10)"));
    QElapsedTimer t;
    t.start();
    EXPECT_THROW(cmd.execute(), ServerError);
    // Under 5 s against a 10 s sleep shows the 1 s from the handler was used.
    EXPECT_LT(t.elapsed(), 5000);
}

TEST_F(ConnectionTest, AKilledServerConnectionGivesAClearErrorWithoutHanging)
{
    int lost = 0;
    int disconnects = 0;
    bool connectedWhenLost = true;
    // Records whether the connection was already closed when connectionLost fired.
    QObject::connect(conn.get(), &Connection::connectionLost, [&] {
        ++lost;
        connectedWhenLost = conn->connected();
    });
    conn->AfterDisconnect = [&](Connection *) { ++disconnects; };
    const int pid = scalar(*conn, QStringLiteral("select pg_backend_pid()")).toInt();
    // Killed while idle (as a server restart leaves it): the next statement reports the loss, and the
    // connection is closed with the disconnect events before the error reaches the caller.
    conn->beginTrans();
    adminExec(QStringLiteral("select pg_terminate_backend(%1)").arg(pid));
    try {
        conn->execute(QStringLiteral("select 1"));
        FAIL();
    } catch (const ServerError &e) {
        EXPECT_EQ(e.errorCode(), ErrorCode::ConnectionFailed);
        // The fixed text for a lost connection.
        EXPECT_EQ(e.message(), QStringLiteral("Соединение с сервером базы данных потеряно"));
        EXPECT_FALSE(conn->connected());
    }
    EXPECT_EQ(lost, 1);
    EXPECT_EQ(disconnects, 1);
    // By the time connectionLost fired the connection was already closed.
    EXPECT_FALSE(connectedWhenLost);
    EXPECT_FALSE(conn->inTransaction());
    // Opening again works on a fresh session.
    conn->open();
    // A new backend pid shows that a new session was opened.
    EXPECT_NE(scalar(*conn, QStringLiteral("select pg_backend_pid()")).toInt(), pid);
    conn->close();
    // Cleared so the second kill counts only connectionLost.
    conn->AfterDisconnect = nullptr;

    // Killed in the middle of a long statement without a time-out: the wait ends at once.
    conn->open();
    const int pid2 = scalar(*conn, QStringLiteral("select pg_backend_pid()")).toInt();
    // Waits 300 ms so the kill lands while the statement is running.
    std::thread killer([pid2] {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        adminExec(QStringLiteral("select pg_terminate_backend(%1)").arg(pid2));
    });
    Command cmd;
    cmd.setConnection(conn.get());
    cmd.setCommandTimeout(0);
    // 0 removes the time-out, so only the kill can end the 60 s sleep.
    cmd.setCommandText(QStringLiteral("select pg_sleep(60)"));
    QElapsedTimer t;
    t.start();
    try {
        cmd.execute();
        ADD_FAILURE();
    } catch (const ServerError &e) {
        EXPECT_EQ(e.errorCode(), ErrorCode::ConnectionFailed);
    }
    killer.join();
    // Ends well before the 60 s sleep.
    EXPECT_LT(t.elapsed(), 10000);
    EXPECT_FALSE(conn->connected());
    // Both kills, idle and mid-statement, each fire connectionLost once.
    EXPECT_EQ(lost, 2);
}
