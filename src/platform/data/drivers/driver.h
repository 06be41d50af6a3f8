#pragma once

#include "platform/data/connection/connectionstring.h"
#include "platform/data/datasets/fieldtype.h"
#include "platform/data/datasets/rowstore.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <memory>
#include <vector>

namespace qv::data {

// A value sent with a statement. An untyped value lets the server decide its type from where it is used
// (texts are always sent so); a typed one carries its field type to the server.
struct BoundValue {
    QVariant value;
    FieldType type = FieldType::Unknown;
    bool typed = true;
};

// One statement as a driver receives it: text pieces around parameter markers, and the values the
// markers stand for. A value may be referred to by several markers.
struct SqlStatement {
    QStringList parts;       // markers.size() + 1 pieces
    QList<int> markers;      // index into values of each marker
    QList<BoundValue> values;
    QString original;        // the text as the caller wrote it, for messages

    static SqlStatement plain(const QString &text);
};

struct DriverResult {
    std::shared_ptr<RowStore> rows; // null when the statement returned no rows
    qint64 rowsAffected = -1;
};

// A notice, warning or other message that the server sends beside a result.
struct ServerMessage {
    QString severity;
    QString text;
    QString sqlState;
};

enum class TransactionState { Idle, Active, Failed };

// What a driver needs to open a connection, read from the connection string.
struct ConnectParams {
    QString host;
    int port = 0;
    QString database;
    QString user;
    QString password;
    int timeoutSeconds = 15;
    ConnectionString settings; // the whole connection string, for driver-specific settings
};

// A database driver: moves statements, values, rows and messages between the client and one server
// connection. It knows nothing of the server's dialect beyond how parameter markers are written.
// Failures are ServerError (login failures, lost connections and time-outs with their codes).
class Driver {
public:
    virtual ~Driver();

    virtual void open(const ConnectParams &params) = 0;
    virtual void close() = 0;
    virtual bool isOpen() const = 0;

    // Runs one statement (or, without values, a script of several) and returns every result in order.
    // timeoutSeconds <= 0 waits without limit; on time-out the statement is cancelled and a ServerError
    // with ErrorCode::Timeout is thrown.
    virtual std::vector<DriverResult> execute(const SqlStatement &statement, int timeoutSeconds) = 0;

    // Asks the server to stop the statement that execute() runs on this connection; called from another
    // thread while execute() waits. The stopped statement fails with the server's cancel error. False
    // when the driver has no way to ask.
    virtual bool cancel();

    // The types the server gives the statement's values from where they stand, one per value (Unknown
    // where it cannot tell), without running it; empty when the driver has no way to ask. Throws
    // ServerError when the server refuses the statement.
    virtual QList<FieldType> describeParameters(const SqlStatement &statement);

    virtual TransactionState transactionState() const = 0;
    virtual QString serverVersion() const = 0;
    virtual QString databaseName() const = 0;
    virtual QString userName() const = 0;

    std::function<void(const ServerMessage &)> onMessage;
};

} // namespace qv::data
