#pragma once

// Types text into a widget key by key, any letters (QTest's own typing takes only Latin-1 letters).

#include <QString>
#include <QTest>
#include <QWidget>

namespace qvtest {

inline void typeText(QWidget *widget, const QString &text)
{
    for (const QChar ch : text) {
        const auto key = static_cast<Qt::Key>(ch.isLetter() ? ch.toUpper().unicode() : ch.unicode());
        QTest::sendKeyEvent(QTest::Click, widget, key, QString(ch), Qt::NoModifier);
    }
}

} // namespace qvtest
