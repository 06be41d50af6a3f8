// The main window against the test database: start-up through the login form, the database menu and
// toolbar, opening windows from the menu, disconnecting, command time-outs and window layouts.

#include "shellfixture.h"

#include "platform/data/command.h"
#include "platform/data/dataerror.h"
#include "platform/data/query.h"
#include "platform/data/servererror.h"
#include "qel_common/basetypemodel/iconindexmap.h"
#include "qel_common/connect/tfmsqllogin.h"
#include "qel_common/sqleditor/tqelsqleditor.h"
#include "qel_common/ui/tfminputdlg.h"
#include "shell/builtinimages.h"
#include "shell/defaultconnection.h"
#include "shell/shelltexts.h"
#include "shell/tapplication.h"
#include "shell/tdatabasemenu.h"
#include "shell/tfmabout.h"
#include "shell/timagelist.h"
#include "shell/tmainactions.h"
#include "shell/tmenubutton.h"
#include "shell/tprogram.h"
#include "shell/tregistryinifile.h"
#include "shell/twindowlist.h"

#include "qvtest.h"

#include <QApplication>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QScrollBar>
#include <QToolBar>
#include <QTest>
#include <QTimer>
#include <QToolButton>

namespace {

QAction *link(QWidget *links, const QString &text)
{
    for (QAction *a : links->actions())
        if (a->text() == text)
            return a;
    return nullptr;
}

// The button of a menu path such as {"Тест: объекты", "Список"}.
TMenuButton *button(TMainForm &form, const QStringList &path)
{
    QWidget *links = form.menuBar();
    for (int i = 0; i < path.size(); ++i) {
        QAction *a = link(links, path[i]);
        if (a == nullptr)
            return nullptr;
        if (i + 1 == path.size())
            return TDatabaseMenu::ButtonOf(a);
        links = a->menu();
    }
    return nullptr;
}

bool samePicture(const QIcon &icon, const QPixmap &picture)
{
    return icon.pixmap(16, 16).toImage().convertToFormat(QImage::Format_ARGB32) ==
           picture.toImage().convertToFormat(QImage::Format_ARGB32);
}

QList<QMdiSubWindow *> windows(TMainForm &form)
{
    QList<QMdiSubWindow *> out;
    for (QMdiSubWindow *w : form.MdiArea->subWindowList(QMdiArea::CreationOrder))
        if (w->isVisible())
            out << w;
    return out;
}

} // namespace

TEST_F(ShellTest, StartUpBuildsTheMenuTreeInOrdinalOrderWithItsSubLevels)
{
    login();
    ASSERT_TRUE(form->MainConn->connected());

    EXPECT_EQ(texts(form->menuBar()->actions()),
              (QStringList{"&Подключение", "Неизвестное окно", "Тест: объекты", "Отчёты", "&Окно",
                           "Локальные настройки", "&?"}));
    QMenu *objects = link(form->menuBar(), QStringLiteral("Тест: объекты"))->menu();
    ASSERT_NE(objects, nullptr);
    EXPECT_EQ(texts(objects->actions()), (QStringList{"Диалог", "Список", "Скрытый", "Вложенное"}));
    QMenu *nested = link(objects, QStringLiteral("Вложенное"))->menu();
    ASSERT_NE(nested, nullptr);
    EXPECT_EQ(texts(nested->actions()), (QStringList{"Глубокий"}));

    // A class that is not registered is shown, disabled, and has no entry; the others have theirs.
    TMenuButton *unknown = button(*form, {"Неизвестное окно"});
    ASSERT_NE(unknown, nullptr);
    EXPECT_FALSE(unknown->isEnabled());
    EXPECT_FALSE(link(form->menuBar(), QStringLiteral("Неизвестное окно"))->isEnabled());
    EXPECT_EQ(unknown->MenuEntry(), nullptr);
    TMenuButton *list = button(*form, {"Тест: объекты", "Список"});
    ASSERT_NE(list, nullptr);
    ASSERT_NE(list->MenuEntry(), nullptr);
    EXPECT_EQ(list->MenuEntry()->IdMenuEntry, 1011);
    EXPECT_EQ(list->MenuEntry()->IdMenuParent, 1001);
    EXPECT_EQ(list->MenuEntry()->ClassFormParam, 7);
    EXPECT_EQ(list->MenuEntry()->BTforBrowse, 903);
    EXPECT_EQ(list->MenuEntry()->ExtFilter, QStringLiteral("x > 1"));
    EXPECT_EQ(list->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_1));
    EXPECT_EQ(button(*form, {"Отчёты"})->shortcut(), QKeySequence(Qt::Key_F1));
    EXPECT_TRUE(button(*form, {"Тест: объекты", "Диалог"})->shortcut().isEmpty());

    // Pictures: the icon library's readable pictures after the built-in ones; an unreadable or empty
    // picture costs only that picture, and its buttons show picture 37; submenus without one show none.
    EXPECT_EQ(form->Images->Count(), BuiltInImage::Count + 2);
    EXPECT_EQ(GetIconImageIndex(101), BuiltInImage::Count);
    EXPECT_EQ(GetIconImageIndex(102), BuiltInImage::Count + 1);
    EXPECT_EQ(GetIconImageIndex(103), -1);
    EXPECT_EQ(GetIconImageIndex(104), -1);
    EXPECT_TRUE(samePicture(list->icon(), form->Images->Pixmap(BuiltInImage::Count)));
    EXPECT_EQ(list->MenuEntry()->ImageIndex, BuiltInImage::Count);
    EXPECT_TRUE(samePicture(button(*form, {"Тест: объекты", "Диалог"})->icon(),
                            form->Images->Pixmap(BuiltInImage::MenuButton)));
    EXPECT_TRUE(samePicture(button(*form, {"Отчёты"})->icon(), form->Images->Pixmap(BuiltInImage::MenuButton)));
    EXPECT_TRUE(link(objects, QStringLiteral("Вложенное"))->icon().isNull());

    // The toolbar "Объекты": buttons with entries that are not hidden, in link order; the first button
    // copied from a submenu starts a group unless it is the toolbar's first.
    EXPECT_TRUE(form->bData->isVisibleTo(form.get()));
    EXPECT_TRUE(form->bData->updatesEnabled());
    EXPECT_TRUE(form->menuBar()->updatesEnabled());
    EXPECT_EQ(texts(form->bData->actions()), (QStringList{"Диалог", "Список", "|", "Глубокий", "Отчёты"}));

    // Caption, title and status.
    EXPECT_EQ(form->windowTitle(), QStringLiteral("Тестовое пространство"));
    EXPECT_EQ(TApplication::Title(), QStringLiteral("Quorvane - Тестовое пространство"));
    EXPECT_EQ(form->iDatabase->text(), QStringLiteral("Тестовая база"));
    EXPECT_EQ(form->iUser->text(), qvtest::database().user);
    EXPECT_TRUE(form->iUser->isVisibleTo(form.get()));
    EXPECT_EQ(DefaultConnection, form->MainConn);

    // The two auto-start entries are open, in menu order, before the login returned.
    const auto open = windows(*form);
    ASSERT_EQ(open.size(), 2);
    EXPECT_EQ(open[0]->windowTitle(), QStringLiteral("Список"));
    EXPECT_EQ(open[1]->windowTitle(), QStringLiteral("Глубокий"));
    auto *first = qobject_cast<TfmTestList *>(open[0]);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->LastClassFormParam, 7);
    EXPECT_EQ(first->LastBTforBrowse, 903);
    EXPECT_EQ(first->ExtFilter, QStringLiteral("x > 1"));
    EXPECT_EQ(first->MenuEntry, list->MenuEntry());
    EXPECT_EQ(form->iWindows->Count(), 2);
    EXPECT_EQ(form->iWindows->Caption(0), QStringLiteral("Список"));
    EXPECT_EQ(form->iWindows->Caption(1), QStringLiteral("Глубокий"));
}

TEST_F(ShellTest, AMenuEntryOpensItsWindowOnceAndShowsItAgain)
{
    login();
    TMenuButton *list = button(*form, {"Тест: объекты", "Список"});
    ASSERT_NE(list, nullptr);
    QPointer<QWidget> window = list->MenuEntry()->Form;
    ASSERT_FALSE(window.isNull());
    const auto before = windows(*form).size();

    list->trigger();
    EXPECT_EQ(list->MenuEntry()->Form, window);
    EXPECT_EQ(windows(*form).size(), before);
    EXPECT_EQ(qobject_cast<TfmTestList *>(window.data())->InitCalls, 1);

    auto *sub = qobject_cast<QMdiSubWindow *>(window.data());
    sub->showMinimized();
    ASSERT_TRUE(sub->isMinimized());
    list->trigger();
    EXPECT_FALSE(sub->isMinimized());
    EXPECT_EQ(form->MdiArea->activeSubWindow(), sub);

    // Closing frees the window, its entry forgets it, the window list loses its line; the next click
    // opens a new one.
    sub->close();
    flush();
    EXPECT_TRUE(window.isNull());
    EXPECT_EQ(list->MenuEntry()->Form, nullptr);
    EXPECT_EQ(form->iWindows->Count(), 1);
    EXPECT_EQ(form->iWindows->Caption(0), QStringLiteral("Глубокий"));
    list->trigger();
    EXPECT_NE(list->MenuEntry()->Form, nullptr);
    EXPECT_EQ(form->iWindows->Count(), 2);
}

TEST_F(ShellTest, ADialogClassEntryIsShownModallyAndFreedAfterwards)
{
    login();
    TMenuButton *dialog = button(*form, {"Тест: объекты", "Диалог"});
    ASSERT_NE(dialog, nullptr);
    const auto before = windows(*form).size();
    bool shown = false;
    qvtest::whenModalShown([&](QWidget *modal) {
        shown = qobject_cast<TfmTestDialog *>(modal) != nullptr;
        EXPECT_EQ(TfmTestDialog::Alive, 1);
        static_cast<QDialog *>(modal)->reject();
    });
    dialog->trigger();
    EXPECT_TRUE(shown);
    EXPECT_EQ(TfmTestDialog::Alive, 0);
    EXPECT_EQ(dialog->MenuEntry()->Form, nullptr);
    EXPECT_EQ(windows(*form).size(), before);
}

TEST_F(ShellTest, ChangingTheUserClosesEveryWindowAndClearsTheMenuBeforeTheLogin)
{
    login();
    ASSERT_EQ(windows(*form).size(), 2);
    QPointer<QWidget> first = windows(*form)[0];
    int windowsWhenAsked = -1;
    qvtest::whenModalShown([&](QWidget *modal) {
        windowsWhenAsked = int(windows(*form).size());
        qvtest::clickButton(modal, QStringLiteral("Отмена"));
    });
    form->Actions->aChangeUser->trigger();
    flush();

    EXPECT_EQ(windowsWhenAsked, 0);
    EXPECT_TRUE(first.isNull());
    EXPECT_TRUE(form->MdiArea->subWindowList().isEmpty());
    EXPECT_EQ(form->iWindows->Count(), 0);
    EXPECT_EQ(texts(form->menuBar()->actions()),
              (QStringList{"&Подключение", "&Окно", "Локальные настройки", "&?"}));
    EXPECT_TRUE(form->bData->actions().isEmpty());
    EXPECT_FALSE(form->bData->isVisibleTo(form.get()));
    EXPECT_EQ(form->iDatabase->text(), ShellText::NotConnected());
    EXPECT_EQ(form->iUser->text(), ShellText::NotConnected());
    EXPECT_TRUE(form->iUser->isVisibleTo(form.get()));
    EXPECT_EQ(form->windowTitle(), ShellText::DefaultCaption());
    EXPECT_EQ(TApplication::Title(), QStringLiteral("Quorvane - Система управления информационным пространством"));
    EXPECT_EQ(DefaultConnection, nullptr);
    EXPECT_EQ(form->Images->Count(), BuiltInImage::Count);
    EXPECT_EQ(GetIconMapCount(), 0);
    // A login cancelled before any attempt leaves the connection string empty: data sets that try to open
    // the connection are stopped silently.
    EXPECT_TRUE(form->MainConn->connectionString().isEmpty());
    qv::data::Query query;
    query.setConnection(form->MainConn);
    query.setSqlText(QStringLiteral("select 1"));
    EXPECT_THROW(query.open(), qv::data::SilentAbort);
    EXPECT_FALSE(form->MainConn->connected());
}

TEST_F(ShellTest, ConnectingAgainKeepsTheBuiltInPicturesAndLoadsTheIconsAfresh)
{
    login();
    const QImage database = form->Images->Pixmap(BuiltInImage::Database).toImage();
    const QImage icon = form->Images->Pixmap(GetIconImageIndex(102)).toImage();
    login();
    ASSERT_TRUE(form->MainConn->connected());
    EXPECT_EQ(form->Images->Count(), BuiltInImage::Count + 2);
    EXPECT_EQ(GetIconMapCount(), 2);
    EXPECT_EQ(form->Images->Pixmap(BuiltInImage::Database).toImage(), database);
    EXPECT_EQ(form->Images->Pixmap(GetIconImageIndex(102)).toImage(), icon);
    // The windows of the first session went with it; the auto-start ones opened again.
    flush();
    EXPECT_EQ(windows(*form).size(), 2);
}

TEST_F(ShellTest, ACommandTimeOutRollsBackTheOpenTransaction)
{
    login();
    // Every command gets the connection's time-out, whatever its own says.
    form->MainConn->setCommandTimeout(1);
    form->MainConn->beginTrans();
    form->MainConn->execute(QStringLiteral("insert into APP_MenuParams (ParamName, ParamValue) values ('timeout', 'x')"));
    qv::data::Command slow;
    slow.setConnection(form->MainConn);
    slow.setCommandTimeout(60);
    slow.setCommandText(QStringLiteral("select pg_sleep(5)"));
    try {
        slow.executeNoRecords();
        FAIL() << "the command did not time out";
    } catch (const qv::data::ServerError &e) {
        EXPECT_EQ(e.errorCode(), qv::data::ErrorCode::Timeout);
    }
    EXPECT_FALSE(form->MainConn->inTransaction());
    EXPECT_TRUE(form->MainConn->connected());
    EXPECT_EQ(AdminScalar(QStringLiteral("select count(*) from APP_MenuParams where ParamName = 'timeout'")).toInt(), 0);
    // Other failures leave an open transaction alone.
    form->MainConn->setCommandTimeout(30);
    form->MainConn->beginTrans();
    EXPECT_THROW(form->MainConn->execute(QStringLiteral("select * from no_such_table")), qv::data::ServerError);
    EXPECT_TRUE(form->MainConn->inTransaction());
    form->MainConn->rollbackTrans();
}

TEST_F(ShellTest, WindowLayoutsSurviveARestart)
{
    login();
    TMenuButton *reports = button(*form, {"Отчёты"});
    ASSERT_NE(reports, nullptr);
    reports->trigger();
    auto *window = qobject_cast<TfmMDIOwner *>(reports->MenuEntry()->Form.data());
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->GetLayoutKey(), QStringLiteral("Software\\Quorvane\\2.0\\Application\\Layout\\fmTestOther"));
    window->resize(520, 310);
    window->close();
    flush();

    restart();
    login();
    reports = button(*form, {"Отчёты"});
    ASSERT_NE(reports, nullptr);
    reports->trigger();
    window = qobject_cast<TfmMDIOwner *>(reports->MenuEntry()->Form.data());
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->size(), QSize(520, 310));

    // Closed while minimised: the layout stays as it was.
    window->showMinimized();
    window->close();
    flush();
    TRegistryIniFile ini(QStringLiteral("Software\\Quorvane\\2.0\\Application\\Layout\\fmTestOther"));
    EXPECT_EQ(ini.ReadInteger(QStringLiteral("Layout"), QStringLiteral("Width"), 0), 520);
    EXPECT_EQ(ini.ReadInteger(QStringLiteral("Layout"), QStringLiteral("Height"), 0), 310);
}

TEST_F(ShellTest, MaximisingFillsTheAreaInTheNormalStateAndThatSizeIsSaved)
{
    login();
    TMenuButton *reports = button(*form, {"Отчёты"});
    ASSERT_NE(reports, nullptr);
    reports->trigger();
    auto *window = qobject_cast<TfmMDIOwner *>(reports->MenuEntry()->Form.data());
    ASSERT_NE(window, nullptr);
    // Alone in the area, so that no other window brings scroll bars.
    for (QMdiSubWindow *other : form->MdiArea->subWindowList())
        if (other != window)
            other->close();
    flush();
    window->move(10, 10);
    QCoreApplication::processEvents();
    window->showMaximized();
    QCoreApplication::processEvents();
    EXPECT_FALSE(window->isMaximized());
    EXPECT_FALSE(form->MdiArea->horizontalScrollBar()->isVisible());
    const QRect area = form->MdiArea->viewport()->rect();
    EXPECT_EQ(window->geometry(), area);
    window->close();
    flush();
    TRegistryIniFile ini(QStringLiteral("Software\\Quorvane\\2.0\\Application\\Layout\\fmTestOther"));
    EXPECT_EQ(ini.ReadInteger(QStringLiteral("Layout"), QStringLiteral("Width"), 0), area.width());
    EXPECT_EQ(ini.ReadInteger(QStringLiteral("Layout"), QStringLiteral("Height"), 0), area.height());
}

TEST_F(ShellTest, ALoginCancelledAtStartLeavesTheMainWindowDisconnected)
{
    qvtest::whenModalShown([](QWidget *modal) { qvtest::clickButton(modal, QStringLiteral("Отмена")); });
    form->Reconnect();
    EXPECT_FALSE(form->MainConn->connected());
    EXPECT_TRUE(form->isVisible());
    EXPECT_EQ(form->iDatabase->text(), ShellText::NotConnected());
    EXPECT_EQ(form->iUser->text(), ShellText::NotConnected());
    EXPECT_EQ(texts(form->menuBar()->actions()),
              (QStringList{"&Подключение", "&Окно", "Локальные настройки", "&?"}));
}

TEST_F(ShellTest, TheConsoleKeysAskForTheCodeAndOpenTheCommandEditorOnTheMainConnection)
{
    JoinProgramParts(*form);
    EXPECT_FALSE(form->Actions->aWindow->isEnabled()) << "no console while disconnected";
    login();
    ASSERT_TRUE(form->MainConn->connected());
    EXPECT_TRUE(form->Actions->aWindow->isEnabled());

    const struct {
        const char *typed;
        bool opens;
    } cases[] = {{"MARGOLEX", true}, {"margolex", false}, {"Margolex", false}, {"", false}};
    for (const auto &c : cases) {
        form->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
        QString editorTitle;
        qv::data::Connection *editorConnection = nullptr;
        bool timeOutsShown = false;
        // Whatever modal window follows the prompt is recorded and closed, so that a console opened
        // for a wrong code fails the test instead of hanging it.
        QTimer watch;
        watch.setInterval(20);
        QObject::connect(&watch, &QTimer::timeout, [&] {
            QWidget *modal = QApplication::activeModalWidget();
            if (modal == nullptr || qobject_cast<TfmInputDlg *>(modal) != nullptr || !modal->isVisible())
                return;
            editorTitle = modal->windowTitle();
            if (auto *editor = modal->findChild<TQELSQLEditor *>()) {
                editorConnection = editor->GetConnection();
                timeOutsShown = editor->GetShowTimeOuts();
            }
            modal->close();
        });
        qvtest::whenModalShown([&](QWidget *modal) {
            auto *prompt = qobject_cast<TfmInputDlg *>(modal);
            ASSERT_NE(prompt, nullptr) << modal->metaObject()->className();
            EXPECT_EQ(prompt->windowTitle(), QString());
            EXPECT_EQ(prompt->EditPass->echoMode(), QLineEdit::Password);
            prompt->EditPass->setText(QString::fromUtf8(c.typed));
            watch.start();
            qvtest::clickButton(prompt, QStringLiteral("OK"));
        });
        QTest::keyClick(form.get(), Qt::Key_Up, Qt::ControlModifier | Qt::ShiftModifier | Qt::AltModifier);
        watch.stop();
        if (c.opens) {
            EXPECT_EQ(editorTitle, QStringLiteral("Редактирование команды")) << c.typed;
            EXPECT_EQ(editorConnection, form->MainConn) << c.typed;
            EXPECT_TRUE(timeOutsShown);
        } else {
            EXPECT_EQ(editorTitle, QString()) << c.typed;
        }
    }

    // After a disconnect the console cannot be reached.
    form->MainConn->close();
    EXPECT_FALSE(form->Actions->aWindow->isEnabled());
}

TEST(ProgramBlock, TheLoginRunsWhileTheSplashIsShownAndTheSplashGoesAfterIt)
{
    RegisterTestForms();
    StoreTestMenu();
    StoreTestConfig();
    BoxAnswers boxes{{}, mrYes};
    auto splashShown = [] {
        for (QWidget *w : QApplication::allWidgets())
            if (qobject_cast<TfmAbout *>(w) != nullptr && w->isVisible())
                return true;
        return false;
    };
    bool splashDuringLogin = false;
    QString titleDuringLogin;
    qvtest::whenModalShown([&](QWidget *modal) {
        splashDuringLogin = splashShown();
        titleDuringLogin = TApplication::Title();
        auto *login = qobject_cast<TfmSQLLogin *>(modal);
        ASSERT_NE(login, nullptr);
        login->edUser->setText(qvtest::database().user);
        login->edPassword->setText(qvtest::database().password);
        qvtest::clickButton(login, QStringLiteral("OK"));
    });
    TProgramObjects program = StartProgram();
    EXPECT_TRUE(splashDuringLogin);
    EXPECT_EQ(titleDuringLogin, ShellText::ApplicationTitle());
    EXPECT_FALSE(splashShown());
    ASSERT_NE(program.MainForm, nullptr);
    ASSERT_NE(program.DataModule, nullptr);
    EXPECT_EQ(MainForm, program.MainForm.get());
    EXPECT_EQ(dm, program.DataModule.get());
    EXPECT_TRUE(program.MainForm->MainConn->connected());
    // The auto-start windows are open once the login returned, before the user can act.
    EXPECT_EQ(windows(*program.MainForm).size(), 2);
    EXPECT_EQ(program.MainForm->windowTitle(), QStringLiteral("Тестовое пространство"));
}
