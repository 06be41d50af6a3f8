#pragma once

#include <QList>
#include <QPointer>
#include <QWidget>

namespace qv {

class WindowHold;

// Nothing is freed under its own code (the rule: modaldialog.h); this is its half for the window whose
// code waits. Code of a window that waits in a nested event loop (a modal dialog, a QEventLoop, a wait box,
// processEvents) makes a KeepWindow for its widget before the loop. Until the last KeepWindow of a window
// ends, the window is not deleted: a close (by the user, or by the program closing its windows when the
// connection is lost) goes through as always and the window hides, and a deletion asked for with
// deleteLater (a window that deletes itself when closed, a menu entry freed with its window) waits until
// the last hold ends, and then happens once control is back in the event loop. The windows held are the
// widget's own window, the MDI child it lies in and every window above.
//
// After the loop the code asks closed(): when the window was closed or its deletion asked for meanwhile (or
// it is gone), the code stops its work; it may still undo its own state (flags, enabled widgets), since the
// window lives until then. A KeepWindow is made before any local guard that writes into the window, so that
// it ends after them.
class KeepWindow {
public:
    explicit KeepWindow(QWidget *widget);
    ~KeepWindow();
    KeepWindow(const KeepWindow &) = delete;
    KeepWindow &operator=(const KeepWindow &) = delete;

    // Whether the widget (when one was given) is gone or a window held here was closed since the hold began.
    bool closed() const;

private:
    QPointer<QWidget> m_widget;
    bool m_given;
    QList<QPointer<WindowHold>> m_holds;
};

} // namespace qv
