/*
 * Shows a busy box while a blocking exchange waits and, through an event filter on the whole
 * application, holds back user input outside it. Construction shows the box and registers it as
 * the current one. Destruction removes the filter and deletes the box, then a timer replays the
 * window close requests that arrived meanwhile once no modal widget is active. The cancel callback
 * runs only from the box's button, until destruction empties it.
 */
#include "shell/ui/httpwaitprogress.h"

#include "platform/core/userinputevent.h"

#include <QApplication>
#include <QCloseEvent>
#include <QProgressDialog>
#include <QTimer>
#include <QWidget>
#include <QWindow>

namespace {

QPointer<QProgressDialog> &currentHttpWaitBox()
{
    static QPointer<QProgressDialog> box;
    return box;
}

} // namespace

HttpWaitProgress::HttpWaitProgress(const QString &where, std::function<void()> cancel) : m_cancel(std::move(cancel))
{
    // A range of 0 to 0 makes the box a busy indicator with no percentage; it sits over whichever
    // window is active at construction.
    m_dialog = new QProgressDialog(tr("Ожидание ответа от %1...").arg(where), tr("Отмена"), 0, 0, QApplication::activeWindow());
    m_dialog->setObjectName(QStringLiteral("HttpWaitProgress"));
    m_dialog->setWindowTitle(tr("Обмен с сервером"));
    m_dialog->setAutoClose(false);
    m_dialog->setAutoReset(false);
    m_dialog->setMinimumDuration(0);
    connect(m_dialog, &QProgressDialog::canceled, this, [this] {
        if (m_cancel)
            m_cancel();
    });
    currentHttpWaitBox() = m_dialog;
    qApp->installEventFilter(this);
    m_dialog->show();
}

HttpWaitProgress::~HttpWaitProgress()
{
    qApp->removeEventFilter(this);
    currentHttpWaitBox() = nullptr;
    // Emptied before the box is deleted, so from here on the canceled handler finds nothing to
    // call.
    m_cancel = nullptr;
    delete m_dialog;
    if (m_closeRequests.isEmpty())
        return;
    // The kept close requests go to their windows once nothing modal stands in the way (the failure of
    // the exchange may be shown first).
    auto *retry = new QTimer(qApp);
    retry->setInterval(100);
    // Copied so that the timer's handler, which outlives this object, never touches it; a window
    // destroyed meanwhile leaves a null QPointer that is skipped.
    const QList<QPointer<QWidget>> requests = m_closeRequests;
    connect(retry, &QTimer::timeout, retry, [retry, requests] {
        if (QApplication::activeModalWidget())
            return;
        retry->stop();
        retry->deleteLater();
        for (const QPointer<QWidget> &window : requests) {
            if (window)
                window->close();
        }
    });
    retry->start();
}

qv::HttpWaitHandler HttpWaitProgress::Handler()
{
    return [](const QString &where, const std::function<void()> &cancel) -> std::unique_ptr<qv::HttpWaitIndicator> {
        return std::make_unique<HttpWaitProgress>(where, cancel);
    };
}

QProgressDialog *HttpWaitProgress::Current()
{
    return currentHttpWaitBox();
}

bool HttpWaitProgress::inBox(QObject *object) const
{
    for (QObject *o = object; o; o = o->parent()) {
        // Close events reach both the widget and its QWindow, so either one counts as the box.
        if (o == m_dialog || o == m_dialog->windowHandle())
            return true;
    }
    return false;
}

bool HttpWaitProgress::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Close && !inBox(watched)) {
        // A window's close request: kept for later, answered once the exchange is over.
        QWidget *window = qobject_cast<QWidget *>(watched);
        if (!window) {
            for (QWidget *top : QApplication::topLevelWidgets()) {
                if (top->windowHandle() == watched)
                    window = top;
            }
        }
        if (window && window->isWindow()) {
            if (!m_closeRequests.contains(window))
                m_closeRequests.append(window);
            event->ignore();
            return true;
        }
        return false;
    }
    if (qv::isUserInputEvent(event->type()) && !inBox(watched))
        return true;
    return QObject::eventFilter(watched, event);
}
