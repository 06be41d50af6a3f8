#pragma once

#include <QWidget>

namespace qv {

class Control;

// The widget of the self-painted controls: painting, resizing and the mouse go to the control.
class ControlWidget : public QWidget {
    Q_OBJECT
public:
    explicit ControlWidget(Control *control, QWidget *parent = nullptr);

    Control *control() const { return m_control; }
    // Called by the control while it is destroyed: nothing is forwarded afterwards.
    void detach() { m_control = nullptr; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    Control *m_control;
};

} // namespace qv
