#pragma once

#include <QList>
#include <QString>

class QAction;

namespace qv::data {
class Connection;
}

// Edits (and runs) a statement in the modal window "Редактирование команды" holding a SQL editor over
// the connection. OK returns the editor's text; any other close returns text unchanged.
QString EditSQLCommand(qv::data::Connection *connection, const QString &text, bool canExecute, bool showTimeOuts,
                       bool showOkCancel);

// Commands of the program that the window offers as well, by their shortcuts and in the menu of a right
// click (the main window's print, preview, save and search commands, which then act on the window's
// focused result grid). Kept until
// changed; actions destroyed meanwhile are skipped.
void SetSQLCommandWindowActions(const QList<QAction *> &actions);
