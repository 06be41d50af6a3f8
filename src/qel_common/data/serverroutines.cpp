/*
 * Shared base of the server routines: create picks the implementation by server kind, and scratch
 * builds the helper queries on the one connection that execute and open run. The file copy is
 * built from the subclass's steps. copyFileToServer makes a temporary transfer table, and
 * uploadFileToBlob streams the local file into it chunk by chunk through the writer that
 * beginUpload returns. saveBlobToServerFile then writes the value out on the server, and the table
 * is dropped whether the copy succeeds or fails.
 */
#include "qel_common/data/serverroutines.h"

#include "platform/data/connection/connection.h"
#include "platform/data/connection/dataerror.h"
#include "platform/data/datasets/query.h"
#include "qel_common/data/adoutils.h"
#include "qel_common/data/postgresroutines.h"
#include "qel_common/data/sqlserverroutines.h"

#include <QFile>
#include <QFileInfo>
#include <QCoreApplication>

using namespace qv::data;

namespace {

// The table and column that carry a file during copyFileToServer; the leading # marks the table as
// temporary in the subclasses' name handling.
const QString TransferTable = QStringLiteral("#file");
const QString TransferColumn = QStringLiteral("body");

} // namespace

ServerRoutines::ServerRoutines(Connection &connection) : m_connection(connection) {}

ServerRoutines::~ServerRoutines() = default;

std::unique_ptr<ServerRoutines> ServerRoutines::create(Connection &connection)
{
    connection.ensureOpen();
    if (connection.serverKind() == ServerKind::SqlServer)
        return std::make_unique<SqlServerRoutines>(connection);
    return std::make_unique<PostgresRoutines>(connection);
}

bool ServerRoutines::isQueryPath(const QString &path, bool queryPathAllowed)
{
    // A text test only, ignoring case: SELECT '/tmp/a' is a query path when allowed, while
    // /tmp/select x never is.
    return queryPathAllowed && path.toLower().startsWith(QLatin1String("select "));
}

std::unique_ptr<Query> ServerRoutines::scratch(const QStringList &lines, bool paramCheck) const
{
    auto q = CreateHelperQuery(&m_connection, true);
    q->setParamCheck(paramCheck);
    q->setSql(lines);
    return q;
}

void ServerRoutines::execute(const QStringList &lines) const
{
    scratch(lines)->execSql();
}

Recordset ServerRoutines::open(const QStringList &lines) const
{
    auto q = scratch(lines);
    q->open();
    return q->recordset();
}

void ServerRoutines::uploadFileToBlob(const QString &table, const QString &column, const QString &condition,
                                      const Progress &progress, const QString &fileName)
{
    // A missing file is an error: emptying the value and writing nothing would pass for a copy.
    QFile file(fileName);
    if (!QFileInfo(fileName).isFile())
        throw DataError(qv::formatMessage(QCoreApplication::translate("serverroutines", "Файл не найден: %s"), {fileName}));
    if (!file.open(QIODevice::ReadOnly))
        throw DataError(qv::formatMessage(QCoreApplication::translate("serverroutines", "Не удалось открыть файл %s: %s"), {fileName, file.errorString()}));
    const ChunkWriter write = beginUpload(table, column, condition);
    const qint64 size = file.size();
    // Progress gets (total, done): first (size, 0), then the position reached after each chunk,
    // and (size, size) at the end; an empty file writes no chunk, but beginUpload has already
    // emptied its value.
    if (progress)
        progress(size, 0);
    while (file.pos() < size) {
        const qint64 position = file.pos();
        const QByteArray chunk = file.read(UploadChunkSize);
        // An empty read before the end counts as a read error, which also keeps the loop from
        // spinning forever.
        if (chunk.isEmpty())
            throw DataError(qv::formatMessage(QCoreApplication::translate("serverroutines", "Не удалось прочитать файл %s: %s"), {fileName, file.errorString()}));
        write(position, chunk);
        if (progress)
            progress(size, file.pos());
    }
    if (progress)
        progress(size, size);
}

void ServerRoutines::copyFileToServer(const QString &fileName, const QString &serverPath, const Progress &progress)
{
    if (!QFileInfo(fileName).isFile())
        throw DataError(qv::formatMessage(QCoreApplication::translate("serverroutines", "Файл не найден: %s"), {fileName}));
    // Created before the try, so a failure here leaves no table to drop.
    execute({createBlobTableSql(TransferTable, TransferColumn)});
    try {
        uploadFileToBlob(TransferTable, TransferColumn, QString(), progress, fileName);
        saveBlobToServerFile(TransferTable, TransferColumn, QString(), serverPath, true);
    } catch (...) {
        // The table must not outlive a failed copy: the next copy on this connection creates it again.
        try {
            // The drop is tried only while the connection is still up.
            if (m_connection.connected())
                execute({dropTableSql(TransferTable)});
        } catch (const qv::Exception &) {
            // The first failure tells what went wrong.
        }
        throw;
    }
    execute({dropTableSql(TransferTable)});
}
