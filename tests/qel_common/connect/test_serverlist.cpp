// The server and database lists of the connection editor.

#include "platform/data/connection/command.h"
#include "platform/data/connection/connection.h"
#include "platform/data/connection/connectionstring.h"
#include "platform/data/connection/servererror.h"
#include "qel_common/connect/serverconnectionstring.h"
#include "qel_common/connect/serverlist.h"

#include "qvtest.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <unistd.h>

namespace {

using qv::data::ServerKind;

// Sets an environment variable for its lifetime.
class EnvVar {
public:
    // Remembers whether the variable was set, and its old bytes, before overwriting it. qgetenv
    // gives an empty array for an unset variable, so m_had is what tells "unset" apart from "set
    // to empty" when the destructor restores it.
    EnvVar(const char *name, const QString &value) : m_name(name), m_had(qEnvironmentVariableIsSet(name)), m_old(qgetenv(name))
    {
        qputenv(name, value.toUtf8());
    }
    // Puts the environment back as it was found: the old value if there was one, otherwise the
    // variable is removed again.
    ~EnvVar()
    {
        if (m_had)
            qputenv(m_name, m_old);
        else
            qunsetenv(m_name);
    }

private:
    const char *m_name;
    bool m_had;
    QByteArray m_old;
};

// A failed open records a fatal failure, but an ASSERT in a void helper only returns from the
// helper, and the test body goes on.
void writeFile(const QString &path, const char *text)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << path.toStdString();
    f.write(text);
}

// Points FreeTDS, ODBC and the PostgreSQL service lookup at files in one temporary folder. Members
// are built in declaration order, so dir exists before the EnvVar initializers read its path. On
// teardown the variables are restored before the folder is removed.
class ServerLists : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        const QString d = dir.path();
        // The sections Main SQL and reports are servers; global and the commented line must not be
        // listed.
        writeFile(d + "/freetds.conf", "[global]\n\ttds version = auto\n# [commented]\n[Main SQL]\n\thost = sql1\n"
                                       "[reports]\n\thost = sql2\n\tport = 1500\n");
        // The user ODBC file named by ODBCINI: Sales uses the FreeTDS driver library and gives
        // "sql3,1433", while PgDsn uses another driver and is left out.
        writeFile(d + "/.odbc.ini", "[ODBC Data Sources]\nSales = FreeTDS\nPgDsn = PostgreSQL\n\n[Sales]\n"
                                    "Driver = /usr/lib/x86_64-linux-gnu/odbc/libtdsodbc.so\nServer = sql3\nPort = 1433\n\n"
                                    "[PgDsn]\nDriver = PostgreSQL Unicode\n");
        // The system file found through ODBCSYSINI: Central names the FreeTDS section "reports",
        // sales repeats sql3 on 1433 and must not add it twice, and NoServer has no server and
        // adds nothing.
        writeFile(d + "/odbc.ini", "[Central]\nDriver=FreeTDS\nServername=reports\n[sales]\nDriver=FreeTDS\nServer=sql3\nPort=1433\n"
                                   "[NoServer]\nDriver=FreeTDS\n");
        // The user service file: space gives "db1,5433", local gives "localhost", and nohost has
        // no host and is skipped; the semicolon line is a comment.
        writeFile(d + "/services", "[space]\nhost=db1\nport=5433\ndbname=x\n\n; a comment\n[local]\nhost = localhost\n"
                                   "[nohost]\ndbname=x\n");
        // The system service file in PGSYSCONFDIR adds "db2"; again repeats db1 on 5433 and is
        // dropped as a duplicate.
        writeFile(d + "/pg_service.conf", "[other]\nhost=db2\n[again]\nhost=db1\nport=5433\n");
    }
    QTemporaryDir dir;
    EnvVar home{"HOME", dir.path()};
    EnvVar freetds{"FREETDSCONF", dir.path() + "/freetds.conf"};
    EnvVar odbcini{"ODBCINI", dir.path() + "/.odbc.ini"};
    EnvVar odbcsysini{"ODBCSYSINI", dir.path()};
    EnvVar pgservice{"PGSERVICEFILE", dir.path() + "/services"};
    EnvVar pgsysconf{"PGSYSCONFDIR", dir.path()};
};

TEST_F(ServerLists, SqlServersComeFromFreeTdsAndTheOdbcSourcesOfItsDriver)
{
    // The stale entry shows that the list is replaced, not appended to.
    QStringList names{QStringLiteral("left over")};
    ListOleDbSqlServers(names);
    // The entry from the user ODBC file comes before the one from the system file.
    EXPECT_EQ(names, (QStringList{"sql3,1433", "reports"}));  // each server once

    ListSqlServers(names);
    EXPECT_FALSE(names.contains(QStringLiteral("left over")));
    EXPECT_FALSE(names.contains(QStringLiteral("global"), Qt::CaseInsensitive));
    EXPECT_FALSE(names.contains(QStringLiteral("PgDsn")));
    EXPECT_FALSE(names.contains(QStringLiteral("commented")));
    // The FreeTDS servers first (the system's own file may add more), then the data sources.
    const QStringList ordered{"Main SQL", "reports", "sql3,1433"};
    // indexOf gives -1 for a missing name, so starting at -1 makes a missing name fail EXPECT_GT
    // just as a misplaced one does.
    int last = -1;
    for (const QString &name : ordered) {
        const int at = int(names.indexOf(name));
        EXPECT_GT(at, last) << name.toStdString() << " in " << names.join(", ").toStdString();
        last = at;
    }
    QStringList viaKind;
    // Choosing by kind must give exactly the same list as the SQL Server call itself.
    ListServers(ServerKind::SqlServer, viaKind);
    EXPECT_EQ(viaKind, names);
}

TEST_F(ServerLists, PostgresServersComeFromTheServiceFiles)
{
    QStringList names;
    ListServers(ServerKind::PostgreSQL, names);
    // Order is the user file's entries, then the system file's, with the repeated db1,5433 kept
    // only once.
    EXPECT_EQ(names, (QStringList{"db1,5433", "localhost", "db2"}));
}

TEST(ServerDatabases, ThePostgresCatalogueListsTheDatabases)
{
    const qvtest::DatabaseInfo &db = qvtest::database();
    qv::data::ConnectionString cs = qv::data::ConnectionString::parse(db.connectionString());
    // Without Initial Catalog the connection string names no database.
    cs.remove(u"Initial Catalog");
    QStringList names;
    // No database named: the list is read from the maintenance database.
    ListServerDatabases(ServerKind::PostgreSQL, cs.toString(), 10, 10, names);
    EXPECT_TRUE(names.contains(db.name, Qt::CaseInsensitive)) << names.join(", ").toStdString();
    EXPECT_FALSE(names.contains(QStringLiteral("template0")));
    EXPECT_TRUE(std::is_sorted(names.begin(), names.end()));

    // The stale entry checks that the list is emptied even when the login then fails.
    names = QStringList{QStringLiteral("stale")};
    try {
        cs.setValue(QStringLiteral("Password"), db.password + QStringLiteral("x"));
        ListServerDatabases(ServerKind::PostgreSQL, cs.toString(), 10, 10, names);
        ADD_FAILURE() << "a wrong password was accepted";
    } catch (const qv::data::ServerError &e) {
        EXPECT_TRUE(e.isLoginFailure()) << e.what();
    }
    EXPECT_TRUE(names.isEmpty());
}

// Other sessions create and drop databases while the list is read (on a shared server, and here the
// other test programs): a database dropped after the listing took its snapshot still has its row there.
// A snapshot held open in a transaction makes that moment last; the listing leaves the database out
// instead of failing with "database ... does not exist", which emptied the editor's drop-down.
TEST(ServerDatabases, ADatabaseDroppedWhileTheListIsReadIsLeftOutAndTheRestListed)
{
    const qvtest::DatabaseInfo &db = qvtest::database();
    // The process id keeps the name apart from other test programs running at the same time.
    const QString gone = QStringLiteral("qvtest_gone_%1").arg(::getpid());
    qv::data::Connection admin;
    admin.setConnectionString(db.connectionString());
    admin.open();
    // Removes a database of that name left by a run that stopped before its own drop.
    admin.execute(QStringLiteral("drop database if exists %1").arg(gone));
    admin.execute(QStringLiteral("create database %1 template template0").arg(gone));

    qv::data::Connection reader;
    reader.setConnectionString(db.connectionString());
    reader.open();
    // Under repeatable read the snapshot is taken at the first statement, not at start
    // transaction, hence the select that follows.
    reader.execute(QStringLiteral("start transaction isolation level repeatable read"));
    reader.execute(QStringLiteral("select 1"));  // the snapshot is taken here, with the database in it
    admin.execute(QStringLiteral("drop database %1").arg(gone));

    qv::data::Command command;
    command.setConnection(&reader);
    command.setParamCheck(false);
    // The very statement the listing runs, here on the connection whose snapshot still holds the
    // dropped database.
    command.setCommandText(ServerDatabasesStatement(ServerKind::PostgreSQL));
    QStringList names;
    try {
        const qv::data::Recordset rows = command.open();
        for (int i = 0; i < rows.count(); ++i)
            names << rows.valueAt(i, rows.columnIndex(u"DATABASE_NAME")).toString();
    } catch (const std::exception &e) {
        ADD_FAILURE() << "the listing failed: " << e.what();
    }
    // Ends the transaction so the snapshot is released.
    reader.execute(QStringLiteral("rollback"));
    EXPECT_FALSE(names.contains(gone)) << names.join(", ").toStdString();
    EXPECT_TRUE(names.contains(db.name, Qt::CaseInsensitive)) << names.join(", ").toStdString();
}

TEST(ServerConnectionStrings, PostgresFormQuotesWhatNeedsIt)
{
    // A password containing a semicolon is wrapped in double quotes. With the flag set and no
    // database, user and password are left out.
    EXPECT_EQ(BuildServerConnectionString(ServerKind::PostgreSQL, "h,5432", "db", "u", "p;x", false),
              QStringLiteral("Provider=PostgreSQL;Data Source=h,5432;Initial Catalog=db;User ID=u;Password=\"p;x\""));
    EXPECT_EQ(BuildServerConnectionString(ServerKind::PostgreSQL, "h", "", "u", "p", true),
              QStringLiteral("Provider=PostgreSQL;Data Source=h"));
    EXPECT_TRUE(BuildServerConnectionString(ServerKind::SqlServer, "s", "d", "u", "p", false)
                    .startsWith(QStringLiteral("Provider=SQLOLEDB;")));
    EXPECT_TRUE(BuildServerConnectionString(ServerKind::SqlServer, "s", "d", "u", "p", false, "http://gate/")
                    .startsWith(QStringLiteral("Provider=MS REMOTE;")));
    EXPECT_TRUE(BuildServerConnectionString(ServerKind::SqlServer, "s", "d", "u", "p", false, "http://")
                    .startsWith(QStringLiteral("Provider=SQLOLEDB;")));
}

} // namespace
