/*
 * Keeps a list of same-sized pixmaps addressed by index and turns stored bitmaps into pixmaps with
 * transparency. It also supplies the program's image list, taken from the main window when it has
 * one.
 */
#include "shell/ui/timagelist.h"

#include "shell/ui/builtinimages.h"
#include "shell/main/tmainform.h"

#include <QBitmap>
#include <QImage>

int TImageList::Add(const QPixmap &picture)
{
    QPixmap p = picture;
    // Non-null pictures of another size are stretched to the list's size, aspect ratio ignored;
    // null ones are stored as they are.
    if (!p.isNull() && p.size() != m_size)
        p = p.scaled(m_size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    m_images.push_back(p);
    return Count() - 1;
}

void TImageList::Delete(int index)
{
    // An index out of range is ignored; after a deletion, later images move down one index.
    if (index >= 0 && index < Count())
        m_images.erase(m_images.begin() + index);
}

QPixmap TImageList::Pixmap(int index) const
{
    return index >= 0 && index < Count() ? m_images[std::size_t(index)] : QPixmap();
}

QIcon TImageList::Icon(int index) const
{
    const QPixmap p = Pixmap(index);
    return p.isNull() ? QIcon() : QIcon(p);
}

QList<QIcon> TImageList::Icons() const
{
    QList<QIcon> icons;
    icons.reserve(Count());
    for (int i = 0; i < Count(); ++i)
        icons.append(Icon(i));
    return icons;
}

QPixmap TImageList::FromStoredBitmap(const QByteArray &bytes)
{
    if (bytes.isEmpty())
        return {};
    QImage image;
    if (!image.loadFromData(bytes) || image.isNull() || image.width() <= 0 || image.height() <= 0)
        return {};
    if (!image.hasAlphaChannel()) {
        // Without an alpha channel, the bottom-left pixel's colour marks transparency: every pixel
        // of that RGB, alpha ignored, becomes fully transparent.
        const QRgb transparent = image.pixel(0, image.height() - 1);
        image = image.convertToFormat(QImage::Format_ARGB32);
        for (int y = 0; y < image.height(); ++y) {
            auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
            for (int x = 0; x < image.width(); ++x)
                if ((line[x] & 0x00FFFFFF) == (transparent & 0x00FFFFFF))
                    line[x] = 0;
        }
    }
    return QPixmap::fromImage(image);
}

const TImageList &ProgramImages()
{
    if (MainForm && MainForm->Images)
        return *MainForm->Images;
    // Filled on the first call that finds it empty, then kept for the rest of the run.
    static TImageList images(16, 16);
    if (images.Count() == 0)
        AddBuiltInImages(images);
    return images;
}
