/*
 * Declares the PNG graphic class, which the base class reads and writes through Qt under the
 * format name "png".
 */
#pragma once

#include "platform/graphics/tgraphic.h"

// Portable Network Graphics pictures.
class TPNGGraphic : public TGraphic {
public:
    static TGraphicClass staticClass();
    TGraphicClass graphicClass() const override { return staticClass(); }

protected:
    QByteArray qtFormat() const override { return QByteArrayLiteral("png"); }
};
