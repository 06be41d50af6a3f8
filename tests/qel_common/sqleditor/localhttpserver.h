#pragma once

// A small HTTP server on 127.0.0.1 for the tests of the directory service: it asks for basic
// credentials, checks them, and answers every GET with the document set beforehand (or a status of
// its own). It runs on the test's thread, from the event loop of whoever waits.

#include <QByteArray>
#include <QHash>
#include <QTcpServer>
#include <QTcpSocket>

class LocalHttpServer : public QObject {
public:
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

    QByteArray body;
    int status = 200;
    int requests = 0;
    int authorized = 0;   // requests that carried the right credentials
    QByteArray lastAuthorization;

private:
    void readRequest(QTcpSocket *s)
    {
        QByteArray &buffer = m_buffers[s];
        buffer += s->readAll();
        if (!buffer.contains("\r\n\r\n"))
            return;
        ++requests;
        QByteArray authorization;
        for (const QByteArray &line : buffer.split('\n')) {
            if (line.toLower().startsWith("authorization:"))
                authorization = line.mid(14).trimmed();
        }
        m_buffers.remove(s);
        lastAuthorization = authorization;
        const QByteArray expected = "Basic " + (m_user + ':' + m_password).toBase64();
        QByteArray answer;
        if (authorization != expected) {
            answer = "HTTP/1.1 401 Unauthorized\r\nWWW-Authenticate: Basic realm=\"targets\"\r\nContent-Length: 0\r\n\r\n";
        } else {
            ++authorized;
            answer = "HTTP/1.1 " + QByteArray::number(status) + (status == 200 ? " OK" : " Failed") +
                     "\r\nContent-Type: text/xml; charset=utf-8\r\nContent-Length: " + QByteArray::number(body.size()) +
                     "\r\n\r\n" + body;
        }
        s->write(answer);
        s->flush();
    }

    QTcpServer m_server;
    QByteArray m_user;
    QByteArray m_password;
    QHash<QTcpSocket *, QByteArray> m_buffers;
};
