/*
 * Stores a brush's colour and style, signalling each change, and turns them into a QBrush.
 */
#include "platform/controls/brush.h"

#include "platform/controls/colors.h"

#include <QBrush>

namespace qv {

Brush::Brush(QObject *parent) : Persistent(parent) {}

void Brush::setColor(ControlTypes::TColor value)
{
    m_color = value;
    // Emitted on every set, even when the value does not change.
    emit changed();
}

void Brush::setStyle(ControlTypes::TBrushStyle value)
{
    m_style = value;
    emit changed();
}

QBrush Brush::toQBrush() const
{
    static const Qt::BrushStyle styles[] = {Qt::SolidPattern, Qt::NoBrush,    Qt::HorPattern,   Qt::VerPattern,
                                            Qt::FDiagPattern, Qt::BDiagPattern, Qt::CrossPattern, Qt::DiagCrossPattern};
    // The style is clamped to the table, so an out-of-range value takes the first or last pattern.
    return QBrush(toQColor(m_color), styles[qBound(0, int(m_style), 7)]);
}

} // namespace qv
