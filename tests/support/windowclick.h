#pragma once

// Clicks a widget the way the window system does: the press and the release go to the QWindow of the
// widget's top-level window at the widget's middle, and Qt passes them on from there. An event filter of
// the program sees them as it sees a user's click (a click on the widget itself would skip the window).
// Header only.

#include <QPoint>
#include <QTest>
#include <QWidget>
#include <QWindow>

#include <gtest/gtest.h>

namespace qvtest {

inline void clickThroughWindow(QWidget *widget)
{
    ASSERT_NE(widget, nullptr);
    QWidget *top = widget->window();
    QWindow *window = top->windowHandle();
    ASSERT_NE(window, nullptr) << "the widget's window is not shown";
    const QPoint at = widget->mapTo(top, widget->rect().center());
    QTest::mouseMove(window, at);
    QTest::mouseClick(window, Qt::LeftButton, {}, at);
}

} // namespace qvtest
