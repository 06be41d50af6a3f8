// A row the user edits in a grid window of the demo menu is never dropped without a question: the name of a
// row is changed in the window's grid, with Return or with the text still in the cell's editor, and then the
// window reads its data again (F5), moves the row, shows another list, closes, or the program ends. Each time
// "Сохранить изменения?" comes first: "Отмена" leaves the row in edit with the typed name and the window as
// it was, "Да" stores the name. A lost connection names the windows whose edits it dropped, in its one
// question; a new report the server refuses leaves the tree as it was.

#include "app/programparts.h"
#include "platform/data/connection/connection.h"
#include "platform/data/datasets/dataset.h"
#include "platform/data/datasets/field.h"
#include "platform/grid/dbgrid/dbgrid.h"
#include "platform/grid/dbgrid/dbtreelist.h"
#include "platform/grid/treelist/gridcolumn.h"
#include "qel_common/data/tqeladoquery.h"
#include "qel_common/datasetactions/tpostdataset.h"
#include "qel_common/ui/messageboxes.h"
#include "reports/tfmrepset.h"
#include "shell/admin/tfmactions.h"
#include "shell/admin/tfmdict.h"
#include "shell/admin/tfmiconset.h"
#include "shell/admin/tfmmenuset.h"
#include "shell/datamodule/tdm.h"
#include "shell/main/tmainactions.h"
#include "shell/main/tmainform.h"

#include "boxanswers.h"
#include "connectionloss.h"
#include "demologin.h"
#include "demomainwindow.h"
#include "gridcell.h"
#include "qvtest.h"
#include "typetext.h"

#include <QApplication>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QTreeView>

#include <gtest/gtest.h>

#include <functional>

#include <unistd.h>

namespace {

using qv::data::DataSet;
using qv::data::DataSetState;
using qv::grid::TreeListControl;

// What the program does before its application object exists (the test program's main makes it).
const bool g_prepared = [] {
    if (geteuid() == 0)
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    PrepareProgram();
    return true;
}();

// The action that follows the edit.
enum class Then { Refresh, Move, OtherList, CloseWindow, EndProgram };

// A grid window of the demo menu: the grid of its rows, their data set, the edited field, and the stored
// name of the row with a key.
struct GridWindow {
    QString menuEntry;
    const QMetaObject *windowClass;
    std::function<TreeListControl *(QMdiSubWindow *)> grid;
    std::function<DataSet *(QMdiSubWindow *)> data;
    QString field;
    QString keyField;
    QString storedText; // select of the stored name, parameter :id
    int row = 0;        // the top-level row edited
};

class DemoGridEdits : public qvtest::DemoMainWindowTest {
public:
    DemoGridEdits() : DemoMainWindowTest(QSize(1280, 800), mrCancel) {}
    void SetUp() override
    {
        ASSERT_TRUE(g_prepared);
        static const bool registered = [] {
            RegisterProgramParts();
            return true;
        }();
        ASSERT_TRUE(registered);
        ASSERT_NO_FATAL_FAILURE(DemoMainWindowTest::SetUp());
        form->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(form));
    }

    static void settle()
    {
        for (int i = 0; i < 5; ++i) {
            QApplication::processEvents();
            QTest::qWait(10);
        }
    }

    QVariant stored(const GridWindow &w, const QVariant &id) { return qvtest::adminValue(w.storedText, {id}); }

    // The cell of the row's field made current, its editor opened, the text typed over the old one key by key,
    // and Return when asked for.
    static void typeIntoCell(TreeListControl *grid, const QModelIndex &node, const QString &field, const QString &text,
                             bool pressReturn)
    {
        QTreeView *view = grid->view();
        const QModelIndex cell = grid->cell(node, grid->columnByFieldName(field));
        ASSERT_TRUE(cell.isValid()) << field.toStdString();
        view->setFocus(Qt::MouseFocusReason);
        view->setCurrentIndex(cell);
        view->edit(cell);
        settle();
        auto *editor = qobject_cast<QLineEdit *>(QApplication::focusWidget());
        ASSERT_NE(editor, nullptr) << "no editor in the cell";
        QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
        qvtest::typeText(editor, text);
        if (pressReturn)
            QTest::keyClick(editor, Qt::Key_Return);
        settle();
    }

    // The action as the user gives it, with the keys or the mouse in the window.
    void act(Then then, QMdiSubWindow *window)
    {
        QWidget *focus = QApplication::focusWidget();
        ASSERT_NE(focus, nullptr);
        switch (then) {
        case Then::Refresh:
            QTest::keyClick(focus, Qt::Key_F5);
            break;
        case Then::Move: {
            auto *reports = qobject_cast<TfmRepset *>(window);
            ASSERT_NE(reports, nullptr);
            QWidget *button = reports->dxBarSvc->widgetForAction(reports->aUp);
            ASSERT_NE(button, nullptr);
            ASSERT_TRUE(reports->aUp->isEnabled());
            QTest::mouseClick(button, Qt::LeftButton);
            break;
        }
        case Then::OtherList: {
            auto *dict = qobject_cast<TfmDict *>(window);
            ASSERT_NE(dict, nullptr);
            QTreeView *list = dict->DictList->view();
            const int row =
                qvtest::gridRowOf(dict->DictList, QStringLiteral("DictName"), QStringLiteral("Типы связей"));
            ASSERT_GE(row, 0);
            const QRect at = list->visualRect(qvtest::gridCell(dict->DictList, row, QStringLiteral("DictName")));
            QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, at.center());
            QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, at.center());
            break;
        }
        case Then::CloseWindow:
            QTest::keyClick(focus, Qt::Key_F4, Qt::ControlModifier);
            break;
        case Then::EndProgram:
            form->close();
            break;
        }
        settle();
    }

public:
    GridWindow dictionary() const
    {
        return {QStringLiteral("Редактирование справочников"),
                &TfmDict::staticMetaObject,
                [](QMdiSubWindow *w) { return static_cast<TfmDict *>(w)->ItemGrid; },
                [](QMdiSubWindow *w) -> DataSet * { return static_cast<TfmDict *>(w)->Table; },
                QStringLiteral("CityName"),
                QStringLiteral("IdCity"),
                QStringLiteral("select CityName from vw_DEMO_Cities where IdCity = :id")};
    }
    GridWindow icons() const
    {
        return {QStringLiteral("Управление иконками"),
                &TfmIconSet::staticMetaObject,
                [](QMdiSubWindow *w) { return static_cast<TfmIconSet *>(w)->Tree; },
                [](QMdiSubWindow *w) -> DataSet * { return static_cast<TfmIconSet *>(w)->spGroups; },
                QStringLiteral("GroupName"),
                QStringLiteral("IdGroup"),
                QStringLiteral("select GroupName from vw_APP_IconGroups where IdGroup = :id")};
    }
    GridWindow reports() const
    {
        GridWindow w{QStringLiteral("Отчёты"),
                     &TfmRepset::staticMetaObject,
                     [](QMdiSubWindow *w) { return static_cast<TfmRepset *>(w)->Tree; },
                     [](QMdiSubWindow *w) -> DataSet * { return static_cast<TfmRepset *>(w)->spMenu; },
                     QStringLiteral("ReportName"),
                     QStringLiteral("IdReport"),
                     QStringLiteral("select ReportName from vw_APP_Reports where IdReport = :id")};
        w.row = 1; // the first report cannot move up
        return w;
    }
    GridWindow menu() const
    {
        return {QStringLiteral("Настройка меню"),
                &TfmMenuSet::staticMetaObject,
                [](QMdiSubWindow *w) { return static_cast<TfmMenuSet *>(w)->Tree; },
                [](QMdiSubWindow *w) -> DataSet * { return static_cast<TfmMenuSet *>(w)->spMenu; },
                QStringLiteral("MenuEntryName"),
                QStringLiteral("IdMenuEntry"),
                QStringLiteral("select MenuEntryName from vw_APP_MenuEntry where IdMenuEntry = :id")};
    }
    GridWindow operations() const
    {
        return {QStringLiteral("Управление операциями"),
                &TfmActions::staticMetaObject,
                [](QMdiSubWindow *w) { return static_cast<TfmActions *>(w)->ActionsGrid; },
                [](QMdiSubWindow *w) -> DataSet * { return static_cast<TfmActions *>(w)->spActions; },
                QStringLiteral("ActionDescription"),
                QStringLiteral("IdAction"),
                QStringLiteral("select ActionDescription from vw_USR_Actions where IdAction = :id")};
    }

protected:
    // Opens the window (the dictionary editor on "Города") and edits the name of its row: typed is the name
    // with a letter added. Returns the window.
    QMdiSubWindow *openAndEdit(const GridWindow &w, bool pressReturn, QVariant &id, QString &typed)
    {
        QMdiSubWindow *window = OpenFromDemoMenu(*form, w.menuEntry, *w.windowClass);
        EXPECT_NE(window, nullptr);
        if (window == nullptr)
            return nullptr;
        window->showMaximized();
        settle();
        if (auto *dict = qobject_cast<TfmDict *>(window)) {
            EXPECT_TRUE(dict->qDicts->locate(QStringLiteral("DictName"), QStringLiteral("Города")));
            dict->BuildDictionary();
            settle();
        }
        TreeListControl *grid = w.grid(window);
        DataSet *data = w.data(window);
        const QModelIndex node = grid->topNode(w.row);
        EXPECT_TRUE(node.isValid());
        grid->setFocusedNode(node);
        settle();
        id = data->fieldByName(w.keyField)->value();
        typed = data->fieldByName(w.field)->asString() + (pressReturn ? QStringLiteral("Р") : QStringLiteral("Б"));
        typeIntoCell(grid, node, w.field, typed, pressReturn);
        return window;
    }

    // One case of the table: the row's name edited (with Return or not), the action answered "Отмена" (the
    // row stays in edit with the typed name, nothing stored), then again answered "Да" (the name stored).
    void editThenAct(const GridWindow &w, bool pressReturn, Then then)
    {
        QVariant id;
        QString typed;
        QPointer<QMdiSubWindow> window = openAndEdit(w, pressReturn, id, typed);
        ASSERT_FALSE(window.isNull());
        const QString before = stored(w, id).toString();
        ASSERT_NE(before, typed);

        boxes.texts.clear();
        boxes.answer({mrCancel});
        act(then, window);
        EXPECT_EQ(boxes.texts, QStringList{QStringLiteral("Сохранить изменения?")});
        ASSERT_FALSE(window.isNull()) << "\"Отмена\" closed the window";
        EXPECT_TRUE(window->isVisible());
        DataSet *data = w.data(window);
        EXPECT_TRUE(data->state() == DataSetState::Edit || data->state() == DataSetState::Insert)
            << "\"Отмена\" ended the edit";
        const qv::data::Field *name = data->findField(w.field);
        ASSERT_NE(name, nullptr) << "\"Отмена\" let another list replace the rows";
        EXPECT_EQ(name->asString(), typed);
        EXPECT_EQ(stored(w, id).toString(), before);
        if (auto *dict = qobject_cast<TfmDict *>(window.data())) {
            // The list stays on the dictionary the grid still shows.
            EXPECT_EQ(dict->qDicts->fieldByName(u"DictName")->asString(), QStringLiteral("Города"));
            EXPECT_EQ(dict->DictList->view()->currentIndex().row(),
                      qvtest::gridRowOf(dict->DictList, QStringLiteral("DictName"), QStringLiteral("Города")));
        }

        boxes.texts.clear();
        boxes.answer({mrYes});
        w.grid(window)->view()->setFocus();
        act(then, window);
        EXPECT_EQ(boxes.texts, QStringList{QStringLiteral("Сохранить изменения?")});
        EXPECT_EQ(stored(w, id).toString(), typed) << "\"Да\" did not store the name";
    }
};

// The table of cases: each window with the actions that close or re-read its rows, the name typed with
// Return and without.
TEST_F(DemoGridEdits, EveryActionThatDropsARowInEditAsksFirst)
{
    const struct {
        const char *name;
        GridWindow (DemoGridEdits::*window)() const;
        Then then;
    } cases[] = {
        {"icon library, F5", &DemoGridEdits::icons, Then::Refresh},
        {"icon library, closed", &DemoGridEdits::icons, Then::CloseWindow},
        {"report setup, moved up", &DemoGridEdits::reports, Then::Move},
        {"report setup, closed", &DemoGridEdits::reports, Then::CloseWindow},
        {"dictionary editor, F5", &DemoGridEdits::dictionary, Then::Refresh},
        {"dictionary editor, another dictionary", &DemoGridEdits::dictionary, Then::OtherList},
        {"dictionary editor, closed", &DemoGridEdits::dictionary, Then::CloseWindow},
        {"menu setup, F5", &DemoGridEdits::menu, Then::Refresh},
        {"menu setup, closed", &DemoGridEdits::menu, Then::CloseWindow},
        {"operations, closed", &DemoGridEdits::operations, Then::CloseWindow},
    };
    for (const auto &c : cases) {
        for (const bool pressReturn : {true, false}) {
            SCOPED_TRACE(std::string(c.name) + (pressReturn ? ", with Return" : ", the text still in the editor"));
            editThenAct((this->*c.window)(), pressReturn, c.then);
            // Whatever the case left open goes, its row dropped, so that the next case starts afresh.
            boxes.answer({mrNo, mrNo, mrNo});
            for (QMdiSubWindow *w : form->MdiArea->subWindowList())
                w->close();
            settle();
        }
    }
}

// Ending the program asks about the row in edit after its own question: "Отмена" keeps the program, the
// window and the row; "Да" stores the row and ends the program.
TEST_F(DemoGridEdits, EndingTheProgramAsksAboutARowInEdit)
{
    const GridWindow w = dictionary();
    QVariant id;
    QString typed;
    QPointer<QMdiSubWindow> window = openAndEdit(w, false, id, typed);
    ASSERT_FALSE(window.isNull());
    const QString before = stored(w, id).toString();

    boxes.texts.clear();
    boxes.answer({mrYes, mrCancel});
    act(Then::EndProgram, window);
    ASSERT_EQ(boxes.texts.size(), 2) << boxes.texts.join(u'|').toStdString();
    EXPECT_EQ(boxes.texts.at(1), QStringLiteral("Сохранить изменения?"));
    EXPECT_TRUE(form->isVisible()) << "\"Отмена\" ended the program";
    ASSERT_FALSE(window.isNull());
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(w.data(window)->state(), DataSetState::Edit);
    EXPECT_EQ(w.data(window)->fieldByName(w.field)->asString(), typed);
    EXPECT_EQ(stored(w, id).toString(), before);

    boxes.texts.clear();
    boxes.answer({mrYes, mrYes});
    act(Then::EndProgram, window);
    EXPECT_EQ(boxes.texts.size(), 2) << boxes.texts.join(u'|').toStdString();
    EXPECT_FALSE(form->isVisible());
    EXPECT_EQ(stored(w, id).toString(), typed);
}

// "Смена пользователя" (Ctrl+U) closes the windows while the connection still works: the row in edit is
// asked about first, and "Отмена" keeps the user, the window and the row.
TEST_F(DemoGridEdits, ChangingTheUserAsksAboutARowInEditFirst)
{
    const GridWindow w = dictionary();
    QVariant id;
    QString typed;
    QPointer<QMdiSubWindow> window = openAndEdit(w, true, id, typed);
    ASSERT_FALSE(window.isNull());
    const QString before = stored(w, id).toString();

    boxes.texts.clear();
    boxes.answer({mrCancel});
    // A login form shown instead (the user let go) is closed again, so that the test goes on to say so.
    QObject loginGuard;
    QTimer::singleShot(3000, &loginGuard, [] {
        if (QWidget *modal = QApplication::activeModalWidget())
            modal->close();
    });
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_U, Qt::ControlModifier);
    settle();
    EXPECT_EQ(boxes.texts, QStringList{QStringLiteral("Сохранить изменения?")});
    EXPECT_TRUE(form->MainConn->connected()) << "\"Отмена\" let the user go";
    ASSERT_FALSE(window.isNull());
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(w.data(window)->state(), DataSetState::Edit);
    EXPECT_EQ(w.data(window)->fieldByName(w.field)->asString(), typed);
    EXPECT_EQ(stored(w, id).toString(), before);
    qvtest::saveScreenshot(form, QStringLiteral("demoedits-change-user-cancelled"));
}

// A lost connection with a row in edit in the dictionary editor and in the menu setup: the one question
// "Подключиться снова?" names both windows; after the new login nothing asks again.
TEST_F(DemoGridEdits, ALostConnectionNamesTheUnsavedWindowsOnce)
{
    QVariant cityId, entryId;
    QString city, entry;
    const GridWindow d = dictionary();
    const GridWindow m = menu();
    QPointer<QMdiSubWindow> dict = openAndEdit(d, true, cityId, city);
    ASSERT_FALSE(dict.isNull());
    QPointer<QMdiSubWindow> setup = openAndEdit(m, true, entryId, entry);
    ASSERT_FALSE(setup.isNull());
    const QString storedCity = stored(d, cityId).toString();

    const int pid = DemoValue(*form->MainConn, QStringLiteral("select pg_backend_pid()")).toInt();
    ASSERT_GT(pid, 0);
    ASSERT_TRUE(qvtest::endConnection(pid));
    boxes.texts.clear();
    boxes.answer({mrYes});
    qvtest::logInAgainWhenAsked();
    // The save of the menu entry meets the lost connection.
    static_cast<TfmMenuSet *>(setup.data())->Tree->view()->setFocus();
    form->Actions->PostDataSet1->Update();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_F2);
    for (int i = 0; i < 100 && !form->MainConn->connected(); ++i)
        QTest::qWait(50);
    settle();
    QTest::qWait(200);
    settle();
    ASSERT_TRUE(form->MainConn->connected()) << boxes.texts.join(u'|').toStdString();
    const QString question =
        QStringLiteral("Соединение с сервером базы данных потеряно. Не сохранены изменения в окнах: "
                       "«Редактирование справочников» (Города), «Настройка меню».\nПодключиться снова?");
    EXPECT_EQ(boxes.texts.count(question), 1) << boxes.texts.join(u'|').toStdString();
    for (const QString &text : std::as_const(boxes.texts))
        EXPECT_FALSE(text.endsWith(QStringLiteral("Подключиться снова?")) && text != question) << text.toStdString();
    EXPECT_EQ(stored(d, cityId).toString(), storedCity);
}

// As the editor, "Добавить" in the report setup is refused by the server: the tree is as it was, F5 shows no
// new report and closing the window asks nothing.
TEST_F(DemoGridEdits, ARefusedNewReportLeavesTheTreeAsItWas)
{
    // A login of the editors' role, as the demo's editor has it.
    const QString login = QStringLiteral("qvt_%1_editor").arg(::getpid());
    const QString password = QStringLiteral("Пароль-1");
    qvtest::adminValue(QStringLiteral("select qv_create_user(:u, :p, array['Редакторы'])"), {login, password});
    LogInToDemoAs(*form, login, password);
    ASSERT_TRUE(form->MainConn->connected());
    auto *window =
        qobject_cast<TfmRepset *>(OpenFromDemoMenu(*form, QStringLiteral("Отчёты"), TfmRepset::staticMetaObject));
    ASSERT_NE(window, nullptr);
    window->showMaximized();
    settle();
    const int count = window->spMenu->recordCount();
    boxes.texts.clear();
    window->Tree->view()->setFocus();
    QAction *add = window->findChild<QAction *>(QStringLiteral("aAdd"));
    ASSERT_NE(add, nullptr);
    QTest::mouseClick(window->dxBarSvc->widgetForAction(add), Qt::LeftButton);
    settle();
    ASSERT_EQ(boxes.texts.size(), 1);
    EXPECT_TRUE(boxes.texts.at(0).startsWith(QStringLiteral("Недостаточно прав"))) << boxes.texts.at(0).toStdString();
    EXPECT_EQ(window->spMenu->state(), DataSetState::Browse);
    EXPECT_EQ(window->spMenu->recordCount(), count);
    QPointer<QMdiSubWindow> guard(window);
    window->Tree->view()->setFocus();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_F4, Qt::ControlModifier);
    settle();
    EXPECT_TRUE(guard.isNull() || !guard->isVisible());
    EXPECT_EQ(boxes.texts.size(), 1) << boxes.texts.join(u'|').toStdString();
}

} // namespace
