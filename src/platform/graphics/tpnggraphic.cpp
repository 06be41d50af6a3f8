/*
 * Gives TPNGGraphic its class record, whose content test accepts data that starts with the
 * eight-byte PNG signature.
 */
#include "platform/graphics/tpnggraphic.h"

namespace {

bool pngGraphicCanLoad(const QByteArray &data)
{
    return data.startsWith(QByteArrayLiteral("\x89PNG\r\n\x1a\n"));
}

} // namespace

TGraphicClass TPNGGraphic::staticClass()
{
    static const TGraphicClassInfo info{"TPNGGraphic", []() -> std::unique_ptr<TGraphic> { return std::make_unique<TPNGGraphic>(); },
                                        &pngGraphicCanLoad};
    return &info;
}
