#include "richtext_forms/rvrecoveryfiles.h"

#include "platform/core/exception.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QStandardPaths>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QString rvRecoveryReason()
{
    return QString::fromLocal8Bit(std::strerror(errno));
}

// Makes the folder when it is missing and checks that it is a folder of the user's own that nobody
// else may enter (a looser mode is tightened); raises with the reason otherwise.
void rvRecoveryCheckFolder(const QString &path)
{
    const QByteArray name = QFile::encodeName(path);
    QDir().mkpath(QFileInfo(path).absolutePath());
    if (::mkdir(name.constData(), 0700) != 0 && errno != EEXIST)
        throw qv::Exception(
            QCoreApplication::translate("rvrecovery", "Не удалось создать папку резервных копий \"%1\": %2")
                .arg(QDir::toNativeSeparators(path), rvRecoveryReason()));
    struct stat info {};
    if (::lstat(name.constData(), &info) != 0)
        throw qv::Exception(
            QCoreApplication::translate("rvrecovery", "Не удалось открыть папку резервных копий \"%1\": %2")
                .arg(QDir::toNativeSeparators(path), rvRecoveryReason()));
    if (!S_ISDIR(info.st_mode) || info.st_uid != ::geteuid())
        throw qv::Exception(
            QCoreApplication::translate("rvrecovery", "Папка резервных копий \"%1\" не принадлежит пользователю")
                .arg(QDir::toNativeSeparators(path)));
    if ((info.st_mode & 077) != 0 && ::chmod(name.constData(), 0700) != 0)
        throw qv::Exception(
            QCoreApplication::translate("rvrecovery", "Не удалось закрыть доступ к папке резервных копий \"%1\": %2")
                .arg(QDir::toNativeSeparators(path), rvRecoveryReason()));
}

// Opens an own regular file for reading without following a link; -1 otherwise.
int rvRecoveryOpenOwn(const QString &path, struct stat &info)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return -1;
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || info.st_uid != ::geteuid()) {
        ::close(fd);
        return -1;
    }
    return fd;
}

} // namespace

namespace rvrecovery {

QString folder()
{
    QString base = QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation);
    if (base.isEmpty())
        base = QDir::homePath() + QStringLiteral("/.local/share/") + QCoreApplication::applicationName();
    return QDir(base).filePath(QStringLiteral("recovery"));
}

Presence presence(const QString &path)
{
    struct stat info {};
    if (::lstat(QFile::encodeName(path).constData(), &info) != 0)
        return Presence::None;
    return S_ISREG(info.st_mode) && info.st_uid == ::geteuid() ? Presence::Own : Presence::Foreign;
}

QDateTime writtenAt(const QString &path)
{
    struct stat info {};
    const int fd = rvRecoveryOpenOwn(path, info);
    if (fd < 0)
        return {};
    ::close(fd);
    return QDateTime::fromSecsSinceEpoch(info.st_mtim.tv_sec);
}

void write(const QString &path, const QString &text)
{
    const QString dir = QFileInfo(path).absolutePath();
    rvRecoveryCheckFolder(dir);
    const auto failed = [&path](const QString &reason) {
        return qv::Exception(QCoreApplication::translate("rvrecovery", "Не удалось записать файл \"%1\": %2")
                                 .arg(QDir::toNativeSeparators(path), reason));
    };
    // A new file of a random name next to the copy, then renamed over it: a link under the copy's name is
    // replaced, not followed.
    QString temporary;
    int fd = -1;
    for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
        temporary = QDir(dir).filePath(QStringLiteral(".%1.%2")
                                           .arg(QFileInfo(path).fileName())
                                           .arg(QRandomGenerator::global()->generate64(), 0, 36));
        fd = ::open(QFile::encodeName(temporary).constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                    0600);
        if (fd < 0 && errno != EEXIST)
            throw failed(rvRecoveryReason());
    }
    if (fd < 0)
        throw failed(rvRecoveryReason());
    const QByteArray bytes = text.toUtf8();
    qsizetype done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.constData() + done, size_t(bytes.size() - done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            const QString reason = rvRecoveryReason();
            ::close(fd);
            ::unlink(QFile::encodeName(temporary).constData());
            throw failed(reason);
        }
        done += n;
    }
    if (::close(fd) != 0 ||
        ::rename(QFile::encodeName(temporary).constData(), QFile::encodeName(path).constData()) != 0) {
        const QString reason = rvRecoveryReason();
        ::unlink(QFile::encodeName(temporary).constData());
        throw failed(reason);
    }
}

std::optional<QString> read(const QString &path)
{
    struct stat info {};
    const int fd = rvRecoveryOpenOwn(path, info);
    if (fd < 0)
        return std::nullopt;
    QFile file;
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return std::nullopt;
    }
    return QString::fromUtf8(file.readAll());
}

bool move(const QString &from, const QString &to)
{
    if (presence(from) != Presence::Own)
        return false;
    return ::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0;
}

void remove(const QString &path)
{
    ::unlink(QFile::encodeName(path).constData());
}

} // namespace rvrecovery
