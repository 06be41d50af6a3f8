#pragma once

#include "platform/data/drivers/driver.h"
#include "platform/data/connection/parameters.h"
#include "platform/data/datasets/recordset.h"

#include <QObject>
#include <QPointer>

#include <memory>
#include <vector>

namespace qv::data {

class AsyncCommand;
class Connection;
class ProcedureCall;

enum class CommandType { Text, StoredProc };

// A command on a connection: a text with ":Name" parameters, an "EXEC name args" text (run as a
// procedure call in the server's own form, with OUTPUT parameters and the return value read back), or a
// stored procedure named by the text with its parameters ("@Name"; a ReturnValue parameter receives the
// return code). Several statements in one text give several results.
class Command : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString CommandText READ commandText WRITE setCommandText)
    Q_PROPERTY(int CommandTimeout READ commandTimeout WRITE setCommandTimeout)
    Q_PROPERTY(bool ParamCheck READ paramCheck WRITE setParamCheck)

public:
    explicit Command(QObject *parent = nullptr);
    ~Command() override;

    Connection *connection() const;
    void setConnection(Connection *connection);
    // A command with a connection string of its own opens a private connection for it.
    void setConnectionString(const QString &text);

    const QString &commandText() const { return m_text; }
    // Sets the text; with ParamCheck the parameters follow the text's references (existing ones keep
    // their type and value).
    void setCommandText(const QString &text);
    CommandType commandType() const { return m_type; }
    void setCommandType(CommandType type) { m_type = type; }
    // The command's own time-out when one was set, otherwise its connection's (30 s without one).
    int commandTimeout() const;
    void setCommandTimeout(int seconds) { m_timeout = seconds; }
    bool paramCheck() const { return m_paramCheck; }
    void setParamCheck(bool on) { m_paramCheck = on; }

    Parameters &parameters() { return m_parameters; }
    const Parameters &parameters() const { return m_parameters; }

    // Runs the command and returns its row results in order.
    std::vector<Recordset> execute(qint64 *rowsAffected = nullptr);
    // Runs it and returns the rows affected by the last statement (-1 when unknown).
    qint64 executeNoRecords();
    // Runs it and returns its first row result; throws DataError when it returns no rows.
    Recordset open();

    // Starts the command on a worker thread of its connection and returns at once (see AsyncRun); the
    // connection stays busy until the returned run is finished.
    std::unique_ptr<AsyncCommand> startExecute();

    // The statements this command sends: its text split where it holds several statements with
    // parameters, each with the markers and values of its parameters.
    std::vector<SqlStatement> statements() const;

private:
    // What run() sends: the statements, and the procedure call whose outputs come back, if any.
    struct Plan {
        std::vector<SqlStatement> statements;
        std::unique_ptr<ProcedureCall> call;
    };
    Plan plan();
    std::vector<DriverResult> run();
    SqlStatement statementFor(const QString &text) const;

    QPointer<Connection> m_connection;
    std::unique_ptr<Connection> m_ownConnection;
    QString m_text;
    CommandType m_type = CommandType::Text;
    int m_timeout = -1;  // -1: the connection's
    bool m_paramCheck = true;
    Parameters m_parameters;
};

} // namespace qv::data
