/*
 * Starts the folder's forum_server.py through qvtest::LocalServer, handing it a temporary folder
 * where it logs each request. Tests fill the server's lists with test.seed calls, through seed,
 * seedRows or forumRow structs, then read the saved request bodies back. The bodies are files
 * named req1.body, req2.body and so on, read in number order. methods lists the method names sent,
 * leaving out the test helpers, while bodies and body return whole request texts for one method.
 */
#pragma once

// The tests' forum server (forum_server.py of this folder) on 127.0.0.1 with a free port, its request
// log in a temporary folder, and helpers to seed its lists and read what was sent.

#include "platform/net/xmlrpc.h"

#include "localserver.h"

#include <QDir>
#include <QFile>
#include <QStringList>
#include <QTemporaryDir>

#include <tuple>

// Members are added in the order given, and their names are read as Latin-1, so each name must be
// plain ASCII text.
inline qv::XmlRpcValue forumRow(std::initializer_list<std::pair<const char *, qv::XmlRpcValue>> members)
{
    qv::XmlRpcValue row = qv::XmlRpcValue::makeStruct();
    for (const auto &[name, value] : members)
        row.addMember(QString::fromLatin1(name), value);
    return row;
}

// The fields must be set up in the order declared, because the server is started with the log
// folder's path.
struct FrameForumServer {
    // Replaces a list of the server by the structs given.
    void seedRows(const QString &kind, const QList<qv::XmlRpcValue> &rows)
    {
        qv::XmlRpcValue list = qv::XmlRpcValue::makeArray();
        for (const qv::XmlRpcValue &row : rows)
            list.items.append(row);
        // The server's reply is not checked; a failed seed only shows up later in what the tests
        // read.
        call(QStringLiteral("test.seed"), {qv::XmlRpcValue::fromString(kind), list});
    }
    // This must stay declared before server, since members are built in declaration order and
    // logs.path() has to exist when the server starts.
    QTemporaryDir logs;
    qvtest::LocalServer server{QStringLiteral(QVTEST_CARDS_DIR "/forum_server.py"), {logs.path()}};
    // Uses the port the local server chose, so the URL is only valid once server has been built.
    QString url() const { return QStringLiteral("http://127.0.0.1:%1/xmlrpc").arg(server.port); }
    QStringList methods()
    {
        QStringList out;
        // The loop stops at the first missing number, so a gap in the numbering hides every later
        // request.
        for (int i = 1;; ++i) {
            QFile f(QDir(logs.path()).filePath(QStringLiteral("req%1.body").arg(i)));
            if (!f.open(QIODevice::ReadOnly))
                break;
            const QString body = QString::fromUtf8(f.readAll());
            // The 12 is the length of "<methodName>", which moves the start past the opening tag
            // to the name itself.
            const int a = body.indexOf(QStringLiteral("<methodName>")) + 12;
            const QString name = body.mid(a, body.indexOf(QStringLiteral("</methodName>")) - a);
            // Calls to test.seed and other test.* helpers are dropped, so only requests sent by
            // the code under test are listed.
            if (!name.startsWith(QStringLiteral("test.")))
                out << name;
        }
        return out;
    }
    qv::XmlRpcResponse call(const QString &method, const QList<qv::XmlRpcValue> &params)
    {
        qv::XmlRpcCall c;
        c.url = url();
        c.methodName = method;
        c.params = params;
        return c.Execute();
    }
    // Replaces a list of the server by rows given as (id, title, parent member, parent id).
    void seed(const QString &kind, const QList<std::tuple<int, QString, QString, int>> &rows)
    {
        qv::XmlRpcValue list = qv::XmlRpcValue::makeArray();
        for (const auto &[id, title, parentMember, parentId] : rows) {
            qv::XmlRpcValue row = qv::XmlRpcValue::makeStruct();
            row.addMember(QStringLiteral("id"), qv::XmlRpcValue::fromInt(id));
            row.addMember(QStringLiteral("title"), qv::XmlRpcValue::fromString(title));
            // An empty parent member leaves the row with only id and title, and its parentId is
            // then ignored.
            if (!parentMember.isEmpty())
                row.addMember(parentMember, qv::XmlRpcValue::fromInt(parentId));
            list.items.append(row);
        }
        call(QStringLiteral("test.seed"), {qv::XmlRpcValue::fromString(kind), list});
    }
    // Every body sent for a method, in order.
    QStringList bodies(const QString &method)
    {
        QStringList out;
        for (int i = 1;; ++i) {
            QFile f(QDir(logs.path()).filePath(QStringLiteral("req%1.body").arg(i)));
            if (!f.open(QIODevice::ReadOnly))
                return out;
            const QString b = QString::fromUtf8(f.readAll());
            // Matching the whole tag keeps a method from matching a longer name that starts with
            // it. A test.* method can also be asked for here.
            if (b.contains(QStringLiteral("<methodName>%1</methodName>").arg(method)))
                out << b;
        }
    }
    QString body(const QString &method)
    {
        // Returns the first matching body in number order, or an empty QString once the numbered
        // files run out.
        for (int i = 1;; ++i) {
            QFile f(QDir(logs.path()).filePath(QStringLiteral("req%1.body").arg(i)));
            if (!f.open(QIODevice::ReadOnly))
                return QString();
            const QString b = QString::fromUtf8(f.readAll());
            if (b.contains(QStringLiteral("<methodName>%1</methodName>").arg(method)))
                return b;
        }
    }
};

