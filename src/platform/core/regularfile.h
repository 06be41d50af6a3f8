#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

class QFile;

namespace qv {

// Files named by a user or by outside content are read only when they are regular files (a link is
// followed to what it names) of at most `limit` bytes. The kind is checked before the file is opened and
// again on the opened file, which is opened without waiting for a partner: a FIFO, a device, a socket or a
// folder is never read, so nothing blocks, streams without end or eats the memory. The file stays opened
// without waiting, so a reader that reads only what the size allowed never blocks. A failure gives, in
// reason, why in the user's words ("это не обычный файл...", "файл больше ... МБ").

// The largest file taken as one binary value of an instance (a database value holds less than 1 GiB).
constexpr qint64 BinaryValueFileLimit = 1000LL * 1024 * 1024;

// Opens the file for reading into file (which then owns the descriptor); false with the reason otherwise.
bool openRegularFile(QFile &file, const QString &path, qint64 limit, QString *reason = nullptr);

// The whole file; nothing with the reason otherwise (also for a file that grew while it was read).
std::optional<QByteArray> readRegularFile(const QString &path, qint64 limit, QString *reason = nullptr);

} // namespace qv
