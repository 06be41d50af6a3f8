#pragma once

#include <QByteArray>
#include <QImage>
#include <QList>
#include <QString>

// Reader of the icon resources of Windows module files in PE form (.exe, .dll, .cpl, .ocx and PE .icl
// files). It walks the resource tree of the file, takes each group-icon resource in the order of the
// tree (named groups first, then numbered ones in ascending order) and rebuilds from its icon
// resources the best 32 x 32 and 16 x 16 image as a one-picture .ico in memory, read through Qt's ICO
// reader. Every offset and size read from the file is checked against the file: the files come from
// outside. Files that are not PE (16-bit modules among them) give no icons.
namespace qv::graphics {

struct TModuleIcon {
    int Index = 0;   // the group's number among the file's icon groups, from 0
    QImage Large;    // 32 x 32, or null when the group has no readable picture for it
    QImage Small;    // 16 x 16, or null
};

// The icon groups of a module held in memory, in order; groups with neither picture are left out (their
// number is skipped). At most MaxModuleIconGroups groups are read.
QList<TModuleIcon> ReadModuleIcons(const QByteArray &module);
// The largest module file whose icons are read (it is mapped, not read whole).
constexpr qint64 ModuleFileLimit = qint64(1) << 30;
// The same for a file; an empty list when it does not exist, cannot be read, is larger than
// ModuleFileLimit or is no regular file (a FIFO or a device is never read).
QList<TModuleIcon> ReadModuleIconsFromFile(const QString &fileName);

constexpr int MaxModuleIconGroups = 4096;

} // namespace qv::graphics
