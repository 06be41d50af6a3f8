// Rights: the views that are meant to show a user only what the user's roles allow do so, and the
// administrator sees everything.

#include "spacetest.h"
#include "qvtest.h"

#include <gmock/gmock.h>

#include <unistd.h>

namespace {

// A login whose role may see type A and some menu entries, and a login without any role.
class Rights : public SpaceTest {
public:
    static void SetUpTestSuite()
    {
        PgSession admin;
        admin.exec("select qv_create_user($1, $2, array[$3::text])", {reader(), password(), readerRole()});
        admin.exec("select qv_create_user($1, $2)", {stranger(), password()});
    }
    static void TearDownTestSuite()
    {
        PgSession admin;
        admin.exec("select qv_drop_user($1), qv_drop_user($2)", {reader(), stranger()});
    }
    static QString reader() { return QStringLiteral("qvt_%1_reader").arg(::getpid()); }
    static QString stranger() { return QStringLiteral("qvt_%1_stranger").arg(::getpid()); }
    static QString readerRole() { return QStringLiteral("Читатели %1").arg(::getpid()); }
    static QString password() { return QStringLiteral("secret"); }

protected:
    int readerRoleId() { return id("select IdRole from USR_Roles where RoleName = $1", {readerRole()}); }

    int menuEntry(const QString &name, int parent)
    {
        return admin.exec("select IdMenuEntry from sp_APP_MenuEntry(null, $1, $2)", {parent, name}).scalar().toInt();
    }
};

} // namespace

TEST_F(Rights, TheInstanceListShowsTheInstancesOfAllowedTypesOnly)
{
    admin.exec("select st_USR_AllowedBaseTypes($1, $2, 0)", {readerRoleId(), typeA});
    PgSession reading(reader(), password());
    PgSession strange(stranger(), password());

    const QString list = QStringLiteral("select IdInstance from vw_APP_InterfaceInstances where IdBaseType in (%1, %2) "
                                        "order by IdInstance").arg(typeA).arg(typeB);
    EXPECT_EQ(reading.exec(list).column("idinstance"), QStringList{QString::number(a1)});
    EXPECT_TRUE(strange.exec(list).column("idinstance").isEmpty());
    EXPECT_EQ(admin.exec(list).count(), 3);

    // Revoking the right hides the instances again.
    admin.exec("select st_USR_AllowedBaseTypes($1, $2, 2)", {readerRoleId(), typeA});
    EXPECT_EQ(reading.exec(list).count(), 0);
}

TEST_F(Rights, TheMenuShowsTheEntriesAllowedToTheUsersRoles)
{
    const int top = menuEntry("Верхний " + prefix, 0);
    const int child = menuEntry("Вложенный " + prefix, top);
    const int hidden = menuEntry("Скрытый " + prefix, top);
    const int other = menuEntry("Чужой " + prefix, 0);
    for (int entry : {top, child})
        admin.exec("select st_USR_AllowedMenuEntries($1, $2, 0)", {readerRoleId(), entry});

    const QString menu = QStringLiteral("select IdMenuEntry, IdMenuParent, HasChildren from vw_APP_MenuEntry "
                                        "where IdMenuEntry in (%1, %2, %3, %4) order by IdMenuEntry")
                             .arg(top).arg(child).arg(hidden).arg(other);
    PgSession reading(reader(), password());
    const PgRows seen = reading.exec(menu);
    EXPECT_EQ(seen.column("idmenuentry"), (QStringList{QString::number(top), QString::number(child)}));
    EXPECT_EQ(seen.column("idmenuparent"), (QStringList{"0", QString::number(top)}));
    EXPECT_EQ(seen.column("haschildren"), (QStringList{"1", "0"}));

    PgSession strange(stranger(), password());
    EXPECT_EQ(strange.exec(menu).count(), 0);
    EXPECT_EQ(admin.exec(menu).count(), 4);
}

TEST_F(Rights, ANewMenuEntryInheritsTheRolesOfItsParent)
{
    const int top = menuEntry("Раздел " + prefix, 0);
    admin.exec("select st_USR_AllowedMenuEntries($1, $2, 0)", {readerRoleId(), top});
    const int child = menuEntry("Пункт " + prefix, top);
    EXPECT_EQ(admin.scalar("select string_agg(RoleName, ',') from vw_USR_AllowedMenuEntries where IdMenuEntry = $1", {child}),
              readerRole());
}

TEST_F(Rights, PermissionsFollowTheOperationsOfTheUsersRoles)
{
    const int action = id("insert into USR_Actions (ActionDescription, ActionAlias, ObjectName) values ($1, $2, $3) "
                          "returning IdAction",
                          {"Операция " + prefix, "op" + prefix, "sp_Test_" + prefix});
    admin.exec("insert into USR_Permissions (IdRole, IdAction) values ($1, $2)", {readerRoleId(), action});
    PgSession reading(reader(), password());
    PgSession strange(stranger(), password());
    const QString question = "select qv_has_permission($1)";
    EXPECT_EQ(reading.scalar(question, {"SP_TEST_" + prefix}), "t");
    EXPECT_EQ(strange.scalar(question, {"sp_Test_" + prefix}), "f");
    EXPECT_EQ(admin.scalar(question, {"sp_Test_" + prefix}), "t");
    EXPECT_THAT(strange.error("select qv_require_permission($1, 'снимать блокировки')", {"sp_Test_" + prefix}).toStdString(),
                ::testing::HasSubstr("Недостаточно прав"));
}

TEST_F(Rights, SettingsGivenForAUserOverrideThoseForEveryone)
{
    const int component = id("select IdComponent from st_CFG_SystemComponents(null, $1, null, $2)",
                             {"Компонент " + prefix, "comp" + prefix});
    const int parameter = id("select IdParameter from st_CFG_Parameters(null, $1, 'Title', 'по умолчанию')", {component});
    const int site = id("select IdSite from st_CFG_Sites(null, $1)", {"site" + prefix});
    const int siteComp = id("select IdSiteComp from st_CFG_SiteComponents(null, $1, $2, 'на сайте')", {site, component});

    const QString setting = "select ParamValue from vw_CFG_Parameters where ComponentAlias = $1 and ParamName = 'Title'";
    PgSession reading(reader(), password());
    EXPECT_EQ(reading.scalar(setting, {"comp" + prefix}), "по умолчанию");

    admin.exec("select st_CFG_ParamValues(null, $1, $2, 0, 'для всех')", {parameter, siteComp});
    admin.exec("select st_CFG_ParamValues(null, $1, $2, IdUser, 'для читателя') from USR_Users where UserName = $3",
               {parameter, siteComp, reader()});
    EXPECT_EQ(reading.scalar(setting, {"comp" + prefix}), "для читателя");
    PgSession strange(stranger(), password());
    EXPECT_EQ(strange.scalar(setting, {"comp" + prefix}), "для всех");
}

TEST_F(Rights, OnlyAdministratorsCreateLoginsAndExistingForeignRolesAreLeftAlone)
{
    PgSession reading(reader(), password());
    EXPECT_FALSE(reading.error("select qv_create_user('qvt_never', 'x')").isEmpty());
    for (const QString &foreign : {QStringLiteral("qv_user"), qvtest::database().user, QStringLiteral("pg_monitor")}) {
        SCOPED_TRACE(foreign.toStdString());
        EXPECT_THAT(admin.error("select qv_create_user($1, 'x')", {foreign}).toStdString(),
                    ::testing::HasSubstr("не является пользователем информационного пространства"));
    }
    EXPECT_EQ(admin.scalar("select rolcanlogin from pg_roles where rolname = 'qv_user'"), "f");
    // Making an existing login again only sets its password.
    EXPECT_EQ(admin.scalar("select qv_create_user($1, $2)", {reader(), password()}),
              admin.scalar("select IdUser from USR_Users where UserName = $1", {reader()}));
}
