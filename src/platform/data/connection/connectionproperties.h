#pragma once

#include <QList>
#include <QString>
#include <QStringView>

#include <utility>

namespace qv::data {

class Connection;

// True for a connection-string setting that holds a password ("Password", "PWD" and the like).
bool isSecretConnectionKey(QStringView key);
// The connection string with every password value replaced by "********".
QString maskedConnectionString(const QString &connectionString);

// The connection's properties as the windows and the error report show them: the settings of its
// connection string (passwords as "********"), then its state, time-outs and, while it is open, the
// database, user, server version and transaction state.
QList<std::pair<QString, QString>> connectionProperties(const Connection &connection);

} // namespace qv::data
