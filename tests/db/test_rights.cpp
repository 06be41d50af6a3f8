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
    // Runs once before the suite's tests. It makes two logins that every test shares: reader gets
    // the role readerRole, and stranger gets no role array. Tests that grant rights to the role
    // must take them back, because the role outlives each test.
    static void SetUpTestSuite()
    {
        PgSession admin;
        admin.exec("select qv_create_user($1, $2, array[$3::text])", {reader(), password(), readerRole()});
        admin.exec("select qv_create_user($1, $2)", {stranger(), password()});
    }
    // Runs once after the suite's last test and drops both logins in one statement.
    static void TearDownTestSuite()
    {
        PgSession admin;
        admin.exec("select qv_drop_user($1), qv_drop_user($2)", {reader(), stranger()});
    }
    // The process id keeps two test processes on one server apart. For example, pid 4242 gives
    // qvt_4242_reader.
    static QString reader() { return QStringLiteral("qvt_%1_reader").arg(::getpid()); }
    static QString stranger() { return QStringLiteral("qvt_%1_stranger").arg(::getpid()); }
    static QString readerRole() { return QStringLiteral("Читатели %1").arg(::getpid()); }
    static QString password() { return QStringLiteral("secret"); }

protected:
    // Looks the role up by the name SetUpTestSuite gave it, so it only works between suite setup
    // and teardown.
    int readerRoleId() { return id("select IdRole from USR_Roles where RoleName = $1", {readerRole()}); }

    // The SQL takes the parent first and the name second, the reverse of this method's arguments.
    // A parent of 0 is how these tests make a top-level entry.
    int menuEntry(const QString &name, int parent)
    {
        return admin.exec("select IdMenuEntry from sp_APP_MenuEntry(null, $1, $2)", {parent, name}).scalar().toInt();
    }
};

} // namespace

TEST_F(Rights, TheInstanceListShowsTheInstancesOfAllowedTypesOnly)
{
    // In these tests a last argument of 0 grants the type to the role, and 2 revokes it.
    admin.exec("select st_USR_AllowedBaseTypes($1, $2, 0)", {readerRoleId(), typeA});
    PgSession reading(reader(), password());
    PgSession strange(stranger(), password());

    // Limiting the list to types A and B keeps other instances in the database out of the count.
    // The order by makes the column comparison stable.
    const QString list = QStringLiteral("select IdInstance from vw_APP_InterfaceInstances where IdBaseType in (%1, %2) "
                                        "order by IdInstance").arg(typeA).arg(typeB);
    EXPECT_EQ(reading.exec(list).column("idinstance"), QStringList{QString::number(a1)});
    EXPECT_TRUE(strange.exec(list).column("idinstance").isEmpty());
    // The administrator sees all three instances of both types, whatever the roles allow.
    EXPECT_EQ(admin.exec(list).count(), 3);

    // Revoking the right hides the instances again.
    admin.exec("select st_USR_AllowedBaseTypes($1, $2, 2)", {readerRoleId(), typeA});
    // The reading session was opened before the revoke and still sees the change, so rights are
    // checked at each query, not at login.
    EXPECT_EQ(reading.exec(list).count(), 0);
}

// The client lets the server read large lists with parallel helper processes, and the functions that
// decide what a login sees are marked safe for them: run in a helper, each must still answer for the
// login (not for the owner of the procedures) what it answers in the login's own process.
TEST_F(Rights, TheRightsFunctionsAnswerForTheLoginInParallelHelpers)
{
    admin.exec("select st_USR_AllowedBaseTypes($1, $2, 0)", {readerRoleId(), typeA});
    PgSession reading(reader(), password());
    PgSession strange(stranger(), password());
    // Each answer is cast to text so that serial and parallel results compare as plain strings.
    const QStringList statements = {
        QStringLiteral("select qv_is_admin()::text"),
        QStringLiteral("select qv_visible_base_type_ids()::text"),
        QStringLiteral("select qv_visible_base_types()::text"),
        QStringLiteral("select qv_current_role_ids()::text"),
        QStringLiteral("select qv_checkout_message('x', timestamp '2026-01-02 03:04')::text"),
    };
    // Every statement runs in a helper process from here on (the setting's name changed in version 16).
    const QString inHelpers = QStringLiteral(
        "select set_config(case when current_setting('server_version_num')::int >= 160000 "
        "then 'debug_parallel_query' else 'force_parallel_mode' end, 'on', false)");
    // For each session, the serial answers are collected first. Then parallel mode is forced, and
    // each statement must show a Gather node in its plan and give the same answer as before.
    for (PgSession *session : {&reading, &strange, &admin}) {
        QStringList serial;
        for (const QString &statement : statements)
            serial << session->scalar(statement);
        session->exec(inHelpers);
        for (qsizetype i = 0; i < statements.size(); ++i) {
            SCOPED_TRACE(statements[i].toStdString());
            // The column name is quoted because it holds a space and upper-case letters. The
            // plan's lines are joined into one text for the substring check.
            const QString plan = session->exec("explain (costs off) " + statements[i]).column("\"QUERY PLAN\"").join(u'\n');
            EXPECT_THAT(plan.toStdString(), ::testing::HasSubstr("Gather"));
            EXPECT_EQ(session->scalar(statements[i]), serial[i]);
        }
        // Resetting undoes the forced parallel mode. This matters most for admin, the fixture's
        // session, which is used again after the loop.
        session->exec("reset all");
    }
    // The loop only proves that serial and parallel answers match, so these lines check the
    // answers themselves. The reader sees exactly type A, the stranger an empty array, and admin
    // is the administrator.
    EXPECT_EQ(reading.scalar(statements[1]), QStringLiteral("{%1}").arg(typeA));
    EXPECT_EQ(strange.scalar(statements[1]), QStringLiteral("{}"));
    EXPECT_EQ(admin.scalar(statements[0]), QStringLiteral("true"));
    // Takes back the grant so the suite-wide role has no rights for the next test.
    admin.exec("select st_USR_AllowedBaseTypes($1, $2, 2)", {readerRoleId(), typeA});
}

// The value stores, the source file names, the links and the instance list, read by a login that may see
// A only, by one that may see A and B, by a login without roles and by the administrator: a value shows
// when its instance's type is allowed, a link when both ends are, and HasChildren counts every link to
// the instance, whoever may see its source.
TEST_F(Rights, TheValuesAndLinksShowForTheInstancesOfAllowedTypesOnly)
{
    // Each type gets a string value: a1 of type A and b1 of type B.
    admin.exec("insert into MD_DStoreString (IdInstance, IdBaseAttrib, AttribValue) values ($1, $2, 'a'), ($3, $4, 'b')",
               {a1, attrAString, b1, attrBString});
    admin.exec("insert into MD_DStoreInt (IdInstance, IdBaseAttrib, AttribValue) values ($1, $2, 7)", {a1, attrAInt});
    // A two-byte hex literal, which is why the binaries case expects DataSize 2.
    admin.exec("insert into MD_DStoreBlob (IdInstance, IdBaseAttrib, AttribValue) values ($1, $2, '\\x0102')",
               {a1, attrABlob});
    // One link from a1 to b1 feeds both the links case and HasChildren.
    admin.exec("insert into MD_DerivedAttrInstances (IdDerivedAttrib, IdInstance, IdDerivedInstance) values ($1, $2, $3)",
               {linkOne, a1, b1});
    // For example, a1=10, b1=11 and b2=12 give "(10, 11, 12)".
    const QString ids = QStringLiteral("(%1, %2, %3)").arg(a1).arg(b1).arg(b2);

    // Each query folds its rows into one string_agg text. Over no rows string_agg gives SQL null,
    // which the expectations write as an empty string.
    struct Case {
        const char *what;
        QString sql;
        QString aOnly, aAndB, everything;  // the rows seen, as "IdInstance" or "IdInstance:column", comma separated
    };
    const QString a = QString::number(a1), b = QString::number(b1), c = QString::number(b2);
    // Only the cases that can return several rows need an order by. For links, aOnly is empty
    // because b1's type is hidden. In children, b1 shows 1 because the link points to it.
    const QList<Case> cases = {
        {"strings", "select string_agg(IdInstance::text, ',' order by IdInstance) from vw_MD_DStoreString where IdInstance in " + ids,
         a, a + "," + b, a + "," + b},
        {"integers", "select string_agg(IdInstance::text, ',') from vw_MD_DStoreInt where IdInstance in " + ids, a, a, a},
        {"binaries", "select string_agg(IdInstance || ':' || DataSize, ',') from vw_MD_DStoreBlob where IdInstance in " + ids,
         a + ":2", a + ":2", a + ":2"},
        {"file names", "select string_agg(IdInstance::text, ',') from vw_MD_InFile where IdInstance in " + ids, a, a, a},
        {"links", "select string_agg(IdInstance || ':' || IdDerivedInstance || ':' || InstanceName, ',') "
                  "from vw_MD_DerivedAttrInstances where IdInstance in " + ids,
         "", a + ":" + b + ":a1", a + ":" + b + ":a1"},
        {"children", "select string_agg(IdInstance || ':' || HasChildren, ',' order by IdInstance) "
                     "from vw_APP_InterfaceInstances where IdInstance in " + ids,
         a + ":0", a + ":0," + b + ":1," + c + ":0", a + ":0," + b + ":1," + c + ":0"},
    };
    // The stranger never gets a role, so its expectations stay empty in both phases.
    PgSession strange(stranger(), password());
    admin.exec("select st_USR_AllowedBaseTypes($1, $2, 0)", {readerRoleId(), typeA});
    {
        PgSession reading(reader(), password());
        for (const Case &k : cases) {
            SCOPED_TRACE(k.what);
            EXPECT_EQ(reading.scalar(k.sql), k.aOnly);
            EXPECT_EQ(strange.scalar(k.sql), QString());
            // For every case, everything equals aAndB, since the administrator sees both types.
            EXPECT_EQ(admin.scalar(k.sql), k.everything);
        }
    }
    // Granting B adds to the A grant, so the reader now sees both types.
    admin.exec("select st_USR_AllowedBaseTypes($1, $2, 0)", {readerRoleId(), typeB});
    PgSession reading(reader(), password());
    for (const Case &k : cases) {
        SCOPED_TRACE(k.what);
        EXPECT_EQ(reading.scalar(k.sql), k.aAndB);
    }
    // B alone: b1 still has a child, although its source a1 is hidden.
    admin.exec("select st_USR_AllowedBaseTypes($1, $2, 2)", {readerRoleId(), typeA});
    // The last case is children. With only B visible, a1 drops out, while b1 keeps 1.
    EXPECT_EQ(reading.scalar(cases.last().sql), b + ":1," + c + ":0");
    // Leaves the role with no rights for the following tests.
    admin.exec("select st_USR_AllowedBaseTypes($1, $2, 2)", {readerRoleId(), typeB});
}

TEST_F(Rights, TheMenuShowsTheEntriesAllowedToTheUsersRoles)
{
    // Entries top and other are at the root, and child and hidden sit under top. The prefix keeps
    // the names apart from other entries.
    const int top = menuEntry("Верхний " + prefix, 0);
    const int child = menuEntry("Вложенный " + prefix, top);
    const int hidden = menuEntry("Скрытый " + prefix, top);
    const int other = menuEntry("Чужой " + prefix, 0);
    // Only top and child are granted, so hidden and other test an ungranted child and an ungranted
    // root.
    for (int entry : {top, child})
        admin.exec("select st_USR_AllowedMenuEntries($1, $2, 0)", {readerRoleId(), entry});

    const QString menu = QStringLiteral("select IdMenuEntry, IdMenuParent, HasChildren from vw_APP_MenuEntry "
                                        "where IdMenuEntry in (%1, %2, %3, %4) order by IdMenuEntry")
                             .arg(top).arg(child).arg(hidden).arg(other);
    PgSession reading(reader(), password());
    const PgRows seen = reading.exec(menu);
    EXPECT_EQ(seen.column("idmenuentry"), (QStringList{QString::number(top), QString::number(child)}));
    EXPECT_EQ(seen.column("idmenuparent"), (QStringList{"0", QString::number(top)}));
    // Top still reports children because child is visible. The hidden entry does not appear among
    // the rows.
    EXPECT_EQ(seen.column("haschildren"), (QStringList{"1", "0"}));

    PgSession strange(stranger(), password());
    EXPECT_EQ(strange.exec(menu).count(), 0);
    // The administrator sees all four entries, including the two never granted.
    EXPECT_EQ(admin.exec(menu).count(), 4);
}

TEST_F(Rights, ANewMenuEntryInheritsTheRolesOfItsParent)
{
    const int top = menuEntry("Раздел " + prefix, 0);
    // The grant is made before the child exists, so any role on the child can only come from its
    // parent.
    admin.exec("select st_USR_AllowedMenuEntries($1, $2, 0)", {readerRoleId(), top});
    const int child = menuEntry("Пункт " + prefix, top);
    // The child must carry exactly the reader's role, so the aggregate equals that one name.
    EXPECT_EQ(admin.scalar("select string_agg(RoleName, ',') from vw_USR_AllowedMenuEntries where IdMenuEntry = $1", {child}),
              readerRole());
}

TEST_F(Rights, PermissionsFollowTheOperationsOfTheUsersRoles)
{
    const int action = id("insert into USR_Actions (ActionDescription, ActionAlias, ObjectName) values ($1, $2, $3) "
                          "returning IdAction",
                          {"Операция " + prefix, "op" + prefix, "sp_Test_" + prefix});
    // The permission row ties the action to the reader's role, and the stranger gets none.
    admin.exec("insert into USR_Permissions (IdRole, IdAction) values ($1, $2)", {readerRoleId(), action});
    PgSession reading(reader(), password());
    PgSession strange(stranger(), password());
    const QString question = "select qv_has_permission($1)";
    // The reader asks in upper case while ObjectName is mixed case, so the lookup must ignore
    // case. Answers are PostgreSQL boolean text, t or f.
    EXPECT_EQ(reading.scalar(question, {"SP_TEST_" + prefix}), "t");
    EXPECT_EQ(strange.scalar(question, {"sp_Test_" + prefix}), "f");
    // The administrator is answered t without a permission row.
    EXPECT_EQ(admin.scalar(question, {"sp_Test_" + prefix}), "t");
    // error() returns the failure text, which must hold the message for missing rights.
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
    // With no values stored yet, the parameter's default is what a login reads.
    EXPECT_EQ(reading.scalar(setting, {"comp" + prefix}), "по умолчанию");

    // User 0 stands for everyone here. The second call picks the reader's IdUser from USR_Users by
    // login name.
    admin.exec("select st_CFG_ParamValues(null, $1, $2, 0, 'для всех')", {parameter, siteComp});
    admin.exec("select st_CFG_ParamValues(null, $1, $2, IdUser, 'для читателя') from USR_Users where UserName = $3",
               {parameter, siteComp, reader()});
    EXPECT_EQ(reading.scalar(setting, {"comp" + prefix}), "для читателя");
    PgSession strange(stranger(), password());
    // The stranger has no value of its own and falls back to the one for everyone.
    EXPECT_EQ(strange.scalar(setting, {"comp" + prefix}), "для всех");
}

TEST_F(Rights, OnlyAdministratorsCreateLoginsAndExistingForeignRolesAreLeftAlone)
{
    PgSession reading(reader(), password());
    // Only the administrator may call qv_create_user, so a reader's call must fail.
    EXPECT_FALSE(reading.error("select qv_create_user('qvt_never', 'x')").isEmpty());
    // Each of these roles already exists without being made by qv_create_user, and each must be
    // refused: qv_user, the test database's own user, and the built-in pg_monitor.
    for (const QString &foreign : {QStringLiteral("qv_user"), qvtest::database().user, QStringLiteral("pg_monitor")}) {
        SCOPED_TRACE(foreign.toStdString());
        EXPECT_THAT(admin.error("select qv_create_user($1, 'x')", {foreign}).toStdString(),
                    ::testing::HasSubstr("не является пользователем информационного пространства"));
    }
    // The refusal also leaves qv_user unable to log in.
    EXPECT_EQ(admin.scalar("select rolcanlogin from pg_roles where rolname = 'qv_user'"), "f");
    // Making an existing login again only sets its password.
    EXPECT_EQ(admin.scalar("select qv_create_user($1, $2)", {reader(), password()}),
              admin.scalar("select IdUser from USR_Users where UserName = $1", {reader()}));
}
