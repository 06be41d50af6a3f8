#pragma once

#include <QIcon>
#include <QStyle>

class QWidget;

// The icon of a button inside a card control: the desktop theme's icon of that name, else the style's
// standard pixmap. Looked up once per name and kept: a card builds hundreds of such controls, and each
// look-up reads and decodes the picture anew.
QIcon ZRButtonIcon(const QWidget *Widget, const char *ThemeName, QStyle::StandardPixmap Fallback);
