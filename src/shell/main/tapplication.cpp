#include "shell/main/tapplication.h"

#include "platform/com/comerror.h"
#include "platform/core/exception.h"
#include "platform/data/connection/dataerror.h"
#include "qel_common/ui/applicationcaption.h"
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

TApplication::DebugLogWriter &debugLog()
{
    static TApplication::DebugLogWriter w;
    return w;
}

QString escapedText(const std::exception &e)
{
    return qv::exceptionText(e);
}

} // namespace

TApplication::TApplication(int &argc, char **argv) : QApplication(argc, argv) {}

TApplication::~TApplication() = default;

bool TApplication::notify(QObject *receiver, QEvent *event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception &e) {
        ReportEscaped(e, receiver);
    } catch (...) {
        ReportEscaped(qv::Exception(QCoreApplication::translate("tapplication", "Неизвестная ошибка")), receiver);
    }
    return false;
}

void TApplication::ReportEscaped(const std::exception &e, const QObject *receiver)
{
    try {
        if (debugLog()) {
            const QString where = receiver ? QString::fromLatin1(receiver->metaObject()->className()) : QString();
            debugLog()(QStringLiteral("Exception"), qv::exceptionClassName(e) + QStringLiteral(" (") + where +
                                                        QStringLiteral("): ") + escapedText(e));
        }
    } catch (...) {
        // A log that cannot be written does not keep the failure from being shown.
    }
    try {
        HandleException(e);
    } catch (const std::exception &failure) {
        // The exception handler failed itself (its dialog, a report it sends): the plain box still says
        // what happened, and nothing goes further.
        try {
            ShowException(e);
            ShowException(failure);
        } catch (...) {
        }
    } catch (...) {
        try {
            ShowException(e);
        } catch (...) {
        }
    }
}

TApplication::DebugLogWriter TApplication::SetDebugLog(DebugLogWriter writer)
{
    DebugLogWriter previous = std::move(debugLog());
    debugLog() = std::move(writer);
    return previous;
}

QString TApplication::Title()
{
    return title();
}

void TApplication::SetTitle(const QString &text)
{
    title() = text;
    // Not the application's display name: the window system would append that to every window's title.
    // The error box without a window takes it as its caption.
    SetApplicationCaption(text);
}

TApplication::ExceptionHandler TApplication::SetExceptionHandler(ExceptionHandler h)
{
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
    if (dynamic_cast<const qv::data::SilentAbort *>(&e) != nullptr)
        return;
    if (const auto *com = dynamic_cast<const qv::com::ComError *>(&e); com != nullptr && !com->detail().isEmpty())
        ShowError(com->message() + QStringLiteral("\n\n") + com->detail());
    else
        ShowError(qv::exceptionText(e));
}
