#pragma once

#include "platform/data/drivers/driver.h"

#include <QHash>
#include <QSet>

#include <chrono>
#include <memory>
#include <mutex>

struct pg_conn;
struct pg_result;
struct pg_cancel;

namespace qv::data {

class CancelRequest;

// The PostgreSQL driver over libpq. Statements with values go through the extended protocol with "$n"
// markers (texts untyped, other values with their server type); results come in text form and are
// converted straight into a RowStore. A statement with values whose result held binary values (and only
// columns of types read in either form) is asked for binary results when it runs again: its binary
// values then come as they are, half the size of their text and with nothing to decode. Waits on the
// socket so that a time-out cancels the statement and a dropped connection ends the wait at once.
// Every wait for a cancelled statement is bounded: a server that answers neither the cancel request
// nor the statement in time is given up, and the statement fails as on a lost connection.
class PgDriver : public Driver {
public:
    PgDriver();
    ~PgDriver() override;

    void open(const ConnectParams &params) override;
    void close() override;
    bool isOpen() const override;
    std::vector<DriverResult> execute(const SqlStatement &statement, int timeoutSeconds) override;
    // Returns without waiting for the server: the request goes out on a thread of its own.
    bool cancel() override;
    // Prepares the statement unnamed (texts untyped, as execute sends them) and reads the types the
    // server gave its parameters.
    QList<FieldType> describeParameters(const SqlStatement &statement) override;
    TransactionState transactionState() const override;
    QString serverVersion() const override;
    QString databaseName() const override;
    QString userName() const override;

private:
    std::vector<DriverResult> executeStatement(const SqlStatement &statement, int timeoutSeconds);
    struct TypeInfo {
        quint32 base = 0;
        int typmod = -1;
    };

    std::shared_ptr<RowStore> makeStore(const pg_result *res);
    // False when a column came in binary form of a type not read so.
    static bool convertRows(const pg_result *res, RowStore &store);
    static void convertCell(RowStore &store, quint32 row, int col, const char *s, int len);
    static bool convertBinaryCell(RowStore &store, quint32 row, int col, quint32 oid, const char *s, int len);
    void resolvePending(std::vector<DriverResult> &results);
    void resolveTypes(const QList<quint32> &oids);
    // The cancel request of the statement that runs (the time-out's or one from cancel()).
    struct Cancelling {
        bool timedOut = false;
        std::shared_ptr<CancelRequest> request;
        std::chrono::steady_clock::time_point since;
    };
    // False when the server answered neither the cancel request nor the statement in time.
    bool waitForResult(int timeoutSeconds, Cancelling &cancelling);
    [[noreturn]] void throwConnectionLost(const QString &statement);
    // Closes a connection whose server stopped answering, without waiting for it, and throws that it is lost.
    [[noreturn]] void giveUp(const QString &statement);
    void handleNotice(const pg_result *res);
    static void noticeReceiver(void *arg, const pg_result *res);

    pg_conn *m_conn = nullptr;
    // Made at open, so that cancel() from another thread never touches the connection itself; shared
    // with the cancel requests on their way.
    std::shared_ptr<pg_cancel> m_cancel;
    std::mutex m_cancelLock;
    // The request cancel() sent for the statement that runs, and when.
    std::shared_ptr<CancelRequest> m_userCancel;
    std::chrono::steady_clock::time_point m_userCancelAt;
    QHash<quint32, TypeInfo> m_domains; // domain and other non-built-in types, by their id
    // Statements (texts and the types of their values) whose results are asked for in binary form.
    QSet<QByteArray> m_binaryResults;
    bool m_resolving = false;
};

} // namespace qv::data
