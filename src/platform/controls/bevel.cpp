/*
 * Draws a bevel from two system colours chosen by Style, in the pattern chosen by Shape. The
 * setters store a value and then call appearanceChanged(). paint() works on the widget's rectangle
 * and draws nothing for a spacer outside design time.
 */
#include "platform/controls/bevel.h"

#include "platform/controls/colors.h"

#include <QPainter>
#include <QWidget>

namespace qv {

Bevel::Bevel(Component *owner) : Control(owner)
{
    // Starts as a 50 by 50 control at the origin.
    setBounds(0, 0, 50, 50);
}

void Bevel::setShape(ControlTypes::TBevelShape value)
{
    m_shape = value;
    appearanceChanged();
}

void Bevel::setStyle(ControlTypes::TBevelStyle value)
{
    m_style = value;
    appearanceChanged();
}

void Bevel::paint(QPainter &painter)
{
    const QRect r = widget()->rect();
    QColor first = toQColor(ControlTypes::clBtnShadow);
    QColor second = toQColor(ControlTypes::clBtnHighlight);
    // Lowered keeps the shadow outside and the highlight inside; raised swaps them, so the light
    // edge comes first.
    if (m_style == ControlTypes::bsRaised)
        std::swap(first, second);
    // Two lines each: the first colour outside-top, the second one pixel further in.
    auto hline = [&](int y) {
        painter.setPen(first);
        painter.drawLine(r.left(), y, r.right(), y);
        painter.setPen(second);
        painter.drawLine(r.left(), y + 1, r.right(), y + 1);
    };
    auto vline = [&](int x) {
        painter.setPen(first);
        painter.drawLine(x, r.top(), x, r.bottom());
        painter.setPen(second);
        painter.drawLine(x + 1, r.top(), x + 1, r.bottom());
    };
    switch (m_shape) {
    case ControlTypes::bsBox:
        painter.setPen(first);
        painter.drawLine(r.topLeft(), r.topRight());
        painter.drawLine(r.topLeft(), r.bottomLeft());
        painter.setPen(second);
        painter.drawLine(r.bottomLeft(), r.bottomRight());
        painter.drawLine(r.topRight(), r.bottomRight());
        break;
    case ControlTypes::bsFrame:
        painter.setPen(first);
        // Two rectangles one pixel apart: on a 50 by 50 widget, the first spans (0,0) to (47,47)
        // and the second (1,1) to (48,48).
        painter.drawRect(r.adjusted(0, 0, -2, -2));
        painter.setPen(second);
        painter.drawRect(r.adjusted(1, 1, -1, -1));
        break;
    case ControlTypes::bsTopLine:
        hline(r.top());
        break;
    case ControlTypes::bsBottomLine:
        // One row up from the bottom, so the second line of the pair lands on the last row.
        hline(r.bottom() - 1);
        break;
    case ControlTypes::bsLeftLine:
        vline(r.left());
        break;
    case ControlTypes::bsRightLine:
        vline(r.right() - 1);
        break;
    case ControlTypes::bsSpacer:
        // A spacer is invisible at run time; only the designer shows its dotted outline.
        if (isDesigning()) {
            painter.setPen(QPen(first, 1, Qt::DotLine));
            painter.drawRect(r.adjusted(0, 0, -1, -1));
        }
        break;
    }
}

} // namespace qv
