/*
 * Feeds Scintilla's "mssql" lexer with Transact-SQL word lists, style names, colours and fonts.
 * Six space-separated lists serve sets 1 to 6 of keywords(); five are fixed, while the table-name
 * set lives in m_tableNames and starts as the system tables. AddTableNames grows that set, stores
 * it back as UTF-8 and, when an editor is attached, sends the new list to Scintilla and recolours
 * the whole text. Word characters add "_", "@", "#" and "$" to letters and digits.
 */
#include "qel_common/codeeditor/languages/tqelsqllexer.h"

#include <Qsci/qsciscintilla.h>

namespace {

// Keyword set 1; each list is one lower-case string with single spaces between words, the form
// Scintilla keyword sets take.
const char statements[] =
    "absolute add after all alter and ansi_nulls any as asc authorization backup begin between break browse "
    "bulk by cascade case check checkpoint close clustered collate column commit committed compute constraint "
    "contains containstable continue create cross current current_date current_time current_timestamp "
    "current_user cursor database dbcc deallocate declare default delete deny desc disk distinct distributed "
    "double drop dump dynamic else encryption end errlvl escape except exec execute exists exit fast_forward "
    "fetch file fillfactor first for foreign forward_only freetext freetexttable from full function global go "
    "goto grant group having holdlock identity identity_insert identitycol if in index inner insert instead "
    "intersect into is isolation join key keyset kill last left level like lineno load local national next "
    "nocheck nocount nolock nonclustered not null of off offsets on open opendatasource openquery openrowset "
    "openxml optimistic option or order outer output over paglock percent plan precision primary print prior "
    "proc procedure public quoted_identifier raiserror read read_only readpast readtext recompile reconfigure "
    "references relative repeatable replication restore restrict return returns revoke right rollback rowcount "
    "rowguidcol rowlock rule save schema schemabinding scroll scroll_locks select serializable session_user set "
    "setuser shutdown some static statistics system_user table tablock tablockx textsize then to top tran "
    "transaction trigger truncate tsequal type_warning uncommitted union unique update updatetext updlock use "
    "user values varying view waitfor when where while with writetext xlock";

const char dataTypes[] =
    "bigint binary bit char character datetime dec decimal float image int integer money nchar ntext numeric "
    "nvarchar real smalldatetime smallint smallmoney sql_variant sysname text timestamp tinyint uniqueidentifier "
    "varbinary varchar";

// Only the starting content of the table-name set; the constructor copies it into m_tableNames,
// which is what keywords(3) returns.
const char systemTables[] =
    "syscolumns syscomments sysconstraints sysdatabases sysdepends sysfilegroups sysfiles sysforeignkeys "
    "sysfulltextcatalogs sysindexes sysindexkeys syslogins sysmembers sysobjects syspermissions sysprocesses "
    "sysprotects sysreferences sysservers systypes sysusers";

// Global variables are listed without their "@@" prefix.
const char globalVariables[] =
    "connections cpu_busy cursor_rows datefirst dbts error fetch_status identity idle io_busy langid language "
    "lock_timeout max_connections max_precision nestlevel options pack_received pack_sent packet_errors procid "
    "remserver rowcount servername servicename spid textsize timeticks total_errors total_read total_write "
    "trancount version";

const char functions[] =
    "abs acos app_name ascii asin atan atn2 avg binary_checksum cast ceiling charindex checksum checksum_agg "
    "coalesce col_length col_name columnproperty convert cos cot count count_big cursor_status "
    "databaseproperty databasepropertyex datalength dateadd datediff datename datepart day db_id db_name "
    "degrees difference exp file_id file_name filegroup_id filegroup_name filegroupproperty fileproperty floor "
    "formatmessage fulltextcatalogproperty fulltextserviceproperty getansinull getdate getutcdate grouping "
    "has_dbaccess host_id host_name ident_current ident_incr ident_seed index_col indexkey_property "
    "indexproperty is_member is_srvrolemember isdate isnull isnumeric len log log10 lower ltrim max min month "
    "newid nullif object_id object_name objectproperty parsename patindex permissions pi power quotename "
    "radians rand replace replicate reverse round rowcount_big rtrim scope_identity serverproperty "
    "sessionproperty sign sin soundex space sqrt square stats_date stdev stdevp str stuff substring sum "
    "suser_sid suser_sname tan textptr textvalid typeproperty unicode upper user_id user_name var varp year";

// Keyword set 6: the sp_ system procedures plus xp_cmdshell.
const char storedProcedures[] =
    "sp_addlogin sp_adduser sp_addrole sp_addrolemember sp_changedbowner sp_columns sp_configure sp_databases "
    "sp_dboption sp_depends sp_droplogin sp_droprole sp_dropuser sp_executesql sp_fkeys sp_grantdbaccess "
    "sp_grantlogin sp_help sp_helpdb sp_helpindex sp_helplogins sp_helprole sp_helptext sp_helpuser sp_lock "
    "sp_password sp_pkeys sp_recompile sp_rename sp_spaceused sp_stored_procedures sp_tables sp_who sp_who2 "
    "xp_cmdshell";

} // namespace

// m_tableNames starts as a copy of systemTables, so later additions never touch the constant.
TQELSQLLexer::TQELSQLLexer(QObject *parent)
    : QsciLexer(parent)
    , m_tableNames(systemTables)
{
}

const char *TQELSQLLexer::language() const
{
    return "SQL";
}

const char *TQELSQLLexer::lexer() const
{
    return "mssql";
}

const char *TQELSQLLexer::wordCharacters() const
{
    // With "@", "#" and "$" among the word characters, "@total", "#temp" and "@@error" each count
    // as one word.
    return "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789_@#$";
}

// Maps QScintilla's 1-based set numbers to the lists; any set outside 1 to 6 gets nullptr, meaning
// no list.
const char *TQELSQLLexer::keywords(int set) const
{
    switch (set) {
    case 1:
        return statements;
    case 2:
        return dataTypes;
    case 3:
        // This pointer stays valid only until AddTableNames next replaces m_tableNames.
        return m_tableNames.constData();
    case 4:
        return globalVariables;
    case 5:
        return functions;
    case 6:
        return storedProcedures;
    default:
        return nullptr;
    }
}

// Names for the 17 style numbers of the enum; any other number gives an empty string, which
// QScintilla takes as a style that is not defined.
QString TQELSQLLexer::description(int style) const
{
    switch (style) {
    case Default:
        return QStringLiteral("Default");
    case Comment:
        return QStringLiteral("Comment");
    case LineComment:
        return QStringLiteral("Line comment");
    case Number:
        return QStringLiteral("Number");
    case String:
        return QStringLiteral("String");
    case Operator:
        return QStringLiteral("Operator");
    case Identifier:
        return QStringLiteral("Identifier");
    case Variable:
        return QStringLiteral("Variable");
    case ColumnName:
        return QStringLiteral("Quoted identifier");
    case Statement:
        return QStringLiteral("Key word");
    case DataType:
        return QStringLiteral("Data type");
    case SystemTable:
        return QStringLiteral("Table name");
    case GlobalVariable:
        return QStringLiteral("Global variable");
    case Function:
        return QStringLiteral("Function");
    case StoredProcedure:
        return QStringLiteral("System procedure");
    case DefaultPrefDataType:
        return QStringLiteral("Default before a data type");
    case ColumnName2:
        return QStringLiteral("Bracketed identifier");
    default:
        return QString();
    }
}

// Comments teal, numbers green, strings red, statements, data types and procedures blue, functions
// fuchsia, table names and both kinds of variable navy; every other style black.
QColor TQELSQLLexer::defaultColor(int style) const
{
    switch (style) {
    case Comment:
    case LineComment:
        return QColor(0x00, 0x80, 0x80);
    case Number:
        return QColor(0x00, 0x80, 0x00);
    case String:
        return QColor(0xFF, 0x00, 0x00);
    case Statement:
    case DataType:
    case StoredProcedure:
        return QColor(0x00, 0x00, 0xFF);
    case Function:
        return QColor(0xFF, 0x00, 0xFF);
    case SystemTable:
    case Variable:
    case GlobalVariable:
        return QColor(0x00, 0x00, 0x80);
    default:
        return QColor(0x00, 0x00, 0x00);
    }
}

// Starts from QsciLexer's default font for the style; only statements turn bold and only the two
// comment styles italic.
QFont TQELSQLLexer::defaultFont(int style) const
{
    QFont font = QsciLexer::defaultFont(style);
    if (style == Statement)
        font.setBold(true);
    if (style == Comment || style == LineComment)
        font.setItalic(true);
    return font;
}

// Splits on spaces and skips empty parts, so repeated spaces yield no empty names.
QStringList TQELSQLLexer::TableNames() const
{
    return QString::fromUtf8(m_tableNames).split(QLatin1Char(' '), Qt::SkipEmptyParts);
}

void TQELSQLLexer::AddTableName(const QString &name)
{
    AddTableNames({name});
}

// Each name is trimmed and lower-cased; empty names, names with a space and names already listed
// are skipped. Example: from {" Orders ", "ORDERS", "my table", "sysobjects"} only "orders" is
// appended, since the second equals it once lower-cased and the list already holds the new entry.
void TQELSQLLexer::AddTableNames(const QStringList &names)
{
    QStringList list = TableNames();
    bool changed = false;
    for (const QString &name : names) {
        const QString lower = name.trimmed().toLower();
        if (lower.isEmpty() || lower.contains(QLatin1Char(' ')) || list.contains(lower))
            continue;
        list.append(lower);
        changed = true;
    }
    // When nothing was added, nothing is re-encoded or recoloured.
    if (!changed)
        return;
    // Rebuilt as one space-separated UTF-8 string; any pointer earlier returned by keywords(3) no
    // longer refers to the current data.
    m_tableNames = list.join(QLatin1Char(' ')).toUtf8();
    applyTableNames();
}

void TQELSQLLexer::applyTableNames()
{
    // Without an attached editor only m_tableNames changes.
    QsciScintilla *ed = editor();
    if (!ed)
        return;
    // Scintilla counts keyword sets from 0, so index 2 is the set that keywords(3) serves.
    ed->SendScintilla(QsciScintillaBase::SCI_SETKEYWORDS, 2UL, m_tableNames.constData());
    // Recolours from position 0 to -1, the end of the text, so names already in the text are
    // restyled.
    ed->SendScintilla(QsciScintillaBase::SCI_COLOURISE, 0UL, -1L);
}
