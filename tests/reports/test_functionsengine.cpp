// The functions and SQL engines against the reference database: parameter discovery, the run's
// questions and boxes as one table (the boxes and the parameter dialog answered by the test), cancel
// from the wait window, failures that roll back, and the connection while a report runs.

#include "platform/core/variant.h"
#include "platform/data/connection/command.h"
#include "platform/data/connection/connection.h"
#include "platform/data/connection/dataerror.h"
#include "qel_common/reportparams/tparamrec.h"
#include "reports/tfmasyncstate.h"
#include "reports/tfunctionsengine.h"

#include "boxanswers.h"
#include "qvtest.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

// The wait window while it is open, or nullptr.
TfmAsyncState *openWaitWindow()
{
    // Only a visible TfmAsyncState counts, so after a run has closed or hidden its wait window
    // this returns nullptr.
    for (QWidget *w : QApplication::topLevelWidgets()) {
        if (auto *state = qobject_cast<TfmAsyncState *>(w); state && state->isVisible())
            return state;
    }
    return nullptr;
}

// Each test gets a fresh fixture. It opens the reference database and replaces the stored
// functions. It resets fe_rows to the single value 1, clears saved parameters of report 0 and
// recreates reports 501 (confirm true) and 502 (confirm false). Both engines use that one
// connection for data and for parameters.
class FunctionsEngineTest : public testing::Test {
protected:
    void SetUp() override
    {
        conn.setConnectionString(qvtest::database().connectionString());
        conn.open();
        // The st_fe_report function returns amount * 10 + coalesce(id_report, 0) and echoes note
        // into message_string; amount 4 with id 0 gives 40, and amount 501 with report 501 gives
        // 5010 + 501 = 5511. st_fe_nomessage answers null or an empty string depending on its
        // flag, and st_fe_fail divides by zero. The deletes before the inserts let SetUp run again
        // without duplicate keys.
        conn.execute(QStringLiteral(
            "create or replace function st_fe_plain(out return_value integer) language sql as 'select 0';"
            "create or replace function st_fe_report(id_report integer, amount integer, note text, label varchar,"
            "  inout result integer default null, inout message_string text default null, out return_value integer)"
            " language plpgsql as $$ begin result := amount * 10 + coalesce(id_report, 0);"
            "  message_string := note; return_value := 0; end $$;"
            "create or replace function st_fe_message(inout message_string text default null,"
            " out return_value integer) language plpgsql as $$ begin message_string := 'Готово'; return_value := 0;"
            " end $$;"
            "create or replace function st_fe_nomessage(nothing boolean, inout message_string text default null,"
            " out return_value integer) language plpgsql as $$ begin message_string := case when nothing then null"
            " else '' end; return_value := 0; end $$;"
            "create or replace function st_fe_sleep(seconds integer, out return_value integer) language plpgsql as"
            " $$ begin perform pg_sleep(seconds); return_value := 0; end $$;"
            "create or replace function st_fe_fail(out return_value integer) language plpgsql as"
            " $$ begin return_value := 1 / 0; end $$;"
            "create table if not exists fe_rows (n integer); delete from fe_rows; insert into fe_rows values (1);"
            "delete from APP_ReportParams where id_report = 0;"
            "delete from APP_Reports where IdReport in (501, 502);"
            "insert into APP_Reports (IdReport, ReportName, ReportEngine, Ordinal, Confirm) values"
            " (501, 'С вопросом', 'TFunctionsEngine', 1, true), (502, 'Без вопроса', 'TFunctionsEngine', 2, false)"));
        // Both engines get the same connection for data and for parameters, plus the same registry
        // root.
        for (TCMPrintEngine *e : {static_cast<TCMPrintEngine *>(&functions), static_cast<TCMPrintEngine *>(&sql)}) {
            auto *p = static_cast<TParamEngine *>(e);
            p->Connection = &conn;
            p->ParamConnection = &conn;
            p->SetRegistryRoot(QStringLiteral("Software\\Quorvane\\2.0\\"));
        }
        // This handler stands in for the parameter dialog. It counts calls and records in `asked`
        // each name that is unassigned or always prompted. It records every type, fills values
        // from `answers`, and returns false to act as a cancelled dialog. The old handler is kept
        // so TearDown can restore it.
        previous = SetShowReportParamsHandler([this](const QList<TParamRec *> &list, qv::data::Connection *,
                                                     const QString &, const QString &, const TParamCallback &, void *) {
            ++dialogCalls;
            for (TParamRec *rec : list) {
                // The dialog gets the whole list; it asks for the values still missing.
                if (!rec->Assigned || rec->AlwaysPrompt)
                    asked << rec->Name;
                types[rec->Name] = rec->ParamType;
                if (answers.contains(rec->Name))
                    rec->SetValue(answers.value(rec->Name));
            }
            return !cancelDialog;
        });
    }
    void TearDown() override
    {
        SetShowReportParamsHandler(previous);
        // Rolling back only when the connection is open, idle and inside a transaction stops a
        // transaction left by one test from leaking into the next.
        if (conn.connected() && !conn.busy() && conn.inTransaction())
            conn.rollbackTrans();
    }

    // This runs its text on the shared connection through a new Command and returns the first cell
    // as an int. The tests use it both to read fe_rows and to prove the connection still answers.
    int scalar(const QString &text)
    {
        qv::data::Command cmd;
        cmd.setConnection(&conn);
        cmd.setCommandText(text);
        return cmd.open().valueAt(0, 0).toInt();
    }

    qv::data::Connection conn;
    TFunctionsEngine functions;
    TSQLEngine sql;
    TShowReportParamsHandler previous;
    int dialogCalls = 0;
    QStringList asked;
    QMap<QString, TParamType> types;
    // The functions engine's names carry "@", while the SQL engine asks for bare names such as
    // "Result".
    QMap<QString, QVariant> answers;
    bool cancelDialog = false;
};

} // namespace

TEST_F(FunctionsEngineTest, DiscoversTheProceduresParametersWithoutTheReservedOnes)
{
    answers = {{QStringLiteral("@amount"), 4}, {QStringLiteral("@note"), QStringLiteral("Итог")},
               {QStringLiteral("@label"), QStringLiteral("x")}};
    BoxAnswers boxes({mrYes});
    QVariant result;
    // With report id 0, st_fe_report computes 4 * 10 + 0 = 40.
    functions.Execute(QStringLiteral("st_fe_report"), QStringLiteral("Отчёт"), true, {}, nullptr, 0, result);
    // The return value, "@Result", "@message_string" and "@id_report" are not asked.
    EXPECT_EQ(asked, (QStringList{QStringLiteral("@amount"), QStringLiteral("@note"), QStringLiteral("@label")}));
    EXPECT_EQ(types.value(QStringLiteral("@amount")), ptInt);
    EXPECT_EQ(types.value(QStringLiteral("@note")), ptMemo);
    EXPECT_EQ(types.value(QStringLiteral("@label")), ptMemo) << "an unbounded varchar is longer than 8000";
    EXPECT_EQ(result.toInt(), 40);
    // The procedure's message_string, taken from the answered note, is the only box shown.
    EXPECT_EQ(boxes.texts, QStringList{QStringLiteral("Итог")});

    QStringList names;
    functions.GetReportParams(QStringLiteral("st_fe_report"), names);
    // GetReportParams lists every parameter in declaration order, reserved ones included, unlike
    // the dialog.
    EXPECT_EQ(names, (QStringList{QStringLiteral("@id_report"), QStringLiteral("@amount"), QStringLiteral("@note"),
                                  QStringLiteral("@label"), QStringLiteral("@result"), QStringLiteral("@message_string")}));
    QStringList files;
    functions.GetReportFiles(files);
    EXPECT_TRUE(files.contains(QStringLiteral("st_fe_report")));
    EXPECT_TRUE(files.contains(QStringLiteral("sp_APP_Reports"), Qt::CaseInsensitive));
    // The SQL engine offers no report files: it leaves the list that was filled just before empty.
    sql.GetReportFiles(files);
    EXPECT_TRUE(files.isEmpty());
    EXPECT_EQ(functions.EngineName(), QStringLiteral("Внешние функции"));
    EXPECT_EQ(sql.EngineName(), QStringLiteral("SQL запрос"));
    EXPECT_TRUE(sql.InheritsFrom(QStringLiteral("TFunctionsEngine")));
}

TEST_F(FunctionsEngineTest, TheRunsQuestionsAndBoxesFollowItsDecisions)
{
    const QString ask = QStringLiteral("Начать \"Р\"?");
    const QString done = QStringLiteral("Р\r\nДействие завершено");
    const QString error = QStringLiteral("ошибка");
    struct Case {
        const char *name;
        int idReport;          // 501 confirms, 502 does not, 0 has no record
        QString procedure;
        QList<int> answers;    // to the question boxes in order
        bool cancelDialog;
        bool cancelRun;        // press "Отмена" in the wait window and confirm
        QStringList boxes;     // texts of every box shown, in order ("ошибка": an error box)
        QVariant result;
    };
    // Each case names the report record, the procedure, the answers to question boxes, whether the
    // dialog or the run is cancelled, and the boxes expected in order. For "parameters replace the
    // question", amount 501 and report 501 give 5511, and the empty note shows no box.
    const QList<Case> cases = {
        {"no parameters, the question answered yes", 0, QStringLiteral("st_fe_plain"), {mrYes}, false, false,
         {ask, done}, QVariant()},
        {"no parameters, the question answered no", 0, QStringLiteral("st_fe_plain"), {mrNo}, false, false, {ask},
         QVariant()},
        {"the report's confirm is false", 502, QStringLiteral("st_fe_plain"), {}, false, false, {}, QVariant()},
        {"the report's confirm is true", 501, QStringLiteral("st_fe_plain"), {mrYes}, false, false, {ask, done},
         QVariant()},
        {"parameters replace the question and the completion", 501, QStringLiteral("st_fe_report"), {}, false, false,
         {}, 5010 + 501},
        {"a cancelled dialog ends silently", 0, QStringLiteral("st_fe_report"), {}, true, false, {}, QVariant()},
        {"a message replaces the completion", 0, QStringLiteral("st_fe_message"), {}, false, false,
         {QStringLiteral("Готово")}, QVariant()},
        {"a Null message shows nothing", 0, QStringLiteral("st_fe_nomessage"), {}, false, false, {}, QVariant()},
        {"an empty message shows nothing", 0, QStringLiteral("st_fe_nomessage"), {}, false, false, {}, QVariant()},
        {"a cancelled run ends without completion", 0, QStringLiteral("st_fe_sleep"), {}, false, true,
         {QStringLiteral("Прервать операцию?")}, QVariant()},
        {"a failed run shows its error once", 0, QStringLiteral("st_fe_fail"), {mrYes}, false, false, {ask, error},
         QVariant()},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Answers are reset per case; "@nothing" is true only for the "a Null" case, so
        // st_fe_nomessage returns null there and an empty string otherwise.
        answers = {{QStringLiteral("@amount"), 501}, {QStringLiteral("@note"), QString()},
                   {QStringLiteral("@label"), QStringLiteral("x")}, {QStringLiteral("@seconds"), 30},
                   {QStringLiteral("@nothing"), QString::fromUtf8(c.name).startsWith(QLatin1String("a Null"))}};
        cancelDialog = c.cancelDialog;
        QList<int> questions = c.answers;
        // The extra yes answers the "Прервать операцию?" confirmation raised by pressing cancel in
        // the wait window.
        if (c.cancelRun)
            questions.append(mrYes);
        BoxAnswers boxes(questions);
        if (c.cancelRun) {
            // After 400 ms, while st_fe_sleep waits its 30 seconds, the cancel button of the open
            // wait window is clicked.
            QTimer::singleShot(400, qApp, [] {
                if (TfmAsyncState *w = openWaitWindow())
                    w->BitBtn1->click();
            });
        }
        QElapsedTimer clock;
        clock.start();
        // The result starts at 123, so the null checks below prove that Execute itself cleared it.
        QVariant result = 123;
        functions.Execute(c.procedure, QStringLiteral("Р"), true, {}, nullptr, c.idReport, result);
        QStringList shown = boxes.texts;
        // Error boxes are compared by kind only, since their text comes from the database.
        for (int i = 0; i < shown.size(); ++i) {
            if (boxes.kinds.at(i) == MessageBoxKind::Error)
                shown[i] = error;
        }
        EXPECT_EQ(shown, c.boxes);
        if (c.result.isValid())
            EXPECT_EQ(result.toInt(), c.result.toInt());
        else
            EXPECT_TRUE(qv::isNull(result)) << result.toString().toStdString();
        // Staying under 10 seconds shows the 30-second sleep was cut short rather than waited out.
        EXPECT_LT(clock.elapsed(), 10000);
        // Whatever happened, the connection is idle, usable and outside any transaction.
        EXPECT_FALSE(conn.busy());
        EXPECT_FALSE(conn.inTransaction());
        EXPECT_EQ(scalar(QStringLiteral("select 1")), 1);
        EXPECT_EQ(openWaitWindow(), nullptr);
    }
}

TEST_F(FunctionsEngineTest, TheSqlEngineReturnsItsFirstFieldAndRollsBackAFailedTransaction)
{
    {
        // The SQL engine returns the first field of the result; with Result = 41 that is 41 + 1 =
        // 42, and the second column is ignored.
        answers = {{QStringLiteral("Result"), 41}};
        BoxAnswers boxes;
        QVariant result;
        sql.Execute(QStringLiteral("select :Result + 1, 'второе'"), QStringLiteral("Р"), true, {}, nullptr, 0, result);
        // Kept as it stands: the parameter "Result" is asked like any other.
        EXPECT_EQ(asked, QStringList{QStringLiteral("Result")});
        EXPECT_EQ(result.toInt(), 42);
        EXPECT_TRUE(boxes.texts.isEmpty());
    }
    {
        BoxAnswers boxes({mrYes});
        QVariant result;
        // A statement without parameters gets the question and the completion box, and leaves the
        // result null.
        sql.Execute(QStringLiteral("update fe_rows set n = 5"), QStringLiteral("Р"), true, {}, nullptr, 0, result);
        EXPECT_TRUE(qv::isNull(result));
        EXPECT_EQ(boxes.texts, (QStringList{QStringLiteral("Начать \"Р\"?"), QStringLiteral("Р\r\nДействие завершено")}));
        EXPECT_EQ(scalar(QStringLiteral("select n from fe_rows")), 5);
    }
    {
        BoxAnswers boxes({mrYes});
        QVariant result = 1;
        // The script opens its own transaction, updates to 7 and then fails. After the error box,
        // the transaction is gone and n still holds the 5 from the block above.
        sql.Execute(QStringLiteral("BEGIN; UPDATE fe_rows SET n = 7; SELECT 1/0"), QStringLiteral("Р"), true, {}, nullptr,
                    0, result);
        ASSERT_EQ(boxes.kinds.size(), 2);
        EXPECT_EQ(boxes.kinds.at(1), MessageBoxKind::Error);
        // Either wording is accepted, depending on the server's message language.
        EXPECT_TRUE(boxes.texts.at(1).contains(QStringLiteral("division by zero")) ||
                    boxes.texts.at(1).contains(QStringLiteral("деление на ноль")))
            << boxes.texts.at(1).toStdString();
        EXPECT_TRUE(qv::isNull(result));
        EXPECT_FALSE(conn.inTransaction());
        EXPECT_EQ(scalar(QStringLiteral("select n from fe_rows")), 5);
    }
}

TEST_F(FunctionsEngineTest, WhileAReportRunsTheConnectionIsBusyAndOtherTimersTick)
{
    BoxAnswers boxes({mrYes});
    int ticks = 0;
    int refused = 0;
    QTimer other;
    other.setInterval(50);
    // The timer fires every 50 ms during the report. Its ticks show the event loop keeps running,
    // and each query it tries while the connection is busy must be refused as already running.
    QObject::connect(&other, &QTimer::timeout, [&] {
        ++ticks;
        if (!conn.busy())
            return;
        try {
            scalar(QStringLiteral("select 1"));
        } catch (const qv::data::DataError &e) {
            if (e.message().contains(QStringLiteral("уже выполняется")))
                ++refused;
        }
    });
    other.start();
    QString screenshot;
    QString waitText;
    // Half a second in, the open wait window is checked for its title and fixed size. It must
    // refuse to close while the report runs, and a screenshot is saved.
    QTimer::singleShot(500, qApp, [&] {
        if (TfmAsyncState *w = openWaitWindow()) {
            waitText = w->StateText();
            EXPECT_EQ(w->windowTitle(), QStringLiteral("Долгий отчёт"));
            EXPECT_EQ(w->size(), QSize(426, 136));
            EXPECT_FALSE(w->close()) << "the wait window closed before the end";
            screenshot = qvtest::saveScreenshot(w, QStringLiteral("report_wait_window"));
        }
    });
    answers = {{QStringLiteral("@seconds"), 2}};
    QVariant result;
    functions.Execute(QStringLiteral("st_fe_sleep"), QStringLiteral("Долгий отчёт"), true, {}, nullptr, 0, result);
    other.stop();
    // A 2-second run at 50 ms gives about 40 ticks, so more than 20 ticks and more than 10
    // refusals leave a margin.
    EXPECT_GT(ticks, 20);
    EXPECT_GT(refused, 10);
    EXPECT_EQ(waitText, QStringLiteral("Подождите пока закончится операция \"Долгий отчёт\""));
    EXPECT_FALSE(screenshot.isEmpty());
    EXPECT_FALSE(conn.busy());
}
