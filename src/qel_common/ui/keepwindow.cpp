#include "qel_common/ui/keepwindow.h"

#include <QEvent>
#include <QMdiSubWindow>

namespace qv {

// The hold on one window: a child of the window that counts the KeepWindows on it and filters the window's
// events. While it lives, a deletion asked for with deleteLater (a close of a window that deletes itself
// when closed asks for one) is kept back, and a close that comes after the window has closed is accepted
// without reaching the window again (it asked its questions once).
class WindowHold : public QObject {
public:
    explicit WindowHold(QWidget *window) : QObject(window), m_window(window) { window->installEventFilter(this); }

    static WindowHold *of(QWidget *window)
    {
        for (QObject *child : window->children())
            if (auto *hold = dynamic_cast<WindowHold *>(child))
                return hold;
        return nullptr;
    }

    bool closed() const { return m_deleteAsked || (m_closeAsked && m_window->isHidden()); }

    // Ends one hold. The last one carries out a deletion kept back, as deleteLater would have: once control
    // is back in the event loop that the hold ended in. (A second deleteLater of the window itself would be
    // dropped: Qt posts one per object. A stand-in object is deleted later instead and takes the window
    // with it.)
    void release()
    {
        if (--m_count > 0)
            return;
        m_window->removeEventFilter(this);
        if (m_deleteAsked) {
            auto *standIn = new QObject;
            QWidget *window = m_window;
            QObject::connect(standIn, &QObject::destroyed, window, [window] { delete window; });
            standIn->deleteLater();
        }
        delete this;
    }

    int m_count = 1;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched != m_window)
            return false;
        if (event->type() == QEvent::DeferredDelete) {
            m_deleteAsked = true;
            return true;
        }
        if (event->type() == QEvent::Close) {
            if (closed()) {
                event->accept();
                return true;
            }
            m_closeAsked = true;
        }
        return false;
    }

private:
    QWidget *m_window;
    bool m_closeAsked = false;
    bool m_deleteAsked = false;
};

KeepWindow::KeepWindow(QWidget *widget) : m_widget(widget), m_given(widget != nullptr)
{
    // The windows that can be closed or deleted on their own: the widget's own window, the MDI child it
    // lies in, and any window above.
    for (QWidget *w = widget; w != nullptr; w = w->parentWidget()) {
        if (!w->isWindow() && qobject_cast<QMdiSubWindow *>(w) == nullptr && !w->testAttribute(Qt::WA_DeleteOnClose))
            continue;
        if (WindowHold *hold = WindowHold::of(w)) {
            ++hold->m_count;
            m_holds.append(hold);
        } else {
            m_holds.append(new WindowHold(w));
        }
    }
}

KeepWindow::~KeepWindow()
{
    for (const QPointer<WindowHold> &hold : std::as_const(m_holds))
        if (hold)
            hold->release();
}

bool KeepWindow::closed() const
{
    if (m_given && m_widget.isNull())
        return true;
    for (const QPointer<WindowHold> &hold : m_holds)
        if (hold.isNull() || hold->closed())
            return true;
    return false;
}

} // namespace qv
