#pragma once

#include "platform/data/datasets/recordset.h"
#include "platform/data/drivers/serverdialect.h"

#include <QList>
#include <QVariant>

namespace qv::data {

class Connection;

// Writes single rows of a result back to the table they were read from: the route a data set takes
// when it has no write texts of its own. Rows are found by the table's primary key, taken from the
// values the row had when it was read; only the result's columns of that table are written.
class RowWriter {
public:
    // Throws DataError when the result's rows cannot be traced to a table with a primary key.
    RowWriter(Connection &connection, const RowStore &rows);

    // Writes new values of some columns (indexes into the result) of a stored row. Throws DataError
    // when the row is no longer there.
    void update(quint32 row, const QList<int> &columns, const QVariantList &values);
    // Inserts a row with the values of some columns; returns the values of every column of the result
    // as the server stored them (Unassigned for columns of other tables).
    QVariantList insert(const QList<int> &columns, const QVariantList &values);
    void remove(quint32 row);

private:
    QString whereKey(QStringList &refs) const;
    void bindKey(class Command &cmd, quint32 row) const;

    Connection &m_connection;
    const RowStore &m_rows;
    TableInfo m_table;
    quint32 m_tableId = 0;
    QList<int> m_keyColumns; // result columns that hold the key
};

} // namespace qv::data
