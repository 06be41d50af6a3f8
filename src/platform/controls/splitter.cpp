/*
 * Implements a drag bar that resizes the neighbouring control aligned to the same side of the
 * parent. A left-button press records the cursor's screen position. Each move turns the cursor
 * travel along the splitter's axis into a delta for moveBy. moveBy finds the neighbour through
 * resizedControl, clamps its new width or height by MinSize and by the room the parent's other
 * aligned controls leave, and sets it. The drag lasts until the button is released.
 */
#include "platform/controls/splitter.h"

#include "platform/controls/colors.h"
#include "platform/controls/wincontrol.h"

#include <QMouseEvent>
#include <QPainter>
#include <QWidget>

namespace qv {

// Starts as a bar 3 pixels wide on the left, which matches the defaults declared for Align and
// Cursor.
Splitter::Splitter(Component *owner) : Control(owner)
{
    setAlign(ControlTypes::alLeft);
    setCursor(ControlTypes::crHSplit);
    setBounds(0, 0, 3, 100);
}

void Splitter::setBeveled(bool value)
{
    m_beveled = value;
    appearanceChanged();
}

bool Splitter::horizontal() const
{
    return align() == ControlTypes::alTop || align() == ControlTypes::alBottom;
}

Control *Splitter::resizedControl() const
{
    WinControl *parent = parentControl();
    if (!parent)
        return nullptr;
    // A neighbour counts only when its edge meets the splitter exactly: for alLeft, a control at x
    // 0 with width 150 touches a splitter whose left is 150.
    const QRect me = boundsRect();
    for (Control *c : parent->controls()) {
        if (c == this || c->align() != align() || !c->isVisible())
            continue;
        const QRect r = c->boundsRect();
        bool touches = false;
        switch (align()) {
        case ControlTypes::alLeft:
            touches = r.left() + r.width() == me.left();
            break;
        case ControlTypes::alRight:
            touches = r.left() == me.left() + me.width();
            break;
        case ControlTypes::alTop:
            touches = r.top() + r.height() == me.top();
            break;
        case ControlTypes::alBottom:
            touches = r.top() == me.top() + me.height();
            break;
        default:
            break;
        }
        if (touches)
            return c;
    }
    return nullptr;
}

void Splitter::moveBy(int delta)
{
    Control *target = resizedControl();
    WinControl *parent = parentControl();
    if (!target || !parent || delta == 0)
        return;
    // Growing the neighbour on the left or top means moving right or down; on the other sides the reverse.
    const bool grows = align() == ControlTypes::alLeft || align() == ControlTypes::alTop;
    const int old = horizontal() ? target->height() : target->width();
    int size = old + (grows ? delta : -delta);
    // Leave MinSize for the controls that take the rest of the space.
    const QRect area = parent->alignRect();
    // The sum covers every visible control on the same axis except the target, and that includes
    // the splitter itself.
    qint64 used = 0;
    for (Control *c : parent->controls()) {
        if (c == target || !c->isVisible())
            continue;
        if (horizontal() && (c->align() == ControlTypes::alTop || c->align() == ControlTypes::alBottom))
            used += c->height();
        if (!horizontal() && (c->align() == ControlTypes::alLeft || c->align() == ControlTypes::alRight))
            used += c->width();
    }
    // Example: an area 400 wide, another left panel of 100 and this 3-pixel splitter give used 103
    // and, with MinSize 30, room 267. A drag that asks for 350 is cut to 267. Room never drops
    // below zero.
    const int room = int(qBound<qint64>(qint64(0), (horizontal() ? area.height() : area.width()) - used - m_minSize, qint64(QWIDGETSIZE_MAX)));
    // The upper bound is never below MinSize, and the floor on the next line keeps the neighbour
    // at least MinSize wide or high even when room is smaller.
    size = qMin(size, qMax(room, m_minSize));
    size = qMax(size, m_minSize);
    if (size == old)
        return;
    if (horizontal())
        target->setHeight(size);
    else
        target->setWidth(size);
}

void Splitter::paint(QPainter &painter)
{
    const QRect rect = widget()->rect();
    painter.fillRect(rect, toQColor(color()));
    if (!m_beveled)
        return;
    painter.setPen(toQColor(ControlTypes::clBtnHighlight));
    if (horizontal())
        painter.drawLine(rect.left(), rect.top(), rect.right(), rect.top());
    else
        painter.drawLine(rect.left(), rect.top(), rect.left(), rect.bottom());
    painter.setPen(toQColor(ControlTypes::clBtnShadow));
    if (horizontal())
        painter.drawLine(rect.left(), rect.bottom(), rect.right(), rect.bottom());
    else
        painter.drawLine(rect.right(), rect.top(), rect.right(), rect.bottom());
}

void Splitter::mousePressed(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton || isDesigning())
        return;
    m_dragging = true;
    // Screen coordinates are used because they stay fixed while the splitter's own widget moves
    // under the cursor.
    m_dragStart = event->globalPosition().toPoint();
}

void Splitter::mouseMoved(QMouseEvent *event)
{
    if (!m_dragging)
        return;
    const QPoint now = event->globalPosition().toPoint();
    const int delta = horizontal() ? now.y() - m_dragStart.y() : now.x() - m_dragStart.x();
    const QRect before = boundsRect();
    moveBy(delta);
    // Only the distance the splitter really moved is used up.
    const QRect after = boundsRect();
    // Example: if a drag of 200 moves the splitter only 117, the start advances by 117. The other
    // 83 pixels stay in the next delta, so the splitter comes back only once the cursor returns
    // past it.
    const int moved = horizontal() ? after.top() - before.top() : after.left() - before.left();
    if (horizontal())
        m_dragStart.ry() += moved;
    else
        m_dragStart.rx() += moved;
}

void Splitter::mouseReleased(QMouseEvent *)
{
    // Later moves are ignored until the next left press.
    m_dragging = false;
}

} // namespace qv
