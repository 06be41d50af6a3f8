/*
 * Writes a file under a temporary name next to its target and renames it onto the target on
 * commit(). Until commit() succeeds, the temporary file is removed when the object is destroyed,
 * so the target is left as it was. Every failure raises qv::Exception naming the target and the
 * reason.
 */
#include "platform/grid/export/gridfilereplacement.h"

#include "platform/core/exception.h"

#include <QFileInfo>
#include <QTemporaryFile>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace qv::grid {

namespace {

[[noreturn]] void failFile(const QString &fileName, const QString &reason)
{
    // The message names the target, not the temporary file.
    throw qv::Exception(QObject::tr("Не удалось записать файл \"%1\": %2").arg(fileName, reason));
}

} // namespace

GridFileReplacement::GridFileReplacement(const QString &target)
    : m_target(QFileInfo(target).absoluteFilePath())
{
    const QFileInfo info(m_target);
    // A hidden name in the target's own folder keeps the final rename on one file system; the
    // XXXXXX part is replaced with a unique suffix.
    m_file = std::make_unique<QTemporaryFile>(info.absolutePath() + QStringLiteral("/.") + info.fileName() +
                                              QStringLiteral(".XXXXXX"));
    if (!m_file->open())
        failFile(m_target, m_file->errorString());
    // The new file gets the permissions of the file it replaces, or those of an ordinary new file.
    m_file->setPermissions(info.exists() ? info.permissions()
                                         : QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther);
}

GridFileReplacement::~GridFileReplacement() = default;

QString GridFileReplacement::tempPath() const
{
    return m_file->fileName();
}

void GridFileReplacement::write(const QByteArray &bytes)
{
    // A short write counts as a failure as well.
    if (m_file->write(bytes) != bytes.size())
        failFile(m_target, m_file->errorString());
}

void GridFileReplacement::commit()
{
    if (!m_file->flush())
        failFile(m_target, m_file->errorString());
    const QString temp = m_file->fileName();
    // The file is closed before the rename so all its data is on disk under the temporary name.
    m_file->close();
    // rename() replaces the target in one step; QFile::rename refuses an existing target.
    if (std::rename(QFile::encodeName(temp).constData(), QFile::encodeName(m_target).constData()) != 0)
        failFile(m_target, QString::fromLocal8Bit(std::strerror(errno)));
    // Reached only after a successful rename; the temporary name no longer exists, so the
    // destructor must not try to remove it.
    m_file->setAutoRemove(false);
}

} // namespace qv::grid
