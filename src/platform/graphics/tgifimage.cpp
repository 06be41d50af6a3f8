/*
 * Encodes pictures as GIF through giflib, which is loaded on demand; reading is left to the base
 * class and Qt. encode() first tries an exact palette and falls back to Qt's dithered 8-bit
 * conversion when there are more than 256 colours. It then merges every mostly transparent entry
 * into one transparent index and builds a power-of-two colour map. Next it streams the screen
 * descriptor, an optional control extension, the image descriptor and the rows into a QByteArray
 * through gifImageWrite. Any failed step throws EInvalidGraphic.
 */
#include "platform/graphics/tgifimage.h"

#include "platform/core/sonamelibrary.h"

#include <QHash>

#include <gif_lib.h>
#include <QCoreApplication>

namespace {

// The functions of giflib the writer calls (pictures are read by Qt). The library is opened by its
// soname at the first GIF written, not linked, so that it is not loaded before main() on every start.
#define QV_GIF_LIBRARY_FUNCTIONS(X)                                                                         \
    X(EGifCloseFile) X(EGifOpen) X(EGifPutExtension) X(EGifPutImageDesc) X(EGifPutLine) X(EGifPutScreenDesc) \
    X(EGifSetGifVersion) X(GifFreeMapObject) X(GifMakeMapObject)

struct GifLibrary {
    QV_SONAME_LIBRARY_FUNCTIONS(QV_GIF_LIBRARY_FUNCTIONS)
};

constinit qv::SonameLibrary<GifLibrary> gifLibrary(QV_GIF_LIBRARY);

bool gifImageCanLoad(const QByteArray &data)
{
    return data.startsWith("GIF87a") || data.startsWith("GIF89a");
}

// This is giflib's output callback: the file's UserData is the QByteArray passed to EGifOpen, and
// returning the full length reports every byte as written.
int gifImageWrite(GifFileType *file, const GifByteType *bytes, int length)
{
    static_cast<QByteArray *>(file->UserData)->append(reinterpret_cast<const char *>(bytes), length);
    return length;
}

// The picture with its own colours when it has at most 256 of them (every mostly transparent pixel
// counting as one transparent colour); a null image otherwise.
QImage gifImageExactPalette(const QImage &source)
{
    const QImage image = source.convertToFormat(QImage::Format_ARGB32);
    QImage indexed(image.size(), QImage::Format_Indexed8);
    QHash<QRgb, int> index;
    QList<QRgb> colours;
    for (int y = 0; y < image.height(); ++y) {
        const auto *line = reinterpret_cast<const QRgb *>(image.constScanLine(y));
        uchar *out = indexed.scanLine(y);
        for (int x = 0; x < image.width(); ++x) {
            // Alpha below 128 collapses to one transparent black key; any other pixel is made
            // fully opaque, so colours that differ only in alpha share an entry.
            const QRgb c = qAlpha(line[x]) < 128 ? qRgba(0, 0, 0, 0) : (line[x] | 0xFF000000u);
            auto it = index.constFind(c);
            if (it == index.constEnd()) {
                // A 257th distinct colour gives up, and the caller falls back to dithering.
                if (colours.size() == 256)
                    return QImage();
                it = index.insert(c, int(colours.size()));
                colours.append(c);
            }
            out[x] = uchar(*it);
        }
    }
    indexed.setColorTable(colours);
    return indexed;
}

// Closes files left open by an early failure; the success path releases the pointer first and
// closes the file explicitly to check the result.
struct GifImageCloser {
    void operator()(GifFileType *file) const
    {
        int error = 0;
        gifLibrary.tryLoad()->EGifCloseFile(file, &error);
    }
};

} // namespace

TGraphicClass TGIFImage::staticClass()
{
    static const TGraphicClassInfo info{"TGIFImage", []() -> std::unique_ptr<TGraphic> { return std::make_unique<TGIFImage>(); },
                                        &gifImageCanLoad};
    return &info;
}

QByteArray TGIFImage::encode(const QImage &source) const
{
    if (source.isNull())
        throw EInvalidGraphic(QCoreApplication::translate("tgifimage", "Не удалось записать изображение %1: пустое изображение").arg(className()));
    const GifLibrary &gif = gifLibrary.load<EInvalidGraphic>(
        [] { return QCoreApplication::translate("tgifimage", "Не удалось загрузить библиотеку GIF %1: %2"); });
    QImage indexed = gifImageExactPalette(source);
    if (indexed.isNull())
        indexed = source.convertToFormat(QImage::Format_Indexed8, Qt::AutoColor | Qt::DiffuseDither);
    QList<QRgb> colours = indexed.colorTable();
    // Keeps the colour map from being empty.
    if (colours.isEmpty())
        colours.append(qRgb(0, 0, 0));

    // Every colour that is mostly transparent becomes the one transparent entry.
    int transparent = -1;
    for (int i = 0; i < colours.size(); ++i) {
        if (qAlpha(colours[i]) < 128) {
            transparent = i;
            break;
        }
    }
    if (transparent >= 0) {
        QList<uchar> remap(colours.size());
        for (int i = 0; i < colours.size(); ++i)
            remap[i] = uchar(qAlpha(colours[i]) < 128 ? transparent : i);
        for (int y = 0; y < indexed.height(); ++y) {
            uchar *line = indexed.scanLine(y);
            for (int x = 0; x < indexed.width(); ++x)
                line[x] = remap[line[x] < remap.size() ? line[x] : 0];
        }
    }

    // Finds the smallest power of two that holds every colour: 5 colours give bits 3 and an
    // 8-entry map, with the last three entries padded black.
    int bits = 1;
    while ((1 << bits) < colours.size())
        ++bits;
    ColorMapObject *map = gif.GifMakeMapObject(1 << bits, nullptr);
    if (!map)
        throw std::bad_alloc();
    for (int i = 0; i < (1 << bits); ++i) {
        const QRgb c = i < colours.size() ? colours[i] : qRgb(0, 0, 0);
        map->Colors[i] = GifColorType{GifByteType(qRed(c)), GifByteType(qGreen(c)), GifByteType(qBlue(c))};
    }

    QByteArray bytes;
    int error = 0;
    std::unique_ptr<GifFileType, GifImageCloser> file(gif.EGifOpen(&bytes, &gifImageWrite, &error));
    bool ok = bool(file);
    if (ok) {
        // Asks giflib for the 89a version, which the transparency control block belongs to. The
        // screen descriptor gets colour resolution bits, background index 0 and the global map.
        gif.EGifSetGifVersion(file.get(), true);
        ok = gif.EGifPutScreenDesc(file.get(), indexed.width(), indexed.height(), bits, 0, map) == GIF_OK;
    }
    if (ok && transparent >= 0) {
        // Control block whose flag byte marks its last byte, the transparent index, as
        // transparent.
        const GifByteType control[4] = {0x01, 0, 0, GifByteType(transparent)};
        ok = gif.EGifPutExtension(file.get(), GRAPHICS_EXT_FUNC_CODE, 4, control) == GIF_OK;
    }
    if (ok)
        ok = gif.EGifPutImageDesc(file.get(), 0, 0, indexed.width(), indexed.height(), false, nullptr) == GIF_OK;
    for (int y = 0; ok && y < indexed.height(); ++y)
        ok = gif.EGifPutLine(file.get(), indexed.scanLine(y), indexed.width()) == GIF_OK;
    // The map is freed on both the success and the failure path, before the file is closed.
    gif.GifFreeMapObject(map);
    if (ok) {
        GifFileType *raw = file.release();
        ok = gif.EGifCloseFile(raw, &error) == GIF_OK;
    }
    if (!ok)
        throw EInvalidGraphic(QCoreApplication::translate("tgifimage", "Не удалось записать изображение %1").arg(className()));
    return bytes;
}
