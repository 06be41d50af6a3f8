#pragma once

// The order in which the window manager stacks the program's windows, worked out from what the program tells
// it: the offscreen platform of the tests keeps no order of its own. As every window manager of the desktops
// does, a window that stays on top is above every window that does not; a window transient for another (a
// dialog of its owner) is kept above its owner and in its owner's layer at least; of two windows unrelated in
// the same layer, the one that holds the active window is above. Header only.

#include <QApplication>
#include <QPoint>
#include <QWidget>
#include <QWindow>

namespace qvtest {

// The layer of the window: 1 for a window that stays on top (or is transient for one), else 0.
inline int stackingLayer(const QWindow *window)
{
    for (const QWindow *w = window; w != nullptr; w = w->transientParent())
        if (w->flags().testFlag(Qt::WindowStaysOnTopHint))
            return 1;
    return 0;
}

// Whether the window is other itself or transient for it, directly or through others.
inline bool isTransientFor(const QWindow *window, const QWindow *other)
{
    for (const QWindow *w = window; w != nullptr; w = w->transientParent())
        if (w == other)
            return true;
    return false;
}

// Whether the window manager keeps upper above lower (both shown top-level windows).
inline bool stackedAbove(const QWindow *upper, const QWindow *lower)
{
    if (upper == lower)
        return false;
    if (stackingLayer(upper) != stackingLayer(lower))
        return stackingLayer(upper) > stackingLayer(lower);
    if (isTransientFor(upper, lower))
        return true;
    if (isTransientFor(lower, upper))
        return false;
    const QWindow *active = QGuiApplication::focusWindow();
    return active != nullptr && isTransientFor(active, upper) && !isTransientFor(active, lower);
}

// The top-level window a user sees and clicks at the global point: the one of the shown windows there that
// is stacked above all others there; nullptr when none is.
inline QWindow *windowSeenAt(const QPoint &global)
{
    QList<QWindow *> there;
    for (QWindow *w : QGuiApplication::topLevelWindows())
        if (w->isVisible() && w->geometry().contains(global))
            there << w;
    for (QWindow *candidate : std::as_const(there)) {
        bool above = true;
        for (QWindow *other : std::as_const(there))
            above = above && (other == candidate || stackedAbove(candidate, other));
        if (above)
            return candidate;
    }
    return nullptr;
}

} // namespace qvtest
