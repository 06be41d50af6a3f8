#pragma once

// A SQL editor over a connection to the program's database, with the table sqled_items (five rows)
// made once per program.

#include "qvtest.h"

#include "platform/data/connection/command.h"
#include "platform/data/connection/connection.h"
#include "platform/data/datasets/recordset.h"
#include "qel_common/sqleditor/tqelsqleditor.h"

#include <QStringList>

#include <gtest/gtest.h>

#include <memory>

// Writes the text to the file in UTF-8.
void writeText(const QString &path, const QString &text);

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
