#pragma once

#include <QKeyCombination>
#include <QObject>
#include <QPointer>

class QAction;
class QKeyEvent;
class QMainWindow;
class QWidget;

// Gives the keys of a window inside the main window to that window's own actions. The main window's
// actions (refresh, post, insert, delete, find...) follow the focused grid, and the windows inside it
// (a grid frame on a card, the icon library) bring their own actions on the same keys; with both enabled
// Qt would call the key ambiguous and run neither. While the focus is inside such a window, a key that
// one of its enabled, visible actions takes runs that action; the main window's action runs where the
// window has none for the key.
class TWindowShortcuts : public QObject {
    Q_OBJECT

public:
    // Watches the keys of the application for the windows inside main (installed on the application).
    explicit TWindowShortcuts(QMainWindow *main);
    ~TWindowShortcuts() override;

    // The action of the focused widget or of a widget that holds it, below the main window, that the
    // key runs: enabled, visible, its shortcut context covering the focus, and none of the main window's
    // own; nullptr for none.
    QAction *LocalAction(QWidget *focus, const QKeyEvent *key) const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    bool clashesWithMain(const QKeyEvent *key) const;

    QMainWindow *m_main;
    // The action a key overridden by ShortcutOverride runs when its key press arrives.
    QPointer<QAction> m_pending;
    QPointer<QObject> m_pendingReceiver;
    QKeyCombination m_pendingKey;
};
