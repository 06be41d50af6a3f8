#include "platform/core/filereplacement.h"

#include "platform/core/exception.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>

namespace qv {

namespace {

// Files smaller than this are left to the sync that follows.
constexpr qint64 WritebackSize = 256 * 1024;

// The process's umask, read once: from the kernel's status of the process where it says it, else by
// setting it and back. The program never changes its umask.
mode_t processUmask()
{
    static const mode_t mask = [] {
        QFile status(QStringLiteral("/proc/self/status"));
        if (status.open(QIODevice::ReadOnly)) {
            for (const QByteArray &line : status.readAll().split('\n')) {
                if (line.startsWith("Umask:")) {
                    bool ok = false;
                    const uint value = line.mid(6).trimmed().toUInt(&ok, 8);
                    if (ok)
                        return mode_t(value);
                }
            }
        }
        const mode_t old = ::umask(022);
        ::umask(old);
        return old;
    }();
    return mask;
}

// Why a write to the file failed: from the error number when the failing call left one, else from the
// text the device kept (a writer that wrote into the device itself leaves only that).
QString deviceReason(const QFileDevice &file, int error)
{
    if (error != 0)
        return fileWriteReason(error);
    const QString text = file.errorString();
    for (const int known : {ENOSPC, EDQUOT, EROFS, EACCES, EPERM}) {
        if (text == qt_error_string(known))
            return fileWriteReason(known);
    }
    return text;
}

} // namespace

FileReplacement::FileReplacement(const QString &target) : FileReplacement(target, Options())
{
}

FileReplacement::FileReplacement(const QString &target, Options options)
    : m_target(QFileInfo(target).absoluteFilePath()), m_options(std::move(options))
{
    if (m_options.followSymLink) {
        const QFileInfo link(m_target);
        if (link.isSymLink() && !link.symLinkTarget().isEmpty())
            m_target = link.symLinkTarget();
    }
    const QFileInfo info(m_target);
    // The temporary name adds eight characters to the target's: a target whose name just fits gives a
    // shorter start to its temporary file.
    QString start = info.fileName();
    while (QFile::encodeName(start).size() > NAME_MAX - 8 && !start.isEmpty()) {
        start.chop(1);
        if (!start.isEmpty() && start.back().isHighSurrogate())
            start.chop(1);
    }
    m_file = std::make_unique<QTemporaryFile>(info.absolutePath() + QStringLiteral("/.") + start +
                                              QStringLiteral(".XXXXXX"));
    errno = 0;
    if (!m_file->open()) {
        fail(m_options.cannotCreate, deviceReason(*m_file, errno));
    }
    // The permissions of the file replaced, or those of a new file (the temporary one has the owner's only).
    struct stat old {};
    const mode_t mode = ::stat(QFile::encodeName(m_target).constData(), &old) == 0 ? (old.st_mode & 0777)
                                                                                   : (0666 & ~processUmask());
    if (::fchmod(m_file->handle(), mode) != 0)
        failWithErrno(m_options.cannotCreate, errno);
}

FileReplacement::~FileReplacement() = default;

QString FileReplacement::tempPath() const
{
    return m_file->fileName();
}

QFile &FileReplacement::device()
{
    return *m_file;
}

void FileReplacement::write(const QByteArray &bytes)
{
    errno = 0;
    if (m_file->write(bytes) != bytes.size()) {
        fail(m_options.cannotWrite, deviceReason(*m_file, errno));
    }
}

void FileReplacement::commit()
{
    // A writer that took the device may have failed already (its own write was cut short, with the
    // error kept on the device); the flush then writes what is still buffered.
    errno = 0;
    if (m_file->error() != QFileDevice::NoError || !m_file->flush()) {
        fail(m_options.cannotWrite, deviceReason(*m_file, errno));
    }
    if (m_options.startWriteback && m_file->size() >= WritebackSize)
        ::sync_file_range(m_file->handle(), 0, 0, SYNC_FILE_RANGE_WRITE);
    const QString temp = m_file->fileName();
    errno = 0;
    m_file->close();
    if (m_file->error() != QFileDevice::NoError) {
        fail(m_options.cannotWrite, deviceReason(*m_file, errno));
    }
    // rename() replaces the target in one step; QFile::rename refuses an existing target.
    if (std::rename(QFile::encodeName(temp).constData(), QFile::encodeName(m_target).constData()) != 0)
        failWithErrno(m_options.cannotWrite, errno);
    m_file->setAutoRemove(false);
}

void FileReplacement::failWithErrno(const std::function<QString(const QString &)> &text, int error) const
{
    fail(text, fileWriteReason(error));
}

void FileReplacement::fail(const std::function<QString(const QString &)> &text, const QString &reason) const
{
    if (text)
        throw Exception(text(reason));
    throw Exception(QCoreApplication::translate("FileReplacement", "Не удалось записать файл \"%1\": %2").arg(m_target, reason));
}

QString fileWriteReason(int error)
{
    switch (error) {
    case ENOSPC:
        return QCoreApplication::translate("FileReplacement", "на диске нет места");
    case EDQUOT:
        return QCoreApplication::translate("FileReplacement", "превышена дисковая квота");
    case EROFS:
        return QCoreApplication::translate("FileReplacement", "диск доступен только для чтения");
    case EACCES:
    case EPERM:
        return QCoreApplication::translate("FileReplacement", "нет прав на запись");
    default:
        return qt_error_string(error);
    }
}

void closeWrittenFile(QFile &file, const std::function<QString(const QString &reason)> &text)
{
    errno = 0;
    QString reason;
    if (file.error() != QFileDevice::NoError || !file.flush()) {
        // Taken before the close, which forgets the device's error.
        reason = deviceReason(file, errno);
        file.close();
    } else {
        file.close();
        if (file.error() == QFileDevice::NoError)
            return;
        reason = deviceReason(file, errno);
    }
    if (text)
        throw Exception(text(reason));
    throw Exception(QCoreApplication::translate("FileReplacement", "Не удалось записать файл \"%1\": %2")
                        .arg(QFileInfo(file.fileName()).absoluteFilePath(), reason));
}

void writeFileWhole(const QString &path, const QByteArray &bytes, FileReplacement::Options options)
{
    FileReplacement file(path, std::move(options));
    file.write(bytes);
    file.commit();
}

} // namespace qv
