#pragma once

// The administrator's password of the private database cluster, for the programs that log in as it
// (test programs, benchmarks): QV_DB_ADMIN_PASSWORD, else the first line of the file that
// QV_DB_ADMIN_PASSWORD_FILE names (scripts/test sets it), else of the file that scripts/db keeps for the
// cluster of QV_DB_PORT, so that a program also runs by hand after scripts/db start.

#include <QFile>
#include <QProcess>
#include <QString>

namespace qvtest {

// sourceDir is the repository's folder, where scripts/db is. False with the reason in problem when no
// password is found.
inline bool adminPassword(const QString &sourceDir, QString *password, QString *problem)
{
    *password = qEnvironmentVariable("QV_DB_ADMIN_PASSWORD");
    if (!password->isEmpty())
        return true;
    QString path = qEnvironmentVariable("QV_DB_ADMIN_PASSWORD_FILE");
    if (path.isEmpty()) {
        QProcess script;
        script.start(sourceDir + QStringLiteral("/scripts/db"), {QStringLiteral("admin-password-file")});
        if (!script.waitForFinished(30000) || script.exitStatus() != QProcess::NormalExit || script.exitCode() != 0) {
            const QString said = QString::fromLocal8Bit(script.readAllStandardError()).trimmed();
            *problem = QStringLiteral("scripts/db admin-password-file: %1").arg(said.isEmpty() ? script.errorString() : said);
            return false;
        }
        path = QString::fromLocal8Bit(script.readAllStandardOutput()).trimmed();
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        *problem = QStringLiteral("cannot read %1: %2").arg(path, file.errorString());
        return false;
    }
    *password = QString::fromUtf8(file.readLine()).trimmed();
    if (password->isEmpty()) {
        *problem = QStringLiteral("%1 holds no password").arg(path);
        return false;
    }
    return true;
}

} // namespace qvtest
