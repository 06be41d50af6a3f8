// "Управление конфигурацией" on a SQL Server information space. SQL Server cannot run here, so a
// connection of the SQL Server kind goes to a driver that records every statement and answers the
// configuration tables with rows as SQL Server does; an object the space does not have (the reference
// database's views) fails as "Invalid object name".

#include "platform/data/connection/connection.h"
#include "platform/data/connection/servererror.h"
#include "platform/data/drivers/driverregistry.h"
#include "shell/admin/tfmcfg.h"
#include "shell/datamodule/tdm.h"

#include "qel_common/data/tqeladoquery.h"

#include "driverrows.h"

#include <gtest/gtest.h>

using namespace qv::data;

namespace {

// A canned answer: a statement starting with select, case-insensitively, gets these columns and
// rows.
struct Table {
    QString select;
    QList<ColumnInfo> columns;
    QList<QVariantList> rows;
};

// Records statements and answers the selects of the configuration tables by their beginning.
class SqlServerSpace : public Driver {
public:
    // These are static because the registry creates the driver itself; the test reaches them
    // through the class and must clear them, since they outlive each test.
    static inline QStringList statements;
    static inline QList<Table> tables;

    void open(const ConnectParams &) override { m_open = true; }
    void close() override { m_open = false; }
    bool isOpen() const override { return m_open; }
    std::vector<DriverResult> execute(const SqlStatement &statement, int) override
    {
        // Parts are joined with "?", so a bound parameter appears as "?" in the recorded text,
        // e.g. "... WHERE IdComponent = ?".
        const QString text = statement.parts.join(QStringLiteral("?"));
        statements.append(text);
        // The first table whose select begins the text answers, so a prefix that matches several
        // statements must come after the longer ones.
        for (const Table &t : tables) {
            if (!text.startsWith(t.select, Qt::CaseInsensitive))
                continue;
            return qvtest::driverRows(t.columns, t.rows);
        }
        // Any other statement with " FROM " fails with the word after it, e.g. "select * from vw_X
        // where ..." gives "Invalid object name 'vw_X'."; statements without FROM get one empty
        // result.
        if (const qsizetype from = text.indexOf(QStringLiteral(" FROM "), 0, Qt::CaseInsensitive); from >= 0)
            throw ServerError(QStringLiteral("Invalid object name '%1'.").arg(text.mid(from + 6).section(u' ', 0, 0)),
                              ErrorCode::General);
        // The one empty result is the answer for a statement with no FROM.
        return std::vector<DriverResult>(1);
    }
    TransactionState transactionState() const override { return TransactionState::Idle; }
    QString serverVersion() const override { return QStringLiteral("15.00.2000"); }
    QString databaseName() const override { return QStringLiteral("Space"); }
    QString userName() const override { return QStringLiteral("admin"); }

private:
    bool m_open = false;
};

// Columns default to String, so only integer and boolean columns name a type.
ColumnInfo column(const char *name, FieldType type = FieldType::String)
{
    return ColumnInfo{QString::fromLatin1(name), type};
}

} // namespace

TEST(CfgOnSqlServer, TheWindowReadsTheConfigurationTables)
{
    // Registered under the Odbc driver name, so opening a SQL Server kind connection below creates
    // a SqlServerSpace.
    DriverRegistry::registerDriver(DriverRegistry::Odbc.toString(), [] { return std::make_unique<SqlServerSpace>(); });
    SqlServerSpace::statements.clear();
    const auto integer = FieldType::Integer;
    const auto boolean = FieldType::Boolean;
    // Each row lists its values in column order; the ids link the tables: component 1, parameter
    // 11, site 3, site component 7, user 5.
    SqlServerSpace::tables = {
        {QStringLiteral("SELECT IdParameter, ParamName, IdComponent FROM CFG_Parameters"),
         {column("IdParameter", integer), column("ParamName"), column("IdComponent", integer)},
         {{11, QStringLiteral("Период"), 1}}},
        {QStringLiteral("SELECT IdUser, UserName FROM USR_Users"),
         {column("IdUser", integer), column("UserName")},
         {{5, QStringLiteral("operator")}}},
        {QStringLiteral("SELECT * FROM CFG_SystemComponents"),
         {column("IdComponent", integer), column("ComponentName"), column("ComponentDesc"), column("ComponentAlias"),
          column("ApplicationName"), column("IsService", boolean), column("IsActive", boolean)},
         {{1, QStringLiteral("Рассылка"), QStringLiteral("Письма подписчикам"), QStringLiteral("mailer"),
           QStringLiteral("qvmail"), true, true}}},
        {QStringLiteral("SELECT * FROM CFG_Parameters WHERE"),
         {column("IdParameter", integer), column("IdComponent", integer), column("ParamName"), column("DefaultValue")},
         {{11, 1, QStringLiteral("Период"), QStringLiteral("60")}}},
        {QStringLiteral("SELECT * FROM CFG_Sites"),
         {column("IdSite", integer), column("SiteAlias"), column("SiteDescription"), column("IsActive", boolean),
          column("IsSubscriber", boolean)},
         {{3, QStringLiteral("central"), QStringLiteral("Центральный комплекс"), true, false}}},
        {QStringLiteral("SELECT * FROM CFG_SiteComponents WHERE"),
         {column("IdSiteComp", integer), column("IdSite", integer), column("IdComponent", integer),
          column("SiteCompName")},
         {{7, 3, 1, QStringLiteral("Рассылка центра")}}},
        {QStringLiteral("SELECT * FROM CFG_ParamValues WHERE"),
         {column("IdParamValue", integer), column("IdParameter", integer), column("IdSiteComp", integer),
          column("IdUser", integer), column("ParamValue")},
         {{21, 11, 7, 5, QStringLiteral("15")}}},
    };
    Connection space;
    space.setConnectionString(QStringLiteral("Provider=SQLOLEDB;Persist Security Info=False;Data Source=SRV;"
                                             "Initial Catalog=Space;User ID=admin;Password=p"));
    space.open();
    ASSERT_EQ(space.serverKind(), ServerKind::SqlServer);
    // dm is saved here and put back after the block, so later code sees the value it had before
    // this test.
    Tdm *const previous = dm;
    {
        Tdm module(space);
        TfmCfg form;
        ASSERT_TRUE(form.Comp->active());
        EXPECT_EQ(form.Comp->fieldByName(u"ComponentName")->asString(), QStringLiteral("Рассылка"));
        EXPECT_EQ(form.Params->fieldByName(u"DefaultValue")->asString(), QStringLiteral("60"));
        EXPECT_EQ(form.Sites->fieldByName(u"SiteAlias")->asString(), QStringLiteral("central"));
        // SiteComp's ComponentName and ParamValues' ParamName and UserName come from other tables.
        // Component 1, parameter 11 and user 5 resolve to "Рассылка", "Период" and "operator".
        EXPECT_EQ(form.SiteComp->fieldByName(u"ComponentName")->asString(), QStringLiteral("Рассылка"));
        EXPECT_EQ(form.ParamValues->fieldByName(u"ParamName")->asString(), QStringLiteral("Период"));
        EXPECT_EQ(form.ParamValues->fieldByName(u"UserName")->asString(), QStringLiteral("operator"));
        // No statement may touch a vw_ view, which this space would reject as an invalid object
        // name.
        for (const QString &text : std::as_const(SqlServerSpace::statements))
            EXPECT_FALSE(text.contains(QStringLiteral("vw_"))) << text.toStdString();
    }
    dm = previous;
}
