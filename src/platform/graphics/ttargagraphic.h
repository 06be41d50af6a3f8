#pragma once

#include "platform/graphics/tgraphic.h"

// A Truevision Targa picture: read through Qt's image-format plug-in, written uncompressed with
// 24 bits per pixel (32 when the picture has transparency).
class TTargaGraphic : public TGraphic {
public:
    static TGraphicClass staticClass();
    TGraphicClass graphicClass() const override { return staticClass(); }

    // Files without the version 2 footer are read too (Qt's plug-in insists on the footer).
    void loadFromData(const QByteArray &data) override;

protected:
    QByteArray qtFormat() const override { return QByteArrayLiteral("tga"); }
    QByteArray encode(const QImage &image) const override;
};
