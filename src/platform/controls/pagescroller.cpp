/*
 * Gives the page scroller a 150 by 45 default size and paints it as a flat fill of its colour.
 */
#include "platform/controls/pagescroller.h"

#include "platform/controls/colors.h"

#include <QPainter>
#include <QWidget>

namespace qv {

PageScroller::PageScroller(Component *owner) : WinControl(owner)
{
    setBounds(0, 0, 150, 45);
}

void PageScroller::paint(QPainter &painter)
{
    painter.fillRect(widget()->rect(), toQColor(color()));
}

} // namespace qv
