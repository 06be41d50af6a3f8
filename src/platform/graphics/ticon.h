#pragma once

#include "platform/graphics/tgraphic.h"

// A Windows icon (ICO file); drawn with its first image.
class TIcon : public TGraphic {
public:
    static TGraphicClass staticClass();
    TGraphicClass graphicClass() const override { return staticClass(); }

protected:
    QByteArray qtFormat() const override { return QByteArrayLiteral("ico"); }
};
