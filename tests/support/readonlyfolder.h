#pragma once

// A folder that refuses every write once seal() is called, to the superuser too: with the right to mount,
// a small file system of its own (tmpfs) mounted on a temporary folder and remounted read-only by seal();
// without it (an ordinary user) a temporary folder that seal() makes 0555. Files put in before seal()
// stay and can be read. seal() checks that a new file cannot be made there; where it can (a superuser
// without the right to mount), it is false and the test that needs the folder skips.

#include <QByteArray>
#include <QCoreApplication>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

#include <fcntl.h>
#include <sys/mount.h>
#include <unistd.h>

class ReadOnlyFolder {
public:
    ReadOnlyFolder()
    {
        if (m_dir.isValid())
            m_mounted =
                ::mount("tmpfs", path8().constData(), "tmpfs", MS_NOSUID | MS_NODEV, "size=512k,mode=0700") == 0;
    }
    ~ReadOnlyFolder()
    {
        if (m_mounted)
            ::umount2(path8().constData(), MNT_DETACH);
        else
            QFile::setPermissions(path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }
    ReadOnlyFolder(const ReadOnlyFolder &) = delete;
    ReadOnlyFolder &operator=(const ReadOnlyFolder &) = delete;

    bool valid() const { return m_dir.isValid(); }
    QString path() const { return m_dir.path(); }

    // Makes the folder refuse writes; false when a file can still be made in it.
    bool seal()
    {
        if (m_mounted)
            ::mount("tmpfs", path8().constData(), "tmpfs", MS_REMOUNT | MS_RDONLY | MS_NOSUID | MS_NODEV, nullptr);
        else
            QFile::setPermissions(path(), QFileDevice::ReadOwner | QFileDevice::ExeOwner | QFileDevice::ReadGroup |
                                              QFileDevice::ExeGroup | QFileDevice::ReadOther | QFileDevice::ExeOther);
        const QByteArray probe = path8() + "/.probe";
        const int fd = ::open(probe.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd < 0)
            return true;
        ::close(fd);
        ::unlink(probe.constData());
        return false;
    }

    // The reason the program gives for a write refused here.
    QString writeReason() const
    {
        return m_mounted ? QCoreApplication::translate("FileReplacement", "диск доступен только для чтения")
                         : QCoreApplication::translate("FileReplacement", "нет прав на запись");
    }

private:
    QByteArray path8() const { return QFile::encodeName(m_dir.path()); }

    QTemporaryDir m_dir;
    bool m_mounted = false;
};
