#pragma once

// Nothing is freed under its own code: the rule for a modal dialog and the code after its loop.
//
// Whatever runs inside a modal loop (a deferred delete, a lost connection that closes windows, the user
// closing a window) may free widgets. A modal dialog therefore belongs to a window, never to a cell
// editor, a menu or another short-lived widget (ModalParent finds that window), and it is made on the
// heap and watched (ModalDialog): when its window goes during the loop the dialog goes with it, and the
// code after the loop learns so instead of reading freed memory. Code after a loop that touches its own
// window holds it in a QPointer and checks it first, or keeps the window for the loop (KeepWindow,
// keepwindow.h: the window is not deleted before the loop ends, and the code asks whether it was closed).

#include <QDialog>
#include <QPointer>

#include <utility>

class QWidget;

// The window a modal dialog opened from `from` (by default the active window) belongs to: the window of
// the widget, passing over pop-ups (menus, drop-down lists, tool tips), which close and may be freed with
// the widget that opened them, to the window below them. nullptr when there is none.
QWidget *ModalParent(QWidget *from = nullptr);

// A dialog made for one modal run and freed when this goes out of scope, unless the loop freed it first
// (with its parent window). Made as `ModalDialog<TfmX> form(ModalParent(), ...)`; the dialog is read only
// while it lives: `if (form.exec() != QDialog::Accepted) return;` then `form->...`.
template <class Dialog>
class ModalDialog {
public:
    template <class... Args>
    explicit ModalDialog(Args &&...args) : m_dialog(new Dialog(std::forward<Args>(args)...))
    {
    }
    ~ModalDialog() { delete m_dialog.data(); }
    ModalDialog(const ModalDialog &) = delete;
    ModalDialog &operator=(const ModalDialog &) = delete;

    // Runs the dialog's loop: its result, or QDialog::Rejected when the dialog was freed in the loop.
    int exec()
    {
        if (m_dialog.isNull())
            return QDialog::Rejected;
        const int result = m_dialog->exec();
        return m_dialog.isNull() ? int(QDialog::Rejected) : result;
    }
    // The dialog, or nullptr once it has been freed.
    Dialog *get() const { return m_dialog.data(); }
    Dialog *operator->() const { return m_dialog.data(); }
    Dialog &operator*() const { return *m_dialog; }
    explicit operator bool() const { return !m_dialog.isNull(); }

private:
    QPointer<Dialog> m_dialog;
};
