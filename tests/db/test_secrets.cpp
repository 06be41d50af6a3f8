// Secrets and statements built from text: the password given to qv_create_user shows neither in the
// error a caller gets nor in the server's log, and the schema's constraint helper runs nothing but one
// constraint of the kinds the schema uses, for the administrator only.

#include "pgsession.h"
#include "qvtest.h"

#include <QFile>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <libpq-fe.h>

#include <unistd.h>

namespace {

QString secretsLiteral(const QString &text)
{
    QString quoted = text;
    return u'\'' + quoted.replace(u'\'', QStringLiteral("''")) + u'\'';
}

// The server's log as scripts/db starts the cluster: server.log in the cluster's folder. Read from a
// position, so a test sees only what its own statements logged.
class SecretsServerLog {
public:
    explicit SecretsServerLog(PgSession &admin) : m_path(admin.scalar("show data_directory") + QStringLiteral("/server.log"))
    {
        QFile file(m_path);
        EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << "cannot read the server's log " << qPrintable(m_path);
        m_start = file.size();
    }
    QString sinceStart() const
    {
        QFile file(m_path);
        if (!file.open(QIODevice::ReadOnly) || !file.seek(m_start))
            return {};
        return QString::fromUtf8(file.readAll());
    }

private:
    QString m_path;
    qint64 m_start = 0;
};

// Runs a statement as the administrator on a connection of its own and returns every field of its
// error as the server sent it (message, detail, hint, context, statement position); empty when it ran.
QString secretsFullError(const QString &sql)
{
    PGconn *conn = PQconnectdb(qvtest::database().conninfo().toUtf8().constData());
    EXPECT_EQ(PQstatus(conn), CONNECTION_OK) << PQerrorMessage(conn);
    PQsetErrorVerbosity(conn, PQERRORS_VERBOSE);
    PQsetErrorContextVisibility(conn, PQSHOW_CONTEXT_ALWAYS);
    PGresult *r = PQexec(conn, sql.toUtf8().constData());
    QString error;
    if (PQresultStatus(r) != PGRES_TUPLES_OK && PQresultStatus(r) != PGRES_COMMAND_OK)
        error = QString::fromUtf8(PQresultErrorMessage(r));
    PQclear(r);
    PQfinish(conn);
    return error;
}

QString secretsLogin(const char *what)
{
    return QStringLiteral("qvt_%1_%2").arg(::getpid()).arg(QLatin1StringView(what));
}

struct SecretsPasswordCase {
    const char *what;
    QString user;
    // Made before the call: "user" a user of the information space, "group" a role that is none.
    const char *before;
    // Empty: the call succeeds and the login logs in with the password.
    QString refusal;
};

class Secrets : public ::testing::Test {
protected:
    void TearDown() override
    {
        for (const QString &role : std::as_const(m_roles))
            admin.exec("select qv_drop_user($1)", {role});
        for (const QString &role : std::as_const(m_groups))
            admin.exec(QStringLiteral("drop role if exists \"%1\"").arg(role));
    }
    PgSession admin;
    QStringList m_roles;   // logins made by the test
    QStringList m_groups;  // roles made by the test that are no logins
};

} // namespace

TEST_F(Secrets, APasswordShowsNeitherInTheErrorNorInTheServersLog)
{
    const QList<SecretsPasswordCase> cases = {
        {"a new login", secretsLogin("new"), "", {}},
        {"a new password of a user", secretsLogin("again"), "user", {}},
        {"a reserved login name", QStringLiteral("pg_qvt_%1").arg(::getpid()), "",
         QStringLiteral("Не удалось создать пользователя \"pg_qvt_%1\"").arg(::getpid())},
        {"a role that is no user", secretsLogin("group"), "group",
         QStringLiteral("Роль \"%1\" уже существует и не является пользователем").arg(secretsLogin("group"))},
    };
    for (const SecretsPasswordCase &c : cases) {
        SCOPED_TRACE(c.what);
        m_roles << c.user;
        if (QLatin1StringView(c.before) == QLatin1StringView("user"))
            admin.exec("select qv_create_user($1, 'Старый-1')", {c.user});
        if (QLatin1StringView(c.before) == QLatin1StringView("group")) {
            admin.exec(QStringLiteral("create role \"%1\" nologin").arg(c.user));
            m_groups << c.user;
        }

        // A mark of its own that no other text of the log holds, then quotes and a backslash. Quoted as a
        // literal the password shows changed, the mark shows as it is.
        const QString mark = QStringLiteral("Тайна-%1-%2").arg(::getpid()).arg(m_roles.size());
        const QString password = mark + QStringLiteral("-'q'\\z");
        SecretsServerLog log(admin);
        // The literal is in the statement itself, as a psql user would type it: the server would log
        // that statement with its error.
        const QString error = secretsFullError(
            QStringLiteral("select qv_create_user(%1, %2, array['Секреты'])").arg(secretsLiteral(c.user), secretsLiteral(password)));
        const QString logged = log.sinceStart();

        EXPECT_FALSE(error.contains(mark)) << qPrintable(error);
        EXPECT_FALSE(logged.contains(mark)) << qPrintable(logged);
        if (c.refusal.isEmpty()) {
            EXPECT_EQ(error, QString());
            PgSession login(c.user, password);
            EXPECT_TRUE(login.isOpen());
            EXPECT_EQ(login.scalar("select session_user"), c.user);
        } else {
            EXPECT_THAT(error.toStdString(), testing::HasSubstr(c.refusal.toStdString()));
            // The refusal itself is logged: the log read is the one the server writes.
            EXPECT_THAT(logged.toStdString(), testing::HasSubstr(c.refusal.toStdString()));
            EXPECT_EQ(admin.scalar("select count(*) from USR_Users where UserName = $1", {c.user}), QStringLiteral("0"));
        }
    }
    // The old password of the user whose password changed no longer logs in.
    qvtest::DatabaseInfo old = qvtest::database();
    old.user = secretsLogin("again");
    old.password = QStringLiteral("Старый-1");
    PGconn *conn = PQconnectdb(old.conninfo().toUtf8().constData());
    EXPECT_NE(PQstatus(conn), CONNECTION_OK);
    PQfinish(conn);
}

TEST_F(Secrets, TheConstraintHelperRunsOneConstraintOfTheSchemasKindsOnly)
{
    const QString table = QStringLiteral("qvt_constraints_%1").arg(::getpid());
    admin.exec(QStringLiteral("create table %1 (Id integer primary key, Name text, Parent integer)").arg(table));
    const QString columns = QStringLiteral("select string_agg(column_name, ',' order by ordinal_position) from "
                                           "information_schema.columns where table_name = '%1'").arg(table);
    const QString constraints = QStringLiteral("select count(*) from pg_constraint where conrelid = '%1'::regclass").arg(table);

    const QStringList hostile = {
        QStringLiteral("check (true), drop column Name"),
        QStringLiteral("check (Name <> ')'), drop column Name"),
        QStringLiteral("check (true)); drop table %1; --").arg(table),
        QStringLiteral("check (Name <> $$'$$), drop column Name"),
        QStringLiteral("check (Name <> E'\\''), drop column Name"),
        QStringLiteral("check (true) /* , */, drop column Name"),
        QStringLiteral("check (true) -- \n, drop column Name"),
        QStringLiteral("check (Name <> '"),
        QStringLiteral("exclude using btree (Id with =)"),
        QStringLiteral("drop column Name"),
        QString(),
    };
    for (const QString &definition : hostile) {
        SCOPED_TRACE(definition.toStdString());
        EXPECT_THAT(admin.error("select qv_add_constraint($1, 'ck_hostile', $2)", {table, definition.isNull() ? QVariant() : definition})
                        .toStdString(),
                    testing::HasSubstr("Определение ограничения \"ck_hostile\""));
        EXPECT_EQ(admin.lastState(), QStringLiteral("42601"));
    }
    EXPECT_EQ(admin.scalar(columns), QStringLiteral("id,name,parent"));
    EXPECT_EQ(admin.scalar(constraints), QStringLiteral("1"));

    // The kinds the schema uses, with commas and parentheses inside quotes and lists.
    const QStringList allowed = {
        QStringLiteral("check (Name <> ',), drop column Name' and Name <> 'x')"),
        QStringLiteral("unique (Name, Parent)"),
        QStringLiteral("foreign key (Parent) references %1 (Id) on delete set null").arg(table),
    };
    int n = 0;
    for (const QString &definition : allowed)
        admin.exec("select qv_add_constraint($1, $2, $3)", {table, QStringLiteral("ck_allowed_%1").arg(++n), definition});
    EXPECT_EQ(admin.scalar(columns), QStringLiteral("id,name,parent"));
    EXPECT_EQ(admin.scalar(constraints), QStringLiteral("4"));

    // A login of the information space cannot run it at all.
    const QString login = secretsLogin("builder");
    m_roles << login;
    admin.exec("select qv_create_user($1, 'Строитель-1')", {login});
    PgSession building(login, QStringLiteral("Строитель-1"));
    EXPECT_FALSE(building.error("select qv_add_constraint($1, 'ck_login', 'check (Id > 0)')", {table}).isEmpty());
    EXPECT_EQ(building.lastState(), QStringLiteral("42501"));
    EXPECT_EQ(admin.scalar(constraints), QStringLiteral("4"));
    admin.exec(QStringLiteral("drop table %1").arg(table));
}
