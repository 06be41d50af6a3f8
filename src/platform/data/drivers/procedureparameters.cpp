/*
 * Builds a stored procedure's parameter list from the server's catalogue. refresh picks one of two
 * catalogue queries by the connection's server kind, binds the procedure name as :ProcName, and
 * maps each returned row's name, mode letter and type name to a Parameter. The mode letters are
 * PostgreSQL's, and the SQL Server query yields only i or b, so both servers share directionOf.
 * The command's parameters are replaced only after every query has succeeded, so a failure leaves
 * the old list in place.
 */
#include "platform/data/drivers/procedureparameters.h"

#include "platform/data/connection/command.h"
#include "platform/data/connection/connection.h"
#include "platform/data/connection/dataerror.h"
#include "platform/data/drivers/postgresdialect.h"
#include "platform/data/connection/servererror.h"
#include <QCoreApplication>

#include <limits>

namespace qv::data {

namespace {

// PostgreSQL: the function's arguments from the catalogue; the result column return_value is the
// return code, other result columns of a table function are rows, not parameters.
const char *const kPostgresQuery =
    "select coalesce(a.name, '') as name, a.mode::text as mode, format_type(a.type, null) as type_name "
    "from pg_proc p "
    "cross join lateral unnest(coalesce(p.proallargtypes, p.proargtypes::oid[]), "
    "  coalesce(p.proargmodes, array_fill('i'::\"char\", array[p.pronargs::integer])), "
    "  coalesce(p.proargnames, array_fill(''::text, array[p.pronargs::integer]))) "
    "  with ordinality as a(type, mode, name, n) "
    "where p.oid = cast(:ProcName as regproc) and a.mode <> 't' "
    "  and not (a.mode = 'o' and lower(a.name) = 'return_value') "
    "order by a.n";

// SQL Server: output parameters are input/output parameters there.
const char *const kSqlServerQuery =
    "select name, case when is_output = 1 then 'b' else 'i' end as mode, "
    "type_name(user_type_id) + case when max_length = -1 then '(max)' else '' end as type_name "
    "from sys.parameters where object_id = object_id(:ProcName) and parameter_id > 0 "
    "order by parameter_id";

// Checks run in order on the lowered name, by exact names and prefixes. Examples: "numeric(10,2)"
// gives BCD, "timestamp with time zone" gives DateTime, and "nvarchar(max)" is cut to "nvarchar"
// and falls through to String. Names matched nowhere, such as uuid, give Unknown.
FieldType typeOf(const QString &typeName)
{
    QString t = typeName.toLower();
    if (t.endsWith(QLatin1String("(max)")))
        t.chop(5);
    if (t == QLatin1String("integer") || t == QLatin1String("int"))
        return FieldType::Integer;
    if (t == QLatin1String("smallint") || t == QLatin1String("tinyint"))
        return FieldType::SmallInt;
    if (t == QLatin1String("bigint"))
        return FieldType::LargeInt;
    if (t == QLatin1String("boolean") || t == QLatin1String("bit"))
        return FieldType::Boolean;
    if (t.startsWith(QLatin1String("numeric")) || t.startsWith(QLatin1String("decimal")) || t == QLatin1String("money"))
        return FieldType::BCD;
    if (t == QLatin1String("real") || t == QLatin1String("double precision") || t == QLatin1String("float"))
        return FieldType::Float;
    if (t.startsWith(QLatin1String("timestamp")) || t == QLatin1String("datetime") || t == QLatin1String("date"))
        return FieldType::DateTime;
    if (t == QLatin1String("text") || t == QLatin1String("ntext") || t == QLatin1String("xml"))
        return FieldType::Memo;
    if (t == QLatin1String("bytea") || t == QLatin1String("image") || t.startsWith(QLatin1String("varbinary")))
        return FieldType::Blob;
    // Any name still unmatched that contains "char" is a text: char, varchar, nchar, nvarchar and
    // character varying.
    if (t.contains(QLatin1String("char")))
        return FieldType::String;
    return FieldType::Unknown;
}

// format_type with a null modifier prints a varchar argument as "character varying" with no
// length, so that name counts as unbounded.
bool isUnboundedText(const QString &typeName)
{
    const QString t = typeName.toLower();
    if (t == QLatin1String("text") || t == QLatin1String("ntext") || t.endsWith(QLatin1String("(max)")))
        return true;
    return t == QLatin1String("character varying");
}

// Any letter other than b or o, including PostgreSQL's v for a variadic argument, is an input.
ParameterDirection directionOf(const QString &mode)
{
    if (mode == QLatin1String("b"))
        return ParameterDirection::InputOutput;
    if (mode == QLatin1String("o"))
        return ParameterDirection::Output;
    return ParameterDirection::Input;
}

} // namespace

void ProcedureParameters::refresh(Command &command)
{
    Connection *connection = command.connection();
    if (!connection)
        throw DataError(QCoreApplication::translate("procedureparameters", "Не задано соединение с базой данных"));
    // Opened before the server kind is read and the catalogue query is run.
    connection->ensureOpen();
    const bool postgres = connection->serverKind() == ServerKind::PostgreSQL;
    const QString procedure = command.commandText().trimmed();

    Command query;
    query.setConnection(connection);
    query.setCommandText(QString::fromLatin1(postgres ? kPostgresQuery : kSqlServerQuery));
    query.parameters()
        .paramByName(u"ProcName")
        ->setValue(postgres ? PostgresDialect::functionName(procedure) : procedure);
    Recordset rows;
    try {
        // The query must succeed before anything changes; any other server error propagates
        // unchanged.
        rows = query.open();
    } catch (const ServerError &e) {
        // An unknown or ambiguous function name is refused by the cast to regproc.
        if (postgres && (e.sqlState() == QLatin1String("42883") || e.sqlState() == QLatin1String("42725")))
            throw DataError(formatMessage(QCoreApplication::translate("procedureparameters", "Процедура %s не найдена"), {procedure}));
        throw;
    }

    Parameters params;
    // Always added first, also for PostgreSQL, where the query leaves out an output column named
    // return_value because readProcedureOutputs reads it as this return code.
    params.add(QStringLiteral("@RETURN_VALUE"), FieldType::Integer, ParameterDirection::ReturnValue);
    const int nameCol = rows.columnIndex(u"name");
    const int modeCol = rows.columnIndex(u"mode");
    const int typeCol = rows.columnIndex(u"type_name");
    for (int i = 0; i < rows.count(); ++i) {
        QString name = rows.valueAt(i, nameCol).toString();
        // PostgreSQL names come without the at sign and SQL Server's come with it. An unnamed
        // PostgreSQL argument comes back as an empty name and becomes just "@".
        if (!name.startsWith(u'@'))
            name.prepend(u'@');
        const QString typeName = rows.valueAt(i, typeCol).toString();
        Parameter *p = params.add(name, typeOf(typeName), directionOf(rows.valueAt(i, modeCol).toString()));
        // A text without a length limit (PostgreSQL's arguments never carry one, SQL Server's "max"
        // types) is reported as the longest text, as the server's own parameter refresh does.
        if (isUnboundedText(typeName))
            p->setSize(std::numeric_limits<int>::max());
    }
    // Not needed for PostgreSQL, where an unknown name already fails in the cast to regproc.
    if (!postgres && rows.count() == 0) {
        // sys.parameters has no rows for a procedure without parameters either; tell the two apart.
        Command exists;
        exists.setConnection(connection);
        exists.setCommandText(QStringLiteral("select object_id(:ProcName) as id"));
        exists.parameters().paramByName(u"ProcName")->setValue(procedure);
        Recordset r = exists.open();
        // object_id gives null for a name that names no object.
        if (r.count() == 0 || r.isNull(0))
            throw DataError(formatMessage(QCoreApplication::translate("procedureparameters", "Процедура %s не найдена"), {procedure}));
    }
    command.parameters() = std::move(params);
}

} // namespace qv::data
