/*
 * Implements the connection-string builders, the scratch query, the forwarding of server routines,
 * the splitting of scripts into batches and the search in a data set's column. Both connection
 * strings are a provider prefix followed by the catalogue-and-login tail from loginPart, with
 * every value passed through ConnectionString::quoteValue. Each server routine goes through
 * routines(), which refuses a null connection and creates a ServerRoutines for that connection;
 * the object lives only until the forwarding statement ends. SplitScriptAtGo asks
 * SqlText::findBatchSeparator for each next separator in the trimmed remainder. FindInDataSet
 * reads display texts row by row through withDisplayRow and then moves by the offset it found.
 */
#include "qel_common/data/adoutils.h"

#include "platform/data/connection/connection.h"
#include "platform/data/connection/sqltext.h"
#include "platform/data/connection/connectionstring.h"
#include "platform/data/connection/dataerror.h"
#include "platform/data/datasets/dataset.h"
#include "platform/data/datasets/field.h"
#include "platform/data/datasets/query.h"
#include "platform/data/datasets/sqldataset.h"
#include <QCoreApplication>

using namespace qv::data;

namespace {

// The tail that both connection strings share. An Initial Catalog appears only for a non-empty
// database. It is followed by either SSPI or the user and password, and with integrated the user
// and password are ignored. For example, database "Sales" with integrated true gives ";Initial
// Catalog=Sales;Integrated Security=SSPI".
QString loginPart(const QString &database, const QString &user, const QString &password, bool integrated)
{
    QString out;
    if (!database.isEmpty())
        out += QStringLiteral(";Initial Catalog=") + ConnectionString::quoteValue(database);
    if (integrated)
        out += QStringLiteral(";Integrated Security=SSPI");
    else
        out += QStringLiteral(";User ID=") + ConnectionString::quoteValue(user) + QStringLiteral(";Password=") +
               ConnectionString::quoteValue(password);
    return out;
}

std::unique_ptr<ServerRoutines> routines(Connection *connection)
{
    // Every routine forwarder reaches the server through here, so a null connection raises a
    // translated DataError instead of being dereferenced.
    if (!connection)
        throw DataError(QCoreApplication::translate("adoutils", "Не задано соединение с базой данных"));
    return ServerRoutines::create(*connection);
}

// ---- SplitScriptAtGo ----

bool isBlank(QChar c)
{
    // Any code unit up to 32 counts as blank: the space, tab, CR, LF and every other control
    // character. The non-breaking space and other Unicode spaces are not blank.
    return c.unicode() <= 32;
}

bool hasContent(const QString &text)
{
    for (const QChar c : text) {
        if (!isBlank(c))
            return true;
    }
    return false;
}

// Unlike QString::trimmed, this trims by isBlank, so control characters are removed and U+00A0 is
// kept.
QString trimBlanks(const QString &text)
{
    qsizetype start = 0, end = text.size();
    while (start < end && isBlank(text.at(start)))
        ++start;
    while (end > start && isBlank(text.at(end - 1)))
        --end;
    return text.mid(start, end - start);
}

// ---- FindInDataSet ----

bool textMatches(const QString &shown, const QString &wanted, int matchKind)
{
    // Any matchKind outside 0 to 2 matches nothing, so such a search never finds a record.
    switch (matchKind) {
    case 0:
        return shown.startsWith(wanted);
    case 1:
        return shown == wanted;
    case 2:
        return shown.contains(wanted);
    default:
        return false;
    }
}

} // namespace

QString BuildConnectionString(const QString &server, const QString &database, const QString &user,
                              const QString &password, bool integrated)
{
    return QStringLiteral("Provider=SQLOLEDB;Persist Security Info=False;Data Source=") + ConnectionString::quoteValue(server) +
           loginPart(database, user, password, integrated);
}

QString BuildRemoteConnectionString(const QString &server, const QString &database, const QString &user,
                                    const QString &password, bool integrated, const QString &httpServer)
{
    // The HTTP server comes first as the remote server, and the SQL Server part after it is the
    // same as in BuildConnectionString.
    return QStringLiteral("Provider=MS REMOTE;Remote Server=") + ConnectionString::quoteValue(httpServer) +
           QStringLiteral(";Remote Provider=SQLOLEDB;Persist Security Info=False;Data Source=") +
           ConnectionString::quoteValue(server) + loginPart(database, user, password, integrated);
}

std::unique_ptr<Query> CreateHelperQuery(Connection *connection, bool readOnly)
{
    // The query is created without a QObject parent, so the returned unique_ptr alone decides its
    // lifetime.
    auto q = std::make_unique<Query>();
    q->setConnection(connection);
    q->setReadOnly(readOnly);
    return q;
}

void RollbackOpenTransaction(Connection *connection)
{
    routines(connection)->rollbackOpenTransaction();
}

int GetServerMajorVersion(Connection *connection)
{
    return routines(connection)->serverMajorVersion();
}

void EnableOleAutomation(Connection *connection)
{
    routines(connection)->enableOleAutomation();
}

void CreateServerFolder(Connection *connection, const QString &path, bool queryPathAllowed)
{
    routines(connection)->createServerFolder(path, queryPathAllowed);
}

void UploadFileToBlob(const QString &table, const QString &column, const QString &condition,
                      const ServerRoutines::Progress &progress, Connection *connection, const QString &fileName)
{
    routines(connection)->uploadFileToBlob(table, column, condition, progress, fileName);
}

void SaveBlobToServerFile(const QString &table, const QString &column, const QString &condition, Connection *connection,
                          const QString &destPath, bool queryPathAllowed)
{
    routines(connection)->saveBlobToServerFile(table, column, condition, destPath, queryPathAllowed);
}

void CopyFileToServer(const QString &fileName, const QString &serverPath, Connection *connection,
                      const ServerRoutines::Progress &progress)
{
    routines(connection)->copyFileToServer(fileName, serverPath, progress);
}

QString GetProcedureText(Connection *connection, const QString &name, bool toAlter)
{
    return routines(connection)->procedureText(name, toAlter);
}

void ScriptTable(Connection *connection, const QString &tableName, bool raiseErrors, bool withCreate,
                 bool withConstraints, bool withIndexes, QString &script)
{
    // A null foreign-key target is what sets this apart from ScriptTableWithForeignKeys, which
    // passes its own string.
    routines(connection)->scriptTable(tableName, raiseErrors, withCreate, withConstraints, withIndexes, script, nullptr);
}

void ScriptTableWithForeignKeys(Connection *connection, const QString &tableName, bool raiseErrors, bool withCreate,
                                bool withConstraints, bool withIndexes, QString &script, QString &foreignKeys)
{
    routines(connection)->scriptTable(tableName, raiseErrors, withCreate, withConstraints, withIndexes, script, &foreignKeys);
}

QStringList SplitScriptAtGo(const QString &script)
{
    QStringList batches;
    QString rest = trimBlanks(script);
    // The loop ends on an empty or all-blank remainder, or on one that is only the word "go" in
    // any case; such a remainder yields no batch.
    while (hasContent(rest) && rest.toLower() != QLatin1String("go")) {
        QString batch;
        const qsizetype at = SqlText::findBatchSeparator(rest);
        // When no separator is found, the whole remainder becomes the last batch.
        if (at < 0) {
            batch = rest;
            rest.clear();
        } else {
            batch = rest.left(at);
            // This skips the two letters of the separator at index at and trims again. For
            // example, with rest "select 1\ngo\nselect 2" and at 9, the batch is "select 1\n" and
            // rest becomes "select 2".
            rest = trimBlanks(rest.mid(at + 2));
        }
        // A batch of blanks only, such as the text between two consecutive go lines, is dropped.
        if (hasContent(batch))
            batches.append(batch);
    }
    return batches;
}

bool FindInDataSet(Field *field, const QString &text, int direction, int matchKind, bool caseSensitive)
{
    if (!field)
        return false;
    DataSet *ds = field->dataSet();
    if (!ds || !ds->active() || !qobject_cast<SqlDataSet *>(ds))
        return false;
    // The wanted text is uppercased once here, and each shown text is uppercased in matches, so
    // the comparison ignores case.
    const QString wanted = caseSensitive ? text : text.toUpper();
    const bool numeric = isNumericType(field->dataType());
    const int count = ds->recordCount();
    // While a record is being inserted it has a displayed row of its own, which is not searched.
    const bool inserting = ds->state() == DataSetState::Insert;
    const int insertRow = inserting ? ds->displayRow() : -1;
    auto matches = [&](int index) {
        // This maps a record index to its display row, skipping the row of the record being
        // inserted. With insertRow 3, index 2 stays row 2 and index 3 reads row 4.
        const int row = inserting && index >= insertRow ? index + 1 : index;
        QString shown = ds->withDisplayRow(row, [field] { return field->displayText(); });
        // Numeric display texts may hold non-breaking spaces. They become ordinary spaces, so a
        // typed "1 000" can match.
        if (numeric)
            shown.replace(QChar(0xA0), u' ');
        if (!caseSensitive)
            shown = shown.toUpper();
        return textMatches(shown, wanted, matchKind);
    };
    // current is the zero-based index of the current record. Without a record number it sits just
    // past the end for a backward search and just before the start for a forward one, so every
    // record is tested. For example, recNo 5 gives current 4, and direction 0 then tests 5 up to
    // count-1.
    const int current = ds->recNo() >= 1 ? ds->recNo() - 1 : (direction == 1 ? count : -1);
    int found = -1;
    if (direction == 1) {
        for (int i = current - 1; i >= 0 && found < 0; --i) {
            if (matches(i))
                found = i;
        }
    } else {
        for (int i = current + 1; i < count && found < 0; ++i) {
            if (matches(i))
                found = i;
        }
        // The wrap-around runs only for direction 2 and stops before current, which is why the
        // current record itself is never tested.
        for (int i = 0; direction == 2 && found < 0 && i < current; ++i) {
            if (matches(i))
                found = i;
        }
    }
    if (found < 0)
        return false;
    // The move is relative to the current record. For example, found 1 with current 4 calls
    // moveBy(-3).
    ds->moveBy(found - current);
    return true;
}
