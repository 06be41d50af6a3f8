/*
 * Builds the scroll box on a QScrollArea whose inner content widget holds the children. When the
 * bounds change or realigned fires, updateContentSize grows the content to cover the children.
 * BorderStyle and AutoScroll go straight to the scroll area's frame and bar policies.
 */
#include "platform/controls/scrollbox.h"

#include "platform/controls/colors.h"

#include <QFrame>
#include <QScrollArea>
#include <QScrollBar>

namespace qv {

ScrollBox::ScrollBox(Component *owner) : WinControl(owner, new QScrollArea), m_content(new QWidget)
{
    scrollArea()->setWidget(m_content);
    // Not resizable, so the content keeps the size updateContentSize sets instead of being
    // stretched to the viewport.
    scrollArea()->setWidgetResizable(false);
    m_content->setAutoFillBackground(false);
    scrollArea()->setFrameShape(QFrame::StyledPanel);
    connect(this, &WinControl::realigned, this, &ScrollBox::updateContentSize);
    setBounds(0, 0, 185, 41);
}

QScrollArea *ScrollBox::scrollArea() const
{
    return static_cast<QScrollArea *>(widget());
}

QWidget *ScrollBox::containerWidget() const
{
    return m_content;
}

QRect ScrollBox::clientRect() const
{
    // Example: at 185 wide with bsSingle and ctl3D, the frame is 2 pixels and the client width
    // 181. Without ctl3D it is 183, and with no border 185.
    const int frame = m_borderStyle == ControlTypes::bsSingle ? (ctl3D() ? 2 : 1) : 0;
    return QRect(0, 0, qMax(0, width() - 2 * frame), qMax(0, height() - 2 * frame));
}

void ScrollBox::setAutoScroll(bool value)
{
    m_autoScroll = value;
    const Qt::ScrollBarPolicy policy = value ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff;
    scrollArea()->setHorizontalScrollBarPolicy(policy);
    scrollArea()->setVerticalScrollBarPolicy(policy);
}

void ScrollBox::setBorderStyle(ControlTypes::TBorderStyle value)
{
    m_borderStyle = value;
    scrollArea()->setFrameShape(value == ControlTypes::bsSingle ? QFrame::StyledPanel : QFrame::NoFrame);
    realign();
}

void ScrollBox::appearanceChanged()
{
    WinControl::appearanceChanged();
    if (!m_content)
        return;
    QPalette palette = m_content->palette();
    palette.setColor(QPalette::Window, toQColor(color()));
    m_content->setPalette(palette);
    // Also set on the viewport, so any part outside a smaller content widget shows the same
    // colour.
    m_content->setAutoFillBackground(true);
    scrollArea()->viewport()->setPalette(palette);
}

void ScrollBox::boundsChanged(const QRect &old)
{
    WinControl::boundsChanged(old);
    updateContentSize();
}

void ScrollBox::updateContentSize()
{
    // The content reaches as far as the children do, and at least over the visible area.
    QRect extent = clientRect();
    for (Control *c : controls()) {
        if (c->isVisible() || isDesigning())
            extent = extent.united(c->boundsRect());
    }
    // QRect::right() is left + width - 1, hence the +1. A child at x 200 that is 50 wide ends at
    // 249 and needs a content width of 250.
    m_content->resize(extent.right() + 1, extent.bottom() + 1);
}

} // namespace qv
