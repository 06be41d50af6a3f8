#pragma once

#include "platform/graphics/tgraphic.h"

// A GIF picture: read through Qt, written through giflib with its colours reduced to a palette of at
// most 256 entries (one of them transparent when the picture has transparent pixels).
class TGIFImage : public TGraphic {
public:
    static TGraphicClass staticClass();
    TGraphicClass graphicClass() const override { return staticClass(); }

protected:
    QByteArray qtFormat() const override { return QByteArrayLiteral("gif"); }
    QByteArray encode(const QImage &image) const override;
};
