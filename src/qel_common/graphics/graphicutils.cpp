/*
 * Turns pictures into stored bytes and back. Reading picks a class with GraphicClassFromData,
 * places the stream after the optional 8-byte header with SkipGraphicHeader, and loads a new
 * instance of that class from there. Writing saves storage classes as they are and converts any
 * other class to GIF through ConvertGraphic. RegisterGraphicFormats does its work once per
 * process; each routine that relies on the format list calls it first. Rotation, dialog filter
 * texts and bitmaps loaded from resources round it out.
 */
#include "qel_common/graphics/graphicutils.h"

#include "platform/core/exception.h"
#include "platform/graphics/tfileformatlist.h"
#include "platform/graphics/tgifimage.h"
#include "platform/graphics/ticon.h"
#include "platform/graphics/tjpegimage.h"
#include "platform/graphics/tmetafile.h"
#include "platform/graphics/ttargagraphic.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QFile>
#include <QPainter>
#include <QtEndian>

namespace {

// Count (2 bytes), Type (2) and Size (4).
constexpr int graphicHeaderSize = 8;

QString graphicsFilterOf(TGraphicClass graphicClass)
{
    return TFileFormatList::instance().dialogFilter(graphicClass);
}

} // namespace

void RegisterGraphicFormats()
{
    // The lambda runs only on the first call; later calls just read the flag.
    static const bool registered = [] {
        TFileFormatList &list = TFileFormatList::instance();
        list.registerFormat(QStringLiteral("GIF"), QCoreApplication::translate("graphicutils", "Изображения CompuServe GIF"), TGIFImage::staticClass(),
                            true, true);
        list.registerClipboardFormat(QStringLiteral("image/gif"), TGIFImage::staticClass());
        return true;
    }();
    Q_UNUSED(registered);
}

TGraphicClass GraphicClassFromData(const QByteArray &data)
{
    RegisterGraphicFormats();
    if (data.isEmpty() || (data.size() == 1 && data.at(0) == '\0'))
        return nullptr;
    // The format list's own content tests come first; the signature checks below run only when
    // none of them match.
    if (TGraphicClass found = TFileFormatList::instance().graphicClassFromContent(data))
        return found;
    // Signatures are searched anywhere in the first 20 bytes, so they still match behind the
    // 8-byte header. For example, a header followed by "GIF89a" has "GIF" at offset 8.
    const QByteArray head = data.left(20);
    if (head.contains("GIF"))
        return TGIFImage::staticClass();
    if (head.contains("JFIF") || head.contains("Exif"))
        return TJPEGImage::staticClass();
    if (head.startsWith(QByteArrayLiteral("\xD7\xCD\xC6\x9A\x00")))
        return TMetafile::staticClass();
    if (data.mid(41, 3) == "EMF")
        return data.startsWith(QByteArrayLiteral("\x01\x00\x00")) ? TMetafile::staticClass() : TBitmap::staticClass();
    // Anything unmatched is treated as a bitmap, and that class's load decides whether the bytes
    // are valid.
    return TBitmap::staticClass();
}

void SkipGraphicHeader(QIODevice &stream)
{
    const qint64 size = stream.size();
    // A stream shorter than the header, or one that cannot seek, is read from 0.
    if (size >= graphicHeaderSize && stream.seek(0)) {
        const QByteArray header = stream.read(graphicHeaderSize);
        if (header.size() == graphicHeaderSize) {
            const auto *h = reinterpret_cast<const uchar *>(header.constData());
            // All three fields must match, and Size must equal the remaining length. For example,
            // a 100-byte stream needs Size 92.
            if (qFromLittleEndian<quint16>(h) == 1 && qFromLittleEndian<quint16>(h + 2) == 0x0100
                && qFromLittleEndian<qint32>(h + 4) == size - graphicHeaderSize) {
                stream.seek(graphicHeaderSize);
                return;
            }
        }
    }
    // This also rewinds after a header read that did not match.
    stream.seek(0);
}

std::unique_ptr<TGraphic> GraphicFromData(const QByteArray &data)
{
    const TGraphicClass graphicClass = GraphicClassFromData(data);
    if (!graphicClass)
        return nullptr;
    QBuffer buffer;
    buffer.setData(data);
    buffer.open(QIODevice::ReadOnly);
    SkipGraphicHeader(buffer);
    std::unique_ptr<TGraphic> graphic = graphicClass->create();
    graphic->loadFromStream(buffer);
    return graphic;
}

void LoadGraphicFromStream(QIODevice &stream, std::unique_ptr<TGraphic> &graphic)
{
    SkipGraphicHeader(stream);
    // The position after the header is kept because detection below reads the whole stream from 0,
    // header included.
    const qint64 start = stream.pos();
    stream.seek(0);
    const TGraphicClass graphicClass = GraphicClassFromData(stream.readAll());
    if (!graphicClass)
        return;
    // readAll left the stream at its end, so it must return to the data's start before loading.
    stream.seek(start);
    std::unique_ptr<TGraphic> loaded = graphicClass->create();
    loaded->loadFromStream(stream);
    // graphic is replaced only after a load that did not throw; on an exception it keeps its old
    // picture.
    graphic = std::move(loaded);
}

bool IsStoreGraphicClass(TGraphicClass graphicClass)
{
    return graphicClass == TGIFImage::staticClass() || graphicClass == TJPEGImage::staticClass()
           || graphicClass == TBitmap::staticClass() || graphicClass == TMetafile::staticClass()
           || graphicClass == TIcon::staticClass() || graphicClass == TTargaGraphic::staticClass();
}

void GraphicToStoreStream(const TGraphic *graphic, QIODevice &stream)
{
    if (!graphic)
        return;
    if (IsStoreGraphicClass(graphic->graphicClass())) {
        graphic->saveToStream(stream);
    } else {
        TGIFImage gif;
        // Non-storage classes are drawn into a bitmap and assigned to the GIF.
        ConvertGraphic(*graphic, gif);
        gif.saveToStream(stream);
    }
    // The stream is rewound to 0, not to where writing began.
    stream.seek(0);
}

QByteArray GraphicToData(const TGraphic *graphic)
{
    if (!graphic)
        return QByteArray();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    // ReadWrite is needed because GraphicToStoreStream seeks back after writing.
    buffer.open(QIODevice::ReadWrite);
    GraphicToStoreStream(graphic, buffer);
    buffer.close();
    return bytes;
}

void ConvertGraphic(const TGraphic &source, TGraphic &target)
{
    const TGraphicClass sourceClass = source.graphicClass();
    const TGraphicClass targetClass = target.graphicClass();
    // The conversion throws only when the source is of no storage class and the target is none of
    // GIF, JPEG or bitmap.
    if (!IsStoreGraphicClass(sourceClass) && targetClass != TGIFImage::staticClass()
        && targetClass != TJPEGImage::staticClass() && targetClass != TBitmap::staticClass())
        throw qv::Exception(QCoreApplication::translate("graphicutils", "Нельзя преобразовать изображение ") + source.className()
                            + QCoreApplication::translate("graphicutils", " в ") + target.className());
    // The same class, or a bitmap source, is assigned directly without drawing.
    if (sourceClass == targetClass || sourceClass == TBitmap::staticClass()) {
        target.assign(source);
        return;
    }
    // Negative sizes become 0, giving a null canvas; nothing is drawn, and the target gets an
    // empty bitmap.
    QImage canvas(qMax(source.width(), 0), qMax(source.height(), 0), QImage::Format_ARGB32_Premultiplied);
    canvas.fill(Qt::transparent);
    if (!canvas.isNull()) {
        QPainter painter(&canvas);
        source.draw(painter, 0, 0);
    }
    target.assign(TBitmap(canvas));
}

QString GraphicFormatDescription(TGraphicClass graphicClass)
{
    RegisterGraphicFormats();
    return graphicsFilterOf(graphicClass).section(QLatin1Char('|'), 0, 0);
}

QString OtherStoreFormatsFilter(TGraphicClass graphicClass)
{
    RegisterGraphicFormats();
    QStringList filters;
    // For example, JPEG yields the GIF and bitmap filters, joined with "|".
    for (TGraphicClass store : {TGIFImage::staticClass(), TJPEGImage::staticClass(), TBitmap::staticClass()}) {
        if (store != graphicClass)
            filters.append(graphicsFilterOf(store));
    }
    return filters.join(QLatin1Char('|'));
}

std::unique_ptr<TBitmap> RotateBitmap(TBitmap &bitmap, int mode)
{
    // The caller's bitmap is itself left in 24-bit format.
    bitmap.setPixelFormat24();
    const QImage source = bitmap.image();
    QImage result;
    switch (mode) {
    case 0:
        // Qt's y axis points down, so a positive 90° turn is clockwise.
        result = source.transformed(QTransform().rotate(90));
        break;
    case 1:
        // Mirroring both ways turns the picture 180°.
        result = source.mirrored(true, true);
        break;
    case 2:
        result = source.transformed(QTransform().rotate(270));
        break;
    case 3:
        result = source.mirrored(true, false);
        break;
    case 4:
        result = source.mirrored(false, true);
        break;
    default:
        result = source;
        break;
    }
    // The result is converted to RGB888, whatever format the transform produced.
    auto rotated = std::make_unique<TBitmap>(result.convertToFormat(QImage::Format_RGB888));
    return rotated;
}

void LoadBitmapFromAnyModule(const QString &name, TBitmap &bitmap)
{
    if (name.isEmpty())
        return;
    // The name as given comes before upper case, and for each, no suffix, then ".bmp", then
    // ".png". For example, "open" tries ":/bitmaps/open", ":/bitmaps/open.bmp",
    // ":/bitmaps/open.png", then the same with "OPEN".
    for (const QString &candidate : {name, name.toUpper()}) {
        for (const char *suffix : {"", ".bmp", ".png"}) {
            const QString path = QStringLiteral(":/bitmaps/") + candidate + QLatin1String(suffix);
            if (!QFile::exists(path))
                continue;
            QImage image(path);
            // A file that exists but does not decode is skipped, and the search goes on.
            if (!image.isNull()) {
                bitmap.setImage(image);
                return;
            }
        }
    }
}
