// The rights the demo hands out: no role but "Администраторы" holds an operation that writes SQL texts
// which others run (dictionaries, menu entries and their parameters, reports, card layouts, base-type
// methods) or that gives out rights; no card layout carries the demo administrator's password, and the
// demo's remote data card connects as a login of its own that may only read.

#include "platform/core/exception.h"
#include "platform/data/connection/connection.h"
#include "shell/datamodule/tdm.h"
#include "shell/main/tmainform.h"

#include "demologin.h"
#include "qvtest.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>

#include <gtest/gtest.h>

namespace {

// The operations whose texts others run, and those that give out rights.
const QStringList SqlWritingOperations = {
    QStringLiteral("sp_APP_DictSetup"),        QStringLiteral("sp_APP_DictFields"),
    QStringLiteral("sp_APP_MenuEntry"),        QStringLiteral("st_APP_MenuParams"),
    QStringLiteral("sp_APP_Reports"),          QStringLiteral("sp_APP_InstanceCards"),
    QStringLiteral("sp_APP_BaseTypes"),        QStringLiteral("st_USR_Permissions"),
    QStringLiteral("st_USR_Actions"),          QStringLiteral("st_USR_AllowedBaseTypes"),
    QStringLiteral("st_USR_AllowedMenuEntries")};

// The statements of the demo files that make the cluster's logins (the demo script leaves them out).
QStringList demoLoginStatements(const QString &login)
{
    QStringList statements;
    for (const QString &name : QDir(QStringLiteral(QV_DEMO_DIR)).entryList({QStringLiteral("*.sql")}, QDir::Files, QDir::Name)) {
        QFile file(QStringLiteral(QV_DEMO_DIR) + u'/' + name);
        EXPECT_TRUE(file.open(QIODevice::ReadOnly));
        for (const QString &line : QString::fromUtf8(file.readAll()).split(u'\n'))
            if (line.startsWith(QStringLiteral("select qv_create_user('%1'").arg(login)))
                statements << line;
    }
    return statements;
}

class DemoGrants : public ::testing::Test {
protected:
    void SetUp() override
    {
        form.resize(800, 500);
        LogInToDemo(form);
        ASSERT_TRUE(form.MainConn->connected());
    }
    TMainForm form;
    Tdm data{*form.MainConn};
};

} // namespace

TEST_F(DemoGrants, NoRoleButTheAdministratorsHoldsAnOperationThatWritesSqlOthersRun)
{
    qv::data::Connection &db = *form.MainConn;
    const QString list = SqlWritingOperations.join(u',').toLower();
    // Every operation of the list exists, so the list keeps up with the operations.
    EXPECT_EQ(DemoValue(db, "select count(*) from vw_USR_Actions where lower(ObjectName) = any(string_to_array(:l, ','))", {list})
                  .toInt(),
              SqlWritingOperations.size());
    EXPECT_EQ(DemoValue(db,
                        "select coalesce(string_agg(r.RoleName || ': ' || a.ObjectName, ', ' order by r.RoleName, a.ObjectName), '') "
                        "from USR_Permissions p join USR_Roles r on r.IdRole = p.IdRole join USR_Actions a on a.IdAction = p.IdAction "
                        "where r.RoleName <> 'Администраторы' and lower(a.ObjectName) = any(string_to_array(:l, ','))",
                        {list})
                  .toString(),
              QString());
    // The administrators hold them all.
    EXPECT_EQ(DemoValue(db,
                        "select count(*) from USR_Permissions p join USR_Roles r on r.IdRole = p.IdRole join USR_Actions a "
                        "on a.IdAction = p.IdAction where r.RoleName = 'Администраторы' "
                        "and lower(a.ObjectName) = any(string_to_array(:l, ','))",
                        {list})
                  .toInt(),
              SqlWritingOperations.size());
}

TEST_F(DemoGrants, TheSnapshotCardConnectsAsALoginOfItsOwnThatMayOnlyRead)
{
    qv::data::Connection &db = *form.MainConn;
    // No layout carries the demo logins' password.
    EXPECT_EQ(DemoValue(db, "select count(*) from vw_APP_InstanceCards where CardControls ~* 'User ID=qv_(demo|editor)|Password=qv_demo'")
                  .toInt(),
              0);
    const QString layout =
        DemoValue(db, "select CardControls from vw_APP_InstanceCards where CardControls like '%TZRRemoteDataControl%'").toString();
    const QRegularExpressionMatch match = QRegularExpression(QStringLiteral("ConnectionString = '([^']*)'")).match(layout);
    ASSERT_TRUE(match.hasMatch()) << layout.toStdString();
    const QString connectionString = match.captured(1);
    const QRegularExpressionMatch user = QRegularExpression(QStringLiteral("User ID=([^;]*)")).match(connectionString);
    ASSERT_TRUE(user.hasMatch());
    EXPECT_EQ(user.captured(1), QStringLiteral("qv_snapshot"));

    // The login as the demo makes it.
    const QStringList make = demoLoginStatements(user.captured(1));
    ASSERT_EQ(make.size(), 1);
    DemoValue(db, make.front());
    EXPECT_EQ(DemoValue(db, "select count(*) from USR_Permissions p join USR_UserRoles ur on ur.IdRole = p.IdRole "
                            "join USR_Users u on u.IdUser = ur.IdUser where u.UserName = :u",
                        {user.captured(1)})
                  .toInt(),
              0);

    // With the layout's own connection string: the card's query reads the rubrics, and writing is refused.
    qv::data::Connection snapshot;
    snapshot.setConnectionString(connectionString);
    ASSERT_NO_THROW(snapshot.open());
    EXPECT_EQ(DemoValue(snapshot, "select count(*) from vw_MD_InstanceName i join vw_MD_BaseTypes t on t.IdBaseType = i.IdBaseType "
                                  "where t.BaseTypeAlias = 'Rubric'")
                  .toInt(),
              DemoValue(db, "select count(*) from MD_Instances i join MD_BaseTypes t on t.IdBaseType = i.IdBaseType "
                            "where t.BaseTypeAlias = 'Rubric'")
                  .toInt());
    EXPECT_EQ(DemoValue(snapshot, "select count(*) from vw_MD_InstanceName i join vw_MD_BaseTypes t on t.IdBaseType = i.IdBaseType "
                                  "where t.BaseTypeAlias = 'Article'")
                  .toInt(),
              0);
    for (const QString &write : {QStringLiteral("select * from sp_APP_DictSetup(null, 'x', 'Id', 'select 1', null, null, null, 0)"),
                                 QStringLiteral("select * from sp_APP_MenuEntry(null, 0, 'x')"),
                                 QStringLiteral("select * from st_USR_Permissions(1, 1, 0)")}) {
        SCOPED_TRACE(write.toStdString());
        try {
            DemoValue(snapshot, write);
            ADD_FAILURE() << "written";
        } catch (const qv::Exception &e) {
            EXPECT_TRUE(e.message().contains(QStringLiteral("Недостаточно прав"))) << e.message().toStdString();
        }
    }
}
