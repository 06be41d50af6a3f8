#pragma once

#include <QIcon>
#include <QString>

// The small drawings of the SQL editor: the object tree's images by their index (2 and 6 the groups of
// tables and of routines, 10 a table or view, 11 a procedure or function, 12 a column or parameter,
// 14 a trigger) and the execution toolbar's icons by name ("exec", "exec-open", "open-exec",
// "check-param", "save-blob", "cancel", "targets"; for the grid actions "grid-search", "grid-filter",
// "grid-autosearch", "grid-groups", "grid-footer", "grid-autoheight", "grid-autowidth").
QIcon SqlTreeImage(int index);
QIcon SqlEditorIcon(const QString &name);
