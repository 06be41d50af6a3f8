// The server routines on the reference database (PostgreSQL): object sources and table scripts from the
// catalogue (each script run again into an empty database), uploads in chunks, the copy of a client file
// to a path on the server, open transactions, and the search in a data set.

#include "qvtest.h"

#include "platform/core/variant.h"
#include "platform/data/connection/command.h"
#include "platform/data/connection/connection.h"
#include "platform/data/connection/connectionstring.h"
#include "platform/data/datasets/dataset.h"
#include "platform/data/datasets/query.h"
#include "platform/data/connection/servererror.h"
#include "qel_common/data/adoutils.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <unistd.h>

using namespace qv::data;

namespace {

// Returns the first column of the first row, or a null QVariant when the query gives no rows.
QVariant scalar(Connection &c, const QString &sql)
{
    Command cmd;
    cmd.setConnection(&c);
    cmd.setCommandText(sql);
    Recordset rs = cmd.open();
    return rs.count() > 0 ? rs.valueAt(0, 0) : QVariant();
}

// Keeps the server and credentials of the test database and replaces only Initial Catalog, so a
// second database is reached with the same login.
QString connectionStringFor(const QString &database)
{
    ConnectionString cs = ConnectionString::parse(qvtest::database().connectionString());
    cs.setValue(QStringLiteral("Initial Catalog"), database);
    return cs.toString();
}

// Runs the batches in order; an error in one throws, and the later batches are not run.
void runScript(Connection &c, const QString &script)
{
    for (const QString &batch : SplitScriptAtGo(script))
        c.execute(batch);
}

QString writeFile(const QTemporaryDir &dir, const QString &name, const QByteArray &bytes)
{
    const QString path = dir.filePath(name);
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write(bytes);
    return path;
}

// A repeatable byte pattern. i*131 alone would repeat every 256 bytes, and the i>>9 term changes
// it every 512 bytes, so a chunk written at a wrong offset shows up. For example, byte 2 is
// char(262), that is 6.
QByteArray pattern(int size)
{
    QByteArray bytes(size, '\0');
    for (int i = 0; i < size; ++i)
        bytes[i] = char((i * 131) ^ (i >> 9));
    return bytes;
}

class ServerRoutinesTest : public ::testing::Test {
protected:
    // Each test opens its own connection on the reference database, so state such as an open
    // transaction does not carry over from one test to the next.
    void SetUp() override
    {
        conn.setConnectionString(qvtest::database().connectionString());
        conn.open();
    }
    Connection conn;
};

// A database of its own, empty, for scripts to run into; dropped at the end.
class EmptyDatabase {
public:
    // The process id in the name keeps parallel test processes apart. A database left by an
    // aborted run is dropped first, and template0 gives one with no objects copied from other
    // templates.
    explicit EmptyDatabase(Connection &admin) : m_admin(admin)
    {
        m_name = QStringLiteral("qvtest_empty_%1").arg(::getpid());
        m_admin.execute(QStringLiteral("drop database if exists %1").arg(m_name));
        m_admin.execute(QStringLiteral("create database %1 template template0").arg(m_name));
        connection.setConnectionString(connectionStringFor(m_name));
        connection.open();
    }
    // Its own connection is closed first; "with (force)" also ends any other session still on the
    // database, so the drop can go through.
    ~EmptyDatabase()
    {
        connection.close();
        m_admin.execute(QStringLiteral("drop database if exists %1 with (force)").arg(m_name));
    }
    Connection connection;

private:
    // The admin connection is held by reference and must outlive this object.
    Connection &m_admin;
    QString m_name;
};

} // namespace

// GetProcedureText drops a "dbo." schema and a ";1" suffix and finds the object under its
// lower-case name. The flag chooses CREATE OR REPLACE over CREATE, and the texts are otherwise
// equal. Each text is run again to show it is valid as it stands.
TEST_F(ServerRoutinesTest, ProcedureTextFromTheCatalogue)
{
    const QString text = GetProcedureText(&conn, QStringLiteral("dbo.st_APP_MenuParams;1"), true);
    EXPECT_TRUE(text.startsWith(QStringLiteral("CREATE OR REPLACE FUNCTION public.st_app_menuparams("))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("insert into APP_MenuParams"))) << text.toStdString();
    const QString plain = GetProcedureText(&conn, QStringLiteral("st_APP_MenuParams"), false);
    EXPECT_TRUE(plain.startsWith(QStringLiteral("CREATE FUNCTION public.st_app_menuparams("))) << plain.toStdString();
    EXPECT_EQ(plain.mid(QStringLiteral("CREATE ").size()), text.mid(QStringLiteral("CREATE OR REPLACE ").size()));

    // The text with CREATE OR REPLACE runs as it stands.
    conn.execute(text);

    // Brackets around the name are removed, and views come as CREATE OR REPLACE VIEW.
    const QString view = GetProcedureText(&conn, QStringLiteral("[vw_USR_Actions]"), true);
    EXPECT_TRUE(view.startsWith(QStringLiteral("CREATE OR REPLACE VIEW vw_usr_actions AS\n"))) << view.toStdString();
    conn.execute(view);

    conn.execute(QStringLiteral("create function qv_sr_touch() returns trigger language plpgsql as $$ begin return new; end $$;"
                                "create trigger tr_sr_touch before update on APP_MenuParams for each row execute function qv_sr_touch()"));
    const QString trigger = GetProcedureText(&conn, QStringLiteral("tr_sr_touch"), true);
    EXPECT_TRUE(trigger.startsWith(QStringLiteral("CREATE OR REPLACE TRIGGER tr_sr_touch BEFORE UPDATE ON app_menuparams")))
        << trigger.toStdString();
    conn.execute(trigger);

    // Overloads come as batches of their own.
    conn.execute(QStringLiteral("create function qv_sr_twice(a int) returns int language sql as 'select a * 2';"
                                "create function qv_sr_twice(a text) returns text language sql as 'select a || a'"));
    // Each overload of the same name is its own batch, split by SplitScriptAtGo, so two functions
    // give two batches.
    const QStringList overloads = SplitScriptAtGo(GetProcedureText(&conn, QStringLiteral("qv_sr_twice"), true));
    ASSERT_EQ(overloads.size(), 2);
    for (const QString &batch : overloads)
        conn.execute(batch);

    // The text after the first semicolon is dropped, as with ";1", so the error names only
    // "no_such_object'".
    try {
        GetProcedureText(&conn, QStringLiteral("no_such_object'; drop table x; --"), true);
        FAIL() << "no error";
    } catch (const DataError &e) {
        EXPECT_EQ(e.message(), QStringLiteral("Объект 'no_such_object'' не найден в базе данных"));
    }
}

TEST_F(ServerRoutinesTest, TableScriptsRunAgainIntoAnEmptyDatabaseAndScriptTheSame)
{
    // A table with every part a script has, in built-in types only.
    conn.execute(QStringLiteral(
        "create table \"Sr Sample\" (id integer generated always as identity (start with 10 increment by 5) primary key,"
        " code varchar(20) not null default 'new', amount numeric(12, 2) check (amount >= 0), s serial,"
        " twice numeric generated always as (amount * 2) stored, note text, \"odd \"\"name\" int,"
        " constraint ux_sr_code unique (code));"
        "create index ix_sr_note on \"Sr Sample\" (lower(note)) where note is not null;"
        "create index ix_sr_amount on \"Sr Sample\" (amount desc, id) include (note);"
        "create table sr_child (id int references \"Sr Sample\" on delete cascade, k int)"));

    EmptyDatabase empty(conn);
    // Each table is scripted, the script is run into the empty database, and that copy is scripted
    // again. Equal texts show that the script leaves nothing out and comes out in the same order
    // every time.
    for (const char *table : {"Sr Sample", "APP_MenuEntry", "USR_Actions", "APP_MenuParams"}) {
        QString script;
        ScriptTable(&conn, QString::fromUtf8(table), true, true, true, true, script);
        // Batches are separated by a GO line and a blank line, with CRLF line ends.
        EXPECT_TRUE(script.contains(QStringLiteral("\r\nGO\r\n\r\n"))) << table;
        runScript(empty.connection, script);
        QString again;
        ScriptTable(&empty.connection, QString::fromUtf8(table), true, true, true, true, again);
        EXPECT_EQ(again.toStdString(), script.toStdString()) << table;
    }

    QString script, keys;
    // Foreign keys go to a second text, so every table can be created first and the keys added
    // once all the referenced tables exist.
    ScriptTableWithForeignKeys(&conn, QStringLiteral("APP_MenuEntry"), true, true, true, true, script, keys);
    EXPECT_TRUE(script.startsWith(QStringLiteral("CREATE TABLE APP_MenuEntry (\r\n\t\"idmenuentry\"\tinteger GENERATED BY DEFAULT "
                                                 "AS IDENTITY (START WITH 1 INCREMENT BY 1) NOT NULL,")))
        << script.toStdString();
    EXPECT_TRUE(script.contains(QStringLiteral("ALTER TABLE APP_MenuEntry ALTER COLUMN \"ordinal\" SET DEFAULT 0\r\nGO")));
    EXPECT_TRUE(script.contains(QStringLiteral("ADD CONSTRAINT \"ck_app_menuentry_parent\" CHECK ")));
    EXPECT_TRUE(script.contains(QStringLiteral("CREATE INDEX \"ix_app_menuentry_parent\" ON APP_MenuEntry (idmenuparent, ordinal)")));
    EXPECT_FALSE(script.contains(QStringLiteral("FOREIGN KEY")));
    EXPECT_TRUE(keys.contains(QStringLiteral("FOREIGN KEY (iconindex) REFERENCES app_icons(idicon) ON DELETE SET NULL\r\nGO")))
        << keys.toStdString();
    // The referenced tables are created first, bare, so the keys have something to point to.
    runScript(empty.connection, QStringLiteral("create table app_icons (idicon int primary key);"
                                               "create table md_basetypes (idbasetype int primary key)"));
    runScript(empty.connection, keys);

    // Only parts asked for.
    QString indexesOnly;
    ScriptTable(&conn, QStringLiteral("USR_Actions"), true, false, false, true, indexesOnly);
    EXPECT_TRUE(indexesOnly.isEmpty()) << indexesOnly.toStdString(); // its only index belongs to its unique key

    // A table that does not exist: quietly what was built, or the error.
    QString missing;
    // The first flag decides whether a missing table raises DataError; without it, the partial
    // header built so far is returned.
    ScriptTable(&conn, QStringLiteral("no_such_table"), false, true, true, true, missing);
    EXPECT_EQ(missing, QStringLiteral("CREATE TABLE no_such_table ("));
    EXPECT_THROW(ScriptTable(&conn, QStringLiteral("no_such_table"), true, true, true, true, missing), DataError);
}

TEST_F(ServerRoutinesTest, UploadsGoInChunksOf32768Bytes)
{
    conn.execute(QStringLiteral("create table sr_files (id int, data bytea)"));
    QTemporaryDir dir;
    struct Case {
        const char *name;
        int size;
        QList<QPair<qint64, qint64>> progress;
    };
    const qint64 chunk = ServerRoutines::UploadChunkSize;
    // Progress comes as (total, done): one call with done 0 before any data, one after each chunk,
    // and one more at the end with done equal to total. So 100000 bytes gives 0, 32768, 65536,
    // 98304, 100000, 100000, and an empty file gives two calls.
    const Case cases[] = {
        {"empty file", 0, {{0, 0}, {0, 0}}},
        {"one byte", 1, {{1, 0}, {1, 1}, {1, 1}}},
        {"exactly one chunk", 32768, {{chunk, 0}, {chunk, chunk}, {chunk, chunk}}},
        {"one byte more", 32769, {{chunk + 1, 0}, {chunk + 1, chunk}, {chunk + 1, chunk + 1}, {chunk + 1, chunk + 1}}},
        {"several chunks", 100000, {{100000, 0}, {100000, chunk}, {100000, 2 * chunk}, {100000, 3 * chunk}, {100000, 100000}, {100000, 100000}}},
    };
    for (const Case &c : cases) {
        const QByteArray bytes = pattern(c.size);
        const QString file = writeFile(dir, QString::fromUtf8(c.name), bytes);
        QList<QPair<qint64, qint64>> progress;
        // Each case starts from two rows, so it can be seen that the condition "id = 1" leaves row
        // 2 untouched.
        conn.execute(QStringLiteral("delete from sr_files; insert into sr_files values (1, 'old'), (2, 'other')"));
        UploadFileToBlob(QStringLiteral("sr_files"), QStringLiteral("data"), QStringLiteral("id = 1"),
                         [&](qint64 total, qint64 done) { progress.append({total, done}); }, &conn, file);
        EXPECT_EQ(progress, c.progress) << c.name;
        EXPECT_EQ(scalar(conn, QStringLiteral("select data from sr_files where id = 1")).toByteArray(), bytes) << c.name;
        EXPECT_EQ(scalar(conn, QStringLiteral("select data from sr_files where id = 2")).toByteArray(), QByteArray("other")) << c.name;
    }
    // An empty table gets one row.
    conn.execute(QStringLiteral("delete from sr_files"));
    // With no condition and no rows, a row is inserted; an empty callback is accepted.
    UploadFileToBlob(QStringLiteral("sr_files"), QStringLiteral("data"), QString(), {}, &conn,
                     writeFile(dir, QStringLiteral("small"), QByteArray("abc")));
    EXPECT_EQ(scalar(conn, QStringLiteral("select count(*) || ':' || string_agg(encode(data, 'escape'), ',') from sr_files")).toString(),
              QStringLiteral("1:abc"));
    // A missing file changes nothing.
    EXPECT_THROW(UploadFileToBlob(QStringLiteral("sr_files"), QStringLiteral("data"), QString(), {}, &conn,
                                  dir.filePath(QStringLiteral("missing"))),
                 DataError);
    // The failed upload leaves "abc" in place.
    EXPECT_EQ(scalar(conn, QStringLiteral("select encode(data, 'escape') from sr_files")).toString(), QStringLiteral("abc"));
}

TEST_F(ServerRoutinesTest, CopyFileToServerWritesTheFileOnTheServer)
{
    // The server runs on this machine: a folder that its user may write into.
    const QString root = QStringLiteral("/tmp/qvtest_copy_%1").arg(::getpid());
    QDir(root).removeRecursively();
    QTemporaryDir dir;
    const QByteArray bytes = pattern(70000);
    const QString file = writeFile(dir, QStringLiteral("source.bin"), bytes);
    // Neither folder exists yet, and their names hold a blank and a quote, so they must be created
    // and quoted correctly on the server.
    const QString target = root + QStringLiteral("/a b/it's/copy.bin");

    int calls = 0;
    CopyFileToServer(file, target, &conn, [&](qint64, qint64) { ++calls; });
    QFile copy(target);
    ASSERT_TRUE(copy.open(QIODevice::ReadOnly)) << target.toStdString();
    EXPECT_EQ(copy.readAll(), bytes);
    // 70000 bytes is two full chunks of 32768 plus 4464 more, so three chunks plus the opening and
    // closing calls make five.
    EXPECT_EQ(calls, 5);
    copy.close();

    // The "$COPY" path may be a query; an existing file is overwritten.
    CopyFileToServer(writeFile(dir, QStringLiteral("second.bin"), QByteArray("second")),
                     QStringLiteral("select '") + root + QStringLiteral("/a b/' || 'q.bin'"), &conn);
    QFile q(root + QStringLiteral("/a b/q.bin"));
    ASSERT_TRUE(q.open(QIODevice::ReadOnly));
    EXPECT_EQ(q.readAll(), QByteArray("second"));

    // The temporary table is gone, also after a failed copy, so the next copy works.
    EXPECT_THROW(CopyFileToServer(file, QStringLiteral("/proc/no/such/place/f.bin"), &conn), ServerError);
    EXPECT_EQ(scalar(conn, QStringLiteral("select to_regclass('pg_temp.\"#file\"') is null")).toBool(), true);
    // A missing local file raises DataError, not ServerError.
    EXPECT_THROW(CopyFileToServer(dir.filePath(QStringLiteral("missing")), target, &conn), DataError);
    // The copy after both failures works and overwrites the existing target.
    CopyFileToServer(file, target, &conn);
    QDir(root).removeRecursively();
}

TEST_F(ServerRoutinesTest, RollbackOpenTransactionUsesTheConnectionsRealState)
{
    EXPECT_GE(GetServerMajorVersion(&conn), 12);
    EnableOleAutomation(&conn);
    conn.execute(QStringLiteral("create table sr_tx (x int)"));
    RollbackOpenTransaction(&conn); // nothing open: nothing happens
    conn.beginTrans();
    conn.execute(QStringLiteral("insert into sr_tx values (1)"));
    RollbackOpenTransaction(&conn);
    EXPECT_FALSE(conn.inTransaction());
    EXPECT_EQ(scalar(conn, QStringLiteral("select count(*) from sr_tx")).toInt(), 0);

    // A transaction begun by a script of the caller's own and spoilt by an error.
    EXPECT_THROW(conn.execute(QStringLiteral("begin; insert into sr_tx values (2); select 1/0")), ServerError);
    EXPECT_TRUE(conn.inTransaction());
    RollbackOpenTransaction(&conn);
    EXPECT_FALSE(conn.inTransaction());
    EXPECT_EQ(scalar(conn, QStringLiteral("select count(*) from sr_tx")).toInt(), 0);
}

// FindInDataSet takes the field, the text, a direction, a match kind and a case flag. By the case
// names, direction 0 is forward, 1 backward and 2 around, and match kind 0 is begins-with and 2 is
// contains.
TEST_F(ServerRoutinesTest, FindInDataSetSearchesForwardBackwardAndAround)
{
    Query q;
    q.setConnection(&conn);
    q.setSqlText(QStringLiteral("select n, name, amount from (values (1, 'Альфа', 1500.5), (2, 'бета', 20), (3, 'Гамма-бета', 1234567),"
                                " (4, 'Дельта', null), (5, 'бета', 7)) v(n, name, amount) order by n"));
    q.open();
    int scrolls = 0;
    q.AfterScroll = [&](DataSet *) { ++scrolls; };
    Field *name = q.fieldByName(u"name");
    // Moves to a record and then zeroes the scroll count, so only the scroll done by the search is
    // counted.
    auto at = [&](int recNo) {
        q.setRecNo(recNo);
        scrolls = 0;
    };
    struct Case {
        const char *what;
        int start;
        const char *text;
        int direction, matchKind;
        bool caseSensitive;
        int expected; // record number, 0 for no match
    };
    // The search starts at the neighbour of the current record and never tests the current one.
    // Forward and backward stop at the ends; around wraps once but ends before the start row. A
    // match moves to it and fires AfterScroll once; no match leaves the position as it was and
    // fires nothing. Case-insensitive matching also folds Cyrillic, so "БЕТ" finds "бета".
    const Case cases[] = {
        {"forward, begins with", 1, "БЕТ", 0, 0, false, 2},
        {"forward skips the current record", 2, "бета", 0, 1, false, 5},
        {"forward contains", 1, "бета", 0, 2, true, 2},
        {"case-sensitive finds nothing", 1, "БЕТА", 0, 1, true, 0},
        {"forward stops at the end", 5, "Альфа", 0, 1, false, 0},
        {"backward", 5, "бета", 1, 2, false, 3},
        {"backward stops at the beginning", 1, "бета", 1, 2, false, 0},
        {"around: a match above the start row", 4, "альфа", 2, 0, false, 1},
        {"around: only in the current row is no match", 1, "альфа", 2, 1, false, 0},
        {"unknown match kind", 1, "бета", 0, 7, false, 0},
    };
    for (const Case &c : cases) {
        at(c.start);
        const bool found = FindInDataSet(name, QString::fromUtf8(c.text), c.direction, c.matchKind, c.caseSensitive);
        EXPECT_EQ(found, c.expected != 0) << c.what;
        EXPECT_EQ(q.recNo(), c.expected ? c.expected : c.start) << c.what;
        EXPECT_EQ(scrolls, c.expected ? 1 : 0) << c.what;
    }

    // Numbers are searched in their display text, thousands apart with a blank.
    Field *amount = q.fieldByName(u"amount");
    amount->setDisplayFormat(QStringLiteral("#,##0"));
    at(1);
    // 1234567 shows as "1 234 567", which begins with "1 234", so row 3 is found.
    EXPECT_TRUE(FindInDataSet(amount, QStringLiteral("1 234"), 0, 0, false));
    EXPECT_EQ(q.recNo(), 3);

    // A null field and a closed data set both give false rather than an error.
    EXPECT_FALSE(FindInDataSet(nullptr, QStringLiteral("x"), 0, 0, false));
    q.close();
    EXPECT_FALSE(FindInDataSet(name, QStringLiteral("бета"), 0, 0, false));
}
