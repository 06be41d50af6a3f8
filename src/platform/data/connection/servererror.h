#pragma once

#include "platform/data/connection/dataerror.h"

#include <QtGlobal>

namespace qv::data {

// Error codes that callers test for, with the values the system has always used for them.
namespace ErrorCode {
constexpr quint32 General = 0x80040E14;            // the server refused the statement
constexpr quint32 IntegrityViolation = 0x80040E2F; // duplicate key, foreign key, not null, check
constexpr quint32 Timeout = 0x80040E31;            // the command ran longer than its time-out
constexpr quint32 LoginFailed = 0x80040E4D;        // wrong user name or password
constexpr quint32 ConnectionFailed = 0x80004005;   // no connection to the server, or it was lost
} // namespace ErrorCode

// A failure reported by the database server or by the driver that talks to it. message() is the text
// for the user: the server's own text for a refused statement, a Russian text for time-outs, failed
// logins and lost connections. The server's text, SQLSTATE, error code and the failing statement are
// kept for the details view and for callers that decide by them.
class ServerError : public DataError {
public:
    ServerError(QString message, quint32 errorCode, QString serverText = QString(), QString sqlState = QString(),
                QString statement = QString());
    ~ServerError() override;
    // "EOleException": a server error belongs to the family of COM errors, which the error report
    // describes by source and error code.
    QString ClassName() const override;

    // The provider that reported the error (the connection's "Provider"); may be empty.
    const QString &source() const noexcept { return m_source; }
    void setSource(const QString &source) { m_source = source; }

    quint32 errorCode() const noexcept { return m_errorCode; }
    const QString &serverText() const noexcept { return m_serverText; }
    const QString &sqlState() const noexcept { return m_sqlState; }
    const QString &statement() const noexcept { return m_statement; }
    void setStatement(const QString &statement) { m_statement = statement; }

    // A unique-key violation (SQLSTATE 23505, or a server text that says so).
    bool isDuplicateKey() const;
    bool isTimeout() const noexcept { return m_errorCode == ErrorCode::Timeout; }
    bool isLoginFailure() const noexcept { return m_errorCode == ErrorCode::LoginFailed; }

private:
    quint32 m_errorCode;
    QString m_serverText;
    QString m_sqlState;
    QString m_statement;
    QString m_source;
};

} // namespace qv::data
