#pragma once

#include "platform/data/connection/command.h"
#include "platform/data/datasets/dataset.h"
#include "platform/data/connection/parameters.h"

#include <QPointer>

#include <memory>

namespace qv::data {

class Connection;

// A data set read from the database by a command on a connection. Its parameters are bound by name;
// with a master data source (DataSource) every parameter that has a field of the same name in the
// master takes that field's value, and the data set re-reads itself when those values change. Posting
// and deleting without write texts of its own update the table the rows were read from, found by its
// key. When its connection closes, the data set closes too.
class SqlDataSet : public DataSet {
    Q_OBJECT
    Q_PROPERTY(QString ConnectionString READ connectionString WRITE setConnectionString)
    Q_PROPERTY(int CommandTimeout READ commandTimeout WRITE setCommandTimeout)

public:
    explicit SqlDataSet(QObject *parent = nullptr);
    ~SqlDataSet() override;

    Connection *connection() const;
    void setConnection(Connection *connection);
    // A connection string of its own: the data set opens a private connection with it.
    QString connectionString() const;
    void setConnectionString(const QString &text);
    // The data set's own time-out when one was set, otherwise its connection's (30 s without one).
    int commandTimeout() const;
    void setCommandTimeout(int seconds) { m_timeout = seconds; }

    Parameters &parameters() { return m_parameters; }
    const Parameters &parameters() const { return m_parameters; }

    // The master of a detail data set.
    DataSource *dataSource() const;
    void setDataSource(DataSource *source);

    // The text the data set opens (and the command type it is run as).
    virtual QString commandText() const = 0;
    virtual CommandType commandType() const { return CommandType::Text; }

protected:
    void openCursor() override;
    void internalPost() override;
    void internalDelete() override;
    void internalRefresh() override;

    // Copies the master's field values into the parameters; true when a value changed.
    bool paramsFromMaster();

private:
    class MasterLink;
    friend class MasterLink;
    void masterChanged();
    Recordset readRows();

    QPointer<Connection> m_connection;
    std::unique_ptr<Connection> m_ownConnection;
    QMetaObject::Connection m_closeHook;
    int m_timeout = -1;  // -1: the connection's
    Parameters m_parameters;
    std::unique_ptr<MasterLink> m_master;
};

} // namespace qv::data
