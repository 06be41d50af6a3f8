/*
 * Gives TIcon its class record; the content test wants at least 22 bytes, the four-byte signature
 * and a non-zero 16-bit count at offset 4.
 */
#include "platform/graphics/ticon.h"

#include <QtEndian>

namespace {

bool iconCanLoad(const QByteArray &data)
{
    return data.size() >= 22 && data.startsWith(QByteArrayLiteral("\0\0\1\0"))
           && qFromLittleEndian<quint16>(data.constData() + 4) > 0;
}

} // namespace

TGraphicClass TIcon::staticClass()
{
    static const TGraphicClassInfo info{"TIcon", []() -> std::unique_ptr<TGraphic> { return std::make_unique<TIcon>(); },
                                        &iconCanLoad};
    return &info;
}
