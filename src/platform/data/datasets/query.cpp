/*
 * Keeps a query's SQL as lines and keeps its parameters in step with the text. execSql runs that
 * text as a command on the connection and copies the command's output values back into the query's
 * own parameters.
 */
#include "platform/data/datasets/query.h"
#include "platform/data/connection/eadooleexception.h"

#include "platform/data/connection/command.h"
#include "platform/data/connection/connection.h"
#include "platform/data/connection/dataerror.h"
#include "platform/data/connection/procedurecall.h"
#include <QCoreApplication>

namespace qv::data {

Query::Query(QObject *parent) : SqlDataSet(parent) {}

void Query::setSql(const QStringList &lines)
{
    close();
    m_sql = lines;
    // The scratch command starts from the current parameters before it parses the new text, and
    // its result replaces the query's parameters.
    if (m_paramCheck) {
        // The command reads the parameters of its text the same way, EXEC texts included.
        Command scratch;
        scratch.parameters() = parameters();
        scratch.setCommandText(sqlText());
        parameters() = scratch.parameters();
    }
}

void Query::setSqlText(const QString &text)
{
    // "a\nb" becomes two lines, and sqlText() joins them back with '\n'.
    setSql(text.split(u'\n'));
}

qint64 Query::execSql()
{
    Connection *c = connection();
    if (!c)
        throw DataError(QCoreApplication::translate("query", "Не задано соединение с базой данных"));
    c->ensureOpen();
    // Master values are taken before the parameters are copied into the command.
    paramsFromMaster();
    Command cmd;
    cmd.setConnection(c);
    // The parameters copied in below are used as given, not parsed again from the text.
    cmd.setParamCheck(false);
    cmd.setCommandText(sqlText());
    cmd.setCommandTimeout(commandTimeout());
    cmd.parameters() = parameters();
    const qint64 n = EAdoOleException::guardAs(this, [&cmd] { return cmd.executeNoRecords(); });
    for (const auto &p : cmd.parameters()) {
        if (p->isOutput()) {
            // An output parameter with no match by name among the query's own is skipped.
            if (Parameter *own = parameters().findParam(p->name()))
                own->setValue(p->value());
        }
    }
    return n;
}

} // namespace qv::data
