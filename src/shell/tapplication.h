#pragma once

#include <QApplication>

#include <exception>
#include <functional>

// The program's application object: it keeps the application title and hands every exception that
// escapes an event handler to the application's exception handler instead of ending the program.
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
    // Gives the exception to the installed handler (without one: the standard error box).
    static void HandleException(const std::exception &e);
    // The standard error box for an exception: nothing for the silent abort, the user text of the
    // system's own exceptions, the text of any other.
    static void ShowException(const std::exception &e);
};
