#pragma once

// A small writer of PE module files with icon resources, for the tests of the module icon reader: one
// resource section holding icon groups, each group a list of pictures (written as ICO picture data by
// Qt's ICO writer, without the file header).

#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QList>

namespace petest {

inline void put16(QByteArray &b, qint64 at, quint32 v)
{
    b[at] = char(v & 0xFF);
    b[at + 1] = char((v >> 8) & 0xFF);
}

inline void put32(QByteArray &b, qint64 at, quint32 v)
{
    put16(b, at, v & 0xFFFF);
    put16(b, at + 2, v >> 16);
}

inline void append16(QByteArray &b, quint32 v)
{
    b.append(char(v & 0xFF)).append(char((v >> 8) & 0xFF));
}

inline void append32(QByteArray &b, quint32 v)
{
    append16(b, v & 0xFFFF);
    append16(b, v >> 16);
}

// The picture data of one icon resource: Qt's .ico of the picture without its 22-byte header.
inline QByteArray iconResource(const QImage &picture)
{
    QByteArray ico;
    QBuffer buffer(&ico);
    buffer.open(QIODevice::WriteOnly);
    picture.save(&buffer, "ICO");
    return ico.mid(22);
}

// A PE32 module whose resources hold the groups in order (numbered 1, 2, ...), each group's pictures as
// icon resources (numbered on from 1 across the groups). pe32plus writes the 64-bit optional header.
inline QByteArray peModule(const QList<QList<QImage>> &groups, bool pe32plus = false)
{
    struct Icon {
        quint32 id;
        QImage picture;
        QByteArray data;
    };
    QList<Icon> icons;
    QList<QList<quint32>> groupIcons;
    for (const QList<QImage> &group : groups) {
        QList<quint32> ids;
        for (const QImage &picture : group) {
            const quint32 id = quint32(icons.size() + 1);
            icons.append({id, picture, iconResource(picture)});
            ids << id;
        }
        groupIcons << ids;
    }

    // The resource section, built at its own offsets from 0; RVA of the section: 0x1000.
    const quint32 sectionRva = 0x1000;
    QByteArray rsrc;
    auto directory = [&](int entries) {
        const qint64 at = rsrc.size();
        rsrc.append(QByteArray(16, '\0'));
        put16(rsrc, at + 14, quint32(entries));
        const qint64 list = rsrc.size();
        rsrc.append(QByteArray(8 * entries, '\0'));
        return list;
    };
    // Root: type 3 (icon) and 14 (group icon).
    const qint64 rootList = directory(2);
    const qint64 iconTypeAt = rsrc.size();
    const qint64 iconList = directory(int(icons.size()));
    const qint64 groupTypeAt = rsrc.size();
    const qint64 groupList = directory(int(groups.size()));
    put32(rsrc, rootList, 3);
    put32(rsrc, rootList + 4, 0x80000000u | quint32(iconTypeAt));
    put32(rsrc, rootList + 8, 14);
    put32(rsrc, rootList + 12, 0x80000000u | quint32(groupTypeAt));

    // Per resource: a language directory with one data entry; data filled in afterwards.
    QList<qint64> dataEntries;
    auto resource = [&](qint64 listAt, int index, quint32 id) {
        const qint64 languageAt = rsrc.size();
        const qint64 languageList = directory(1);
        const qint64 entryAt = rsrc.size();
        rsrc.append(QByteArray(16, '\0'));
        put32(rsrc, listAt + 8 * index, id);
        put32(rsrc, listAt + 8 * index + 4, 0x80000000u | quint32(languageAt));
        put32(rsrc, languageList, 0x0419);
        put32(rsrc, languageList + 4, quint32(entryAt));
        dataEntries << entryAt;
    };
    for (int i = 0; i < icons.size(); ++i)
        resource(iconList, i, icons[i].id);
    for (int g = 0; g < groups.size(); ++g)
        resource(groupList, g, quint32(g + 1));

    auto data = [&](qint64 entryAt, const QByteArray &bytes) {
        while (rsrc.size() % 4)
            rsrc.append('\0');
        put32(rsrc, entryAt, sectionRva + quint32(rsrc.size()));
        put32(rsrc, entryAt + 4, quint32(bytes.size()));
        rsrc.append(bytes);
    };
    for (int i = 0; i < icons.size(); ++i)
        data(dataEntries[i], icons[i].data);
    for (int g = 0; g < groups.size(); ++g) {
        QByteArray dir;
        append16(dir, 0);
        append16(dir, 1);
        append16(dir, quint32(groupIcons[g].size()));
        for (quint32 id : groupIcons[g]) {
            const Icon &icon = icons[int(id) - 1];
            dir.append(char(icon.picture.width() >= 256 ? 0 : icon.picture.width()));
            dir.append(char(icon.picture.height() >= 256 ? 0 : icon.picture.height()));
            dir.append(char(0)).append(char(0));
            append16(dir, 1);
            append16(dir, 32);
            append32(dir, quint32(icon.data.size()));
            append16(dir, id);
        }
        data(dataEntries[icons.size() + g], dir);
    }

    // Headers: DOS header, "PE\0\0", COFF header, optional header, one section header; the section's
    // data from 0x400.
    const int optionalSize = pe32plus ? 240 : 224;
    QByteArray file(0x400, '\0');
    put16(file, 0, 0x5A4D);
    put32(file, 0x3C, 0x80);
    put32(file, 0x80, 0x00004550);
    const qint64 coff = 0x84;
    put16(file, coff, pe32plus ? 0x8664 : 0x14C);
    put16(file, coff + 2, 1);
    put16(file, coff + 16, quint32(optionalSize));
    put16(file, coff + 18, 0x2102);
    const qint64 optional = coff + 20;
    put16(file, optional, pe32plus ? 0x20B : 0x10B);
    const qint64 countAt = optional + (pe32plus ? 108 : 92);
    put32(file, countAt, 16);
    put32(file, countAt + 4 + 2 * 8, sectionRva);
    put32(file, countAt + 4 + 2 * 8 + 4, quint32(rsrc.size()));
    const qint64 section = optional + optionalSize;
    file.replace(section, 5, ".rsrc");
    put32(file, section + 8, quint32(rsrc.size()));
    put32(file, section + 12, sectionRva);
    put32(file, section + 16, quint32(rsrc.size()));
    put32(file, section + 20, 0x400);
    file.append(rsrc);
    return file;
}

// A picture of one colour, for telling pictures apart.
inline QImage solid(int side, QRgb colour)
{
    QImage image(side, side, QImage::Format_ARGB32);
    image.fill(colour);
    return image;
}

} // namespace petest
