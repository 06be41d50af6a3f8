/*
 * Runs a named stored procedure on the data set's connection without reading rows. It first takes
 * parameter values from any master, and afterwards copies output parameters back by name.
 */
#include "platform/data/datasets/storedproc.h"

#include "platform/data/connection/command.h"
#include "platform/data/connection/connection.h"
#include "platform/data/connection/dataerror.h"
#include <QCoreApplication>

namespace qv::data {

StoredProc::StoredProc(QObject *parent) : SqlDataSet(parent) {}

void StoredProc::setProcedureName(const QString &name)
{
    close();
    m_name = name;
}

void StoredProc::execProc()
{
    Connection *c = connection();
    if (!c)
        throw DataError(QCoreApplication::translate("storedproc", "Не задано соединение с базой данных"));
    c->ensureOpen();
    paramsFromMaster();
    Command cmd;
    cmd.setConnection(c);
    cmd.setCommandType(CommandType::StoredProc);
    cmd.setCommandText(m_name);
    cmd.setCommandTimeout(commandTimeout());
    cmd.parameters() = parameters();
    // Any rows the procedure returns are not read; only parameters carry results back.
    cmd.executeNoRecords();
    for (const auto &p : cmd.parameters()) {
        if (p->isOutput()) {
            if (Parameter *own = parameters().findParam(p->name()))
                own->setValue(p->value());
        }
    }
}

} // namespace qv::data
