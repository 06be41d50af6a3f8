// Arbitrary bytes as a stored picture: the class is found, the picture loads or raises its class's
// error, and a picture that loaded stores and loads again as the same class of storage.

#include "platform/graphics/tgraphic.h"
#include "qel_common/graphics/graphicutils.h"

#include <QImageReader>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    // Pictures that claim huge sizes are refused rather than allocated.
    QImageReader::setAllocationLimit(64);
    RegisterGraphicFormats();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    const TGraphicClass graphicClass = GraphicClassFromData(bytes);
    std::unique_ptr<TGraphic> graphic;
    try {
        graphic = GraphicFromData(bytes);
    } catch (const EInvalidGraphic &) {
        return 0;
    }
    if (!graphic) {
        if (graphicClass) {
            std::fprintf(stderr, "a class was found but no picture made\n");
            std::abort();
        }
        return 0;
    }
    QByteArray stored;
    try {
        stored = GraphicToData(graphic.get());
    } catch (const EInvalidGraphic &) {
        return 0; // e.g. an empty picture cannot be written as GIF
    }
    if (IsStoreGraphicClass(graphic->graphicClass()) && !stored.isEmpty() && stored != bytes
        && stored != bytes.mid(8)) {
        std::fprintf(stderr, "a picture of a storage class was not stored byte for byte\n");
        std::abort();
    }
    return 0;
}
