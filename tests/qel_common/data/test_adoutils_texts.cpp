// The routines' texts: connection strings, the splitting of scripts into batches, and the T-SQL that
// the SQL Server routines send (SQL Server itself cannot run here).

#include "platform/data/connection/connectionstring.h"
#include "qel_common/data/adoutils.h"
#include "qel_common/data/postgresroutines.h"
#include "qel_common/data/sqlserverroutines.h"

#include <gtest/gtest.h>

using qv::data::ConnectionString;

// The expected texts fix the order of the items: Provider, Persist Security Info, Data Source,
// Initial Catalog, then either User ID and Password or Integrated Security. They are joined by
// semicolons, with none at the end.
TEST(ConnectionStringBuilders, GiveTheProvidersForms)
{
    EXPECT_EQ(BuildConnectionString(QStringLiteral("SRV"), QStringLiteral("Space"), QStringLiteral("editor"),
                                    QStringLiteral("secret"), false),
              QStringLiteral("Provider=SQLOLEDB;Persist Security Info=False;Data Source=SRV;Initial Catalog=Space;"
                             "User ID=editor;Password=secret"));
    // An empty database name leaves Initial Catalog out altogether instead of writing it with no
    // value.
    EXPECT_EQ(BuildConnectionString(QStringLiteral("SRV"), QString(), QStringLiteral("editor"), QStringLiteral("secret"), false),
              QStringLiteral("Provider=SQLOLEDB;Persist Security Info=False;Data Source=SRV;User ID=editor;Password=secret"));
    // With the last argument true, the user and password given are not written at all, and
    // Integrated Security=SSPI takes their place.
    EXPECT_EQ(BuildConnectionString(QStringLiteral("SRV"), QStringLiteral("Space"), QStringLiteral("editor"),
                                    QStringLiteral("secret"), true),
              QStringLiteral("Provider=SQLOLEDB;Persist Security Info=False;Data Source=SRV;Initial Catalog=Space;"
                             "Integrated Security=SSPI"));
    // The remote form puts Provider=MS REMOTE, Remote Server and Remote Provider=SQLOLEDB first.
    // The remaining items match the local form.
    EXPECT_EQ(BuildRemoteConnectionString(QStringLiteral("SRV"), QStringLiteral("Space"), QStringLiteral("editor"),
                                          QStringLiteral("secret"), false, QStringLiteral("http://gate")),
              QStringLiteral("Provider=MS REMOTE;Remote Server=http://gate;Remote Provider=SQLOLEDB;"
                             "Persist Security Info=False;Data Source=SRV;Initial Catalog=Space;User ID=editor;Password=secret"));
}

// Each built text is parsed back. A value that leaked a separator or a key would show up as a
// wrong item count or as a value that differs from its input, so the two checks together show that
// every value stayed one item.
TEST(ConnectionStringBuilders, HostileValuesCannotAddSettings)
{
    struct Case {
        const char *name;
        QString server, database, user, password;
    };
    // Every value must come back exactly, so blanks at the ends, semicolons, equals signs and both
    // quote characters all have to stay inside the value through whatever quoting the builders
    // apply.
    const Case cases[] = {
        {"password with a semicolon and a setting", QStringLiteral("SRV"), QStringLiteral("Space"), QStringLiteral("u"),
         QStringLiteral("x;Initial Catalog=master;Provider=Other")},
        {"password with both quotes", QStringLiteral("SRV"), QStringLiteral("Space"), QStringLiteral("u"),
         QStringLiteral("it's a \"pass\"; word")},
        {"server with a setting", QStringLiteral("SRV;User ID=sa"), QStringLiteral("Space"), QStringLiteral("u"),
         QStringLiteral("p")},
        {"user with an equals sign", QStringLiteral("SRV"), QStringLiteral("Space"), QStringLiteral("a=b"), QStringLiteral("p")},
        {"blanks at the ends", QStringLiteral(" SRV "), QStringLiteral("Space"), QStringLiteral("u"), QStringLiteral(" p ")},
        {"database with a quote", QStringLiteral("SRV"), QStringLiteral("O'Hara"), QStringLiteral("u"), QStringLiteral("p")},
    };
    for (const Case &c : cases) {
        // Both builders get every case; the remote one is given a gate address that holds a
        // semicolon of its own, so that value needs the same protection.
        for (bool remote : {false, true}) {
            const QString built = remote ? BuildRemoteConnectionString(c.server, c.database, c.user, c.password, false,
                                                                       QStringLiteral("http://a;b"))
                                         : BuildConnectionString(c.server, c.database, c.user, c.password, false);
            const ConnectionString cs = ConnectionString::parse(built);
            // Six items locally, and the remote form adds Remote Server and Remote Provider for
            // eight; one more means some value was split in two.
            EXPECT_EQ(cs.items().size(), remote ? 8 : 6) << c.name << ": " << built.toStdString();
            EXPECT_EQ(cs.value(u"Data Source"), c.server) << c.name;
            EXPECT_EQ(cs.value(u"Initial Catalog"), c.database) << c.name;
            EXPECT_EQ(cs.value(u"User ID"), c.user) << c.name;
            EXPECT_EQ(cs.value(u"Password"), c.password) << c.name;
            // The provider must stay the builder's own even when a password carries
            // "Provider=Other".
            EXPECT_EQ(cs.value(u"Provider"), remote ? QStringLiteral("MS REMOTE") : QStringLiteral("SQLOLEDB")) << c.name;
            if (remote) {
                EXPECT_EQ(cs.value(u"Remote Server"), QStringLiteral("http://a;b")) << c.name;
            }
        }
    }
}

// A "go" separates batches only as a whole word, in any case, outside quotes, brackets, comments
// and dollar-quoted bodies; batches that hold only blanks are dropped.
TEST(SplitScriptAtGo, SplitsAtGoLinesOnly)
{
    struct Case {
        const char *name;
        QString script;
        QStringList batches;
    };
    const QString crlf = QStringLiteral("\r\n");
    const Case cases[] = {
        {"two statements", QStringLiteral("select 1\r\ngo\r\nselect 2\r\nGO"),
         {QStringLiteral("select 1") + crlf, QStringLiteral("select 2") + crlf}},
        {"go inside a word or before an underscore", QStringLiteral("select category from go_table\r\ngo\r\nselect 2"),
         {QStringLiteral("select category from go_table") + crlf, QStringLiteral("select 2")}},
        {"only go", QStringLiteral(" go "), {}},
        {"empty", QString(), {}},
        {"blank batches dropped", QStringLiteral("go\r\n\r\ngo\r\nselect 1\r\ngo\r\ngo"), {QStringLiteral("select 1") + crlf}},
        {"go at the very start and end", QStringLiteral("Go select 1 gO"), {QStringLiteral("select 1 ")}},
        {"tab around go", QStringLiteral("a\tgo\tb"), {QStringLiteral("a\t"), QStringLiteral("b")}},
        {"no separator", QStringLiteral("  select 'x'  "), {QStringLiteral("select 'x'")}},
        // Quotes and comments keep their "go".
        {"string literal", QStringLiteral("insert t values ('a\r\ngo\r\nb')\r\ngo\r\nselect 1"),
         {QStringLiteral("insert t values ('a\r\ngo\r\nb')") + crlf, QStringLiteral("select 1")}},
        {"doubled quote inside a literal", QStringLiteral("select 'it''s\ngo\n'\ngo\nselect 2"),
         {QStringLiteral("select 'it''s\ngo\n'\n"), QStringLiteral("select 2")}},
        {"line comment", QStringLiteral("select 1 -- let us go on\r\nselect 2\r\ngo\r\nselect 3"),
         {QStringLiteral("select 1 -- let us go on\r\nselect 2") + crlf, QStringLiteral("select 3")}},
        {"commented-out go line", QStringLiteral("select 1\r\n-- go\r\nselect 2"), {QStringLiteral("select 1\r\n-- go\r\nselect 2")}},
        {"block comment", QStringLiteral("/* first\r\ngo\r\n /* nested go */ go */ select 1\r\ngo\r\nselect 2"),
         {QStringLiteral("/* first\r\ngo\r\n /* nested go */ go */ select 1") + crlf, QStringLiteral("select 2")}},
        {"bracketed and quoted names", QStringLiteral("select [a go b], \"c go d\" from t\ngo\nselect 2"),
         {QStringLiteral("select [a go b], \"c go d\" from t\n"), QStringLiteral("select 2")}},
        {"dollar-quoted body", QStringLiteral("create function f() returns int as $body$\ngo\n$body$ language sql\ngo\nselect 2"),
         {QStringLiteral("create function f() returns int as $body$\ngo\n$body$ language sql\n"), QStringLiteral("select 2")}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(SplitScriptAtGo(c.script), c.batches) << c.name;
}

// quoteName leaves a name as it is when it is plain, schema-qualified, a temporary "#" name or
// already in brackets. Otherwise it brackets the whole text and doubles each "]".
TEST(SqlServerTexts, NamesAreQuotedAsIdentifiersAndTextsAsLiterals)
{
    EXPECT_EQ(SqlServerRoutines::quoteName(QStringLiteral("USR_Actions")), QStringLiteral("USR_Actions"));
    EXPECT_EQ(SqlServerRoutines::quoteName(QStringLiteral("dbo.USR_Actions")), QStringLiteral("dbo.USR_Actions"));
    EXPECT_EQ(SqlServerRoutines::quoteName(QStringLiteral("#file")), QStringLiteral("#file"));
    EXPECT_EQ(SqlServerRoutines::quoteName(QStringLiteral("[dbo].[My Table]")), QStringLiteral("[dbo].[My Table]"));
    // The blank and the semicolon force brackets, so the whole text stays one identifier and not a
    // second statement.
    EXPECT_EQ(SqlServerRoutines::quoteName(QStringLiteral("T; drop table x")), QStringLiteral("[T; drop table x]"));
    EXPECT_EQ(SqlServerRoutines::quoteName(QStringLiteral("a]b")), QStringLiteral("[a]]b]"));
    // literal doubles each single quote and wraps the text in single quotes, the T-SQL form of a
    // string.
    EXPECT_EQ(SqlServerRoutines::literal(QStringLiteral("O'Hara")), QStringLiteral("'O''Hara'"));
}

TEST(SqlServerTexts, ServerFolderAndFileScripts)
{
    const QStringList folder = SqlServerRoutines::createFolderScript(QStringLiteral("C:\\a\\b\\f.txt"), false);
    ASSERT_EQ(folder.size(), 14);
    EXPECT_EQ(folder[0], QStringLiteral("set nocount on"));
    EXPECT_EQ(folder[2], QStringLiteral("set @folder = 'C:\\a\\b\\f.txt'"));
    EXPECT_EQ(folder[8], QStringLiteral("\tSET @folder1 = LEFT(@folder, @fi-1)"));
    EXPECT_EQ(folder[13], QStringLiteral("EXEC sp_OADestroy @f"));

    // A path that begins with "select " is a query only where that is allowed ("$COPY").
    const QString query = QStringLiteral("select Path from CFG_Paths where Id = 1");
    // With the query flag set, a text that starts with "select " is put in parentheses as a
    // subquery whose result becomes the folder.
    EXPECT_EQ(SqlServerRoutines::createFolderScript(query, true)[2], QStringLiteral("set @folder = (") + query + u')');
    EXPECT_EQ(SqlServerRoutines::createFolderScript(query, false)[2], QStringLiteral("set @folder = '") + query + u'\'');
    // With the flag set but no leading "select ", the text is a literal: its quote is doubled and
    // the rest stays inside the string.
    EXPECT_EQ(SqlServerRoutines::createFolderScript(QStringLiteral("x'); drop table t; --"), true)[2],
              QStringLiteral("set @folder = 'x''); drop table t; --'"));

    // With no condition, the script sets the blob column to 0x if the table has any row, and
    // inserts one row holding 0x otherwise.
    EXPECT_EQ(SqlServerRoutines::clearBlobScript(QStringLiteral("#file"), QStringLiteral("body"), QString()),
              (QStringList{QStringLiteral("set nocount on"),
                           QStringLiteral("if exists(select 1 from #file) update #file set body = 0x"),
                           QStringLiteral("else insert #file (body) values (0x)")}));
    // The condition goes on a line of its own after "where". :pos and :buffer stay as parameters
    // for the caller, and updatetext with a delete length of 0 writes the chunk at :pos without
    // removing any bytes.
    EXPECT_EQ(SqlServerRoutines::appendChunkScript(QStringLiteral("Files"), QStringLiteral("Data"), QStringLiteral("Id = 3")),
              (QStringList{QStringLiteral("declare @ptr binary(16)"), QStringLiteral("select @ptr=textptr(Data) from Files"),
                           QStringLiteral("where Id = 3"), QStringLiteral("updatetext Files.Data @ptr :pos 0 :buffer")}));

    // The table name with a blank is bracketed wherever it appears. The script creates a temporary
    // table, reads the blob with readtext using a size of 8000, writes to the destination path
    // through sp_OAMethod and drops the table in its last line.
    const QStringList save = SqlServerRoutines::saveBlobScript(QStringLiteral("My Files"), QStringLiteral("Data"), QString(),
                                                               QStringLiteral("C:\\out\\f.bin"), false);
    ASSERT_EQ(save.size(), 22);
    EXPECT_EQ(save[1], QStringLiteral("create table #tmp_file_transfer_store (body image)"));
    EXPECT_EQ(save[3], QStringLiteral("select @ptr = textptr(Data), @s = datalength(Data) from [My Files]"));
    // The readtext statement is held as text in @f, so the bracketed name is quoted twice: first
    // as an identifier and then inside a literal, which doubles any quote it holds.
    EXPECT_EQ(save[7], QStringLiteral("set @c = 0 set @i = 8000 set @f = 'readtext [My Files].Data @ptr @c @i'"));
    EXPECT_EQ(save[18], QStringLiteral("set @destpath = 'C:\\out\\f.bin'"));
    EXPECT_EQ(save[19], QStringLiteral("EXEC sp_OAMethod @Stream, 'SaveToFile', null, @destpath, 2"));
    EXPECT_EQ(save[21], QStringLiteral("drop table #tmp_file_transfer_store"));
    // A name with a quote stays inside the readtext text.
    EXPECT_EQ(SqlServerRoutines::saveBlobScript(QStringLiteral("it's"), QStringLiteral("Data"), QString(), QStringLiteral("p"), false)[7],
              QStringLiteral("set @c = 0 set @i = 8000 set @f = 'readtext [it''s].Data @ptr @c @i'"));

    EXPECT_EQ(SqlServerRoutines::versionQuery()[2], QStringLiteral("select  convert(int, substring(@v, 1, charindex('.', @v)-1))"));
    // The table name is passed to object_id as a literal, so its quote is doubled; the range on
    // indid leaves out 0 and 255.
    EXPECT_EQ(SqlServerRoutines::indexQuery(QStringLiteral("O'T"))[1],
              QStringLiteral("where I.id = object_id('O''T') and I.indid > 0 and I.indid < 255"));
}

// tableName drops the "dbo." schema and turns a bracketed name into a double-quoted one. It places
// a "#" temporary name in pg_temp, quoted because "#" is not allowed bare.
TEST(PostgresTexts, NamesAndShellCommandsAreQuoted)
{
    EXPECT_EQ(PostgresRoutines::tableName(QStringLiteral("dbo.USR_Actions")), QStringLiteral("USR_Actions"));
    EXPECT_EQ(PostgresRoutines::tableName(QStringLiteral("[My Table]")), QStringLiteral("\"My Table\""));
    EXPECT_EQ(PostgresRoutines::tableName(QStringLiteral("#file")), QStringLiteral("pg_temp.\"#file\""));
    EXPECT_EQ(PostgresRoutines::columnName(QStringLiteral("a\"b")), QStringLiteral("\"a\"\"b\""));
    // The path is single-quoted for the shell, with each quote written as '\'' (close, escaped
    // quote, reopen), so "$(x)" is not expanded. The "--" ends mkdir's options, so a path starting
    // with "-" is not read as one.
    EXPECT_EQ(PostgresRoutines::mkdirCommand(QStringLiteral("/srv/it's $(x)")), QStringLiteral("mkdir -p -- '/srv/it'\\''s $(x)'"));
}
