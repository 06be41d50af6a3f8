/*
 * Runs a report engine of type Engine against an in-memory spreadsheet and the test database, and
 * records what the engine does. SetUp opens the connection and points the engine at it. It also
 * swaps the spreadsheet source, desktop opener and parameter dialog for hooks that count workbook
 * requests and collect the opened paths and the asked parameter names. TearDown restores the
 * source and the dialog and clears the opener. A test writes a template with templateFile, calls
 * run, then reads the last workbook state through sheet and value.
 */
#pragma once

// A run of the Excel engine against the in-memory spreadsheet and the reference database: the template
// written to a temporary folder (with an optional layout), the parameter dialog, the opener and the
// spreadsheet's status texts recorded.

#include "platform/core/variant.h"
#include "platform/data/connection/connection.h"
#include "platform/office/calcspreadsheet.h"
#include "platform/office/memoryspreadsheet.h"
#include "platform/office/sheetstate.h"
#include "qel_common/reportparams/tparamrec.h"
#include "reports/texcelengine.h"

#include "qvtest.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

template <class Engine>
class ExcelRunFixture : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        conn.setConnectionString(qvtest::database().connectionString());
        conn.open();
        // A temp table belongs to this connection's session, and "if not exists" keeps the
        // statement from failing if it runs again.
        conn.execute(QStringLiteral("create temp table if not exists tt_excel_log (step varchar(20), at serial)"));
        engine.Connection = &conn;
        engine.ParamConnection = &conn;
        // Each request returns the same in-memory spreadsheet and adds one to workbookRequests.
        previousSource = TExcelEngine::SetSpreadsheetSource([this]() -> qv::SpreadsheetApplication & {
            ++workbookRequests;
            return memory;
        });
        memory.setStatusHandler([this](const QString &text) { statuses << text; });
        qv::CalcSpreadsheet::setDesktopOpener([this](const QString &path) { opened << path; });
        previousDialog = SetShowReportParamsHandler([this](const QList<TParamRec *> &list, qv::data::Connection *,
                                                           const QString &, const QString &, const TParamCallback &,
                                                           void *) {
            // Only the names are recorded: no parameter gets a value, and the handler returns
            // true.
            for (TParamRec *rec : list)
                asked << rec->Name;
            return true;
        });
    }
    void TearDown() override
    {
        TExcelEngine::SetSpreadsheetSource(previousSource);
        // The opener is cleared rather than restored, because SetUp kept no earlier opener.
        qv::CalcSpreadsheet::setDesktopOpener(nullptr);
        SetShowReportParamsHandler(previousDialog);
    }

    // Writes the template (and, with a layout state, an empty layout file beside it, registered with the
    // in-memory spreadsheet).
    QString templateFile(const QString &xml, const qv::WorkbookState *layout = nullptr)
    {
        const QString path = dir.filePath(QStringLiteral("report.xml"));
        QFile f(path);
        // Truncate lets a test write report.xml more than once.
        EXPECT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(xml.toUtf8());
        f.close();
        if (layout) {
            const QString layoutPath = dir.filePath(QStringLiteral("report.xls"));
            // The layout file stays empty; the in-memory spreadsheet maps its path to the given
            // state.
            QFile l(layoutPath);
            EXPECT_TRUE(l.open(QIODevice::WriteOnly));
            memory.addLayout(layoutPath, *layout);
        }
        return path;
    }
    void run(const QString &file, bool show = true)
    {
        // Starting at 1 means the null check below passes only if the engine cleared the result.
        QVariant result = 1;
        engine.Execute(file, QStringLiteral("Отчёт"), show, {}, nullptr, 0, result);
        EXPECT_TRUE(qv::isNull(result));
    }
    // position counts from 1, so position 1 reads sheets.at(0).
    const qv::SheetState &sheet(int position = 1) { return memory.lastState().sheets.at(position - 1); }
    QVariant value(int row, int column, int position = 1) { return sheet(position).cell(row, column).value; }

    QTemporaryDir dir;
    qv::data::Connection conn;
    Engine engine;
    qv::MemorySpreadsheet memory;
    int workbookRequests = 0;
    QStringList statuses;
    QStringList opened;
    QStringList asked;
    TExcelEngine::TSpreadsheetSource previousSource;
    TShowReportParamsHandler previousDialog;
};
