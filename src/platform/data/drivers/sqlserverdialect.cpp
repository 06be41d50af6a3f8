/*
 * Writes SQL Server's statement texts: procedure calls as one T-SQL batch, transaction and
 * savepoint statements, bracketed names and N-quoted texts. procedureStatement builds the batch
 * from the call's arguments and the command's parameters, binding values as markers rather than
 * literals. readProcedureOutputs then reads the row of the batch's closing SELECT by the same
 * column names procedureStatement gave it, so the two must stay in step.
 */
#include "platform/data/drivers/sqlserverdialect.h"

#include "platform/core/variant.h"
#include "platform/data/connection/dataerror.h"
#include "platform/data/connection/parameters.h"
#include "platform/data/connection/procedurecall.h"
#include <QCoreApplication>

namespace qv::data {

namespace {

// The batch variable that takes the return code when the call names no return variable of its own.
const QString ReturnVariable = QStringLiteral("@qv_return_value");

// Name of a parameter without the at sign and the kind word after a colon.
QString plainParamName(const QString &name)
{
    // "@Total:Out" gives "Total"; the result serves both as the EXEC argument name and as the
    // output column name.
    QString n = name.startsWith(u'@') ? name.mid(1) : name;
    const qsizetype colon = n.indexOf(u':');
    if (colon >= 0)
        n.truncate(colon);
    return n;
}

// A name stays unquoted only when it starts with a letter, "_" or "#" and holds only letters,
// digits and "_#$@"; "dbo" passes, while "my proc" and an empty part do not.
bool isPlainIdentifier(QStringView name)
{
    if (name.isEmpty() || !(name.front().isLetter() || name.front() == u'_' || name.front() == u'#'))
        return false;
    for (const QChar c : name) {
        if (!(c.isLetterOrNumber() || c == u'_' || c == u'#' || c == u'$' || c == u'@'))
            return false;
    }
    return true;
}

// The search starts from the end, so the outputs' SELECT, which comes last in the batch, is found
// after any result sets the procedure returns itself.
const RowStore *lastRows(const std::vector<DriverResult> &results)
{
    for (auto it = results.rbegin(); it != results.rend(); ++it) {
        if (it->rows)
            return it->rows.get();
    }
    return nullptr;
}

} // namespace

// Example: "dbo.my proc;2" splits off ";2", keeps "dbo", and brackets the other part, giving
// "dbo.[my proc];2"; a "]" inside a bracketed part is doubled.
QString SqlServerDialect::procedureName(const QString &name)
{
    QString n = name;
    QString group;
    const qsizetype semi = n.indexOf(u';');
    if (semi >= 0) {
        group = n.mid(semi);
        n.truncate(semi);
    }
    QStringList parts;
    for (const QString &p : n.split(u'.'))
        parts.append(isPlainIdentifier(p) ? p : u'[' + QString(p).replace(u']', QStringLiteral("]]")) + u']');
    return parts.join(u'.') + group;
}

QString SqlServerDialect::variableType(const Parameter &param)
{
    FieldType type = param.dataType();
    // Without a declared type the value decides, and a value that still gives Unknown becomes
    // sql_variant.
    if (type == FieldType::Unknown || type == FieldType::Variant)
        type = fieldTypeOfVariant(param.value());
    const int size = param.size();
    switch (type) {
    case FieldType::Boolean:
        return QStringLiteral("bit");
    case FieldType::SmallInt:
        return QStringLiteral("smallint");
    case FieldType::Integer:
    case FieldType::Word:
    case FieldType::AutoInc:
        return QStringLiteral("int");
    case FieldType::LargeInt:
        return QStringLiteral("bigint");
    case FieldType::Float:
        return QStringLiteral("float");
    case FieldType::Currency:
        return QStringLiteral("money");
    case FieldType::BCD:
    case FieldType::FMTBcd: {
        // Without a precision the variable is decimal(38,10). Otherwise the precision is capped at
        // 38 and the scale clamped into 0..precision: precision 12 with scale 4 gives
        // decimal(12,4), and precision 50 with scale 40 gives decimal(38,38).
        const int precision = param.precision() > 0 ? std::min(param.precision(), 38) : 38;
        const int scale = param.precision() > 0 ? std::clamp(param.numericScale(), 0, precision) : 10;
        return QStringLiteral("decimal(%1,%2)").arg(precision).arg(scale);
    }
    case FieldType::Date:
    case FieldType::Time:
    case FieldType::DateTime:
    case FieldType::TimeStamp:
        return QStringLiteral("datetime");
    case FieldType::Guid:
        return QStringLiteral("uniqueidentifier");
    case FieldType::Unknown:
        return QStringLiteral("sql_variant");
    default:
        // The parameter's size is kept up to 8000 bytes or 4000 characters; a size of 0 or
        // anything larger becomes max.
        if (isBinaryType(type))
            return size > 0 && size <= 8000 ? QStringLiteral("varbinary(%1)").arg(size) : QStringLiteral("varbinary(max)");
        return size > 0 && size <= 4000 ? QStringLiteral("nvarchar(%1)").arg(size) : QStringLiteral("nvarchar(max)");
    }
}

SqlStatement SqlServerDialect::procedureStatement(const ProcedureCall &call, const Parameters &params) const
{
    SqlStatement st;
    st.original = call.name;
    QString current;
    QString declarations;
    QStringList outputs; // "@var AS [Name]"
    // Each bound value closes the text gathered so far as one part and adds a marker for the new
    // value, so parts and values alternate and the closing text is the last part. An unassigned
    // value goes as null, and the third field is set only for a known non-text type.
    auto bind = [&](const Parameter &p) {
        st.parts.append(current);
        st.markers.append(static_cast<int>(st.values.size()));
        st.values.append(BoundValue{isUnassigned(p.value()) ? nullVariant() : p.value(), p.dataType(),
                                    p.dataType() != FieldType::Unknown && !isTextType(p.dataType())});
        current.clear();
    };

    // Only the first return-value parameter is found here.
    const Parameter *returnParam = nullptr;
    for (const auto &p : params) {
        if (p->direction() == ParameterDirection::ReturnValue) {
            returnParam = p.get();
            break;
        }
    }
    // Output variables first: each is declared, and an input-output one takes its value in.
    int n = 0;
    QStringList variables;
    for (const ProcedureArgument &a : call.arguments) {
        QString var;
        if (a.kind == ProcedureArgument::Kind::Parameter && a.output) {
            const Parameter *p = params.findParam(a.text);
            if (!p)
                throw DataError(formatMessage(QCoreApplication::translate("sqlserverdialect", "Параметр '%s' не найден"), {a.text}));
            var = QStringLiteral("@qv_p%1").arg(++n);
            current += QStringLiteral("DECLARE ") + var + u' ' + variableType(*p) + QStringLiteral(";\n");
            // An output-only variable is declared but never set, so it enters the call as NULL.
            if (p->direction() != ParameterDirection::Output) {
                current += QStringLiteral("SET ") + var + QStringLiteral(" = ");
                bind(*p);
                current += QStringLiteral(";\n");
            }
            // The column takes the argument's own name if it has one, else the parameter's,
            // stripped the way readProcedureOutputs looks it up.
            outputs.append(var + QStringLiteral(" AS ") + quoteIdentifier(plainParamName(a.name.isEmpty() ? p->name() : a.name)));
        }
        // There is one entry per argument, empty when no variable was made, so variables[i] pairs
        // with arguments[i] in the EXEC loop.
        variables.append(var);
    }
    // A return variable named in the call already receives the code, so none is declared then.
    const bool captureReturn = returnParam && call.returnVariable.isEmpty();
    if (captureReturn) {
        current += QStringLiteral("DECLARE ") + ReturnVariable + QStringLiteral(" int;\n");
        outputs.append(ReturnVariable + QStringLiteral(" AS return_value"));
    }

    current += QStringLiteral("EXEC ");
    if (captureReturn)
        current += ReturnVariable + QStringLiteral(" = ");
    else if (!call.returnVariable.isEmpty())
        current += u'@' + call.returnVariable + QStringLiteral(" = ");
    current += procedureName(call.name);
    for (qsizetype i = 0; i < call.arguments.size(); ++i) {
        const ProcedureArgument &a = call.arguments[i];
        current += i == 0 ? QStringLiteral(" ") : QStringLiteral(", ");
        if (!a.name.isEmpty())
            current += u'@' + plainParamName(a.name) + QStringLiteral(" = ");
        switch (a.kind) {
        case ProcedureArgument::Kind::Parameter:
            // A variable made above stands in for the parameter; any other parameter argument is
            // bound as a value.
            if (!variables[i].isEmpty()) {
                current += variables[i] + QStringLiteral(" OUTPUT");
            } else {
                const Parameter *p = params.findParam(a.text);
                if (!p)
                    throw DataError(formatMessage(QCoreApplication::translate("sqlserverdialect", "Параметр '%s' не найден"), {a.text}));
                bind(*p);
            }
            break;
        case ProcedureArgument::Kind::Variable:
            current += u'@' + a.text;
            if (a.output)
                current += QStringLiteral(" OUTPUT");
            break;
        case ProcedureArgument::Kind::Default:
            current += QStringLiteral("DEFAULT");
            break;
        case ProcedureArgument::Kind::Literal:
            // Written into the batch exactly as the argument text holds it.
            current += a.text;
            break;
        }
    }
    // Take a call of p with a parameter A, marked output and input-output, and a literal 5, plus a
    // return-value parameter. It gives: DECLARE @qv_p1 <type>; SET @qv_p1 = <value>; DECLARE
    // @qv_return_value int; EXEC @qv_return_value = p @qv_p1 OUTPUT, 5; SELECT @qv_p1 AS [A],
    // @qv_return_value AS return_value.
    if (!outputs.isEmpty())
        current += QStringLiteral(";\nSELECT ") + outputs.join(QStringLiteral(", "));
    st.parts.append(current);
    return st;
}

void SqlServerDialect::readProcedureOutputs(const ProcedureCall &call, Parameters &params,
                                            const std::vector<DriverResult> &results) const
{
    // Outputs come from the first row of the last result. An output parameter is set to null when
    // there is no such row or no column of its name.
    const RowStore *rows = lastRows(results);
    const bool haveRow = rows && rows->size() > 0;
    for (const ProcedureArgument &a : call.arguments) {
        if (!a.output || a.kind != ProcedureArgument::Kind::Parameter)
            continue;
        Parameter *p = params.findParam(a.text);
        if (!p)
            continue;
        const int col = haveRow ? rows->columnIndex(plainParamName(a.name.isEmpty() ? p->name() : a.name)) : -1;
        p->setValue(col >= 0 ? rows->value(0, col) : nullVariant());
    }
    // A return variable named in the call took the code inside the batch, so there is no
    // return_value column to read.
    if (!call.returnVariable.isEmpty())
        return;
    for (const auto &p : params) {
        if (p->direction() != ParameterDirection::ReturnValue)
            continue;
        const int col = haveRow ? rows->columnIndex(u"return_value") : -1;
        // Every return-value parameter takes the same column, or 0 when the row or the column is
        // missing.
        p->setValue(col >= 0 ? rows->value(0, col) : QVariant(0));
    }
}

QString SqlServerDialect::beginTransactionSql() const
{
    return QStringLiteral("BEGIN TRANSACTION");
}

QString SqlServerDialect::commitSql() const
{
    return QStringLiteral("COMMIT TRANSACTION");
}

QString SqlServerDialect::rollbackSql() const
{
    return QStringLiteral("ROLLBACK TRANSACTION");
}

QString SqlServerDialect::savepointSql(const QString &name) const
{
    // The name is inserted as given, unquoted.
    return QStringLiteral("SAVE TRANSACTION ") + name;
}

QString SqlServerDialect::releaseSavepointSql(const QString &) const
{
    return QString();
}

QString SqlServerDialect::rollbackToSavepointSql(const QString &name) const
{
    return QStringLiteral("ROLLBACK TRANSACTION ") + name;
}

QString SqlServerDialect::quoteIdentifier(const QString &name) const
{
    QString n = name;
    // "a]b" becomes "[a]]b]"; a name is bracketed even when it is plain.
    return u'[' + n.replace(u']', QStringLiteral("]]")) + u']';
}

QString SqlServerDialect::quoteText(const QString &text) const
{
    QString t = text;
    // "O'Neil" becomes N'O''Neil'; the N prefix makes the literal Unicode.
    return QStringLiteral("N'") + t.replace(u'\'', QStringLiteral("''")) + u'\'';
}

TableInfo SqlServerDialect::describeTable(Connection &, quint32) const
{
    return TableInfo();
}

QString SqlServerDialect::insertReturningSql(const QString &table, const QStringList &columns, const QStringList &values) const
{
    // OUTPUT INSERTED.* returns the row as stored as a result set. With no columns the DEFAULT
    // VALUES form is used, since an empty column list is not valid.
    if (columns.isEmpty())
        return QStringLiteral("INSERT INTO ") + table + QStringLiteral(" OUTPUT INSERTED.* DEFAULT VALUES");
    return QStringLiteral("INSERT INTO ") + table + QStringLiteral(" (") + columns.join(QStringLiteral(", ")) +
           QStringLiteral(") OUTPUT INSERTED.* VALUES (") + values.join(QStringLiteral(", ")) + u')';
}

} // namespace qv::data
