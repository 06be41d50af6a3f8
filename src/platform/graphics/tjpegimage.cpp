/*
 * Gives TJPEGImage its class record, detecting JPEG by its first three bytes, and encodes with the
 * object's own quality setting.
 */
#include "platform/graphics/tjpegimage.h"

#include <QBuffer>
#include <QImageWriter>
#include <QCoreApplication>

namespace {

bool jpegImageCanLoad(const QByteArray &data)
{
    return data.size() >= 3 && quint8(data[0]) == 0xFF && quint8(data[1]) == 0xD8 && quint8(data[2]) == 0xFF;
}

} // namespace

TGraphicClass TJPEGImage::staticClass()
{
    static const TGraphicClassInfo info{"TJPEGImage", []() -> std::unique_ptr<TGraphic> { return std::make_unique<TJPEGImage>(); },
                                        &jpegImageCanLoad};
    return &info;
}

void TJPEGImage::assign(const TGraphic &source)
{
    TGraphic::assign(source);
    // Quality carries over only from another JPEG; other sources leave this object's value as it
    // was.
    if (const auto *jpeg = dynamic_cast<const TJPEGImage *>(&source))
        m_quality = jpeg->m_quality;
}

QByteArray TJPEGImage::encode(const QImage &image) const
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, qtFormat());
    writer.setQuality(m_quality);
    // Alpha is dropped by converting to RGB32 before writing, since JPEG stores no transparency.
    if (!writer.write(image.hasAlphaChannel() ? image.convertToFormat(QImage::Format_RGB32) : image))
        throw EInvalidGraphic(QCoreApplication::translate("tjpegimage", "Не удалось записать изображение %1: %2").arg(className(), writer.errorString()));
    return bytes;
}
