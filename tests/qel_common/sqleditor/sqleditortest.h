#pragma once

// A SQL editor over a connection to the program's database, with the table sqled_items (five rows)
// made once per program.

#include "qvtest.h"

#include "platform/data/connection/command.h"
#include "platform/data/connection/connection.h"
#include "platform/data/datasets/recordset.h"
#include "qel_common/sqleditor/tqelsqleditor.h"

#include <QList>
#include <QStringList>
#include <QTcpServer>
#include <QTcpSocket>

#include <gtest/gtest.h>

#include <memory>

// Writes the text to the file in UTF-8.
void writeText(const QString &path, const QString &text);

// A server on 127.0.0.1 that takes every connection and never answers.
class SilentServer {
public:
    SilentServer();
    bool listening() const { return m_server.isListening(); }
    // The connections taken so far.
    const QList<QTcpSocket *> &taken() const { return m_taken; }
    // The test database's connection string with this server as its data source.
    QString connectionString() const;

private:
    QTcpServer m_server;
    QList<QTcpSocket *> m_taken;
};

class SqlEditorTest : public ::testing::Test {
public:
    static void SetUpTestSuite();

protected:
    void SetUp() override;
    void TearDown() override;

    // Sets the text and runs it (plain mode).
    void run(const QString &text, bool openForEditing = false);
    QVariant scalar(const QString &sql);
    // The log lines that are not timings.
    QStringList logWithoutTimes() const;
    // The colour of a log line.
    QColor lineColor(int line) const;

    qv::data::Connection conn;
    std::unique_ptr<TQELSQLEditor> editor;
};
