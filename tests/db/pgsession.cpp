/*
 * Wraps libpq for the tests: PgSession opens one connection from the test database's settings,
 * optionally as another login or on another database, and every statement goes through run, which
 * also records the SQLSTATE of the result. exec, error, attempt and answer differ only in what
 * they make of success and failure: exec and error turn the unexpected outcome into a test
 * failure, while attempt and answer hand the failure back as text. PgRows holds its result through
 * a shared_ptr whose deleter is PQclear, so copies of the rows stay readable and the result is
 * freed once, with the last copy.
 */
#include "pgsession.h"

#include "qvtest.h"

#include <gtest/gtest.h>

#include <vector>

PgRows::PgRows(PGresult *result) : m_result(result, &PQclear)
{
}

int PgRows::count() const
{
    return m_result ? PQntuples(m_result.get()) : 0;
}

int PgRows::columnIndex(const char *column) const
{
    // PQfnumber gives -1 for an unknown column name; that fails the test here, and the callers
    // then treat the column as absent instead of reading with a negative index.
    const int index = m_result ? PQfnumber(m_result.get(), column) : -1;
    EXPECT_GE(index, 0) << "no column " << column;
    return index;
}

bool PgRows::isNull(int row, const char *column) const
{
    const int c = columnIndex(column);
    // A missing column or a row past the end reads as Null, so this check never reads outside the
    // result.
    return c < 0 || row >= count() || PQgetisnull(m_result.get(), row, c);
}

QString PgRows::text(int row, const char *column) const
{
    const int c = columnIndex(column);
    if (c < 0 || row >= count()) {
        ADD_FAILURE() << "no row " << row << " of column " << column;
        return {};
    }
    return QString::fromUtf8(PQgetvalue(m_result.get(), row, c));
}

int PgRows::integer(int row, const char *column) const
{
    // Non-numeric or empty text gives 0, as does a missing row after its failure is reported.
    return text(row, column).toInt();
}

QString PgRows::scalar() const
{
    // Checking count first keeps PQnfields from seeing the null result of a default PgRows; a
    // command without a returning clause has no columns and also gives an empty string.
    if (count() == 0 || PQnfields(m_result.get()) == 0)
        return {};
    return QString::fromUtf8(PQgetvalue(m_result.get(), 0, 0));
}

QStringList PgRows::column(const char *column) const
{
    QStringList values;
    for (int r = 0; r < count(); ++r)
        values << text(r, column);
    return values;
}

PgSession::PgSession() : PgSession(QString(), QString())
{
}

PgSession::PgSession(const QString &user, const QString &password, const QString &database)
{
    // The settings start from the program's own database; an empty user keeps its login.
    qvtest::DatabaseInfo info = qvtest::database();
    if (!database.isEmpty())
        info.name = database;
    if (!user.isEmpty()) {
        info.user = user;
        info.password = password;
    }
    // On failure libpq still returns a connection object whose status and message tell why, and
    // the destructor finishes it either way.
    m_conn = PQconnectdb(info.conninfo().toUtf8().constData());
    EXPECT_EQ(PQstatus(m_conn), CONNECTION_OK) << PQerrorMessage(m_conn);
    // Warning level keeps the server's notices about setup statements out of the test output; the
    // result is freed at once.
    PQclear(PQexec(m_conn, "set client_min_messages = warning"));
}

PgSession::~PgSession()
{
    PQfinish(m_conn);
}

bool PgSession::isOpen() const
{
    return PQstatus(m_conn) == CONNECTION_OK;
}

PGresult *PgSession::run(const QString &sql, const QVariantList &params)
{
    std::vector<QByteArray> values;
    std::vector<const char *> pointers;
    // The reserve makes push_back never reallocate, so the constData pointers taken from earlier
    // elements stay valid; params {5, Null} become the pointers "5" and nullptr, and libpq sends
    // nullptr as SQL Null.
    values.reserve(params.size());
    for (const QVariant &p : params) {
        values.push_back(p.isNull() ? QByteArray() : p.toString().toUtf8());
        pointers.push_back(p.isNull() ? nullptr : values.back().constData());
    }
    // Without parameters the text may hold several statements (a schema file, for example).
    PGresult *r = params.isEmpty() ? PQexec(m_conn, sql.toUtf8().constData())
                                   : PQexecParams(m_conn, sql.toUtf8().constData(), int(pointers.size()), nullptr, pointers.data(),
                                                  nullptr, nullptr, 0);
    // Read after every statement, so a success clears m_lastState and a failure leaves its
    // five-character code.
    const char *state = PQresultErrorField(r, PG_DIAG_SQLSTATE);
    m_lastState = state ? QString::fromLatin1(state) : QString();
    return r;
}

PgRows PgSession::exec(const QString &sql, const QVariantList &params)
{
    PGresult *r = run(sql, params);
    const ExecStatusType status = PQresultStatus(r);
    // A failure reports the statement and the server's message and returns rows without a result,
    // which count as zero rows and give an empty scalar.
    if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK) {
        ADD_FAILURE() << qPrintable(sql) << "\n" << PQresultErrorMessage(r);
        PQclear(r);
        return {};
    }
    return PgRows(r);
}

QString PgSession::error(const QString &sql, const QVariantList &params)
{
    PGresult *r = run(sql, params);
    const ExecStatusType status = PQresultStatus(r);
    QString message;
    // Here a statement that ran is the failure, and the message stays empty.
    if (status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK)
        ADD_FAILURE() << "expected an error from: " << qPrintable(sql);
    else
        message = QString::fromUtf8(PQresultErrorField(r, PG_DIAG_MESSAGE_PRIMARY));
    PQclear(r);
    return message;
}

QString PgSession::attempt(const QString &sql, const QVariantList &params)
{
    PGresult *r = run(sql, params);
    const ExecStatusType status = PQresultStatus(r);
    PQclear(r);
    if (status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK)
        return QString();
    // "?" stands for a failure without an SQLSTATE, so a failure never comes back empty.
    return m_lastState.isEmpty() ? QStringLiteral("?") : m_lastState;
}

QString PgSession::answer(const QString &sql, const QVariantList &params)
{
    PGresult *r = run(sql, params);
    const ExecStatusType status = PQresultStatus(r);
    QString text;
    if (status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK)
        text = PgRows(r).scalar();
    else {
        text = m_lastState + u':' + QString::fromUtf8(PQresultErrorField(r, PG_DIAG_MESSAGE_PRIMARY));
        PQclear(r);
    }
    return text;
}

QString PgSession::scalar(const QString &sql, const QVariantList &params)
{
    // A failed statement gives empty rows, so this returns an empty string.
    return exec(sql, params).scalar();
}
