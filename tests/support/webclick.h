#pragma once

// Clicks an element of a page shown in a web view as a user does: the element scrolled into view, the
// mouse pressed and released at its middle on the engine's widget that takes the input. Header only,
// for the tests of the browser window.

#include "qvtest.h"

#include <QJsonObject>
#include <QPoint>
#include <QString>
#include <QTest>
#include <QVariant>
#include <QWebEnginePage>
#include <QWebEngineView>

#include <gtest/gtest.h>

namespace qvtest {

// False when no element matches the CSS selector (or the page did not answer).
inline bool clickPageElement(QWebEngineView *view, const QString &selector)
{
    QVariant answer;
    bool done = false;
    view->page()->runJavaScript(
        QStringLiteral("(function(){var e=document.querySelector(%1);if(!e)return null;e.scrollIntoView();"
                       "var r=e.getBoundingClientRect();return {x:r.left+r.width/2,y:r.top+r.height/2};})()")
            .arg(QStringLiteral("'") + QString(selector).replace(u'\'', QStringLiteral("\\'")) + u'\''),
        [&](const QVariant &v) {
            answer = v;
            done = true;
        });
    if (!QTest::qWaitFor([&] { return done; }, qvtest::HangLimitMs) || !answer.isValid() || answer.isNull())
        return false;
    const QVariantMap at = answer.toMap();
    const QPoint point(qRound(at.value(QStringLiteral("x")).toDouble()),
                       qRound(at.value(QStringLiteral("y")).toDouble()));
    QWidget *target = view->focusProxy() ? view->focusProxy() : view;
    QTest::mouseMove(target, point);
    QTest::mouseClick(target, Qt::LeftButton, {}, point);
    return true;
}

} // namespace qvtest
