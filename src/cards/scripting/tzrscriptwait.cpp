/*
 * Keeps the GUI thread handling events while a busy() job runs, and blocks user input and window
 * closing everywhere except a progress box. The box appears once the running card script has
 * passed the stop-offer delay. Wait creates a TZRScriptWait on the stack: its constructor installs
 * an application-wide event filter, and its destructor removes the filter and deletes the box. The
 * box's cancel button runs a stop lambda that stops every script run and calls cancel at most
 * once. A file-level pointer lets Current return the box being shown.
 */
#include "cards/scripting/tzrscriptwait.h"

#include "cards/scripting/zrscript.h"
#include "platform/core/userinputevent.h"

#include <QApplication>
#include <QEvent>
#include <QProgressDialog>
#include <QThread>
#include <QWindow>

namespace {

QPointer<QProgressDialog> &currentScriptWaitBox()
{
    // A QPointer empties itself if the box is deleted by anything else, so Current never returns a
    // dangling box.
    static QPointer<QProgressDialog> box;
    return box;
}

} // namespace

TZRScriptWait::TZRScriptWait()
{
    qApp->installEventFilter(this);
}

TZRScriptWait::~TZRScriptWait()
{
    qApp->removeEventFilter(this);
    // Reset only while the shared pointer still refers to this wait's own box; one set by another
    // wait is left alone.
    if (currentScriptWaitBox() == m_box)
        currentScriptWaitBox() = nullptr;
    delete m_box.data();
}

QProgressDialog *TZRScriptWait::Current()
{
    return currentScriptWaitBox();
}

bool TZRScriptWait::inBox(QObject *object) const
{
    if (!m_box)
        return false;
    // Walks up the parent chain, so the box's child widgets and its native window also count as
    // inside it.
    for (QObject *o = object; o; o = o->parent()) {
        if (o == m_box.data() || o == m_box->windowHandle())
            return true;
    }
    return false;
}

bool TZRScriptWait::eventFilter(QObject *watched, QEvent *event)
{
    if (inBox(watched))
        return false;
    if (qv::isUserInputEvent(event->type()))
        return true;
    // The card whose script waits, or the program, must not close under it.
    if (event->type() == QEvent::Close &&
        (watched->isWindowType() || (watched->isWidgetType() && static_cast<QWidget *>(watched)->isWindow()))) {
        event->ignore();
        return true;
    }
    return false;
}

void TZRScriptWait::showBox(const std::function<void()> &stop)
{
    m_box =
        new QProgressDialog(tr("Выполняется сценарий карточки..."), tr("Прервать"), 0, 0, QApplication::activeWindow());
    m_box->setObjectName(QStringLiteral("ScriptWait"));
    m_box->setWindowTitle(tr("Сценарий карточки"));
    m_box->setWindowModality(Qt::ApplicationModal);
    m_box->setAutoClose(false);
    m_box->setAutoReset(false);
    m_box->setMinimumDuration(0);
    connect(m_box, &QProgressDialog::canceled, this, [stop] { stop(); });
    currentScriptWaitBox() = m_box;
    m_box->show();
}

bool TZRScriptWait::Wait(const std::function<bool()> &busy, const std::function<void()> &cancel)
{
    if (!busy())
        return false;
    // Off the GUI thread it only sleep-polls every 10 ms: no events, no box, and the result is
    // always false.
    const bool mainThread = QCoreApplication::instance() && QThread::currentThread() == qApp->thread();
    bool stopped = false;
    const auto stop = [&] {
        if (stopped)
            return;
        stopped = true;
        TZRPascalScript::StopRunning();
        if (cancel)
            cancel();
    };
    if (!mainThread) {
        while (busy())
            QThread::msleep(10);
        return false;
    }
    TZRScriptWait wait;
    while (busy()) {
        // The box is created once per wait, only after the delay, and never after a stop has been
        // requested.
        if (!wait.m_box && !stopped && TZRPascalScript::StopOffered())
            wait.showBox(stop);
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        if (busy())
            QThread::msleep(5);
    }
    return stopped;
}
