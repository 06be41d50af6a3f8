#pragma once

#include <QIcon>
#include <QString>

// The picture of a command by its desktop icon name ("document-open", "edit-find", "insert-table"...): the
// desktop theme's when it has one (without a desktop theme, the theme the program's set-up installs),
// otherwise a small drawing of our own, and for a name without a drawing the first letter of caption on
// a tile. Never a null icon.
QIcon CommandIcon(const QString &name, const QString &caption = QString());

// True when no desktop icon theme is set (a bare X session, the offscreen platform).
bool WithoutDesktopIconTheme();
// Adds the desktop's icon folders (…/share/icons) to the folders searched for icon themes.
void AddDesktopIconFolders();
