/*
 * Tests the SQL Server dialect that turns a parsed procedure call and its Parameters into an ODBC
 * statement: inputs become "?" markers with bound values, each OUTPUT argument becomes a declared
 * @qv_pN variable seeded by a marker and selected at the end, and a return value gets a variable
 * of its own. readProcedureOutputs maps the last row result back onto the parameters by column
 * name. Other tests cover variable types, quoting, and how ProviderFactory chooses a driver and a
 * server kind from the connection string as separate choices, refusing unusable providers with
 * DataError.
 */
#include "platform/core/variant.h"
#include "platform/data/connection/connection.h"
#include "platform/data/connection/connectionstring.h"
#include "platform/data/connection/dataerror.h"
#include "platform/data/drivers/driverregistry.h"
#include "platform/data/connection/parameters.h"
#include "platform/data/drivers/pgdriver.h"
#include "platform/data/connection/procedurecall.h"
#include "platform/data/drivers/providerfactory.h"
#include "platform/data/drivers/sqlserverdialect.h"

#include <gtest/gtest.h>

using namespace qv::data;

namespace {

// The statement as the server receives it over ODBC: every marker a "?".
QString sentText(const SqlStatement &st)
{
    // A "?" follows each part that has a marker; a part beyond the last marker gets none. Parts
    // {"EXEC p ", ", ", ""} with two markers give "EXEC p ?, ?".
    QString out;
    for (qsizetype i = 0; i < st.parts.size(); ++i) {
        out += st.parts[i];
        if (i < st.markers.size())
            out += u'?';
    }
    return out;
}

} // namespace

TEST(SqlServerDialect, ProcedureCallsBecomeBatchesThatSelectTheirOutputs)
{
    struct Case {
        const char *name;
        const char *text;
        const char *expected;
        int values;
    };
    // values counts the bound values, one per marker. Literals such as 'a''b', NULL and 1 stay in
    // the text, so the first case binds 2; the second binds the SET marker plus three inputs, 4.
    // OUT is written back as OUTPUT, and DEFAULT, a plain variable, a group number and a bracketed
    // name pass unchanged.
    const Case cases[] = {
        {"inputs only", "EXEC st_USR_Actions :IdAction, :ActionDescription, 'a''b', NULL, 1",
         "EXEC st_USR_Actions ?, ?, 'a''b', NULL, 1", 2},
        {"output key first",
         "EXEC st_USR_Actions :IdAction OUTPUT , :ActionDescription, :ActionAlias, :ObjectName, 0",
         "DECLARE @qv_p1 int;\nSET @qv_p1 = ?;\nEXEC st_USR_Actions @qv_p1 OUTPUT, ?, ?, ?, 0;\nSELECT @qv_p1 AS [IdAction]", 4},
        {"named arguments, default and a variable",
         "EXEC dbo.sp_X @Id = :Id OUT, @Mode = DEFAULT, @v", "DECLARE @qv_p1 int;\nSET @qv_p1 = ?;\n"
                                                              "EXEC dbo.sp_X @Id = @qv_p1 OUTPUT, @Mode = DEFAULT, @v;\nSELECT @qv_p1 AS [Id]", 1},
        {"group number and an odd name", "EXEC [my proc];2 :A", "EXEC [my proc];2 ?", 1},
    };
    for (const Case &c : cases) {
        auto call = ProcedureCall::parse(QString::fromUtf8(c.text));
        ASSERT_TRUE(call.has_value()) << c.name;
        Parameters params;
        params.parseSql(QString::fromUtf8(c.text));
        for (const auto &p : params) {
            // Names starting with "Id" get Integer, so their variables are declared int; the rest
            // get the string "x".
            if (p->name().startsWith(QLatin1String("Id")))
                p->setDataType(FieldType::Integer);
            p->setValue(p->dataType() == FieldType::Integer ? QVariant(5) : QVariant(QStringLiteral("x")));
        }
        const SqlStatement st = SqlServerDialect().procedureStatement(*call, params);
        EXPECT_EQ(sentText(st), QString::fromUtf8(c.expected)) << c.name;
        EXPECT_EQ(st.values.size(), c.values) << c.name;
    }
}

TEST(SqlServerDialect, ReturnValueAndOutputsAreReadFromTheLastRow)
{
    auto call = ProcedureCall::parse(QStringLiteral("EXEC st_X :Id OUTPUT, :Name"));
    ASSERT_TRUE(call.has_value());
    Parameters params;
    // The ReturnValue parameter gets @qv_return_value, declared after the outputs, assigned by
    // EXEC and selected last as return_value.
    params.add(QStringLiteral("@RETURN_VALUE"), FieldType::Integer, ParameterDirection::ReturnValue);
    params.add(QStringLiteral("Id"), FieldType::LargeInt, ParameterDirection::InputOutput, 0, 1);
    params.add(QStringLiteral("Name"), FieldType::String, ParameterDirection::Input, 0, QStringLiteral("n"));
    const SqlStatement st = SqlServerDialect().procedureStatement(*call, params);
    EXPECT_EQ(sentText(st), QStringLiteral("DECLARE @qv_p1 bigint;\nSET @qv_p1 = ?;\nDECLARE @qv_return_value int;\n"
                                           "EXEC @qv_return_value = st_X @qv_p1 OUTPUT, ?;\n"
                                           "SELECT @qv_p1 AS [Id], @qv_return_value AS return_value"));

    // The procedure's own rows come first; the outputs are the last row result.
    auto own = std::make_shared<RowStore>(QList<ColumnInfo>{ColumnInfo{QStringLiteral("Id"), FieldType::Integer}});
    own->setValue(own->appendRow(), 0, 99);
    auto outputs = std::make_shared<RowStore>(QList<ColumnInfo>{ColumnInfo{QStringLiteral("Id"), FieldType::LargeInt},
                                                                ColumnInfo{QStringLiteral("return_value"), FieldType::Integer}});
    const quint32 r = outputs->appendRow();
    outputs->setValue(r, 0, 42);
    outputs->setValue(r, 1, 3);
    // The middle result has only a row count and no rows.
    std::vector<DriverResult> results(3);
    results[0].rows = own;
    results[1].rowsAffected = 1;
    results[2].rows = outputs;
    SqlServerDialect().readProcedureOutputs(*call, params, results);
    EXPECT_EQ(params.paramByName(u"Id")->value().toLongLong(), 42);
    EXPECT_EQ(params.paramByName(u"@RETURN_VALUE")->value().toInt(), 3);
}

TEST(SqlServerDialect, VariablesAreWideEnoughForTheirValues)
{
    struct Case {
        FieldType type;
        int size;
        const char *expected;
    };
    // A String with size 50 gives nvarchar(50); size 0 and Memo give nvarchar(max).
    const Case cases[] = {
        {FieldType::Integer, 0, "int"},         {FieldType::LargeInt, 0, "bigint"},
        {FieldType::SmallInt, 0, "smallint"},   {FieldType::Boolean, 0, "bit"},
        {FieldType::DateTime, 0, "datetime"},   {FieldType::String, 50, "nvarchar(50)"},
        {FieldType::String, 0, "nvarchar(max)"}, {FieldType::Memo, 0, "nvarchar(max)"},
        {FieldType::Blob, 0, "varbinary(max)"}, {FieldType::BCD, 0, "decimal(38,10)"},
    };
    for (const Case &c : cases) {
        Parameter p(QStringLiteral("P"), c.type, ParameterDirection::Output, c.size);
        EXPECT_EQ(SqlServerDialect::variableType(p), QString::fromLatin1(c.expected)) << fieldTypeName(c.type).toStdString();
    }
}

TEST(SqlServerDialect, QuotesNamesAndTexts)
{
    const SqlServerDialect d;
    // A closing bracket inside a name is doubled, and text gets the N prefix with its quote
    // doubled.
    EXPECT_EQ(d.quoteIdentifier(QStringLiteral("a]b")), QStringLiteral("[a]]b]"));
    EXPECT_EQ(d.quoteText(QStringLiteral("it's")), QStringLiteral("N'it''s'"));
    EXPECT_EQ(d.kind(), ServerKind::SqlServer);
    EXPECT_FALSE(d.guardsStatementsInTransactions());
    // The returned row comes from OUTPUT INSERTED.*, placed between the column list and VALUES.
    EXPECT_EQ(d.insertReturningSql(QStringLiteral("[T]"), {QStringLiteral("[A]"), QStringLiteral("[B]")},
                                   {QStringLiteral("?"), QStringLiteral("?")}),
              QStringLiteral("INSERT INTO [T] ([A], [B]) OUTPUT INSERTED.* VALUES (?, ?)"));
}

TEST(ProviderChoice, TheRemoteProviderFailsAtOnceWithAClearMessage)
{
    Connection c;
    // The remote provider is refused at open with DataError, and the connection stays closed.
    c.setConnectionString(QStringLiteral("Provider=MS Remote;Remote Server=http://srv;Remote Provider=SQLOLEDB;"
                                         "Persist Security Info=False;Data Source=db;User ID=u;Password=p"));
    try {
        c.open();
        FAIL() << "opened a remote connection";
    } catch (const DataError &e) {
        EXPECT_EQ(e.message(), QStringLiteral("Удалённый поставщик данных MS REMOTE (подключение через HTTP-сервер) в этой "
                                              "системе недоступен. Подключитесь к серверу базы данных напрямую."));
    }
    EXPECT_FALSE(c.connected());
}

TEST(ProviderChoice, ServerKindAndDriverAreSeparateChoices)
{
    struct Case {
        const char *connectionString;
        bool odbc;
        ServerKind kind;
    };
    // The odbc flag tells whether the ODBC factory must be called; the kind comes from the dialect
    // alone. PostgreSQL uses its own driver unless an ODBC Driver key is given, and keeps the
    // PostgreSQL kind either way.
    const Case cases[] = {
        {"Provider=PostgreSQL;Data Source=h", false, ServerKind::PostgreSQL},
        {"Provider=PostgreSQL;ODBC Driver=PostgreSQL Unicode;Data Source=h", true, ServerKind::PostgreSQL},
        {"Provider=SQLOLEDB.1;Data Source=h", true, ServerKind::SqlServer},
        {"Provider=SQLNCLI11;Data Source=h", true, ServerKind::SqlServer},
    };
    // Without an ODBC driver in the program, the ODBC route is refused with a clear message.
    if (!DriverRegistry::contains(DriverRegistry::Odbc)) {
        try {
            ProviderFactory::create(ConnectionString::parse(QStringLiteral("Provider=SQLOLEDB;Data Source=h")));
            FAIL() << "no error";
        } catch (const DataError &e) {
            EXPECT_TRUE(e.message().contains(QStringLiteral("ODBC"))) << e.message().toStdString();
        }
    }
    bool madeOdbc = false;
    // The factory only records that it was called, so each case can tell which driver was chosen.
    DriverRegistry::registerDriver(DriverRegistry::Odbc.toString(), [&madeOdbc]() -> std::unique_ptr<Driver> {
        madeOdbc = true;
        return std::make_unique<PgDriver>(); // any driver will do: only the choice is looked at
    });
    for (const Case &c : cases) {
        madeOdbc = false;
        const Provider p = ProviderFactory::create(ConnectionString::parse(QString::fromLatin1(c.connectionString)));
        EXPECT_EQ(madeOdbc, c.odbc) << c.connectionString;
        EXPECT_EQ(p.dialect->kind(), c.kind) << c.connectionString;
    }
    // A provider with no known dialect throws DataError.
    EXPECT_THROW(ProviderFactory::create(ConnectionString::parse(QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0"))), DataError);
}
