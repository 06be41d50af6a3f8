#pragma once

// Support of the data-module service tests: connections to the program's database (as its
// administrator or as a login of the test's own), statements run directly, message boxes recorded and
// answered, and statements counted.

#include "platform/data/connection/connection.h"
#include "qel_common/ui/messageboxes.h"

#include <QList>
#include <QString>
#include <QVariant>
#include <QVariantList>

#include <vector>

namespace shelltest {

// Opens the connection to the program's database, as its administrator or as login.
void connect(qv::data::Connection &connection, const QString &login = QString(), const QString &password = QString());

// Runs the text with ":Name" parameters taken in order from values; returns the first column of the
// first row (Unassigned without one).
QVariant sqlValue(qv::data::Connection &connection, const QString &sql, const QVariantList &values = {});

// A login of the information space in a user role of its own, made for this program only (logins are
// cluster-wide and test programs run side by side); removed when the object goes.
class TestLogin {
public:
    TestLogin(qv::data::Connection &admin, const QString &name);
    ~TestLogin();
    TestLogin(const TestLogin &) = delete;
    TestLogin &operator=(const TestLogin &) = delete;

    const QString &name() const { return m_name; }
    QString role() const { return QStringLiteral("Роль ") + m_name; }
    static QString password() { return QStringLiteral("Пароль;'x"); }
    // Grants the user role the operation whose object name is objectName.
    void grant(const QString &objectName);

private:
    qv::data::Connection &m_admin;
    QString m_name;
};

struct ShownBox {
    MessageBoxKind kind;
    QString text;
    QString caption;
};

// Records every message box instead of showing it and answers questions from a list (then with
// fallback).
class BoxRecorder {
public:
    explicit BoxRecorder(QList<int> answers = {}, int fallback = mrNo);
    ~BoxRecorder();
    BoxRecorder(const BoxRecorder &) = delete;
    BoxRecorder &operator=(const BoxRecorder &) = delete;

    void answer(QList<int> answers) { m_answers = std::move(answers); }
    std::vector<ShownBox> boxes;

private:
    QList<int> m_answers;
    int m_fallback;
    MessageBoxHandler m_previous;
};

// Counts the statements a connection runs while it lives.
class StatementCounter {
public:
    explicit StatementCounter(qv::data::Connection &connection);
    ~StatementCounter();
    StatementCounter(const StatementCounter &) = delete;
    StatementCounter &operator=(const StatementCounter &) = delete;

    int count() const { return int(statements.size()); }
    QStringList statements;

private:
    qv::data::Connection &m_connection;
};

} // namespace shelltest
