#pragma once

// Support of the tests that run the main window on the demo information space: the demo content loaded
// into the program's own database and the login through the real login form.

#include <QList>
#include <QSize>
#include <QString>
#include <QVariant>

class QAction;
class QMdiSubWindow;
struct QMetaObject;
class TMainForm;
class Tdm;
namespace qv::data {
class Connection;
}

// The demo files as one script for the administrator: without the psql commands and without the
// logins, which are the cluster's and not this database's.
QString DemoScript();

// Loads DemoScript into the program's database (once per test program), makes "Демонстрационная база" the last used
// configuration and logs the main window in as the database's administrator.
void LogInToDemo(TMainForm &form);
// The same as another login of the cluster (its password given).
void LogInToDemoAs(TMainForm &form, const QString &user, const QString &password);
// Logs the main window in to another database of the cluster (one the test made and filled), through the
// configuration "Демонстрационная база" set to it.
void LogInToDatabase(TMainForm &form, const QString &database, const QString &user, const QString &password);

// The main window with its data module for the tests of a suite: shown at size and logged in to the demo
// (LogInToDemo). CloseDemoMainWindow deletes its MDI windows, then the data module and the window.
void OpenDemoMainWindow(TMainForm *&form, Tdm *&data, QSize size = QSize(1280, 800));
void CloseDemoMainWindow(TMainForm *&form, Tdm *&data);

// The menu entry with that text among the actions and, depth first, their submenus; nullptr for none.
QAction *FindMenuEntry(const QList<QAction *> &actions, const QString &text);

// The enabled entries of the demo's menu that open something: the leaves of the main window's menus, depth
// first, without the program's own menus ("Подключение", "Окно", "Локальные настройки", "?").
QList<QAction *> DemoMenuEntries(TMainForm &form);

// Triggers the menu entry with that text (a failure when it is missing or disabled) and returns the MDI
// window of the class windowClass (or of a class derived from it) that the entry opened, else the one of
// that class that is open then (an entry that brings its window forward); nullptr for none.
QMdiSubWindow *OpenFromDemoMenu(TMainForm &form, const QString &text, const QMetaObject &windowClass);

// The first value of the first row that text gives (its parameters bound from values in order); an invalid
// value when there is no row.
QVariant DemoValue(qv::data::Connection &connection, const QString &text, const QVariantList &values = {});
