// The base method dialog and the method results window on the demo information space: what
// sp_MD_BaseMethodTest returns for instance and parameter methods and for a role with fewer rights, the
// refusal of texts that write, the results window's page, caption and actions, the instance actions with
// their questions and refreshes, and the dialog's parameter list.

#include "metadata/basetypes/tfmbasetypes.h"
#include "metadata/basetypes/tfmmethod.h"
#include "metadata/basetypes/tfmmethodres.h"
#include "metadata/trees/tfrmtypestree.h"
#include "platform/data/connection/command.h"
#include "platform/data/connection/connection.h"
#include "platform/data/datasets/dataset.h"
#include "platform/data/datasets/field.h"
#include "platform/data/datasets/storedproc.h"
#include "platform/grid/dbgrid/dbgrid.h"
#include "platform/grid/treelist/gridcolumn.h"
#include "platform/grid/treelist/treelistnode.h"
#include "qel_common/basetypemodel/iconindexmap.h"
#include "qel_common/basetypemodel/tbasemethod.h"
#include "platform/core/exception.h"
#include "qel_common/codeeditor/languages/tqelsqlsynedit.h"
#include "shell/ui/builtinimages.h"
#include "shell/datamodule/tdm.h"
#include "shell/main/tmainactions.h"
#include "shell/main/tmainform.h"

#include "demologin.h"
#include "qvtest.h"
#include "shelldbtest.h"
#include "qstringprint.h"

#include <QComboBox>
#include <QLineEdit>
#include <QMouseEvent>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QTreeView>
#include <gtest/gtest.h>

#include <memory>

namespace {

// Formats a QStringList as its items joined by commas inside brackets, so a list of a and b prints
// as [a, b].
inline void PrintTo(const QStringList &list, std::ostream *os)
{
    *os << '[' << list.join(QStringLiteral(", ")).toStdString() << ']';
}

// These are ids of MD_BaseMethods rows that the demo script creates; the tests depend on those
// rows and on the texts the script gives them.
constexpr int AllArticles = 1;     // "Все статьи"
constexpr int FeaturedArticles = 2; // "Статьи на главной", with "Рубрики сайта" as its parameter
constexpr int Rubrics = 3;         // "Рубрики сайта", a parameter method
constexpr int SpareMethod = 4;     // "Авторы по алфавиту", whose text the tests replace

// One administrator connection over the demo data is shared by the whole suite, while each test
// gets its own data module and box recorder. TearDown undoes the changes tests make to shared
// rows: the spare method's text and the 'I' locks.
class Methods : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // Only the settings registry file is redirected here, into a temporary directory that
        // lives for the whole suite.
        registryDir = std::make_unique<QTemporaryDir>();
        qputenv("QV_REGISTRY_FILE", registryDir->filePath(QStringLiteral("registry.ini")).toLocal8Bit());
        admin = std::make_unique<qv::data::Connection>();
        shelltest::connect(*admin);
        // The demo script is loaded once. spareText holds SpareMethod's stored text so that
        // TearDown can put it back after tests that replace it.
        admin->execute(DemoScript());
        spareText = sql(QStringLiteral("select ParsedValue from MD_BaseMethods where IdBaseMethod = :id"), {SpareMethod}).toString();
    }
    static void TearDownTestSuite()
    {
        // The connection is released before the directory that holds the registry file.
        admin.reset();
        registryDir.reset();
    }
    void SetUp() override
    {
        boxes = std::make_unique<shelltest::BoxRecorder>();
        data = std::make_unique<Tdm>(*admin);
    }
    void TearDown() override
    {
        // The hooks are cleared before the data module goes, so no callback capturing one test's
        // locals stays installed for the next test.
        OnMethodResultsShown = nullptr;
        OnBaseTypeChooserShown = nullptr;
        data.reset();
        boxes.reset();
        // This restores SpareMethod's text and deletes every lock with item type 'I', which
        // several tests insert. Each test therefore begins with the demo's method text and no
        // instance locks.
        sql(QStringLiteral("update MD_BaseMethods set ParsedValue = :t where IdBaseMethod = :id"), {spareText, SpareMethod});
        sql(QStringLiteral("delete from APP_CheckOuts where ItemType = 'I'"));
    }

    static QVariant sql(const QString &text, const QVariantList &values = {})
    {
        return shelltest::sqlValue(*admin, text, values);
    }
    // The rows of a statement on a connection, each row's columns as texts.
    static QList<QStringList> rows(qv::data::Connection &connection, const QString &text, const QVariantList &values = {})
    {
        // The command runs on whichever connection is passed in, so tests can compare what a
        // restricted login sees with what the administrator sees.
        qv::data::Command command;
        command.setConnection(&connection);
        command.setCommandText(text);
        // Values are bound by position, up to the number of parameters the command holds. Extra
        // values are ignored and missing ones are never set.
        for (int i = 0; i < values.size() && i < command.parameters().count(); ++i)
            command.parameters().at(i)->setValue(values.at(i));
        const std::vector<qv::data::Recordset> sets = command.execute();
        QList<QStringList> result;
        // A statement that yields no result set gives an empty list instead of an error.
        if (sets.empty())
            return result;
        const qv::data::Recordset &set = sets.front();
        for (int r = 0; r < set.count(); ++r) {
            QStringList row;
            for (int c = 0; c < set.columnCount(); ++c)
                row.append(set.valueAt(r, c).toString());
            result.append(row);
        }
        return result;
    }
    static QString methodText(int id)
    {
        return sql(QStringLiteral("select ParsedValue from MD_BaseMethods where IdBaseMethod = :id"), {id}).toString();
    }
    // SpareMethod is the only method whose text is changed, and TearDown writes the saved text
    // back.
    static void setSpareText(const QString &text)
    {
        sql(QStringLiteral("update MD_BaseMethods set ParsedValue = :t where IdBaseMethod = :id"), {text, SpareMethod});
    }

    // Runs ShowMethodResults with look() called on the window before it is shown; the window closes at once.
    static bool showResults(const QString &name, int id, bool isParamSet, const std::function<void(TfmMethodRes &)> &look)
    {
        // The hook runs once ShowMethodResults has the window ready. look() inspects the window,
        // and a zero-delay timer rejects it once the event loop runs, which lets ShowMethodResults
        // return.
        bool shown = false;
        OnMethodResultsShown = [&](TfmMethodRes &form) {
            shown = true;
            look(form);
            QTimer::singleShot(0, &form, &QDialog::reject);
        };
        // The guard clears the hook even if ShowMethodResults throws, so no hook referring to this
        // frame's locals is left behind.
        struct Reset {
            ~Reset() { OnMethodResultsShown = nullptr; }
        } reset;
        ShowMethodResults(name, id, isParamSet);
        // A false result means the window was never reached, as happens when the method text
        // raises an error before it.
        return shown;
    }
    // Makes the row of the instance current on page 1.
    static void focusInstance(TfmMethodRes &form, int id)
    {
        // locate moves the instance dataset to that row. UpdateActions is then called directly
        // because the enabled states depend on the current row.
        ASSERT_TRUE(form.spRight->locate(QStringLiteral("IdInstance"), id));
        form.UpdateActions();
    }
    static QList<int> instanceIds(qv::data::DataSet &ds)
    {
        QList<int> ids;
        const qv::data::Field *f = ds.fieldByName(u"IdInstance");
        // The loop walks the display rows, so the ids come in the order the grid shows them.
        for (int r = 0; r < ds.displayRowCount(); ++r)
            ds.withDisplayRow(r, [&] { ids.append(f->asInteger()); });
        return ids;
    }

    static std::unique_ptr<QTemporaryDir> registryDir;
    static std::unique_ptr<qv::data::Connection> admin;
    static QString spareText;
    std::unique_ptr<shelltest::BoxRecorder> boxes;
    std::unique_ptr<Tdm> data;
};

std::unique_ptr<QTemporaryDir> Methods::registryDir;
std::unique_ptr<qv::data::Connection> Methods::admin;
QString Methods::spareText;

// ---- the procedure

TEST_F(Methods, AnInstanceMethodGivesTheVisibleInstancesInItsOrderWithTheirFacts)
{
    // The method's own rows in their order, with the facts of the view.
    const QList<QStringList> expected =
        rows(*admin, QStringLiteral("select q.IdInstance, i.InstanceName, i.BaseTypeName, i.GeneratorStatus, i.IsCheckedOut "
                                    "from (select m.IdInstance, row_number() over () as n from (") +
                         methodText(AllArticles) +
                         QStringLiteral(") m) q join vw_APP_InterfaceInstances i on i.IdInstance = q.IdInstance order by q.n"));
    // The expected rows wrap the method's own text in a row_number query, join it to the view for
    // the displayed facts and sort by that number; the demo data gives four rows.
    ASSERT_EQ(expected.size(), 4);
    // Columns 0 to 4 are compared with the view and column 5 with the row's place. Column 6 must
    // be unique, column 7 must match the instance's URL, and column 8 must be empty for an
    // instance method.
    const QList<QStringList> got = rows(*admin, QStringLiteral("select IdInstance, InstanceName, BaseTypeName, GeneratorStatus, "
                                                               "IsCheckedOut, ordinal, \"Key\", URLPart, ParamValue "
                                                               "from sp_MD_BaseMethodTest(:id)"),
                                        {AllArticles});
    ASSERT_EQ(got.size(), expected.size());
    QSet<QString> keys;
    for (int r = 0; r < got.size(); ++r) {
        SCOPED_TRACE(r);
        EXPECT_EQ(got[r].mid(0, 5), expected[r]);
        // ordinal counts from 1, so the third row (r = 2) must read 3.
        EXPECT_EQ(got[r][5], QString::number(r + 1)) << "ordinal is the row's place";
        keys.insert(got[r][6]);
        const QList<QStringList> pages = rows(*admin, QStringLiteral("select URL from sp_APP_GetInstanceURL(:id)"), {got[r][0].toInt()});
        // Only the first URL from sp_APP_GetInstanceURL is expected; an instance with no URL must
        // give an empty URLPart.
        EXPECT_EQ(got[r][7], pages.isEmpty() ? QString() : pages.front().front()) << "the first dynamic page";
        EXPECT_TRUE(got[r][8].isEmpty());
    }
    EXPECT_EQ(keys.size(), got.size()) << "Key is unique";
}

TEST_F(Methods, AParameterMethodGivesItsRowsAsTheTextReturnsThem)
{
    // The parameter method's text is run directly, and the procedure must give the same three
    // columns for each row, in the same order.
    const QList<QStringList> expected = rows(*admin, QStringLiteral("select BaseMethodAlias, ParamValue, URLPart from (") +
                                                         methodText(Rubrics) + QStringLiteral(") q"));
    ASSERT_EQ(expected.size(), 3);
    EXPECT_EQ(rows(*admin, QStringLiteral("select BaseMethodAlias, ParamValue, URLPart from sp_MD_BaseMethodTest(:id)"), {Rubrics}),
              expected);
}

TEST_F(Methods, ARoleThatMayNotSeeArticlesGetsNoArticles)
{
    // The role of this fresh login is granted base type 1 only. The test expects the instance
    // method to return nothing for it, while the parameter method still gives its three rows.
    shelltest::TestLogin login(*admin, QStringLiteral("rubrics"));
    sql(QStringLiteral("insert into USR_AllowedBaseTypes (IdRole, IdBaseType) "
                       "select IdRole, 1 from USR_Roles where RoleName = :r"),
        {login.role()});
    qv::data::Connection connection;
    // A separate connection as that login is needed because what the procedure returns depends on
    // who calls it.
    shelltest::connect(connection, login.name(), login.password());
    EXPECT_TRUE(rows(connection, QStringLiteral("select IdInstance from sp_MD_BaseMethodTest(:id)"), {AllArticles}).isEmpty());
    EXPECT_EQ(rows(connection, QStringLiteral("select ParamValue from sp_MD_BaseMethodTest(:id)"), {Rubrics}).size(), 3);
}

TEST_F(Methods, TextsThatWriteOrAreNoSingleQueryAreRefusedAndChangeNothing)
{
    struct Case {
        const char *name;
        QString text;
        QString says;
    };
    // Each case gives a label, a method text and a fragment the refusal message must contain.
    // Every message must also contain Author.All, so for the writing WITH and the second statement
    // only that general check applies.
    const QList<Case> cases = {
        {"a call of a procedure that writes", QStringLiteral("select 7 as IdInstance from sp_MD_CheckedOut(7, 0)"),
         QStringLiteral("изменяет данные")},
        {"a sequence moved on", QStringLiteral("select nextval('md_instances_idinstance_seq')::integer as IdInstance"),
         QStringLiteral("изменяет данные")},
        {"a writing WITH", QStringLiteral("with d as (delete from APP_CheckOuts returning DBID as IdInstance) select * from d"),
         QStringLiteral("Author.All")},
        {"a second statement", QStringLiteral("select 7 as IdInstance; delete from APP_CheckOuts"), QStringLiteral("Author.All")},
        {"a statement that returns no rows", QStringLiteral("delete from APP_CheckOuts"),
         QStringLiteral("должен быть одним запросом")},
        {"an empty text", QString(), QStringLiteral("должен быть одним запросом")},
    };
    // A lock row and the sequence's last value are recorded first. After each case the locks must
    // still read exactly I9 and the sequence must not have moved, which shows the refused text
    // wrote nothing.
    sql(QStringLiteral("insert into APP_CheckOuts (ItemType, DBID, UserName) values ('I', 9, 'qv_nobody')"));
    const QString sequence = sql(QStringLiteral("select last_value from md_instances_idinstance_seq")).toString();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        setSpareText(c.text);
        try {
            rows(*admin, QStringLiteral("select * from sp_MD_BaseMethodTest(:id)"), {SpareMethod});
            // Reaching this line means the text ran without being refused.
            ADD_FAILURE() << "not refused";
        } catch (const qv::Exception &e) {
            EXPECT_TRUE(e.message().contains(c.says)) << e.message().toStdString();
            EXPECT_TRUE(e.message().contains(QStringLiteral("Author.All"))) << e.message().toStdString();
        }
        EXPECT_EQ(sql(QStringLiteral("select string_agg(ItemType || DBID, ',') from APP_CheckOuts where ItemType = 'I'")).toString(),
                  QStringLiteral("I9"));
        EXPECT_EQ(sql(QStringLiteral("select last_value from md_instances_idinstance_seq")).toString(), sequence);
    }
    // The connection itself may still write afterwards.
    EXPECT_NO_THROW(sql(QStringLiteral("update APP_CheckOuts set UserName = 'qv_nobody2' where DBID = 9")));
}

// ---- the results window

TEST_F(Methods, AParameterMethodShowsThePageOfValuesWithoutTheFormsOwnActions)
{
    // A main form must exist because the results window puts the main actions' grid-save action on
    // its own toolbar, as checked below.
    TMainForm mainForm;
    ASSERT_TRUE(MainForm && MainForm->Actions);
    // A parameter method opens on the test page, with only spTest active and three rows. The
    // window's own instance actions and the state list stay hidden, while the shared save action
    // stays visible.
    const bool shown = showResults(QStringLiteral("Рубрики сайта"), Rubrics, true, [&](TfmMethodRes &form) {
        EXPECT_EQ(form.windowTitle(), QStringLiteral("Результаты для метода: Рубрики сайта"));
        EXPECT_EQ(form.PageControl->currentWidget(), form.tsTest);
        EXPECT_TRUE(form.spTest->active());
        EXPECT_FALSE(form.spRight->active());
        EXPECT_EQ(form.spTest->recordCount(), 3);
        EXPECT_EQ(form.spTest->procedureName(), QStringLiteral("sp_MD_BaseMethodTest;1"));
        for (QAction *action : form.OwnActions())
            EXPECT_FALSE(action->isVisible()) << action->objectName().toStdString();
        EXPECT_FALSE(form.aStates->isVisible());
        QAction *save = MainForm->Actions->dxDBGridSave1;
        EXPECT_TRUE(form.ToolBar->actions().contains(save));
        EXPECT_TRUE(save->isVisible());
        qvtest::saveScreenshot(&form, QStringLiteral("methodres_rubrics"));
    });
    EXPECT_TRUE(shown);
}

TEST_F(Methods, AnInstanceMethodShowsItsInstancesAndAnEmptyNameKeepsTheCaption)
{
    // An empty name leaves the generic caption. The instances come in the order the method returns
    // them, 10, 9, 8 then 7, and every instance action is visible.
    const bool shown = showResults(QString(), AllArticles, false, [&](TfmMethodRes &form) {
        EXPECT_EQ(form.windowTitle(), QStringLiteral("Результаты выполнения метода"));
        EXPECT_EQ(form.PageControl->currentWidget(), form.tsRight);
        EXPECT_TRUE(form.spRight->active());
        EXPECT_FALSE(form.spTest->active());
        EXPECT_EQ(instanceIds(*form.spRight), (QList<int>{10, 9, 8, 7}));
        for (QAction *action : form.OwnActions())
            EXPECT_TRUE(action->isVisible()) << action->objectName().toStdString();
        // The widths are set during the first showing and read during the second. They must
        // therefore be stored when one window closes and applied when the next is built, for both
        // grids.
        form.dxDBGrid1->columnByFieldName(QStringLiteral("BaseTypeName"))->setWidth(123);
        form.dxDBGrid2->columnByFieldName(QStringLiteral("ParamValue"))->setWidth(77);
    });
    EXPECT_TRUE(shown);
    // Both grids keep their columns under the window's layout key.
    showResults(QString(), AllArticles, false, [&](TfmMethodRes &form) {
        EXPECT_EQ(form.dxDBGrid1->columnByFieldName(QStringLiteral("BaseTypeName"))->width(), 123);
        EXPECT_EQ(form.dxDBGrid2->columnByFieldName(QStringLiteral("ParamValue"))->width(), 77);
    });
}

TEST_F(Methods, AnErrorOfTheTextIsRaisedAndTheWindowIsNotShown)
{
    // Dividing by zero makes the text fail when it runs. The error must contain Author.All and the
    // database's message, and the window hook must not fire.
    setSpareText(QStringLiteral("select 1/0 as IdInstance"));
    bool shown = false;
    OnMethodResultsShown = [&](TfmMethodRes &form) {
        shown = true;
        QTimer::singleShot(0, &form, &QDialog::reject);
    };
    try {
        ShowMethodResults(QStringLiteral("Авторы"), SpareMethod, false);
        ADD_FAILURE() << "no error";
    } catch (const qv::Exception &e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("Author.All"))) << e.message().toStdString();
        EXPECT_TRUE(e.message().contains(QStringLiteral("division by zero"))) << e.message().toStdString();
    }
    EXPECT_FALSE(shown);
}

TEST_F(Methods, TheFiveActionsAreEnabledByTheFocusedRow)
{
    // Instance 8 is locked by another login, so only its row enables Unlock; rows 7 and 10 do not.
    // The other four actions are enabled on every focused row.
    sql(QStringLiteral("insert into APP_CheckOuts (ItemType, DBID, UserName) values ('I', 8, 'qv_nobody')"));
    struct Row {
        int id;
        bool unlock;
    };
    showResults(QStringLiteral("Все статьи"), AllArticles, false, [&](TfmMethodRes &form) {
        for (const Row &row : {Row{8, true}, Row{7, false}, Row{10, false}}) {
            SCOPED_TRACE(row.id);
            focusInstance(form, row.id);
            for (QAction *action : {form.aProp, form.aVers, form.aPublish, form.aDepend})
                EXPECT_TRUE(action->isEnabled()) << action->objectName().toStdString();
            EXPECT_EQ(form.aUnlock->isEnabled(), row.unlock);
        }
        // While the row is being edited nothing is enabled.
        form.spRight->setReadOnly(false);
        form.spRight->edit();
        form.UpdateActions();
        for (QAction *action : form.OwnActions())
            EXPECT_FALSE(action->isEnabled()) << action->objectName().toStdString();
        form.spRight->cancel();
    });
    // With a text that matches no rows there is no current row, so every action must stay
    // disabled.
    setSpareText(QStringLiteral("select IdInstance from vw_APP_InterfaceInstances where false"));
    showResults(QStringLiteral("Пусто"), SpareMethod, false, [&](TfmMethodRes &form) {
        for (QAction *action : form.OwnActions())
            EXPECT_FALSE(action->isEnabled()) << action->objectName().toStdString();
    });
}

TEST_F(Methods, TheStateListHoldsTheAllowedTransitionsAndChangesTheState)
{
    // The state is read first so that it can be written back at the end, because TearDown does not
    // undo status changes.
    const int before = sql(QStringLiteral("select GeneratorStatus from MD_Instances where IdInstance = 7")).toInt();
    // The expected list is the set of transitions allowed from the current state, ordered by
    // target status, each given as a name and a status id to match the combo's text and data.
    const QList<QStringList> allowed = rows(*admin, QStringLiteral("select s.StatusName, t.AllowedStatus from vw_APP_InstanceStatusTrans t "
                                                                   "join vw_APP_InstanceStatus s on s.InstanceStatus = t.AllowedStatus "
                                                                   "where t.CurrentStatus = :s order by t.AllowedStatus"),
                                            {before});
    ASSERT_FALSE(allowed.isEmpty());
    const QString name = sql(QStringLiteral("select InstanceName from MD_Instances where IdInstance = 7")).toString();
    showResults(QStringLiteral("Все статьи"), AllArticles, false, [&](TfmMethodRes &form) {
        focusInstance(form, 7);
        QList<QStringList> listed;
        for (int i = 0; i < form.cbStates->count(); ++i)
            listed.append({form.cbStates->itemText(i), form.cbStates->itemData(i).toString()});
        EXPECT_EQ(listed, allowed);
        // No item is preselected, so triggering aPublish with nothing chosen must neither ask a
        // question nor write.
        EXPECT_EQ(form.cbStates->currentIndex(), -1);

        // Nothing chosen: no question, no change.
        form.aPublish->trigger();
        EXPECT_TRUE(boxes->boxes.empty());

        // "No" changes nothing either.
        form.cbStates->setCurrentIndex(allowed.size() - 1);
        boxes->answer({mrNo});
        form.aPublish->trigger();
        ASSERT_EQ(boxes->boxes.size(), 1u);
        EXPECT_EQ(boxes->boxes[0].text, QStringLiteral("Изменить состояние объекта \"") + name + QStringLiteral("\" на \"") +
                                             allowed.back()[0] + QStringLiteral("\"?"));
        EXPECT_EQ(sql(QStringLiteral("select GeneratorStatus from MD_Instances where IdInstance = 7")).toInt(), before);

        // Answering Yes writes the chosen status. after is read from the second column of the last
        // allowed row, so the stored status must equal that id.
        boxes->answer({mrYes});
        form.aPublish->trigger();
        const int after = allowed.back()[1].toInt();
        EXPECT_EQ(sql(QStringLiteral("select GeneratorStatus from MD_Instances where IdInstance = 7")).toInt(), after);
        // The list was read again and the state list follows the new state.
        focusInstance(form, 7);
        EXPECT_EQ(form.spRight->fieldByName(u"GeneratorStatus")->asInteger(), after);
        const int transitions = sql(QStringLiteral("select count(*) from vw_APP_InstanceStatusTrans where CurrentStatus = :s"), {after}).toInt();
        EXPECT_EQ(form.cbStates->count(), transitions);
    });
    sql(QStringLiteral("update MD_Instances set GeneratorStatus = :s where IdInstance = 7"), {before});
}

TEST_F(Methods, UnlockingAnotherLoginsLockNeedsTheRightAndTheListShowsTheResult)
{
    // The lock belongs to a login other than the two used below, so unlocking it means removing
    // someone else's lock.
    sql(QStringLiteral("insert into APP_CheckOuts (ItemType, DBID, UserName) values ('I', 8, 'qv_nobody')"));
    const QString name = sql(QStringLiteral("select InstanceName from MD_Instances where IdInstance = 8")).toString();
    {
        // This login's role is granted base type 3 only. Its unlock attempt must ask the question
        // and then show an error, and the lock row must remain afterwards.
        shelltest::TestLogin login(*admin, QStringLiteral("unlock"));
        sql(QStringLiteral("insert into USR_AllowedBaseTypes (IdRole, IdBaseType) "
                           "select IdRole, 3 from USR_Roles where RoleName = :r"),
            {login.role()});
        qv::data::Connection connection;
        shelltest::connect(connection, login.name(), login.password());
        // The fixture's module is released before a module is built on the restricted connection;
        // a new one on the administrator connection is made after this block.
        data.reset();
        Tdm own(connection);
        showResults(QStringLiteral("Все статьи"), AllArticles, false, [&](TfmMethodRes &form) {
            focusInstance(form, 8);
            ASSERT_TRUE(form.aUnlock->isEnabled());
            boxes->answer({mrYes});
            form.aUnlock->trigger();
            // Two boxes are expected: the confirmation question, then the error.
            ASSERT_EQ(boxes->boxes.size(), 2u);
            EXPECT_EQ(boxes->boxes[0].text, QStringLiteral("Вы действительно хотите снять блокировку с объекта \"") + name +
                                                 QStringLiteral("\"?"));
            EXPECT_EQ(boxes->boxes[1].kind, MessageBoxKind::Error);
        });
    }
    EXPECT_EQ(sql(QStringLiteral("select count(*) from APP_CheckOuts where DBID = 8")).toInt(), 1);

    // Using the administrator's module, a single Yes removes the lock. Only one box appears, the
    // reread row shows IsCheckedOut as 0, and Unlock turns off.
    data = std::make_unique<Tdm>(*admin);
    boxes->boxes.clear();
    showResults(QStringLiteral("Все статьи"), AllArticles, false, [&](TfmMethodRes &form) {
        focusInstance(form, 8);
        boxes->answer({mrYes});
        form.aUnlock->trigger();
        EXPECT_EQ(boxes->boxes.size(), 1u);
        // The lock is gone and the list says so.
        focusInstance(form, 8);
        EXPECT_EQ(form.spRight->fieldByName(u"IsCheckedOut")->asInteger(), 0);
        EXPECT_FALSE(form.aUnlock->isEnabled());
    });
    EXPECT_EQ(sql(QStringLiteral("select count(*) from APP_CheckOuts where DBID = 8")).toInt(), 0);
}

TEST_F(Methods, TheNameCellShowsTheIconAndTheHotCellIsUnderlined)
{
    // An icon map entry with id 1 is added for this test and removed at the end.
    AddIconMapEntry(1, BuiltInImage::BaseType);
    showResults(QStringLiteral("Все статьи"), AllArticles, false, [&](TfmMethodRes &form) {
        // The form must be shown and exposed so the view has real geometry for visualRect and for
        // the mouse event.
        form.resize(900, 300);
        form.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
        qv::grid::DBGrid &grid = *form.dxDBGrid1;
        qv::grid::GridColumn *nameColumn = grid.columnByFieldName(QStringLiteral("InstanceName"));
        // Display row 1 is the second visible row. Moving the mouse to the centre of its name cell
        // must make that cell the hot cell.
        const QModelIndex cell = grid.cell(grid.nodeOfDisplayRow(1), nameColumn);
        const QRect rect = grid.view()->visualRect(cell);
        QMouseEvent move(QEvent::MouseMove, QPointF(rect.center()), grid.view()->viewport()->mapToGlobal(QPointF(rect.center())),
                         Qt::NoButton, Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(grid.view()->viewport(), &move);
        EXPECT_EQ(form.HotCell(), cell);

        QStyleOptionViewItem option;
        option.font = grid.view()->font();
        // CustomDrawCell is given column 0 of the hot row together with the name column. It
        // underlines the hot cell and turns its text blue, but a selected hot cell keeps the
        // palette's text colour.
        form.CustomDrawCell(&grid, cell.siblingAtColumn(0), nameColumn, option);
        EXPECT_TRUE(option.font.underline());
        EXPECT_EQ(option.palette.color(QPalette::Text), QColor(Qt::blue));
        QStyleOptionViewItem selected;
        selected.state |= QStyle::State_Selected;
        const QColor selectedText = selected.palette.color(QPalette::Text);
        form.CustomDrawCell(&grid, cell.siblingAtColumn(0), nameColumn, selected);
        EXPECT_TRUE(selected.font.underline());
        EXPECT_EQ(selected.palette.color(QPalette::Text), selectedText) << "a selected hot cell keeps its colour";
        QStyleOptionViewItem other;
        // The name cell of another row is not underlined.
        form.CustomDrawCell(&grid, grid.nodeOfDisplayRow(2), nameColumn, other);
        EXPECT_FALSE(other.font.underline());
        qvtest::saveScreenshot(&form, QStringLiteral("methodres_articles"));

        // Once the mouse leaves the viewport, no cell is hot.
        QEvent leave(QEvent::Leave);
        QCoreApplication::sendEvent(grid.view()->viewport(), &leave);
        EXPECT_FALSE(form.HotCell().isValid());
    });
    // The entry added at the start is the last one, so it is removed by the count minus one.
    DeleteIconMapEntry(GetIconMapCount() - 1);
}

// ---- the method dialog

TEST_F(Methods, TheParameterListMakesTheRoundTripInGridOrder)
{
    // The method is built with IsParamSet true and two parameter ids given as strings. LoadFrom
    // must turn them into grid rows in that order and look up each method's name and alias.
    TBaseMethod method(FeaturedArticles, QStringLiteral("Статьи"), QStringLiteral("Описание"), QStringLiteral("SELECT 1"),
                       QStringLiteral("Article.X"), true);
    method.Params = {QString::number(Rubrics), QString::number(AllArticles)};
    TfmMethod form;
    form.LoadFrom(method);
    EXPECT_EQ(form.ParamIds(), (QList<int>{Rubrics, AllArticles}));
    form.Params->first();
    EXPECT_EQ(form.Params->fieldByName(u"Name")->asString(), QStringLiteral("Рубрики сайта"));
    EXPECT_EQ(form.Params->fieldByName(u"Alias")->asString(), QStringLiteral("Rubric.Params"));

    // The button writes the chosen method into the current row.
    form.ChooseMethod = [] { return SpareMethod; };
    form.Params->last();
    form.ParamButtonClick();
    EXPECT_EQ(form.ParamIds(), (QList<int>{Rubrics, SpareMethod}));
    EXPECT_EQ(form.Params->state(), qv::data::DataSetState::Browse);

    // Deleting asks first.
    QAction *deleteRow = nullptr;
    for (QAction *action : form.dxDBGrid1->actions())
        if (action->shortcut() == QKeySequence(Qt::CTRL | Qt::Key_Delete))
            deleteRow = action;
    ASSERT_NE(deleteRow, nullptr);
    form.Params->first();
    // No keeps both rows and records the question. After AllArticles is appended, Yes on the first
    // row changes the list from Rubrics, SpareMethod, AllArticles to SpareMethod, AllArticles.
    boxes->answer({mrNo});
    deleteRow->trigger();
    EXPECT_EQ(form.ParamIds().size(), 2);
    ASSERT_EQ(boxes->boxes.size(), 1u);
    EXPECT_EQ(boxes->boxes[0].text, QStringLiteral("Удалить запись?"));
    form.Params->append();
    form.Params->fieldByName(u"Id")->setValue(AllArticles);
    form.Params->post();
    form.Params->first();
    boxes->answer({mrYes});
    deleteRow->trigger();
    EXPECT_EQ(form.ParamIds(), (QList<int>{SpareMethod, AllArticles}));
    form.Params->first();
    form.ChooseMethod = [] { return Rubrics; };
    form.ParamButtonClick();
    EXPECT_EQ(form.ParamIds(), (QList<int>{Rubrics, AllArticles}));
    form.Params->last();
    form.ChooseMethod = [] { return SpareMethod; };
    form.ParamButtonClick();

    // A cancelled choice changes nothing.
    form.ChooseMethod = [] { return 0; };
    form.ParamButtonClick();
    EXPECT_EQ(form.ParamIds(), (QList<int>{Rubrics, SpareMethod}));

    // back starts with empty texts and IsParamSet false, so every value checked below must come
    // from the form. Params come back as strings in grid order.
    TBaseMethod back(FeaturedArticles, QString(), QString(), QString(), QString(), false);
    form.SaveTo(back);
    EXPECT_EQ(back.IdBaseMethod, FeaturedArticles);
    EXPECT_EQ(back.Name, method.Name);
    EXPECT_EQ(back.Alias, method.Alias);
    EXPECT_EQ(back.Descript, method.Descript);
    EXPECT_EQ(back.ParsedValue, method.ParsedValue);
    EXPECT_TRUE(back.IsParamSet);
    EXPECT_EQ(back.Params, (QStringList{QString::number(Rubrics), QString::number(SpareMethod)}));
}

TEST_F(Methods, TheChooserOnATypeNodeChangesNothingAndAnEmptyGridStartsARow)
{
    // The dialog is shown so the focus event reaches a live view. Entering the empty parameter
    // grid puts the dataset into insert state.
    TfmMethod form;
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    // Entering the empty grid starts a row.
    QFocusEvent focus(QEvent::FocusIn);
    QCoreApplication::sendEvent(form.dxDBGrid1->view(), &focus);
    EXPECT_EQ(form.Params->state(), qv::data::DataSetState::Insert);

    // The hook runs when the chooser opens, and a zero-delay timer acts once the chooser is
    // running. Choosing a type node and pressing OK must not return a choice, so a second timer
    // cancels the chooser if it is still visible, and no id is written.
    OnBaseTypeChooserShown = [](TfmBaseTypes &chooser) {
        QTimer::singleShot(0, &chooser, [&chooser] {
            for (int i = 0; i < chooser.Tree->count(); ++i)
                chooser.Tree->expandNode(chooser.Tree->item(i), false);
            EXPECT_TRUE(chooser.Tree->SelectItem(u'T', 3));
            chooser.UpdateActions();
            chooser.btnOK->click();
            QTimer::singleShot(0, &chooser, [&chooser] {
                if (chooser.btnCancel->isVisible())
                    chooser.btnCancel->click();
            });
        });
    };
    form.ParamButtonClick();
    EXPECT_TRUE(form.ParamIds().isEmpty());

    // In the second round, groups and then their types are expanded so that the Rubrics method
    // node can be selected; OK must then put its id into the started row.
    OnBaseTypeChooserShown = [](TfmBaseTypes &chooser) {
        QTimer::singleShot(0, &chooser, [&chooser] {
            for (int i = 0; i < chooser.Tree->count(); ++i)
                chooser.Tree->expandNode(chooser.Tree->item(i), false);
            for (int i = 0; i < chooser.Tree->count(); ++i) {
                qv::grid::TreeListNode *group = chooser.Tree->item(i);
                for (int j = 0; j < group->count(); ++j)
                    chooser.Tree->expandNode(group->item(j), false);
            }
            EXPECT_TRUE(chooser.Tree->SelectItem(u'M', Rubrics));
            chooser.UpdateActions();
            chooser.btnOK->click();
        });
    };
    form.ParamButtonClick();
    EXPECT_EQ(form.ParamIds(), QList<int>{Rubrics});
}

TEST_F(Methods, OkNeedsAName)
{
    TfmMethod form;
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    // A name of spaces only counts as empty, so OkClick throws the required-field message and the
    // dialog is not accepted.
    form.edName->setText(QStringLiteral("   "));
    try {
        form.OkClick();
        ADD_FAILURE() << "accepted";
    } catch (const qv::Exception &e) {
        EXPECT_EQ(e.message(), QStringLiteral("Поле 'Название метода' должно иметь значение"));
    }
    // The execute button is hidden in this dialog, and the name field allows 100 characters in
    // bold.
    EXPECT_NE(form.result(), QDialog::Accepted);
    EXPECT_FALSE(form.btnExec->isVisible());
    EXPECT_EQ(form.edName->maxLength(), 100);
    EXPECT_TRUE(form.edName->font().bold());
    // Once the name is not blank, OkClick accepts the dialog.
    form.edName->setText(QStringLiteral("Метод"));
    form.OkClick();
    EXPECT_EQ(form.result(), QDialog::Accepted);
}

TEST_F(Methods, ScreenshotOfTheDialogOnFeaturedArticles)
{
    // The dialog is filled from the stored row and its parameters in Ordinal order, so the
    // screenshot shows the demo data.
    const QList<QStringList> stored = rows(*admin, QStringLiteral("select BaseMethodName, BaseMethodDescript, ParsedValue, BaseMethodAlias, "
                                                                  "IsParamSet from MD_BaseMethods where IdBaseMethod = :id"),
                                           {FeaturedArticles});
    ASSERT_EQ(stored.size(), 1);
    TBaseMethod method(FeaturedArticles, stored[0][0], stored[0][1], stored[0][2], stored[0][3], false);
    for (const QStringList &row : rows(*admin, QStringLiteral("select IdBaseMethodParam from MD_BaseMethodParams "
                                                              "where IdBaseMethod = :id order by Ordinal"),
                                       {FeaturedArticles}))
        method.Params.append(row[0]);
    TfmMethod form;
    form.LoadFrom(method);
    form.resize(700, 560);
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    // The demo method's only parameter is Rubrics, and the SQL editor shows the stored text
    // unchanged.
    EXPECT_EQ(form.ParamIds(), QList<int>{Rubrics});
    EXPECT_EQ(form.edSQL->GetText(), stored[0][2]);
    // The full-screen action sits on the SQL editor's own toolbar.
    EXPECT_TRUE(form.edSQL->ToolBar->actions().contains(form.aFullScreen));
    EXPECT_EQ(form.aFullScreen->toolTip(), QStringLiteral("На весь экран"));
    qvtest::saveScreenshot(&form, QStringLiteral("method_featured"));
}

} // namespace
