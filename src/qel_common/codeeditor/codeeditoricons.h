#pragma once

#include <QIcon>
#include <QString>

// The icon of a code editor command by its desktop icon name ("document-open", "edit-find"...): the
// desktop theme's when it has one, otherwise a small drawing of our own.
QIcon CodeEditorIcon(const QString &name);
