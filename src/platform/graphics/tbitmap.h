#pragma once

#include "platform/graphics/tgraphic.h"

// A device-independent bitmap (BMP file).
class TBitmap : public TGraphic {
public:
    TBitmap() = default;
    explicit TBitmap(const QImage &image) { setImage(image); }

    static TGraphicClass staticClass();
    TGraphicClass graphicClass() const override { return staticClass(); }

    // Turns the bitmap into 24 bits per pixel (no alpha).
    void setPixelFormat24();
    bool is24Bit() const { return m_image.format() == QImage::Format_RGB888; }

protected:
    QByteArray qtFormat() const override { return QByteArrayLiteral("bmp"); }
};
