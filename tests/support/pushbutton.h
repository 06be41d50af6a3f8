#pragma once

// Clicks the push button with a text among a window's children, as a user clicks it (the button takes the
// focus, as a click gives it). Header only.

#include <QApplication>
#include <QPushButton>
#include <QString>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

namespace qvtest {

// The button whose text, without its '&', is text: a failure when there is none or when it is disabled.
inline void clickPushButton(QWidget *window, const QString &text)
{
    for (QPushButton *b : window->findChildren<QPushButton *>()) {
        if (b->text().remove(u'&') == text) {
            ASSERT_TRUE(b->isEnabled()) << text.toStdString();
            QTest::mouseClick(b, Qt::LeftButton);
            QApplication::processEvents();
            return;
        }
    }
    FAIL() << "no button " << text.toStdString();
}

} // namespace qvtest
