/*
 * Sets up the panel's default look and bounds, and draws it in layers: a fill in its colour, a
 * one-pixel frame for the single border style, and the outer bevel. Then, inset by the border
 * width, it draws the inner bevel and the caption. bevelMargins gives how far the frame and bevels
 * reach into the client area.
 */
#include "platform/controls/custompanel.h"

#include "platform/controls/colors.h"

#include <QPainter>
#include <QWidget>

namespace qv {

CustomPanel::CustomPanel(Component *owner) : WinControl(owner)
{
    setAlignment(ControlTypes::taCenter);
    setBevelInner(ControlTypes::bvNone);
    setBevelOuter(ControlTypes::bvRaised);
    setUseDockManager(true);
    setColor(ControlTypes::clBtnFace);
    setParentColor(false);
    setBounds(0, 0, 185, 41);
}

void CustomPanel::setBorderStyle(ControlTypes::TBorderStyle value)
{
    m_borderStyle = value;
    realign();
    appearanceChanged();
}

QMargins CustomPanel::bevelMargins() const
{
    // The single border adds one pixel and each bevel that is not bvNone adds BevelWidth; e.g.
    // bsSingle with both bevels at width 2 gives a margin of 1 + 2 + 2 = 5 on every side.
    int size = m_borderStyle == ControlTypes::bsSingle ? 1 : 0;
    if (bevelOuter() != ControlTypes::bvNone)
        size += bevelWidth();
    if (bevelInner() != ControlTypes::bvNone)
        size += bevelWidth();
    return QMargins(size, size, size, size);
}

void CustomPanel::paint(QPainter &painter)
{
    QRect rect = widget()->rect();
    painter.fillRect(rect, toQColor(color()));
    if (m_borderStyle == ControlTypes::bsSingle) {
        painter.setPen(toQColor(ControlTypes::clWindowFrame));
        painter.drawRect(rect.adjusted(0, 0, -1, -1));
        rect.adjust(1, 1, -1, -1);
    }
    drawBevel(painter, rect, bevelOuter(), bevelWidth());
    // The caption is laid out in the rectangle left after this inset, so a wider border moves the
    // text inwards.
    rect.adjust(borderWidth(), borderWidth(), -borderWidth(), -borderWidth());
    drawBevel(painter, rect, bevelInner(), bevelWidth());
    if (caption().isEmpty())
        return;
    int flags = Qt::AlignVCenter | Qt::TextSingleLine;
    switch (alignment()) {
    case ControlTypes::taLeftJustify:
        flags |= Qt::AlignLeft;
        break;
    case ControlTypes::taRightJustify:
        flags |= Qt::AlignRight;
        break;
    // Any other alignment, taCenter included, centres the caption.
    default:
        flags |= Qt::AlignHCenter;
        break;
    }
    painter.setFont(widget()->font());
    painter.setPen(isEnabled() ? widget()->palette().color(QPalette::WindowText) : toQColor(ControlTypes::clGrayText));
    painter.drawText(rect, flags, caption());
}

} // namespace qv
