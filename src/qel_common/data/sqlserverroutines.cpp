/*
 * Builds SQL Server's T-SQL as lists of lines and runs them through the base class's execute, open
 * and scratch queries. The static builders only produce text, while the overriding methods run it
 * in a fixed order: the version is read to decide whether OLE automation is switched on, folders
 * are made before a file is written, and a value is emptied before chunks are appended to it.
 * scriptTable reads four catalogue sources in turn and joins their statements into one script
 * separated by GO lines.
 */
#include "qel_common/data/sqlserverroutines.h"

#include "platform/core/variant.h"
#include "platform/data/connection/dataerror.h"
#include "platform/data/datasets/query.h"
#include "platform/data/datasets/recordset.h"

using namespace qv::data;

namespace {

// Follows every statement that scriptTable writes: a GO line between CRLF breaks, so the script
// reads as separate batches.
const QString MsGo = QStringLiteral("\r\nGO\r\n\r\n");

// A plain part begins with a letter, "_", "#" or "@" and goes on with letters, digits, "_", "#",
// "@" or "$"; QChar's letter test also accepts non-ASCII letters. An empty part is not plain and
// so becomes "[]".
bool isPlainMsName(QStringView part)
{
    if (part.isEmpty())
        return false;
    const QChar first = part.front();
    if (!(first.isLetter() || first == u'_' || first == u'#' || first == u'@'))
        return false;
    for (const QChar c : part) {
        if (!(c.isLetterOrNumber() || c == u'_' || c == u'#' || c == u'@' || c == u'$'))
            return false;
    }
    return true;
}

// "set @x = " followed by the path as a literal, or by "(" query ")" for a query path.
QString pathAssignment(const QString &assignment, const QString &path, bool queryPathAllowed)
{
    // E.g. C:\data\f.bin gives set @x = 'C:\data\f.bin'; with queries allowed, select p from t
    // gives set @x = (select p from t), which the server evaluates.
    if (ServerRoutines::isQueryPath(path, queryPathAllowed))
        return assignment + u'(' + path + u')';
    return assignment + SqlServerRoutines::literal(path);
}

QString text(const Recordset &rs, int row, QStringView column)
{
    // A column the recordset lacks reads like a null cell, as an empty string, so toInt on it
    // gives 0 and optional catalogue columns need no separate check.
    const int col = rs.columnIndex(column);
    if (col < 0)
        return QString();
    const QVariant v = rs.valueAt(row, col);
    return qv::isNullOrEmpty(v) ? QString() : v.toString();
}

// The numbered columns cKeyCol1, cKeyCol2, ... of a row, each bracketed, while they exist and are not
// null.
QString columnList(const Recordset &rs, int row, const QString &prefix)
{
    QStringList columns;
    // There is no upper bound; e.g. cKeyCol1 'id', cKeyCol2 'code' and a null cKeyCol3 give "[id],
    // [code]".
    for (int k = 1;; ++k) {
        const int col = rs.columnIndex(prefix + QString::number(k));
        if (col < 0 || rs.store().isNull(rs.rowAt(row), col))
            break;
        columns.append(SqlServerRoutines::bracket(rs.valueAt(row, col).toString()));
    }
    return columns.join(QStringLiteral(", "));
}

} // namespace

QString SqlServerRoutines::bracket(const QString &name)
{
    // E.g. a]b becomes [a]]b], so the name cannot close the brackets early.
    return u'[' + QString(name).replace(u']', QStringLiteral("]]")) + u']';
}

QString SqlServerRoutines::literal(const QString &text)
{
    return u'\'' + QString(text).replace(u'\'', QStringLiteral("''")) + u'\'';
}

// Splits on dots outside brackets only; "[" opens a bracket just at the start of a part, and "]]"
// inside one stays in the part as an escaped bracket. E.g. dbo.[Order.Lines] gives the parts dbo
// and [Order.Lines], both kept, and sales.My Table gives sales.[My Table].
QString SqlServerRoutines::quoteName(const QString &name)
{
    QStringList parts;
    QString part;
    bool inBrackets = false;
    for (qsizetype i = 0; i < name.size(); ++i) {
        const QChar c = name.at(i);
        if (inBrackets) {
            part += c;
            if (c == u']') {
                if (i + 1 < name.size() && name.at(i + 1) == u']')
                    part += name.at(++i);
                else
                    inBrackets = false;
            }
        } else if (c == u'[' && part.isEmpty()) {
            part += c;
            inBrackets = true;
        } else if (c == u'.') {
            parts.append(part);
            part.clear();
        } else {
            part += c;
        }
    }
    parts.append(part);
    for (QString &p : parts) {
        // A part the caller already bracketed is kept as it is, so its doubled brackets are not
        // doubled again.
        const bool bracketed = p.size() >= 2 && p.startsWith(u'[') && p.endsWith(u']');
        if (!bracketed && !isPlainMsName(p))
            p = bracket(p);
    }
    return parts.join(u'.');
}

QString SqlServerRoutines::createBlobTableSql(const QString &hashName, const QString &column) const
{
    return QStringLiteral("create table ") + quoteName(hashName) + QStringLiteral(" (") + quoteName(column) + QStringLiteral(" image)");
}

QString SqlServerRoutines::dropTableSql(const QString &hashName) const
{
    return QStringLiteral("drop table ") + quoteName(hashName);
}

void SqlServerRoutines::rollbackOpenTransaction()
{
    // Rolls back only when a transaction is open, so with none open it does nothing.
    execute({QStringLiteral("if @@trancount > 0 rollback tran")});
}

QStringList SqlServerRoutines::versionQuery()
{
    // Takes ProductVersion up to its first dot as an int; e.g. 15.0.x gives 15.
    return {QStringLiteral("declare @v varchar(20)"),
            QStringLiteral("set @v = CONVERT(nvarchar(20), SERVERPROPERTY('ProductVersion'))"),
            QStringLiteral("select  convert(int, substring(@v, 1, charindex('.', @v)-1))")};
}

int SqlServerRoutines::serverMajorVersion()
{
    auto q = scratch(versionQuery(), true);
    q->open();
    return q->field(0)->asInteger();
}

void SqlServerRoutines::enableOleAutomation()
{
    // Ole Automation Procedures is an advanced option, so advanced options are shown first; each
    // RECONFIGURE puts the preceding change in effect.
    execute({QStringLiteral("sp_configure 'show advanced options', 1")});
    execute({QStringLiteral("RECONFIGURE")});
    execute({QStringLiteral("sp_configure 'Ole Automation Procedures', 1")});
    execute({QStringLiteral("RECONFIGURE")});
}

QStringList SqlServerRoutines::createFolderScript(const QString &path, bool queryPathAllowed)
{
    // Skips the first backslash (after a drive such as C:) and creates the folder up to each later
    // backslash, leaving the last part as the file name: C:\a\b\f.txt creates C:\a, then C:\a\b. A
    // path without a backslash ends the batch before any object is made.
    return {QStringLiteral("set nocount on"),
            QStringLiteral("DECLARE @folder VARCHAR(500), @folder1 VARCHAR(500), @fi INT, @f INT, @r INT, @o INT"),
            pathAssignment(QStringLiteral("set @folder = "), path, queryPathAllowed),
            QStringLiteral("SET @fi = CHARINDEX('\\', @folder)"),
            QStringLiteral("IF @fi = 0 RETURN"),
            QStringLiteral("SET @fi = CHARINDEX('\\', @folder, @fi+1)"),
            QStringLiteral("EXEC sp_OACreate 'Scripting.FileSystemObject', @f OUT"),
            QStringLiteral("WHILE @fi > 0 BEGIN"),
            QStringLiteral("\tSET @folder1 = LEFT(@folder, @fi-1)"),
            QStringLiteral("\tEXEC sp_OAMethod @f, 'CreateFolder', @o out, @folder1"),
            QStringLiteral("\tEXEC sp_OADestroy @o"),
            QStringLiteral("\tSET @fi = CHARINDEX('\\', @folder, @fi+1)"),
            QStringLiteral("END"),
            QStringLiteral("EXEC sp_OADestroy @f")};
}

void SqlServerRoutines::createServerFolder(const QString &path, bool queryPathAllowed)
{
    // An empty path sends nothing to the server.
    if (path.isEmpty())
        return;
    // Only servers whose major version is above 8 get the configuration step before the script's
    // sp_OA calls.
    if (serverMajorVersion() > 8)
        enableOleAutomation();
    execute(createFolderScript(path, queryPathAllowed));
}

QStringList SqlServerRoutines::clearBlobScript(const QString &table, const QString &column, const QString &condition)
{
    // The value is set to 0x, an empty binary rather than null, so the chunks append to an
    // existing value from offset 0; condition continues the update as its where clause, before the
    // else that inserts into an empty table.
    const QString t = quoteName(table);
    const QString c = quoteName(column);
    QStringList lines{QStringLiteral("set nocount on"),
                      QStringLiteral("if exists(select 1 from ") + t + QStringLiteral(") update ") + t + QStringLiteral(" set ") +
                          c + QStringLiteral(" = 0x")};
    if (!condition.isEmpty())
        lines.append(QStringLiteral("where ") + condition);
    lines.append(QStringLiteral("else insert ") + t + QStringLiteral(" (") + c + QStringLiteral(") values (0x)"));
    return lines;
}

QStringList SqlServerRoutines::appendChunkScript(const QString &table, const QString &column, const QString &condition)
{
    // Each run takes the text pointer of the value that condition picks and inserts :buffer at
    // offset :pos, deleting 0 bytes, so chunks at rising offsets append.
    const QString t = quoteName(table);
    const QString c = quoteName(column);
    QStringList lines{QStringLiteral("declare @ptr binary(16)"),
                      QStringLiteral("select @ptr=textptr(") + c + QStringLiteral(") from ") + t};
    if (!condition.isEmpty())
        lines.append(QStringLiteral("where ") + condition);
    lines.append(QStringLiteral("updatetext ") + t + u'.' + c + QStringLiteral(" @ptr :pos 0 :buffer"));
    return lines;
}

ServerRoutines::ChunkWriter SqlServerRoutines::beginUpload(const QString &table, const QString &column,
                                                           const QString &condition)
{
    // The value must be emptied first, since updatetext inserts at pos and keeps what is already
    // there.
    execute(clearBlobScript(table, column, condition));
    // One query serves all chunks; it is held in a shared_ptr so that the returned writer, a
    // copyable std::function, can own it, and only the parameter values change between calls.
    std::shared_ptr<Query> q = scratch(appendChunkScript(table, column, condition), true);
    // The types are fixed once, before any value, so pos binds as an integer and buffer as binary.
    q->parameters().paramByName(u"pos")->setDataType(FieldType::Integer);
    q->parameters().paramByName(u"buffer")->setDataType(FieldType::Blob);
    return [q](qint64 position, const QByteArray &chunk) {
        q->parameters().paramByName(u"pos")->setValue(static_cast<int>(position));
        q->parameters().paramByName(u"buffer")->setValue(chunk);
        q->execSql();
    };
}

QStringList SqlServerRoutines::saveBlobScript(const QString &table, const QString &column, const QString &condition,
                                              const QString &destPath, bool queryPathAllowed)
{
    const QString t = quoteName(table);
    const QString c = quoteName(column);
    // Reads the value 8000 bytes at a time with readtext, run through sp_executesql inside an
    // insert so that its result lands in #tmp_file_transfer_store, then goes through @str into an
    // ADODB.Stream that is saved to destPath at the end. E.g. a 20000-byte value is read as 8000,
    // 8000 and 4000 bytes once @s - @c drops below 8000.
    QStringList lines{
        QStringLiteral("set nocount on"),
        QStringLiteral("create table #tmp_file_transfer_store (body image)"),
        QStringLiteral("declare @f nvarchar(4000), @Stream int, @str varbinary(8000), @s int, @c int, @ptr binary(16), @i int"),
        QStringLiteral("select @ptr = textptr(") + c + QStringLiteral("), @s = datalength(") + c + QStringLiteral(") from ") + t};
    // condition ends the select that takes the pointer and length, so it must pick the row to
    // save.
    if (!condition.isEmpty())
        lines.append(QStringLiteral("where ") + condition);
    // The readtext statement is itself a text here: the names inside it are quoted, then the whole.
    const QString readText = QStringLiteral("readtext ") + t + u'.' + c + QStringLiteral(" @ptr @c @i");
    lines << QStringLiteral("EXEC sp_OACreate 'ADODB.Stream', @Stream OUT")
          << QStringLiteral("EXEC sp_OASetProperty @Stream, 'Type', 1")
          << QStringLiteral("EXEC sp_OAMethod @Stream, 'Open'")
          << QStringLiteral("set @c = 0 set @i = 8000 set @f = ") + literal(readText)
          << QStringLiteral("while @s > @c begin")
          << QStringLiteral("if @s - @c < 8000 set @i = @s-@c")
          << QStringLiteral("truncate table #tmp_file_transfer_store")
          << QStringLiteral("insert #tmp_file_transfer_store (body)")
          << QStringLiteral("exec sp_executesql @f, N'@ptr binary(16), @c int, @i int', @ptr, @c, @i")
          << QStringLiteral("select @str = body from #tmp_file_transfer_store")
          << QStringLiteral("EXEC sp_OAMethod @Stream, 'Write', null, @str")
          << QStringLiteral("set @c = @c+@i")
          << QStringLiteral("end")
          << QStringLiteral("declare @destpath varchar(250)")
          << pathAssignment(QStringLiteral("set @destpath = "), destPath, queryPathAllowed)
          << QStringLiteral("EXEC sp_OAMethod @Stream, 'SaveToFile', null, @destpath, 2")
          << QStringLiteral("EXEC sp_OADestroy @Stream")
          << QStringLiteral("drop table #tmp_file_transfer_store");
    return lines;
}

void SqlServerRoutines::saveBlobToServerFile(const QString &table, const QString &column, const QString &condition,
                                             const QString &destPath, bool queryPathAllowed)
{
    // The folders must exist before SaveToFile writes the file; createServerFolder makes its own
    // version check as well.
    if (serverMajorVersion() > 8)
        enableOleAutomation();
    createServerFolder(destPath, queryPathAllowed);
    execute(saveBlobScript(table, column, condition, destPath, queryPathAllowed));
}

QString SqlServerRoutines::procedureText(const QString &name, bool toAlter)
{
    QString object = name;
    // A numbered name such as name;2 is cut at the semicolon before it goes to sp_helptext.
    const qsizetype semi = object.indexOf(u';');
    if (semi >= 0)
        object.truncate(semi);
    // sp_helptext returns the source as rows of one text column; they are joined with no
    // separator.
    const Recordset rs = open({QStringLiteral("exec sp_helptext ") + literal(object)});
    QString result;
    bool started = false;
    for (int row = 0; row < rs.count(); ++row) {
        QString line = qv::isNullOrEmpty(rs.valueAt(row, 0)) ? QString() : rs.valueAt(row, 0).toString();
        // Leading rows holding only characters up to code 32 are skipped; on the first other row
        // the first CREATE, in any case, becomes ALTER when toAlter, and the row's leading blanks
        // are removed. Later rows are appended unchanged.
        if (!started) {
            qsizetype first = 0;
            while (first < line.size() && line.at(first).unicode() <= 32)
                ++first;
            if (first == line.size())
                continue;
            started = true;
            if (toAlter) {
                const qsizetype create = line.indexOf(QLatin1String("CREATE "), 0, Qt::CaseInsensitive);
                if (create >= 0)
                    line.replace(create, 7, QStringLiteral("ALTER "));
            }
            first = 0;
            while (first < line.size() && line.at(first).unicode() <= 32)
                ++first;
            line.remove(0, first);
        }
        result += line;
    }
    return result;
}

QStringList SqlServerRoutines::indexQuery(const QString &tableName)
{
    // indid 1 to 254 leaves out the heap row 0 and the text/image row 255; statistics,
    // hypothetical indexes and indexes named like a constraint of the table are left out too,
    // since the constraints are scripted on their own.
    return {QStringLiteral("select I.indid, I.name, I.status, I.keycnt from sysindexes I"),
            QStringLiteral("where I.id = object_id(") + literal(tableName) + QStringLiteral(") and I.indid > 0 and I.indid < 255"),
            QStringLiteral("and INDEXPROPERTY(I.id, I.name, N'IsStatistics') = 0 and INDEXPROPERTY(I.id, I.name, N'IsHypothetical') = 0"),
            QStringLiteral("and I.name not in (select O.name from sysobjects O where O.parent_obj = I.id and "
                           "OBJECTPROPERTY(O.id, N'isConstraint') = 1)")};
}

void SqlServerRoutines::scriptTable(const QString &tableName, bool raiseErrors, bool withCreate, bool withConstraints,
                                    bool withIndexes, QString &script, QString *foreignKeys)
{
    // Assembles the CREATE TABLE, the default constraints, the primary key, unique and check
    // constraints and the indexes, in that order, each followed by MsGo, while foreign keys
    // collect apart in keys.
    const QString table = quoteName(tableName);
    QString keys;
    script = QStringLiteral("CREATE TABLE ") + table + QStringLiteral(" (");
    // Runs on every return, the early ones too, so foreignKeys gets the foreign keys gathered so
    // far.
    auto finish = [&] {
        if (foreignKeys)
            *foreignKeys = keys;
    };
    // A catalogue query that fails ends the script where it stands, unless errors are to be raised.
    auto catalogue = [&](const QStringList &lines, Recordset &rs) {
        try {
            rs = open(lines);
            return true;
        } catch (const qv::Exception &) {
            // When rethrown, foreignKeys is not written.
            if (raiseErrors)
                throw;
            return false;
        }
    };

    Recordset columns;
    // The catalogue procedures take the name as text, so here it is a literal while table holds
    // the quoted name.
    if (!catalogue({QStringLiteral("exec sp_MShelpcolumns ") + literal(tableName) + QStringLiteral(", @orderby = 'id'")},
                   columns)) {
        finish();
        return;
    }
    QString defaults;
    for (int row = 0; row < columns.count(); ++row) {
        const QString name = text(columns, row, u"col_name");
        script += QStringLiteral("\r\n\t") + bracket(name) + u'\t' + text(columns, row, u"col_typename");
        // col_flags picks the suffix: a length, a precision and scale, or an identity seed and
        // increment when both are present; any other value adds nothing. E.g. flags 2 with
        // precision 10 and scale 2 add (10,2).
        switch (text(columns, row, u"col_flags").toInt()) {
        case 1:
            script += u'(' + text(columns, row, u"col_len") + u')';
            break;
        case 2:
            script += u'(' + text(columns, row, u"col_prec") + u',' + text(columns, row, u"col_scale") + u')';
            break;
        case 4: {
            const QString seed = text(columns, row, u"col_seed");
            const QString increment = text(columns, row, u"col_increment");
            if (!seed.isEmpty() && !increment.isEmpty())
                script += QStringLiteral(" IDENTITY (") + seed + u',' + increment + u')';
            break;
        }
        default:
            break;
        }
        const int nullCol = columns.columnIndex(u"col_null");
        if (nullCol >= 0 && !columns.valueAt(row, nullCol).toBool())
            script += QStringLiteral(" NOT");
        script += QStringLiteral(" NULL,");
        const QString defaultName = text(columns, row, u"col_dridefname");
        if (withConstraints && !defaultName.isEmpty()) {
            defaults += QStringLiteral("ALTER TABLE ") + table + QStringLiteral(" ADD CONSTRAINT ") + bracket(defaultName) +
                        QStringLiteral(" DEFAULT ") + text(columns, row, u"text") + QStringLiteral(" FOR ") + bracket(name) + MsGo;
        }
    }
    if (withCreate) {
        // Each column line ended with a comma, and the last one is dropped; without withCreate the
        // column list is discarded, but the defaults gathered above are kept.
        if (script.endsWith(u','))
            script.chop(1);
        script += QStringLiteral("\r\n)") + MsGo;
    } else {
        script.clear();
    }
    script += defaults;

    if (withConstraints) {
        Recordset rs;
        if (!catalogue({QStringLiteral("exec sp_MStablekeys ") + literal(tableName) + QStringLiteral(", null, 14")}, rs)) {
            finish();
            return;
        }
        for (int row = 0; row < rs.count(); ++row) {
            QString statement = QStringLiteral("ALTER TABLE ") + table + QStringLiteral(" ADD CONSTRAINT ") +
                                bracket(text(rs, row, u"cName"));
            // cType 1 gives PRIMARY KEY, 2 gives UNIQUE and any other value gives FOREIGN KEY;
            // only 3 adds REFERENCES and the cascade clauses, and only 3 goes to keys, so foreign
            // keys leave only through foreignKeys and are dropped when it is null.
            const int type = text(rs, row, u"cType").toInt();
            statement += type == 1 ? QStringLiteral(" PRIMARY KEY") : type == 2 ? QStringLiteral(" UNIQUE") : QStringLiteral(" FOREIGN KEY");
            statement += QStringLiteral(" (") + columnList(rs, row, QStringLiteral("cKeyCol")) + u')';
            if (type == 3) {
                statement += QStringLiteral(" REFERENCES ") + quoteName(text(rs, row, u"cRefTable")) + QStringLiteral(" (") +
                             columnList(rs, row, QStringLiteral("cRefCol")) + u')';
                if (text(rs, row, u"cDeleteCascade").toInt() == 1)
                    statement += QStringLiteral(" ON DELETE CASCADE");
                if (text(rs, row, u"cUpdateCascade").toInt() == 1)
                    statement += QStringLiteral(" ON UPDATE CASCADE");
            }
            statement += MsGo;
            if (type == 3)
                keys += statement;
            else
                script += statement;
        }
        // In each check row the first column is the constraint's name and the second its condition
        // text.
        if (!catalogue({QStringLiteral("exec sp_MStablechecks N") + literal(tableName)}, rs)) {
            finish();
            return;
        }
        for (int row = 0; row < rs.count(); ++row) {
            script += QStringLiteral("ALTER TABLE ") + table + QStringLiteral(" ADD CONSTRAINT ") +
                      bracket(rs.valueAt(row, 0).toString()) + QStringLiteral(" CHECK ") + rs.valueAt(row, 1).toString() + MsGo;
        }
    }

    if (withIndexes) {
        Recordset rs;
        if (!catalogue(indexQuery(tableName), rs)) {
            finish();
            return;
        }
        for (int row = 0; row < rs.count(); ++row) {
            const QString indid = text(rs, row, u"indid");
            script += text(rs, row, u"status").toInt() == 2 ? QStringLiteral("CREATE UNIQUE INDEX ") : QStringLiteral("CREATE INDEX ");
            script += quoteName(text(rs, row, u"name")) + QStringLiteral(" ON ") + table + QStringLiteral(" (");
            // index_col is read one position per query, up to 16 columns, stopping at the first
            // null; the trailing ", " is then chopped.
            for (int k = 1; k <= 16; ++k) {
                const Recordset col = open({QStringLiteral("select index_col(") + literal(tableName) + QStringLiteral(", ") + indid +
                                            QStringLiteral(", ") + QString::number(k) + u')'});
                if (col.count() == 0 || qv::isNullOrEmpty(col.valueAt(0, 0)))
                    break;
                script += bracket(col.valueAt(0, 0).toString()) + QStringLiteral(", ");
            }
            if (script.endsWith(QLatin1String(", ")))
                script.chop(2);
            script += u')' + MsGo;
        }
    }
    finish();
}
