#pragma once

#include "platform/graphics/tgraphic.h"

// Tagged image file format pictures (the first page).
class TTIFFGraphic : public TGraphic {
public:
    static TGraphicClass staticClass();
    TGraphicClass graphicClass() const override { return staticClass(); }

protected:
    QByteArray qtFormat() const override { return QByteArrayLiteral("tiff"); }
};
