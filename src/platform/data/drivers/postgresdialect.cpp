/*
 * Turns stored procedure calls into PostgreSQL function calls and reads their results back.
 * procedureStatement builds a "SELECT * FROM function(...)" statement whose parameter values are
 * bound through markers, and readProcedureOutputs takes output parameters and the return code from
 * the first row of that call's result. The other methods give the SQL for transactions and
 * savepoints, quote identifiers and texts by doubling their quote characters, read a table's
 * columns and primary key from the catalogue, and build INSERT ... RETURNING statements.
 */
#include "platform/data/drivers/postgresdialect.h"

#include "platform/core/variant.h"
#include "platform/data/connection/command.h"
#include "platform/data/connection/connection.h"
#include "platform/data/connection/dataerror.h"
#include "platform/data/connection/parameters.h"
#include "platform/data/connection/procedurecall.h"
#include <QCoreApplication>

namespace qv::data {

namespace {

// Name of a parameter without the at sign and the kind word after a colon.
QString plainParamName(const QString &name)
{
    QString n = name.startsWith(u'@') ? name.mid(1) : name;
    // Example: "@Total:out" becomes "Total"; a name without a colon only loses its at sign.
    const qsizetype colon = n.indexOf(u':');
    if (colon >= 0)
        n.truncate(colon);
    return n;
}

// True for a letter or underscore followed by letters, digits and underscores. QChar::isLetter
// accepts letters of any script. functionName leaves such a part unquoted, so the server folds it
// to lower case.
bool isPlainIdentifier(const QString &name)
{
    if (name.isEmpty() || !(name.front().isLetter() || name.front() == u'_'))
        return false;
    for (const QChar c : name) {
        if (!(c.isLetterOrNumber() || c == u'_'))
            return false;
    }
    return true;
}

// Renders an argument written as a literal in the call text, not bound as a value.
QString literalText(const ProcedureArgument &a, const PostgresDialect &d)
{
    QString t = a.text;
    if (t.compare(QLatin1String("NULL"), Qt::CaseInsensitive) == 0)
        return QStringLiteral("NULL");
    // A national text N'abc' loses its N and goes on as the quoted text 'abc'.
    if (t.startsWith(QLatin1String("N'"), Qt::CaseInsensitive))
        t.remove(0, 1);
    if (t.startsWith(u'\''))
        return t; // already a quoted text; the server fits it to the parameter's type
    // A hexadecimal literal becomes a bytea escape text: 0x1F2A gives '\x1F2A'.
    if (t.startsWith(QLatin1String("0x"), Qt::CaseInsensitive))
        return QStringLiteral("'\\x") + t.mid(2) + QStringLiteral("'");
    // Numbers go as untyped texts too, so that 0 fits a smallint parameter as well as an integer one;
    // a bare word is a text.
    return d.quoteText(t);
}

} // namespace

QString PostgresDialect::functionName(const QString &procedureName)
{
    QString n = procedureName;
    const qsizetype semi = n.indexOf(u';');
    if (semi >= 0)
        n.truncate(semi);
    n.remove(u'[').remove(u']');
    QStringList parts = n.split(u'.');
    // dbo is dropped only when another part follows, so a lone name dbo is kept.
    if (parts.size() > 1 && parts.front().compare(QLatin1String("dbo"), Qt::CaseInsensitive) == 0)
        parts.removeFirst();
    QStringList quoted;
    for (QString p : parts) {
        // A part already in double quotes is kept as written; any other part that is not a plain
        // identifier is quoted, with inner quotes doubled.
        if (p.startsWith(u'"') && p.endsWith(u'"') && p.size() >= 2)
            quoted.append(p);
        else
            quoted.append(isPlainIdentifier(p) ? p : QStringLiteral("\"") + p.replace(u'"', QStringLiteral("\"\"")) + u'"');
    }
    return quoted.join(u'.');
}

// Builds the statement in pieces. parts holds the SQL text between values and markers holds the
// index of each value, so a call with one parameter argument gives two parts: the text up to that
// argument and the closing parenthesis.
SqlStatement PostgresDialect::procedureStatement(const ProcedureCall &call, const Parameters &params) const
{
    if (!call.returnVariable.isEmpty())
        throw DataError(formatMessage(QCoreApplication::translate("postgresdialect", "Переменная @%s не может получить код возврата вне пакета команд"),
                                      {call.returnVariable}));
    SqlStatement st;
    st.original = call.name;
    QString current = QStringLiteral("SELECT * FROM ") + functionName(call.name) + u'(';
    // Trailing positional DEFAULTs are left out: the function then uses its own defaults.
    qsizetype last = call.arguments.size();
    // Example: for f(1, DEFAULT, DEFAULT), last ends at 1, so the statement calls f(1) and the
    // function fills in the other two itself.
    while (last > 0 && call.arguments[last - 1].kind == ProcedureArgument::Kind::Default &&
           call.arguments[last - 1].name.isEmpty())
        --last;
    bool first = true;
    for (qsizetype i = 0; i < last; ++i) {
        const ProcedureArgument &a = call.arguments[i];
        // A named DEFAULT is simply left out. An unnamed one before other arguments cannot be left
        // out without shifting the positions after it, so it is refused.
        if (a.kind == ProcedureArgument::Kind::Default) {
            if (!a.name.isEmpty())
                continue;
            throw DataError(QCoreApplication::translate("postgresdialect", "Значение DEFAULT может стоять только в конце списка аргументов процедуры"));
        }
        if (a.kind == ProcedureArgument::Kind::Variable)
            throw DataError(formatMessage(QCoreApplication::translate("postgresdialect", "Переменная @%s не определена"), {a.text}));
        if (!first)
            current += QStringLiteral(", ");
        first = false;
        // The name is lowered and then quoted, which matches a parameter the function declared
        // without quotes, because the server stores such names in lower case.
        if (!a.name.isEmpty())
            current += quoteIdentifier(plainParamName(a.name).toLower()) + QStringLiteral(" => ");
        if (a.kind == ProcedureArgument::Kind::Parameter) {
            const Parameter *p = params.findParam(a.text);
            if (!p)
                throw DataError(formatMessage(QCoreApplication::translate("postgresdialect", "Параметр '%s' не найден"), {a.text}));
            // The value's index is its place in values. The text gathered so far becomes the part
            // before the marker, and the next part starts empty.
            const int index = static_cast<int>(st.values.size());
            st.values.append(BoundValue{p->value(), p->dataType(), false});
            st.parts.append(current);
            st.markers.append(index);
            current.clear();
        } else {
            current += literalText(a, *this);
        }
    }
    current += u')';
    st.parts.append(current);
    return st;
}

// Only the first result that has a row store is read, and only its first row.
void PostgresDialect::readProcedureOutputs(const ProcedureCall &call, Parameters &params,
                                           const std::vector<DriverResult> &results) const
{
    const RowStore *rows = nullptr;
    for (const DriverResult &r : results) {
        if (r.rows) {
            rows = r.rows.get();
            break;
        }
    }
    const bool haveRow = rows && rows->size() > 0;
    for (const ProcedureArgument &a : call.arguments) {
        if (!a.output || a.kind != ProcedureArgument::Kind::Parameter)
            continue;
        Parameter *p = params.findParam(a.text);
        if (!p)
            continue;
        // When there is no row, every output parameter found among the parameters is set to null.
        if (!haveRow) {
            p->setValue(nullVariant());
            continue;
        }
        // The column is looked up by the argument's name first and then by the parameter's own
        // name, so "@x => @y" reads column x, or else y. If neither column is found, the parameter
        // keeps its value.
        int col = rows->columnIndex(plainParamName(a.name.isEmpty() ? p->name() : a.name));
        if (col < 0 && !a.name.isEmpty())
            col = rows->columnIndex(plainParamName(p->name()));
        if (col >= 0)
            p->setValue(rows->value(0, col));
    }
    for (const auto &p : params) {
        if (p->direction() != ParameterDirection::ReturnValue)
            continue;
        // The return value comes from column return_value, and is 0 when there is no row or no
        // such column.
        const int col = haveRow ? rows->columnIndex(u"return_value") : -1;
        p->setValue(col >= 0 ? rows->value(0, col) : QVariant(0));
    }
}

QString PostgresDialect::beginTransactionSql() const
{
    return QStringLiteral("BEGIN");
}

QString PostgresDialect::commitSql() const
{
    return QStringLiteral("COMMIT");
}

QString PostgresDialect::rollbackSql() const
{
    return QStringLiteral("ROLLBACK");
}

QString PostgresDialect::savepointSql(const QString &name) const
{
    return QStringLiteral("SAVEPOINT ") + name;
}

QString PostgresDialect::releaseSavepointSql(const QString &name) const
{
    return QStringLiteral("RELEASE SAVEPOINT ") + name;
}

QString PostgresDialect::rollbackToSavepointSql(const QString &name) const
{
    return QStringLiteral("ROLLBACK TO SAVEPOINT ") + name;
}

QString PostgresDialect::quoteIdentifier(const QString &name) const
{
    QString n = name;
    // Example: a"b becomes "a""b".
    return u'"' + n.replace(u'"', QStringLiteral("\"\"")) + u'"';
}

QString PostgresDialect::quoteText(const QString &text) const
{
    QString t = text;
    // Example: O'Neil becomes 'O''Neil'.
    return u'\'' + t.replace(u'\'', QStringLiteral("''")) + u'\'';
}

// Each result row is one live column of the table, in attribute order. The table name repeats on
// every row, so it is set from the rows. A table id that matches nothing leaves info empty.
TableInfo PostgresDialect::describeTable(Connection &connection, quint32 tableId) const
{
    TableInfo info;
    Command cmd;
    cmd.setConnection(&connection);
    cmd.setCommandText(QStringLiteral(
        "select quote_ident(n.nspname) || '.' || quote_ident(c.relname), a.attnum, quote_ident(a.attname),"
        " coalesce(a.attnum = any(i.indkey), false)"
        " from pg_class c join pg_namespace n on n.oid = c.relnamespace"
        " join pg_attribute a on a.attrelid = c.oid and a.attnum > 0 and not a.attisdropped"
        " left join pg_index i on i.indrelid = c.oid and i.indisprimary"
        " where c.oid = :Table order by a.attnum"));
    // The id goes as a bigint because an oid is unsigned 32-bit; as an integer, ids above
    // 2147483647 would overflow.
    cmd.parameters().paramByName(u"Table")->setValue(static_cast<qlonglong>(tableId));
    cmd.parameters().paramByName(u"Table")->setDataType(FieldType::LargeInt);
    Recordset rs = cmd.open();
    for (int i = 0; i < rs.count(); ++i) {
        info.name = rs.valueAt(i, 0).toString();
        const int column = rs.valueAt(i, 1).toInt();
        info.columns.insert(column, rs.valueAt(i, 2).toString());
        if (rs.valueAt(i, 3).toBool())
            info.keys.append(column);
    }
    return info;
}

QString PostgresDialect::insertReturningSql(const QString &table, const QStringList &columns, const QStringList &values) const
{
    // With no columns, DEFAULT VALUES inserts a row of defaults. In both forms RETURNING * gives
    // back the whole stored row, including generated values.
    if (columns.isEmpty())
        return QStringLiteral("INSERT INTO ") + table + QStringLiteral(" DEFAULT VALUES RETURNING *");
    return QStringLiteral("INSERT INTO ") + table + QStringLiteral(" (") + columns.join(QStringLiteral(", ")) +
           QStringLiteral(") VALUES (") + values.join(QStringLiteral(", ")) + QStringLiteral(") RETURNING *");
}

} // namespace qv::data
