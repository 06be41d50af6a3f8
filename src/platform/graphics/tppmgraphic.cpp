/*
 * Gives TPPMGraphic its class record; the content test accepts P, then a digit from 1 to 6, then
 * whitespace or a comment mark.
 */
#include "platform/graphics/tppmgraphic.h"

namespace {

bool ppmGraphicCanLoad(const QByteArray &data)
{
    return data.size() >= 3 && data[0] == 'P' && data[1] >= '1' && data[1] <= '6'
           && (data[2] == ' ' || data[2] == '\t' || data[2] == '\r' || data[2] == '\n' || data[2] == '#');
}

} // namespace

TGraphicClass TPPMGraphic::staticClass()
{
    static const TGraphicClassInfo info{"TPPMGraphic", []() -> std::unique_ptr<TGraphic> { return std::make_unique<TPPMGraphic>(); },
                                        &ppmGraphicCanLoad};
    return &info;
}
