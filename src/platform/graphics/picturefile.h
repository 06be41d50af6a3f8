#pragma once

#include <QByteArray>
#include <QString>

namespace qv::graphics {

// The largest picture file the program reads when a user names one (a card's picture, an icon).
constexpr qint64 PictureFileLimit = 64 * 1024 * 1024;

// Why bytes are not a picture that can be shown, in the user's words; empty when they decode as one
// within the decoder's memory limit.
QString pictureRefusal(const QByteArray &bytes);

// The bytes of a picture file named by the user: a regular file of at most PictureFileLimit bytes that
// decodes as a picture. Raises qv::Exception "Не удалось загрузить изображение из файла "<path>":
// <reason>" otherwise, without blocking on a FIFO or reading a device.
QByteArray readPictureFile(const QString &path);

} // namespace qv::graphics
