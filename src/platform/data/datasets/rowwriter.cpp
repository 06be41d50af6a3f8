/*
 * Writes single rows back to their source table with UPDATE, INSERT and DELETE texts built from
 * named parameters and run through a Command. The constructor fixes the table and the result
 * columns that hold its key. Update and remove add a key condition from whereKey, which bindKey
 * fills from the row's cells in the store. Insert asks the dialect for a text that returns the
 * stored row, and maps that row back onto the result's columns.
 */
#include "platform/data/datasets/rowwriter.h"

#include "platform/data/connection/command.h"
#include "platform/data/connection/connection.h"
#include "platform/data/connection/dataerror.h"
#include <QCoreApplication>

namespace qv::data {

RowWriter::RowWriter(Connection &connection, const RowStore &rows) : m_connection(connection), m_rows(rows)
{
    // The table is the one of the first column with a nonzero base table, and every write ignores
    // columns of other tables.
    for (int c = 0; c < rows.columnCount() && m_tableId == 0; ++c)
        m_tableId = rows.column(c).baseTable;
    if (m_tableId != 0)
        m_table = connection.dialect().describeTable(connection, m_tableId);
    // Each key position of the table must appear among the result's columns. If one key is
    // missing, the list is cleared so the check below throws rather than writing with a partial
    // key.
    for (int key : std::as_const(m_table.keys)) {
        int found = -1;
        for (int c = 0; c < rows.columnCount(); ++c) {
            if (rows.column(c).baseTable == m_tableId && rows.column(c).baseColumn == key)
                found = c;
        }
        if (found < 0) {
            m_keyColumns.clear();
            break;
        }
        m_keyColumns.append(found);
    }
    if (m_table.name.isEmpty() || m_keyColumns.isEmpty())
        throw DataError(QCoreApplication::translate("rowwriter", "Недостаточно сведений о ключевых полях для изменения записи"));
}

QString RowWriter::whereKey(QStringList &refs) const
{
    QStringList parts;
    // Parameters are named by key position: key columns id and part yield " WHERE id = :k0 AND
    // part = :k1", and refs gets k0 and k1.
    for (qsizetype i = 0; i < m_keyColumns.size(); ++i) {
        const QString name = m_table.columns.value(m_rows.column(m_keyColumns[i]).baseColumn);
        parts.append(name + QStringLiteral(" = :k") + QString::number(i));
        refs.append(QStringLiteral("k") + QString::number(i));
    }
    return QStringLiteral(" WHERE ") + parts.join(QStringLiteral(" AND "));
}

void RowWriter::bindKey(Command &cmd, quint32 row) const
{
    for (qsizetype i = 0; i < m_keyColumns.size(); ++i) {
        Parameter *p = cmd.parameters().paramByName(QStringLiteral("k") + QString::number(i));
        p->setDataType(m_rows.column(m_keyColumns[i]).type);
        p->setValue(m_rows.value(row, m_keyColumns[i]));
    }
}

void RowWriter::update(quint32 row, const QList<int> &columns, const QVariantList &values)
{
    QStringList sets;
    QList<qsizetype> used;
    // Parameters are named by the index into columns, not by how many columns were kept. If the
    // column at index 1 belongs to another table, the text has :v0 and :v2, and the binding loop
    // below uses the same indexes.
    for (qsizetype i = 0; i < columns.size(); ++i) {
        const ColumnInfo &info = m_rows.column(columns[i]);
        if (info.baseTable != m_tableId || !m_table.columns.contains(info.baseColumn))
            continue;
        sets.append(m_table.columns.value(info.baseColumn) + QStringLiteral(" = :v") + QString::number(i));
        used.append(i);
    }
    if (sets.isEmpty())
        return;
    QStringList refs;
    Command cmd;
    cmd.setConnection(&m_connection);
    cmd.setCommandTimeout(m_connection.commandTimeout());
    cmd.setCommandText(QStringLiteral("UPDATE ") + m_table.name + QStringLiteral(" SET ") + sets.join(QStringLiteral(", ")) +
                       whereKey(refs));
    for (qsizetype i : used) {
        Parameter *p = cmd.parameters().paramByName(QStringLiteral("v") + QString::number(i));
        p->setDataType(m_rows.column(columns[i]).type);
        p->setValue(values[i]);
    }
    bindKey(cmd, row);
    // Any count but one throws, so a row that is gone and a key that matches several rows both
    // fail.
    if (cmd.executeNoRecords() != 1)
        throw DataError(QCoreApplication::translate("rowwriter", "Не удалось найти запись для изменения: возможно, её изменил или удалил другой пользователь"));
}

QVariantList RowWriter::insert(const QList<int> &columns, const QVariantList &values)
{
    QStringList names, refs;
    QList<qsizetype> used;
    for (qsizetype i = 0; i < columns.size(); ++i) {
        const ColumnInfo &info = m_rows.column(columns[i]);
        if (info.baseTable != m_tableId || !m_table.columns.contains(info.baseColumn))
            continue;
        names.append(m_table.columns.value(info.baseColumn));
        refs.append(QStringLiteral(":v") + QString::number(i));
        used.append(i);
    }
    Command cmd;
    cmd.setConnection(&m_connection);
    cmd.setCommandTimeout(m_connection.commandTimeout());
    cmd.setCommandText(m_connection.dialect().insertReturningSql(m_table.name, names, refs));
    for (qsizetype i : used) {
        Parameter *p = cmd.parameters().paramByName(QStringLiteral("v") + QString::number(i));
        p->setDataType(m_rows.column(columns[i]).type);
        p->setValue(values[i]);
    }
    const auto sets = cmd.execute();
    QVariantList stored;
    for (int c = 0; c < m_rows.columnCount(); ++c)
        stored.append(QVariant());
    // With no returned row, every column stays a default QVariant.
    if (sets.empty() || sets.front().count() == 0)
        return stored;
    const Recordset &back = sets.front();
    for (int c = 0; c < m_rows.columnCount(); ++c) {
        const ColumnInfo &info = m_rows.column(c);
        if (info.baseTable != m_tableId)
            continue;
        int from = -1;
        // A returned column with the same table and base column is preferred. When none matches,
        // the name is unquoted ("A""B" becomes A"B) and looked up by name instead.
        for (int b = 0; b < back.columnCount(); ++b) {
            if (back.column(b).baseTable == m_tableId && back.column(b).baseColumn == info.baseColumn)
                from = b;
        }
        if (from < 0) {
            QString name = m_table.columns.value(info.baseColumn);
            if (name.startsWith(u'"') && name.endsWith(u'"'))
                name = name.mid(1, name.size() - 2).replace(QStringLiteral("\"\""), QStringLiteral("\""));
            from = back.columnIndex(name);
        }
        // Only the first returned row is read.
        if (from >= 0)
            stored[c] = back.valueAt(0, from);
    }
    return stored;
}

void RowWriter::remove(quint32 row)
{
    QStringList refs;
    Command cmd;
    cmd.setConnection(&m_connection);
    cmd.setCommandTimeout(m_connection.commandTimeout());
    cmd.setCommandText(QStringLiteral("DELETE FROM ") + m_table.name + whereKey(refs));
    bindKey(cmd, row);
    if (cmd.executeNoRecords() != 1)
        throw DataError(QCoreApplication::translate("rowwriter", "Не удалось найти запись для удаления: возможно, её изменил или удалил другой пользователь"));
}

} // namespace qv::data
