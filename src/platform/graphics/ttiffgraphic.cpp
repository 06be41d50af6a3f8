/*
 * Gives TTIFFGraphic its class record, detecting TIFF by its little-endian or big-endian four-byte
 * header.
 */
#include "platform/graphics/ttiffgraphic.h"

namespace {

bool tiffGraphicCanLoad(const QByteArray &data)
{
    return data.startsWith(QByteArrayLiteral("II*\0")) || data.startsWith(QByteArrayLiteral("MM\0*"));
}

} // namespace

TGraphicClass TTIFFGraphic::staticClass()
{
    static const TGraphicClassInfo info{"TTIFFGraphic", []() -> std::unique_ptr<TGraphic> { return std::make_unique<TTIFFGraphic>(); },
                                        &tiffGraphicCanLoad};
    return &info;
}
