/*
 * Keeps the navigator's height equal to its width times the picture's height/width ratio, so the
 * whole picture fills the window with its aspect kept. Window points then turn into picture points
 * by one scale, picture height over window height. The visible rectangle, in picture coordinates,
 * is scaled the other way and hatched in red unless it covers the whole picture. A press or a
 * left-button drag reports the picture point through OnCenter, and showing or hiding is reported
 * through OnShown.
 */
#include "cards/pictures/tfmzoommap.h"

#include <QMouseEvent>
#include <QPainter>

TfmZoomMap::TfmZoomMap(QWidget *parent) : QWidget(parent, Qt::Tool | Qt::WindowStaysOnTopHint)
{
    setObjectName(QStringLiteral("fmZoomMap"));
    setWindowTitle(tr("Навигация"));
    resize(200, 200);
}

void TfmZoomMap::SetPicture(const QImage &Picture)
{
    m_picture = Picture;
    // Example: a 400 x 200 picture in a 200-wide window gives ratio 0.5 and a height of 100; qMax
    // keeps the height at least 1.
    resize(width(), qMax(1, int(width() * Ratio() + 0.5)));
    update();
}

void TfmZoomMap::SetVisibleRect(const QRect &Rect)
{
    m_visible = Rect;
    update();
}

double TfmZoomMap::Ratio() const
{
    if (m_picture.isNull() || m_picture.width() == 0)
        return 1.0;
    return double(m_picture.height()) / m_picture.width();
}

QPoint TfmZoomMap::PicturePoint(const QPoint &Point) const
{
    if (m_picture.isNull() || height() == 0)
        return Point;
    // One scale serves both axes because the window keeps the picture's aspect: a 200-high window
    // over a 1000-high picture maps the window point (50, 20) to the picture point (250, 100).
    const double scale = double(m_picture.height()) / height();
    return QPoint(int(Point.x() * scale), int(Point.y() * scale));
}

void TfmZoomMap::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    if (m_picture.isNull())
        return;
    p.drawImage(rect(), m_picture);
    // A visible rectangle that holds the whole picture marks nothing.
    if (m_visible.isValid() && !m_visible.contains(m_picture.rect())) {
        const double scale = double(height()) / m_picture.height();
        const QRectF r(m_visible.x() * scale, m_visible.y() * scale, m_visible.width() * scale,
                       m_visible.height() * scale);
        p.setPen(QPen(Qt::red, 1));
        p.setBrush(QBrush(Qt::red, Qt::DiagCrossPattern));
        p.drawRect(r);
    }
}

void TfmZoomMap::resizeEvent(QResizeEvent *Event)
{
    QWidget::resizeEvent(Event);
    // Any resize, also one by the user, is pulled back to the picture's aspect; once the height
    // matches, no further resize is made, which ends the recursion.
    const int wanted = qMax(1, int(width() * Ratio() + 0.5));
    if (height() != wanted)
        resize(width(), wanted);
}

void TfmZoomMap::mousePressEvent(QMouseEvent *Event)
{
    if (OnCenter && Event->button() == Qt::LeftButton)
        OnCenter(PicturePoint(Event->position().toPoint()));
}

void TfmZoomMap::mouseMoveEvent(QMouseEvent *Event)
{
    if (OnCenter && (Event->buttons() & Qt::LeftButton))
        OnCenter(PicturePoint(Event->position().toPoint()));
}

void TfmZoomMap::showEvent(QShowEvent *Event)
{
    QWidget::showEvent(Event);
    if (OnShown)
        OnShown(true);
}

void TfmZoomMap::hideEvent(QHideEvent *Event)
{
    QWidget::hideEvent(Event);
    if (OnShown)
        OnShown(false);
}
