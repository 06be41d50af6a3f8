// The image-map text reader with the coordinates: any text either fails to parse or gives areas
// whose outlines can be made (or are refused with the coordinate error), whose moves keep the
// text well formed, and whose written text reads back as the same text.

#include "cards/imagemaptext.h"
#include "platform/core/exception.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
    try {
        ParseCoords(text);
    } catch (const qv::Exception &) {
    }
    qv::xml::XmlDocument doc;
    if (!imagemap::ParseMapText(text, doc))
        return 0;
    for (QDomElement area : imagemap::Areas(doc.documentElement())) {
        try {
            const QPainterPath path = imagemap::AreaPath(area);
            (void)path.contains(QPointF(10.5, 10.5));
            imagemap::MoveArea(area, QPoint(7, -3));
        } catch (const qv::Exception &) {
        }
    }
    QString written;
    try {
        written = imagemap::WriteMapText(doc.documentElement());
    } catch (const qv::Exception &) {
        // Content XML cannot carry (the writer refuses it).
        return 0;
    }
    qv::xml::XmlDocument again;
    if (!imagemap::ParseMapText(written, again)) {
        std::fprintf(stderr, "written map does not parse: [%s]\n", qPrintable(written));
        std::abort();
    }
    if (imagemap::WriteMapText(again.documentElement()) != written) {
        std::fprintf(stderr, "written map does not read back: [%s]\n", qPrintable(written));
        std::abort();
    }
    return 0;
}
