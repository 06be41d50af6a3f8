#pragma once

// A libpq session on the test program's database, for the tests of the reference database itself.

#include <QString>
#include <QStringList>
#include <QVariant>

#include <libpq-fe.h>

#include <memory>

// The rows of one statement, read as text.
class PgRows {
public:
    PgRows() = default;
    explicit PgRows(PGresult *result);

    int count() const;
    bool isNull(int row, const char *column) const;
    QString text(int row, const char *column) const;
    int integer(int row, const char *column) const;
    // The first column of the first row; empty when there is none.
    QString scalar() const;
    // One column of every row.
    QStringList column(const char *column) const;

private:
    int columnIndex(const char *column) const;
    std::shared_ptr<PGresult> m_result;
};

// One connection, as the cluster's administrator or as a given login. Statements take $1, $2...
// parameters as text (a Null QVariant sends SQL Null).
class PgSession {
public:
    PgSession();
    // Empty user: the administrator; empty database: the program's own.
    PgSession(const QString &user, const QString &password, const QString &database = QString());
    ~PgSession();
    PgSession(const PgSession &) = delete;
    PgSession &operator=(const PgSession &) = delete;

    bool isOpen() const;
    // Runs a statement that must succeed; a failure fails the test and gives no rows.
    PgRows exec(const QString &sql, const QVariantList &params = {});
    // Runs a statement that must fail and returns the server's primary message (empty when it ran).
    QString error(const QString &sql, const QVariantList &params = {});
    // Runs a statement that may fail: the SQLSTATE of its failure, empty when it ran.
    QString attempt(const QString &sql, const QVariantList &params = {});
    // Runs a statement that may fail: its first value when it ran, else "SQLSTATE:primary message".
    QString answer(const QString &sql, const QVariantList &params = {});
    // SQLSTATE of the last failed statement.
    QString lastState() const { return m_lastState; }
    QString scalar(const QString &sql, const QVariantList &params = {});

private:
    PGresult *run(const QString &sql, const QVariantList &params);
    PGconn *m_conn = nullptr;
    QString m_lastState;
};
