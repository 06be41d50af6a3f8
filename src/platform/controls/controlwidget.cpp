/*
 * Passes the widget's painting, resizing and mouse presses, moves and releases on to the Control
 * it was built for, each only while a control is attached. After detach() clears the pointer, the
 * widget paints nothing and drops these events.
 */
#include "platform/controls/controlwidget.h"

#include "platform/controls/control.h"

#include <QPainter>

namespace qv {

ControlWidget::ControlWidget(Control *control, QWidget *parent) : QWidget(parent), m_control(control)
{
    setAttribute(Qt::WA_OpaquePaintEvent, false);
}

void ControlWidget::paintEvent(QPaintEvent *)
{
    if (!m_control)
        return;
    QPainter painter(this);
    m_control->paint(painter);
}

void ControlWidget::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    if (m_control)
        m_control->widgetResized();
}

void ControlWidget::mousePressEvent(QMouseEvent *event)
{
    if (m_control)
        m_control->mousePressed(event);
}

void ControlWidget::mouseMoveEvent(QMouseEvent *event)
{
    if (m_control)
        m_control->mouseMoved(event);
}

void ControlWidget::mouseReleaseEvent(QMouseEvent *event)
{
    if (m_control)
        m_control->mouseReleased(event);
}

} // namespace qv
