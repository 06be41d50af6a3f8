/*
 * Paints a container bar: its colour, then the picture tiled over the whole widget, then the bevel
 * of its BevelKind. Any change to the picture triggers a repaint.
 */
#include "platform/controls/controlbar.h"

#include "platform/controls/colors.h"
#include "platform/controls/picture.h"
#include "platform/controls/picturedata.h"

#include <QPainter>
#include <QWidget>

namespace qv {

ControlBar::ControlBar(Component *owner) : WinControl(owner), m_picture(new qv::Picture(this))
{
    connect(m_picture, &Picture::changed, this, [this] { appearanceChanged(); });
    setBevelKind(ControlTypes::bkTile);
    setBounds(0, 0, 100, 50);
}

void ControlBar::paint(QPainter &painter)
{
    QRect rect = widget()->rect();
    painter.fillRect(rect, toQColor(color()));
    const QImage tile = PictureData::image(m_picture->data());
    // Without a picture the image is null, and only the colour and the bevel are drawn.
    if (!tile.isNull())
        painter.drawTiledPixmap(rect, QPixmap::fromImage(tile));
    paintBevelKind(painter, rect);
}

} // namespace qv
