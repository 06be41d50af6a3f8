// The report setup window against the reference database: the engine list from the registry, new
// reports under the focused one and at the top, rename, delete with children, moves and their enable
// rules, reparenting, a double click designing on the file column and running elsewhere; a screenshot.

#include "platform/core/variant.h"
#include "platform/data/connection/connection.h"
#include "platform/data/datasets/field.h"
#include "platform/grid/dbgrid/dbtreelist.h"
#include "platform/grid/treelist/editcolumns.h"
#include "qel_common/data/tqeladoquery.h"
#include "reports/tcmprintengine.h"
#include "qel_common/reportparams/tparamrec.h"
#include "reports/tfmasyncstate.h"
#include "reports/tfmrepset.h"
#include "reports/tfunctionsengine.h"
#include "shell/datamodule/tdm.h"

#include "boxanswers.h"
#include "qvtest.h"

#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <QTreeView>

#include <gtest/gtest.h>

#include <memory>

namespace {

// An engine that records what the window asks of it.
class RepsetProbeEngine : public TCMPrintEngine {
public:
    // Class and display names are given per instance, so two probes can be registered under
    // different names.
    RepsetProbeEngine(QString cls, QString name) : m_class(std::move(cls)), m_name(std::move(name)) {}
    QStringList ClassNames() const override { return QStringList{m_class} + TCMPrintEngine::ClassNames(); }
    bool CanPrint() override { return true; }
    void GetEngineName(QString &Name) override { Name = m_name; }
    void Execute(const QString &ReportFile, const QString &Caption, bool Show, const TParamCallback &callback, void *,
                 int IdReport, QVariant &Result) override
    {
        Result = qv::nullVariant();
        // Each run is recorded as file, caption, show flag, whether a callback was given, and
        // report id. The double-click test expects caption equal to file, show 1, no callback and
        // id 0.
        calls << QStringLiteral("run %1|%2|%3|%4|%5").arg(ReportFile, Caption).arg(Show).arg(bool(callback)).arg(IdReport);
    }
    // The names are unsorted on purpose, so the pick-list test can see them sorted.
    void GetReportFiles(QStringList &Strings) override { Strings = {QStringLiteral("b.xml"), QStringLiteral("A.xml")}; }
    void GetReportParams(const QString &, QStringList &) override {}

    QStringList calls;

private:
    QString m_class;
    QString m_name;
};

// Each test gets a fixed report tree: 101 holds 102, 103 and 104 in that order, and 105 stands
// alone at the top. Two probe engines are registered, and a design handler records every design
// call.
class ReportSetup : public testing::Test {
protected:
    void SetUp() override
    {
        conn.setConnectionString(qvtest::database().connectionString());
        conn.open();
        // The data module is built on the test connection before the window that uses it.
        module = std::make_unique<Tdm>(conn);
        conn.execute(QStringLiteral("delete from APP_Reports"));
        // 103 names its engine in lower case to check a case-insensitive match. 104 names an
        // engine that is never registered.
        conn.execute(QStringLiteral(
            "insert into APP_Reports (IdReport, IdParent, ReportName, ReportEngine, Ordinal, ReportFile) overriding system value values"
            " (101, null, 'Действия', null, 1, null), (102, 101, 'Первый', 'TProbeB', 1, 'one.xml'),"
            " (103, 101, 'Второй', 'tprobea', 2, 'two.xml'), (104, 101, 'Третий', 'TNone', 3, 'x'),"
            " (105, null, 'Выгрузки', null, 2, null)"));
        UnregisterReportEngines();
        // Registration order fixes the indices: TProbeB is 0 and TProbeA is 1, which is what
        // probe(1) relies on.
        RegisterReportEngine(std::make_unique<RepsetProbeEngine>(QStringLiteral("TProbeB"), QStringLiteral("Яблоко")));
        RegisterReportEngine(std::make_unique<RepsetProbeEngine>(QStringLiteral("TProbeA"), QStringLiteral("Арбуз")));
        // A handler on the root class reaches every probe, since each lists TCMPrintEngine among
        // its class names.
        SetEngineDesignHandler(QStringLiteral("TCMPrintEngine"), [this](TCMPrintEngine *e, const QString &file) {
            designed << e->ClassName() + u':' + file;
        });
        form = std::make_unique<TfmRepset>();
        form->resize(760, 360);
        form->show();
        // Expanding the whole tree keeps the child nodes available for focus.
        form->Tree->fullExpand();
    }
    void TearDown() override
    {
        // The window goes first, then the engines, then the module: the reverse of the order SetUp
        // made them.
        form.reset();
        UnregisterReportEngines();
        module.reset();
    }
    // The window opened again with the program's function engines registered in place of the probes.
    void reopenWithFunctionsEngines()
    {
        form.reset();
        UnregisterReportEngines();
        // The probes are replaced by the program's own engines, so the stored procedure and SQL
        // reports find theirs.
        RegisterFunctionsEngines();
        form = std::make_unique<TfmRepset>();
        form->show();
        form->Tree->fullExpand();
    }
    // static_cast assumes index i holds a probe, which is true only while the SetUp registrations
    // are in place.
    RepsetProbeEngine *probe(int i) { return static_cast<RepsetProbeEngine *>(GetReportEngine(i)); }
    void focus(int id)
    {
        // The data set is moved first, then the tree follows it. UpdateActions recomputes the
        // enabled states that the move tests read.
        ASSERT_TRUE(form->spMenu->locate(QStringLiteral("IdReport"), id));
        form->Tree->syncFocusFromDataSet();
        form->UpdateActions();
    }
    QVariant value(const QString &sql)
    {
        TQELADOQuery q;
        q.setConnection(&conn);
        q.setSqlText(sql);
        q.open();
        // An empty result gives an invalid QVariant rather than a failure.
        return q.isEmpty() ? QVariant() : q.field(0)->value();
    }
    // The children of a report in their order, as the database keeps them.
    QString children(int parent)
    {
        // parent 0 stands for the top level. For example, children(101) is "Первый,Второй,Третий"
        // before any change.
        return value(QStringLiteral("select string_agg(ReportName, ',' order by Ordinal) from APP_Reports where %1")
                         .arg(parent ? QStringLiteral("IdParent = %1").arg(parent) : QStringLiteral("IdParent is null")))
            .toString();
    }

    qv::data::Connection conn;
    std::unique_ptr<Tdm> module;
    std::unique_ptr<TfmRepset> form;
    QStringList designed;
};

TEST_F(ReportSetup, TheEngineListComesFromTheRegistrySortedByName)
{
    EXPECT_EQ(form->windowTitle(), QStringLiteral("Настройка отчетов"));
    QStringList names;
    for (form->spForms->first(); !form->spForms->eof(); form->spForms->next())
        names << form->spForms->fieldByName(u"EngineName")->asString() + u'=' + form->spForms->fieldByName(u"EngineClass")->asString();
    // TProbeB was registered first but is listed second, because the list is sorted by engine
    // name.
    EXPECT_EQ(names, (QStringList{QStringLiteral("Арбуз=TProbeA"), QStringLiteral("Яблоко=TProbeB")}));
    focus(102);
    // The focused row's engine class is shown by its engine name.
    EXPECT_EQ(form->spMenu->fieldByName(u"EngineName")->asString(), QStringLiteral("Яблоко"));

    UnregisterReportEngines();
    // With no engines registered, only the "<нет>" row is left.
    EXPECT_EQ(TfmRepset::EnginesSQL(), QStringLiteral("SELECT N'' AS EngineClass, N'<нет>' AS EngineName\nORDER BY EngineName"));
}

TEST_F(ReportSetup, NewReportsGoUnderTheFocusedOneOrToTheTop)
{
    focus(101);
    // A new report goes at the end of the focused report's children.
    form->aAdd->trigger();
    EXPECT_EQ(children(101), QStringLiteral("Первый,Второй,Третий,Новый отчет"));
    EXPECT_EQ(form->spMenu->fieldByName(u"ReportName")->asString(), QStringLiteral("Новый отчет"));

    // Renamed in place and saved.
    form->spMenu->edit();
    form->spMenu->fieldByName(u"ReportName")->setValue(QStringLiteral("Переименован"));
    form->spMenu->post();
    EXPECT_EQ(children(101), QStringLiteral("Первый,Второй,Третий,Переименован"));
    // A SQL text longer than 100 characters is kept whole.
    const QString longText = QStringLiteral("SELECT ") + QString(300, u'x');
    form->spMenu->edit();
    form->spMenu->fieldByName(u"ReportFile")->setValue(longText);
    form->spMenu->post();
    EXPECT_EQ(value(QStringLiteral("select ReportFile from APP_Reports where ReportName = 'Переименован'")).toString(), longText);

    // With the table emptied and the data set reopened, nothing is focused, so the new report goes
    // to the top level.
    conn.execute(QStringLiteral("delete from APP_Reports"));
    form->spMenu->close();
    form->spMenu->open();
    form->aAdd->trigger();
    EXPECT_EQ(children(0), QStringLiteral("Новый отчет"));
}

TEST_F(ReportSetup, DeletingAReportTakesItsChildren)
{
    focus(101);
    form->spMenu->deleteRecord();
    // Deleting 101 removes 102 to 104 with it, leaving only 105.
    EXPECT_EQ(value(QStringLiteral("select count(*) from APP_Reports")).toInt(), 1);
    EXPECT_EQ(children(0), QStringLiteral("Выгрузки"));
}

TEST_F(ReportSetup, MovesFollowTheirEnableRules)
{
    const struct {
        int id;
        bool up;
        bool down;
    } cases[] = {{102, false, true}, {103, true, true}, {104, true, false}, {101, false, true}, {105, true, false}};
    for (const auto &c : cases) {
        focus(c.id);
        EXPECT_EQ(form->aUp->isEnabled(), c.up) << c.id;
        EXPECT_EQ(form->aDown->isEnabled(), c.down) << c.id;
    }
    focus(103);
    form->aUp->trigger();
    EXPECT_EQ(children(101), QStringLiteral("Второй,Первый,Третий"));
    // Focus is set again so UpdateActions reflects 103 now being first.
    focus(103);
    EXPECT_FALSE(form->aUp->isEnabled());
    form->aDown->trigger();
    focus(103);
    // Two moves down: Второй,Первый,Третий becomes Первый,Второй,Третий, then
    // Первый,Третий,Второй.
    form->aDown->trigger();
    EXPECT_EQ(children(101), QStringLiteral("Первый,Третий,Второй"));
}

TEST_F(ReportSetup, ReparentingIsSavedAndRefusedBelowItself)
{
    EXPECT_TRUE(form->ReparentReport(103, 105));
    EXPECT_EQ(children(105), QStringLiteral("Второй"));
    // 102 is a child of 101, so this move would put 101 below itself.
    EXPECT_FALSE(form->ReparentReport(101, 102)) << "not below itself";
    EXPECT_FALSE(form->ReparentReport(101, 101));
    // Parent 0 moves the report to the top level, after the existing top-level reports.
    EXPECT_TRUE(form->ReparentReport(102, 0));
    EXPECT_EQ(children(0), QStringLiteral("Действия,Выгрузки,Первый"));
    // The tree's own veto comes before the write.
    QVariant vetoed;
    // The veto receives the moved report's key and blocks the move before anything is written.
    form->Tree->OnNodeDropping = [&](qv::grid::DBTreeList *, const QVariant &key, const QVariant &, bool &allow) {
        vetoed = key;
        allow = false;
    };
    EXPECT_FALSE(form->ReparentReport(103, 0));
    EXPECT_EQ(vetoed.toInt(), 103);
    EXPECT_EQ(children(105), QStringLiteral("Второй"));
    form->Tree->OnNodeDropping = nullptr;
    // With the handler cleared, dragging nodes and dropping on the view stay enabled.
    EXPECT_TRUE(form->Tree->nodeDragging());
    EXPECT_TRUE(form->Tree->view()->viewport()->acceptDrops());
}

TEST_F(ReportSetup, ADoubleClickDesignsOnTheFileColumnAndRunsElsewhere)
{
    focus(103);
    // On the file column a double click designs with the row's engine and does not run it.
    form->Tree->setFocusedColumn(form->TreeReportFile);
    form->TreeDblClick();
    EXPECT_EQ(designed, QStringList{QStringLiteral("TProbeA:two.xml")});
    EXPECT_TRUE(probe(1)->calls.isEmpty());

    form->Tree->setFocusedColumn(form->TreeReportName);
    form->TreeDblClick();
    // On any other column the report runs through TProbeA, which 103's lower-case engine name
    // matched.
    EXPECT_EQ(probe(1)->calls, QStringList{QStringLiteral("run two.xml|two.xml|1|0|0")});

    // An engine that is not registered: nothing happens.
    focus(104);
    form->TreeDblClick();
    // 104's engine is not registered, so no design call is added.
    EXPECT_EQ(designed.size(), 1);

    // The file column's pick list comes from the row's engine, sorted.
    focus(102);
    // The list starts non-empty to show that it is replaced, not appended to.
    QStringList items{QStringLiteral("old")};
    form->TreeReportFile->OnGetPickList(form->TreeReportFile, items);
    EXPECT_EQ(items, (QStringList{QStringLiteral("A.xml"), QStringLiteral("b.xml")}));
    focus(104);
    // An unregistered engine gives an empty pick list.
    form->TreeReportFile->OnGetPickList(form->TreeReportFile, items);
    EXPECT_TRUE(items.isEmpty());
}

TEST_F(ReportSetup, Screenshot)
{
    focus(103);
    qvtest::saveScreenshot(form.get(), QStringLiteral("report_setup"));
}

} // namespace

TEST_F(ReportSetup, AStoredProcedureReportRunsFromTheTreeAndItsWaitCanBeCancelled)
{
    // The procedure sleeps the given number of seconds, then returns a message that names them.
    conn.execute(QStringLiteral(
        "create or replace function st_repset_count(seconds integer, inout message_string text default null,"
        " out return_value integer) language plpgsql as $$ begin perform pg_sleep(seconds);"
        " message_string := 'Готово за ' || seconds || ' с'; return_value := 0; end $$;"
        "insert into APP_Reports (IdReport, IdParent, ReportName, ReportEngine, Ordinal, ReportFile) overriding system value"
        " values (106, 101, 'Процедура', 'TFunctionsEngine', 4, 'st_repset_count')"));
    reopenWithFunctionsEngines();
    int seconds = 0;
    // Every parameter record gets seconds. It is captured by reference, so setting it to 30 later
    // changes the answer.
    const auto previous = SetShowReportParamsHandler(
        [&](const QList<TParamRec *> &list, qv::data::Connection *, const QString &, const QString &, const TParamCallback &,
            void *) {
            for (TParamRec *rec : list)
                rec->SetValue(seconds);
            return true;
        });
    // Restores the dialog handler on every exit from the test, including an early one after a
    // failed assertion.
    struct Restore {
        TShowReportParamsHandler previous;
        ~Restore() { SetShowReportParamsHandler(previous); }
    } restore{previous};

    // A short run ends with the procedure's message.
    {
        seconds = 0;
        BoxAnswers boxes;
        focus(106);
        form->Tree->setFocusedColumn(form->TreeReportName);
        form->TreeDblClick();
        // The procedure's message is expected to be the only box shown.
        EXPECT_EQ(boxes.texts, QStringList{QStringLiteral("Готово за 0 с")});
    }
    // A long one is cancelled from its wait window: no message, the connection idle and usable.
    {
        seconds = 30;
        // The queued answer agrees to the question asked when the wait is cancelled.
        BoxAnswers boxes({mrYes});
        // After 400 ms, the cancel button of any visible wait window is pressed while the call is
        // still running.
        QTimer::singleShot(400, qApp, [] {
            for (QWidget *w : QApplication::topLevelWidgets()) {
                if (auto *state = qobject_cast<TfmAsyncState *>(w); state && state->isVisible())
                    state->BitBtn1->click();
            }
        });
        QElapsedTimer clock;
        clock.start();
        form->TreeDblClick();
        // The procedure would sleep 30 s. Ending within 10 s shows that the wait was really
        // interrupted.
        EXPECT_LT(clock.elapsed(), 10000);
        EXPECT_EQ(boxes.texts, QStringList{QStringLiteral("Прервать операцию?")});
        // After the cancel, the connection must be neither busy nor inside a transaction, and it
        // must still answer a query.
        EXPECT_FALSE(conn.busy());
        EXPECT_FALSE(conn.inTransaction());
        EXPECT_EQ(value(QStringLiteral("select 11")).toInt(), 11);
    }
}

// An SQL report whose text is not a file: its question names the report, in a box wide enough for its
// caption ("Начать ""?" in a box whose title was cut before).
TEST_F(ReportSetup, AReportWithoutAFileIsAskedForByItsName)
{
    // A null ReportFile means the question has no file name to show and must use the report's
    // name.
    conn.execute(
        QStringLiteral("insert into APP_Reports (IdReport, IdParent, ReportName, ReportEngine, Ordinal, ReportFile)"
                       " overriding system value values (107, 101, 'Список событий', 'TSQLEngine', 5, null)"));
    reopenWithFunctionsEngines();
    // An empty handler lets a real QMessageBox appear, so its size can be measured. The earlier
    // handler is put back after the double click.
    const MessageBoxHandler previous = SetMessageBoxHandler({});
    QString text, title;
    int width = 0, titleWidth = 0;
    qvtest::whenModalShown([&](QWidget *modal) {
        auto *box = qobject_cast<QMessageBox *>(modal);
        ASSERT_NE(box, nullptr) << modal->metaObject()->className();
        text = box->text();
        title = box->windowTitle();
        width = box->width();
        titleWidth = box->fontMetrics().horizontalAdvance(title);
        qvtest::saveScreenshot(box, QStringLiteral("report_question"));
        // Answering No leaves the report unrun.
        qvtest::clickButton(box, QStringLiteral("Нет"));
    });
    focus(107);
    form->Tree->setFocusedColumn(form->TreeReportName);
    form->TreeDblClick();
    SetMessageBoxHandler(previous);
    EXPECT_EQ(text, QStringLiteral("Начать \"Список событий\"?"));
    EXPECT_EQ(title, QStringLiteral("Подтверждение"));
    // The box must be at least 150 pixels wider than its title text.
    EXPECT_GE(width, titleWidth + 150) << "the caption is cut by the title bar's buttons";
}
