#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

namespace qv::data {
class Connection;
class Query;
class Recordset;
} // namespace qv::data

// The jobs that only a server's own statements can do: rolling back an open transaction, the server's
// version, folders and files on the server's machine, the source of stored objects and the scripts of
// tables, and the temporary tables they use. One implementation per server kind: SQL Server's sends
// the system's long-standing T-SQL texts; PostgreSQL's does the same jobs with PostgreSQL's own means.
// Every statement runs on the routines' connection (so a temporary table lives across them); server
// errors reach the caller unchanged.
class ServerRoutines {
public:
    // Progress of an upload: the file's size and the bytes sent so far.
    using Progress = std::function<void(qint64 total, qint64 done)>;

    static constexpr qint64 UploadChunkSize = 32768;

    explicit ServerRoutines(qv::data::Connection &connection);
    virtual ~ServerRoutines();
    ServerRoutines(const ServerRoutines &) = delete;
    ServerRoutines &operator=(const ServerRoutines &) = delete;

    // The routines of the connection's server kind; opens the connection when it is closed.
    static std::unique_ptr<ServerRoutines> create(qv::data::Connection &connection);

    qv::data::Connection &connection() const { return m_connection; }

    virtual void rollbackOpenTransaction() = 0;
    virtual int serverMajorVersion() = 0;
    virtual void enableOleAutomation() = 0;
    // Creates the folders above the file that path names (a query yielding the path when
    // queryPathAllowed and the path begins with "select ").
    virtual void createServerFolder(const QString &path, bool queryPathAllowed) = 0;
    // Empties the column's value (or inserts one row with an empty value into an empty table), then
    // appends the file to it chunk by chunk. Raises DataError for a missing or unreadable file.
    void uploadFileToBlob(const QString &table, const QString &column, const QString &condition,
                          const Progress &progress, const QString &fileName);
    virtual void saveBlobToServerFile(const QString &table, const QString &column, const QString &condition,
                                      const QString &destPath, bool queryPathAllowed) = 0;
    // Uploads the file into the temporary table "#file" and has the server write it to serverPath (a
    // query path allowed); the table is dropped again, also after a failure.
    void copyFileToServer(const QString &fileName, const QString &serverPath, const Progress &progress);
    virtual QString procedureText(const QString &name, bool toAlter) = 0;
    // The table's script; the foreign keys go to foreignKeys when it is given, and are left out
    // otherwise.
    virtual void scriptTable(const QString &tableName, bool raiseErrors, bool withCreate, bool withConstraints,
                             bool withIndexes, QString &script, QString *foreignKeys) = 0;

    // The statements that create and drop the temporary table "#name" with one column of long binary
    // values.
    virtual QString createBlobTableSql(const QString &hashName, const QString &column) const = 0;
    virtual QString dropTableSql(const QString &hashName) const = 0;

    // The text of a path argument when it is a query (queryPathAllowed and the lower-cased text begins
    // with "select "); empty otherwise.
    static bool isQueryPath(const QString &path, bool queryPathAllowed);

protected:
    // Appends one chunk at the given offset of the value; returned by beginUpload, which has emptied it.
    using ChunkWriter = std::function<void(qint64 position, const QByteArray &chunk)>;
    virtual ChunkWriter beginUpload(const QString &table, const QString &column, const QString &condition) = 0;

    // The scratch query of every statement (read-only; parameter parsing off unless asked for).
    std::unique_ptr<qv::data::Query> scratch(const QStringList &lines, bool paramCheck = false) const;
    void execute(const QStringList &lines) const;
    // Opens a text that returns rows; its first result.
    qv::data::Recordset open(const QStringList &lines) const;

private:
    qv::data::Connection &m_connection;
};
