/*
 * Gives TBitmap its class record and can turn a bitmap into 24-bit RGB. The content test needs at
 * least 26 bytes, the BM signature and one of the listed header sizes.
 */
#include "platform/graphics/tbitmap.h"

#include <QtEndian>

namespace {

bool bitmapCanLoad(const QByteArray &data)
{
    if (data.size() < 26 || !data.startsWith("BM"))
        return false;
    const quint32 infoSize = qFromLittleEndian<quint32>(data.constData() + 14);
    return infoSize == 12 || infoSize == 40 || infoSize == 52 || infoSize == 56 || infoSize == 64
           || infoSize == 108 || infoSize == 124;
}

} // namespace

TGraphicClass TBitmap::staticClass()
{
    static const TGraphicClassInfo info{"TBitmap", []() -> std::unique_ptr<TGraphic> { return std::make_unique<TBitmap>(); },
                                        &bitmapCanLoad};
    return &info;
}

void TBitmap::setPixelFormat24()
{
    if (is24Bit())
        return;
    // setImage also drops the loaded bytes, so a later save re-encodes the picture at 24 bits.
    setImage(m_image.convertToFormat(QImage::Format_RGB888));
}
