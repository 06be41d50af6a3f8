#pragma once

#include "platform/graphics/tgraphic.h"

// A Windows metafile (placeable WMF or EMF). Kept byte for byte; its size comes from the header and
// it draws as an empty (transparent) picture of that size, since nothing here can play metafiles.
class TMetafile : public TGraphic {
public:
    static TGraphicClass staticClass();
    TGraphicClass graphicClass() const override { return staticClass(); }

    void loadFromData(const QByteArray &data) override;
    QByteArray saveToData() const override;
    // Only another metafile can be assigned.
    void assign(const TGraphic &source) override;

    QImage image() const override;
    int width() const override { return m_width; }
    int height() const override { return m_height; }
    bool isEnhanced() const { return m_enhanced; }

protected:
    QByteArray qtFormat() const override { return QByteArray(); }

private:
    int m_width = 0;
    int m_height = 0;
    bool m_enhanced = false;
};
