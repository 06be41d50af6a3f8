#pragma once

// Helpers of the code editor tests: events sent the way a user's keys and clicks arrive, windows
// shown with the focus where a user would have it, and settings cleared between tests.

#include "platform/registry/registry.h"
#include "qel_common/codeeditor/tqelsynedit.h"
#include "qstringprint.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPointingDevice>
#include <QWidget>

#include <gtest/gtest.h>

#include <memory>
#include <ostream>

namespace codeeditortest {

inline void processEvents(int ms = 0)
{
    QElapsedTimer timer;
    timer.start();
    do {
        QApplication::processEvents(QEventLoop::AllEvents, 20);
    } while (timer.elapsed() < ms);
}

inline void keyClick(QWidget *widget, int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier,
                     const QString &text = QString())
{
    QKeyEvent press(QEvent::KeyPress, key, modifiers, text);
    QApplication::sendEvent(widget, &press);
    QKeyEvent release(QEvent::KeyRelease, key, modifiers, text);
    QApplication::sendEvent(widget, &release);
}

inline void typeText(QWidget *widget, const QString &text)
{
    for (QChar c : text) {
        int key = c.toUpper().unicode();
        if (c == QLatin1Char('\n'))
            key = Qt::Key_Return;
        keyClick(widget, key, Qt::NoModifier, c == QLatin1Char('\n') ? QStringLiteral("\r") : QString(c));
    }
}

inline void mousePress(QWidget *widget, Qt::MouseButton button, const QPoint &pos,
                       Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    const QPointF local(pos);
    const QPointF global(widget->mapToGlobal(pos));
    QMouseEvent press(QEvent::MouseButtonPress, local, local, global, button, button, modifiers,
                      QPointingDevice::primaryPointingDevice());
    QApplication::sendEvent(widget, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, local, local, global, button, Qt::NoButton, modifiers,
                        QPointingDevice::primaryPointingDevice());
    QApplication::sendEvent(widget, &release);
}

// Shows the window and gives the widget the keyboard focus.
inline void showFocused(QWidget *window, QWidget *focus)
{
    window->show();
    window->activateWindow();
    QApplication::setActiveWindow(window);
    focus->setFocus();
    QElapsedTimer timer;
    timer.start();
    while (!focus->hasFocus() && timer.elapsed() < 2000)
        QApplication::processEvents(QEventLoop::AllEvents, 20);
}

inline void clearEditorSettings()
{
    qv::Registry reg;
    reg.deleteKey(QStringLiteral("\\Software\\Tarn"));
    reg.flush();
}

// A test whose editors start from no stored settings.
class EditorTest : public ::testing::Test {
protected:
    void SetUp() override { clearEditorSettings(); }
    void TearDown() override { clearEditorSettings(); }
};

// An editor of the class in a window of its own, shown, with the focus in the editing control and its
// settings read.
template <typename T>
std::unique_ptr<T> shownEditor(const QSize &size = QSize(640, 400))
{
    auto editor = std::make_unique<T>();
    editor->resize(size);
    showFocused(editor.get(), editor->Editor);
    editor->Loaded();
    return editor;
}

} // namespace codeeditortest
