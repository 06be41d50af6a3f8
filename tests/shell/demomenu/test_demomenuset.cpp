// The demo's "Настройка меню" and "Параметры меню": after a login to the demo information space the
// entries of the "Администрирование" menu open the menu tree (the demo menu with its icons and the roles
// of the current entry) and the list of menu parameters; screenshots of the main window with each.

#include "platform/data/connection/connection.h"
#include "platform/data/datasets/field.h"
#include "platform/grid/dbgrid/dbgrid.h"
#include "platform/grid/dbgrid/dbtreelist.h"
#include "qel_common/data/datasetroutines.h"
#include "qel_common/data/tqeladoquery.h"
#include "qel_common/datasetactions/tcanceldataset.h"
#include "qel_common/datasetactions/tpostdataset.h"
#include "qel_common/ui/messageboxes.h"
#include "shell/datamodule/tdm.h"
#include "shell/admin/tfmdict.h"
#include "shell/admin/tfmiconset.h"
#include "shell/admin/tfmmenuparams.h"
#include "shell/admin/tfmmenuset.h"
#include "shell/main/tmainactions.h"
#include "shell/main/formregistry.h"
#include "shell/main/tmainform.h"
#include "shell/ui/shortcutcodes.h"

#include "boxanswers.h"
#include "connectionloss.h"
#include "demologin.h"
#include "demomainwindow.h"
#include "qvtest.h"
#include "watchdog.h"
#include "typetext.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDialog>
#include <QPointer>
#include <QLineEdit>
#include <QTest>
#include <QToolBar>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QTreeView>
#include <QPushButton>
#include <gtest/gtest.h>

#include <memory>
#include <optional>

namespace {

// Every test has a main window of its own, logged in to the demo with the menu, dictionary and icon forms
// known; a box that shows fails the test (a question is answered "Да").
class DemoMenu : public qvtest::DemoMainWindowTest {
protected:
    DemoMenu() : DemoMainWindowTest(QSize(1200, 720), mrYes, true) {}
    void SetUp() override
    {
        RegisterMenuForms();
        RegisterDictionaryForms();
        RegisterIconLibrary();
        DemoMainWindowTest::SetUp();
    }
    void TearDown() override
    {
        // A key a test gave the demo's "Параметры меню" goes back also when the test stopped half way.
        if (storedKey)
            setMenuParametersKey(*storedKey);
        DemoMainWindowTest::TearDown();
    }
    static void setMenuParametersKey(const QVariant &key)
    {
        qvtest::adminValue(
            QStringLiteral("update APP_MenuEntry set ShortCut = :Key where MenuEntryName = 'Параметры меню'"), {key});
    }

    std::optional<QVariant> storedKey;
};

} // namespace

TEST_F(DemoMenu, TheAdministrationMenuOpensTheMenuSetupAndTheMenuParameters)
{
    TfmMenuSet *setup = qobject_cast<TfmMenuSet *>(
        OpenFromDemoMenu(*form, QStringLiteral("Настройка меню"), TfmMenuSet::staticMetaObject));
    ASSERT_NE(setup, nullptr);
    EXPECT_EQ(setup->windowTitle(), QStringLiteral("Настройка меню"));
    // The demo menu (and the entries other demo files add).
    EXPECT_GE(setup->spMenu->recordCount(), 22);
    // "Статьи": its base type, browse type, shortcut and the three roles that see it.
    ASSERT_TRUE(LocateFieldValue(setup->spMenu, QStringLiteral("IdMenuEntry"), 2));
    setup->Tree->syncFocusFromDataSet();
    QCoreApplication::processEvents();
    EXPECT_EQ(setup->spMenu->fieldByName(u"BaseTypeName")->displayText(), QStringLiteral("Статья"));
    EXPECT_EQ(setup->spMenu->fieldByName(u"BrowseTypeName")->displayText(), QStringLiteral("Рубрика"));
    EXPECT_EQ(setup->Tree->cellText(setup->Tree->focusedNode(), setup->colShortCut), QStringLiteral("Alt+1"));
    EXPECT_EQ(setup->UserGroups->recordCount(), 3);
    EXPECT_TRUE(setup->btnDeleteRole->isEnabled());
    // A browser entry names its menu parameter.
    ASSERT_TRUE(LocateFieldValue(setup->spMenu, QStringLiteral("IdMenuEntry"), 22));
    EXPECT_EQ(setup->spMenu->fieldByName(u"BaseTypeName")->displayText(), QStringLiteral("Справочная система"));
    ASSERT_TRUE(LocateFieldValue(setup->spMenu, QStringLiteral("IdMenuEntry"), 2));
    setup->Tree->syncFocusFromDataSet();
    setup->showMaximized();
    QCoreApplication::processEvents();
    EXPECT_FALSE(qvtest::saveScreenshot(form, QStringLiteral("demo_menuset")).isEmpty());

    TfmMenuParams *params = qobject_cast<TfmMenuParams *>(
        OpenFromDemoMenu(*form, QStringLiteral("Параметры меню"), TfmMenuParams::staticMetaObject));
    ASSERT_NE(params, nullptr);
    EXPECT_EQ(params->windowTitle(), QStringLiteral("Параметры меню"));
    EXPECT_EQ(params->spData->recordCount(), 3);
    // The long address of the third parameter makes its row higher than the others.
    params->Grid->setFocus();
    QCoreApplication::processEvents();
    const QModelIndex first = params->Grid->topNode(0);
    const QModelIndex third = params->Grid->topNode(2);
    EXPECT_GT(params->Grid->view()->visualRect(third).height(), params->Grid->view()->visualRect(first).height());
    params->showMaximized();
    QCoreApplication::processEvents();
    EXPECT_FALSE(qvtest::saveScreenshot(form, QStringLiteral("demo_menuparams")).isEmpty());
}

namespace {

// The menu setup opened from the demo's menu, with the entry of that name focused.
TfmMenuSet *openSetupOn(TMainForm &form, const QString &entry, int &id)
{
    auto *setup = qobject_cast<TfmMenuSet *>(
        OpenFromDemoMenu(form, QStringLiteral("Настройка меню"), TfmMenuSet::staticMetaObject));
    EXPECT_NE(setup, nullptr);
    if (!setup)
        return nullptr;
    id = DemoValue(*form.MainConn, QStringLiteral("select IdMenuEntry from APP_MenuEntry where MenuEntryName = :Name"),
                   {entry})
             .toInt();
    EXPECT_GT(id, 0);
    EXPECT_TRUE(LocateFieldValue(setup->spMenu, QStringLiteral("IdMenuEntry"), id));
    setup->Tree->syncFocusFromDataSet();
    setup->showMaximized();
    QCoreApplication::processEvents();
    return setup;
}

// The texts of the main window's menu entries, depth first.
QStringList menuTexts(const QList<QAction *> &actions)
{
    QStringList texts;
    for (QAction *a : actions) {
        texts << a->text();
        if (a->menu())
            texts << menuTexts(a->menu()->actions());
    }
    return texts;
}

// The titles of the main window's open windows, in their order.
QStringList windowTitles(TMainForm &form)
{
    QStringList titles;
    for (QMdiSubWindow *w : form.MdiArea->subWindowList())
        titles << w->windowTitle();
    return titles;
}

} // namespace

// A name typed into the tree and saved shows at once on the main window's toolbar "Объекты" and in its
// menu, without a new login.
TEST_F(DemoMenu, ARenamedEntryShowsAtOnceInTheMenuAndTheToolbar)
{
    int id = 0;
    TfmMenuSet *setup = openSetupOn(*form, QStringLiteral("Параметры меню"), id);
    ASSERT_NE(setup, nullptr);
    ASSERT_TRUE(menuTexts(form->menuBar()->actions()).contains(QStringLiteral("Параметры меню")));

    auto rename = [&](const QString &name) {
        setup->Tree->setFocusedColumn(setup->colName);
        setup->Tree->view()->setFocus();
        QTest::keyClick(setup->Tree->view(), Qt::Key_F2);
        auto *editor = qobject_cast<QLineEdit *>(QApplication::focusWidget());
        ASSERT_NE(editor, nullptr) << "the name cell opens its editor";
        editor->selectAll();
        qvtest::typeText(editor, name);
        QTest::keyClick(editor, Qt::Key_Return);
        setup->Tree->view()->setFocus();
        MainForm->Actions->PostDataSet1->Update();
        ASSERT_TRUE(MainForm->Actions->PostDataSet1->isEnabled());
        MainForm->Actions->PostDataSet1->trigger();
        QCoreApplication::processEvents();
        EXPECT_EQ(DemoValue(*form->MainConn,
                            QStringLiteral("select MenuEntryName from APP_MenuEntry where IdMenuEntry = :Id"), {id})
                      .toString(),
                  name);
    };
    rename(QStringLiteral("Параметры меню W"));
    QStringList toolbar;
    for (QAction *a : form->bData->actions())
        toolbar << a->text();
    EXPECT_TRUE(toolbar.contains(QStringLiteral("Параметры меню W"))) << toolbar.join(u'|').toStdString();
    EXPECT_FALSE(toolbar.contains(QStringLiteral("Параметры меню")));
    const QStringList menu = menuTexts(form->menuBar()->actions());
    EXPECT_TRUE(menu.contains(QStringLiteral("Параметры меню W"))) << menu.join(u'|').toStdString();
    EXPECT_FALSE(menu.contains(QStringLiteral("Параметры меню")));
    EXPECT_FALSE(qvtest::saveScreenshot(form, QStringLiteral("demo_menuset_renamed")).isEmpty());
    rename(QStringLiteral("Параметры меню"));
}

// The "Клавиша" cell takes a key that another menu entry of the main window already uses (here Alt+3,
// given to the demo's "Параметры меню" before a login): the key goes into the cell, the entry does not run
// (its window does not open).
TEST_F(DemoMenu, TheKeyCellTakesAKeyTheMainWindowUses)
{
    const QKeySequence key(Qt::ALT | Qt::Key_3);
    // The fixture's login loads the demo; a second one builds the menu with the key.
    storedKey = DemoValue(*form->MainConn,
                          QStringLiteral("select ShortCut from APP_MenuEntry where MenuEntryName = 'Параметры меню'"));
    setMenuParametersKey(KeySequenceToShortCut(key));
    LogInToDemo(*form);
    ASSERT_TRUE(form->MainConn->connected());
    QAction *command = FindMenuEntry(form->menuBar()->actions(), QStringLiteral("Параметры меню"));
    ASSERT_NE(command, nullptr);
    ASSERT_EQ(command->shortcut(), key);
    ASSERT_TRUE(command->isEnabled());
    int id = 0;
    TfmMenuSet *setup = openSetupOn(*form, QStringLiteral("Подборки статей"), id);
    ASSERT_NE(setup, nullptr);
    form->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(form, qvtest::HangLimitMs));
    const QStringList windows = windowTitles(*form);
    setup->Tree->setFocusedColumn(setup->colShortCut);
    setup->Tree->view()->setFocus();
    QTest::keyClick(setup->Tree->view(), Qt::Key_F2);
    ASSERT_TRUE(setup->HotKey->isVisible());
    ASSERT_TRUE(setup->HotKey->hasFocus());
    QTest::keyClick(setup->HotKey, Qt::Key_3, Qt::AltModifier);
    QCoreApplication::processEvents();
    EXPECT_EQ(windowTitles(*form), windows) << "the main window's command ran";
    EXPECT_EQ(setup->HotKey->text(), key.toString(QKeySequence::NativeText));
    EXPECT_FALSE(qvtest::saveScreenshot(form, QStringLiteral("demo_menuset_keycell")).isEmpty());
    setup->Tree->view()->setFocus();
    EXPECT_EQ(setup->spMenu->fieldByName(u"ShortCut")->asInteger(), KeySequenceToShortCut(key));
    MainForm->Actions->CancelDataSet1->Update();
    if (MainForm->Actions->CancelDataSet1->isEnabled())
        MainForm->Actions->CancelDataSet1->trigger();
    // Outside the cell the key runs the command.
    setup->Tree->view()->setFocus();
    QTest::keyClick(setup->Tree->view(), Qt::Key_3, Qt::AltModifier);
    QCoreApplication::processEvents();
    EXPECT_TRUE(windowTitles(*form).contains(QStringLiteral("Параметры меню")))
        << windowTitles(*form).join(u'|').toStdString();
}

// A key that a command of the program takes is refused in the "Клавиша" cell with the command's name: a
// state command of the instance lists (in a list the key would change the selected object's state instead
// of opening the entry) and a command of the main window. The cell keeps the entry's key, and so does the
// stored entry; a free key is taken.
TEST_F(DemoMenu, TheKeyCellRefusesAKeyACommandTakesAndNamesTheCommand)
{
    int id = 0;
    TfmMenuSet *setup = openSetupOn(*form, QStringLiteral("Подборки статей"), id);
    ASSERT_NE(setup, nullptr);
    const int stored = DemoValue(*form->MainConn, QStringLiteral("select ShortCut from APP_MenuEntry where IdMenuEntry = :Id"),
                                 {id})
                           .toInt();
    const QString storedText = ShortCutToKeySequence(stored).toString(QKeySequence::NativeText);
    // The entry's key goes back also when the test stops half way.
    const std::shared_ptr<void> restore(nullptr, [stored, id](void *) {
        qvtest::adminValue(QStringLiteral("update APP_MenuEntry set ShortCut = :Key where IdMenuEntry = :Id"),
                           {stored, id});
    });
    struct Case {
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        QString command;  // empty: the key is free
    };
    const Case cases[] = {
        {Qt::Key_3, Qt::ControlModifier, QStringLiteral("Снят с публикации")},
        {Qt::Key_1, Qt::ControlModifier, QStringLiteral("Опубликован")},
        {Qt::Key_U, Qt::ControlModifier, QStringLiteral("Смена пользователя")},
        {Qt::Key_F5, Qt::NoModifier, QStringLiteral("Обновить")},
        {Qt::Key_7, Qt::AltModifier, QString()},
    };
    for (const Case &c : cases) {
        const QKeySequence keys(QKeyCombination(c.modifiers, c.key));
        SCOPED_TRACE(keys.toString().toStdString());
        BoxAnswers boxes;
        setup->Tree->setFocusedColumn(setup->colShortCut);
        setup->Tree->view()->setFocus();
        QTest::keyClick(setup->Tree->view(), Qt::Key_F2);
        ASSERT_TRUE(setup->HotKey->isVisible());
        ASSERT_TRUE(setup->HotKey->hasFocus());
        QTest::keyClick(setup->HotKey, c.key, c.modifiers);
        if (c.command.isEmpty()) {
            EXPECT_TRUE(boxes.texts.isEmpty()) << boxes.texts.join(u'|').toStdString();
            EXPECT_EQ(setup->HotKey->text(), keys.toString(QKeySequence::NativeText));
        } else {
            ASSERT_EQ(boxes.texts.size(), 1) << "the key was taken without a word";
            EXPECT_EQ(boxes.kinds.first(), MessageBoxKind::Error);
            EXPECT_TRUE(boxes.texts.first().contains(u'"' + c.command + u'"')) << boxes.texts.first().toStdString();
            EXPECT_TRUE(boxes.texts.first().contains(keys.toString(QKeySequence::NativeText)))
                << boxes.texts.first().toStdString();
            EXPECT_EQ(setup->HotKey->text(), storedText);
        }
        if (c.command == QStringLiteral("Снят с публикации")) {
            EXPECT_FALSE(qvtest::saveScreenshot(form, QStringLiteral("demo_menuset_refusedkey")).isEmpty());
        }
        // Leaving the cell writes what it shows; the row is then saved as a user saves it.
        setup->Tree->view()->setFocus();
        QCoreApplication::processEvents();
        MainForm->Actions->PostDataSet1->Update();
        if (MainForm->Actions->PostDataSet1->isEnabled())
            MainForm->Actions->PostDataSet1->trigger();
        const int now = DemoValue(*form->MainConn, QStringLiteral("select ShortCut from APP_MenuEntry where IdMenuEntry = :Id"),
                                  {id})
                            .toInt();
        EXPECT_EQ(now, c.command.isEmpty() ? KeySequenceToShortCut(keys) : stored);
    }
}

namespace {

// The demo's entry "Параметры меню" opening a window of the test's own that is no MDI child: the menu shows
// it modally.
class ModalMenuWindow : public qvtest::DemoMainWindowTest {
protected:
    ModalMenuWindow() : DemoMainWindowTest(QSize(1200, 720), mrNo) {}
    void SetUp() override
    {
        RegisterForm(TFormClass{QStringLiteral("TTestModalWindow"), [] { return new QDialog(nullptr); }},
                     QStringLiteral("Окно теста"));
        DemoMainWindowTest::SetUp();
        // After the login, which loads the demo the first time: the menu is built again with the entry.
        qvtest::adminValue(QStringLiteral("update APP_MenuEntry set ClassFormName = 'TTestModalWindow' where "
                                          "MenuEntryName = 'Параметры меню' returning 1"));
        form->FreeMenus();
        form->BuildMenus(nullptr);
    }
    void TearDown() override
    {
        DemoMainWindowTest::TearDown();
        qvtest::adminValue(QStringLiteral("update APP_MenuEntry set ClassFormName = 'TfmMenuParams' where "
                                          "MenuEntryName = 'Параметры меню' returning 1"));
    }
};

} // namespace

// The connection is lost under a statement run from the modal window: the program closes its windows and
// frees its menus, the window's entry among them, while the window's loop runs. The window ends and goes,
// the program asks to connect again ("Нет") and goes on; a new login brings the menu back.
TEST_F(ModalMenuWindow, ALostConnectionUnderTheWindowEndsItAndTheProgramGoesOn)
{
    const qvtest::Watchdog watchdog(60);
    const int pid = DemoValue(*form->MainConn, QStringLiteral("select pg_backend_pid()")).toInt();
    QPointer<QWidget> window;
    bool failed = false;
    qvtest::whenModalShown([&](QWidget *modal) {
        window = modal;
        ASSERT_TRUE(qvtest::endConnection(pid));
        try {
            DemoValue(*form->MainConn, QStringLiteral("select 1"));
        } catch (const std::exception &) {
            failed = true;
        }
    });
    boxes.texts.clear();
    QAction *entry = FindMenuEntry(form->menuBar()->actions(), QStringLiteral("Параметры меню"));
    ASSERT_NE(entry, nullptr);
    entry->trigger();
    for (int i = 0; i < 5; ++i) {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QApplication::processEvents();
    }
    EXPECT_TRUE(failed);
    EXPECT_TRUE(window.isNull()) << "the window stayed";
    EXPECT_FALSE(form->MainConn->connected());
    EXPECT_EQ(FindMenuEntry(form->menuBar()->actions(), QStringLiteral("Параметры меню")), nullptr);
    EXPECT_TRUE(boxes.texts.contains(QStringLiteral("Соединение с сервером базы данных потеряно. Подключиться снова?")))
        << boxes.texts.join(u'|').toStdString();

    LogInToDemo(*form);
    EXPECT_TRUE(form->MainConn->connected());
    EXPECT_NE(FindMenuEntry(form->menuBar()->actions(), QStringLiteral("Параметры меню")), nullptr);
}
