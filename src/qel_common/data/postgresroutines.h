#pragma once

#include "qel_common/data/serverroutines.h"

// The server routines of PostgreSQL, doing SQL Server's jobs with PostgreSQL's own means: the open
// transaction from the connection's real state, object sources from the catalogue (pg_get_functiondef,
// pg_get_viewdef, pg_get_triggerdef; CREATE turned into CREATE OR REPLACE where SQL Server's text is
// turned into ALTER), table scripts from the catalogue in the same shape as SQL Server's (columns,
// defaults, keys, checks, indexes, each statement followed by a "GO" line), and the file copy to the
// server through a large object that the server exports to the path (folders made with mkdir). Writing
// server files needs the rights to do so (a superuser, or the pg_write_server_files and
// pg_execute_server_program roles).
class PostgresRoutines : public ServerRoutines {
public:
    using ServerRoutines::ServerRoutines;

    void rollbackOpenTransaction() override;
    int serverMajorVersion() override;
    // Nothing to switch on: PostgreSQL reaches its files with its own functions.
    void enableOleAutomation() override;
    void createServerFolder(const QString &path, bool queryPathAllowed) override;
    void saveBlobToServerFile(const QString &table, const QString &column, const QString &condition,
                              const QString &destPath, bool queryPathAllowed) override;
    QString procedureText(const QString &name, bool toAlter) override;
    void scriptTable(const QString &tableName, bool raiseErrors, bool withCreate, bool withConstraints,
                     bool withIndexes, QString &script, QString *foreignKeys) override;
    QString createBlobTableSql(const QString &hashName, const QString &column) const override;
    QString dropTableSql(const QString &hashName) const override;

    // A table's name as the statements write it: a temporary "#name" in the session's own schema,
    // "dbo." dropped, brackets gone, each part quoted unless it is a plain name.
    static QString tableName(const QString &name);
    // A column's name: as written when it is a plain name, quoted otherwise.
    static QString columnName(const QString &name);
    // The shell command that creates a folder and the folders above it, the folder quoted for the shell.
    static QString mkdirCommand(const QString &folder);

protected:
    ChunkWriter beginUpload(const QString &table, const QString &column, const QString &condition) override;

private:
    // The path itself, or the value of the query it is when that is allowed.
    QString resolvePath(const QString &path, bool queryPathAllowed);
};
