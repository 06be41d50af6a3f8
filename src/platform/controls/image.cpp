/*
 * Decodes the picture's stored data into a QImage whenever the Picture changes or Transparent is
 * switched, then updates AutoSize and repaints. Painting draws the image at its own size,
 * stretched, or scaled in proportion, placed at the top-left or centred. With no image, a design
 * surface shows a dashed outline instead.
 */
#include "platform/controls/image.h"

#include "platform/controls/picture.h"
#include "platform/controls/picturedata.h"

#include <QPainter>
#include <QWidget>

namespace qv {

Image::Image(Component *owner) : Control(owner), m_picture(new qv::Picture(this))
{
    connect(m_picture, &Picture::changed, this, &Image::pictureChanged);
    setBounds(0, 0, 105, 105);
}

void Image::pictureChanged()
{
    m_image = PictureData::image(m_picture->data());
    // The colour of the lower-left pixel stands for transparent, as in bitmaps of buttons.
    if (m_transparent && !m_image.hasAlphaChannel())
        m_image = PictureData::withTransparentLowerLeft(m_image);
    adjustAutoSize();
    appearanceChanged();
}

void Image::setCenter(bool value)
{
    m_center = value;
    appearanceChanged();
}

void Image::setProportional(bool value)
{
    m_proportional = value;
    appearanceChanged();
}

void Image::setStretch(bool value)
{
    m_stretch = value;
    appearanceChanged();
}

void Image::setTransparent(bool value)
{
    // An unchanged value returns early; otherwise the image would be decoded again for nothing.
    if (m_transparent == value)
        return;
    m_transparent = value;
    pictureChanged();
}

QSize Image::autoSizeHint() const
{
    return m_image.isNull() ? QSize() : m_image.size();
}

void Image::paint(QPainter &painter)
{
    const QRect r = widget()->rect();
    if (m_image.isNull()) {
        if (isDesigning()) {
            painter.setPen(QPen(Qt::black, 1, Qt::DashLine));
            painter.drawRect(r.adjusted(0, 0, -1, -1));
        }
        return;
    }
    QSize size = m_image.size();
    if (m_stretch) {
        // With Proportional, Stretch scales up or down and keeps the aspect ratio. Without
        // Stretch, Proportional only shrinks an image that is larger than the control; e.g.
        // 200x100 in a 100x100 control becomes 100x50.
        size = m_proportional ? size.scaled(r.size(), Qt::KeepAspectRatio) : r.size();
    } else if (m_proportional && (size.width() > r.width() || size.height() > r.height())) {
        size = size.scaled(r.size(), Qt::KeepAspectRatio);
    }
    QRect target(QPoint(0, 0), size);
    if (m_center)
        target.moveCenter(r.center());
    // Smoothing is turned on only when the image is drawn at a size other than its own.
    painter.setRenderHint(QPainter::SmoothPixmapTransform, size != m_image.size());
    painter.drawImage(target, m_image);
}

} // namespace qv
