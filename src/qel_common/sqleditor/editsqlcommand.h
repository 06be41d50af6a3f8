#pragma once

#include <QString>

namespace qv::data {
class Connection;
}

// Edits (and runs) a statement in the modal window "Редактирование команды" holding a SQL editor over
// the connection. OK returns the editor's text; any other close returns text unchanged.
QString EditSQLCommand(qv::data::Connection *connection, const QString &text, bool canExecute, bool showTimeOuts,
                       bool showOkCancel);
