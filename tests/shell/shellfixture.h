#pragma once

// Support of the shell tests: window classes registered for the test menu, the test menu and icons in
// the test database, and a fixture with a main window and a data module that log in to that database
// through the real login form.

#include "boxanswers.h"

#include "platform/data/connection/connection.h"
#include "shell/datamodule/tdm.h"
#include "shell/main/tfmmdiowner.h"
#include "shell/main/tmainform.h"
#include "qstringprint.h"

#include <QDialog>
#include <QStringList>
#include <QVariant>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <ostream>

class QAction;
class TQELSQLEditor;

// An MDI window class of the test menu; remembers what the menu handed it.
class TfmTestList : public TfmMDIOwner {
    Q_OBJECT
public:
    explicit TfmTestList(QWidget *parent = nullptr);
    void InitFromMenu(int ClassFormParam, int BTforBrowse, const QString &Caption, int ImageIndex,
                      const QString &ExtFilter) override;
    int InitCalls = 0;
    int LastClassFormParam = 0;
    int LastBTforBrowse = 0;
    int LastImageIndex = 0;
};

// A second MDI window class.
class TfmTestOther : public TfmMDIOwner {
    Q_OBJECT
public:
    explicit TfmTestOther(QWidget *parent = nullptr);
};

// A window class that is no MDI child: the menu shows it modally.
class TfmTestDialog : public QDialog {
    Q_OBJECT
public:
    explicit TfmTestDialog(QWidget *parent = nullptr);
    ~TfmTestDialog() override;
    static int Alive;
};

// The texts of actions in order, "|" for a separator.
QStringList texts(const QList<QAction *> &actions);

// Registers the three classes once per program.
void RegisterTestForms();

// A command on a connection of its own to the test database, as its administrator.
QVariant AdminScalar(const QString &sql);
void AdminExec(const QString &sql);
// A 32 x 32 Windows bitmap of one colour with a border of another.
QByteArray TestBitmap(QRgb fill, QRgb border);

// The test menu (ids 1001 and up) and icons (101 to 104), stored once per program.
void StoreTestMenu();

// The configuration of the test database as the administrator; becomes the last used one. port: where
// the program connects, when not the database's own (a stand-in between them).
void StoreTestConfig(const QString &name = QStringLiteral("Тестовая база"), int port = 0);

class ShellTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Runs the login dialog of the main window and logs in with the stored configuration.
    void login(const QString &user = QString(), const QString &password = QString());
    // Opens the console as the user does (Ctrl+Alt+Shift+Up, the access code) and hands it and its editor
    // to work; the console is closed when work returns.
    void inConsole(const std::function<void(QDialog &console, TQELSQLEditor &sql)> &work);
    // Runs the deferred deletions.
    static void flush();
    // A new main window and data module, as at a start of the program.
    void restart();

    BoxAnswers boxes{{}, mrYes};
    std::unique_ptr<TMainForm> form;
    std::unique_ptr<Tdm> data;
};
