// The image-map text reader with the coordinates: any text either fails to parse or gives areas
// whose outlines can be made (or are refused with the coordinate error), whose moves keep the
// text well formed, and whose written text reads back as the same text. The areas read apart from
// a document are written as the map's document is, and a text fails to read exactly when its
// document fails to parse.

#include "cards/pictures/imagemaptext.h"
#include "platform/core/exception.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

// The written text, or nothing when the writer refuses the content (content XML cannot carry).
bool fuzzImageMapWrite(const imagemap::TMapAreas &Areas, QString &Written)
{
    try {
        Written = imagemap::WriteMapText(Areas);
        return true;
    } catch (const qv::Exception &) {
        return false;
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
    try {
        ParseCoords(text);
    } catch (const qv::Exception &) {
    }
    imagemap::TMapAreas areas;
    const bool read = imagemap::ReadMapAreas(text, areas);
    qv::xml::XmlDocument doc;
    if (imagemap::ParseMapText(text, doc) != read) {
        std::fprintf(stderr, "reader and document disagree on: [%s]\n", qPrintable(text));
        std::abort();
    }
    if (!read)
        return 0;
    QString fromAreas;
    const bool written = fuzzImageMapWrite(areas, fromAreas);
    QString fromDocument;
    bool documentWritten = true;
    try {
        fromDocument = imagemap::WriteMapText(doc.documentElement());
    } catch (const qv::Exception &) {
        documentWritten = false;
    }
    if (written != documentWritten || fromAreas != fromDocument) {
        std::fprintf(stderr, "areas written unlike the document: [%s]\n", qPrintable(text));
        std::abort();
    }
    for (imagemap::TMapArea &area : areas) {
        try {
            const QPainterPath path = imagemap::AreaPath(area);
            (void)path.contains(QPointF(10.5, 10.5));
            imagemap::MoveArea(area, QPoint(7, -3));
        } catch (const qv::Exception &) {
        }
    }
    QString moved;
    if (!fuzzImageMapWrite(areas, moved))
        return 0;
    imagemap::TMapAreas again;
    if (!imagemap::ReadMapAreas(moved, again)) {
        std::fprintf(stderr, "written map does not parse: [%s]\n", qPrintable(moved));
        std::abort();
    }
    QString rewritten;
    if (!fuzzImageMapWrite(again, rewritten) || rewritten != moved) {
        std::fprintf(stderr, "written map does not read back: [%s]\n", qPrintable(moved));
        std::abort();
    }
    return 0;
}
