/*
 * Reads SQL Server's catalogue with one query per call, each opened through open and its rows
 * walked into lists of objects, columns, triggers or parameters. Names passed in go through
 * quoteName and are bound as the :Name argument of OBJECT_ID, so a qualified or bracketed name
 * resolves as the server resolves it. cancelSession sends KILL for the given session number on
 * this object's connection.
 */
#include "qel_common/data/sqlservercatalog.h"

#include "platform/core/variant.h"
#include "platform/data/connection/connection.h"
#include "platform/data/datasets/recordset.h"

#include <QRegularExpression>

using namespace qv::data;

namespace {

// A null or empty cell reads as an empty string rather than as the variant's text.
QString cellText(const Recordset &rs, int row, int col)
{
    const QVariant v = rs.valueAt(row, col);
    return qv::isNullOrEmpty(v) ? QString() : v.toString();
}

// The display name of o is bare for schema dbo and schema-qualified otherwise; e.g. Orders in
// schema sales becomes sales.Orders, and in dbo just Orders.
const QString ObjectName = QStringLiteral(
    "CASE WHEN SCHEMA_NAME(o.schema_id) = 'dbo' THEN o.name ELSE CONCAT(SCHEMA_NAME(o.schema_id), '.', o.name) END");

} // namespace

QList<ServerCatalog::Object> SqlServerCatalog::tables()
{
    // User tables and views, without objects shipped with the server; ORDER BY 2, 1 puts all
    // tables (kind 0) before the views (kind 1), each group sorted by name.
    const Recordset rs = open(QStringLiteral("SELECT ") + ObjectName +
                                  QStringLiteral(" AS name, CASE o.type WHEN 'V' THEN 1 ELSE 0 END AS kind"
                                                 " FROM sys.objects o WHERE o.type IN ('U', 'V') AND o.is_ms_shipped = 0"
                                                 " ORDER BY 2, 1"),
                              {}, {});
    QList<Object> out;
    for (int r = 0; r < rs.count(); ++r)
        out.append({cellText(rs, r, 0), rs.valueAt(r, 1).toInt() == 1 ? ObjectKind::View : ObjectKind::Table});
    return out;
}

QList<ServerCatalog::Object> SqlServerCatalog::routines()
{
    // The three procedure types get kind 0 and the listed function types kind 1; the sort is by
    // name only, so procedures and functions come mixed.
    const Recordset rs = open(
        QStringLiteral("SELECT ") + ObjectName +
            QStringLiteral(" AS name, CASE WHEN o.type IN ('P', 'PC', 'X') THEN 0 ELSE 1 END AS kind"
                           " FROM sys.objects o WHERE o.type IN ('P', 'PC', 'X', 'FN', 'IF', 'TF', 'FS', 'FT')"
                           " AND o.is_ms_shipped = 0 ORDER BY 1"),
        {}, {});
    QList<Object> out;
    for (int r = 0; r < rs.count(); ++r)
        out.append({cellText(rs, r, 0), rs.valueAt(r, 1).toInt() == 1 ? ObjectKind::Function : ObjectKind::Procedure});
    return out;
}

QList<ServerCatalog::Column> SqlServerCatalog::columns(const QString &object)
{
    // One row per column: the type of the column's own user type.
    const Recordset rs = open(QStringLiteral("SELECT c.name, t.name AS tname, c.length, c.prec, c.scale, c.isnullable,"
                                             " CASE WHEN COLUMNPROPERTY(c.id, c.name, 'IsIdentity') = 1 THEN 1 ELSE 0 END AS ident"
                                             " FROM syscolumns c JOIN systypes t ON t.xusertype = c.xusertype"
                                             " WHERE c.id = OBJECT_ID(:Name) ORDER BY c.colid"),
                              {QStringLiteral("Name")}, {quoteName(object)});
    QList<Column> out;
    for (int r = 0; r < rs.count(); ++r) {
        const QString name = cellText(rs, r, 0);
        // E.g. a column Price of type decimal with precision 10 and scale 2 gives "[Price] decimal
        // (10,2) NOT NULL"; a varchar of length 50 with a null scale gives "(50)" instead.
        QString d = u'[' + name + QStringLiteral("] ") + cellText(rs, r, 1);
        const QString scale = cellText(rs, r, 4);
        if (scale.isEmpty())
            d += QStringLiteral(" (") + cellText(rs, r, 2) + u')';
        else
            d += QStringLiteral(" (") + cellText(rs, r, 3) + u',' + scale + u')';
        if (rs.valueAt(r, 6).toInt() == 1)
            d += QStringLiteral(" IDENTITY");
        d += rs.valueAt(r, 5).toInt() == 1 ? QStringLiteral(" NULL") : QStringLiteral(" NOT NULL");
        out.append({name, d});
    }
    return out;
}

QStringList SqlServerCatalog::triggers(const QString &object)
{
    // OBJECT_ID yields null for an unknown name, so no row matches and the list is empty.
    const Recordset rs = open(QStringLiteral("SELECT OBJECT_NAME(id) AS name FROM sysobjects"
                                             " WHERE OBJECTPROPERTY(id, N'IsTrigger') = 1 AND parent_obj = OBJECT_ID(:Name)"
                                             " ORDER BY 1"),
                              {QStringLiteral("Name")}, {quoteName(object)});
    QStringList out;
    for (int r = 0; r < rs.count(); ++r)
        out.append(cellText(rs, r, 0));
    return out;
}

QList<ServerCatalog::Parameter> SqlServerCatalog::parameters(const QString &routine)
{
    const Recordset rs = open(QStringLiteral("SELECT p.name, p.is_output, p.parameter_id, o.type FROM sys.objects o"
                                             " LEFT JOIN sys.parameters p ON p.object_id = o.object_id"
                                             " WHERE o.object_id = OBJECT_ID(:Name) ORDER BY p.parameter_id"),
                              {QStringLiteral("Name")}, {quoteName(routine)});
    QList<Parameter> out;
    // An unknown routine yields no row at all, and so an empty list.
    if (rs.count() == 0)
        return out;
    // o.type is a padded fixed-width code, so it is trimmed before the comparison; procedure types
    // get their return value first.
    const QString type = cellText(rs, 0, 3).trimmed();
    if (type == QLatin1String("P") || type == QLatin1String("PC") || type == QLatin1String("X"))
        out.append({QStringLiteral("@RETURN_VALUE"), 4});
    for (int r = 0; r < rs.count(); ++r) {
        // A routine without parameters still yields one row from the LEFT JOIN, with a null
        // parameter_id, which adds nothing.
        if (qv::isNullOrEmpty(rs.valueAt(r, 2)))
            continue;
        // A row with parameter_id 0 is a function's return value, listed under the same name as a
        // procedure's.
        if (rs.valueAt(r, 2).toInt() == 0) {
            out.append({QStringLiteral("@RETURN_VALUE"), 4});
            continue;
        }
        out.append({cellText(rs, r, 0), rs.valueAt(r, 1).toBool() ? 3 : 1});
    }
    return out;
}

QString SqlServerCatalog::quoteName(const QString &name) const
{
    // Parts matching this stay as written; any other part is bracketed with "]" doubled, e.g.
    // dbo.My Table becomes dbo.[My Table].
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z_@#][A-Za-z0-9_@#$]*$"));
    QStringList parts;
    for (const QString &part : name.split(u'.')) {
        if (plain.match(part).hasMatch())
            parts.append(part);
        else
            parts.append(u'[' + QString(part).replace(u']', QStringLiteral("]]")) + u']');
    }
    return parts.join(u'.');
}

qint64 SqlServerCatalog::sessionId()
{
    return open(QStringLiteral("SELECT @@SPID"), {}, {}).valueAt(0, 0).toLongLong();
}

void SqlServerCatalog::cancelSession(qint64 sessionId)
{
    // KILL takes no variable; the number is written as the integer it is.
    connection().execute(QStringLiteral("KILL ") + QString::number(sessionId));
}
