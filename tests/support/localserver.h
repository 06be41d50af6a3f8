#pragma once

// A small Python server of the tests (mail, FTP, SOAP), started on 127.0.0.1 for one test and ended
// with it. The script prints its port on its first line.

#include <QProcess>
#include <QString>
#include <QStringList>

namespace qvtest {

class LocalServer {
public:
    // scriptPath: the script's full path; args follow it.
    LocalServer(const QString &scriptPath, const QStringList &args)
    {
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        // The Debian interpreter, which has the packages scripts/setup installs.
        m_process.start(QStringLiteral("/usr/bin/python3"), QStringList{scriptPath} + args);
        if (!m_process.waitForStarted(10000))
            return;
        while (!m_process.canReadLine() && m_process.waitForReadyRead(15000)) {
        }
        port = m_process.readLine().trimmed().toInt();
    }
    ~LocalServer()
    {
        m_process.kill();
        m_process.waitForFinished(5000);
    }
    LocalServer(const LocalServer &) = delete;
    LocalServer &operator=(const LocalServer &) = delete;

    int port = 0;

private:
    QProcess m_process;
};

} // namespace qvtest
