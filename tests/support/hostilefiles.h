#pragma once

// Files that a program must never read as it reads a picture or a document, made so that a program that
// does read them fails the test instead of hanging it or filling the machine's memory:
// - WatchedFifo: a FIFO whose every opening for reading is noticed (and released at once by opening its
//   other end and closing it, so that the reader sees an empty file and goes on).
// - MemoryCap: the process's address space limited for a while, so that a read of /dev/zero through a
//   link ends in an allocation failure instead of taking the memory of the whole machine (no cap under
//   AddressSanitizer, which reserves its own large address range).
// - hugePng: a valid PNG of 30000 x 30000 points (about 110 KB), past the picture decoder's memory limit.
// - HostileFiles / expectEachRefused: the three files every reader of a file the user names refuses (a FIFO,
//   a link to /dev/zero, a file one byte past the reader's limit), and the check of one reader against them.
// Header only.

#include <QByteArray>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QString>
#include <QtEndian>

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <functional>
#include <memory>
#include <new>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace qvtest {

class WatchedFifo {
public:
    explicit WatchedFifo(const QString &path) : m_path(QFile::encodeName(path))
    {
        m_made = ::mkfifo(m_path.constData(), 0600) == 0;
        if (m_made)
            m_thread = std::thread([this] { watch(); });
    }
    ~WatchedFifo()
    {
        m_done = true;
        if (m_thread.joinable())
            m_thread.join();
        ::unlink(m_path.constData());
    }
    WatchedFifo(const WatchedFifo &) = delete;
    WatchedFifo &operator=(const WatchedFifo &) = delete;

    bool made() const { return m_made; }
    // How often a reader opened the FIFO.
    int opened() const { return m_opened; }

private:
    void watch()
    {
        while (!m_done) {
            // Opening the writing end without waiting works only while a reader has it open.
            const int fd = ::open(m_path.constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
            if (fd >= 0) {
                ++m_opened;
                ::close(fd);
                // The reader reads the end of the file and closes it; give it time before looking again.
                std::this_thread::sleep_for(std::chrono::milliseconds(200));
                continue;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    }

    QByteArray m_path;
    bool m_made = false;
    std::atomic<bool> m_done{false};
    std::atomic<int> m_opened{0};
    std::thread m_thread;
};

class MemoryCap {
public:
    // The address space may grow by at most extraMegabytes over what the process has now.
    explicit MemoryCap(qint64 extraMegabytes = 2048)
    {
#if !defined(__SANITIZE_ADDRESS__)
        if (::getrlimit(RLIMIT_AS, &m_previous) != 0)
            return;
        QFile status(QStringLiteral("/proc/self/status"));
        if (!status.open(QIODevice::ReadOnly))
            return;
        qint64 kilobytes = 0;
        for (const QByteArray &line : status.readAll().split('\n'))
            if (line.startsWith("VmSize:"))
                kilobytes = line.mid(7).trimmed().split(' ').value(0).toLongLong();
        if (kilobytes <= 0)
            return;
        rlimit cap = m_previous;
        cap.rlim_cur = rlim_t(kilobytes * 1024 + extraMegabytes * 1024 * 1024);
        if (m_previous.rlim_cur != RLIM_INFINITY && cap.rlim_cur > m_previous.rlim_cur)
            return;
        m_set = ::setrlimit(RLIMIT_AS, &cap) == 0;
#else
        Q_UNUSED(extraMegabytes);
#endif
    }
    ~MemoryCap()
    {
        if (m_set)
            ::setrlimit(RLIMIT_AS, &m_previous);
    }
    MemoryCap(const MemoryCap &) = delete;
    MemoryCap &operator=(const MemoryCap &) = delete;

private:
    rlimit m_previous{};
    bool m_set = false;
};

namespace hostile {

inline quint32 crc32(const QByteArray &bytes)
{
    static quint32 table[256] = {};
    if (table[1] == 0)
        for (quint32 n = 0; n < 256; ++n) {
            quint32 c = n;
            for (int k = 0; k < 8; ++k)
                c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            table[n] = c;
        }
    quint32 c = 0xFFFFFFFFu;
    for (const char ch : bytes)
        c = table[(c ^ quint8(ch)) & 0xFF] ^ (c >> 8);
    return c ^ 0xFFFFFFFFu;
}

inline QByteArray pngChunk(const char *type, const QByteArray &data)
{
    QByteArray chunk(4, '\0');
    qToBigEndian<quint32>(quint32(data.size()), chunk.data());
    const QByteArray body = QByteArray(type, 4) + data;
    QByteArray crc(4, '\0');
    qToBigEndian<quint32>(crc32(body), crc.data());
    return chunk + body + crc;
}

} // namespace hostile

// A valid one-bit PNG of side x side white points.
inline QByteArray hugePng(int side = 30000)
{
    QByteArray header(13, '\0');
    qToBigEndian<quint32>(quint32(side), header.data());
    qToBigEndian<quint32>(quint32(side), header.data() + 4);
    header[8] = 1; // bit depth
    header[9] = 0; // greyscale
    const qsizetype row = 1 + (side + 7) / 8;
    QByteArray raw(row * side, '\xFF');
    for (qsizetype r = 0; r < side; ++r)
        raw[r * row] = 0;                             // no filter
    const QByteArray zlib = qCompress(raw, 9).mid(4); // qCompress puts the length before the zlib stream
    return QByteArray("\x89PNG\r\n\x1A\n", 8) + hostile::pngChunk("IHDR", header) + hostile::pngChunk("IDAT", zlib) +
           hostile::pngChunk("IEND", {});
}

// A file a reader must refuse: what it is, where it is, and a part of the reason the refusal gives.
struct HostileFile {
    const char *kind;
    QString path;
    QString reason;
};

// Named name + suffix ("fifo.txt", "zero.txt", "large.txt"): a FIFO whose openings are counted, a link to
// /dev/zero, and a regular file of limit + 1 bytes (sparse: it takes no room on the disk). Together, they lie
// in folder; apart, each in a subfolder of its own (a file dialog that shows the folder of the file chosen
// before lists no FIFO or device of that folder, so the next one is typed as a user types it into a new
// folder). The reasons are the regular-file reader's; tooLarge replaces the one of the large file.
class HostileFiles {
public:
    enum Placement { Apart, Together };
    HostileFiles(const QString &folder, const QString &suffix, qint64 limit,
                 const QString &tooLarge = QStringLiteral("файл больше"), Placement placement = Apart)
    {
        const QString notRegular = QStringLiteral("это не обычный файл");
        const auto place = [&](const char *name) {
            const QString file = QString::fromLatin1(name) + suffix;
            if (placement == Together)
                return QDir(folder).filePath(file);
            QDir(folder).mkpath(QString::fromLatin1(name));
            return QDir(folder).filePath(QString::fromLatin1(name) + u'/' + file);
        };
        m_files.push_back({"a FIFO", place("fifo"), notRegular});
        m_files.push_back({"a link to /dev/zero", place("zero"), notRegular});
        m_files.push_back({"a file over the limit", place("large"), tooLarge});
        m_fifo = std::make_unique<WatchedFifo>(m_files[0].path);
        m_made = m_fifo->made() && QFile::link(QStringLiteral("/dev/zero"), m_files[1].path);
        QFile large(m_files[2].path);
        m_made = m_made && large.open(QIODevice::WriteOnly) && large.resize(limit + 1);
    }

    bool made() const { return m_made; }
    const std::vector<HostileFile> &files() const { return m_files; }
    // How often a reader opened the FIFO.
    int fifoOpened() const { return m_fifo->opened(); }

private:
    std::unique_ptr<WatchedFifo> m_fifo;
    std::vector<HostileFile> m_files;
    bool m_made = false;
};

// Gives a reader each of the hostile files: refuse(path) runs the reader's command with the file chosen as a
// user chooses it and returns the message the user was shown. Each must be refused within a few seconds
// (and without reading the device past a capped address space) with one message that names the file and
// says why; unchanged() then checks that nothing was taken; the FIFO is never opened for reading.
inline void expectEachRefused(const HostileFiles &files, const std::function<QString(const QString &path)> &refuse,
                              const std::function<void()> &unchanged)
{
    ASSERT_TRUE(files.made());
    for (const HostileFile &file : files.files()) {
        SCOPED_TRACE(file.kind);
        QElapsedTimer took;
        took.start();
        QString message;
        try {
            MemoryCap cap;
            message = refuse(file.path);
        } catch (const std::bad_alloc &) {
            // A reader that reads a device until the memory ends fails this file, and the table goes on.
            ADD_FAILURE() << "the reader ran out of memory";
        }
        EXPECT_LT(took.elapsed(), 10000) << "the refusal took " << took.elapsed() << " ms";
        EXPECT_TRUE(message.contains(file.path) || message.contains(QDir::toNativeSeparators(file.path)))
            << "the message does not name " << file.path.toStdString() << ": " << message.toStdString();
        EXPECT_TRUE(message.contains(file.reason)) << message.toStdString();
        if (unchanged)
            unchanged();
    }
    EXPECT_EQ(files.fifoOpened(), 0) << "the FIFO was opened for reading";
}

} // namespace qvtest
