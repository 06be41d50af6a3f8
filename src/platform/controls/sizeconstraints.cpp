/*
 * Stores the four size limits, emitting changed only when one actually changes, and clamps sizes
 * to them.
 */
#include "platform/controls/sizeconstraints.h"

namespace qv {

SizeConstraints::SizeConstraints(QObject *parent) : Persistent(parent) {}

void SizeConstraints::set(int &field, int value)
{
    // A negative value becomes 0, which means no limit.
    value = qMax(0, value);
    if (field != value) {
        field = value;
        emit changed();
    }
}

void SizeConstraints::setMaxHeight(int value)
{
    set(m_maxHeight, value);
}

void SizeConstraints::setMaxWidth(int value)
{
    set(m_maxWidth, value);
}

void SizeConstraints::setMinHeight(int value)
{
    set(m_minHeight, value);
}

void SizeConstraints::setMinWidth(int value)
{
    set(m_minWidth, value);
}

QSize SizeConstraints::clamp(QSize size) const
{
    int w = size.width();
    int h = size.height();
    if (m_maxWidth > 0)
        w = qMin(w, m_maxWidth);
    if (m_maxHeight > 0)
        h = qMin(h, m_maxHeight);
    // Minimums apply after maximums. With MaxWidth 50 and MinWidth 80, a width of 30 becomes 50
    // and then 80.
    if (m_minWidth > 0)
        w = qMax(w, m_minWidth);
    if (m_minHeight > 0)
        h = qMax(h, m_minHeight);
    return QSize(w, h);
}

} // namespace qv
