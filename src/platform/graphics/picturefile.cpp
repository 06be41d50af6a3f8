/*
 * Decides whether bytes decode as a picture and, when they do not, names the reason in the user's
 * language; readPictureFile reads a size-bounded regular file first and raises an Exception
 * carrying either the read failure or that decode reason.
 */
#include "platform/graphics/picturefile.h"

#include "platform/core/exception.h"
#include "platform/core/regularfile.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QImage>
#include <QImageReader>

namespace qv::graphics {

QString pictureRefusal(const QByteArray &bytes)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    if (bytes.isEmpty() || !reader.canRead())
        return QCoreApplication::translate("PictureFile", "файл не содержит изображения известного формата");
    // The size is taken before read(), so a picture refused for exceeding the allocation limit can
    // still report its header dimensions below.
    const QSize size = reader.size();
    if (!reader.read().isNull())
        return {};
    // allocationLimit() is in megabytes; four bytes per pixel estimates the decoded size, and a
    // limit of 0 skips this check, leaving the damaged-picture reason.
    const qint64 limit = qint64(QImageReader::allocationLimit()) * 1024 * 1024;
    if (size.isValid() && limit > 0 && qint64(size.width()) * size.height() * 4 > limit)
        return QCoreApplication::translate("PictureFile", "изображение %1 × %2 точек слишком велико")
            .arg(size.width())
            .arg(size.height());
    return QCoreApplication::translate("PictureFile", "изображение повреждено и не читается");
}

QByteArray readPictureFile(const QString &path)
{
    QString reason;
    // The reason filled in by a failed read is kept; only when bytes arrive is it replaced by the
    // decode check, so either step's non-empty reason throws.
    std::optional<QByteArray> bytes = readRegularFile(path, PictureFileLimit, &reason);
    if (bytes)
        reason = pictureRefusal(*bytes);
    if (!reason.isEmpty())
        throw Exception(
            QCoreApplication::translate("PictureFile", "Не удалось загрузить изображение из файла \"%1\": %2")
                .arg(QDir::toNativeSeparators(path), reason));
    return *bytes;
}

} // namespace qv::graphics
