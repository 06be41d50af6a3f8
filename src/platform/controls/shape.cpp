/*
 * Paints the shape. The pen width insets the widget rectangle, and the square kinds are reduced to
 * a centred square. Brush or pen changes and setShape all call appearanceChanged.
 */
#include "platform/controls/shape.h"

#include "platform/controls/brush.h"
#include "platform/controls/pen.h"

#include <QPainter>
#include <QWidget>

namespace qv {

Shape::Shape(Component *owner) : Control(owner), m_brush(new qv::Brush(this)), m_pen(new qv::Pen(this))
{
    connect(m_brush, &Brush::changed, this, [this] { appearanceChanged(); });
    connect(m_pen, &Pen::changed, this, [this] { appearanceChanged(); });
    setBounds(0, 0, 65, 65);
}

void Shape::setShape(ControlTypes::TShapeType value)
{
    m_shape = value;
    appearanceChanged();
}

void Shape::paint(QPainter &painter)
{
    const int pw = m_pen->style() == ControlTypes::psClear ? 0 : qMax(1, m_pen->width());
    // Insets by half the pen width so the stroke stays inside the widget; a 4-pixel pen moves each
    // edge in by 2.
    QRectF r = QRectF(widget()->rect()).adjusted(pw / 2.0, pw / 2.0, -pw / 2.0, -pw / 2.0);
    if (m_shape == ControlTypes::stSquare || m_shape == ControlTypes::stRoundSquare ||
        m_shape == ControlTypes::stCircle) {
        const qreal side = qMin(r.width(), r.height());
        // Example: a 100 by 60 rectangle becomes a 60-pixel square starting 20 pixels in from the
        // left.
        r = QRectF(r.center().x() - side / 2, r.center().y() - side / 2, side, side);
    }
    painter.setRenderHint(QPainter::Antialiasing, m_shape >= ControlTypes::stRoundRect);
    painter.setPen(m_pen->toQPen());
    painter.setBrush(m_brush->toQBrush());
    switch (m_shape) {
    case ControlTypes::stRoundRect:
    case ControlTypes::stRoundSquare: {
        // The radius is a quarter of the shorter side, so a shorter side of 60 gives a radius of
        // 15.
        const qreal radius = qMin(r.width(), r.height()) / 4;
        painter.drawRoundedRect(r, radius, radius);
        break;
    }
    case ControlTypes::stEllipse:
    case ControlTypes::stCircle:
        painter.drawEllipse(r);
        break;
    default:
        painter.drawRect(r);
        break;
    }
}

} // namespace qv
