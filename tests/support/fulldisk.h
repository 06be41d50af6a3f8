#pragma once

// A disk that fills up: a small file system of its own (tmpfs) mounted on a temporary folder for the life
// of the object. After fill() every write into it fails with "No space left on device", as on a full disk,
// while files can still be made and read. Mounting needs the superuser's right; without it valid() is
// false and the test that needs the disk skips.

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

#include <fcntl.h>
#include <sys/mount.h>
#include <unistd.h>

class FullDisk {
public:
    explicit FullDisk(int kilobytes = 512)
    {
        if (!m_dir.isValid())
            return;
        const QByteArray options = "size=" + QByteArray::number(kilobytes) + "k,mode=0700";
        m_mounted = ::mount("tmpfs", QFile::encodeName(m_dir.path()).constData(), "tmpfs", MS_NOSUID | MS_NODEV,
                            options.constData()) == 0;
    }
    ~FullDisk()
    {
        if (m_mounted)
            ::umount2(QFile::encodeName(m_dir.path()).constData(), MNT_DETACH);
    }
    FullDisk(const FullDisk &) = delete;
    FullDisk &operator=(const FullDisk &) = delete;

    bool valid() const { return m_mounted; }
    QString path() const { return m_dir.path(); }

    // Takes every free byte of the disk with a filler file.
    void fill()
    {
        const int fd = ::open(QFile::encodeName(fillerPath()).constData(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
        if (fd < 0)
            return;
        const QByteArray block(4096, '\0');
        while (::write(fd, block.constData(), size_t(block.size())) > 0) {
        }
        // The last bytes of a page.
        while (::write(fd, block.constData(), 1) > 0) {
        }
        ::close(fd);
    }
    // Gives the space back.
    void release() { QFile::remove(fillerPath()); }

private:
    QString fillerPath() const { return m_dir.path() + QStringLiteral("/.filler"); }

    QTemporaryDir m_dir;
    bool m_mounted = false;
};
