/*
 * Provides the base picture behaviour. Loading decodes bytes with Qt in the class's own format and
 * keeps those bytes. Saving returns them unchanged until setImage or a cross-class assign drops
 * them, and otherwise encodes the image.
 */
#include "platform/graphics/tgraphic.h"

#include <QBuffer>
#include <QImageReader>
#include <QImageWriter>
#include <QPainter>
#include <QCoreApplication>

EInvalidGraphic::EInvalidGraphic(QString message) : qv::Exception(std::move(message)) {}
EInvalidGraphic::~EInvalidGraphic() = default;

TGraphic::~TGraphic() = default;

void TGraphic::loadFromStream(QIODevice &stream)
{
    loadFromData(stream.readAll());
}

void TGraphic::loadFromData(const QByteArray &data)
{
    QBuffer buffer;
    buffer.setData(data);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, qtFormat());
    // The format is forced, so bytes of another format fail instead of being decoded by a
    // different plug-in.
    reader.setDecideFormatFromContent(false);
    QImage image;
    if (!reader.read(&image) || image.isNull())
        invalid();
    m_image = image;
    m_data = data;
}

void TGraphic::saveToStream(QIODevice &stream) const
{
    stream.write(saveToData());
}

QByteArray TGraphic::saveToData() const
{
    if (!m_data.isEmpty())
        return m_data;
    return encode(image());
}

QByteArray TGraphic::encode(const QImage &image) const
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, qtFormat());
    if (!writer.write(image))
        throw EInvalidGraphic(QCoreApplication::translate("tgraphic", "Не удалось записать изображение %1: %2").arg(className(), writer.errorString()));
    return bytes;
}

void TGraphic::assign(const TGraphic &source)
{
    if (&source == this)
        return;
    m_image = source.image();
    // Bytes of another class would be in the wrong format, so only same-class bytes are kept; the
    // rest is re-encoded on save.
    m_data = source.graphicClass() == graphicClass() ? source.m_data : QByteArray();
}

void TGraphic::setImage(const QImage &image)
{
    m_image = image;
    m_data.clear();
}

void TGraphic::draw(QPainter &painter, int x, int y) const
{
    const QImage picture = image();
    if (!picture.isNull())
        painter.drawImage(x, y, picture);
}

void TGraphic::invalid() const
{
    throw EInvalidGraphic(QCoreApplication::translate("tgraphic", "Недопустимый формат изображения %1").arg(className()));
}
