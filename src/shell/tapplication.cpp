/*
 * Keeps the application title and the exception handler in function-local statics that the static
 * members share. notify catches any exception that escapes event delivery. Each caught exception
 * goes to HandleException, which calls the installed handler or, without one, ShowException's
 * error box.
 */
#include "shell/tapplication.h"

#include "platform/com/comerror.h"
#include "platform/core/exception.h"
#include "platform/data/dataerror.h"
#include "qel_common/ui/messageboxes.h"
#include <QCoreApplication>

namespace {

QString &title()
{
    static QString text;
    return text;
}

TApplication::ExceptionHandler &handler()
{
    static TApplication::ExceptionHandler h;
    return h;
}

} // namespace

TApplication::TApplication(int &argc, char **argv) : QApplication(argc, argv) {}

TApplication::~TApplication() = default;

bool TApplication::notify(QObject *receiver, QEvent *event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception &e) {
        HandleException(e);
    } catch (...) {
        // An exception of no standard type is wrapped in a qv::Exception with a translated generic
        // text.
        HandleException(qv::Exception(QCoreApplication::translate("tapplication", "Неизвестная ошибка")));
    }
    // Reached only after a caught exception; the event then counts as not handled.
    return false;
}

QString TApplication::Title()
{
    return title();
}

void TApplication::SetTitle(const QString &text)
{
    title() = text;
    // The window system shows the application's display name with the windows' titles, and the error
    // box without a window takes it as its caption.
    QGuiApplication::setApplicationDisplayName(text);
}

TApplication::ExceptionHandler TApplication::SetExceptionHandler(ExceptionHandler h)
{
    // The old handler is moved out first and returned, so a caller can reinstall it later.
    ExceptionHandler previous = std::move(handler());
    handler() = std::move(h);
    return previous;
}

void TApplication::HandleException(const std::exception &e)
{
    if (handler())
        handler()(e);
    else
        ShowException(e);
}

void TApplication::ShowException(const std::exception &e)
{
    // A silent abort ends the action without any box.
    if (dynamic_cast<const qv::data::SilentAbort *>(&e) != nullptr)
        return;
    // The COM error's detail follows its message after a blank line, only when the detail is not
    // empty.
    if (const auto *com = dynamic_cast<const qv::com::ComError *>(&e); com != nullptr && !com->detail().isEmpty())
        ShowError(com->message() + QStringLiteral("\n\n") + com->detail());
    else if (const auto *ex = dynamic_cast<const qv::Exception *>(&e))
        ShowError(ex->message());
    else
        ShowError(QString::fromUtf8(e.what()));
}
