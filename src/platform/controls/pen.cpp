/*
 * Stores the pen settings, emitting changed from each setter, and turns them into a QPen for
 * painting.
 */
#include "platform/controls/pen.h"

#include "platform/controls/colors.h"

#include <QPen>

namespace qv {

Pen::Pen(QObject *parent) : Persistent(parent) {}

void Pen::setColor(ControlTypes::TColor value)
{
    m_color = value;
    emit changed();
}

void Pen::setMode(ControlTypes::TPenMode value)
{
    m_mode = value;
    emit changed();
}

void Pen::setStyle(ControlTypes::TPenStyle value)
{
    m_style = value;
    emit changed();
}

void Pen::setWidth(int value)
{
    // A negative width is kept as 0; toQPen still draws a stored 0 as a 1-pixel line.
    m_width = qMax(0, value);
    emit changed();
}

QPen Pen::toQPen() const
{
    if (m_style == ControlTypes::psClear)
        return QPen(Qt::NoPen);
    static const Qt::PenStyle styles[] = {Qt::SolidLine, Qt::DashLine,       Qt::DotLine,  Qt::DashDotLine,
                                          Qt::DashDotDotLine, Qt::NoPen, Qt::SolidLine};
    // Width is clamped to 1..1000 and the style index to 0..6, so an out-of-range style value
    // takes the last table entry instead of reading past the table.
    QPen pen(toQColor(m_color), qBound(1, m_width, 1000), styles[qBound(0, int(m_style), 6)]);
    pen.setJoinStyle(Qt::MiterJoin);
    return pen;
}

} // namespace qv
