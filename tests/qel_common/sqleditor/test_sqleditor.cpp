// The SQL editor's runs against the reference database: result pages and the log, server errors, the
// cancelling of a long statement, parameters, open for editing, "$COPY", script files, the jump from an
// error line to its source line, and saving a field's value to a file.

#include "sqleditortest.h"

#include "addressspacelimit.h"
#include "boxanswers.h"

#include "platform/core/exception.h"
#include "platform/data/datasets/field.h"
#include "platform/data/datasets/query.h"
#include "platform/grid/dbgrid/dbgrid.h"
#include "platform/grid/treelist/gridcolumn.h"
#include "platform/grid/dbgrid/gridfilter.h"
#include "qel_common/gridactions/view/tdxdbgridfooter.h"
#include "qel_common/codeeditor/languages/tqelsqlsynedit.h"
#include "qel_common/codeeditor/tcodeeditcontrol.h"
#include "qel_common/gridactions/output/tdxdbgridsave.h"
#include "qel_common/sqleditor/editsqlcommand.h"
#include "qel_common/sqleditor/tfmresultset.h"
#include "qel_common/sqleditor/tresultdataset.h"
#include "qel_common/sqleditor/tsqlsession.h"

#include <QAction>
#include <QApplication>
#include <QPlainTextEdit>
#include <QCheckBox>
#include <QDateEdit>
#include <QDialog>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpression>
#include <QScrollBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeView>
#include <QTimer>

#include <unistd.h>

using namespace qv::data;

TEST_F(SqlEditorTest, TwoSelectsAndAnUpdateGiveTwoPagesAndTheirLogLines)
{
    run(QStringLiteral("select id, name from sqled_items order by id;\n"
                       "update sqled_items set name = name where id <= 2;\n"
                       "select count(*) as n from sqled_items"));
    // Pages are titled by the statement's position in the text, so the update between the selects
    // leaves a gap: 1 and 3.
    ASSERT_EQ(editor->ResultCount(), 2);
    EXPECT_EQ(editor->pcResult->tabText(0), QStringLiteral("1"));
    EXPECT_EQ(editor->pcResult->tabText(1), QStringLiteral("3"));
    EXPECT_EQ(editor->ResultPage(0)->DataSet->recordCount(), 5);
    EXPECT_EQ(editor->ResultPage(0)->Grid->columnCount(), 2);
    EXPECT_EQ(editor->ResultPage(1)->DataSet->fieldByName(u"n")->asInteger(), 5);
    // Plain runs show read-only grids.
    EXPECT_TRUE(editor->ResultPage(0)->ReadOnly());

    const QStringList log = editor->MessageLines();
    // One timing for the command, one count per statement in text order, then one timing for
    // building the data: five lines for three statements.
    ASSERT_EQ(log.size(), 5);
    EXPECT_TRUE(log[0].endsWith(QStringLiteral(" секунд(а) на команду")));
    EXPECT_EQ(log[1], QStringLiteral("Получено 5 записей"));
    EXPECT_EQ(log[2], QStringLiteral("Изменено 2 записей"));
    EXPECT_EQ(log[3], QStringLiteral("Получено 1 записей"));
    EXPECT_TRUE(log[4].endsWith(QStringLiteral(" секунд(а) на построение данных")));
    // A run that produced pages brings the results tab to the front.
    EXPECT_EQ(editor->pc->currentWidget(), editor->tsRes);
}

TEST_F(SqlEditorTest, AStatementWithoutRowsLogsTheChangedRowsAndTheTime)
{
    // Ids 4 and 5 match id > 3, hence two changed rows.
    run(QStringLiteral("update sqled_items set name = name where id > 3"));
    EXPECT_EQ(editor->ResultCount(), 0);
    const QStringList log = editor->MessageLines();
    ASSERT_EQ(log.size(), 2);
    EXPECT_EQ(log[0], QStringLiteral("Изменено 2 записей"));
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^Команда выполнена за [0-9]+([.,][0-9]+)? секунд\\(у\\)$"))
                    .match(log[1])
                    .hasMatch())
        << log[1].toStdString();
    // With no result page, the messages tab is shown instead.
    EXPECT_EQ(editor->pc->currentWidget(), editor->tsMsg);

    // A statement that changes no rows names no count.
    run(QStringLiteral("create temporary table sqled_tmp (x int)"));
    // Only the timing line remains.
    EXPECT_EQ(editor->MessageLines().size(), 1);
}

TEST_F(SqlEditorTest, AServerErrorIsAnErrorLineWithTheServersSqlState)
{
    run(QStringLiteral("select * from sqled_no_such_table"));
    const QStringList log = editor->MessageLines();
    ASSERT_EQ(log.size(), 1);
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\[.*sqled_no_such_table.*; Error Number: -2147217900; SQL State: 42P01;"
                                                  " Source: PostgreSQL; Native Error: 0\\]$"))
                    .match(log[0])
                    .hasMatch())
        << log[0].toStdString();
    EXPECT_EQ(lineColor(0), QColor(Qt::red));
    EXPECT_EQ(editor->pc->currentWidget(), editor->tsMsg);
    EXPECT_EQ(editor->SourceLineOfMessage(0), 0);

    // Notices of the server are information lines (blue).
    run(QStringLiteral("do $$ begin raise notice 'sqled notice'; end $$"));
    // At least two lines, since the timing line follows the notice.
    ASSERT_GE(editor->MessageLines().size(), 2);
    EXPECT_TRUE(editor->MessageLines()[0].startsWith(QStringLiteral("[sqled notice; Error Number: 0; SQL State: 00000;")));
    EXPECT_EQ(lineColor(0), QColor(Qt::blue));
}

TEST_F(SqlEditorTest, ALongStatementRunsWithoutFreezingAndIsCancelledByTheServer)
{
    bool sawRunning = false;
    QString runningText;
    int ticks = 0;
    QTimer painter;
    QObject::connect(&painter, &QTimer::timeout, [&] { ++ticks; });
    // Counts event-loop turns every 50 ms; more than ten ticks shows the loop kept running while
    // the server slept.
    painter.start(50);
    // Fires during Execute, about 1.2 s into the sleep. It records the running state and elapsed
    // label, then cancels through the same action a user would use.
    QTimer::singleShot(1200, [&] {
        sawRunning = editor->Running() && editor->aCancelRun->isEnabled() && editor->lbRunningAction->isVisible();
        runningText = editor->lbRunning->text();
        editor->aCancelRun->trigger();
    });
    QElapsedTimer clock;
    clock.start();
    // Two batches split by go; the cancel must stop the first and skip the second, so no page
    // appears.
    run(QStringLiteral("select pg_sleep(60)\ngo\nselect 1"));
    // Far below the 60 s sleep, so the cancel reached the server rather than waiting the statement
    // out.
    EXPECT_LT(clock.elapsed(), 20000);
    // The event loop went on while the server worked: timers fired, the window showed the time.
    EXPECT_GT(ticks, 10);
    EXPECT_TRUE(sawRunning);
    // The label was read about 1.2 s in, so it shows 0:00:00 or 0:00:01.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^Выполняется: 0:00:0[01]$")).match(runningText).hasMatch())
        << runningText.toStdString();
    EXPECT_FALSE(editor->Running());
    EXPECT_FALSE(editor->lbRunningAction->isVisible());
    EXPECT_FALSE(editor->aCancelRun->isVisible());

    const QStringList log = editor->MessageLines();
    ASSERT_EQ(log.size(), 2) << log.join(u'\n').toStdString();
    // 57014 is the SQL state PostgreSQL reports for a cancelled statement.
    EXPECT_TRUE(log[0].contains(QStringLiteral("SQL State: 57014"))) << log[0].toStdString();
    EXPECT_EQ(log[1], QStringLiteral("Выполнение прервано пользователем"));
    // The run stopped: the second batch did not run.
    EXPECT_EQ(editor->ResultCount(), 0);

    // The session is still usable afterwards.
    run(QStringLiteral("select 1"));
    // A cancel must leave the session able to run the next statement.
    EXPECT_EQ(editor->ResultCount(), 1);
}

// An error message longer than the pane is wide is shown from the start of its lines: the pane does not
// open scrolled to the end of the longest line.
TEST_F(SqlEditorTest, TheMessagePaneShowsLongLinesFromTheirStart)
{
    // A narrow window makes the 60-character table name wider than the message pane.
    editor->resize(420, 360);
    editor->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(editor.get()));
    run(QStringLiteral("select * from ") + QString(60, u'x') + QStringLiteral("_missing"));
    ASSERT_EQ(editor->pc->currentWidget(), editor->tsMsg);
    // Lets layout finish so the scroll bar's range and position are final before they are read.
    QApplication::processEvents();
    const QScrollBar *across = editor->edErr->horizontalScrollBar();
    ASSERT_GT(across->maximum(), 0) << "the message fits the pane: the case shows nothing";
    EXPECT_EQ(across->value(), 0);
}

// A result larger than the memory the program may have: the log says so in Russian, the rows read so far
// are given back, and the editor runs the next statement.
TEST_F(SqlEditorTest, AResultThatDoesNotFitInMemorySaysSoAndTheEditorGoesOn)
{
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the address sanitizer reserves more address space than the limit leaves";
#else
    // A limit of the address space about 300 MB above what the program uses now.
    ASSERT_NO_FATAL_FAILURE(qvtest::runWithAddressSpaceMargin(300LL * 1024 * 1024, [&] {
        // A million rows of about 1000 bytes each make about 1 GB, far above the 300 MB margin, so
        // the fetch runs out of memory.
        run(QStringLiteral("select g, repeat('x', 1000) as wide from generate_series(1, 1000000) as g"));
    }));

    const QStringList log = editor->MessageLines();
    // Only the memory message: no timings and no page built from the partial rows.
    EXPECT_EQ(log, QStringList{QStringLiteral("Недостаточно памяти для результата запроса")})
        << log.join(u'\n').toStdString();
    EXPECT_EQ(editor->ResultCount(), 0);
    EXPECT_FALSE(editor->Running());
    // A small query afterwards shows the editor is no longer marked running and can run again.
    run(QStringLiteral("select 1 as after"));
    EXPECT_EQ(editor->ResultCount(), 1) << editor->MessageLines().join(u'\n').toStdString();
#endif
}

TEST_F(SqlEditorTest, StatementsOfOneEditorShareTheirSessionAcrossBatchesAndRuns)
{
    // A temporary table lives only in its session, so the insert in the second batch and the
    // select of the next run both find it only if they use the same session.
    run(QStringLiteral("create temporary table sqled_session (x int)\ngo\ninsert into sqled_session values (1), (2)"));
    run(QStringLiteral("select * from sqled_session"));
    ASSERT_EQ(editor->ResultCount(), 1);
    EXPECT_EQ(editor->ResultPage(0)->DataSet->recordCount(), 2);
}

TEST_F(SqlEditorTest, OnlyTheLastBatchsResultsStayWhileTheLogHoldsEveryBatch)
{
    // Three batches, with the separator matched in either case; the last batch has no rows, so no
    // page stays even though earlier batches selected.
    run(QStringLiteral("select 1 as a\ngo\nselect 1 as b; select 2 as c\nGO\nupdate sqled_items set name = name where id = 1"));
    EXPECT_EQ(editor->ResultCount(), 0);
    const QStringList log = logWithoutTimes();
    EXPECT_EQ(log, QStringList({QStringLiteral("Получено 1 записей"), QStringLiteral("Получено 1 записей"),
                                QStringLiteral("Получено 1 записей"), QStringLiteral("Изменено 1 записей")}));
}

TEST_F(SqlEditorTest, AnErrorNamingALineOfTheSelectionLeadsToThatLine)
{
    QStringList lines;
    for (int i = 1; i <= 25; ++i)
        lines.append(QStringLiteral("-- line %1").arg(i));
    // lines[11] is the twelfth editor line, the third of a selection that starts at row 9
    // (zero-based); only the selection runs, so the raise is executed.
    lines[11] = QStringLiteral("do $$ begin raise exception 'Line 3: broken'; end $$");
    editor->SetText(lines.join(u'\n'));
    // Lines 10 to 20 of the editor are selected; the error names the third line of the selection.
    editor->edSQL->Editor->setSelection(9, 0, 19, 11);
    editor->Execute(false);

    const QStringList log = editor->MessageLines();
    ASSERT_EQ(log.size(), 1);
    EXPECT_TRUE(log[0].startsWith(QStringLiteral("[Line 3: broken;"))) << log[0].toStdString();
    // An error naming a line gets a darker red than a plain error, marking it as a link.
    EXPECT_EQ(lineColor(0), QColor(224, 31, 31));
    EXPECT_EQ(editor->SourceLineOfMessage(0), 12);

    editor->edSQL->Editor->setCursorPosition(0, 0);
    editor->JumpToMessage(0);
    int lineFrom = 0, indexFrom = 0, lineTo = 0, indexTo = 0;
    editor->edSQL->Editor->getSelection(&lineFrom, &indexFrom, &lineTo, &indexTo);
    EXPECT_EQ(lineFrom, 11);
    EXPECT_EQ(lineTo, 11);
    EXPECT_EQ(editor->edSQL->Editor->selectedText(), lines[11]);
}

TEST_F(SqlEditorTest, LogColoursAndTheQuietRunOfFiles)
{
    // A title is put before the text with ": ", as the first expected line shows.
    editor->AddMessage(QStringLiteral("T"), QStringLiteral("plain"), TQELSQLEditor::mkPlain);
    editor->AddMessage(QString(), QStringLiteral("Line x: not a number"), TQELSQLEditor::mkError);
    editor->AddMessage(QString(), QStringLiteral("Line 0: zero"), TQELSQLEditor::mkError);
    editor->AddMessage(QString(), QStringLiteral("two\nlines, Line 7: here"), TQELSQLEditor::mkError);
    // A message with a line break becomes two log lines.
    EXPECT_EQ(editor->MessageLines(), QStringList({QStringLiteral("T: plain"), QStringLiteral("Line x: not a number"),
                                                   QStringLiteral("Line 0: zero"), QStringLiteral("two"),
                                                   QStringLiteral("lines, Line 7: here")}));
    EXPECT_EQ(lineColor(0), editor->palette().color(QPalette::WindowText));
    EXPECT_EQ(lineColor(1), QColor(Qt::red));
    EXPECT_EQ(lineColor(2), QColor(Qt::red));
    EXPECT_EQ(lineColor(3), QColor(224, 31, 31));
    // Every line the message produced leads to the source line.
    EXPECT_EQ(editor->SourceLineOfMessage(3), 7);
    EXPECT_EQ(editor->SourceLineOfMessage(4), 7);
    EXPECT_EQ(editor->SourceLineOfMessage(1), 0);
}

TEST_F(SqlEditorTest, ScriptFilesRunInNameOrderBatchByBatchLoggingOnlyErrors)
{
    QTemporaryDir dir;
    // The table uses the fixture connection, outside the editor's session, so its rows can be read
    // back after the run; serial n keeps the insert order.
    conn.execute(QStringLiteral("create table if not exists sqled_files (n serial, x text); delete from sqled_files"));
    // CRLF endings and a separator with blanks around it must still split the batches.
    writeText(dir.filePath(QStringLiteral("b.sql")),
              QStringLiteral("insert into sqled_files (x) values ('b1')\r\n  GO \r\n"
                             "select * from sqled_no_such_table\r\ngo\r\ninsert into sqled_files (x) values ('b2')\r\n"));
    writeText(dir.filePath(QStringLiteral("A.sql")),
              QStringLiteral("create temporary table sqled_file_tmp (x int)\ngo\n"
                             "insert into sqled_files (x) select 'a' || count(*) from sqled_file_tmp\n"));
    // b.sql is listed first, but A.sql sorts before it and runs first.
    editor->RunFiles({dir.filePath(QStringLiteral("b.sql")), dir.filePath(QStringLiteral("A.sql"))});

    // A.sql ran first, its second batch seeing the first batch's table; b.sql went on after its error.
    Command cmd;
    cmd.setConnection(&conn);
    cmd.setCommandText(QStringLiteral("select x from sqled_files order by n"));
    Recordset rs = cmd.open();
    QStringList values;
    for (int i = 0; i < rs.count(); ++i)
        values.append(rs.valueAt(i, 0).toString());
    // 'a0' shows A.sql's second batch saw the empty temporary table made by the first; 'b2' shows
    // b.sql went on after its failing batch.
    EXPECT_EQ(values, QStringList({QStringLiteral("a0"), QStringLiteral("b1"), QStringLiteral("b2")}));
    const QStringList log = editor->MessageLines();
    // File runs log errors only, so the failing select is the single line.
    ASSERT_EQ(log.size(), 1) << log.join(u'\n').toStdString();
    EXPECT_TRUE(log[0].contains(QStringLiteral("SQL State: 42P01")));

    // After the files the log shows every line again.
    run(QStringLiteral("select 1"));
    // A single select logs its count between two timing lines, three in all, as in the first test.
    EXPECT_EQ(editor->MessageLines().size(), 3);
}

TEST_F(SqlEditorTest, CopyCommandIsRecognisedInAnyCaseAndInFiles)
{
    struct Case {
        const char *arguments;
        const char *client;
        const char *server;
    } cases[] = {
        {"'c:\\local','c:\\server'", "c:\\local", "c:\\server"},
        {" 'c:\\a,b\\f.txt' , 'd:\\x.txt' ", "c:\\a,b\\f.txt", "d:\\x.txt"},
        {"a.txt,b.txt", "a.txt", "b.txt"},
        {"'it''s.txt','select ''/tmp/x'''", "it's.txt", "select '/tmp/x'"},
    };
    for (const Case &c : cases) {
        QString client, server;
        TQELSQLEditor::ParseCopyArguments(QString::fromUtf8(c.arguments), client, server);
        EXPECT_EQ(client, QString::fromUtf8(c.client)) << c.arguments;
        EXPECT_EQ(server, QString::fromUtf8(c.server)) << c.arguments;
    }
    QString client, server;
    // Two quoted names with no comma between them throw.
    EXPECT_THROW(TQELSQLEditor::ParseCopyArguments(QStringLiteral("'a' 'b'"), client, server), qv::Exception);

    // The lowercase $copy is still taken as the command: it gives the syntax message, not a server
    // error.
    run(QStringLiteral("$copy 'a' 'b'"));
    ASSERT_GE(editor->MessageLines().size(), 1);
    EXPECT_EQ(editor->MessageLines()[0], QStringLiteral("Неверный синтаксис команды $COPY."));
    EXPECT_EQ(lineColor(0), QColor(Qt::red));
    run(QStringLiteral("$copy '/no/such/file','/tmp/x'"));
    EXPECT_EQ(editor->MessageLines()[0], QStringLiteral("Файл не найден: /no/such/file"));

    // A real copy from a file run (the batch there begins with a line break), to a path with a comma.
    QTemporaryDir dir;
    const QString source = dir.filePath(QStringLiteral("a,b.txt"));
    writeText(source, QStringLiteral("copied"));
    // The process id keeps concurrent test runs apart. The folder is removed first, so the copy
    // itself has to make it.
    const QString root = QStringLiteral("/tmp/qvtest_sqled_copy_%1").arg(::getpid());
    QDir(root).removeRecursively();
    const QString script = dir.filePath(QStringLiteral("copy.sql"));
    writeText(script, QStringLiteral("$COPY '") + source + QStringLiteral("','") + root + QStringLiteral("/out.txt'\ngo\n"));
    editor->RunFiles({script});
    // File runs log errors only, so an empty log means the copy raised no error.
    EXPECT_TRUE(editor->MessageLines().isEmpty()) << editor->MessageLines().join(u'\n').toStdString();
    QFile copy(root + QStringLiteral("/out.txt"));
    ASSERT_TRUE(copy.open(QIODevice::ReadOnly));
    EXPECT_EQ(copy.readAll(), QByteArray("copied"));
    QDir(root).removeRecursively();
}

TEST_F(SqlEditorTest, WithoutExecuteNothingRuns)
{
    // Hiding the bottom panel goes with refusing to run: Execute then logs nothing and sends
    // nothing.
    editor->SetCanExecute(false);
    EXPECT_TRUE(editor->pnBottom->isHidden());
    run(QStringLiteral("update sqled_items set name = 'changed' where id = 5"));
    EXPECT_TRUE(editor->MessageLines().isEmpty());
    EXPECT_EQ(scalar(QStringLiteral("select name from sqled_items where id = 5")).toString(), QStringLiteral("пять"));
}

TEST_F(SqlEditorTest, CheckedParametersAreAskedOnceAndUsedEverywhere)
{
    BoxAnswers boxes;
    editor->aCheckParam->setChecked(true);
    // :Id appears twice but gets one editor, c0, and no c1; answering 3 selects ids 3 and 4, hence
    // two rows.
    qvtest::whenModalShown([](QWidget *dialog) {
        auto *edit = dialog->findChild<QLineEdit *>(QStringLiteral("c0"));
        ASSERT_NE(edit, nullptr);
        edit->setText(QStringLiteral("3"));
        EXPECT_EQ(dialog->findChild<QWidget *>(QStringLiteral("c1")), nullptr);
        qvtest::clickButton(dialog, QStringLiteral("OK"));
    });
    run(QStringLiteral("select name from sqled_items where id = :Id or id = :Id + 1 order by id"));
    ASSERT_EQ(editor->ResultCount(), 1);
    EXPECT_EQ(editor->ResultPage(0)->DataSet->recordCount(), 2);

    // A typed name gives its editor; a cancelled dialog skips the batch and the run goes on.
    qvtest::whenModalShown([](QWidget *dialog) {
        // The :boolean type gives a check box instead of a line edit.
        EXPECT_NE(dialog->findChild<QCheckBox *>(QStringLiteral("c0")), nullptr);
        qvtest::clickButton(dialog, QStringLiteral("Отмена"));
    });
    run(QStringLiteral("select :On:boolean as v\ngo\nselect 2 as w"));
    ASSERT_EQ(editor->ResultCount(), 1);
    // The cancelled first batch made no page, so the only page is w from the second batch.
    EXPECT_EQ(editor->ResultPage(0)->DataSet->field(0)->fieldName(), QStringLiteral("w"));

    // Without checking, a text is sent as it stands.
    editor->aCheckParam->setChecked(false);
    // With checking off, the ::int cast goes to the server unchanged.
    run(QStringLiteral("select 1::int as v"));
    EXPECT_EQ(editor->ResultCount(), 1);
}

TEST_F(SqlEditorTest, OpenForEditingMakesTheFirstPageEditable)
{
    run(QStringLiteral("select id, name from sqled_items where id = 2; select id from sqled_items where id = 3"), true);
    EXPECT_TRUE(TQELSQLEditor::LastRunOpenForEditing());
    ASSERT_EQ(editor->ResultCount(), 2);
    // Only the first page opens for editing; a star marks it.
    EXPECT_EQ(editor->pcResult->tabText(0), QStringLiteral("1*"));
    EXPECT_EQ(editor->pcResult->tabText(1), QStringLiteral("2"));
    EXPECT_FALSE(editor->ResultPage(0)->ReadOnly());
    EXPECT_TRUE(editor->ResultPage(1)->ReadOnly());

    TResultDataSet *ds = editor->ResultPage(0)->DataSet;
    ds->edit();
    ds->fieldByName(u"name")->setValue(QStringLiteral("два!"));
    ds->post();
    // Posting writes straight to the table, as seen through the fixture connection.
    EXPECT_EQ(scalar(QStringLiteral("select name from sqled_items where id = 2")).toString(), QStringLiteral("два!"));
    // Restores the name for later tests; returning id gives scalar a row to read, since it opens a
    // recordset.
    scalar(QStringLiteral("update sqled_items set name = 'два' where id = 2 returning id"));

    run(QStringLiteral("select 1"));
    // The static flag follows the latest run, so a plain run clears it.
    EXPECT_FALSE(TQELSQLEditor::LastRunOpenForEditing());
}

TEST_F(SqlEditorTest, SaveBlobWritesTheFocusedValueFromAnOffset)
{
    run(QStringLiteral("select id, data, data_FileName from sqled_items order by id"));
    ASSERT_EQ(editor->ResultCount(), 1);
    TfmResultSet *page = editor->ResultPage(0);
    // The first row is current, and it is the only row with data.
    page->Grid->setFocusedColumn(page->Grid->columnByFieldName(QStringLiteral("data")));
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("value.bin"));
    editor->SaveBlob(file, 0);
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray::fromHex("00010203040506"));
    f.close();
    // An offset of 4 skips the first four of the seven bytes, leaving three.
    editor->SaveBlob(file, 4);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray::fromHex("040506"));
    f.close();

    // The action is there for a value that is not Null only.
    editor->pc->setCurrentWidget(editor->tsRes);
    // Moves to a row whose data is null.
    page->DataSet->setRecNo(2);
    QApplication::processEvents();
    // The action is enabled by hand, then the tab-change signal makes the editor re-evaluate it,
    // which must disable it.
    editor->aSaveBlob->setEnabled(true);
    emit editor->pcResult->currentChanged(0);
    EXPECT_FALSE(editor->aSaveBlob->isEnabled());
}

TEST_F(SqlEditorTest, TimeoutLabelAndConnectionProperties)
{
    // The label shows the default of 30 s before any change.
    EXPECT_EQ(editor->Label2->text(), QStringLiteral("Время на команду: 30 сек."));
    editor->SetStatementTimeout(1);
    EXPECT_EQ(editor->Label2->text(), QStringLiteral("Время на команду: 1 сек."));
    // A 5 s sleep exceeds the 1 s limit, so the run ends with the timeout error.
    run(QStringLiteral("select pg_sleep(5)"));
    ASSERT_EQ(editor->MessageLines().size(), 1);
    EXPECT_TRUE(editor->MessageLines()[0].contains(QStringLiteral("Error Number: -2147217871"))) << editor->MessageLines()[0].toStdString();

    editor->pc->setCurrentWidget(editor->tsProp);
    const QString props = editor->mProp->toPlainText();
    EXPECT_TRUE(props.contains(QStringLiteral("Initial Catalog = ") + qvtest::database().name));
    // Properties list the connection values but mask the password.
    EXPECT_TRUE(props.contains(QStringLiteral("Password = ********")));
    EXPECT_FALSE(props.contains(QStringLiteral("Password = ") + qvtest::database().password));
}

TEST_F(SqlEditorTest, GridActionsWorkOnTheFocusedResultGrid)
{
    // The window must be shown for setFocus to make the second grid the active result.
    editor->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(editor.get()));
    run(QStringLiteral("select id, name from sqled_items order by id; select 1 as one"));
    ASSERT_EQ(editor->ResultCount(), 2);
    TfmResultSet *second = editor->ResultPage(1);
    editor->pcResult->setCurrentWidget(second);
    second->Grid->view()->setFocus();
    QApplication::processEvents();
    EXPECT_EQ(editor->ActiveResult(), second);
    editor->aGridGroups->trigger();
    EXPECT_TRUE(second->Grid->showGroupPanel());
    // Grid actions change only the active page; the first page keeps its group panel hidden.
    EXPECT_FALSE(editor->ResultPage(0)->Grid->showGroupPanel());
    editor->aGridAutoSearch->trigger();
    EXPECT_TRUE(second->Grid->testOption(qv::grid::TreeListOption::AutoSearch));
    EXPECT_EQ(editor->aGridAutoFilter->text(), QStringLiteral("Режим фильтра"));
}

TEST_F(SqlEditorTest, ResultGridsStartFilteringAndNavigateOnlyWithAKey)
{
    editor->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(editor.get()));
    run(QStringLiteral("select id, name from sqled_items order by id; select 1 as KeyField, 'a' as name; "
                       "select 2 as one"));
    ASSERT_EQ(editor->ResultCount(), 3);
    const struct {
        int page;
        const char *key;
    } cases[] = {{0, ""}, {1, "keyfield"}, {2, ""}};  // the server gives names in lower case
    for (const auto &c : cases) {
        SCOPED_TRACE(c.page);
        TfmResultSet *page = editor->ResultPage(c.page);
        EXPECT_TRUE(page->Grid->filter()->active());
        EXPECT_EQ(page->Grid->keyField(), QString::fromUtf8(c.key));
        // Navigation is allowed only where a key field exists.
        EXPECT_EQ(page->Grid->testOption(qv::grid::TreeListOption::CanNavigation), *c.key != 0);
        // "Итоги..." works on every result, with a key column or without one.
        editor->pcResult->setCurrentWidget(page);
        page->Grid->view()->setFocus();
        page->Grid->setFocusedColumn(page->Grid->columns().first());
        QApplication::processEvents();
        ASSERT_EQ(editor->ActiveResult(), page);
        // Update is called by hand because the action's state is recomputed only then.
        static_cast<TdxDBGridFooter *>(editor->aGridFooter)->Update();
        EXPECT_TRUE(editor->aGridFooter->isEnabled());
    }
}

TEST_F(SqlEditorTest, AFailedCopyStillLogsItsTime)
{
    QTemporaryDir dir;
    const QString source = dir.filePath(QStringLiteral("a.txt"));
    writeText(source, QStringLiteral("copied"));
    // The target sits under /proc, where the folder cannot be made, so the copy fails.
    run(QStringLiteral("$COPY '") + source + QStringLiteral("','/proc/qv_no_such_folder/out.txt'"));
    const QStringList lines = editor->MessageLines();
    ASSERT_GE(lines.size(), 2) << lines.join(u'\n').toStdString();
    EXPECT_EQ(lineColor(0), QColor(Qt::red));
    // Even a failed copy ends with its timing line.
    EXPECT_TRUE(lines.last().startsWith(QStringLiteral("Команда выполнена за "))) << lines.join(u'\n').toStdString();
    EXPECT_TRUE(lines.last().endsWith(QStringLiteral(" секунд(у)")));
}

TEST_F(SqlEditorTest, EditSqlCommandReturnsTheEditedTextOnOkOnly)
{
    qvtest::whenModalShown([](QWidget *dialog) {
        EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Редактирование команды"));
        auto *sql = dialog->findChild<TQELSQLEditor *>();
        ASSERT_NE(sql, nullptr);
        EXPECT_EQ(sql->GetText(), QStringLiteral("select 1"));
        EXPECT_FALSE(sql->pnButtons->isHidden());
        EXPECT_FALSE(sql->pnBottom->isHidden());
        sql->SetText(QStringLiteral("select 2"));
        qvtest::clickButton(dialog, QStringLiteral("OK"));
    });
    // All flags true shows the buttons and bottom panels; OK returns the edited text.
    EXPECT_EQ(EditSQLCommand(&conn, QStringLiteral("select 1"), true, true, true), QStringLiteral("select 2"));

    qvtest::whenModalShown([](QWidget *dialog) {
        auto *sql = dialog->findChild<TQELSQLEditor *>();
        EXPECT_TRUE(sql->pnButtons->isHidden());
        EXPECT_TRUE(sql->pnTop->isHidden());
        EXPECT_TRUE(sql->pnBottom->isHidden());
        sql->SetText(QStringLiteral("select 3"));
        static_cast<QDialog *>(dialog)->reject();
    });
    // All flags false hides the panels; rejecting returns the original text, not the edited one.
    EXPECT_EQ(EditSQLCommand(&conn, QStringLiteral("select 1"), false, false, false), QStringLiteral("select 1"));
}

TEST_F(SqlEditorTest, EditSqlCommandOffersTheProgramsWindowActionsAndItsGridSave)
{
    QAction print(QStringLiteral("Печать"));
    print.setShortcut(QKeySequence(Qt::CTRL | Qt::Key_P));
    auto gone = std::make_unique<QAction>(QStringLiteral("Ушедшее"));
    SetSQLCommandWindowActions({&print, gone.get()});
    // Destroying the action after it was handed over checks that the dialog skips actions that are
    // gone.
    gone.reset();
    qvtest::whenModalShown([&print](QWidget *dialog) {
        EXPECT_EQ(dialog->actions(), QList<QAction *>{&print}) << "destroyed actions are skipped";
        EXPECT_EQ(dialog->contextMenuPolicy(), Qt::ActionsContextMenu);
        auto *sql = dialog->findChild<TQELSQLEditor *>();
        ASSERT_NE(sql, nullptr);
        EXPECT_EQ(sql->aGridSave->text(), QStringLiteral("Сохранить как..."));
        EXPECT_FALSE(qobject_cast<TdxDBGridSave *>(sql->aGridSave)->SaveAll());
        static_cast<QDialog *>(dialog)->reject();
    });
    EditSQLCommand(&conn, QStringLiteral("select 1"), false, false, false);
    // Clears the list so no later dialog gets print, which dies with this test.
    SetSQLCommandWindowActions({});
}

// The editor destroyed while its session still connects, to a server that takes the connection and never
// answers: the run unwinds without touching the session or the editor, and the program goes on.
TEST_F(SqlEditorTest, AnEditorDestroyedWhileItsSessionConnectsUnwinds)
{
    SilentServer silent;
    ASSERT_TRUE(silent.listening());
    qv::data::Connection silentConn;
    silentConn.setConnectionString(silent.connectionString());
    editor->SetConnection(&silentConn);

    TQELSQLEditor *raw = editor.get();
    QTimer destroy;
    destroy.setInterval(20);
    // Polls every 20 ms until the silent server has taken the connection, then destroys the editor
    // while Execute is still waiting to connect.
    QObject::connect(&destroy, &QTimer::timeout, [&] {
        if (silent.taken().isEmpty())
            return;
        destroy.stop();
        editor.reset();
    });
    destroy.start();
    QElapsedTimer clock;
    clock.start();
    raw->SetText(QStringLiteral("select 1"));
    // The call runs through the raw pointer on an editor that is destroyed mid-call; Abandoned
    // unwinds it.
    EXPECT_THROW(raw->Execute(false), TSqlSession::Abandoned);
    EXPECT_EQ(editor, nullptr);
    // Far below what a client would wait with no answer, so destruction cut the connect short.
    EXPECT_LT(clock.elapsed(), 15000);
    // The program goes on: another editor runs a statement.
    editor = std::make_unique<TQELSQLEditor>();
    editor->SetConnection(&conn);
    run(QStringLiteral("select 5 as again"));
    EXPECT_EQ(editor->ResultCount(), 1);
}

TEST_F(SqlEditorTest, AnEditorDestroyedWhileItsStatementRunsStopsItAndUnwinds)
{
    TQELSQLEditor *raw = editor.get();
    // Destroys the editor 700 ms into a 60 s sleep.
    QTimer::singleShot(700, [&] { editor.reset(); });
    QElapsedTimer clock;
    clock.start();
    raw->SetText(QStringLiteral("select pg_sleep(60)"));
    EXPECT_THROW(raw->Execute(false), TSqlSession::Abandoned);
    EXPECT_EQ(editor, nullptr);
    // Well under 60 s, so destruction ended the wait instead of the sleep finishing.
    EXPECT_LT(clock.elapsed(), 20000);
    // The server stopped the statement: no session of this program is still sleeping.
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from pg_stat_activity where query like 'select pg_sleep(60)%'"
                                    " and state = 'active' and datname = current_database()"))
                  .toInt(),
              0);
}
