#pragma once

#include "platform/data/datasets/query.h"
#include "platform/data/datasets/recordset.h"

#include <vector>

namespace qv::data {
class Command;
}

// The query a card script makes (CreateADOQuery). Its statements run on a worker of the connection while
// the script waits with TZRScriptWait, so that a slow statement leaves the program painting and the user
// can stop the script: the statement is then cancelled on the server and the run ends as stopped.
class TZRScriptQuery : public qv::data::Query {
    Q_OBJECT
public:
    explicit TZRScriptQuery(QObject *parent = nullptr);
    ~TZRScriptQuery() override;

    // Runs the text without rows, as execSql does; returns the rows affected.
    qint64 ExecSQL();

protected:
    void openCursor() override;

private:
    void setUpCommand(qv::data::Command &Cmd);
    // Runs the command with the wait; a stop by the user ends the script run instead of the statement's
    // error.
    std::vector<qv::data::Recordset> runWaiting(qv::data::Command &Cmd, qint64 *RowsAffected);
};
