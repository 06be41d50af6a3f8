#pragma once

#include "platform/graphics/tgraphic.h"

// A JPEG picture; Quality (1..100) is used when the picture is encoded anew.
class TJPEGImage : public TGraphic {
public:
    static TGraphicClass staticClass();
    TGraphicClass graphicClass() const override { return staticClass(); }

    int quality() const { return m_quality; }
    void setQuality(int quality) { m_quality = qBound(1, quality, 100); }

    void assign(const TGraphic &source) override;

protected:
    QByteArray qtFormat() const override { return QByteArrayLiteral("jpeg"); }
    QByteArray encode(const QImage &image) const override;

private:
    int m_quality = 90;
};
