#pragma once

// Shared support of the test programs: the program's own database and screenshot paths.

#include <QString>

#include <functional>
#include <memory>

class QApplication;
class QWidget;

namespace qvtest {

// Connection data of the database that a DATABASE test program got for its run: a fresh copy of the
// reference template, dropped when the program ends.
struct DatabaseInfo {
    QString host;
    int port = 0;
    QString name;
    QString user;      // administrator role of the private cluster
    QString password;

    // libpq keyword/value connection string.
    QString conninfo() const;
    // The same as a connection string of the client's own form.
    QString connectionString() const;
};

// Only valid in programs built with qv_test(... DATABASE).
const DatabaseInfo &database();

// Saves a picture of the widget to the screenshot folder (QV_SCREENSHOTS, else build/screenshots)
// and returns the file's path.
QString saveScreenshot(QWidget *widget, const QString &name);

// The limit of a wait for the event that shows a result (a window, a page, a reply): so long that only a
// hang reaches it, also on a busy machine and under the sanitizers. A test waits for the event, never for
// a fixed time.
constexpr int HangLimitMs = 120000;

// Runs action once on the next modal window that shows (a message box, a dialog), from the event loop
// of the code that opened it. Fails the current test when none shows within timeoutMs; once the test
// that asked has ended, it waits no more and never acts on a later test's window.
void whenModalShown(std::function<void(QWidget *modal)> action, int timeoutMs = HangLimitMs);

// Clicks the button with this text in the widget (a message box or a dialog); fails when there is none.
void clickButton(QWidget *window, const QString &text);

// Runs step in a child: this test program run again for the current test alone, the test's code before
// this call included (gtest's "threadsafe" death-test style). For a step that may crash the program or
// hang it where no event loop runs (a stack overflow, a paint that never ends): the test then fails with
// what the child wrote, and the rest of the suite goes on. A DATABASE program's child has a database of
// its own, dropped when the child ends. The step passes when the child gets through it without a
// failure within seconds (a watchdog ends it after that).
void inChildProcess(int seconds, const std::function<void()> &step);

// Makes the test program's application object before any test runs: a plain QApplication unless the
// program defines this function itself.
std::unique_ptr<QApplication> makeApplication(int &argc, char **argv);

} // namespace qvtest
