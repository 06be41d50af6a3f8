/*
 * Decides whether a file may be trusted. Every link is resolved with realpath, then the file and
 * each folder up to the root are checked for an owner other than the effective user or the
 * superuser, and for write access by others. entryReason holds the rule for one entry,
 * ownersOwnGroup decides when group write does no harm, and the first refusal ends the walk with
 * its text.
 */
#include "platform/core/trustedfile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace qv {

namespace {

// Falls back to the numeric uid when the user database has no entry or the lookup fails, so the
// message names something in either case.
QString ownerName(uid_t uid)
{
    std::vector<char> buffer(16384);
    passwd entry{};
    passwd *found = nullptr;
    if (::getpwuid_r(uid, &entry, buffer.data(), buffer.size(), &found) == 0 && found != nullptr && found->pw_name)
        return QString::fromLocal8Bit(found->pw_name);
    return QString::number(uid);
}

// Whether the group of the file is its owner's own: the owner's primary group, of the owner's name, with
// no other members.
bool ownersOwnGroup(const struct stat &info)
{
    std::vector<char> userBuffer(16384);
    passwd user{};
    passwd *foundUser = nullptr;
    // Any failed lookup, or a file group that is not the owner's primary group, counts as a shared
    // group, so group write is then refused.
    if (::getpwuid_r(info.st_uid, &user, userBuffer.data(), userBuffer.size(), &foundUser) != 0 ||
        foundUser == nullptr || user.pw_gid != info.st_gid)
        return false;
    std::vector<char> groupBuffer(65536);
    group entry{};
    group *foundGroup = nullptr;
    if (::getgrgid_r(info.st_gid, &entry, groupBuffer.data(), groupBuffer.size(), &foundGroup) != 0 ||
        foundGroup == nullptr || std::strcmp(entry.gr_name, user.pw_name) != 0)
        return false;
    // gr_mem lists the supplementary members; any name but the owner's makes the group shared,
    // while a group that lists only the owner, or nobody, passes.
    for (char **member = entry.gr_mem; member != nullptr && *member != nullptr; ++member) {
        if (std::strcmp(*member, user.pw_name) != 0)
            return false;
    }
    return true;
}

QString modeText(const struct stat &info)
{
    // Permission bits as four octal digits padded with zeros: mode 0100664 gives "0664".
    return QStringLiteral("%1").arg(info.st_mode & 07777, 4, 8, QLatin1Char('0'));
}

// The reason one file or folder is refused; empty when it is not.
QString entryReason(const QString &path, const struct stat &info, bool folder)
{
    if (info.st_uid != ::geteuid() && info.st_uid != 0) {
        return folder ? QCoreApplication::translate("trustedfile", "папка \"%1\" принадлежит другому пользователю (%2)")
                            .arg(path, ownerName(info.st_uid))
                      : QCoreApplication::translate("trustedfile", "файл принадлежит другому пользователю (%1)")
                            .arg(ownerName(info.st_uid));
    }
    const bool othersWrite = (info.st_mode & S_IWOTH) != 0 || ((info.st_mode & S_IWGRP) != 0 && !ownersOwnGroup(info));
    // The sticky bit excuses only folders; a file that others may write is refused with or without
    // it.
    if (!othersWrite || (folder && (info.st_mode & S_ISVTX) != 0))
        return QString();
    return folder ? QCoreApplication::translate("trustedfile",
                                                "другие пользователи могут изменять папку \"%1\" (права %2)")
                        .arg(path, modeText(info))
                  : QCoreApplication::translate("trustedfile", "другие пользователи могут изменять файл (права %1)")
                        .arg(modeText(info));
}

} // namespace

QString UntrustedFileReason(const QString &path, QString *checked)
{
    if (checked)
        checked->clear();
    const QByteArray name = QFile::encodeName(path);
    char resolved[PATH_MAX];
    // A missing file or a missing link target is not refused here: the caller reports it, and
    // checked stays empty.
    if (::realpath(name.constData(), resolved) == nullptr) {
        if (errno == ENOENT)
            return QString();
        return QCoreApplication::translate("trustedfile", "не удалось проверить файл: %1")
            .arg(QString::fromLocal8Bit(std::strerror(errno)));
    }
    struct stat info = {};
    if (::stat(resolved, &info) != 0)
        return QCoreApplication::translate("trustedfile", "не удалось проверить файл: %1")
            .arg(QString::fromLocal8Bit(std::strerror(errno)));
    if (const QString reason = entryReason(path, info, false); !reason.isEmpty())
        return reason;
    // Walks upward from the resolved file's own folder and checks "/" last; for /home/u/x.ini the
    // folders are /home/u, /home and /.
    QString folder = QFileInfo(QFile::decodeName(resolved)).path();
    for (;;) {
        if (::stat(QFile::encodeName(folder).constData(), &info) != 0)
            return QCoreApplication::translate("trustedfile", "не удалось проверить папку \"%1\": %2")
                .arg(folder, QString::fromLocal8Bit(std::strerror(errno)));
        if (const QString reason = entryReason(QDir::toNativeSeparators(folder), info, true); !reason.isEmpty())
            return reason;
        if (folder == QLatin1String("/"))
            break;
        folder = QFileInfo(folder).path();
    }
    // Only a check that passed every entry fills checked.
    if (checked)
        *checked = QFile::decodeName(resolved);
    return QString();
}

} // namespace qv
