/*
 * Helpers for the data-module service tests that work on the test database directly. TestLogin
 * creates a user and role per process through the administrator connection and removes them when
 * destroyed. BoxRecorder and StatementCounter each install a hook in their constructor and take it
 * out in their destructor, so what they record is bounded by their lifetime.
 */
#include "shelldbtest.h"

#include "platform/data/connection/command.h"
#include "qvtest.h"

#include <unistd.h>

namespace shelltest {

void connect(qv::data::Connection &connection, const QString &login, const QString &password)
{
    connection.setConnectionString(qvtest::database().connectionString());
    // An empty login opens with the credentials in the connection string.
    if (login.isEmpty())
        connection.open();
    else
        connection.open(login, password);
}

QVariant sqlValue(qv::data::Connection &connection, const QString &sql, const QVariantList &values)
{
    qv::data::Command command;
    command.setConnection(&connection);
    command.setCommandText(sql);
    // Values bind by position, not by name; extra values are ignored and parameters past the
    // values are left unset.
    for (int i = 0; i < values.size() && i < command.parameters().count(); ++i)
        command.parameters().at(i)->setValue(values.at(i));
    const std::vector<qv::data::Recordset> sets = command.execute();
    // No result set, or an empty first set, gives an invalid QVariant.
    if (sets.empty() || sets.front().count() == 0)
        return {};
    return sets.front().valueAt(0, 0);
}

// The process id keeps the logins of programs that run at once apart, e.g. pid 4242 and name
// "reader" give qvt_4242_reader.
TestLogin::TestLogin(qv::data::Connection &admin, const QString &name)
    : m_admin(admin), m_name(QStringLiteral("qvt_%1_%2").arg(::getpid()).arg(name))
{
    // The role goes in as one string split on chr(1), so a single role name becomes a one-element
    // array.
    sqlValue(m_admin, QStringLiteral("select qv_create_user(:name, :password, string_to_array(:role, chr(1)))"),
             {m_name, password(), role()});
}

TestLogin::~TestLogin()
{
    sqlValue(m_admin, QStringLiteral("select qv_drop_user(:name)"), {m_name});
    sqlValue(m_admin, QStringLiteral("delete from USR_Roles where RoleName = :role"), {role()});
}

void TestLogin::grant(const QString &objectName)
{
    // The alias carries the login name, so each login gets its own action, and the conflict
    // clauses make a repeated grant do nothing.
    const QString alias = objectName + QStringLiteral(" для ") + m_name;
    sqlValue(m_admin,
             QStringLiteral("insert into USR_Actions (ActionDescription, ActionAlias, ObjectName) "
                            "values (:d, :a, :o) on conflict (ActionAlias) do nothing"),
             {alias, alias, objectName});
    sqlValue(m_admin,
             QStringLiteral("insert into USR_Permissions (IdRole, IdAction) "
                            "select r.IdRole, a.IdAction from USR_Roles r, USR_Actions a "
                            "where r.RoleName = :r and a.ActionAlias = :a on conflict do nothing"),
             {role(), alias});
}

BoxRecorder::BoxRecorder(QList<int> answers, int fallback) : m_answers(std::move(answers)), m_fallback(fallback)
{
    // The previous handler is kept for the destructor to restore. Only yes/no and yes/no/cancel
    // questions use up an answer; other boxes get 0.
    m_previous = SetMessageBoxHandler([this](MessageBoxKind kind, const QString &text, const QString &caption) {
        boxes.push_back({kind, text, caption});
        if (kind != MessageBoxKind::YesNo && kind != MessageBoxKind::YesNoCancel)
            return 0;
        return m_answers.isEmpty() ? m_fallback : m_answers.takeFirst();
    });
}

BoxRecorder::~BoxRecorder()
{
    SetMessageBoxHandler(m_previous);
}

StatementCounter::StatementCounter(qv::data::Connection &connection) : m_connection(connection)
{
    m_connection.OnWillExecute = [this](qv::data::Connection *, qv::data::Connection::ExecuteInfo &info) {
        statements.append(info.statement);
    };
}

StatementCounter::~StatementCounter()
{
    // The handler is cleared, not restored, so two counters on one connection must not overlap.
    m_connection.OnWillExecute = nullptr;
}

} // namespace shelltest
