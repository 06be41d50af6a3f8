#include "platform/graphics/peiconreader.h"

#include "platform/core/regularfile.h"

#include <QBuffer>
#include <QHash>
#include <QFile>
#include <QImageReader>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <optional>

namespace qv::graphics {

namespace {

constexpr quint32 PeRtIcon = 3;
constexpr quint32 PeRtGroupIcon = 14;
constexpr int PeMaxSections = 96;            // the loader's own limit
constexpr int PeMaxDirectoryEntries = 65536; // per resource directory
constexpr int PeMaxCandidates = 8;           // pictures of a group tried per size
constexpr int PeMaxIconSide = 1024;          // larger embedded pictures are refused before decoding

// Little-endian reads that fail instead of reading past the end.
class PeBytes {
public:
    explicit PeBytes(const QByteArray &data) : m_data(data) {}
    qint64 size() const { return m_data.size(); }
    bool has(qint64 offset, qint64 length) const
    {
        return offset >= 0 && length >= 0 && offset <= size() && length <= size() - offset;
    }
    std::optional<quint32> u8(qint64 offset) const
    {
        if (!has(offset, 1))
            return std::nullopt;
        return static_cast<quint8>(m_data[offset]);
    }
    std::optional<quint32> u16(qint64 offset) const
    {
        if (!has(offset, 2))
            return std::nullopt;
        return quint32(quint8(m_data[offset])) | quint32(quint8(m_data[offset + 1])) << 8;
    }
    std::optional<quint32> u32(qint64 offset) const
    {
        if (!has(offset, 4))
            return std::nullopt;
        return quint32(quint8(m_data[offset])) | quint32(quint8(m_data[offset + 1])) << 8 |
               quint32(quint8(m_data[offset + 2])) << 16 | quint32(quint8(m_data[offset + 3])) << 24;
    }
    QByteArray mid(qint64 offset, qint64 length) const
    {
        return has(offset, length) ? m_data.mid(offset, length) : QByteArray();
    }

private:
    const QByteArray &m_data;
};

struct PeSection {
    quint32 virtualAddress = 0;
    quint32 virtualSize = 0;
    quint32 rawSize = 0;
    quint32 rawOffset = 0;
};

struct PeResourceEntry {
    bool named = false;
    quint32 id = 0;        // the number of a numbered entry
    quint32 offset = 0;    // relative to the resource directory
    bool directory = false;
};

// The parsed headers: where the sections lie and where the resource tree starts.
class PeImage {
public:
    explicit PeImage(const QByteArray &data) : m_bytes(data) {}

    bool parse()
    {
        if (m_bytes.u16(0) != 0x5A4Du) // "MZ"
            return false;
        const auto lfanew = m_bytes.u32(0x3C);
        if (!lfanew || m_bytes.u32(*lfanew) != 0x00004550u) // "PE\0\0"; NE and LE modules stop here
            return false;
        const qint64 coff = qint64(*lfanew) + 4;
        const auto sections = m_bytes.u16(coff + 2);
        const auto optionalSize = m_bytes.u16(coff + 16);
        if (!sections || !optionalSize || *sections > PeMaxSections)
            return false;
        const qint64 optional = coff + 20;
        const auto magic = m_bytes.u16(optional);
        if (!magic)
            return false;
        qint64 countAt = 0;
        if (*magic == 0x10B)
            countAt = 92;
        else if (*magic == 0x20B)
            countAt = 108;
        else
            return false;
        const auto dirCount = m_bytes.u32(optional + countAt);
        if (!dirCount || *dirCount <= 2 || countAt + 4 + 3 * 8 > *optionalSize)
            return false;
        const auto resourceRva = m_bytes.u32(optional + countAt + 4 + 2 * 8);
        if (!resourceRva || *resourceRva == 0)
            return false;
        const qint64 table = optional + *optionalSize;
        for (quint32 i = 0; i < *sections; ++i) {
            const qint64 at = table + qint64(i) * 40;
            const auto va = m_bytes.u32(at + 12), vs = m_bytes.u32(at + 8), rs = m_bytes.u32(at + 16),
                       ro = m_bytes.u32(at + 20);
            if (!va || !vs || !rs || !ro)
                return false;
            m_sections.append({*va, *vs, *rs, *ro});
        }
        const auto root = fileOffset(*resourceRva, 16);
        if (!root)
            return false;
        m_resourceRva = *resourceRva;
        return true;
    }

    // The file offset of length bytes at a relative virtual address, when they lie in one section's
    // data inside the file.
    std::optional<qint64> fileOffset(quint32 rva, qint64 length) const
    {
        for (const PeSection &s : m_sections) {
            const quint64 extent = std::max(s.virtualSize, s.rawSize);
            if (rva < s.virtualAddress || quint64(rva) - s.virtualAddress >= extent)
                continue;
            const quint64 delta = quint64(rva) - s.virtualAddress;
            if (delta + quint64(length) > s.rawSize)
                return std::nullopt;
            const qint64 offset = qint64(s.rawOffset) + qint64(delta);
            if (!m_bytes.has(offset, length))
                return std::nullopt;
            return offset;
        }
        return std::nullopt;
    }

    // The entries of the resource directory at an offset inside the resource tree.
    QList<PeResourceEntry> entries(quint32 dirOffset) const
    {
        QList<PeResourceEntry> result;
        const auto at = fileOffset(m_resourceRva + dirOffset, 16);
        if (!at || m_budget <= 0)
            return result;
        const quint32 named = *m_bytes.u16(*at + 12);
        const quint32 numbered = *m_bytes.u16(*at + 14);
        const quint32 count = std::min<quint32>({named + numbered, quint32(PeMaxDirectoryEntries), quint32(m_budget)});
        // Directories may point at each other any number of times; the budget bounds the whole walk.
        m_budget -= count;
        const auto list = fileOffset(m_resourceRva + dirOffset + 16, qint64(count) * 8);
        if (!list)
            return result;
        for (quint32 i = 0; i < count; ++i) {
            const quint32 name = *m_bytes.u32(*list + qint64(i) * 8);
            const quint32 target = *m_bytes.u32(*list + qint64(i) * 8 + 4);
            result.append({(name & 0x80000000u) != 0, name & 0xFFFFu, target & 0x7FFFFFFFu, (target & 0x80000000u) != 0});
        }
        return result;
    }

    // The data of the first language of a resource (the entry below a type's name entry).
    QByteArray resourceData(const PeResourceEntry &nameEntry) const
    {
        if (!nameEntry.directory)
            return QByteArray();
        const QList<PeResourceEntry> languages = entries(nameEntry.offset);
        for (const PeResourceEntry &language : languages) {
            if (language.directory)
                continue;
            const auto entry = fileOffset(m_resourceRva + language.offset, 16);
            if (!entry)
                continue;
            const quint32 rva = *m_bytes.u32(*entry), size = *m_bytes.u32(*entry + 4);
            const auto data = fileOffset(rva, size);
            if (data)
                return m_bytes.mid(*data, size);
        }
        return QByteArray();
    }

    // The name entries below the type entry of a resource type.
    QList<PeResourceEntry> resourcesOfType(quint32 type) const
    {
        for (const PeResourceEntry &e : entries(0)) {
            if (!e.named && e.id == type && e.directory)
                return entries(e.offset);
        }
        return {};
    }

private:
    PeBytes m_bytes;
    QList<PeSection> m_sections;
    quint32 m_resourceRva = 0;
    mutable qint64 m_budget = 1 << 20; // directory entries read in all
};

struct PeGroupEntry {
    int width = 0;
    int height = 0;
    int colors = 0;
    int planes = 0;
    int bitCount = 0;
    quint32 id = 0;
};

int peDepth(const PeGroupEntry &e)
{
    if (e.bitCount > 0)
        return e.bitCount;
    int bits = 0;
    for (int c = e.colors; c > 1; c >>= 1)
        ++bits;
    return bits > 0 ? bits : 8;
}

// Whether the picture data of one icon resource claims a size that is worth decoding.
bool peIconDataPlausible(const QByteArray &data)
{
    const PeBytes b(data);
    if (data.startsWith("\x89PNG")) {
        const auto w = b.u32(16), h = b.u32(20);
        if (!w || !h)
            return false;
        const auto be = [](quint32 v) { return (v >> 24) | ((v >> 8) & 0xFF00u) | ((v << 8) & 0xFF0000u) | (v << 24); };
        return be(*w) > 0 && be(*w) <= PeMaxIconSide && be(*h) > 0 && be(*h) <= PeMaxIconSide;
    }
    const auto header = b.u32(0), w = b.u32(4), h = b.u32(8);
    if (!header || !w || !h || *header < 12)
        return false;
    const qint32 width = qint32(*w), height = qint32(*h);
    return width > 0 && width <= PeMaxIconSide && height != INT32_MIN && std::abs(height) <= 2 * PeMaxIconSide;
}

// A one-picture icon file around the data of an icon resource, read through Qt's ICO reader.
QImage peReadIcon(const PeGroupEntry &e, const QByteArray &data)
{
    if (!peIconDataPlausible(data))
        return QImage();
    if (data.startsWith("\x89PNG"))
        return QImage::fromData(data, "PNG");
    QByteArray ico;
    ico.reserve(22 + data.size());
    const auto put16 = [&ico](quint32 v) { ico.append(char(v & 0xFF)).append(char((v >> 8) & 0xFF)); };
    const auto put32 = [&](quint32 v) { put16(v & 0xFFFF); put16(v >> 16); };
    put16(0);
    put16(1);
    put16(1);
    ico.append(char(e.width >= 256 ? 0 : e.width)).append(char(e.height >= 256 ? 0 : e.height));
    ico.append(char(e.colors)).append(char(0));
    put16(quint32(e.planes));
    put16(quint32(e.bitCount));
    put32(quint32(data.size()));
    put32(22);
    ico.append(data);
    QBuffer buffer(&ico);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, "ico");
    QImage image;
    if (!reader.read(&image))
        return QImage();
    return image;
}

// The picture of a group for one side: the entries ranked by closeness to the side (larger ones first
// among equals, since shrinking loses less than growing) and depth, the first one that reads wins. The
// result is drawn to fill side x side.
QImage peBestPicture(const QList<PeGroupEntry> &group, const QHash<quint32, QByteArray> &icons, int side)
{
    QList<PeGroupEntry> ranked = group;
    std::stable_sort(ranked.begin(), ranked.end(), [side](const PeGroupEntry &a, const PeGroupEntry &b) {
        const int da = std::abs(a.width - side) + std::abs(a.height - side);
        const int db = std::abs(b.width - side) + std::abs(b.height - side);
        if (da != db)
            return da < db;
        if ((a.width >= side) != (b.width >= side))
            return a.width >= side;
        return peDepth(a) > peDepth(b);
    });
    int tried = 0;
    for (const PeGroupEntry &e : ranked) {
        if (tried++ >= PeMaxCandidates)
            break;
        const auto it = icons.constFind(e.id);
        if (it == icons.constEnd())
            continue;
        QImage image = peReadIcon(e, *it);
        if (image.isNull())
            continue;
        image = image.convertToFormat(QImage::Format_ARGB32);
        if (image.size() != QSize(side, side))
            image = image.scaled(side, side, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        return image;
    }
    return QImage();
}

} // namespace

QList<TModuleIcon> ReadModuleIcons(const QByteArray &module)
{
    QList<TModuleIcon> result;
    PeImage pe(module);
    if (!pe.parse())
        return result;
    const QList<PeResourceEntry> groupEntries = pe.resourcesOfType(PeRtGroupIcon);
    if (groupEntries.isEmpty())
        return result;
    // The icon resources by number, read once (a module's groups share them).
    QHash<quint32, QByteArray> icons;
    for (const PeResourceEntry &e : pe.resourcesOfType(PeRtIcon)) {
        if (!e.named && !icons.contains(e.id))
            icons.insert(e.id, pe.resourceData(e));
    }
    // The directory lists named entries first, numbered ones in ascending order: the order of the
    // groups' numbers.
    int index = 0;
    for (const PeResourceEntry &entry : groupEntries) {
        if (index >= MaxModuleIconGroups)
            break;
        const int number = index++;
        const QByteArray dir = pe.resourceData(entry);
        const PeBytes b(dir);
        if (b.u16(0) != 0u || b.u16(2) != 1u || !b.has(4, 2))
            continue;
        const quint32 count = *b.u16(4);
        QList<PeGroupEntry> group;
        for (quint32 i = 0; i < count; ++i) {
            const qint64 at = 6 + qint64(i) * 14;
            if (!b.has(at, 14))
                break;
            PeGroupEntry g;
            g.width = int(*b.u8(at)) == 0 ? 256 : int(*b.u8(at));
            g.height = int(*b.u8(at + 1)) == 0 ? 256 : int(*b.u8(at + 1));
            g.colors = int(*b.u8(at + 2));
            g.planes = int(*b.u16(at + 4));
            g.bitCount = int(*b.u16(at + 6));
            g.id = *b.u16(at + 12);
            group.append(g);
        }
        TModuleIcon icon;
        icon.Index = number;
        icon.Large = peBestPicture(group, icons, 32);
        icon.Small = peBestPicture(group, icons, 16);
        if (!icon.Large.isNull() || !icon.Small.isNull())
            result.append(icon);
    }
    return result;
}

QList<TModuleIcon> ReadModuleIconsFromFile(const QString &fileName)
{
    // Only a regular file is opened (without waiting): a FIFO or a device under a module's name gives
    // nothing.
    QFile file;
    if (!openRegularFile(file, fileName, ModuleFileLimit))
        return {};
    const qint64 size = file.size();
    if (size <= 0)
        return {};
    // Large modules are mapped rather than read; the bytes are only looked at, never changed.
    if (uchar *mapped = file.map(0, size)) {
        const QByteArray view = QByteArray::fromRawData(reinterpret_cast<const char *>(mapped), size);
        QList<TModuleIcon> icons = ReadModuleIcons(view);
        // The pictures were decoded into their own memory; nothing refers to the mapping any more.
        file.unmap(mapped);
        return icons;
    }
    return ReadModuleIcons(file.readAll());
}

} // namespace qv::graphics
