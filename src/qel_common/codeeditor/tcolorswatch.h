#pragma once

#include <QColor>
#include <QFrame>

// A small field that shows a colour, framed with a dotted border.
class TColorSwatch : public QFrame {
    Q_OBJECT
    Q_PROPERTY(QColor Color READ GetColor WRITE SetColor)

public:
    explicit TColorSwatch(QWidget *parent = nullptr);

    QColor GetColor() const { return m_color; }
    void SetColor(const QColor &color);
    QSize sizeHint() const override { return QSize(32, 20); }

protected:
    void paintEvent(QPaintEvent *e) override;

private:
    QColor m_color = Qt::black;
};
