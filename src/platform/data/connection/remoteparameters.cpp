/*
 * Rewrites a command's text and parameters for a provider that cannot return output parameters or
 * take Null values. FindParamRef and ReplaceParamRef find ":Name" references by plain text search.
 * SendParameters walks the list; it lets RewriteOutParam turn OUT references into batch variables
 * selected at the end, writes Null values into the text as null, and resyncs the list with
 * parseSql after each change. OutputPending ties a rewrite to ReadOutputs, which copies the
 * returned row back into the parameters.
 */
#include "platform/data/connection/remoteparameters.h"

#include "platform/core/variant.h"
#include "platform/data/connection/parameters.h"
#include "platform/data/datasets/recordset.h"

namespace qv::data {

namespace {

bool isDelimiter(QChar c)
{
    return c == u'\n' || c == u'\r' || c == u' ' || c == u')' || c == u',' || c == u';';
}

} // namespace

int FindParamRef(const QString &text, const QString &name, int from)
{
    // The appended blank lets a reference at the very end of the text pass the delimiter test.
    const QString t = text + u' ';
    const QString ref = u':' + name;
    // p is 1-based, and a from below 1 is treated as 1. This search does not skip quotes or
    // comments, and it matches with case. Example: in "x=:A)" with name A, the ':' sits at index 2
    // and ')' follows, so the result is 3.
    for (int p = std::max(from, 1); p < t.size(); ++p) {
        const qsizetype at = p - 1;
        if (QStringView(t).mid(at, ref.size()) != ref)
            continue;
        const qsizetype after = at + ref.size();
        if (after < t.size() && isDelimiter(t.at(after)))
            return p;
    }
    return 0;
}

void ReplaceParamRef(const QString &text, const QString &name, const QString &replacement, QString &result)
{
    QString out = text;
    // The length of a reference: the colon plus the name.
    const int refLength = static_cast<int>(name.size()) + 1;
    int p = FindParamRef(out, name, 1);
    while (p > 0) {
        out.replace(p - 1, refLength, replacement);
        // On after the replacement itself, so that a replacement that holds the reference ends too.
        p = FindParamRef(out, name, p + static_cast<int>(replacement.size()));
    }
    result = out;
}

QString RemoteParameters::variableType(const Parameters &params, int index)
{
    const Parameter *p = params.at(index);
    FieldType type = p->dataType();
    // An untyped or Variant parameter takes its type from its value.
    if (type == FieldType::Unknown || type == FieldType::Variant)
        type = fieldTypeOfVariant(p->value());
    switch (type) {
    case FieldType::SmallInt:
    case FieldType::Integer:
    case FieldType::Word:
        return QStringLiteral(" int");
    case FieldType::LargeInt:
        return QStringLiteral(" bigint");
    case FieldType::Date:
    case FieldType::Time:
    case FieldType::DateTime:
        return QStringLiteral(" datetime");
    default:
        // A bare varchar is one character long; the values need the widest one.
        return QStringLiteral(" varchar(8000)");
    }
}

bool RemoteParameters::RewriteOutParam(QString &commandText, const Parameters &params, int index)
{
    const Parameter *param = params.at(index);
    // Only Output and InputOutput parameters are rewritten; inputs and return values give false.
    if (param->direction() != ParameterDirection::Output && param->direction() != ParameterDirection::InputOutput)
        return false;
    const QString name = param->name();
    bool changed = false;
    int p = FindParamRef(commandText, name, 1);
    while (p > 0) {
        // Only the first three letters are compared, so a following OUTPUT matches as well.
        const QString after = commandText.mid(p - 1 + name.size() + 1).trimmed();
        if (after.left(3).toUpper() == QLatin1String("OUT")) {
            // Example: for an integer parameter X, "exec p :X out" becomes " declare @X int set @X
            // = :X exec p @X out select @X as X".
            commandText[p - 1] = u'@';
            commandText = QStringLiteral(" declare @") + name + variableType(params, index) + QStringLiteral(" set @") + name +
                          QStringLiteral(" = :") + name + u' ' + commandText;
            // Further outputs join the same select as more columns, for instance ", @Y as Y".
            commandText += (OutputPending ? QStringLiteral(", @") : QStringLiteral(" select @")) + name + QStringLiteral(" as ") + name;
            OutputPending = true;
            changed = true;
        }
        // After the prefix is added, p points into it. The ":X" there is not followed by OUT, and
        // the rewritten reference now reads "@X", so neither is rewritten again.
        p = FindParamRef(commandText, name, p + 1);
    }
    return changed;
}

QStringList RemoteParameters::SendParameters(QString &commandText, Parameters &params)
{
    // The list follows the text whenever the text changes, and a parameter may then stand elsewhere in
    // it: each is handled once, by name.
    QStringList sent, handled;
    // This name match is case-sensitive, unlike findParam.
    auto indexOf = [&params](const QString &name) {
        for (int i = 0; i < params.count(); ++i) {
            if (params.at(i)->name() == name)
                return i;
        }
        return -1;
    };
    while (true) {
        // The loop restarts from the front each time, since parseSql may reorder or drop entries;
        // the first name not yet handled is the next one.
        int i = 0;
        while (i < params.count() && handled.contains(params.at(i)->name()))
            ++i;
        if (i == params.count())
            break;
        const QString name = params.at(i)->name();
        handled.append(name);
        if (RewriteOutParam(commandText, params, i)) {
            params.parseSql(commandText);
            i = indexOf(name);
            // The parameter may have left the list when the text no longer refers to it.
            if (i < 0)
                continue;
        }
        Parameter *p = params.at(i);
        // A return value is neither sent nor written into the text.
        if (p->direction() == ParameterDirection::ReturnValue)
            continue;
        // Example: every ":D" of a Null parameter D becomes "null", and parseSql then drops D
        // because the text no longer names it.
        if (qv::isNull(p->value())) {
            ReplaceParamRef(commandText, name, QStringLiteral("null"), commandText);
            params.parseSql(commandText);
            continue;
        }
        if (p->value().metaType().id() == QMetaType::QString)
            p->setSize(static_cast<int>(p->value().toString().size()));
        if (p->direction() == ParameterDirection::Output || p->direction() == ParameterDirection::InputOutput)
            p->setDirection(ParameterDirection::Input);
        sent.append(name);
    }
    return sent;
}

void RemoteParameters::ReadOutputs(const Recordset &row, Parameters &params)
{
    // Without a pending rewrite, the row holds no output values, so it is left alone.
    if (!OutputPending)
        return;
    if (row.isValid() && row.count() > 0) {
        for (int c = 0; c < row.columnCount(); ++c) {
            // Only the first row is read. Columns with no parameter of that name (matched without
            // case) are skipped, and each value passes through setValue's conversion.
            if (Parameter *p = params.findParam(row.column(c).name))
                p->setValue(row.valueAt(0, c));
        }
    }
    OutputPending = false;
}

} // namespace qv::data
