// Arbitrary bytes as a module file: the icon reader walks whatever resource tree they claim without
// reading outside them, and every picture it returns has the sizes it promises.

#include "platform/graphics/peiconreader.h"

#include <QImageReader>

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    QImageReader::setAllocationLimit(64);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    for (const qv::graphics::TModuleIcon &icon : qv::graphics::ReadModuleIcons(bytes)) {
        if (icon.Large.isNull() && icon.Small.isNull())
            std::abort();
        if (!icon.Large.isNull() && icon.Large.size() != QSize(32, 32))
            std::abort();
        if (!icon.Small.isNull() && icon.Small.size() != QSize(16, 16))
            std::abort();
    }
    return 0;
}
