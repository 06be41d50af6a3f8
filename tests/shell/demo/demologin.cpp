/*
 * Loads the demo SQL into the test database, saves a connection configuration and logs a main
 * window in by answering the real login form. It also opens and closes that window with its data
 * module, searches the menu bar for entries and reads single values by query. Opening runs
 * OpenDemoMainWindow, then LogInToDemo, LogInToDemoAs and LogInToDatabase, in that order. The
 * static flag in LogInToDemoAs is shared by every test in the program.
 */
#include "demologin.h"

#include "platform/data/connection/command.h"
#include "platform/data/connection/connection.h"
#include "qel_common/connect/connectionconfigs.h"
#include "qel_common/connect/tconnectconfiglist.h"
#include "qel_common/connect/tfmsqllogin.h"
#include "shell/main/shelltexts.h"
#include "shell/datamodule/tdm.h"
#include "shell/main/tmainform.h"

#include "qvtest.h"

#include <QAction>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <gtest/gtest.h>

QString DemoScript()
{
    QString script;
    // Files are listed by name, so the script joins them in alphabetical order on every run.
    const QStringList files = QDir(QStringLiteral(QV_DEMO_DIR)).entryList({QStringLiteral("*.sql")}, QDir::Files, QDir::Name);
    for (const QString &name : files) {
        QFile file(QStringLiteral(QV_DEMO_DIR) + u'/' + name);
        EXPECT_TRUE(file.open(QIODevice::ReadOnly));
        QStringList lines = QString::fromUtf8(file.readAll()).split(u'\n');
        // The filter tests only how a line begins, so an indented psql command or login call stays
        // in the script.
        lines.removeIf([](const QString &l) {
            return l.startsWith(u'\\') || l.startsWith(QStringLiteral("select qv_create_user("));
        });
        script += lines.join(u'\n') + u'\n';
    }
    return script;
}

void LogInToDemo(TMainForm &form)
{
    const auto &db = qvtest::database();
    LogInToDemoAs(form, db.user, db.password);
}

void LogInToDemoAs(TMainForm &form, const QString &user, const QString &password)
{
    // A test program has one database: the demo goes in once, however many tests log in.
    static bool demoLoaded = false;
    if (!demoLoaded) {
        // The flag is set before the script runs, so if opening or executing throws, later tests
        // do not try the load again.
        demoLoaded = true;
        qv::data::Connection admin;
        admin.setConnectionString(qvtest::database().connectionString());
        admin.open();
        admin.execute(DemoScript());
    }
    LogInToDatabase(form, qvtest::database().name, user, password);
}

void LogInToDatabase(TMainForm &form, const QString &database, const QString &user, const QString &password)
{
    const auto &db = qvtest::database();
    {
        TConnectConfigList list;
        auto info = TConnectInfo::CreateNew();
        info->ServerKind = qv::data::ServerKind::PostgreSQL;
        // The server is written as host and port joined by a comma, for example "localhost,5432".
        info->Server = QStringLiteral("%1,%2").arg(db.host).arg(db.port);
        info->Database = database;
        info->UseNT = false;
        info->User = user;
        list.Add(QStringLiteral("Демонстрационная база"), std::move(info));
        // The list sits in its own block so it is destroyed once it has been saved.
        SaveConnectionConfigs(ShellText::RegistryRoot(), list, 0);
    }
    // The handler must be registered before Reconnect, because the login form opens modally inside
    // that call.
    qvtest::whenModalShown([&](QWidget *modal) {
        auto *login = qobject_cast<TfmSQLLogin *>(modal);
        ASSERT_NE(login, nullptr);
        login->edUser->setText(user);
        login->edPassword->setText(password);
        qvtest::clickButton(login, QStringLiteral("OK"));
    });
    form.Reconnect();
}

void OpenDemoMainWindow(TMainForm *&form, Tdm *&data, QSize size)
{
    form = new TMainForm;
    // The data module works on the form's MainConn, so CloseDemoMainWindow deletes it before the
    // form.
    data = new Tdm(*form->MainConn);
    form->resize(size);
    form->show();
    LogInToDemo(*form);
}

void CloseDemoMainWindow(TMainForm *&form, Tdm *&data)
{
    // MDI windows are deleted first, while the data module they may use still exists.
    for (QMdiSubWindow *w : form->MdiArea->subWindowList())
        delete w;
    delete data;
    delete form;
    // Nulling the caller's pointers lets a later check see that the window is already closed.
    data = nullptr;
    form = nullptr;
}

QAction *FindMenuEntry(const QList<QAction *> &actions, const QString &text)
{
    for (QAction *a : actions) {
        // The first match in depth-first order wins, and an entry that has its own submenu can
        // match too.
        if (a->text() == text)
            return a;
        if (a->menu()) {
            if (QAction *found = FindMenuEntry(a->menu()->actions(), text))
                return found;
        }
    }
    return nullptr;
}

namespace {

void collectDemoEntries(const QList<QAction *> &actions, const QList<QAction *> &programMenus, QList<QAction *> &out)
{
    for (QAction *a : actions) {
        // A program menu is skipped together with its whole subtree, and separators are never
        // collected.
        if (a->isSeparator() || programMenus.contains(a))
            continue;
        if (a->menu() != nullptr)
            collectDemoEntries(a->menu()->actions(), programMenus, out);
        else if (a->isEnabled())
            out << a;
    }
}

} // namespace

QList<QAction *> DemoMenuEntries(TMainForm &form)
{
    QList<QAction *> entries;
    collectDemoEntries(form.menuBar()->actions(),
                       {form.mConnection->menuAction(), form.mWindow->menuAction(), form.mLocal->menuAction(),
                        form.mHelp->menuAction()},
                       entries);
    return entries;
}

QMdiSubWindow *OpenFromDemoMenu(TMainForm &form, const QString &text, const QMetaObject &windowClass)
{
    QAction *entry = FindMenuEntry(form.menuBar()->actions(), text);
    EXPECT_NE(entry, nullptr) << text.toStdString();
    if (!entry)
        return nullptr;
    EXPECT_TRUE(entry->isEnabled()) << text.toStdString();
    const QList<QMdiSubWindow *> before = form.MdiArea->subWindowList();
    entry->trigger();
    QCoreApplication::processEvents();
    // The window the entry opened; else (an entry that brings an open window forward) the open one.
    QMdiSubWindow *open = nullptr;
    for (QMdiSubWindow *w : form.MdiArea->subWindowList()) {
        // inherits also accepts classes derived from windowClass.
        if (!w->metaObject()->inherits(&windowClass))
            continue;
        // A window that was not open before the trigger wins at once; otherwise the first open
        // window of the class, in list order, is kept.
        if (!before.contains(w))
            return w;
        if (open == nullptr)
            open = w;
    }
    return open;
}

QVariant DemoValue(qv::data::Connection &connection, const QString &text, const QVariantList &values)
{
    qv::data::Command command;
    command.setConnection(&connection);
    command.setCommandText(text);
    // Only as many values are bound as there are parameters, so extra values are ignored.
    for (int i = 0; i < values.size() && i < command.parameters().count(); ++i)
        command.parameters().at(i)->setValue(values.at(i));
    const std::vector<qv::data::Recordset> sets = command.execute();
    // With no result set or no rows, an invalid QVariant is returned.
    if (sets.empty() || sets.front().count() == 0)
        return {};
    return sets.front().valueAt(0, 0);
}
