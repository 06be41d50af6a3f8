/*
 * Test fixture helpers for the SQL editor tests. The suite fills sqled_items once through a
 * connection of its own. Each test then opens the fixture connection and hands it to a fresh
 * editor. The helpers run text, read a single value, and filter or colour the editor's message
 * log. SilentServer listens on a free local port and keeps every accepted socket unread. Its
 * connection string points the test database's settings at that port, so a client gets a
 * connection but never an answer.
 */
#include "sqleditortest.h"

#include "platform/data/connection/connectionstring.h"

#include <QFile>
#include <QRegularExpression>
#include <QTextBlock>
#include <QTextEdit>

using namespace qv::data;

SilentServer::SilentServer()
{
    // With no port given, the system picks a free one; connectionString reads it back through
    // serverPort().
    m_server.listen(QHostAddress::LocalHost);
    QObject::connect(&m_server, &QTcpServer::newConnection, [this] {
        // Sockets are only stored, never read or closed, so the peer keeps waiting; taken() lets a
        // test see that a connection arrived.
        while (QTcpSocket *socket = m_server.nextPendingConnection())
            m_taken << socket;
    });
}

QString SilentServer::connectionString() const
{
    ConnectionString cs = ConnectionString::parse(qvtest::database().connectionString());
    cs.setValue(QStringLiteral("Data Source"), QStringLiteral("127.0.0.1,%1").arg(m_server.serverPort()));
    cs.setValue(QStringLiteral("Connect Timeout"), QStringLiteral("20"));
    return cs.toString();
}

void SqlEditorTest::SetUpTestSuite()
{
    Connection c;
    c.setConnectionString(qvtest::database().connectionString());
    c.open();
    // One multi-statement call creates the table if absent, empties it and inserts fixed ids 1 to
    // 5, so tests can address rows by id; only row 1 has data and a file name.
    c.execute(QStringLiteral(
        "create table if not exists sqled_items (id serial primary key, name varchar(40) not null, flag boolean,"
        " data bytea, data_FileName varchar(100));"
        "delete from sqled_items;"
        "insert into sqled_items (id, name, flag, data, data_FileName) values"
        " (1, 'один', true, '\\x00010203040506'::bytea, 'one.bin'), (2, 'два', false, null, null),"
        " (3, 'три', null, null, null), (4, 'четыре', true, null, null), (5, 'пять', false, null, null)"));
}

void SqlEditorTest::SetUp()
{
    conn.setConnectionString(qvtest::database().connectionString());
    // The editor gets only a pointer to conn, so TearDown destroys the editor before the fixture's
    // members go.
    conn.open();
    editor = std::make_unique<TQELSQLEditor>();
    editor->SetConnection(&conn);
    editor->resize(1000, 700);
}

void SqlEditorTest::TearDown()
{
    editor.reset();
}

void SqlEditorTest::run(const QString &text, bool openForEditing)
{
    editor->SetText(text);
    editor->Execute(openForEditing);
}

QVariant SqlEditorTest::scalar(const QString &sql)
{
    Command cmd;
    cmd.setConnection(&conn);
    cmd.setCommandText(sql);
    Recordset rs = cmd.open();
    // Reads the first column of the first row; a query with no rows gives a null QVariant.
    return rs.count() > 0 ? rs.valueAt(0, 0) : QVariant();
}

QStringList SqlEditorTest::logWithoutTimes() const
{
    // Timing lines are told apart by this word alone, so any other line holding it is dropped as
    // well.
    static const QRegularExpression time(QStringLiteral("секунд"));
    QStringList out;
    for (const QString &line : editor->MessageLines()) {
        if (!time.match(line).hasMatch())
            out.append(line);
    }
    return out;
}

QColor SqlEditorTest::lineColor(int line) const
{
    const QTextBlock block = editor->edErr->document()->findBlockByNumber(line);
    // Takes the colour of the block's first fragment only, so a line with mixed formats reports
    // the colour it starts with.
    return block.begin().fragment().charFormat().foreground().color();
}

void writeText(const QString &path, const QString &text)
{
    QFile f(path);
    // ASSERT_TRUE in a void helper returns from the helper only, so the calling test goes on even
    // when the file could not be opened.
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(text.toUtf8());
}
