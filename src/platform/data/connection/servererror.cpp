/*
 * Stores a server error's details next to the user message. It recognises a duplicate-key failure
 * either by its SQLSTATE or, when the state differs, by two known phrases in the server's text,
 * matched without case.
 */
#include "platform/data/connection/servererror.h"

namespace qv::data {

ServerError::ServerError(QString message, quint32 errorCode, QString serverText, QString sqlState, QString statement)
    : DataError(std::move(message)), m_errorCode(errorCode), m_serverText(std::move(serverText)),
      m_sqlState(std::move(sqlState)), m_statement(std::move(statement))
{
}

ServerError::~ServerError() = default;

QString ServerError::ClassName() const
{
    return QStringLiteral("EOleException");
}

bool ServerError::isDuplicateKey() const
{
    // 23505 is the standard SQLSTATE for a unique violation.
    if (m_sqlState == QLatin1String("23505"))
        return true;
    return m_serverText.contains(QLatin1String("Violation of unique key"), Qt::CaseInsensitive) ||
           m_serverText.contains(QLatin1String("Cannot insert duplicate key"), Qt::CaseInsensitive);
}

} // namespace qv::data
