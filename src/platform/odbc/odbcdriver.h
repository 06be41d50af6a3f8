#pragma once

#include "platform/data/drivers/driver.h"

#include <QHash>

#include <mutex>

#include <optional>

namespace qv::odbc {

// The ODBC driver over unixODBC: reaches SQL Server through FreeTDS, and any other server through its
// ODBC driver (PostgreSQL's psqlODBC in the tests). Statements go out with "?" markers, one bound value
// per marker (texts and untyped values as wide texts, other values with their SQL type); every result
// of a statement is read in order, rows straight into a RowStore; informational messages of the server
// go to onMessage. A time-out is the statement's query time-out; the driver manager cancels it.
//
// ODBC has no portable way to ask whether a transaction is open, so the driver asks the server itself
// (SQL Server's @@trancount, PostgreSQL's transaction time stamp) and keeps the answer until the next
// statement.
class OdbcDriver : public qv::data::Driver {
public:
    OdbcDriver();
    ~OdbcDriver() override;

    // Makes the driver available to connection strings under the name "ODBC".
    static void registerWithDataLayer();

    void open(const qv::data::ConnectParams &params) override;
    void close() override;
    bool isOpen() const override;
    std::vector<qv::data::DriverResult> execute(const qv::data::SqlStatement &statement, int timeoutSeconds) override;
    // SQLCancel on the statement that runs.
    bool cancel() override;
    // SQLPrepare, then SQLDescribeParam for each marker.
    QList<qv::data::FieldType> describeParameters(const qv::data::SqlStatement &statement) override;
    qv::data::TransactionState transactionState() const override;
    QString serverVersion() const override;
    QString databaseName() const override;
    QString userName() const override;

    // The server's product name as the ODBC driver reports it ("Microsoft SQL Server", "PostgreSQL").
    const QString &dbmsName() const { return m_dbmsName; }

private:
    class Statement;

    enum class ServerFamily { Other, SqlServer, PostgreSQL };

    // The server's table id and column numbers of a table a result column was read from.
    struct BaseTable {
        quint32 id = 0;
        QHash<QString, int> columns; // lower-case name -> number
    };

    QString connectionInfo(unsigned short infoType) const;
    qv::data::TransactionState probeTransactionState() const;
    const BaseTable &baseTable(const QString &schema, const QString &table);

    void *m_env = nullptr;
    void *m_dbc = nullptr;
    bool m_connected = false;
    bool m_broken = false;
    QString m_dbmsName;
    QString m_dbmsVersion;
    QString m_user;
    ServerFamily m_family = ServerFamily::Other;
    mutable std::optional<qv::data::TransactionState> m_transaction;
    QHash<QString, BaseTable> m_baseTables; // by "schema.table"
    void *m_running = nullptr; // the statement handle execute() runs, for cancel()
    std::mutex m_runningLock;
};

} // namespace qv::odbc
