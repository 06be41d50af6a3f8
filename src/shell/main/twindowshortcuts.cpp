/*
 * Settles keys that both an action of the main window and an action of a widget inside it would
 * take. An application-wide event filter sees the ShortcutOverride at the focus widget. The key
 * must clash with an enabled, visible main-window action, and a local action must take it too.
 * Then the override is accepted, so Qt delivers the key as a key press rather than as an ambiguous
 * shortcut, and the local action is remembered. The next key press with the same receiver and key
 * combination triggers that action; any other press forgets it.
 */
#include "shell/main/twindowshortcuts.h"

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QKeySequence>
#include <QMainWindow>
#include <QWidget>

namespace {

// The key as a shortcut sees it, with and without the keypad mark (Qt matches both).
bool windowShortcutMatches(const QAction *action, const QKeyEvent *key)
{
    const QKeyCombination exact(key->modifiers(), Qt::Key(key->key()));
    // Without KeypadModifier, a shortcut written without the keypad mark still matches a keypad
    // key.
    const QKeyCombination plain(key->modifiers() & ~Qt::KeypadModifier, Qt::Key(key->key()));
    for (const QKeySequence &shortcut : action->shortcuts()) {
        // Only single-chord shortcuts are compared; multi-chord sequences are skipped.
        if (shortcut.count() != 1)
            continue;
        if (shortcut[0] == exact || shortcut[0] == plain)
            return true;
    }
    return false;
}

bool windowShortcutKey(const QKeyEvent *key)
{
    switch (key->key()) {
    // A press of a lone modifier or an unknown key is never intercepted.
    case Qt::Key_unknown:
    case Qt::Key_Shift:
    case Qt::Key_Control:
    case Qt::Key_Alt:
    case Qt::Key_Meta:
    case Qt::Key_AltGr:
        return false;
    default:
        return true;
    }
}

} // namespace

TWindowShortcuts::TWindowShortcuts(QMainWindow *main) : QObject(main), m_main(main)
{
    // The application-wide filter sees events before the widgets they are sent to.
    qApp->installEventFilter(this);
}

TWindowShortcuts::~TWindowShortcuts()
{
    qApp->removeEventFilter(this);
}

QAction *TWindowShortcuts::LocalAction(QWidget *focus, const QKeyEvent *key) const
{
    if (!focus || focus->window() != m_main)
        return nullptr;
    const QList<QAction *> mainActions = m_main->actions();
    // The search walks up from the focus, stopping below the main window.
    for (QWidget *w = focus; w && w != m_main; w = w->parentWidget()) {
        for (QAction *action : w->actions()) {
            // Actions added to the main window itself are the ones that clash, so they never count
            // as local.
            if (!action->isEnabled() || !action->isVisible() || mainActions.contains(action))
                continue;
            // A WidgetShortcut action counts only on the focus widget itself, not on its parents.
            if (action->shortcutContext() == Qt::WidgetShortcut && w != focus)
                continue;
            if (windowShortcutMatches(action, key))
                return action;
        }
    }
    return nullptr;
}

bool TWindowShortcuts::clashesWithMain(const QKeyEvent *key) const
{
    for (const QAction *action : m_main->actions()) {
        if (action->isEnabled() && action->isVisible() && windowShortcutMatches(action, key))
            return true;
    }
    return false;
}

bool TWindowShortcuts::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::ShortcutOverride) {
        auto *key = static_cast<QKeyEvent *>(event);
        auto *focus = qobject_cast<QWidget *>(watched);
        // Only the focus widget itself, not the parents the event is passed on to.
        if (!focus || focus->window() != m_main || focus->window()->focusWidget() != focus)
            return false;
        // A new override discards any action still pending from an earlier key.
        m_pending.clear();
        if (!windowShortcutKey(key) || !clashesWithMain(key))
            return false;
        QAction *local = LocalAction(focus, key);
        if (!local)
            return false;
        // The key goes to the focus as a key press, past the shortcut map, and runs the action there.
        m_pending = local;
        m_pendingReceiver = watched;
        m_pendingKey = key->keyCombination();
        event->accept();
        return true;
    }
    if (event->type() == QEvent::KeyPress && m_pending) {
        auto *key = static_cast<QKeyEvent *>(event);
        // A different press drops the pending action and goes on normally.
        if (watched != m_pendingReceiver || key->keyCombination() != m_pendingKey) {
            m_pending.clear();
            return false;
        }
        const QPointer<QAction> action = m_pending;
        // The pending action is cleared before the trigger, so a key handled while the action runs
        // does not run it again.
        m_pending.clear();
        event->accept();
        // The action may have been deleted or disabled between the override and the press.
        if (action && action->isEnabled())
            action->trigger();
        return true;
    }
    return false;
}
