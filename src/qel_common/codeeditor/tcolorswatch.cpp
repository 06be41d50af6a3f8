/*
 * A framed field filled with one colour; SetColor stores the colour and schedules a repaint.
 */
#include "qel_common/codeeditor/tcolorswatch.h"

#include <QPainter>

TColorSwatch::TColorSwatch(QWidget *parent)
    : QFrame(parent)
{
    setMinimumSize(24, 16);
}

void TColorSwatch::SetColor(const QColor &color)
{
    m_color = color;
    update();
}

void TColorSwatch::paintEvent(QPaintEvent *e)
{
    Q_UNUSED(e);
    QPainter p(this);
    // Shrunk by one pixel so that the 1-pixel dotted frame falls inside the widget.
    const QRect r = rect().adjusted(0, 0, -1, -1);
    p.fillRect(r, m_color);
    p.setPen(QPen(palette().color(QPalette::WindowText), 1, Qt::DotLine));
    p.drawRect(r);
}
