/*
 * Builds the statement that opens a Table on its TableName: a SELECT of every column, with each
 * dotted part of the name used as written when it is a plain word and quoted otherwise.
 */
#include "platform/data/datasets/table.h"

#include "platform/data/connection/connection.h"
#include "platform/data/connection/dataerror.h"
#include <QCoreApplication>

namespace qv::data {

Table::Table(QObject *parent) : SqlDataSet(parent) {}

void Table::setTableName(const QString &name)
{
    // An open data set is closed first, so that its rows never belong to a table other than the
    // one named.
    close();
    m_tableName = name;
}

QString Table::commandText() const
{
    if (m_tableName.trimmed().isEmpty())
        throw DataError(QCoreApplication::translate("table", "Не задано имя таблицы"));
    // The name is a name, never a piece of SQL: each dotted part is quoted unless it is a plain word.
    QStringList parts;
    for (QString part : m_tableName.trimmed().split(u'.')) {
        part = part.trimmed();
        // A part in brackets is unwrapped and then judged like any other, so "dbo.[Order Details]"
        // gives dbo."Order Details" without a connection.
        if (part.startsWith(u'[') && part.endsWith(u']'))
            part = part.mid(1, part.size() - 2);
        // A plain word starts with a letter or '_' and holds only letters, digits and '_'; an
        // empty part (as in "a..b") is never plain and comes out as "".
        bool plain = !part.isEmpty() && (part.front().isLetter() || part.front() == u'_');
        for (const QChar c : std::as_const(part))
            plain = plain && (c.isLetterOrNumber() || c == u'_');
        if (plain)
            parts.append(part);
        else if (connection() && connection()->connected())
            parts.append(connection()->dialect().quoteIdentifier(part));
        else
            parts.append(u'"' + part.replace(u'"', QStringLiteral("\"\"")) + u'"');
    }
    return QStringLiteral("SELECT * FROM ") + parts.join(u'.');
}

} // namespace qv::data
