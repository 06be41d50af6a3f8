/*
 * Stores recovery copies of rich text as files in a folder of the user's, with one subfolder per
 * connection origin named from a hash. A write goes to a new file with a random name, opened
 * exclusively, which is then renamed over the copy. Reads, moves and time queries act only on
 * regular files owned by the effective user, without following links. The folder checks create
 * missing folders, reject ones the user does not own and strip group and other access. Copies of
 * new instances carry the writer's process id, so copies left by processes that have ended can be
 * swept.
 */
#include "richtext_forms/rvrecoveryfiles.h"

#include "platform/core/exception.h"

#include <QAtomicInteger>
#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QStandardPaths>

#include <cerrno>
#include <cstring>
#include <csignal>
#include <limits>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QString rvRecoveryReason()
{
    // Reads the message for the current errno, so it must be called before any other call can
    // change errno.
    return QString::fromLocal8Bit(std::strerror(errno));
}

// Makes the folder when it is missing and checks that it is a folder of the user's own that nobody
// else may enter (a looser mode is tightened); raises with the reason otherwise.
void rvRecoveryCheckFolder(const QString &path)
{
    const QByteArray name = QFile::encodeName(path);
    // Parent folders are made with default permissions. Only the last folder is made by mkdir with
    // mode 0700.
    QDir().mkpath(QFileInfo(path).absolutePath());
    // EEXIST lets an existing path through to the checks below, which decide whether it can be
    // used.
    if (::mkdir(name.constData(), 0700) != 0 && errno != EEXIST)
        throw qv::Exception(
            QCoreApplication::translate("rvrecovery", "Не удалось создать папку резервных копий \"%1\": %2")
                .arg(QDir::toNativeSeparators(path), rvRecoveryReason()));
    struct stat info {};
    // Uses lstat, so a link standing in place of the folder is seen as a link rather than a
    // directory, and is rejected below.
    if (::lstat(name.constData(), &info) != 0)
        throw qv::Exception(
            QCoreApplication::translate("rvrecovery", "Не удалось открыть папку резервных копий \"%1\": %2")
                .arg(QDir::toNativeSeparators(path), rvRecoveryReason()));
    if (!S_ISDIR(info.st_mode) || info.st_uid != ::geteuid())
        throw qv::Exception(
            QCoreApplication::translate("rvrecovery", "Папка резервных копий \"%1\" не принадлежит пользователю")
                .arg(QDir::toNativeSeparators(path)));
    // Any group or other bit, as in mode 0755, is reset to 0700.
    if ((info.st_mode & 077) != 0 && ::chmod(name.constData(), 0700) != 0)
        throw qv::Exception(
            QCoreApplication::translate("rvrecovery", "Не удалось закрыть доступ к папке резервных копий \"%1\": %2")
                .arg(QDir::toNativeSeparators(path), rvRecoveryReason()));
}

// Opens an own regular file for reading without following a link; -1 otherwise.
int rvRecoveryOpenOwn(const QString &path, struct stat &info)
{
    // O_NONBLOCK keeps the open from hanging on a FIFO. The fstat on the open descriptor then
    // rejects anything that is not a regular file of this user.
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
    // Used when Qt gives no writable location.
    if (base.isEmpty())
        base = QDir::homePath() + QStringLiteral("/.local/share/") + QCoreApplication::applicationName();
    return QDir(base).filePath(QStringLiteral("recovery"));
}

QString Origin::text() const
{
    return QCoreApplication::translate("rvrecovery", "сервер %1, база данных %2, пользователь %3")
        .arg(server, database, login);
}

QString folderOf(const Origin &origin)
{
    // The server as the connection names it, without regard to case; the database and the login as the
    // server gives them.
    const QByteArray key = (origin.server.trimmed().toLower() + u'\n' + origin.database + u'\n' + origin.login).toUtf8();
    // The folder is named by the first 32 hex digits (128 bits) of the SHA-256 digest.
    const QByteArray digest = QCryptographicHash::hash(key, QCryptographicHash::Sha256).toHex().left(32);
    return QDir(folder()).filePath(QString::fromLatin1(digest));
}

QString newInstanceKey()
{
    // The counter is shared by all threads. The keys of one process run new<pid>-1, new<pid>-2,
    // and so on.
    static QAtomicInteger<quint32> counter;
    return QStringLiteral("new%1-%2").arg(QCoreApplication::applicationPid()).arg(counter.fetchAndAddRelaxed(1) + 1);
}

void removeOrphanedNewCopies(const QString &folder)
{
    // Matches names that start with a newInstanceKey followed by an underscore, capturing the
    // process id.
    static const QRegularExpression name(QStringLiteral("^new(\\d+)-\\d+_"));
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System);
    while (it.hasNext()) {
        it.next();
        const QRegularExpressionMatch match = name.match(it.fileName());
        if (!match.hasMatch())
            continue;
        bool ok = false;
        const qint64 pid = match.captured(1).toLongLong(&ok);
        // A pid that is not positive or does not fit pid_t is skipped, since kill with 0 or a
        // negative pid would address process groups.
        if (!ok || pid <= 0 || pid > std::numeric_limits<pid_t>::max())
            continue;
        // A process that still runs (or one of another user, which this one may not signal) keeps its copies.
        if (pid == QCoreApplication::applicationPid() || ::kill(pid_t(pid), 0) == 0 || errno != ESRCH)
            continue;
        // Only ESRCH from kill, meaning no such process, gets this far.
        rvrecovery::remove(it.filePath());
    }
}

Presence presence(const QString &path)
{
    struct stat info {};
    // A missing path gives None and a link gives Foreign. A regular file of this user gives Own,
    // and anything else, such as a folder or another user's file, gives Foreign.
    if (::lstat(QFile::encodeName(path).constData(), &info) != 0)
        return Presence::None;
    return S_ISREG(info.st_mode) && info.st_uid == ::geteuid() ? Presence::Own : Presence::Foreign;
}

QDateTime writtenAt(const QString &path)
{
    struct stat info {};
    // The time comes from fstat on the opened file, so a link, a foreign file or a missing file
    // gives an invalid date.
    const int fd = rvRecoveryOpenOwn(path, info);
    if (fd < 0)
        return {};
    ::close(fd);
    // Only whole seconds are kept; the nanoseconds are dropped.
    return QDateTime::fromSecsSinceEpoch(info.st_mtim.tv_sec);
}

void write(const QString &path, const QString &text)
{
    const QString dir = QFileInfo(path).absolutePath();
    // The folder of an origin's copies lies in the folder of all copies: both are the user's alone.
    if (QFileInfo(dir).absolutePath() == QFileInfo(folder()).absoluteFilePath())
        rvRecoveryCheckFolder(folder());
    rvRecoveryCheckFolder(dir);
    const auto failed = [&path](const QString &reason) {
        return qv::Exception(QCoreApplication::translate("rvrecovery", "Не удалось записать файл \"%1\": %2")
                                 .arg(QDir::toNativeSeparators(path), reason));
    };
    // A new file of a random name next to the copy, then renamed over it: a link under the copy's name is
    // replaced, not followed.
    QString temporary;
    int fd = -1;
    // Up to 100 names are tried. Only a name collision (EEXIST) leads to another try; any other
    // failure raises at once.
    for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
        temporary = QDir(dir).filePath(QStringLiteral(".%1.%2")
                                           .arg(QFileInfo(path).fileName())
                                           .arg(QRandomGenerator::global()->generate64(), 0, 36));
        fd = ::open(QFile::encodeName(temporary).constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                    0600);
        if (fd < 0 && errno != EEXIST)
            throw failed(rvRecoveryReason());
    }
    // All 100 names collided, so errno still holds EEXIST from the last open.
    if (fd < 0)
        throw failed(rvRecoveryReason());
    const QByteArray bytes = text.toUtf8();
    qsizetype done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.constData() + done, size_t(bytes.size() - done));
        // A write cut short by a signal is retried, and a short write continues from where it
        // stopped.
        if (n < 0 && errno == EINTR)
            continue;
        // On zero or an error the temporary file is dropped. The reason is taken first because
        // close and unlink may change errno.
        if (n <= 0) {
            const QString reason = rvRecoveryReason();
            ::close(fd);
            ::unlink(QFile::encodeName(temporary).constData());
            throw failed(reason);
        }
        done += n;
    }
    // rename replaces the copy in one step within the same folder, so a reader sees either the old
    // text or the new one.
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
    // With AutoCloseHandle the QFile closes fd when it goes out of scope. Only a failed open needs
    // the manual close.
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return std::nullopt;
    }
    // An empty file reads as an empty string, which differs from nullopt for a missing or unusable
    // file.
    return QString::fromUtf8(file.readAll());
}

bool move(const QString &from, const QString &to)
{
    // Only own regular files are moved, and an existing target is replaced as rename does.
    if (presence(from) != Presence::Own)
        return false;
    return ::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0;
}

void remove(const QString &path)
{
    ::unlink(QFile::encodeName(path).constData());
}

} // namespace rvrecovery
