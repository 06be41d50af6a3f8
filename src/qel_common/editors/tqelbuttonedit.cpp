/*
 * Shows one hint per button in a tool-tip-style label. The edit and each of its buttons report
 * mouse movement: buttonMouseMoved records the button and the global cursor position and starts
 * the single-shot show timer. When that timer fires with the cursor still at that position,
 * showHint builds a QLabel from that button's line in m_hints and starts the hide timer. hideHint
 * stops both timers and deletes the label; it runs on every new position, on movement over the
 * text and when the hide timer fires. m_hintWindow is a QPointer, so it reads null once the label
 * is gone, and deleting through it again does nothing.
 */
#include "qel_common/editors/tqelbuttonedit.h"

#include <QApplication>
#include <QCursor>
#include <QLabel>
#include <QMouseEvent>
#include <QScreen>
#include <QStyle>
#include <QTimer>
#include <QToolButton>
#include <QToolTip>

namespace {
// How long a hint stays, as the platform's tool tips do.
constexpr int ButtonHintShowTime = 10000;
} // namespace

TQELButtonEdit::TQELButtonEdit(QWidget *parent)
    : qv::grid::ButtonEdit(parent), m_showTimer(new QTimer(this)), m_hideTimer(new QTimer(this))
{
    m_showTimer->setSingleShot(true);
    // The show timer waits for the style's tool-tip wake-up delay and fires once per start.
    m_showTimer->setInterval(style()->styleHint(QStyle::SH_ToolTip_WakeUpDelay));
    m_hideTimer->setSingleShot(true);
    m_hideTimer->setInterval(ButtonHintShowTime);
    connect(m_showTimer, &QTimer::timeout, this, &TQELButtonEdit::showHint);
    connect(m_hideTimer, &QTimer::timeout, this, &TQELButtonEdit::hideHint);
    // Tracking lets mouseMoveEvent arrive with no mouse button held, so that moving onto the text
    // can hide a hint.
    setMouseTracking(true);
}

TQELButtonEdit::~TQELButtonEdit()
{
    delete m_hintWindow.data();
}

void TQELButtonEdit::watchButtons()
{
    // m_watched counts the buttons already hooked, so each call hooks only buttons added since.
    // For example, with 2 hooked and 3 present, only button 2 is hooked.
    for (; m_watched < buttonCount(); ++m_watched) {
        button(m_watched)->setMouseTracking(true);
        button(m_watched)->installEventFilter(this);
    }
}

bool TQELButtonEdit::eventFilter(QObject *watched, QEvent *event)
{
    // Enter is taken too, so a hint is timed from the moment the cursor lands on a button, even
    // without further movement.
    if (event->type() == QEvent::MouseMove || event->type() == QEvent::Enter) {
        for (int i = 0; i < buttonCount(); ++i) {
            if (button(i) == watched)
                buttonMouseMoved(i, QCursor::pos());
        }
    }
    // The event is always passed on and never consumed here.
    return qv::grid::ButtonEdit::eventFilter(watched, event);
}

void TQELButtonEdit::mouseMoveEvent(QMouseEvent *event)
{
    watchButtons();
    textMouseMoved();
    qv::grid::ButtonEdit::mouseMoveEvent(event);
}

void TQELButtonEdit::buttonMouseMoved(int index, const QPoint &globalPos)
{
    watchButtons();
    // A repeated report at the same point, such as Enter followed by a move to that point, does
    // not restart the delay.
    if (globalPos == m_lastPos)
        return;
    hideHint();
    // A button with no hint line, or an empty one, only hides; m_lastPos then keeps its old value.
    if (index >= 0 && index < m_hints.size() && !m_hints.at(index).isEmpty()) {
        m_hintButton = index;
        m_lastPos = globalPos;
        m_showTimer->start();
    }
}

void TQELButtonEdit::textMouseMoved()
{
    hideHint();
}

void TQELButtonEdit::showHint()
{
    m_showTimer->stop();
    // The index is checked again because setButtonHints may have shortened the list while the
    // timer ran.
    if (QCursor::pos() != m_lastPos || m_hintButton < 0 || m_hintButton >= m_hints.size())
        return;
    delete m_hintWindow.data();
    // The label is a ToolTip-flagged top-level window parented to the edit.
    auto *hint = new QLabel(m_hints.at(m_hintButton), this, Qt::ToolTip);
    hint->setPalette(QToolTip::palette());
    hint->setAutoFillBackground(true);
    hint->setMargin(2);
    hint->setFrameShape(QFrame::Box);
    hint->setWordWrap(false);
    QScreen *screen = QApplication::screenAt(m_lastPos);
    // 1024 is used when no screen contains the point.
    const int screenWidth = screen ? screen->geometry().width() : 1024;
    // Wrapping is turned on only when the unwrapped text is wider than the screen. For example, a
    // 1500-pixel hint on a 1280-pixel screen wraps at 1280.
    if (hint->sizeHint().width() > screenWidth) {
        hint->setWordWrap(true);
        hint->setFixedWidth(screenWidth);
    }
    hint->adjustSize();
    // The hint is placed 16 pixels below the cursor.
    hint->move(m_lastPos + QPoint(0, 16));
    hint->show();
    m_hintWindow = hint;
    m_hideTimer->start();
}

void TQELButtonEdit::hideHint()
{
    m_showTimer->stop();
    m_hideTimer->stop();
    delete m_hintWindow.data();
}
