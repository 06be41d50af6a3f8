#pragma once

// Free routines over a database connection: connection strings of the two providers, the scratch
// query, the server routines (open transactions, version, server folders, copying a client file to the
// server, object sources, table scripts) that run the server's own statements through ServerRoutines,
// splitting a script into batches, and searching a data set's column for a text.

#include "qel_common/data/serverroutines.h"

#include <QString>
#include <QStringList>

#include <memory>

namespace qv::data {
class Connection;
class Field;
class Query;
} // namespace qv::data

// ---- connection strings ----

// "Provider=SQLOLEDB;Persist Security Info=False;Data Source=<Server>[;Initial Catalog=<Database>]" and
// ";Integrated Security=SSPI" or ";User ID=<User>;Password=<Password>". A value holding ";", "=", a
// quote or blanks at either end is enclosed in quotes (the quote doubled inside), so that it cannot add
// a setting of its own.
QString BuildConnectionString(const QString &server, const QString &database, const QString &user,
                              const QString &password, bool integrated);
// The same for the "MS REMOTE" provider through an HTTP data server: "Provider=MS REMOTE;Remote
// Server=<HttpServer>;Remote Provider=SQLOLEDB;Persist Security Info=False;Data Source=..." and the same
// catalogue and login parts. (A connection with it is refused on this system.)
QString BuildRemoteConnectionString(const QString &server, const QString &database, const QString &user,
                                    const QString &password, bool integrated, const QString &httpServer);

// ---- the scratch query ----

// A new query without owner on the connection, read-only when readOnly; the caller owns it.
std::unique_ptr<qv::data::Query> CreateHelperQuery(qv::data::Connection *connection, bool readOnly);

// ---- server routines (through ServerRoutines of the connection's server kind) ----

// Rolls back a transaction left open on the connection; nothing when none is open.
void RollbackOpenTransaction(qv::data::Connection *connection);
int GetServerMajorVersion(qv::data::Connection *connection);
// Switches on what the server needs to reach its file system (SQL Server's OLE Automation procedures).
void EnableOleAutomation(qv::data::Connection *connection);
// Creates on the server the folders above the file the path names. A path that begins with "select "
// is run as a query that yields the path only when queryPathAllowed; otherwise it is a path as written.
void CreateServerFolder(qv::data::Connection *connection, const QString &path, bool queryPathAllowed = false);
// Uploads the client file into the column of the table (of the rows that condition, an SQL condition,
// selects; one row is inserted when the table is empty) in chunks of 32768 bytes, reporting progress
// (may be empty). Raises DataError "Файл не найден: %s" for a missing file.
void UploadFileToBlob(const QString &table, const QString &column, const QString &condition,
                      const ServerRoutines::Progress &progress, qv::data::Connection *connection,
                      const QString &fileName);
// Lets the server write the column's value to the file at destPath (creating its folders, overwriting
// the file); a query path only when queryPathAllowed, as for CreateServerFolder.
void SaveBlobToServerFile(const QString &table, const QString &column, const QString &condition,
                          qv::data::Connection *connection, const QString &destPath, bool queryPathAllowed = false);
// Copies a client file to a path on the database server through a temporary table "#file"; the server
// path may be a query (the SQL editor's "$COPY"). Raises DataError "Файл не найден: %s" for a missing
// file.
void CopyFileToServer(const QString &fileName, const QString &serverPath, qv::data::Connection *connection,
                      const ServerRoutines::Progress &progress = {});
// The source of a stored object; with toAlter in the form that replaces the stored object.
QString GetProcedureText(qv::data::Connection *connection, const QString &name, bool toAlter);
// The script of a table: its CREATE TABLE (withCreate), defaults, keys and checks (withConstraints) and
// indexes (withIndexes), each statement followed by a "GO" line. With raiseErrors false a catalogue
// query that fails ends the script quietly where it stands. ScriptTable leaves out the foreign keys;
// ScriptTableWithForeignKeys returns them apart.
void ScriptTable(qv::data::Connection *connection, const QString &tableName, bool raiseErrors, bool withCreate,
                 bool withConstraints, bool withIndexes, QString &script);
void ScriptTableWithForeignKeys(qv::data::Connection *connection, const QString &tableName, bool raiseErrors,
                                bool withCreate, bool withConstraints, bool withIndexes, QString &script,
                                QString &foreignKeys);

// ---- scripts ----

// The batches of a script, split at lines of the word "go" (any case): a "go" with nothing but blanks
// or the text's ends around it. A "go" inside a quoted text, a quoted or bracketed name or a comment
// separates nothing. Batches keep their text as it stands; empty ones are dropped.
QStringList SplitScriptAtGo(const QString &script);

// ---- search ----

// Looks for the text in the field's display texts of an open data set read from the database,
// starting after the current record: direction 1 backward, 0 forward, 2 forward and then from the
// first record up to the current one. matchKind 0: the text begins with it, 1: equals it, 2: contains
// it. On a match the data set moves to that record (scroll events fire) and the result is true; the
// current record itself is never tested. False for a missing field or a closed data set.
bool FindInDataSet(qv::data::Field *field, const QString &text, int direction, int matchKind, bool caseSensitive);
