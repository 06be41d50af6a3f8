#pragma once

// A small HTTP server on 127.0.0.1 for the tests. With credentials it asks for basic authentication and
// checks it. It answers a GET with the file of that path when files were given (404 for other paths),
// else with the document set beforehand (or a status of its own). It runs on the test's thread, from
// the event loop of whoever waits.

#include <QByteArray>
#include <QDirIterator>
#include <QFile>
#include <QHash>
#include <QTcpServer>
#include <QTcpSocket>

class LocalHttpServer : public QObject {
public:
    LocalHttpServer() : LocalHttpServer(QByteArray(), QByteArray()) {}
    LocalHttpServer(QByteArray user, QByteArray password) : m_user(std::move(user)), m_password(std::move(password))
    {
        m_server.listen(QHostAddress::LocalHost, 0);
        QObject::connect(&m_server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket *s = m_server.nextPendingConnection()) {
                QObject::connect(s, &QTcpSocket::readyRead, this, [this, s] { readRequest(s); });
                QObject::connect(s, &QTcpSocket::disconnected, s, &QObject::deleteLater);
            }
        });
    }

    QString url(const QString &path = QStringLiteral("/targets")) const
    {
        return QStringLiteral("http://127.0.0.1:%1%2").arg(m_server.serverPort()).arg(path);
    }

    // Serves content under path ("/index.html").
    void addFile(const QByteArray &path, const QByteArray &content,
                 const QByteArray &type = QByteArrayLiteral("text/html; charset=utf-8"))
    {
        m_files.insert(path, {content, type});
    }
    // Serves every file of the folder under "/" and its path inside the folder.
    void serveFolder(const QString &folder)
    {
        QDirIterator it(folder, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString file = it.next();
            QFile f(file);
            if (!f.open(QIODevice::ReadOnly))
                continue;
            const QByteArray path = file.mid(folder.size()).toUtf8();
            const bool html = file.endsWith(QLatin1String(".html"));
            addFile(path.startsWith('/') ? path : '/' + path, f.readAll(),
                    html ? QByteArrayLiteral("text/html; charset=utf-8") : QByteArrayLiteral("application/octet-stream"));
        }
    }

    QByteArray body;
    int status = 200;
    int requests = 0;
    int authorized = 0;   // requests that carried the right credentials
    QByteArray lastAuthorization;
    QList<QByteArray> paths; // the paths asked for, in order

private:
    void readRequest(QTcpSocket *s)
    {
        QByteArray &buffer = m_buffers[s];
        buffer += s->readAll();
        if (!buffer.contains("\r\n\r\n"))
            return;
        ++requests;
        QByteArray authorization;
        const QList<QByteArray> lines = buffer.split('\n');
        const QList<QByteArray> request = lines.value(0).trimmed().split(' ');
        const QByteArray path = request.value(1).split('?').value(0);
        paths.append(path);
        for (const QByteArray &line : lines) {
            if (line.toLower().startsWith("authorization:"))
                authorization = line.mid(14).trimmed();
        }
        m_buffers.remove(s);
        lastAuthorization = authorization;
        const QByteArray expected = "Basic " + (m_user + ':' + m_password).toBase64();
        QByteArray answer;
        if (!m_user.isEmpty() && authorization != expected) {
            answer = "HTTP/1.1 401 Unauthorized\r\nWWW-Authenticate: Basic realm=\"targets\"\r\nContent-Length: 0\r\n\r\n";
        } else {
            ++authorized;
            int code = status;
            QByteArray type = QByteArrayLiteral("text/xml; charset=utf-8");
            QByteArray content = body;
            if (!m_files.isEmpty()) {
                const auto file = m_files.constFind(path);
                code = file == m_files.constEnd() ? 404 : 200;
                content = file == m_files.constEnd() ? QByteArray() : file->first;
                type = file == m_files.constEnd() ? QByteArrayLiteral("text/plain") : file->second;
            }
            answer = "HTTP/1.1 " + QByteArray::number(code) + (code == 200 ? " OK" : " Failed") +
                     "\r\nContent-Type: " + type + "\r\nContent-Length: " + QByteArray::number(content.size()) +
                     (m_files.isEmpty() ? QByteArray() : QByteArrayLiteral("\r\nConnection: close")) + "\r\n\r\n" + content;
        }
        s->write(answer);
        s->flush();
        // A browser's page loads close after each file; the document mode keeps the connection, as the
        // credential exchange of its clients expects.
        if (!m_files.isEmpty())
            s->disconnectFromHost();
    }

    QTcpServer m_server;
    QByteArray m_user;
    QByteArray m_password;
    QHash<QTcpSocket *, QByteArray> m_buffers;
    QHash<QByteArray, QPair<QByteArray, QByteArray>> m_files; // path -> content, type
};
