/*
 * Detects Targa data by checking its header for consistency, reads it through Qt after making sure
 * the footer is present, and writes it uncompressed itself. Loading keeps the caller's original
 * bytes even when a footer had to be appended for Qt, so saving returns the file unchanged. encode
 * writes an 18-byte header, then BGR or BGRA pixels starting from the top row, then the footer.
 */
#include "platform/graphics/ttargagraphic.h"

#include <QtEndian>
#include <QCoreApplication>

namespace {

// Targa files carry no signature: the header must describe a supported picture whose pixels fit in
// the bytes given (uncompressed) or at least start within them (run-length encoded).
bool targaGraphicCanLoad(const QByteArray &data)
{
    if (data.size() < 18)
        return false;
    const auto *h = reinterpret_cast<const uchar *>(data.constData());
    const int idLength = h[0], colourMapType = h[1], imageType = h[2];
    const int mapLength = qFromLittleEndian<quint16>(h + 5), mapDepth = h[7];
    const int width = qFromLittleEndian<quint16>(h + 12), height = qFromLittleEndian<quint16>(h + 14);
    const int depth = h[16], descriptor = h[17];
    // A colour-map type above 1, a zero side or either top descriptor bit rejects the data.
    if (colourMapType > 1 || width == 0 || height == 0 || (descriptor & 0xC0) != 0)
        return false;
    if (imageType != 1 && imageType != 2 && imageType != 3 && imageType != 9 && imageType != 10 && imageType != 11)
        return false;
    if (depth != 8 && depth != 15 && depth != 16 && depth != 24 && depth != 32)
        return false;
    // Types 1 and 9 need a colour map; every other type must have none.
    if ((imageType == 1 || imageType == 9) != (colourMapType == 1))
        return false;
    if (colourMapType == 1 && mapDepth != 15 && mapDepth != 16 && mapDepth != 24 && mapDepth != 32)
        return false;
    // Pixels start after the header, ID and map: an ID of length 0 and 256 map entries of 24 bits
    // give 18 + 768 = 786. A 100×50 picture at 24 bits then needs 15000 more bytes when
    // uncompressed.
    const qint64 start = 18 + idLength + qint64(colourMapType) * mapLength * ((mapDepth + 7) / 8);
    const qint64 pixels = qint64(width) * height * ((depth + 7) / 8);
    // Run-length types 9 to 11 only need one byte past the start.
    return imageType < 9 ? data.size() >= start + pixels : data.size() > start;
}

// The version 2 footer: no extension area, no developer directory, the signature.
QByteArray targaGraphicFooter()
{
    return QByteArray(8, '\0') + QByteArrayLiteral("TRUEVISION-XFILE.\0");
}

} // namespace

TGraphicClass TTargaGraphic::staticClass()
{
    static const TGraphicClassInfo info{"TTargaGraphic", []() -> std::unique_ptr<TGraphic> { return std::make_unique<TTargaGraphic>(); },
                                        &targaGraphicCanLoad};
    return &info;
}

void TTargaGraphic::loadFromData(const QByteArray &data)
{
    const QByteArray footer = targaGraphicFooter();
    if (data.endsWith(footer)) {
        TGraphic::loadFromData(data);
        return;
    }
    // Qt reads the extended copy, but m_data is reset to the bytes actually given.
    TGraphic::loadFromData(data + footer);
    m_data = data;
}

QByteArray TTargaGraphic::encode(const QImage &source) const
{
    // Width and height are stored in 16-bit header fields, hence the 0xFFFF limit.
    if (source.isNull() || source.width() > 0xFFFF || source.height() > 0xFFFF)
        throw EInvalidGraphic(QCoreApplication::translate("ttargagraphic", "Не удалось записать изображение %1").arg(className()));
    const bool alpha = source.hasAlphaChannel();
    const QImage image = source.convertToFormat(alpha ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    // Both formats hold four bytes per pixel in memory; only three are written when there is no
    // alpha.
    const int bytesPerPixel = alpha ? 4 : 3;
    QByteArray bytes(18, '\0');
    bytes[2] = 2; // uncompressed true colour
    qToLittleEndian<quint16>(quint16(image.width()), bytes.data() + 12);
    qToLittleEndian<quint16>(quint16(image.height()), bytes.data() + 14);
    bytes[16] = char(bytesPerPixel * 8);
    bytes[17] = char(0x20 | (alpha ? 8 : 0)); // rows from the top; alpha bits
    bytes.reserve(18 + qsizetype(image.width()) * image.height() * bytesPerPixel);
    for (int y = 0; y < image.height(); ++y) {
        const auto *line = reinterpret_cast<const QRgb *>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            const QRgb c = line[x];
            bytes.append(char(qBlue(c))).append(char(qGreen(c))).append(char(qRed(c)));
            if (alpha)
                bytes.append(char(qAlpha(c)));
        }
    }
    bytes.append(targaGraphicFooter());
    return bytes;
}
