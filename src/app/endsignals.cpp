#include "app/endsignals.h"

#include "platform/richview/rvedit.h"
#include "qel_common/ui/messageboxes.h"
#include "richtext/tfmqelrvxmledit.h"
#include "shell/main/tmainform.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QPointer>
#include <QSocketNotifier>
#include <QTextDocument>
#include <QTimer>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <utility>

namespace {

// The socket pair the signal handler writes the signal's number into; the main loop reads it.
int endSignalSockets[2] = {-1, -1};

extern "C" void endSignalHandler(int signal)
{
    const int saved = errno;
    const char number = char(signal);
    [[maybe_unused]] const ssize_t written = ::write(endSignalSockets[0], &number, 1);
    errno = saved;
}

// Every question of the close answered as no one can answer it: "Нет" (nothing saved, nothing kept open);
// what a box would only tell goes to the program's error output.
int endSignalAnswer(MessageBoxKind kind, const QString &text, const QString &)
{
    switch (kind) {
    case MessageBoxKind::YesNo:
    case MessageBoxKind::YesNoCancel:
    case MessageBoxKind::YesNoOrStop:
        return mrNo;
    default:
        std::fprintf(stderr, "%s\n", qPrintable(text));
        return 0;
    }
}

// The close in steps from the main loop: open dialogs go first (each one's own loop has to return before
// the windows under it may close), then the main window.
class EndRequest : public QObject {
public:
    explicit EndRequest(int signal) : QObject(qApp), m_signal(signal)
    {
        m_previousBoxes = SetMessageBoxHandler(endSignalAnswer);
        m_clock.start();
        m_timer.setInterval(20);
        connect(&m_timer, &QTimer::timeout, this, [this] { step(); });
        m_timer.start();
    }

private:
    void step()
    {
        if (m_clock.elapsed() > EndSignalGraceMs) {
            std::fprintf(stderr, "The program did not close within %d ms of the signal %d\n", EndSignalGraceMs, m_signal);
            ::_exit(128 + m_signal);
        }
        if (QWidget *popup = QApplication::activePopupWidget()) {
            popup->close();
            m_quiet = false;
            return;
        }
        if (QWidget *modal = QApplication::activeModalWidget()) {
            closeModal(modal);
            m_quiet = false;
            return;
        }
        // The loop of the last dialog closed returns before the windows under it close.
        if (!std::exchange(m_quiet, true))
            return;
        m_timer.stop();
        bool closed = true;
        if (MainForm != nullptr) {
            MainForm->EndRequested = true;
            QPointer<TMainForm> form(MainForm);
            form->close();
            closed = !form || !form->isVisible();
        }
        SetMessageBoxHandler(m_previousBoxes);
        if (closed)
            return;
        // A window that refused to close keeps its instance; the program ends all the same.
        std::fprintf(stderr, "A window stayed open at the end asked for by the signal %d\n", m_signal);
        QCoreApplication::exit(0);
    }

    static void closeModal(QWidget *modal)
    {
        // The editor's unsaved text goes to its card (which keeps it as a recovery copy) before it closes.
        if (auto *editor = qobject_cast<TfmQELRVXMLEdit *>(modal);
            editor && editor->Editor() && editor->Editor()->document()->isModified() && editor->SaveAction()->isEnabled())
            editor->SaveAction()->trigger();
        if (auto *dialog = qobject_cast<QDialog *>(modal))
            dialog->reject();
        else
            modal->close();
    }

    int m_signal;
    bool m_quiet = false;
    MessageBoxHandler m_previousBoxes;
    QElapsedTimer m_clock;
    QTimer m_timer;
};

void endSignalArrived(QSocketNotifier *notifier)
{
    char number = 0;
    if (::read(endSignalSockets[1], &number, 1) != 1)
        return;
    static bool ending = false;
    if (ending)
        return;
    ending = true;
    notifier->setEnabled(false);
    new EndRequest(int(number));
}

} // namespace

void EndOnTerminationSignals()
{
    if (endSignalSockets[0] >= 0)
        return;
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0, endSignalSockets) != 0) {
        endSignalSockets[0] = endSignalSockets[1] = -1;
        return;
    }
    auto *notifier = new QSocketNotifier(endSignalSockets[1], QSocketNotifier::Read, qApp);
    QObject::connect(notifier, &QSocketNotifier::activated, notifier, [notifier] { endSignalArrived(notifier); });
    struct sigaction action {};
    action.sa_handler = endSignalHandler;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (const int signal : {SIGTERM, SIGHUP})
        ::sigaction(signal, &action, nullptr);
}
