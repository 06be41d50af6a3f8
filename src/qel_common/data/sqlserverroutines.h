#pragma once

#include "qel_common/data/serverroutines.h"

// The server routines of Microsoft SQL Server: the system's T-SQL texts (sp_helptext, sp_MShelpcolumns,
// sp_MStablekeys, sp_MStablechecks, sysindexes, the sp_OA... file copy through ADODB.Stream and
// Scripting.FileSystemObject, @@trancount). Names that come from callers or the catalogue are written
// as identifiers ([bracketed] where they are not plain names) and texts as literals with their quotes
// doubled, so that no name can change what a statement does.
class SqlServerRoutines : public ServerRoutines {
public:
    using ServerRoutines::ServerRoutines;

    void rollbackOpenTransaction() override;
    int serverMajorVersion() override;
    void enableOleAutomation() override;
    void createServerFolder(const QString &path, bool queryPathAllowed) override;
    void saveBlobToServerFile(const QString &table, const QString &column, const QString &condition,
                              const QString &destPath, bool queryPathAllowed) override;
    QString procedureText(const QString &name, bool toAlter) override;
    void scriptTable(const QString &tableName, bool raiseErrors, bool withCreate, bool withConstraints,
                     bool withIndexes, QString &script, QString *foreignKeys) override;
    QString createBlobTableSql(const QString &hashName, const QString &column) const override;
    QString dropTableSql(const QString &hashName) const override;

    // The statement texts, line by line.
    static QStringList versionQuery();
    static QStringList createFolderScript(const QString &path, bool queryPathAllowed);
    static QStringList clearBlobScript(const QString &table, const QString &column, const QString &condition);
    static QStringList appendChunkScript(const QString &table, const QString &column, const QString &condition);
    static QStringList saveBlobScript(const QString &table, const QString &column, const QString &condition,
                                      const QString &destPath, bool queryPathAllowed);
    static QStringList indexQuery(const QString &tableName);

    // A possibly qualified name: each part that is neither a plain name nor already bracketed is
    // bracketed, "]" doubled inside.
    static QString quoteName(const QString &name);
    // "[name]" with "]" doubled inside.
    static QString bracket(const QString &name);
    // 'text' with "'" doubled inside.
    static QString literal(const QString &text);

protected:
    ChunkWriter beginUpload(const QString &table, const QString &column, const QString &condition) override;
};
