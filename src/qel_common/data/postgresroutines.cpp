/*
 * Builds the PostgreSQL side of the server routines out of catalogue queries and plain SQL. Name
 * helpers turn user-written names into text fit for statements. The file copy runs in two steps:
 * beginUpload empties or inserts the value and returns a writer that appends each chunk through
 * one bound bytea parameter, and saveBlobToServerFile turns that value into a large object, has
 * the server export it to the path, then unlinks it. procedureText reads object sources from the
 * catalogue. scriptTable builds a table script from several catalogue queries keyed by the table's
 * oid. Every statement goes through the base class's scratch, open and execute helpers on the one
 * connection.
 */
#include "qel_common/data/postgresroutines.h"

#include "platform/core/variant.h"
#include "platform/data/connection/connection.h"
#include "platform/data/connection/dataerror.h"
#include "platform/data/drivers/postgresdialect.h"
#include "platform/data/datasets/query.h"
#include "platform/data/datasets/recordset.h"
#include "platform/data/drivers/temporarytables.h"
#include <QCoreApplication>

using namespace qv::data;

namespace {

// The script's batch separator: each generated statement is followed by a line holding only GO and
// then an empty line.
const QString PgGo = QStringLiteral("\r\nGO\r\n\r\n");

// True when the name can stand unquoted: it starts with a letter or underscore and holds only
// letters, digits, underscores and dollar signs, so order_2 stays as written while 2nd or my table
// get quoted; an empty name is never plain.
bool isPlainPgName(QStringView name)
{
    if (name.isEmpty() || !(name.front().isLetter() || name.front() == u'_'))
        return false;
    for (const QChar c : name) {
        if (!(c.isLetterOrNumber() || c == u'_' || c == u'$'))
            return false;
    }
    return true;
}

// Wraps the name in double quotes and doubles each double quote inside it, so my"col becomes
// "my""col".
QString quoteIdentifier(const QString &name)
{
    return u'"' + QString(name).replace(u'"', QStringLiteral("\"\"")) + u'"';
}

// Makes a SQL string literal the same way with single quotes: O'Neil becomes 'O''Neil'.
QString quoteText(const QString &text)
{
    return u'\'' + QString(text).replace(u'\'', QStringLiteral("''")) + u'\'';
}

// Null and empty values both come back as an empty string, so callers test isEmpty() for either.
QString cell(const Recordset &rs, int row, int col)
{
    const QVariant v = rs.valueAt(row, col);
    return qv::isNullOrEmpty(v) ? QString() : v.toString();
}

// The parts of an object name as the user wrote it: brackets and quotes gone, "dbo." dropped.
QStringList nameParts(const QString &name)
{
    QStringList parts;
    // Each part is trimmed, then one enclosing pair of brackets or double quotes is removed, so "
    // [dbo].[My Table] " gives dbo and My Table.
    for (QString p : name.split(u'.')) {
        p = p.trimmed();
        if ((p.startsWith(u'[') && p.endsWith(u']')) || (p.startsWith(u'"') && p.endsWith(u'"') && p.size() >= 2))
            p = p.mid(1, p.size() - 2);
        parts.append(p);
    }
    // A leading dbo is dropped only when a part follows it, so a table named just dbo keeps its
    // name.
    if (parts.size() > 1 && parts.front().compare(QLatin1String("dbo"), Qt::CaseInsensitive) == 0)
        parts.removeFirst();
    return parts;
}

// Turns the statement's first CREATE into CREATE OR REPLACE (toAlter) or a plain CREATE.
QString createForm(QString text, bool toAlter)
{
    // Its length, trailing space included, is how much the reverse replacement cuts.
    static const QString orReplace = QStringLiteral("CREATE OR REPLACE ");
    // Only the first CREATE followed by a space is looked at, in any case; text without one comes
    // back unchanged.
    const qsizetype at = text.indexOf(QLatin1String("CREATE "), 0, Qt::CaseInsensitive);
    if (at < 0)
        return text;
    const bool replacing = QStringView(text).mid(at).startsWith(orReplace, Qt::CaseInsensitive);
    // Replacing the 7 characters of "CREATE " keeps what follows, so create function f() becomes
    // CREATE OR REPLACE function f(); text already in the wanted form is left alone.
    if (toAlter && !replacing)
        text.replace(at, 7, orReplace);
    else if (!toAlter && replacing)
        text.replace(at, orReplace.size(), QStringLiteral("CREATE "));
    return text;
}

} // namespace

// A name starting with # is a temporary table, named by TemporaryTables; any other name is split
// into parts, each quoted unless plain, and joined with dots, so dbo.[Order Lines] gives "Order
// Lines" and sales.items stays sales.items.
QString PostgresRoutines::tableName(const QString &name)
{
    if (name.startsWith(u'#'))
        return TemporaryTables(ServerKind::PostgreSQL).name(name);
    QStringList parts = nameParts(name);
    for (QString &p : parts) {
        if (!isPlainPgName(p))
            p = quoteIdentifier(p);
    }
    return parts.join(u'.');
}

QString PostgresRoutines::columnName(const QString &name)
{
    return isPlainPgName(name) ? name : quoteIdentifier(name);
}

QString PostgresRoutines::mkdirCommand(const QString &folder)
{
    // The folder goes in single quotes for the shell, each quote inside becoming '\'' (close,
    // escaped quote, reopen); -- keeps a folder starting with - from being read as an option.
    return QStringLiteral("mkdir -p -- '") + QString(folder).replace(u'\'', QStringLiteral("'\\''")) + u'\'';
}

QString PostgresRoutines::createBlobTableSql(const QString &hashName, const QString &column) const
{
    // One bytea column, named the way columnName writes it.
    return TemporaryTables(ServerKind::PostgreSQL).createSql(hashName, columnName(column) + QStringLiteral(" bytea"));
}

QString PostgresRoutines::dropTableSql(const QString &hashName) const
{
    return TemporaryTables(ServerKind::PostgreSQL).dropSql(hashName);
}

void PostgresRoutines::rollbackOpenTransaction()
{
    // Rolls back only when the connection reports an open transaction; with none it does nothing.
    if (connection().inTransaction())
        connection().rollbackTrans();
}

int PostgresRoutines::serverMajorVersion()
{
    // server_version_num is an integer such as 160002; integer division by 10000 leaves the major
    // version, 16.
    auto q = scratch({QStringLiteral("select current_setting('server_version_num')::int / 10000")}, true);
    q->open();
    return q->field(0)->asInteger();
}

void PostgresRoutines::enableOleAutomation() {}

QString PostgresRoutines::resolvePath(const QString &path, bool queryPathAllowed)
{
    // A query path is run and the first column of its first row is the path; a query that returns
    // no rows gives an empty string.
    if (!isQueryPath(path, queryPathAllowed))
        return path;
    const Recordset rs = open({QStringLiteral("select (") + path + u')'});
    return rs.count() > 0 ? cell(rs, 0, 0) : QString();
}

void PostgresRoutines::createServerFolder(const QString &path, bool queryPathAllowed)
{
    // An empty path makes no folder.
    if (path.isEmpty())
        return;
    const QString resolved = resolvePath(path, queryPathAllowed);
    // The folders above the file, from the one that ends before the path's second separator on (the
    // part before the first one is never made).
    const qsizetype first = resolved.indexOf(u'/');
    const qsizetype last = resolved.lastIndexOf(u'/');
    // A path with one separator or none has no folder to make: out/f.bin returns here, while
    // /data/out/f.bin runs mkdir -p on /data/out.
    if (first < 0 || last == first)
        return;
    // Nothing is written to the program: it need not read its input.
    execute({QStringLiteral("COPY (SELECT 1 WHERE false) TO PROGRAM ") + quoteText(mkdirCommand(resolved.left(last)))});
}

ServerRoutines::ChunkWriter PostgresRoutines::beginUpload(const QString &table, const QString &column,
                                                          const QString &condition)
{
    const QString t = tableName(table);
    const QString c = columnName(column);
    const QString where = condition.isEmpty() ? QString() : QStringLiteral(" where ") + condition;
    // Whether the table holds any row decides the start: with rows, the condition's rows (all rows
    // when it is empty) are set to empty bytea; an empty table gets one new row holding an empty
    // value, whatever the condition.
    const Recordset any = open({QStringLiteral("select exists(select 1 from ") + t + u')'});
    if (any.count() > 0 && any.valueAt(0, 0).toBool())
        execute({QStringLiteral("update ") + t + QStringLiteral(" set ") + c + QStringLiteral(" = ''::bytea") + where});
    else
        execute({QStringLiteral("insert into ") + t + QStringLiteral(" (") + c + QStringLiteral(") values (''::bytea)")});
    // One prepared append statement serves the whole upload: each chunk is joined to the end of
    // the current value, with coalesce turning a null value into empty bytea first.
    std::shared_ptr<Query> q =
        scratch({QStringLiteral("update ") + t + QStringLiteral(" set ") + c + QStringLiteral(" = coalesce(") + c +
                 QStringLiteral(", ''::bytea) || :buffer") + where},
                true);
    // The parameter is typed as a blob once, before any value is bound, so every chunk goes in as
    // binary.
    q->parameters().paramByName(u"buffer")->setDataType(FieldType::Blob);
    // The writer ignores the chunk's position and appends to the end, so chunks must arrive in
    // file order, as uploadFileToBlob sends them; the shared pointer keeps the query alive in the
    // copied writer after beginUpload returns.
    return [q](qint64, const QByteArray &chunk) {
        q->parameters().paramByName(u"buffer")->setValue(chunk);
        q->execSql();
    };
}

void PostgresRoutines::saveBlobToServerFile(const QString &table, const QString &column, const QString &condition,
                                            const QString &destPath, bool queryPathAllowed)
{
    // createServerFolder resolves the path on its own, so a query path is run once there and once
    // more on the next line.
    createServerFolder(destPath, queryPathAllowed);
    const QString path = resolvePath(destPath, queryPathAllowed);
    const QString where = condition.isEmpty() ? QString() : QStringLiteral(" where ") + condition;
    // The value becomes a large object for the moment the server writes it out.
    const Recordset rs = open({QStringLiteral("select lo_from_bytea(0, coalesce((select ") + columnName(column) +
                               QStringLiteral(" from ") + tableName(table) + where + QStringLiteral(" limit 1), ''::bytea))")});
    // The number of the new large object: passing 0 to lo_from_bytea lets the server choose it,
    // and coalesce turned a missing row or null value into empty bytea, so an empty file is
    // written; with several matching rows only the first one returned is used.
    const qlonglong object = rs.valueAt(0, 0).toLongLong();
    // Frees the large object; it runs after a successful export and also when the export fails, so
    // the object is not left in the database.
    auto unlink = [&] { execute({QStringLiteral("select lo_unlink(%1)").arg(object)}); };
    try {
        auto q = scratch({QStringLiteral("select lo_export(:Object, :Path)")}, true);
        // The oid is bound as a large integer because oids go up to 2^32-1, past the range of a
        // 32-bit int.
        q->parameters().paramByName(u"Object")->setDataType(FieldType::LargeInt);
        q->parameters().paramByName(u"Object")->setValue(object);
        q->parameters().paramByName(u"Path")->setValue(path);
        q->execSql();
    } catch (...) {
        try {
            unlink();
        } catch (const qv::Exception &) {
            // The export's failure tells what went wrong.
        }
        throw;
    }
    unlink();
}

QString PostgresRoutines::procedureText(const QString &name, bool toAlter)
{
    QString object = name;
    // Anything from the first semicolon on is cut, so name;1 looks up name.
    const qsizetype semi = object.indexOf(u';');
    if (semi >= 0)
        object.truncate(semi);
    // The last part is the object's name and the one before it, if any, its schema:
    // sales.get_totals means get_totals in sales, while get_totals alone has an empty schema.
    const QStringList parts = nameParts(object);
    const QString plain = parts.back();
    const QString schema = parts.size() > 1 ? parts.at(parts.size() - 2) : QString();

    // Functions and procedures (every overload), views, triggers: the first kind that knows the name.
    const QString visible = QStringLiteral(" and (lower(n.nspname) = lower(:Schema) or (:Schema = '' and %1))");
    // Tried in this order, and the first kind that returns a row wins: functions and procedures
    // (every overload, by oid), views rebuilt as CREATE VIEW from pg_get_viewdef, then triggers
    // that are not internal. Names are compared in lower case, so MyFunc and myfunc find the same
    // objects.
    const QStringList queries{
        QStringLiteral("select pg_get_functiondef(p.oid) from pg_proc p join pg_namespace n on n.oid = p.pronamespace"
                       " where lower(p.proname) = lower(:Name) and p.prokind in ('f', 'p')") +
            visible.arg(QStringLiteral("pg_function_is_visible(p.oid)")) + QStringLiteral(" order by p.oid"),
        QStringLiteral("select 'CREATE VIEW ' || c.oid::regclass::text || ' AS' || chr(10) || pg_get_viewdef(c.oid)"
                       " from pg_class c join pg_namespace n on n.oid = c.relnamespace"
                       " where lower(c.relname) = lower(:Name) and c.relkind = 'v'") +
            visible.arg(QStringLiteral("pg_table_is_visible(c.oid)")),
        QStringLiteral("select pg_get_triggerdef(t.oid, true) from pg_trigger t join pg_class c on c.oid = t.tgrelid"
                       " join pg_namespace n on n.oid = c.relnamespace"
                       " where lower(t.tgname) = lower(:Name) and not t.tgisinternal") +
            visible.arg(QStringLiteral("pg_table_is_visible(c.oid)")) + QStringLiteral(" order by t.oid"),
    };
    for (const QString &sql : queries) {
        auto q = scratch({sql}, true);
        q->parameters().paramByName(u"Name")->setValue(plain);
        q->parameters().paramByName(u"Schema")->setValue(schema);
        q->open();
        const Recordset &rs = q->recordset();
        if (rs.count() == 0)
            continue;
        QStringList definitions;
        for (int row = 0; row < rs.count(); ++row) {
            QString text = cell(rs, row, 0);
            qsizetype first = 0;
            // Characters with code 32 or below are dropped from the start, so each definition
            // begins with its statement.
            while (first < text.size() && text.at(first).unicode() <= 32)
                ++first;
            definitions.append(createForm(text.mid(first), toAlter));
        }
        // Several overloads are several statements: each is a batch of its own.
        return definitions.join(QStringLiteral("\ngo\n"));
    }
    // No kind knew the name: a DataError naming the object as given, with the part from the
    // semicolon on already cut.
    throw DataError(qv::formatMessage(QCoreApplication::translate("postgresroutines", "Объект '%s' не найден в базе данных"), {object}));
}

void PostgresRoutines::scriptTable(const QString &tableName, bool raiseErrors, bool withCreate, bool withConstraints,
                                   bool withIndexes, QString &script, QString *foreignKeys)
{
    // The name is normalized once (dbo dropped, brackets gone, parts quoted) and used in every
    // statement of the script.
    const QString table = PostgresRoutines::tableName(tableName);
    QString keys;
    // script is overwritten from the start; a failure before the columns are written leaves only
    // this opening line.
    script = QStringLiteral("CREATE TABLE ") + table + QStringLiteral(" (");
    // Hands the collected foreign keys to the caller on every return, the early ones included, so
    // foreignKeys holds what was gathered so far; an error that is rethrown skips it.
    auto finish = [&] {
        if (foreignKeys)
            *foreignKeys = keys;
    };
    // A catalogue query that fails ends the script where it stands, unless errors are to be raised.
    auto catalogue = [&](const QString &sql, qlonglong oid, Recordset &rs) {
        try {
            auto q = scratch({sql}, true);
            // Every catalogue query binds the table's oid as :Table, as a large integer.
            q->parameters().paramByName(u"Table")->setDataType(FieldType::LargeInt);
            q->parameters().paramByName(u"Table")->setValue(oid);
            q->open();
            rs = q->recordset();
            return true;
        } catch (const qv::Exception &) {
            if (raiseErrors)
                throw;
            return false;
        }
    };

    qlonglong oid = 0;
    try {
        // to_regclass resolves the name as written, search path included, and gives null rather
        // than an error when there is no such table; null becomes 0, which raises the not-found
        // error.
        auto q = scratch({QStringLiteral("select to_regclass(:Name)::oid")}, true);
        q->parameters().paramByName(u"Name")->setValue(table);
        q->open();
        oid = q->field(0)->isNull() ? 0 : q->field(0)->asLargeInt();
        if (oid == 0)
            throw DataError(qv::formatMessage(QCoreApplication::translate("postgresroutines", "Таблица '%s' не найдена в базе данных"), {tableName}));
    } catch (const qv::Exception &) {
        // Without raiseErrors a missing table ends here, leaving script with only the CREATE TABLE
        // opening.
        if (raiseErrors)
            throw;
        finish();
        return;
    }

    Recordset columns;
    // One row per live column, in column order: name, formatted type, not-null flag, identity
    // kind, default expression, generated kind, the identity sequence's start and increment,
    // whether a serial sequence belongs to it, and the bare type name.
    if (!catalogue(QStringLiteral(
                       "select a.attname, format_type(a.atttypid, a.atttypmod), a.attnotnull, a.attidentity,"
                       " pg_get_expr(d.adbin, d.adrelid), a.attgenerated, s.seqstart, s.seqincrement,"
                       " pg_get_serial_sequence(a.attrelid::regclass::text, a.attname) is not null, a.atttypid::regtype::text"
                       " from pg_attribute a left join pg_attrdef d on d.adrelid = a.attrelid and d.adnum = a.attnum"
                       " left join lateral (select q.seqstart, q.seqincrement from pg_depend dp"
                       "  join pg_sequence q on q.seqrelid = dp.objid where dp.refobjid = a.attrelid"
                       "  and dp.refobjsubid = a.attnum and dp.classid = 'pg_class'::regclass limit 1) s on true"
                       " where a.attrelid = :Table and a.attnum > 0 and not a.attisdropped order by a.attnum"),
                   oid, columns)) {
        finish();
        return;
    }
    QString defaults;
    for (int row = 0; row < columns.count(); ++row) {
        // Column names from the catalogue are quoted in every case, unlike tableName's plain-name
        // rule.
        const QString name = quoteIdentifier(cell(columns, row, 0));
        QString type = cell(columns, row, 1);
        const QString identity = cell(columns, row, 3);
        QString def = cell(columns, row, 4);
        const bool generated = cell(columns, row, 5) == QLatin1String("s");
        const bool owned = columns.valueAt(row, 8).toBool();
        QString extra;
        // An identity column: attidentity a gives ALWAYS and any other value BY DEFAULT; the
        // sequence's start and increment are added when a sequence row was found, as in (START
        // WITH 1 INCREMENT BY 1).
        if (!identity.isEmpty()) {
            extra = (identity == QLatin1String("a") ? QStringLiteral(" GENERATED ALWAYS AS IDENTITY")
                                                     : QStringLiteral(" GENERATED BY DEFAULT AS IDENTITY"));
            if (!cell(columns, row, 6).isEmpty())
                extra += QStringLiteral(" (START WITH %1 INCREMENT BY %2)").arg(cell(columns, row, 6), cell(columns, row, 7));
        } else if (generated) {
            // A stored generated column takes its expression from the default slot, which is then
            // cleared so no SET DEFAULT is written for it.
            extra = QStringLiteral(" GENERATED ALWAYS AS (") + def + QStringLiteral(") STORED");
            def.clear();
        } else if (owned && def.startsWith(QLatin1String("nextval("))) {
            // A serial column: its sequence belongs to it and is made again with it.
            const QString base = cell(columns, row, 9);
            // The serial kind follows the base type: bigint gives bigserial, smallint smallserial,
            // anything else serial; the nextval default is cleared because serial makes its own.
            type = base == QLatin1String("bigint") ? QStringLiteral("bigserial")
                   : base == QLatin1String("smallint") ? QStringLiteral("smallserial")
                                                       : QStringLiteral("serial");
            def.clear();
        }
        // Each column is on its own tab-indented line ending in NULL or NOT NULL and a comma; the
        // last comma is removed below.
        script += QStringLiteral("\r\n\t") + name + u'\t' + type + extra;
        if (columns.valueAt(row, 2).toBool())
            script += QStringLiteral(" NOT");
        script += QStringLiteral(" NULL,");
        // Defaults become separate ALTER TABLE ... SET DEFAULT statements, written only with
        // constraints and placed after the CREATE statement.
        if (withConstraints && !def.isEmpty()) {
            defaults += QStringLiteral("ALTER TABLE ") + table + QStringLiteral(" ALTER COLUMN ") + name +
                        QStringLiteral(" SET DEFAULT ") + def + PgGo;
        }
    }
    if (withCreate) {
        // The last trailing comma is chopped; a table with no columns has none, so it gives the
        // opening line followed by a closing line.
        if (script.endsWith(u','))
            script.chop(1);
        script += QStringLiteral("\r\n)") + PgGo;
    } else {
        // Without withCreate the column list is thrown away, but the default statements collected
        // above still follow.
        script.clear();
    }
    script += defaults;

    if (withConstraints) {
        Recordset rs;
        // Primary key, unique, exclusion and foreign key constraints, ranked by position(contype
        // in 'puxf') as p 1, u 2, x 3, f 4, and by name within each kind.
        if (!catalogue(QStringLiteral("select conname, contype, pg_get_constraintdef(oid) from pg_constraint"
                                      " where conrelid = :Table and contype in ('p', 'u', 'x', 'f')"
                                      " order by position(contype in 'puxf'), conname"),
                       oid, rs)) {
            finish();
            return;
        }
        for (int row = 0; row < rs.count(); ++row) {
            const QString statement = QStringLiteral("ALTER TABLE ") + table + QStringLiteral(" ADD CONSTRAINT ") +
                                      quoteIdentifier(cell(rs, row, 0)) + u' ' + cell(rs, row, 2) + PgGo;
            // Foreign keys collect in keys and reach the caller only through foreignKeys; with a
            // null pointer they are left out of the output.
            if (cell(rs, row, 1) == QLatin1String("f"))
                keys += statement;
            else
                script += statement;
        }
        // Check constraints follow, by name; rs is reused and replaced by the new recordset.
        if (!catalogue(QStringLiteral("select conname, pg_get_constraintdef(oid) from pg_constraint"
                                      " where conrelid = :Table and contype = 'c' order by conname"),
                       oid, rs)) {
            finish();
            return;
        }
        for (int row = 0; row < rs.count(); ++row) {
            script += QStringLiteral("ALTER TABLE ") + table + QStringLiteral(" ADD CONSTRAINT ") +
                      quoteIdentifier(cell(rs, row, 0)) + u' ' + cell(rs, row, 1) + PgGo;
        }
    }

    if (withIndexes) {
        Recordset rs;
        // Indexes that belong to a constraint are left out because the ADD CONSTRAINT statements
        // above create them; each remaining index is rebuilt from its own column query.
        if (!catalogue(QStringLiteral("select i.indexrelid, c.relname, i.indisunique, am.amname, pg_get_expr(i.indpred, i.indrelid)"
                                      " from pg_index i join pg_class c on c.oid = i.indexrelid join pg_am am on am.oid = c.relam"
                                      " where i.indrelid = :Table and not exists (select 1 from pg_constraint k"
                                      "  where k.conindid = i.indexrelid and k.conrelid = i.indrelid)"
                                      " order by c.relname"),
                       oid, rs)) {
            finish();
            return;
        }
        for (int row = 0; row < rs.count(); ++row) {
            script += rs.valueAt(row, 2).toBool() ? QStringLiteral("CREATE UNIQUE INDEX ") : QStringLiteral("CREATE INDEX ");
            script += quoteIdentifier(cell(rs, row, 1)) + QStringLiteral(" ON ") + table;
            // btree is PostgreSQL's default access method, so USING is written only for other
            // methods such as gin or hash.
            if (cell(rs, row, 3) != QLatin1String("btree"))
                script += QStringLiteral(" USING ") + cell(rs, row, 3);
            // The key columns (or expressions) in order, with their sort options; then those the index
            // only carries.
            auto q = scratch({QStringLiteral(
                                 "select pg_get_indexdef(i.indexrelid, k, true), k <= i.indnkeyatts,"
                                 " coalesce((string_to_array(i.indoption::text, ' '))[k]::int, 0)"
                                 " from pg_index i, generate_series(1, i.indnatts) k where i.indexrelid = :Index order by k")},
                             true);
            // One row per index column k, from 1 to indnatts: its definition, whether it is a key
            // column (k <= indnkeyatts), and the k-th indoption flags read from the vector's
            // space-separated text, with a missing entry taken as 0.
            q->parameters().paramByName(u"Index")->setDataType(FieldType::LargeInt);
            q->parameters().paramByName(u"Index")->setValue(rs.valueAt(row, 0));
            q->open();
            const Recordset &cols = q->recordset();
            QStringList keyColumns, included;
            for (int k = 0; k < cols.count(); ++k) {
                QString column = cell(cols, k, 0);
                if (!cols.valueAt(k, 1).toBool()) {
                    included.append(column);
                    continue;
                }
                // Bit 1 is DESC and bit 2 NULLS FIRST; only departures from each direction's
                // default are written: 1 gives DESC NULLS LAST, 3 gives DESC, 2 gives NULLS FIRST,
                // and 0 adds nothing.
                const int option = cols.valueAt(k, 2).toInt();
                if (option & 1)
                    column += (option & 2) ? QStringLiteral(" DESC") : QStringLiteral(" DESC NULLS LAST");
                else if (option & 2)
                    column += QStringLiteral(" NULLS FIRST");
                keyColumns.append(column);
            }
            script += QStringLiteral(" (") + keyColumns.join(QStringLiteral(", ")) + u')';
            if (!included.isEmpty())
                script += QStringLiteral(" INCLUDE (") + included.join(QStringLiteral(", ")) + u')';
            // A partial index's predicate is added as its WHERE clause.
            const QString predicate = cell(rs, row, 4);
            if (!predicate.isEmpty())
                script += QStringLiteral(" WHERE ") + predicate;
            script += PgGo;
        }
    }
    finish();
}
