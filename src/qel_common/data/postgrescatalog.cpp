/*
 * The PostgreSQL side of ServerCatalog lists the tables, views and routines of user schemas, reads
 * columns, triggers and parameters, quotes names, and reports or cancels the server session.
 * Listed names are bare when the object is visible on the search path and "schema.name" otherwise.
 * relationId and routineId turn such a name back into an oid by first trying it as a visible bare
 * name and then splitting it at the first dot. Every query runs through open with parallel lists
 * of parameter names and values and returns a Recordset read by row and column.
 */
#include "qel_common/data/postgrescatalog.h"

#include "platform/core/variant.h"
#include "platform/data/datasets/fieldtype.h"
#include "platform/data/datasets/recordset.h"

#include <QRegularExpression>

using namespace qv::data;

namespace {

// Schemas of the server itself.
const QString UserSchemas = QStringLiteral(
    "n.nspname not in ('pg_catalog', 'information_schema') and n.nspname not like 'pg\\_toast%' "
    "and n.nspname not like 'pg\\_temp\\_%' and n.nspname not like 'pg\\_toast\\_temp\\_%'");

QString text(const Recordset &rs, int row, int col)
{
    const QVariant v = rs.valueAt(row, col);
    // A null or empty value becomes an empty string.
    return qv::isNullOrEmpty(v) ? QString() : v.toString();
}

// The schema and the name of a name as the tree lists it ("name" or "schema.name").
std::pair<QString, QString> splitName(const QString &name)
{
    // The split happens at the first dot only: "a.b.c" gives schema "a" and name "b.c", and a name
    // without a dot gives an empty schema.
    const qsizetype dot = name.indexOf(u'.');
    if (dot < 0)
        return {QString(), name};
    return {name.left(dot), name.mid(dot + 1)};
}

} // namespace

QList<ServerCatalog::Object> PostgresCatalog::tables()
{
    // Views and materialized views get kind 1 and are sorted after ordinary, partitioned and
    // foreign tables. Within each kind the sort ignores case first and then uses exact case.
    const Recordset rs = open(
        QStringLiteral("select name, kind from (select case when pg_table_is_visible(c.oid) then c.relname"
                       " else n.nspname || '.' || c.relname end as name,"
                       " case when c.relkind in ('v', 'm') then 1 else 0 end as kind"
                       " from pg_class c join pg_namespace n on n.oid = c.relnamespace"
                       " where c.relkind in ('r', 'p', 'f', 'v', 'm') and ") +
            UserSchemas + QStringLiteral(") r order by kind, lower(name), name"),
        {}, {});
    QList<Object> out;
    for (int r = 0; r < rs.count(); ++r)
        out.append({text(rs, r, 0), rs.valueAt(r, 1).toInt() == 1 ? ObjectKind::View : ObjectKind::Table});
    return out;
}

QList<ServerCatalog::Object> PostgresCatalog::routines()
{
    // Routines owned by an extension (a pg_depend entry of type 'e') are left out. DISTINCT ON
    // keeps a single row per name among overloads, the one with the lowest oid. Procedures and
    // functions returning sets, void or record get kind 0 and are listed as procedures.
    const Recordset rs = open(
        QStringLiteral("select distinct on (lower(name), name) name, kind from ("
                       " select case when pg_function_is_visible(p.oid) then p.proname"
                       " else n.nspname || '.' || p.proname end as name,"
                       " case when p.prokind = 'p' or p.proretset or p.prorettype in ('void'::regtype, 'record'::regtype)"
                       " then 0 else 1 end as kind, p.oid"
                       " from pg_proc p join pg_namespace n on n.oid = p.pronamespace"
                       " where p.prokind in ('f', 'p') and ") +
            UserSchemas +
            QStringLiteral(" and not exists (select 1 from pg_depend d where d.classid = 'pg_proc'::regclass"
                           " and d.objid = p.oid and d.deptype = 'e')) r order by lower(name), name, oid"),
        {}, {});
    QList<Object> out;
    for (int r = 0; r < rs.count(); ++r)
        out.append({text(rs, r, 0), rs.valueAt(r, 1).toInt() == 1 ? ObjectKind::Function : ObjectKind::Procedure});
    return out;
}

qint64 PostgresCatalog::relationId(const QString &name) const
{
    const QString sql = QStringLiteral(
        "select c.oid from pg_class c join pg_namespace n on n.oid = c.relnamespace"
        " where c.relname = :Name and c.relkind in ('r', 'p', 'f', 'v', 'm')"
        " and ((coalesce(cast(:Schema as text), '') = '' and pg_table_is_visible(c.oid)) or n.nspname::text = cast(:Schema as text))");
    // The first lookup passes an empty schema, so only a relation visible on the search path under
    // exactly that name is found.
    Recordset rs = open(sql, {QStringLiteral("Name"), QStringLiteral("Schema")}, {name, QStringLiteral("")});
    if (rs.count() == 0) {
        const auto [schema, plain] = splitName(name);
        if (schema.isEmpty())
            return 0;
        // A name such as "sales.orders" that is not visible as written is tried again as name
        // "orders" in schema "sales".
        rs = open(sql, {QStringLiteral("Name"), QStringLiteral("Schema")}, {plain, schema});
    }
    // 0 stands for not found, because no catalogued object has oid 0.
    return rs.count() > 0 ? rs.valueAt(0, 0).toLongLong() : 0;
}

qint64 PostgresCatalog::routineId(const QString &name) const
{
    const QString sql = QStringLiteral(
        "select p.oid from pg_proc p join pg_namespace n on n.oid = p.pronamespace"
        " where p.proname = :Name and p.prokind in ('f', 'p')"
        " and ((coalesce(cast(:Schema as text), '') = '' and pg_function_is_visible(p.oid)) or n.nspname::text = cast(:Schema as text)) order by p.oid");
    Recordset rs = open(sql, {QStringLiteral("Name"), QStringLiteral("Schema")}, {name, QStringLiteral("")});
    if (rs.count() == 0) {
        const auto [schema, plain] = splitName(name);
        if (schema.isEmpty())
            return 0;
        rs = open(sql, {QStringLiteral("Name"), QStringLiteral("Schema")}, {plain, schema});
    }
    // With several overloads, the one with the lowest oid is chosen, which is the same one that
    // routines() lists.
    return rs.count() > 0 ? rs.valueAt(0, 0).toLongLong() : 0;
}

QList<ServerCatalog::Column> PostgresCatalog::columns(const QString &object)
{
    const qint64 id = relationId(object);
    // An unknown object gives no columns instead of an error.
    if (id == 0)
        return {};
    // varchar and char lengths are the typmod minus its 4-byte header, and other fixed-size types
    // report typlen. numeric packs precision and scale into typmod - 4: numeric(10,2) has typmod
    // 655366, which decodes to precision 10 and scale 2.
    const Recordset rs = open(
        QStringLiteral(
            "select a.attname, format_type(a.atttypid, null) as tname,"
            " case when a.atttypid in ('varchar'::regtype, 'bpchar'::regtype) and a.atttypmod > 4 then a.atttypmod - 4"
            " when t.typlen > 0 then t.typlen end as length,"
            " case when a.atttypid = 'numeric'::regtype and a.atttypmod > 4 then ((a.atttypmod - 4) >> 16) & 65535 end as prec,"
            " case when a.atttypid = 'numeric'::regtype and a.atttypmod > 4 then (a.atttypmod - 4) & 65535 end as scale,"
            " case when a.attnotnull then 0 else 1 end as isnullable,"
            " case when a.attidentity <> '' or coalesce(pg_get_expr(d.adbin, d.adrelid), '') like 'nextval(%'"
            " then 1 else 0 end as ident"
            " from pg_attribute a join pg_type t on t.oid = a.atttypid"
            " left join pg_attrdef d on d.adrelid = a.attrelid and d.adnum = a.attnum"
            " where a.attrelid = :Id and a.attnum > 0 and not a.attisdropped order by a.attnum"),
        {QStringLiteral("Id")}, {id});
    QList<Column> out;
    for (int r = 0; r < rs.count(); ++r) {
        const QString name = text(rs, r, 0);
        // format_type without a typmod gives the bare type name. For example, the result is
        // "[price] numeric (10,2) NULL", or "[id] integer (4) IDENTITY NOT NULL" for a serial
        // column, since typlen is 4.
        QString d = u'[' + name + QStringLiteral("] ") + text(rs, r, 1);
        const QString scale = text(rs, r, 4);
        // When a scale is present, precision and scale are shown. Otherwise the length is shown if
        // there is one, and variable-length types without a typmod show neither.
        if (!scale.isEmpty())
            d += QStringLiteral(" (") + text(rs, r, 3) + u',' + scale + u')';
        else if (!text(rs, r, 2).isEmpty())
            d += QStringLiteral(" (") + text(rs, r, 2) + u')';
        if (rs.valueAt(r, 6).toInt() == 1)
            d += QStringLiteral(" IDENTITY");
        d += rs.valueAt(r, 5).toInt() == 1 ? QStringLiteral(" NULL") : QStringLiteral(" NOT NULL");
        out.append({name, d});
    }
    return out;
}

QStringList PostgresCatalog::triggers(const QString &object)
{
    const qint64 id = relationId(object);
    if (id == 0)
        return {};
    // Internal triggers, such as those behind foreign-key constraints, are left out.
    const Recordset rs = open(QStringLiteral("select t.tgname from pg_trigger t where t.tgrelid = :Id and not t.tgisinternal"
                                             " order by t.tgname"),
                              {QStringLiteral("Id")}, {id});
    QStringList out;
    for (int r = 0; r < rs.count(); ++r)
        out.append(text(rs, r, 0));
    return out;
}

QList<ServerCatalog::Parameter> PostgresCatalog::parameters(const QString &routine)
{
    const qint64 id = routineId(routine);
    if (id == 0)
        return {};
    // There is one row per argument, counted from proallargtypes when that is set (it includes out
    // and table arguments) and from pronargs otherwise. An unnamed argument is called "$" plus its
    // position, and a missing mode means input.
    const Recordset rs = open(
        QStringLiteral("select coalesce(nullif(p.proargnames[i], ''), '$' || i) as name,"
                       " coalesce(p.proargmodes[i]::text, 'i') as mode"
                       " from pg_proc p, generate_series(1, coalesce(array_length(p.proallargtypes, 1), p.pronargs)) as i"
                       " where p.oid = :Id order by i"),
        {QStringLiteral("Id")}, {id});
    QList<Parameter> out;
    for (int r = 0; r < rs.count(); ++r) {
        const QString name = text(rs, r, 0);
        const QString mode = text(rs, r, 1);
        // The direction codes are 1 for input (variadic included), 2 for output, 3 for
        // input-output and 4 for an output argument named return_value.
        int direction = 1;
        if (mode == QLatin1String("t"))
            continue; // a column of the rows the function returns
        if (mode == QLatin1String("o"))
            direction = name.compare(QLatin1String("return_value"), Qt::CaseInsensitive) == 0 ? 4 : 2;
        else if (mode == QLatin1String("b"))
            direction = 3;
        out.append({name, direction});
    }
    return out;
}

QString PostgresCatalog::quoteName(const QString &name) const
{
    // Only lower-case plain identifiers stay bare. Every other part is quoted with its quotes
    // doubled, so "Sales.order" becomes "\"Sales\".order". The split happens at every dot, so a
    // dot inside one name is not kept.
    static const QRegularExpression plain(QStringLiteral("^[a-z_][a-z0-9_$]*$"));
    QStringList parts;
    for (const QString &part : name.split(u'.')) {
        if (plain.match(part).hasMatch())
            parts.append(part);
        else
            parts.append(u'"' + QString(part).replace(u'"', QStringLiteral("\"\"")) + u'"');
    }
    return parts.join(u'.');
}

qint64 PostgresCatalog::sessionId()
{
    // This is the process id of the server backend that serves this connection.
    return open(QStringLiteral("select pg_backend_pid()"), {}, {}).valueAt(0, 0).toLongLong();
}

void PostgresCatalog::cancelSession(qint64 sessionId)
{
    // pg_cancel_backend asks that backend to cancel its current statement. The session itself
    // stays open.
    open(QStringLiteral("select pg_cancel_backend(:Pid)"), {QStringLiteral("Pid")}, {static_cast<int>(sessionId)});
}
