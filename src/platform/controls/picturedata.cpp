/*
 * Reads and writes the two picture byte layouts. split and join handle the length-prefixed class
 * name of Picture.Data. graphicImage and image decode graphic bytes through QImage, and
 * glyphImage, withTransparentLowerLeft and glyphData handle Glyph.Data's length-prefixed BMP. The
 * readers return false or a null image on short input instead of reading past the buffer.
 */
#include "platform/controls/picturedata.h"

#include <QBuffer>
#include <QImage>
#include <QtEndian>

namespace qv {

namespace PictureData {

bool split(const QByteArray &data, QString *className, QByteArray *graphic)
{
    if (data.isEmpty())
        return false;
    // The byte is read as unsigned, so a length byte above 127 counts as 128..255, not as a
    // negative number.
    const int length = quint8(data.at(0));
    // Example: a length of 7 needs at least 8 bytes; with exactly 8, the graphic part comes out
    // empty.
    if (length == 0 || data.size() < 1 + length)
        return false;
    if (className)
        *className = QString::fromLatin1(data.constData() + 1, length);
    if (graphic)
        *graphic = data.mid(1 + length);
    return true;
}

QByteArray join(const QString &className, const QByteArray &graphic)
{
    // Cut to 255 bytes so the size fits the single length byte written next.
    const QByteArray name = className.toLatin1().left(255);
    QByteArray data;
    data.reserve(1 + name.size() + graphic.size());
    data.append(char(quint8(name.size())));
    data.append(name);
    data.append(graphic);
    return data;
}

QImage graphicImage(const QByteArray &graphic)
{
    QImage image = QImage::fromData(graphic);
    // Falls back to skipping a 4-byte little-endian length when Qt cannot read the bytes as they
    // are. For example, a length of 100 in 110 bytes decodes bytes 4 to 103 and ignores the rest.
    if (image.isNull() && graphic.size() > 4) {
        const quint32 length = qFromLittleEndian<quint32>(graphic.constData());
        if (length > 0 && length <= quint32(graphic.size() - 4))
            image = QImage::fromData(graphic.mid(4, qsizetype(length)));
    }
    return image;
}

QImage image(const QByteArray &data)
{
    QByteArray graphic;
    if (!split(data, nullptr, &graphic))
        return QImage();
    return graphicImage(graphic);
}

QImage glyphImage(const QByteArray &data)
{
    if (data.size() <= 4)
        return QImage();
    const quint32 length = qFromLittleEndian<quint32>(data.constData());
    if (length == 0 || length > quint32(data.size() - 4))
        return QImage();
    // The format is forced to BMP instead of being guessed from the bytes.
    QImage bitmap = QImage::fromData(data.mid(4, qsizetype(length)), "BMP");
    if (bitmap.isNull() || bitmap.height() == 0 || bitmap.width() == 0)
        return QImage();
    return withTransparentLowerLeft(bitmap);
}

QImage withTransparentLowerLeft(const QImage &image)
{
    if (image.isNull())
        return image;
    QImage result = image.convertToFormat(QImage::Format_ARGB32);
    // (0, height - 1) is the lower-left pixel. Every pixel with exactly that ARGB value becomes 0,
    // which is fully transparent.
    const QRgb transparent = result.pixel(0, result.height() - 1);
    for (int y = 0; y < result.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(result.scanLine(y));
        for (int x = 0; x < result.width(); ++x) {
            if (line[x] == transparent)
                line[x] = 0;
        }
    }
    return result;
}

QByteArray glyphData(const QImage &image)
{
    if (image.isNull())
        return QByteArray();
    QByteArray bmp;
    QBuffer buffer(&bmp);
    buffer.open(QIODevice::WriteOnly);
    // Saved as RGB32, so any alpha is dropped. The 4-byte prefix then receives the BMP's byte
    // count.
    image.convertToFormat(QImage::Format_RGB32).save(&buffer, "BMP");
    QByteArray data(4, '\0');
    qToLittleEndian<quint32>(quint32(bmp.size()), data.data());
    data.append(bmp);
    return data;
}

} // namespace PictureData

} // namespace qv
