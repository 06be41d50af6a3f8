// The main window against the test database: start-up through the login form, the database menu and
// toolbar, opening windows from the menu, disconnecting, command time-outs and window layouts.

#include "shellfixture.h"

#include "platform/data/connection/command.h"
#include "platform/data/connection/dataerror.h"
#include "platform/data/datasets/field.h"
#include "platform/data/datasets/query.h"
#include "platform/data/connection/servererror.h"
#include "platform/registry/registry.h"
#include "qel_common/basetypemodel/iconindexmap.h"
#include "qel_common/connect/tfmsqllogin.h"
#include "qel_common/codeeditor/languages/tqelsqlsynedit.h"
#include "qel_common/sqleditor/tfmresultset.h"
#include "qel_common/sqleditor/tqelsqleditor.h"
#include "qel_common/sqleditor/tresultdataset.h"
#include "qel_common/ui/tfminputdlg.h"
#include "shell/ui/builtinimages.h"
#include "shell/datamodule/defaultconnection.h"
#include "shell/main/shelltexts.h"
#include "shell/main/tapplication.h"
#include "shell/datamodule/tdebuglog.h"
#include "shell/main/tdatabasemenu.h"
#include "shell/main/tfmabout.h"
#include "shell/ui/timagelist.h"
#include "shell/main/tmainactions.h"
#include "shell/main/tmenubutton.h"
#include "shell/main/tprogram.h"
#include "shell/ui/tregistryinifile.h"
#include "shell/main/twindowlist.h"

#include "qvtest.h"
#include "readonlyfolder.h"
#include "windowclick.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QProcess>
#include <QScopeGuard>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolBar>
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
        // Moves the search into the submenu of the link just found, so each element before the
        // last must name a link that opens a submenu.
        links = a->menu();
    }
    // Reached only for an empty path, since every non-empty path returns inside the loop.
    return nullptr;
}

// Renders the icon at 16×16 and converts both images to ARGB32 before comparing, so the same
// pixels stored in different image formats still compare equal. A picture of any other size never
// matches.
bool samePicture(const QIcon &icon, const QPixmap &picture)
{
    return icon.pixmap(16, 16).toImage().convertToFormat(QImage::Format_ARGB32) ==
           picture.toImage().convertToFormat(QImage::Format_ARGB32);
}

// Answers the next login form with the test database's login and notes that it came.
void answerNextLogin(bool &shown)
{
    // The handler runs when the next modal window appears and must find the login form there. It
    // captures `shown` by reference, so the caller's flag has to live until the modal comes. A
    // failed cast ends the handler at the assertion, before the flag is set or the form is
    // answered.
    qvtest::whenModalShown([&shown](QWidget *modal) {
        auto *loginForm = qobject_cast<TfmSQLLogin *>(modal);
        ASSERT_NE(loginForm, nullptr);
        shown = true;
        loginForm->edUser->setText(qvtest::database().user);
        loginForm->edPassword->setText(qvtest::database().password);
        // `shown` is set before the form is filled and confirmed, so a later failure of the login
        // still shows that the form came.
        qvtest::clickButton(loginForm, QStringLiteral("OK"));
    });
}

// Lists the MDI sub-windows that are visible, in creation order. Hidden sub-windows are left out,
// so a window that was closed but not yet removed is not counted. Creation order lets tests
// compare index 0 and 1 with the auto-start entries in menu order.
QList<QMdiSubWindow *> windows(TMainForm &form)
{
    QList<QMdiSubWindow *> out;
    for (QMdiSubWindow *w : form.MdiArea->subWindowList(QMdiArea::CreationOrder))
        if (w->isVisible())
            out << w;
    return out;
}

} // namespace

// Checks what one login builds: the menu tree and its buttons, the pictures, the toolbar, the
// captions and the status, and the auto-start windows.
TEST_F(ShellTest, StartUpBuildsTheMenuTreeInOrdinalOrderWithItsSubLevels)
{
    // login() is the fixture's helper for connecting to the test database.
    login();
    ASSERT_TRUE(form->MainConn->connected());

    // The database entries stand between the built-in "&Подключение" menu and the built-in
    // "&Окно", "Локальные настройки" and "&?" menus, in ordinal order.
    EXPECT_EQ(texts(form->menuBar()->actions()),
              (QStringList{"&Подключение", "Неизвестное окно", "Тест: объекты", "Отчёты", "&Окно",
                           "Локальные настройки", "&?"}));
    QMenu *objects = link(form->menuBar(), QStringLiteral("Тест: объекты"))->menu();
    ASSERT_NE(objects, nullptr);
    // "Скрытый" still has its menu link here; only the toolbar below leaves it out.
    EXPECT_EQ(texts(objects->actions()), (QStringList{"Диалог", "Список", "Скрытый", "Вложенное"}));
    QMenu *nested = link(objects, QStringLiteral("Вложенное"))->menu();
    ASSERT_NE(nested, nullptr);
    EXPECT_EQ(texts(nested->actions()), (QStringList{"Глубокий"}));

    // A class that is not registered is shown, enabled like the others, and has no entry; the others
    // have theirs.
    TMenuButton *unknown = button(*form, {"Неизвестное окно"});
    ASSERT_NE(unknown, nullptr);
    EXPECT_TRUE(unknown->isEnabled());
    EXPECT_TRUE(link(form->menuBar(), QStringLiteral("Неизвестное окно"))->isEnabled());
    // An unregistered class keeps a button that is enabled, but the button has no menu entry
    // behind it.
    EXPECT_EQ(unknown->MenuEntry(), nullptr);
    TMenuButton *list = button(*form, {"Тест: объекты", "Список"});
    ASSERT_NE(list, nullptr);
    ASSERT_NE(list->MenuEntry(), nullptr);
    EXPECT_EQ(list->MenuEntry()->IdMenuEntry, 1011);
    EXPECT_EQ(list->MenuEntry()->IdMenuParent, 1001);
    EXPECT_EQ(list->MenuEntry()->ClassFormParam, 7);
    EXPECT_EQ(list->MenuEntry()->BTforBrowse, 903);
    EXPECT_EQ(list->MenuEntry()->ExtFilter, QStringLiteral("x > 1"));
    // Shortcuts come from the menu data: Ctrl+1 for "Список" and F1 for "Отчёты". An entry with no
    // shortcut gets an empty key sequence.
    EXPECT_EQ(list->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_1));
    EXPECT_EQ(button(*form, {"Отчёты"})->shortcut(), QKeySequence(Qt::Key_F1));
    EXPECT_TRUE(button(*form, {"Тест: объекты", "Диалог"})->shortcut().isEmpty());

    // Pictures: the icon library's readable pictures after the built-in ones; an unreadable or empty
    // picture costs only that picture, and its buttons show picture 37; submenus without one show none.
    EXPECT_EQ(form->Images->Count(), BuiltInImage::Count + 2);
    // Readable icons get indices right after the built-in pictures, in id order: 101 gets Count
    // and 102 gets Count+1. Icons 103 and 104 could not be read or were empty, so they have no
    // index (-1) and add nothing to the count.
    EXPECT_EQ(GetIconImageIndex(101), BuiltInImage::Count);
    EXPECT_EQ(GetIconImageIndex(102), BuiltInImage::Count + 1);
    EXPECT_EQ(GetIconImageIndex(103), -1);
    EXPECT_EQ(GetIconImageIndex(104), -1);
    // The button's icon is the loaded picture, and the entry keeps that same index in ImageIndex.
    EXPECT_TRUE(samePicture(list->icon(), form->Images->Pixmap(BuiltInImage::Count)));
    EXPECT_EQ(list->MenuEntry()->ImageIndex, BuiltInImage::Count);
    // Entries whose icon was not loaded fall back to the built-in picture
    // BuiltInImage::MenuButton.
    EXPECT_TRUE(samePicture(button(*form, {"Тест: объекты", "Диалог"})->icon(),
                            form->Images->Pixmap(BuiltInImage::MenuButton)));
    EXPECT_TRUE(samePicture(button(*form, {"Отчёты"})->icon(), form->Images->Pixmap(BuiltInImage::MenuButton)));
    // A submenu link with no picture of its own gets a null icon rather than the fallback.
    EXPECT_TRUE(link(objects, QStringLiteral("Вложенное"))->icon().isNull());

    // The toolbar "Объекты": buttons with entries that are not hidden, in link order; the first button
    // copied from a submenu starts a group unless it is the toolbar's first.
    EXPECT_TRUE(form->bData->isVisibleTo(form.get()));
    // Updates must be enabled again on both bars once the menu is built; a bar left with updates
    // off would not repaint.
    EXPECT_TRUE(form->bData->updatesEnabled());
    EXPECT_TRUE(form->menuBar()->updatesEnabled());
    // "Скрытый" is missing because its entry is hidden, and "Неизвестное окно" because it has no
    // entry. The "|" marks the group break before "Глубокий", the first button copied from the
    // nested submenu.
    EXPECT_EQ(texts(form->bData->actions()), (QStringList{"Диалог", "Список", "|", "Глубокий", "Отчёты"}));

    // Caption, title and status.
    EXPECT_EQ(form->windowTitle(), QStringLiteral("Тестовое пространство"));
    // The form caption is the workspace name alone, while the application title puts the program
    // name in front of it.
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
    // The cast succeeds because the window object is the MDI sub-window itself.
    auto *first = qobject_cast<TfmTestList *>(open[0]);
    ASSERT_NE(first, nullptr);
    // The window opened at start-up received the entry's parameters and keeps a pointer to the
    // entry itself.
    EXPECT_EQ(first->LastClassFormParam, 7);
    EXPECT_EQ(first->LastBTforBrowse, 903);
    EXPECT_EQ(first->ExtFilter, QStringLiteral("x > 1"));
    EXPECT_EQ(first->MenuEntry, list->MenuEntry());
    // The window list follows the order in which the windows opened.
    EXPECT_EQ(form->iWindows->Count(), 2);
    EXPECT_EQ(form->iWindows->Caption(0), QStringLiteral("Список"));
    EXPECT_EQ(form->iWindows->Caption(1), QStringLiteral("Глубокий"));

    // A click on the entry of the class that is not registered does nothing.
    QAction *unknownLink = link(form->menuBar(), QStringLiteral("Неизвестное окно"));
    // The click goes through the menu bar's real geometry rather than through trigger(), so the
    // path of a mouse click is what gets tested. An empty rectangle would mean the link is not
    // laid out, and the click would hit nothing.
    const QRect place = form->menuBar()->actionGeometry(unknownLink);
    ASSERT_FALSE(place.isEmpty());
    QTest::mouseClick(form->menuBar(), Qt::LeftButton, {}, place.center());
    // Lets the click and anything it triggers run before the counts are taken.
    QApplication::processEvents();
    EXPECT_EQ(windows(*form).size(), 2);
    EXPECT_EQ(form->iWindows->Count(), 2);
    // No modal window is left open, so the click produced no error box either.
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

TEST_F(ShellTest, AMenuEntryOpensItsWindowOnceAndShowsItAgain)
{
    login();
    TMenuButton *list = button(*form, {"Тест: объекты", "Список"});
    ASSERT_NE(list, nullptr);
    // A QPointer lets the test see when the window object is deleted.
    QPointer<QWidget> window = list->MenuEntry()->Form;
    ASSERT_FALSE(window.isNull());
    const auto before = windows(*form).size();

    // Triggering an entry whose window exists reuses that window. Form stays the same, no window
    // is added, and InitCalls stays at 1, the call from the auto-start opening.
    list->trigger();
    EXPECT_EQ(list->MenuEntry()->Form, window);
    EXPECT_EQ(windows(*form).size(), before);
    EXPECT_EQ(qobject_cast<TfmTestList *>(window.data())->InitCalls, 1);

    auto *sub = qobject_cast<QMdiSubWindow *>(window.data());
    // A second trigger restores a minimised window and makes it the active sub-window.
    sub->showMinimized();
    ASSERT_TRUE(sub->isMinimized());
    list->trigger();
    EXPECT_FALSE(sub->isMinimized());
    EXPECT_EQ(form->MdiArea->activeSubWindow(), sub);

    // Closing frees the window, its entry forgets it, the window list loses its line; the next click
    // opens a new one.
    sub->close();
    // flush() lets the close finish before the pointer, the entry and the list are checked.
    flush();
    EXPECT_TRUE(window.isNull());
    EXPECT_EQ(list->MenuEntry()->Form, nullptr);
    EXPECT_EQ(form->iWindows->Count(), 1);
    // The line left belongs to the other auto-start window.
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
    // The handler runs inside the modal loop of trigger(). Alive counts the live TfmTestDialog
    // objects, so 1 there and 0 after trigger returns shows the dialog was freed before trigger
    // returned.
    qvtest::whenModalShown([&](QWidget *modal) {
        shown = qobject_cast<TfmTestDialog *>(modal) != nullptr;
        EXPECT_EQ(TfmTestDialog::Alive, 1);
        static_cast<QDialog *>(modal)->reject();
    });
    dialog->trigger();
    EXPECT_TRUE(shown);
    EXPECT_EQ(TfmTestDialog::Alive, 0);
    // A modally shown entry does not keep its window in Form afterwards.
    EXPECT_EQ(dialog->MenuEntry()->Form, nullptr);
    EXPECT_EQ(windows(*form).size(), before);
}

TEST_F(ShellTest, ChangingTheUserClosesEveryWindowAndClearsTheMenuBeforeTheLogin)
{
    login();
    ASSERT_EQ(windows(*form).size(), 2);
    QPointer<QWidget> first = windows(*form)[0];
    int windowsWhenAsked = -1;
    // The login form that follows the change of user is cancelled. Its window count is taken at
    // that moment, so 0 proves every window closed before the login was asked for.
    qvtest::whenModalShown([&](QWidget *modal) {
        windowsWhenAsked = int(windows(*form).size());
        qvtest::clickButton(modal, QStringLiteral("Отмена"));
    });
    form->Actions->aChangeUser->trigger();
    flush();

    EXPECT_EQ(windowsWhenAsked, 0);
    // The pointer is null, so the window was deleted and not only hidden. subWindowList() also
    // counts hidden windows, so its being empty means none is kept.
    EXPECT_TRUE(first.isNull());
    EXPECT_TRUE(form->MdiArea->subWindowList().isEmpty());
    EXPECT_EQ(form->iWindows->Count(), 0);
    // Only the built-in menus remain, and the toolbar is emptied and hidden.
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
    // A new query on the disconnected main connection throws SilentAbort instead of opening. The
    // connection stays closed afterwards.
    qv::data::Query query;
    query.setConnection(form->MainConn);
    query.setSqlText(QStringLiteral("select 1"));
    EXPECT_THROW(query.open(), qv::data::SilentAbort);
    EXPECT_FALSE(form->MainConn->connected());
}

TEST_F(ShellTest, ConnectingAgainKeepsTheBuiltInPicturesAndLoadsTheIconsAfresh)
{
    login();
    // Pictures are compared as QImage, pixel by pixel, across the second login.
    const QImage database = form->Images->Pixmap(BuiltInImage::Database).toImage();
    const QImage icon = form->Images->Pixmap(GetIconImageIndex(102)).toImage();
    // A second login on a form that is already connected reloads the icons. The counts stay at
    // Count+2 and 2, so nothing is added twice.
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
    // The command's own 60 seconds is overridden by the connection's 1 second, so sleeping 5
    // seconds must fail with the Timeout code.
    slow.setCommandTimeout(60);
    slow.setCommandText(QStringLiteral("select pg_sleep(5)"));
    try {
        slow.executeNoRecords();
        FAIL() << "the command did not time out";
    } catch (const qv::data::ServerError &e) {
        EXPECT_EQ(e.errorCode(), qv::data::ErrorCode::Timeout);
    }
    // After the time-out the transaction is gone but the connection stays open, and the inserted
    // row does not exist: it was rolled back.
    EXPECT_FALSE(form->MainConn->inTransaction());
    EXPECT_TRUE(form->MainConn->connected());
    EXPECT_EQ(AdminScalar(QStringLiteral("select count(*) from APP_MenuParams where ParamName = 'timeout'")).toInt(), 0);
    // Other failures leave an open transaction alone.
    form->MainConn->setCommandTimeout(30);
    form->MainConn->beginTrans();
    // A failure other than a time-out leaves the transaction open.
    EXPECT_THROW(form->MainConn->execute(QStringLiteral("select * from no_such_table")), qv::data::ServerError);
    EXPECT_TRUE(form->MainConn->inTransaction());
    // Rolled back here so that nothing written in this test remains for others.
    form->MainConn->rollbackTrans();
}

TEST_F(ShellTest, ALostServerConnectionDisconnectsTheMainWindowAndOffersToConnectAgain)
{
    login();
    qv::data::Command who;
    who.setConnection(form->MainConn);
    who.setCommandText(QStringLiteral("select pg_backend_pid()"));
    // Asks for the server process that serves the main connection, so that exactly this session
    // can be ended from outside. The same command is reused after the reconnect.
    const int backend = who.open().valueAt(0, 0).toInt();
    form->MainConn->beginTrans();
    form->MainConn->execute(QStringLiteral("insert into APP_MenuParams (ParamName, ParamValue) values ('lost', 'x')"));
    // The server ends the session, as a restart of the server does.
    AdminExec(QStringLiteral("select pg_terminate_backend(%1)").arg(backend));

    // The next question box will be answered "No", so this time the offer to reconnect is
    // declined.
    boxes.answer({mrNo});
    // The statement after the session ended fails. By the time the error reaches the caller, the
    // form is already disconnected: status, menus and DefaultConnection are reset before any
    // flush.
    EXPECT_THROW(form->MainConn->execute(QStringLiteral("select 1")), qv::data::ServerError);
    EXPECT_FALSE(form->MainConn->connected());
    EXPECT_EQ(form->iDatabase->text(), ShellText::NotConnected());
    EXPECT_EQ(form->iUser->text(), ShellText::NotConnected());
    EXPECT_EQ(texts(form->menuBar()->actions()),
              (QStringList{"&Подключение", "&Окно", "Локальные настройки", "&?"}));
    EXPECT_EQ(DefaultConnection, nullptr);
    // The question about reconnecting is checked only after flush(), once pending events have run.
    flush();
    ASSERT_FALSE(boxes.texts.isEmpty());
    EXPECT_EQ(boxes.texts.last(), QStringLiteral("Соединение с сервером базы данных потеряно. Подключиться снова?"));
    EXPECT_EQ(boxes.kinds.last(), MessageBoxKind::YesNo);
    EXPECT_FALSE(form->MainConn->connected());
    // Nothing half-written remains.
    EXPECT_EQ(AdminScalar(QStringLiteral("select count(*) from APP_MenuParams where ParamName = 'lost'")).toInt(), 0);

    // Lost once more, and this time the offer is taken: the login form comes and the connection works.
    login();
    ASSERT_TRUE(form->MainConn->connected());
    const int second = who.open().valueAt(0, 0).toInt();
    AdminExec(QStringLiteral("select pg_terminate_backend(%1)").arg(second));
    EXPECT_THROW(form->MainConn->execute(QStringLiteral("select 1")), qv::data::ServerError);
    // "Yes" is prepared and the login handler registered before flush(), because both the question
    // and the login form come while events are processed.
    boxes.answer({mrYes});
    bool loginShown = false;
    answerNextLogin(loginShown);
    flush();
    EXPECT_TRUE(loginShown);
    ASSERT_TRUE(form->MainConn->connected());
    EXPECT_NE(form->iDatabase->text(), ShellText::NotConnected());
    // A different server process id shows that the reconnect opened a new session.
    EXPECT_NE(who.open().valueAt(0, 0).toInt(), second);
}

// Stops and starts the test database server itself, so it is run by hand only (the other test programs
// share the server): --gtest_also_run_disabled_tests --gtest_filter='*StoppedAndRestarted*'.
TEST_F(ShellTest, DISABLED_AStoppedAndRestartedServerLeavesTheMainWindowDisconnectedAndTheReconnectWorks)
{
    login();
    ASSERT_TRUE(form->MainConn->connected());
    // Runs the scripts folder's db command with the given verb, waiting up to two minutes. A
    // non-zero exit prints the command's error output.
    auto db = [](const QString &verb) {
        QProcess p;
        p.start(QStringLiteral(QV_SCRIPTS_DIR "/db"), {verb});
        EXPECT_TRUE(p.waitForFinished(120000));
        EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    };
    db(QStringLiteral("stop"));
    db(QStringLiteral("start"));
    // "Yes" is set before the failing statement, so the question that follows leads to a login.
    boxes.answer({mrYes});
    EXPECT_THROW(form->MainConn->execute(QStringLiteral("select 1")), qv::data::ServerError);
    EXPECT_FALSE(form->MainConn->connected());
    EXPECT_EQ(form->iDatabase->text(), ShellText::NotConnected());
    EXPECT_EQ(texts(form->menuBar()->actions()),
              (QStringList{"&Подключение", "&Окно", "Локальные настройки", "&?"}));
    bool loginShown = false;
    answerNextLogin(loginShown);
    flush();
    EXPECT_EQ(boxes.texts.last(), QStringLiteral("Соединение с сервером базы данных потеряно. Подключиться снова?"));
    EXPECT_TRUE(loginShown);
    ASSERT_TRUE(form->MainConn->connected());
    EXPECT_EQ(form->MainConn->execute(QStringLiteral("select 1")), 1);
}

TEST_F(ShellTest, TheDebugSwitchLogsTheStatementsOfALoginAndTheirErrorsWithoutPasswords)
{
    // The DEBUG switch is put on the command line, and the log object is dropped so that it is
    // created anew under the switch. The old log file is deleted so that text from earlier runs
    // cannot satisfy the checks.
    data->CommandLine = [] { return QStringList{QStringLiteral("qvclient"), QStringLiteral("DEBUG")}; };
    data->DebugLog.reset();
    QFile::remove(QDir(Tdm::DebugFolder()).filePath(QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName() +
                                                   QStringLiteral(".log")));
    login();
    ASSERT_TRUE(form->MainConn->connected());
    // The failing statement carries a password literal, which the log must show masked next to the
    // error.
    EXPECT_THROW(form->MainConn->execute(QStringLiteral("alter role qv_no_such_role password 'Sekret-77'")),
                 qv::data::ServerError);
    ASSERT_NE(data->DebugLog, nullptr);
    QFile file(data->DebugLog->FileName());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QString log = QString::fromUtf8(file.readAll());
    // The statements of the login: the menu and the icons read after the connect.
    EXPECT_TRUE(log.contains(QStringLiteral("vw_APP_MenuEntry"))) << log.left(2000).toStdString();
    EXPECT_TRUE(log.contains(QStringLiteral("vw_APP_Icons")));
    EXPECT_TRUE(log.contains(QStringLiteral("SQL\t")));
    // The failed statement and its error, with the password masked.
    EXPECT_TRUE(log.contains(QStringLiteral("alter role qv_no_such_role password ***")));
    EXPECT_TRUE(log.contains(QStringLiteral("SQL error\t")));
    // Neither the literal nor the test database's own password may appear anywhere in the log,
    // login statements included.
    EXPECT_FALSE(log.contains(QStringLiteral("Sekret-77")));
    EXPECT_FALSE(log.contains(qvtest::database().password));
    // Restores the command line so that later tests in the same process run without the switch.
    data->CommandLine = nullptr;
}

TEST(DebugLog, PasswordsAreMaskedWhereverTheyStand)
{
    // Each case pairs an input with its expected masking. Connection-string values run up to the
    // next ';' and may hold spaces. A quoted value is masked whole even when it holds a ';'. A SQL
    // password literal is masked including its doubled quote. The keyword matches in any case, a
    // later quoted literal stays, and the word "passwords" alone masks nothing.
    const struct {
        const char *text;
        const char *masked;
    } cases[] = {
        {"Provider=PostgreSQL;User ID=a;Password=x y;Data Source=h", "Provider=PostgreSQL;User ID=a;Password=***;Data Source=h"},
        {"DRIVER={x};PWD=\"a;b\";UID=u", "DRIVER={x};PWD=***;UID=u"},
        {"create role r login password 'it''s'", "create role r login password ***"},
        {"ALTER USER u PASSWORD 'p' VALID UNTIL 'x'", "ALTER USER u PASSWORD *** VALID UNTIL 'x'"},
        {"select passwords from t", "select passwords from t"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(TDebugLog::MaskSecrets(QString::fromUtf8(c.text)), QString::fromUtf8(c.masked)) << c.text;
}

TEST_F(ShellTest, TheProgramEndsWhenTheMainWindowClosesWhileAnotherWindowIsOpen)
{
    // A second visible top-level window would normally keep Qt's event loop running after the main
    // window closes. EndWithMainWindow has to make exec() return anyway.
    QWidget other;
    other.setWindowTitle(QStringLiteral("Другое окно"));
    other.show();
    EndWithMainWindow(*form);
    // The close is queued so that it happens inside exec().
    QTimer::singleShot(0, form.get(), [this] { form->close(); });
    bool timedOut = false;
    QTimer failsafe;
    failsafe.setSingleShot(true);
    // After 10 seconds the loop is ended with code 1, so a hang shows up as a failure instead of
    // blocking the run.
    QObject::connect(&failsafe, &QTimer::timeout, [&] {
        timedOut = true;
        QCoreApplication::exit(1);
    });
    failsafe.start(10000);
    EXPECT_EQ(QApplication::exec(), 0);
    failsafe.stop();
    EXPECT_FALSE(timedOut);
    EXPECT_TRUE(other.isVisible());
    EXPECT_FALSE(form->isVisible());
}

TEST_F(ShellTest, AWindowOfTheBaseFormIsAnMdiChildFromItsCreation)
{
    // A window made without a parent is already in the main form's MDI area before it is shown.
    QPointer<TfmTestOther> window = new TfmTestOther;
    EXPECT_EQ(window->mdiArea(), form->MdiArea);
    EXPECT_TRUE(form->MdiArea->subWindowList().contains(window.data()));
    window->show();
    // A sub-window's parent is the area's viewport, so its grandparent is the area.
    EXPECT_EQ(window->parentWidget()->parentWidget(), form->MdiArea);
    // A window opened in code rather than from the menu has no menu entry.
    EXPECT_EQ(window->MenuEntry, nullptr);
    window->close();
    flush();
    EXPECT_TRUE(window.isNull());
    EXPECT_FALSE(form->MdiArea->subWindowList().contains(window.data()));
}

TEST_F(ShellTest, TheApplicationTitleReachesTheErrorBoxAndNoWindowTitle)
{
    // The application title is no display name: the window system would append that to every title.
    const QString displayName = QGuiApplication::applicationDisplayName();
    login();
    EXPECT_EQ(TApplication::Title(), QStringLiteral("Quorvane - Тестовое пространство"));
    EXPECT_EQ(QGuiApplication::applicationDisplayName(), displayName);
    EXPECT_EQ(form->windowTitle(), QStringLiteral("Тестовое пространство"));
    // Closing the connection brings back the general application title, while the display name is
    // never touched.
    form->MainConn->close();
    EXPECT_EQ(TApplication::Title(), QStringLiteral("Quorvane - Система управления информационным пространством"));
    EXPECT_EQ(QGuiApplication::applicationDisplayName(), displayName);
    // Without a main window the error box takes the application title as its caption.
    TApplication::SetTitle(ShellText::ApplicationTitle());
    // With the data module and the form both gone, the error box takes the title just set as its
    // caption.
    data.reset();
    form.reset();
    flush();
    EXPECT_EQ(DefaultMessageCaption(MessageBoxKind::Error), ShellText::ApplicationTitle());
}

TEST_F(ShellTest, WindowLayoutsSurviveARestart)
{
    login();
    TMenuButton *reports = button(*form, {"Отчёты"});
    ASSERT_NE(reports, nullptr);
    reports->trigger();
    auto *window = qobject_cast<TfmMDIOwner *>(reports->MenuEntry()->Form.data());
    ASSERT_NE(window, nullptr);
    // The layout key ends in the window's form name, here fmTestOther.
    EXPECT_EQ(window->GetLayoutKey(), QStringLiteral("Software\\Quorvane\\2.0\\Application\\Layout\\fmTestOther"));
    // The size is stored when the window closes. restart() rebuilds the program, and the window
    // opened again after the next login must come back at 520×310.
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
    // The settings are read directly; the default of 0 makes a missing key fail. The values stay
    // at 520 and 310, so closing while minimised wrote nothing.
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
    // The window is moved off the corner first, so reaching the viewport rectangle shows that the
    // maximise really moved it.
    window->move(10, 10);
    QCoreApplication::processEvents();
    window->showMaximized();
    QCoreApplication::processEvents();
    // The window stays in the normal state but covers the whole viewport without bringing a
    // horizontal scroll bar.
    EXPECT_FALSE(window->isMaximized());
    EXPECT_FALSE(form->MdiArea->horizontalScrollBar()->isVisible());
    const QRect area = form->MdiArea->viewport()->rect();
    EXPECT_EQ(window->geometry(), area);
    window->close();
    flush();
    TRegistryIniFile ini(QStringLiteral("Software\\Quorvane\\2.0\\Application\\Layout\\fmTestOther"));
    // The size saved on close is the size of the viewport rectangle.
    EXPECT_EQ(ini.ReadInteger(QStringLiteral("Layout"), QStringLiteral("Width"), 0), area.width());
    EXPECT_EQ(ini.ReadInteger(QStringLiteral("Layout"), QStringLiteral("Height"), 0), area.height());
}

TEST_F(ShellTest, ALoginCancelledAtStartLeavesTheMainWindowDisconnected)
{
    qvtest::whenModalShown([](QWidget *modal) { qvtest::clickButton(modal, QStringLiteral("Отмена")); });
    // Reconnect() is called without login(), and the login form is cancelled. The form stays
    // visible with "not connected" shown and only the built-in menus.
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
        ASSERT_TRUE(QTest::qWaitForWindowActive(form.get(), qvtest::HangLimitMs));
        QString editorTitle;
        qv::data::Connection *editorConnection = nullptr;
        bool timeOutsShown = false;
        // Whatever modal window follows the prompt is recorded and closed, so that a console opened
        // for a wrong code fails the test instead of hanging it.
        QTimer watch;
        watch.setInterval(20);
        QObject::connect(&watch, &QTimer::timeout, [&] {
            QWidget *modal = QApplication::activeModalWidget();
            // The prompt itself and windows that are not visible are skipped. Anything else gets
            // its title noted, and the editor's connection and time-out flag if it has an editor,
            // before it is closed.
            if (modal == nullptr || qobject_cast<TfmInputDlg *>(modal) != nullptr || !modal->isVisible())
                return;
            editorTitle = modal->windowTitle();
            if (auto *editor = modal->findChild<TQELSQLEditor *>()) {
                editorConnection = editor->GetConnection();
                timeOutsShown = editor->GetShowTimeOuts();
            }
            modal->close();
        });
        // The watcher starts before OK is clicked, so it is already running when a modal editor
        // starts its own loop.
        qvtest::whenModalShown([&](QWidget *modal) {
            auto *prompt = qobject_cast<TfmInputDlg *>(modal);
            ASSERT_NE(prompt, nullptr) << modal->metaObject()->className();
            EXPECT_EQ(prompt->windowTitle(), QStringLiteral("Код доступа"));
            EXPECT_EQ(prompt->EditPass->echoMode(), QLineEdit::Password);
            prompt->EditPass->setText(QString::fromUtf8(c.typed));
            watch.start();
            qvtest::clickButton(prompt, QStringLiteral("OK"));
        });
        // Ctrl+Shift+Alt+Up is the console's key. keyClick returns only after the modal loops it
        // started have ended, so the watcher is stopped afterwards.
        QTest::keyClick(form.get(), Qt::Key_Up, Qt::ControlModifier | Qt::ShiftModifier | Qt::AltModifier);
        watch.stop();
        if (c.opens) {
            EXPECT_EQ(editorTitle, QStringLiteral("Редактирование команды")) << c.typed;
            EXPECT_EQ(editorConnection, form->MainConn) << c.typed;
            EXPECT_TRUE(timeOutsShown);
        } else {
            // For a wrong code no modal window followed the prompt, so no title was noted.
            EXPECT_EQ(editorTitle, QString()) << c.typed;
        }
    }

    // After a disconnect the console cannot be reached.
    form->MainConn->close();
    EXPECT_FALSE(form->Actions->aWindow->isEnabled());
}

TEST_F(ShellTest, TheConsoleRunsTheStatementByItsToolButtonAndClosesOnEscape)
{
    JoinProgramParts(*form);
    login();
    ASSERT_TRUE(form->MainConn->connected());
    form->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(form.get(), qvtest::HangLimitMs));

    QStringList firstValues;
    bool closedByEscape = false;
    qvtest::whenModalShown([&](QWidget *prompt) {
        auto *input = qobject_cast<TfmInputDlg *>(prompt);
        ASSERT_NE(input, nullptr);
        input->EditPass->setText(QStringLiteral("MARGOLEX"));
        // The console's handler is registered inside the prompt's handler, before OK is clicked,
        // so that it catches the console that follows.
        qvtest::whenModalShown([&](QWidget *console) {
            auto *sql = console->findChild<TQELSQLEditor *>();
            ASSERT_NE(sql, nullptr);
            // The run button is the toolbar widget of aExec and is clicked the way a mouse would
            // click it.
            auto *run = qobject_cast<QToolButton *>(sql->tbExec->widgetForAction(sql->aExec));
            // Each run by the button, one after the other, shows its own statement's rows, however the
            // text before was replaced: deleted first, or typed over the whole text selected by Ctrl+A.
            for (const char *value : {"7", "8", "9"}) {
                sql->edSQL->Editor->setFocus();
                QTest::keyClick(sql->edSQL->Editor, Qt::Key_A, Qt::ControlModifier);
                // Only the first run deletes the selection before typing; the runs for 8 and 9
                // type over the text selected with Ctrl+A.
                if (value[0] == '7')
                    QTest::keyClick(sql->edSQL->Editor, Qt::Key_Delete);
                QTest::keyClicks(sql->edSQL->Editor, QStringLiteral("select %1 as x").arg(QLatin1String(value)));
                ASSERT_NE(run, nullptr);
                ASSERT_TRUE(run->isEnabled()) << value;
                QTest::mouseClick(run, Qt::LeftButton);
                QTRY_VERIFY_WITH_TIMEOUT(!sql->Running(), 5000);
                TfmResultSet *page = sql->ResultPage(0);
                firstValues << (page != nullptr && page->DataSet->active() ? page->DataSet->fieldByName(u"x")->asString()
                                                                           : QString());
            }
            qvtest::saveScreenshot(console, QStringLiteral("sqlconsole-toolbutton-run"));
            // Escape where the user types closes the window.
            sql->edSQL->Editor->setFocus();
            QTest::keyClick(sql->edSQL->Editor, Qt::Key_Escape);
            closedByEscape = !console->isVisible();
            // The console is rejected if Escape left it open, so that the test cannot hang.
            if (console->isVisible())
                static_cast<QDialog *>(console)->reject();
        });
        qvtest::clickButton(prompt, QStringLiteral("OK"));
    });
    QTest::keyClick(form.get(), Qt::Key_Up, Qt::ControlModifier | Qt::ShiftModifier | Qt::AltModifier);
    EXPECT_EQ(firstValues, (QStringList{"7", "8", "9"}));
    EXPECT_TRUE(closedByEscape);
}

// While the console waits for a long statement, a click on "Прервать выполнение" reaches the button when
// it comes as the window system delivers it (to the window first): the server cancels the statement and
// the log says that the user stopped it.
TEST_F(ShellTest, TheConsolesCancelButtonStopsALongStatementWhenClicked)
{
    JoinProgramParts(*form);
    login();
    ASSERT_TRUE(form->MainConn->connected());
    form->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(form.get(), qvtest::HangLimitMs));

    bool sawRunning = false;
    qint64 took = -1;
    QStringList log;
    qvtest::whenModalShown([&](QWidget *prompt) {
        auto *input = qobject_cast<TfmInputDlg *>(prompt);
        ASSERT_NE(input, nullptr);
        input->EditPass->setText(QStringLiteral("MARGOLEX"));
        qvtest::whenModalShown([&](QWidget *console) {
            auto *sql = console->findChild<TQELSQLEditor *>();
            ASSERT_NE(sql, nullptr);
            sql->edSQL->Editor->setFocus();
            QTest::keyClicks(sql->edSQL->Editor, QStringLiteral("select pg_sleep(600)"));
            // The click comes once the server runs the statement.
            QTimer click;
            click.setInterval(100);
            // The server's activity view is polled every 100 ms until it shows the long statement.
            // The click happens only then, while the console still reports that it is running.
            QObject::connect(&click, &QTimer::timeout, [&] {
                qv::data::Query active;
                active.setConnection(form->MainConn);
                active.setSqlText(QStringLiteral("select count(*) from pg_stat_activity where state = 'active' "
                                                 "and query like 'select pg_sleep(600)%'"));
                active.open();
                if (active.fields().at(0)->asInteger() == 0)
                    return;
                click.stop();
                sawRunning = sql->Running();
                // The click is delivered through the window, as the window system would deliver
                // it, not straight to the button.
                qvtest::clickThroughWindow(sql->tbExec->widgetForAction(sql->aCancelRun));
            });
            click.start();
            // A click that never arrives would leave the statement to its time-out: ended here instead.
            QTimer::singleShot(20000, sql, [sql] {
                if (sql->Running())
                    sql->aCancelRun->trigger();
            });
            QElapsedTimer clock;
            clock.start();
            // Starts the statement with the run button, then waits up to 30 s for the run to end.
            QTest::mouseClick(sql->tbExec->widgetForAction(sql->aExec), Qt::LeftButton);
            QTRY_VERIFY_WITH_TIMEOUT(!sql->Running(), 30000);
            took = clock.elapsed();
            log = sql->MessageLines();
            qvtest::saveScreenshot(console, QStringLiteral("sqlconsole-cancelled"));
            static_cast<QDialog *>(console)->reject();
        });
        qvtest::clickButton(prompt, QStringLiteral("OK"));
    });
    QTest::keyClick(form.get(), Qt::Key_Up, Qt::ControlModifier | Qt::ShiftModifier | Qt::AltModifier);
    EXPECT_TRUE(sawRunning);
    EXPECT_GE(took, 0);
    // Taking under 15 s shows that the click ended the statement, not the 20 s fallback or the 600
    // s sleep.
    EXPECT_LT(took, 15000);
    EXPECT_FALSE(log.isEmpty());
    // The last log line must be the message that the user interrupted the run, and the log must
    // also carry the server's SQL State line.
    EXPECT_EQ(log.value(log.size() - 1), QStringLiteral("Выполнение прервано пользователем"))
        << log.join(u'\n').toStdString();
    EXPECT_TRUE(log.join(u'\n').contains(QStringLiteral("SQL State: 57014"))) << log.join(u'\n').toStdString();
    qv::data::Query active;
    active.setConnection(form->MainConn);
    active.setSqlText(QStringLiteral(
        "select count(*) from pg_stat_activity where state = 'active' and query like 'select pg_sleep(600)%'"));
    active.open();
    // No such statement is still active on the server.
    EXPECT_EQ(active.fields().at(0)->asInteger(), 0);
}

TEST(ProgramBlock, TheLoginRunsWhileTheSplashIsShownAndTheSplashGoesAfterIt)
{
    // This test has no fixture, so it registers the test forms and stores the menu and the
    // configuration itself.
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
    // At the login form the handler notes whether a TfmAbout window is visible and what the
    // application title is at that point.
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
    // The splash is gone once StartProgram returns.
    EXPECT_FALSE(splashShown());
    ASSERT_NE(program.MainForm, nullptr);
    ASSERT_NE(program.DataModule, nullptr);
    // The globals MainForm and dm point at the objects that the returned program holds.
    EXPECT_EQ(MainForm, program.MainForm.get());
    EXPECT_EQ(dm, program.DataModule.get());
    EXPECT_TRUE(program.MainForm->MainConn->connected());
    // The auto-start windows are open once the login returned, before the user can act.
    EXPECT_EQ(windows(*program.MainForm).size(), 2);
    EXPECT_EQ(program.MainForm->windowTitle(), QStringLiteral("Тестовое пространство"));
}

TEST(ProgramBlock, ABadSettingsFileIsNamedAtStartAndLeftAsItWas)
{
    RegisterTestForms();
    QTemporaryDir dir;
    const QByteArray previous = qgetenv("QV_REGISTRY_FILE");
    // The destructor puts the registry variable back however the test ends, assertion returns
    // included.
    struct Restore {
        QByteArray value;
        ~Restore() { qputenv("QV_REGISTRY_FILE", value); }
    } restore{previous};

    // A count that would make the program read two thousand million configurations: written by the
    // program itself, so that the file parses.
    const QString hugeCount = dir.filePath(QStringLiteral("huge.ini"));
    qputenv("QV_REGISTRY_FILE", hugeCount.toLocal8Bit());
    {
        qv::Registry r;
        r.openKey(QStringLiteral("\\Software\\Quorvane\\2.0\\Connection"), true);
        r.writeString(QStringLiteral("ConfigCount"), QStringLiteral("2000000000"));
        r.openKey(QStringLiteral("\\Software\\Quorvane\\2.0\\Connection\\Configs\\Config0"), true);
        r.writeString(QStringLiteral("ConfName"), QStringLiteral("Первая"));
    }
    // The bytes follow a fixed formula, so every run writes the same file.
    QByteArray random(2048, '\0');
    for (int i = 0; i < random.size(); ++i)
        random[i] = char((i * 7919 + 13) % 251);
    const struct {
        const char *name;
        QString file;
        QByteArray text;  // written by the test unless empty
        QStringList messageHas;
    } cases[] = {
        {"huge count", hugeCount, QByteArray(), {hugeCount, QStringLiteral("ConfigCount = 2000000000")}},
        {"unterminated quote", dir.filePath(QStringLiteral("quote.ini")),
         "[Software]\nQuorvane\\2.0\\Connection\\ConfigCount=\"1\nQuorvane\\2.0\\Connection\\LastConfig=0\n",
         {dir.filePath(QStringLiteral("quote.ini")), QStringLiteral("строка 2: не закрыта кавычка")}},
        {"random bytes", dir.filePath(QStringLiteral("random.ini")), random,
         {dir.filePath(QStringLiteral("random.ini")), QStringLiteral("строка 1: ")}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // An empty text means the file already exists; the huge-count file was written above.
        if (!c.text.isEmpty()) {
            QFile f(c.file);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(c.text);
        }
        QByteArray before;
        {
            QFile f(c.file);
            ASSERT_TRUE(f.open(QIODevice::ReadOnly));
            before = f.readAll();
        }
        qputenv("QV_REGISTRY_FILE", c.file.toLocal8Bit());
        BoxAnswers boxes{{}, mrYes};
        int configsOffered = -1;
        qvtest::whenModalShown([&](QWidget *modal) {
            auto *login = qobject_cast<TfmSQLLogin *>(modal);
            ASSERT_NE(login, nullptr);
            // The login offers no configuration at all from a bad file, even though the huge-count
            // file has a Config0.
            configsOffered = login->cbConfig->count();
            qvtest::clickButton(login, QStringLiteral("Отмена"));
        });
        QElapsedTimer started;
        started.start();
        {
            TProgramObjects program = StartProgram();
            ASSERT_NE(program.MainForm, nullptr);
            EXPECT_FALSE(program.MainForm->MainConn->connected());
        }
        // The 20 s limit catches a start-up that loops over the huge count.
        EXPECT_LT(started.elapsed(), 20000);
        EXPECT_EQ(configsOffered, 0);
        ASSERT_EQ(boxes.kinds.size(), 1);
        EXPECT_EQ(boxes.kinds[0], MessageBoxKind::Warning);
        for (const QString &part : c.messageHas)
            EXPECT_TRUE(boxes.texts[0].contains(part)) << boxes.texts[0].toStdString();
        QFile f(c.file);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_EQ(f.readAll(), before);
    }
}

// A settings folder that stops taking writes, from the start, while a window closes or just before the
// program closes: the user is told once in the run, in a box that stays until answered, with the file and
// the reason, whatever else the program writes after it (the login, window layouts, the bar layout at the
// end); the settings file stays as it was. The boxes are the program's own, answered as a user does.
TEST(ProgramBlock, ASettingsFolderThatTakesNoWritesIsToldOnceInTheRun)
{
    RegisterTestForms();
    StoreTestMenu();
    // The folder is sealed at one of three points: before the program starts, after start but
    // before a window closes, or after that window closed and before the main window closes.
    enum Seal { AtStart, BeforeAWindowCloses, BeforeTheProgramCloses };
    const struct {
        const char *name;
        Seal seal;
    } cases[] = {
        {"read-only from the start", AtStart},
        {"read-only before a window closes", BeforeAWindowCloses},
        {"read-only before the program closes", BeforeTheProgramCloses},
    };
    const QByteArray previous = qgetenv("QV_REGISTRY_FILE");
    const auto restore = qScopeGuard([&previous] { qputenv("QV_REGISTRY_FILE", previous); });
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets a fresh folder. seal() returns false when the folder cannot be made to
        // refuse writes, and GTEST_SKIP then ends the whole test as skipped.
        ReadOnlyFolder folder;
        ASSERT_TRUE(folder.valid());
        const QString file = folder.path() + QStringLiteral("/registry.ini");
        qputenv("QV_REGISTRY_FILE", QFile::encodeName(file));
        // The configuration is written into the still writable file that the variable now names.
        StoreTestConfig();
        const auto contents = [&file] {
            QFile settings(file);
            return settings.open(QIODevice::ReadOnly) ? settings.readAll() : QByteArray("<missing>");
        };
        QByteArray before;
        const auto seal = [&] {
            before = contents();
            return folder.seal();
        };
        if (c.seal == AtStart && !seal())
            GTEST_SKIP() << "a superuser needs the right to mount for a folder that refuses writes";

        // Every modal window as the user answers it: the login with the test login, a question with "Да",
        // a box with "OK" once its text is noted.
        QStringList told;
        QStringList captions;
        QTimer user;
        user.setInterval(10);
        // A timer answers each modal window in place of a user. Question boxes get "Да" and are
        // not recorded, while other boxes have their text and caption noted before "OK".
        QObject::connect(&user, &QTimer::timeout, [&] {
            QWidget *modal = QApplication::activeModalWidget();
            if (modal == nullptr || !modal->isVisible())
                return;
            if (auto *login = qobject_cast<TfmSQLLogin *>(modal)) {
                login->edUser->setText(qvtest::database().user);
                login->edPassword->setText(qvtest::database().password);
                qvtest::clickButton(login, QStringLiteral("OK"));
            } else if (auto *box = qobject_cast<QMessageBox *>(modal)) {
                const bool question = box->icon() == QMessageBox::Question;
                if (!question) {
                    told << box->text();
                    captions << box->windowTitle();
                    if (c.seal == BeforeTheProgramCloses)
                        qvtest::saveScreenshot(box, QStringLiteral("settings-not-saved-at-the-end"));
                }
                qvtest::clickButton(box, question ? QStringLiteral("Да") : QStringLiteral("OK"));
            }
        });
        user.start();

        TProgramObjects program = StartProgram();
        ASSERT_NE(program.MainForm, nullptr);
        ASSERT_TRUE(program.MainForm->MainConn->connected());
        const QList<QMdiSubWindow *> open = windows(*program.MainForm);
        ASSERT_FALSE(open.isEmpty());
        if (c.seal == BeforeAWindowCloses && !seal())
            GTEST_SKIP() << "a superuser needs the right to mount for a folder that refuses writes";
        // The window is brought to the normal state before closing, because a window closed while
        // minimised writes no layout.
        open.first()->showNormal();
        open.first()->close();
        // The short wait lets the close and its settings write finish.
        QTest::qWait(50);
        if (c.seal == BeforeTheProgramCloses && !seal())
            GTEST_SKIP() << "a superuser needs the right to mount for a folder that refuses writes";
        TMainForm *mainForm = program.MainForm.get();
        // The close is queued. RunUntilMainWindowCloses runs the event loop with the program and
        // returns its exit code.
        QTimer::singleShot(0, mainForm, [mainForm] { mainForm->close(); });
        EXPECT_EQ(RunUntilMainWindowCloses(std::move(program)), 0);
        QTest::qWait(50);
        user.stop();

        // Across the whole run exactly one warning was shown, holding the file and the folder's
        // reason for refusing writes, under the caption "Внимание". The file equals what it was at
        // sealing.
        EXPECT_EQ(told, QStringList{QStringLiteral("Не удалось записать файл настроек %1: %2. Изменённые настройки не "
                                                   "сохранены.")
                                        .arg(file, folder.writeReason())});
        EXPECT_EQ(captions, QStringList{QStringLiteral("Внимание")});
        EXPECT_EQ(contents(), before);
    }
}
