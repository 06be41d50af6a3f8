/*
 * Holds one process-wide list, built on the first instance() call, that maps upper-case file
 * extensions and clipboard MIME types to graphic classes. The constructor registers each extension
 * of the built-in classes, and later registerFormat calls add or replace entries. Every lookup
 * walks the lists in registration order, so the first matching entry wins. Content detection
 * therefore tries the classes in the order they were added, and a class's description and dialog
 * filter come from its first extension.
 */
#include "platform/graphics/tfileformatlist.h"

#include "platform/graphics/tbitmap.h"
#include "platform/graphics/ticon.h"
#include "platform/graphics/tjpegimage.h"
#include "platform/graphics/tmetafile.h"
#include "platform/graphics/tpnggraphic.h"
#include "platform/graphics/tppmgraphic.h"
#include "platform/graphics/ttargagraphic.h"
#include "platform/graphics/ttiffgraphic.h"
#include <QCoreApplication>

TFileFormatList::TFileFormatList()
{
    // Splits a space-separated extension list so each extension becomes its own entry, sharing the
    // description and class; every built-in entry is readable.
    const auto add = [this](const char *extensions, const QString &description, TGraphicClass cls, bool write) {
        for (const QString &ext : QString::fromLatin1(extensions).split(QLatin1Char(' ')))
            registerFormat(ext, description, cls, true, write);
    };
    add("BMP DIB", QCoreApplication::translate("tfileformatlist", "Точечные рисунки Windows"), TBitmap::staticClass(), true);
    add("JPG JPEG JPE JFIF", QCoreApplication::translate("tfileformatlist", "Изображения JPEG"), TJPEGImage::staticClass(), true);
    add("PNG", QCoreApplication::translate("tfileformatlist", "Изображения Portable Network Graphics"), TPNGGraphic::staticClass(), true);
    add("TIF TIFF", QCoreApplication::translate("tfileformatlist", "Изображения TIFF"), TTIFFGraphic::staticClass(), true);
    add("TGA VST ICB VDA WIN", QCoreApplication::translate("tfileformatlist", "Изображения Truevision Targa"), TTargaGraphic::staticClass(), true);
    add("PPM PGM PBM", QCoreApplication::translate("tfileformatlist", "Изображения Portable Pixel Map"), TPPMGraphic::staticClass(), true);
    add("ICO", QCoreApplication::translate("tfileformatlist", "Значки"), TIcon::staticClass(), true);
    // Metafiles cannot be written, and their class has no content test, so graphicClassFromContent
    // never picks them; only an extension lookup finds them.
    add("WMF EMF", QCoreApplication::translate("tfileformatlist", "Метафайлы Windows"), TMetafile::staticClass(), false);
    registerClipboardFormat(QStringLiteral("image/png"), TPNGGraphic::staticClass());
    registerClipboardFormat(QStringLiteral("image/jpeg"), TJPEGImage::staticClass());
    registerClipboardFormat(QStringLiteral("image/bmp"), TBitmap::staticClass());
}

TFileFormatList &TFileFormatList::instance()
{
    // A function-local static, so the list is built once, on first use.
    static TFileFormatList list;
    return list;
}

void TFileFormatList::registerFormat(const QString &extension, const QString &description,
                                     TGraphicClass graphicClass, bool canRead, bool canWrite)
{
    const QString ext = extension.toUpper();
    for (Format &f : m_formats) {
        // Replacing in place keeps the entry's position, and with it its rank in content
        // detection.
        if (f.extension == ext) {
            f = Format{ext, description, graphicClass, canRead, canWrite};
            return;
        }
    }
    m_formats.append(Format{ext, description, graphicClass, canRead, canWrite});
}

void TFileFormatList::registerClipboardFormat(const QString &mimeType, TGraphicClass graphicClass)
{
    for (auto &entry : m_clipboard) {
        // MIME types match exactly, case included.
        if (entry.first == mimeType) {
            entry.second = graphicClass;
            return;
        }
    }
    m_clipboard.append({mimeType, graphicClass});
}

bool TFileFormatList::isRegistered(TGraphicClass graphicClass) const
{
    return std::any_of(m_formats.cbegin(), m_formats.cend(),
                       [graphicClass](const Format &f) { return f.graphicClass == graphicClass; });
}

TGraphicClass TFileFormatList::graphicClassFromContent(const QByteArray &data) const
{
    for (const Format &f : m_formats) {
        // Classes without a content test are skipped rather than called.
        if (f.canRead && f.graphicClass->canLoad && f.graphicClass->canLoad(data))
            return f.graphicClass;
    }
    return nullptr;
}

TGraphicClass TFileFormatList::graphicClassFromExtension(const QString &extension) const
{
    QString ext = extension.toUpper();
    // Only one leading dot is dropped, so ".png" and "png" both find PNG; upper-casing makes the
    // match case-insensitive.
    if (ext.startsWith(QLatin1Char('.')))
        ext.remove(0, 1);
    for (const Format &f : m_formats) {
        if (f.extension == ext)
            return f.graphicClass;
    }
    return nullptr;
}

TGraphicClass TFileFormatList::graphicClassFromClipboardFormat(const QString &mimeType) const
{
    for (const auto &entry : m_clipboard) {
        if (entry.first == mimeType)
            return entry.second;
    }
    return nullptr;
}

QStringList TFileFormatList::clipboardFormats() const
{
    QStringList types;
    for (const auto &entry : m_clipboard)
        types.append(entry.first);
    return types;
}

QString TFileFormatList::dialogFilter(TGraphicClass graphicClass) const
{
    QString description;
    QStringList masks;
    for (const Format &f : m_formats) {
        if (f.graphicClass != graphicClass)
            continue;
        // The description comes from the class's first extension, and each extension adds a
        // lower-case mask; for JPEG this gives *.jpg;*.jpeg;*.jpe;*.jfif.
        if (masks.isEmpty())
            description = f.description;
        masks.append(QStringLiteral("*.") + f.extension.toLower());
    }
    if (masks.isEmpty())
        return QString();
    const QString joined = masks.join(QLatin1Char(';'));
    return QStringLiteral("%1 (%2)|%2").arg(description, joined);
}

QString TFileFormatList::description(TGraphicClass graphicClass) const
{
    for (const Format &f : m_formats) {
        if (f.graphicClass == graphicClass)
            return f.description;
    }
    return QString();
}
