#pragma once

#include <QIcon>
#include <QString>

// The picture of a command by its desktop icon name ("document-open", "edit-find", "insert-table"...): the
// desktop theme's when it has one (without a desktop theme, the theme the program's set-up installs),
// otherwise a small drawing of our own, and for a name without a drawing the first letter of caption on
// a tile. Never a null icon.
QIcon CommandIcon(const QString &name, const QString &caption = QString());

// Where a picture that CommandIcon gave comes from: the icon theme, the program's own drawings, or the
// letter tile that stands in for a name neither has. Other for an icon that CommandIcon did not make.
enum class CommandIconOrigin { Theme, Drawn, Letter, Other };
CommandIconOrigin CommandIconOriginOf(const QIcon &icon);

// True when no desktop icon theme is set (a bare X session, the offscreen platform).
bool WithoutDesktopIconTheme();
// Adds the desktop's icon folders (…/share/icons) to the folders searched for icon themes.
void AddDesktopIconFolders();
// Without a desktop theme, makes the theme that the program's set-up installs the one icons are looked up
// in (the desktop's icon folders searched). Does nothing where the desktop has a theme of its own.
void UseInstalledIconTheme();
