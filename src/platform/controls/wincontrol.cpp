/*
 * Implements the windowed base control, a parent that keeps its children in z-order and keeps its
 * windowed children in a separate tab list that drives the Qt focus chain. Children reach
 * insertControl and removeControl through Control, which is a friend. realign places aligned
 * children side by side inside alignRect. It then shifts or stretches unaligned ones by how much
 * the client size changed since their anchors were taken. While loading, realign does nothing and
 * tab orders wait in m_pendingTabOrder; loaded then sorts, chains and realigns once.
 */
#include "platform/controls/sizeconstraints.h"
#include "platform/controls/wincontrol.h"

#include "platform/controls/colors.h"
#include "platform/controls/font.h"
#include "platform/core/exception.h"

#include <QPainter>
#include <QWidget>

#include <algorithm>
#include <climits>
#include <QCoreApplication>

namespace qv {

WinControl::WinControl(Component *owner) : Control(owner) {}

WinControl::WinControl(Component *owner, QWidget *widget) : Control(owner, widget) {}

WinControl::~WinControl()
{
    // The parent's tab list names windowed children only; the control's own part is gone in ~Control.
    if (WinControl *parent = parentControl())
        parent->m_tabList.removeOne(this);
    // Child controls go with their parent, the frontmost first.
    while (!m_controls.isEmpty()) {
        Control *child = m_controls.takeLast();
        // Cleared before the delete, so the child no longer points at this parent while the child
        // is destroyed.
        child->m_parent = nullptr;
        // For a child that is not windowed the cast gives nullptr and nothing is removed.
        m_tabList.removeOne(qobject_cast<WinControl *>(child));
        delete child;
    }
}

QWidget *WinControl::containerWidget() const
{
    return widget();
}

QPoint WinControl::clientOrigin() const
{
    return QPoint();
}

QRect WinControl::clientRect() const
{
    return QRect(0, 0, width(), height());
}

QMargins WinControl::bevelMargins() const
{
    // Example: for a BevelKind other than none or flat, with both cuts set and BevelWidth 2, each
    // edge in BevelEdges gets 4 and the others 0. bkFlat gives at least 1 even when both cuts are
    // none.
    if (m_bevelKind == ControlTypes::bkNone)
        return QMargins();
    int size = 0;
    if (m_bevelInner != ControlTypes::bvNone)
        size += m_bevelWidth;
    if (m_bevelOuter != ControlTypes::bvNone)
        size += m_bevelWidth;
    if (m_bevelKind == ControlTypes::bkFlat)
        size = qMax(size, 1);
    return QMargins(m_bevelEdges.testFlag(ControlTypes::beLeft) ? size : 0,
                    m_bevelEdges.testFlag(ControlTypes::beTop) ? size : 0,
                    m_bevelEdges.testFlag(ControlTypes::beRight) ? size : 0,
                    m_bevelEdges.testFlag(ControlTypes::beBottom) ? size : 0);
}

QRect WinControl::alignRect() const
{
    QRect rect = clientRect();
    // Example: a 200 by 100 client with BorderWidth 2 and bevel margins of 2 on each side leaves a
    // rectangle at (4, 4) of 192 by 92.
    rect.adjust(m_borderWidth, m_borderWidth, -m_borderWidth, -m_borderWidth);
    return rect.marginsRemoved(bevelMargins());
}

QSize WinControl::anchorReferenceSize() const
{
    // DesignSize is used only while loading and only when it was read; loaded clears it.
    if (isLoading() && m_designSize.isValid())
        return m_designSize;
    return clientRect().size();
}

void WinControl::insertControl(Control *control)
{
    // Appended last, so the new child is frontmost, and its widget is raised to match.
    m_controls.append(control);
    if (control->widget())
        control->widget()->raise();
    if (auto *win = qobject_cast<WinControl *>(control)) {
        m_tabList.append(win);
        if (!isLoading() && win->m_pendingTabOrder >= 0) {
            // Example: with three windowed children already present, the new one lands at index 3,
            // and a pending order of 1 moves it to index 1. A pending order of 10 keeps it last.
            const int order = qMin(win->m_pendingTabOrder, int(m_tabList.size()) - 1);
            m_tabList.move(m_tabList.size() - 1, order);
        }
        // While a form is read, the chain is made once when it is loaded (sortTabList): chaining
        // every new child anew would walk the whole list per child.
        if (!isLoading())
            updateFocusChain();
    }
    controlInserted(control);
}

void WinControl::removeControl(Control *control)
{
    m_controls.removeOne(control);
    // Compared as pointers only: a control that is being destroyed is no longer a WinControl.
    if (m_tabList.removeIf([control](WinControl *w) { return static_cast<Control *>(w) == control; }) > 0)
        updateFocusChain();
    if (auto *win = qobject_cast<WinControl *>(control))
        win->m_pendingTabOrder = -1;
    controlRemoved(control);
    if (!isDestroying())
        realign();
}

void WinControl::controlInserted(Control *) {}

void WinControl::controlRemoved(Control *) {}

int WinControl::tabOrder() const
{
    if (WinControl *parent = parentControl()) {
        // While the parent loads the list is not sorted yet, so the value read from form text is
        // reported.
        if (parent->isLoading() && m_pendingTabOrder >= 0)
            return m_pendingTabOrder;
        return int(parent->m_tabList.indexOf(const_cast<WinControl *>(this)));
    }
    return m_pendingTabOrder;
}

void WinControl::setTabOrder(int value)
{
    // The value is recorded first: without a parent, tabOrder reports it and insertControl applies
    // it when the control is added.
    m_pendingTabOrder = value;
    WinControl *parent = parentControl();
    if (!parent || parent->isLoading() || value < 0)
        return; // sorted when the parent is loaded
    QList<WinControl *> &list = parent->m_tabList;
    const qsizetype from = list.indexOf(this);
    if (from < 0)
        return;
    // Values past the end clamp to the last place: with three windowed siblings, 10 gives index 2.
    list.move(from, qMin<qsizetype>(value, list.size() - 1));
    parent->updateFocusChain();
}

void WinControl::sortTabList()
{
    // The orders read from form text; the ones without keep their place behind them.
    std::stable_sort(m_tabList.begin(), m_tabList.end(), [](const WinControl *a, const WinControl *b) {
        // A missing order (-1) sorts as INT_MAX, after every order that was read. Pending orders
        // -1, 2, 0 come out as 0, 2, -1, and equal keys keep their list order.
        const int oa = a->m_pendingTabOrder < 0 ? INT_MAX : a->m_pendingTabOrder;
        const int ob = b->m_pendingTabOrder < 0 ? INT_MAX : b->m_pendingTabOrder;
        return oa < ob;
    });
    updateFocusChain();
}

void WinControl::updateFocusChain()
{
    QWidget *previous = nullptr;
    for (WinControl *control : std::as_const(m_tabList)) {
        QWidget *w = control->widget();
        // Controls without a widget are skipped, so the chain links their neighbours directly.
        if (!w)
            continue;
        // Without TabStop the widget takes focus only by click.
        w->setFocusPolicy(control->m_tabStop ? Qt::StrongFocus : Qt::ClickFocus);
        if (previous)
            QWidget::setTabOrder(previous, w);
        previous = w;
    }
}

void WinControl::setTabStop(bool value)
{
    m_tabStop = value;
    if (widget())
        widget()->setFocusPolicy(value ? Qt::StrongFocus : Qt::ClickFocus);
}

void WinControl::setBorderWidth(int value)
{
    // Clamped to 0..MaxFrameWidth; realign follows because alignRect shrinks or grows with it.
    m_borderWidth = qBound(0, value, MaxFrameWidth);
    realign();
    appearanceChanged();
}

void WinControl::setBevelEdges(ControlTypes::TBevelEdges value)
{
    m_bevelEdges = value;
    realign();
    appearanceChanged();
}

void WinControl::setBevelInner(ControlTypes::TBevelCut value)
{
    m_bevelInner = value;
    realign();
    appearanceChanged();
}

void WinControl::setBevelKind(ControlTypes::TBevelKind value)
{
    m_bevelKind = value;
    realign();
    appearanceChanged();
}

void WinControl::setBevelOuter(ControlTypes::TBevelCut value)
{
    m_bevelOuter = value;
    realign();
    appearanceChanged();
}

void WinControl::setBevelWidth(int value)
{
    m_bevelWidth = qBound(1, value, MaxFrameWidth);
    realign();
    appearanceChanged();
}

void WinControl::setCtl3D(bool value)
{
    m_ctl3D = value;
    // Setting Ctl3D directly stops inheriting it; children that still inherit take the new value.
    m_parentCtl3D = false;
    appearanceChanged();
    for (Control *c : std::as_const(m_controls)) {
        if (auto *w = qobject_cast<WinControl *>(c))
            w->takeParentCtl3D();
    }
}

void WinControl::setParentCtl3D(bool value)
{
    m_parentCtl3D = value;
    takeParentCtl3D();
}

void WinControl::takeParentCtl3D()
{
    // Nothing happens when the control is not inheriting, has no parent, or already matches, so
    // appearanceChanged runs only on a real change.
    if (!m_parentCtl3D || !parentControl() || parentControl()->ctl3D() == m_ctl3D)
        return;
    m_ctl3D = parentControl()->ctl3D();
    appearanceChanged();
}

void WinControl::setParentBackground(bool value)
{
    m_parentBackground = value;
    appearanceChanged();
}

QList<int> WinControl::designSize() const
{
    // Reports the current client size; m_designSize only holds what was read.
    const QRect client = clientRect();
    return {client.width(), client.height()};
}

void WinControl::setDesignSize(const QList<int> &value)
{
    // Exactly two numbers, width then height, are accepted; any other count throws an Exception.
    if (value.size() != 2)
        throw Exception(QCoreApplication::translate("wincontrol", "Недопустимое значение свойства"));
    m_designSize = QSize(value.at(0), value.at(1));
}

bool WinControl::isPropertyStored(const char *name) const
{
    if (qstrcmp(name, "Ctl3D") == 0)
        return !m_parentCtl3D;
    if (qstrcmp(name, "TabOrder") == 0)
        return parentControl() != nullptr;
    if (qstrcmp(name, "DesignSize") == 0) {
        // Written where anchor distances depend on it: an anchored control or one with anchored children.
        const auto far = ControlTypes::akRight | ControlTypes::akBottom;
        if (align() == ControlTypes::alNone && (anchors() & far))
            return true;
        return std::any_of(m_controls.begin(), m_controls.end(), [&](const Control *c) {
            return c->align() == ControlTypes::alNone && (c->anchors() & far);
        });
    }
    return Control::isPropertyStored(name);
}

void WinControl::orderChildComponents(QList<Component *> &children) const
{
    // Child controls in z-order (backmost first); whatever else stays in front of them, in its order.
    QList<Component *> ordered;
    ordered.reserve(children.size());
    for (Component *c : children) {
        if (!qobject_cast<Control *>(c))
            ordered.append(c);
    }
    for (Control *c : m_controls) {
        if (children.contains(c))
            ordered.append(c);
    }
    // A control in children that is not in m_controls makes the counts differ, and then the given
    // order is left as it was.
    if (ordered.size() == children.size())
        children = ordered;
}

void WinControl::realign()
{
    // m_aligning keeps a pass from starting while one is running.
    if (isLoading() || m_aligning || isDestroying())
        return;
    m_aligning = true;
    // In design mode hidden children are laid out too.
    const bool designing = isDesigning();
    QRect rect = alignRect();

    // Aligned children by side; within a side by position (the one nearest its edge first),
    // equal positions in z-order.
    auto placed = [&](ControlTypes::TAlign side) {
        QList<Control *> list;
        for (Control *c : std::as_const(m_controls)) {
            if (c->align() == side && (c->isVisible() || designing) && !c->isPlacedByParent())
                list.append(c);
        }
        // Example for alTop: children at top 50 and 0 are placed with the one at 0 first, so they
        // stack in their current visual order.
        std::stable_sort(list.begin(), list.end(), [side](const Control *a, const Control *b) {
            const QRect ra = a->boundsRect();
            const QRect rb = b->boundsRect();
            switch (side) {
            case ControlTypes::alTop:
                return ra.top() < rb.top();
            case ControlTypes::alBottom:
                return ra.top() + ra.height() > rb.top() + rb.height();
            case ControlTypes::alLeft:
                return ra.left() < rb.left();
            case ControlTypes::alRight:
                return ra.left() + ra.width() > rb.left() + rb.width();
            default:
                return false;
            }
        });
        return list;
    };

    for (Control *c : placed(ControlTypes::alTop)) {
        const QSize size = c->constraints()->clamp(QSize(rect.width(), c->height()));
        // The width comes from the remaining strip and the height is the child's own, both passed
        // through its constraints; rect then starts below the child. Example: rect at (0, 0) of
        // 300 by 200 and a child 40 high give the child 300 by 40 at (0, 0) and leave rect at top
        // 40 with 160 height.
        c->setBoundsFromLayout(QRect(rect.left(), rect.top(), size.width(), size.height()));
        rect.setTop(rect.top() + size.height());
    }
    for (Control *c : placed(ControlTypes::alBottom)) {
        const QSize size = c->constraints()->clamp(QSize(rect.width(), c->height()));
        c->setBoundsFromLayout(QRect(rect.left(), rect.top() + rect.height() - size.height(), size.width(), size.height()));
        rect.setHeight(rect.height() - size.height());
    }
    for (Control *c : placed(ControlTypes::alLeft)) {
        // Left and right children take the height left after top and bottom, never less than 0.
        const QSize size = c->constraints()->clamp(QSize(c->width(), qMax(0, rect.height())));
        c->setBoundsFromLayout(QRect(rect.left(), rect.top(), size.width(), size.height()));
        rect.setLeft(rect.left() + size.width());
    }
    for (Control *c : placed(ControlTypes::alRight)) {
        const QSize size = c->constraints()->clamp(QSize(c->width(), qMax(0, rect.height())));
        c->setBoundsFromLayout(QRect(rect.left() + rect.width() - size.width(), rect.top(), size.width(), size.height()));
        rect.setWidth(rect.width() - size.width());
    }
    for (Control *c : placed(ControlTypes::alClient)) {
        // Every client child gets the whole remaining rectangle, so several of them overlap.
        const QSize size = c->constraints()->clamp(QSize(qMax(0, rect.width()), qMax(0, rect.height())));
        c->setBoundsFromLayout(QRect(rect.topLeft(), size));
    }

    // Unaligned children keep their distances to the anchored edges.
    const QSize client = clientRect().size();
    for (Control *c : std::as_const(m_controls)) {
        // The new bounds are computed from the stored anchor origin and parent size, not from the
        // current bounds.
        if (c->align() != ControlTypes::alNone || !c->m_anchorParentSize.isValid() || c->isPlacedByParent())
            continue;
        const QRect origin = c->m_anchorOrigin;
        // Example: the client grew from 200 to 260 wide, so dw is 60. A child anchored right only
        // moves from x 100 to 160; one anchored left and right grows 60 wider; one anchored on
        // neither side moves by 30.
        const int dw = client.width() - c->m_anchorParentSize.width();
        const int dh = client.height() - c->m_anchorParentSize.height();
        const ControlTypes::TAnchors a = c->anchors();
        int x = origin.x();
        int y = origin.y();
        int w = origin.width();
        int h = origin.height();
        if (a.testFlag(ControlTypes::akRight)) {
            if (a.testFlag(ControlTypes::akLeft))
                w += dw;
            else
                x += dw;
        } else if (!a.testFlag(ControlTypes::akLeft)) {
            x += dw / 2;
        }
        if (a.testFlag(ControlTypes::akBottom)) {
            if (a.testFlag(ControlTypes::akTop))
                h += dh;
            else
                y += dh;
        } else if (!a.testFlag(ControlTypes::akTop)) {
            y += dh / 2;
        }
        c->setBoundsFromLayout(QRect(x, y, qMax(0, w), qMax(0, h)));
    }
    m_aligning = false;
    emit realigned();
}

void WinControl::loaded()
{
    Control::loaded();
    sortTabList();
    // Cleared so anchorReferenceSize uses the real client size from now on.
    m_designSize = QSize();
    // The children's anchor distances were measured against the size the layout was made at.
    realign();
}

void WinControl::boundsChanged(const QRect &old)
{
    Control::boundsChanged(old);
    // A move alone leaves the children's client coordinates unchanged, so only a change of size
    // realigns.
    if (old.size() != boundsRect().size())
        realign();
}

void WinControl::fontChanged()
{
    Control::fontChanged();
    for (Control *c : std::as_const(m_controls))
        c->takeParentFont();
}

void WinControl::appearanceChanged()
{
    Control::appearanceChanged();
    for (Control *c : std::as_const(m_controls)) {
        c->takeParentColor();
        c->takeParentShowHint();
        c->takeParentBiDiMode();
    }
}

void WinControl::designStateChanged()
{
    Control::designStateChanged();
    // Entering or leaving design mode changes whether hidden children are placed.
    realign();
}

void WinControl::drawBevel(QPainter &painter, QRect &rect, ControlTypes::TBevelCut cut, int width,
                           ControlTypes::TBevelEdges edges)
{
    if (cut == ControlTypes::bvNone || width <= 0)
        return;
    // Raised cuts put the highlight on top and left and the shadow on bottom and right. Lowered
    // swaps them, and bvSpace draws both in the painter's background color.
    QColor topLeft = toQColor(ControlTypes::clBtnHighlight);
    QColor bottomRight = toQColor(ControlTypes::clBtnShadow);
    if (cut == ControlTypes::bvLowered)
        std::swap(topLeft, bottomRight);
    if (cut == ControlTypes::bvSpace)
        topLeft = bottomRight = painter.background().color();
    for (int i = 0; i < width; ++i) {
        const QRect r = rect.adjusted(i, i, -i - 1, -i - 1);
        if (edges.testFlag(ControlTypes::beTop)) {
            painter.setPen(topLeft);
            painter.drawLine(r.left(), r.top(), r.right(), r.top());
        }
        if (edges.testFlag(ControlTypes::beLeft)) {
            painter.setPen(topLeft);
            painter.drawLine(r.left(), r.top(), r.left(), r.bottom());
        }
        if (edges.testFlag(ControlTypes::beBottom)) {
            painter.setPen(bottomRight);
            painter.drawLine(r.left(), r.bottom(), r.right(), r.bottom());
        }
        if (edges.testFlag(ControlTypes::beRight)) {
            painter.setPen(bottomRight);
            painter.drawLine(r.right(), r.top(), r.right(), r.bottom());
        }
    }
    // rect shrinks by width only on the drawn edges, so a following bevel is drawn inside this
    // one.
    rect.adjust(edges.testFlag(ControlTypes::beLeft) ? width : 0, edges.testFlag(ControlTypes::beTop) ? width : 0,
                edges.testFlag(ControlTypes::beRight) ? -width : 0, edges.testFlag(ControlTypes::beBottom) ? -width : 0);
}

void WinControl::paintBevelKind(QPainter &painter, QRect &rect)
{
    if (m_bevelKind == ControlTypes::bkNone)
        return;
    if (m_bevelKind == ControlTypes::bkFlat) {
        // A flat bevel is one lowered ring, whatever the cuts and BevelWidth are.
        drawBevel(painter, rect, ControlTypes::bvLowered, 1, m_bevelEdges);
        return;
    }
    // The outer cut goes first because it shrinks rect, which puts the inner cut inside it.
    drawBevel(painter, rect, m_bevelOuter, m_bevelWidth, m_bevelEdges);
    drawBevel(painter, rect, m_bevelInner, m_bevelWidth, m_bevelEdges);
}

} // namespace qv
