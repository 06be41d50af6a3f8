/*
 * Turns a command's text or stored-procedure name into SQL statements and runs them on its
 * connection. setCommandText keeps the parameter list in step with the text. plan() opens the
 * connection and picks either a procedure call that the dialect renders or plain statements with
 * bound values. run() sends them in order and then reads procedure outputs back. The public
 * execute methods wrap run() in EAdoOleException::guard and differ only in what they answer.
 */
#include "platform/data/connection/command.h"
#include "platform/data/drivers/asyncrun.h"
#include "platform/data/connection/eadooleexception.h"

#include "platform/core/variant.h"
#include "platform/data/connection/connection.h"
#include "platform/data/connection/dataerror.h"
#include "platform/data/connection/procedurecall.h"
#include "platform/data/connection/sqltext.h"
#include <QCoreApplication>

namespace qv::data {

Command::Command(QObject *parent) : QObject(parent) {}

Command::~Command() = default;

Connection *Command::connection() const
{
    return m_connection.data();
}

void Command::setConnection(Connection *connection)
{
    m_connection = connection;
}

void Command::setConnectionString(const QString &text)
{
    // The new owned connection replaces any earlier one, and the QPointer moves to it, dropping a
    // connection given through setConnection.
    m_ownConnection = std::make_unique<Connection>();
    m_ownConnection->setConnectionString(text);
    m_connection = m_ownConnection.get();
}

void Command::setCommandText(const QString &text)
{
    m_text = text;
    // With ParamCheck off, or for a stored procedure, a new text leaves the parameters alone.
    if (m_paramCheck && m_type == CommandType::Text) {
        // For an EXEC text only the parameter arguments count. They are rebuilt as a text of
        // ":Name " references, each name once regardless of case, so "EXEC p :A, :a OUTPUT" gives
        // ":A ".
        if (auto call = ProcedureCall::parse(text)) {
            QStringList names;
            for (const ProcedureArgument &a : call->arguments) {
                if (a.kind == ProcedureArgument::Kind::Parameter && !names.contains(a.text, Qt::CaseInsensitive))
                    names.append(a.text);
            }
            QString refs;
            for (const QString &n : names)
                refs += u':' + n + u' ';
            m_parameters.parseSql(refs);
            for (const ProcedureArgument &a : call->arguments) {
                // An OUTPUT argument turns an Input parameter into InputOutput; Output and
                // ReturnValue parameters keep their direction.
                if (a.kind == ProcedureArgument::Kind::Parameter && a.output) {
                    Parameter *p = m_parameters.findParam(a.text);
                    if (p && p->direction() == ParameterDirection::Input)
                        p->setDirection(ParameterDirection::InputOutput);
                }
            }
        } else {
            m_parameters.parseSql(text);
        }
    }
}

SqlStatement Command::statementFor(const QString &text) const
{
    SqlStatement st;
    st.original = text;
    const QList<ParameterRef> refs = SqlText::parameterRefs(text);
    qsizetype at = 0;
    QStringList used;
    // Each reference is cut out of the text. parts holds the text between references and markers
    // the value index, so "a :X b :X" gives parts "a ", " b ", "", markers 0 and 0, and one value,
    // because a name used twice is bound once.
    for (const ParameterRef &r : refs) {
        const Parameter *p = m_parameters.findParam(r.name);
        if (!p)
            throw DataError(formatMessage(QCoreApplication::translate("command", "Параметр '%s' не найден"), {r.name}));
        int index = static_cast<int>(used.indexOf(p->name()));
        if (index < 0) {
            index = static_cast<int>(used.size());
            used.append(p->name());
            FieldType type = p->dataType();
            // An Unknown or Variant parameter takes its type from its value, and an unassigned
            // value is sent as Null.
            if (type == FieldType::Unknown || type == FieldType::Variant)
                type = fieldTypeOfVariant(p->value());
            // Texts go untyped: the server reads them as whatever type the place they stand in needs.
            const bool typed = type != FieldType::Unknown && !isTextType(type);
            st.values.append(BoundValue{isUnassigned(p->value()) ? nullVariant() : p->value(), type, typed});
        }
        st.parts.append(text.mid(at, r.start - at));
        st.markers.append(index);
        at = r.start + r.length;
    }
    st.parts.append(text.mid(at));
    return st;
}

std::vector<SqlStatement> Command::statements() const
{
    std::vector<SqlStatement> out;
    // A text with no references goes whole, however many statements it holds; only a text with
    // references is split, so that each part gets its own markers and values.
    if (SqlText::parameterRefs(m_text).isEmpty()) {
        out.push_back(SqlStatement::plain(m_text));
        return out;
    }
    for (const QString &part : SqlText::splitStatements(m_text))
        out.push_back(statementFor(part));
    return out;
}

int Command::commandTimeout() const
{
    if (m_timeout >= 0)
        return m_timeout;
    return m_connection ? m_connection->commandTimeout() : 30;
}

Command::Plan Command::plan()
{
    Connection *c = m_connection.data();
    if (!c)
        throw DataError(QCoreApplication::translate("command", "Не задано соединение с базой данных"));
    c->ensureOpen();
    Plan plan;
    std::optional<ProcedureCall> call;
    // A stored procedure is built from the parameter list: every parameter except ReturnValue
    // becomes an argument in list order, named without a leading '@'.
    if (m_type == CommandType::StoredProc) {
        call.emplace();
        call->name = m_text.trimmed();
        for (const auto &p : m_parameters) {
            if (p->direction() == ParameterDirection::ReturnValue)
                continue;
            ProcedureArgument a;
            a.kind = ProcedureArgument::Kind::Parameter;
            a.name = p->name().startsWith(u'@') ? p->name().mid(1) : p->name();
            a.text = p->name();
            a.output = p->direction() == ParameterDirection::Output || p->direction() == ParameterDirection::InputOutput;
            call->arguments.append(a);
        }
    } else {
        // A text that is not an EXEC call parses to nothing and falls through to plain statements.
        call = ProcedureCall::parse(m_text);
    }
    if (call) {
        // original keeps the command text, which a server error uses when it names no statement.
        SqlStatement st = c->dialect().procedureStatement(*call, m_parameters);
        st.original = m_text;
        plan.statements.push_back(std::move(st));
        plan.call = std::make_unique<ProcedureCall>(std::move(*call));
    } else {
        plan.statements = statements();
    }
    return plan;
}

std::vector<DriverResult> Command::run()
{
    Plan p = plan();
    Connection *c = m_connection.data();
    std::vector<DriverResult> all;
    for (const SqlStatement &st : p.statements) {
        // The statements run one by one with the same time-out and their results are joined in
        // order; a throw stops at that statement.
        auto results = c->run(st, commandTimeout());
        for (auto &r : results)
            all.push_back(std::move(r));
    }
    // Outputs are read only after every statement ran, from the joined results.
    if (p.call)
        c->dialect().readProcedureOutputs(*p.call, m_parameters, all);
    return all;
}

std::unique_ptr<AsyncCommand> Command::startExecute()
{
    // Only planning happens here under the guard; the statements go to the worker, and the
    // procedure call, if any, moves into the AsyncCommand.
    Plan p = EAdoOleException::guard(this, [this] { return plan(); });
    auto run = m_connection->runAsync(std::move(p.statements), commandTimeout());
    std::optional<ProcedureCall> call;
    if (p.call)
        call = std::move(*p.call);
    return std::make_unique<AsyncCommand>(*this, std::move(run), std::move(call));
}

std::vector<Recordset> Command::execute(qint64 *rowsAffected)
{
    return rowResults(EAdoOleException::guard(this, [this] { return run(); }), rowsAffected);
}

qint64 Command::executeNoRecords()
{
    const auto results = EAdoOleException::guard(this, [this] { return run(); });
    // Rows affected by the last result only; with no results the answer is -1.
    return results.empty() ? -1 : results.back().rowsAffected;
}

Recordset Command::open()
{
    auto sets = execute();
    if (sets.empty())
        throw DataError(QCoreApplication::translate("command", "Команда не возвращает набор записей"));
    return std::move(sets.front());
}

} // namespace qv::data
