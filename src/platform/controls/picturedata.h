#pragma once

#include <QByteArray>
#include <QString>

class QImage;

namespace qv {

// The stored forms of pictures in layouts.
//
// Picture.Data: a length byte and the graphic class name ("TBitmap", "TJPEGImage"...), then the
// graphic's own bytes (bitmaps and JPEG images start them with a 4-byte length).
// Glyph.Data: a 4-byte length, then a BMP file; the colour of its lower-left pixel is transparent.
namespace PictureData {

// Splits Picture.Data; false (and nothing set) when it is too short for its class name.
bool split(const QByteArray &data, QString *className, QByteArray *graphic);
// Picture.Data of a graphic class name (at most 255 Latin-1 characters) and its bytes.
QByteArray join(const QString &className, const QByteArray &graphic);
// The picture of Picture.Data where Qt reads its format; a null image otherwise.
QImage image(const QByteArray &data);
// The picture of a graphic's bytes, with or without a leading 4-byte length.
QImage graphicImage(const QByteArray &graphic);

// The picture of Glyph.Data with its transparent colour made transparent; null when not a bitmap.
QImage glyphImage(const QByteArray &data);
// The image with every pixel of its lower-left pixel's colour made transparent.
QImage withTransparentLowerLeft(const QImage &image);
// Glyph.Data of an image: its lower-left pixel colour stands for transparent.
QByteArray glyphData(const QImage &image);

} // namespace PictureData

} // namespace qv
