#pragma once

#include <QString>

namespace qv::data {
class DataSet;
}

// The two modal record pickers over a query (or any data set). Both open a closed data set first (its
// failure passes to the caller, and the picker is gone), show the rows, and leave the data set open. On
// OK (the button or a double click on a row) they return true with the chosen row as the data set's
// current record; on Cancel they return false and the current record is wherever the user left it. The
// pickers never change the rows: editing, inserting, deleting and posting are off, and so are their
// keys. The window lives for the one call.

// A full grid dialog for choosing a record: caption as given, two thirds of the screen, the grid with
// its search, filter, grouping, column-width, row-height and save commands, incremental search and the
// column filter on. keyField names the data set's key field (the grid keeps its selection by it; may be
// empty).
bool PickGridRecord(qv::data::DataSet *dataSet, const QString &keyField, const QString &caption);

// The plain row chooser TfmDBSelect; an empty caption keeps "Выберите значение".
bool SelectFromQuery(qv::data::DataSet *query, const QString &caption = QString());
