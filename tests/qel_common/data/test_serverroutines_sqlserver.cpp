// The SQL Server routines end to end as texts: SQL Server cannot run here, so a connection of the SQL
// Server kind goes to a driver that records every statement and answers the catalogue procedures with
// rows such as SQL Server returns. ("exec name args" texts reach the server as the data layer writes a
// procedure call: "EXEC name args".)

#include "platform/core/variant.h"
#include "platform/data/connection/connection.h"
#include "platform/data/drivers/driverregistry.h"
#include "platform/data/connection/servererror.h"
#include "qel_common/data/adoutils.h"

#include <QTemporaryDir>

#include "driverrows.h"

#include <gtest/gtest.h>

using namespace qv::data;

namespace {

// One canned reply of the recording driver. A statement whose text begins with startsWith,
// compared case-insensitively, gets these columns and rows. If fail is set, it gets a ServerError
// instead.
struct Answer {
    QString startsWith;
    QList<ColumnInfo> columns;
    QList<QVariantList> rows;
    bool fail = false;
};

// Records statements (markers written as "?", then the values) and answers by the text's beginning.
class RecordingDriver : public Driver {
public:
    // Static, so the fixture can read what the driver instance built by the registry factory
    // recorded. Each entry is a statement's text with "?" in place of every marker. SetUp clears
    // it because static members outlive each test.
    static inline QStringList statements;
    // Runs parallel to statements: entry i holds the bound values of statement i, in marker order.
    static inline QList<QVariantList> values;
    // Checked in order, and the first matching prefix wins. A specific prefix must therefore be
    // appended before a more general one that also matches it.
    static inline QList<Answer> answers;

    void open(const ConnectParams &) override { m_open = true; }
    void close() override { m_open = false; }
    bool isOpen() const override { return m_open; }
    // Rebuilds the text by following each part with "?" while markers remain: parts {"a ", " b"}
    // with one marker give "a ? b". The text and values are recorded before any answer is looked
    // up, so a statement that then fails is still in the lists. With no matching answer the result
    // is a single empty DriverResult.
    std::vector<DriverResult> execute(const SqlStatement &statement, int) override
    {
        QString text;
        for (qsizetype i = 0; i < statement.parts.size(); ++i)
            text += statement.parts[i] + (i < statement.markers.size() ? QStringLiteral("?") : QString());
        statements.append(text);
        QVariantList v;
        // Each marker is an index into statement.values, so the recorded list follows marker
        // order, not value order.
        for (int m : statement.markers)
            v.append(statement.values.at(m).value);
        values.append(v);
        for (const Answer &a : answers) {
            if (!text.startsWith(a.startsWith, Qt::CaseInsensitive))
                continue;
            // Thrown only after recording, so a test can still see the statement that failed.
            if (a.fail)
                throw ServerError(QStringLiteral("Could not find stored procedure"), ErrorCode::General);
            return qvtest::driverRows(a.columns, a.rows);
        }
        // One default result stands for a statement that returns no rows.
        return std::vector<DriverResult>(1);
    }
    TransactionState transactionState() const override { return TransactionState::Idle; }
    // Not what GetServerMajorVersion reports. That routine queries the server, so a test sets the
    // major version through a "declare @v" answer.
    QString serverVersion() const override { return QStringLiteral("15.00.2000"); }
    QString databaseName() const override { return QStringLiteral("Space"); }
    QString userName() const override { return QStringLiteral("editor"); }

private:
    bool m_open = false;
};

// Builds a column description for canned rows; the type defaults to String.
ColumnInfo col(const char *name, FieldType type = FieldType::String)
{
    return ColumnInfo{QString::fromLatin1(name), type};
}

// A cell value meaning SQL NULL in the canned rows.
QVariant null()
{
    return qv::nullVariant();
}

class SqlServerRoutinesTest : public ::testing::Test {
protected:
    // Registers the recording driver under the ODBC name, which the connection string below must
    // lead to. The static lists are cleared here because they carry over between tests. The
    // assertion guards the premise of every test: the routines take their SQL Server paths only
    // when the connection reports that kind.
    void SetUp() override
    {
        DriverRegistry::registerDriver(DriverRegistry::Odbc.toString(), [] { return std::make_unique<RecordingDriver>(); });
        RecordingDriver::statements.clear();
        RecordingDriver::values.clear();
        RecordingDriver::answers.clear();
        conn.setConnectionString(QStringLiteral("Provider=SQLOLEDB;Persist Security Info=False;Data Source=SRV;"
                                                "Initial Catalog=Space;User ID=editor;Password=p"));
        conn.open();
        ASSERT_EQ(conn.serverKind(), ServerKind::SqlServer);
    }

    // Appends a non-failing answer. Call order sets match priority, since the first matching
    // prefix wins.
    void answer(const QString &startsWith, QList<ColumnInfo> columns, QList<QVariantList> rows)
    {
        RecordingDriver::answers.append(Answer{startsWith, std::move(columns), std::move(rows), false});
    }

    Connection conn;
};

} // namespace

TEST_F(SqlServerRoutinesTest, RollbackAndVersion)
{
    // Sent before any answer exists, so it gets the empty result. The expected text shows the
    // check on @@trancount is left to the server, and it becomes statement 0.
    RollbackOpenTransaction(&conn);
    answer(QStringLiteral("declare @v"), {col("v", FieldType::Integer)}, {{15}});
    // The major version is cut server-side from the text before the first dot. The canned answer
    // supplies 15 directly.
    EXPECT_EQ(GetServerMajorVersion(&conn), 15);
    EXPECT_EQ(RecordingDriver::statements.value(0), QStringLiteral("if @@trancount > 0 rollback tran"));
    EXPECT_EQ(RecordingDriver::statements.value(1),
              QStringLiteral("declare @v varchar(20)\nset @v = CONVERT(nvarchar(20), SERVERPROPERTY('ProductVersion'))\n"
                             "select  convert(int, substring(@v, 1, charindex('.', @v)-1))"));
}

// Rows made only of blanks and line breaks are dropped. The first kept row loses its leading
// blanks. With the flag true, only a "create" at its start turns into "ALTER"; "CREATE" and
// "create" in later lines or in comments stay.
TEST_F(SqlServerRoutinesTest, ProcedureTextSkipsBlankRowsAndTurnsTheFirstCreateIntoAlter)
{
    answer(QStringLiteral("exec sp_helptext"), {col("Text")},
           {{QStringLiteral("\r\n")}, {QStringLiteral("  \t\r\n")}, {QStringLiteral("  create procedure st_X;2 as\r\n")},
            {QStringLiteral("-- CREATE stays\r\n")}, {QStringLiteral("select 1 -- create\r\n")}});
    EXPECT_EQ(GetProcedureText(&conn, QStringLiteral("st_X;2"), true),
              QStringLiteral("ALTER procedure st_X;2 as\r\n-- CREATE stays\r\nselect 1 -- create\r\n"));
    // The ";2" after the name is not sent to sp_helptext; only "st_X" is quoted.
    EXPECT_EQ(RecordingDriver::statements.last(), QStringLiteral("EXEC sp_helptext 'st_X'"));
    EXPECT_EQ(GetProcedureText(&conn, QStringLiteral("O'Brien"), false),
              QStringLiteral("create procedure st_X;2 as\r\n-- CREATE stays\r\nselect 1 -- create\r\n"));
    // A quote inside the name is doubled inside the SQL string literal.
    EXPECT_EQ(RecordingDriver::statements.last(), QStringLiteral("EXEC sp_helptext 'O''Brien'"));
}

TEST_F(SqlServerRoutinesTest, TableScriptFromTheCatalogueProcedures)
{
    // The Id row, which carries seed and increment "1","1", comes out as IDENTITY (1,1). varchar
    // takes its length from col_len (100), while decimal takes precision and scale (19,2) and
    // ignores col_len 9. The name "Sum]" is bracketed with its "]" doubled, giving "[Sum]]]". The
    // Name row's default name and text become a separate DEFAULT constraint.
    answer(QStringLiteral("exec sp_MShelpcolumns"),
           {col("col_name"), col("col_typename"), col("col_len", FieldType::Integer), col("col_prec", FieldType::Integer),
            col("col_scale", FieldType::Integer), col("col_flags", FieldType::Integer), col("col_seed"), col("col_increment"),
            col("col_null", FieldType::Boolean), col("col_dridefname"), col("text")},
           {{QStringLiteral("Id"), QStringLiteral("int"), 4, 10, 0, 4, QStringLiteral("1"), QStringLiteral("1"), false, null(), null()},
            {QStringLiteral("Name"), QStringLiteral("varchar"), 100, 0, 0, 1, null(), null(), true, QStringLiteral("DF_T_Name"),
             QStringLiteral("('x')")},
            {QStringLiteral("Sum]"), QStringLiteral("decimal"), 9, 19, 2, 2, null(), null(), false, null(), null()}});
    // PK_T goes into the table script as the primary key. FK_T_P goes only into keys, as a
    // two-column foreign key. The 1 in cDeleteCascade adds ON DELETE CASCADE; the 0 in
    // cUpdateCascade adds no ON UPDATE clause.
    answer(QStringLiteral("exec sp_MStablekeys"),
           {col("cName"), col("cType", FieldType::Integer), col("cKeyCol1"), col("cKeyCol2"), col("cRefTable"), col("cRefCol1"),
            col("cRefCol2"), col("cDeleteCascade", FieldType::Integer), col("cUpdateCascade", FieldType::Integer)},
           {{QStringLiteral("PK_T"), 1, QStringLiteral("Id"), null(), null(), null(), null(), 0, 0},
            {QStringLiteral("FK_T_P"), 3, QStringLiteral("Id"), QStringLiteral("Name"), QStringLiteral("dbo.P"),
             QStringLiteral("PId"), QStringLiteral("PName"), 1, 0}});
    answer(QStringLiteral("exec sp_MStablechecks"), {col("name"), col("text")},
           {{QStringLiteral("CK_T"), QStringLiteral("([Id] > 0)")}});
    // IX_T_Name comes out as a unique index and "IX T" as a plain one. keycnt sets how many
    // index_col queries are made: one for IX_T_Name, two for "IX T". A name with a blank is
    // bracketed; IX_T_Name is not.
    answer(QStringLiteral("select I.indid"), {col("indid", FieldType::Integer), col("name"), col("status", FieldType::Integer), col("keycnt", FieldType::Integer)},
           {{2, QStringLiteral("IX_T_Name"), 2, 1}, {3, QStringLiteral("IX T"), 0, 2}});
    answer(QStringLiteral("select index_col('T', 2, 1)"), {col("c")}, {{QStringLiteral("Name")}});
    answer(QStringLiteral("select index_col('T', 3, 1)"), {col("c")}, {{QStringLiteral("Name")}});
    answer(QStringLiteral("select index_col('T', 3, 2)"), {col("c")}, {{QStringLiteral("Id")}});
    // The catch-all for any other index_col query answers NULL. It must come after the three
    // specific answers, or it would win.
    answer(QStringLiteral("select index_col"), {col("c")}, {{null()}});

    QString script, keys;
    // With the first flag false, catalogue errors do not raise, as the failing-query test shows.
    // Statements that belong to the table go to script, and foreign keys go to keys.
    ScriptTableWithForeignKeys(&conn, QStringLiteral("T"), false, true, true, true, script, keys);
    // Follows every statement, the last one included.
    const QString go = QStringLiteral("\r\nGO\r\n\r\n");
    EXPECT_EQ(script.toStdString(),
              (QStringLiteral("CREATE TABLE T (\r\n\t[Id]\tint IDENTITY (1,1) NOT NULL,\r\n\t[Name]\tvarchar(100) NULL,"
                              "\r\n\t[Sum]]]\tdecimal(19,2) NOT NULL\r\n)") + go +
               QStringLiteral("ALTER TABLE T ADD CONSTRAINT [DF_T_Name] DEFAULT ('x') FOR [Name]") + go +
               QStringLiteral("ALTER TABLE T ADD CONSTRAINT [PK_T] PRIMARY KEY ([Id])") + go +
               QStringLiteral("ALTER TABLE T ADD CONSTRAINT [CK_T] CHECK ([Id] > 0)") + go +
               QStringLiteral("CREATE UNIQUE INDEX IX_T_Name ON T ([Name])") + go +
               QStringLiteral("CREATE INDEX [IX T] ON T ([Name], [Id])") + go)
                  .toStdString());
    EXPECT_EQ(keys, QStringLiteral("ALTER TABLE T ADD CONSTRAINT [FK_T_P] FOREIGN KEY ([Id], [Name]) REFERENCES dbo.P ([PId], [PName])"
                                   " ON DELETE CASCADE") + go);
    // The exact catalogue calls, each issued as "EXEC name args".
    EXPECT_TRUE(RecordingDriver::statements.contains(QStringLiteral("EXEC sp_MShelpcolumns 'T', @orderby = 'id'")));
    EXPECT_TRUE(RecordingDriver::statements.contains(QStringLiteral("EXEC sp_MStablekeys 'T', null, 14")));
    EXPECT_TRUE(RecordingDriver::statements.contains(QStringLiteral("EXEC sp_MStablechecks N'T'")));

    // Without the create part, only the other statements; ScriptTable leaves the foreign keys out.
    QString plain;
    ScriptTable(&conn, QStringLiteral("T"), false, false, true, false, plain);
    // The DEFAULT constraint is the first statement once CREATE TABLE is left out.
    EXPECT_TRUE(plain.startsWith(QStringLiteral("ALTER TABLE T ADD CONSTRAINT [DF_T_Name]")));
    EXPECT_FALSE(plain.contains(QStringLiteral("FOREIGN KEY")));
}

// The CREATE TABLE header is written before the columns are fetched. A failing column query
// therefore leaves only "CREATE TABLE Gone (" in the script. The same call with the first flag
// true lets the ServerError through.
TEST_F(SqlServerRoutinesTest, AFailingCatalogueQueryEndsTheScriptQuietlyUnlessErrorsAreRaised)
{
    // Appended directly because answer() always adds a non-failing reply.
    RecordingDriver::answers.append(Answer{QStringLiteral("exec sp_MShelpcolumns"), {}, {}, true});
    QString script;
    ScriptTable(&conn, QStringLiteral("Gone"), false, true, true, true, script);
    EXPECT_EQ(script, QStringLiteral("CREATE TABLE Gone ("));
    EXPECT_THROW(ScriptTable(&conn, QStringLiteral("Gone"), true, true, true, true, script), ServerError);
}

TEST_F(SqlServerRoutinesTest, CopyFileToServerUploadsInChunksThenLetsTheServerWriteTheFile)
{
    // Version 9 is what the OLE Automation checks later in this test depend on.
    answer(QStringLiteral("declare @v"), {col("v", FieldType::Integer)}, {{9}});
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("f.bin"));
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // One byte more than the chunk size forces a second, one-byte chunk.
    f.write(QByteArray(ServerRoutines::UploadChunkSize + 1, 'x'));
    f.close();

    // The destination is given as a query, and the server evaluates it.
    CopyFileToServer(file, QStringLiteral("select 'C:\\srv\\f.bin'"), &conn);
    const QStringList &s = RecordingDriver::statements;
    ASSERT_GE(s.size(), 12);
    EXPECT_EQ(s[0], QStringLiteral("create table #file (body image)"));
    EXPECT_EQ(s[1], QStringLiteral("set nocount on\nif exists(select 1 from #file) update #file set body = 0x\n"
                                   "else insert #file (body) values (0x)"));
    // The first marker is the offset and the second the chunk. The 0 between them deletes nothing,
    // so each chunk is appended at its offset.
    EXPECT_EQ(s[2], QStringLiteral("declare @ptr binary(16)\nselect @ptr=textptr(body) from #file\nupdatetext #file.body @ptr ? 0 ?"));
    EXPECT_EQ(RecordingDriver::values[2].value(0).toInt(), 0);
    EXPECT_EQ(RecordingDriver::values[2].value(1).toByteArray().size(), ServerRoutines::UploadChunkSize);
    EXPECT_EQ(s[3], s[2]);
    // The second chunk starts where the first ended: offset UploadChunkSize, length 1.
    EXPECT_EQ(RecordingDriver::values[3].value(0).toInt(), ServerRoutines::UploadChunkSize);
    EXPECT_EQ(RecordingDriver::values[3].value(1).toByteArray().size(), 1);
    // Version 9 switches OLE Automation on before each script that uses it.
    EXPECT_TRUE(s[4].startsWith(QStringLiteral("declare @v")));
    EXPECT_EQ(s[5], QStringLiteral("sp_configure 'show advanced options', 1"));
    EXPECT_EQ(s[6], QStringLiteral("RECONFIGURE"));
    // Found with contains because its position in the list is not fixed.
    EXPECT_TRUE(s.contains(QStringLiteral("sp_configure 'Ole Automation Procedures', 1")));
    // The "$COPY" path is a query for the server to evaluate.
    bool folder = false, save = false;
    // Every statement is scanned. The folder script and the save script must each embed the
    // destination query as given.
    for (const QString &t : s) {
        folder = folder || (t.contains(QStringLiteral("Scripting.FileSystemObject")) &&
                            t.contains(QStringLiteral("set @folder = (select 'C:\\srv\\f.bin')")));
        save = save || (t.contains(QStringLiteral("ADODB.Stream")) &&
                        t.contains(QStringLiteral("set @destpath = (select 'C:\\srv\\f.bin')")));
    }
    EXPECT_TRUE(folder);
    EXPECT_TRUE(save);
    // The temporary table is dropped as the very last statement.
    EXPECT_EQ(s.last(), QStringLiteral("drop table #file"));
}

TEST_F(SqlServerRoutinesTest, AMissingFileIsReportedAndNothingIsSent)
{
    try {
        // The file's existence is checked before anything is sent. The message is the fixed text
        // followed by the path.
        CopyFileToServer(QStringLiteral("/nonexistent/file.bin"), QStringLiteral("C:\\x"), &conn);
        FAIL() << "no error";
    } catch (const DataError &e) {
        EXPECT_EQ(e.message(), QStringLiteral("Файл не найден: /nonexistent/file.bin"));
    }
    EXPECT_THROW(UploadFileToBlob(QStringLiteral("T"), QStringLiteral("C"), QString(), {}, &conn,
                                  QStringLiteral("/nonexistent/file.bin")),
                 DataError);
    // Empty because neither routine sent a statement, not even the version query.
    EXPECT_TRUE(RecordingDriver::statements.isEmpty());
}
