#pragma once

#include <QApplication>

#include <exception>
#include <functional>

// The program's application object: it keeps the application title and is the one guard at the edge
// of the event loop: an exception that escapes a slot, a timer or an event handler is written to the
// debug log and handed to the application's exception handler (an error box), and the program goes on.
// Nothing, not even a failure of that handler, leaves the guard.
class TApplication : public QApplication {
    Q_OBJECT
public:
    using ExceptionHandler = std::function<void(const std::exception &)>;

    TApplication(int &argc, char **argv);
    ~TApplication() override;

    bool notify(QObject *receiver, QEvent *event) override;

    // The application title (the program's name with the information space's title); it is also the
    // application's display name, which reaches the window system.
    static QString Title();
    static void SetTitle(const QString &title);

    // Installs the handler of unhandled exceptions; returns the previous one.
    static ExceptionHandler SetExceptionHandler(ExceptionHandler handler);
    // Where the guard writes an escaped exception (name, text): the debug log, which writes only in
    // debug mode. Returns the previous writer.
    using DebugLogWriter = std::function<void(const QString &name, const QString &text)>;
    static DebugLogWriter SetDebugLog(DebugLogWriter writer);
    // What the guard does with an exception that escaped an event handler of receiver: writes it to the
    // debug log and hands it to HandleException; a failure of either is swallowed.
    static void ReportEscaped(const std::exception &e, const QObject *receiver = nullptr);
    // Gives the exception to the installed handler (without one: the standard error box).
    static void HandleException(const std::exception &e);
    // The standard error box for an exception: nothing for the silent abort, the user text of the
    // system's own exceptions, the text of any other.
    static void ShowException(const std::exception &e);
};
