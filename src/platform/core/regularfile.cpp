#include "platform/core/regularfile.h"

#include <QCoreApplication>
#include <QFile>
#include <QLocale>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace qv {

namespace {

QString regularFileErrno(int error)
{
    switch (error) {
    case ENOENT:
    case ENOTDIR:
        return QCoreApplication::translate("RegularFile", "файл не найден");
    case EACCES:
    case EPERM:
        return QCoreApplication::translate("RegularFile", "нет прав на чтение");
    case ENAMETOOLONG:
        return QCoreApplication::translate("RegularFile", "имя файла слишком длинное");
    case ELOOP:
        return QCoreApplication::translate("RegularFile", "слишком много символических ссылок");
    default:
        return QString::fromLocal8Bit(std::strerror(error));
    }
}

// Why a file of this kind and size is not read; empty when it is.
QString regularFileRefusal(const struct stat &info, qint64 limit)
{
    if (S_ISDIR(info.st_mode))
        return QCoreApplication::translate("RegularFile", "это папка, а не файл");
    if (!S_ISREG(info.st_mode))
        return QCoreApplication::translate("RegularFile", "это не обычный файл (канал, устройство или сокет)");
    if (qint64(info.st_size) > limit) {
        constexpr qint64 megabyte = 1024 * 1024;
        // A whole number of megabytes as it is ("1000"), any other with up to four digits.
        return QCoreApplication::translate("RegularFile", "файл больше %1 МБ")
            .arg(limit % megabyte == 0 ? QString::number(limit / megabyte)
                                       : QLocale().toString(double(limit) / megabyte, 'g', 4));
    }
    return {};
}

bool regularFileFail(QString *reason, const QString &text)
{
    if (reason)
        *reason = text;
    return false;
}

} // namespace

bool openRegularFile(QFile &file, const QString &path, qint64 limit, QString *reason)
{
    if (path.isEmpty())
        return regularFileFail(reason, QCoreApplication::translate("RegularFile", "файл не найден"));
    const QByteArray name = QFile::encodeName(path);
    struct stat info {};
    // Looked at before it is opened: opening a device may already act on it.
    if (::stat(name.constData(), &info) != 0)
        return regularFileFail(reason, regularFileErrno(errno));
    if (const QString refusal = regularFileRefusal(info, limit); !refusal.isEmpty())
        return regularFileFail(reason, refusal);
    // Without waiting: a FIFO put under the name since is opened at once and refused below.
    const int fd = ::open(name.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0)
        return regularFileFail(reason, regularFileErrno(errno));
    if (::fstat(fd, &info) != 0) {
        const int error = errno;
        ::close(fd);
        return regularFileFail(reason, regularFileErrno(error));
    }
    if (const QString refusal = regularFileRefusal(info, limit); !refusal.isEmpty()) {
        ::close(fd);
        return regularFileFail(reason, refusal);
    }
    // The descriptor stays without waiting: a regular file reads the same either way, and a file that
    // calls itself regular but waits for data (a kernel log of size 0) answers at once with nothing.
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return regularFileFail(reason, file.errorString());
    }
    return true;
}

std::optional<QByteArray> readRegularFile(const QString &path, qint64 limit, QString *reason)
{
    QFile file;
    if (!openRegularFile(file, path, limit, reason))
        return std::nullopt;
    const qint64 size = file.size();
    // Room for what the file held when opened and one byte more, which tells of a file that grew since.
    QByteArray data(qsizetype(size + 1), Qt::Uninitialized);
    qint64 got = 0;
    while (got < data.size()) {
        errno = 0;
        const qint64 n = file.read(data.data() + got, data.size() - got);
        if (n < 0) {
            regularFileFail(reason, errno == EAGAIN || errno == EWOULDBLOCK
                                        ? QCoreApplication::translate("RegularFile", "файл не отдаёт данные без ожидания")
                                        : file.errorString());
            return std::nullopt;
        }
        if (n == 0)
            break;
        got += n;
    }
    if (got > size) {
        regularFileFail(reason, QCoreApplication::translate("RegularFile", "файл изменился, пока его читали"));
        return std::nullopt;
    }
    data.truncate(qsizetype(got));
    return data;
}

} // namespace qv
