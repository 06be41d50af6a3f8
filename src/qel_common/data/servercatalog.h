#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <memory>

namespace qv::data {
class Connection;
class Recordset;
} // namespace qv::data

// What the SQL editor's object tree and its run control ask of a server's catalogue: the user tables
// and views, the procedures and functions, an object's columns (with their type described), triggers
// and parameters, the quoting of names in generated statements, and the identity of a session with the
// cancelling of what it runs. One implementation per server kind; object names reach the server only
// as bound values, never inside the statement text.
class ServerCatalog {
public:
    enum class ObjectKind { Table, View, Procedure, Function };

    struct Object {
        QString name; // as statements write it: schema-qualified only when the schema is not visible
        ObjectKind kind = ObjectKind::Table;
    };

    struct Column {
        QString name;
        // "[name] type (length)" or "(precision,scale)", " IDENTITY", " NULL" or " NOT NULL"; the bare
        // name when the type could not be read.
        QString description;
    };

    // Directions as the parameter refresh gives them: 1 input, 2 output, 3 input/output, 4 return value.
    struct Parameter {
        QString name;
        int direction = 1;
    };

    explicit ServerCatalog(qv::data::Connection &connection);
    virtual ~ServerCatalog();
    ServerCatalog(const ServerCatalog &) = delete;
    ServerCatalog &operator=(const ServerCatalog &) = delete;

    // The catalogue of the connection's server kind; opens the connection when it is closed.
    static std::unique_ptr<ServerCatalog> create(qv::data::Connection &connection);

    qv::data::Connection &connection() const { return m_connection; }

    // User tables and views, grouped by the kind the catalogue gives them: tables first, then views,
    // each by name.
    virtual QList<Object> tables() = 0;
    // Procedures and functions, by name.
    virtual QList<Object> routines() = 0;
    // The columns of a table or view in their order; empty when there is no such object.
    virtual QList<Column> columns(const QString &object) = 0;
    virtual QStringList triggers(const QString &object) = 0;
    // The parameters of a procedure or function in their order (the first one when names are
    // overloaded).
    virtual QList<Parameter> parameters(const QString &routine) = 0;

    // The name as a statement can use it: as it stands when it is a plain name, quoted part by part
    // otherwise.
    virtual QString quoteName(const QString &name) const = 0;

    // The server's number of this connection's session.
    virtual qint64 sessionId() = 0;
    // Asks the server to stop what the session with that number runs; used on another connection of
    // the same server and login.
    virtual void cancelSession(qint64 sessionId) = 0;

protected:
    // Opens a read-only query with bound values: names in order, values beside them.
    qv::data::Recordset open(const QString &sql, const QStringList &names, const QList<QVariant> &values) const;

private:
    qv::data::Connection &m_connection;
};
