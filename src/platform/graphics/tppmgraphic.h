#pragma once

#include "platform/graphics/tgraphic.h"

// Portable bitmap, grey map and pixel map pictures (PBM, PGM, PPM).
class TPPMGraphic : public TGraphic {
public:
    static TGraphicClass staticClass();
    TGraphicClass graphicClass() const override { return staticClass(); }

protected:
    QByteArray qtFormat() const override { return QByteArrayLiteral("ppm"); }
};
