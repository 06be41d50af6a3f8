#pragma once

// Files that a program must never read as it reads a picture or a document, made so that a program that
// does read them fails the test instead of hanging it or filling the machine's memory:
// - WatchedFifo: a FIFO whose every opening for reading is noticed (and released at once by opening its
//   other end and closing it, so that the reader sees an empty file and goes on).
// - MemoryCap: the process's address space limited for a while, so that a read of /dev/zero through a
//   link ends in an allocation failure instead of taking the memory of the whole machine (no cap under
//   AddressSanitizer, which reserves its own large address range).
// - hugePng: a valid PNG of 30000 x 30000 points (about 110 KB), past the picture decoder's memory limit.
// Header only.

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QtEndian>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <thread>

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

} // namespace qvtest
