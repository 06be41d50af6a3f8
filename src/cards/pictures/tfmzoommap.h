#pragma once

// The navigator of the region editor: the whole picture, scaled to the window with its aspect kept,
// the part the editor shows marked; a click or a drag centres the editor there.

#include <QImage>
#include <QRect>
#include <QWidget>

#include <functional>

class TfmZoomMap : public QWidget {
    Q_OBJECT

public:
    explicit TfmZoomMap(QWidget *parent);

    void SetPicture(const QImage &Picture);
    void SetVisibleRect(const QRect &Rect);
    QRect VisibleRect() const { return m_visible; }
    // Height / width of the picture (1 without one).
    double Ratio() const;
    // The picture point of a point of the window.
    QPoint PicturePoint(const QPoint &Point) const;

    std::function<void(const QPoint &PicturePoint)> OnCenter;
    std::function<void(bool Shown)> OnShown;

protected:
    void paintEvent(QPaintEvent *Event) override;
    void resizeEvent(QResizeEvent *Event) override;
    void mousePressEvent(QMouseEvent *Event) override;
    void mouseMoveEvent(QMouseEvent *Event) override;
    void showEvent(QShowEvent *Event) override;
    void hideEvent(QHideEvent *Event) override;

private:
    QImage m_picture;
    QRect m_visible;
};
