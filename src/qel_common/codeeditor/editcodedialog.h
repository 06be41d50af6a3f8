#pragma once

#include <QMetaObject>
#include <QString>
#include <QStringList>

// Edits lines in a modal window with a code editor of the given class (one of the TQELSynEdit language
// classes, for example TQELSQLSynEdit::staticMetaObject), captioned caption. On OK lines take the
// editor's lines, without a last line that is empty, and the result is true; otherwise lines stay
// untouched and the result is false.
bool EditCodeDialog(const QMetaObject &editorClass, QStringList &lines, const QString &caption);
