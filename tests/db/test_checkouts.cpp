// Check-outs belong to the login that took them: two connections as two logins see each other's locks,
// through the procedures the client calls (the lock helpers themselves are not open to logins).

#include "spacetest.h"

#include <gmock/gmock.h>

#include <QThread>

#include <thread>

#include <unistd.h>

namespace {

// Two logins of the information space, made for this program only (logins are cluster-wide and test
// programs run side by side) and removed when the suite ends.
class CheckOuts : public SpaceTest {
public:
    // Runs once before the suite's tests and is static, so it opens its own PgSession rather than
    // using the fixture's admin.
    static void SetUpTestSuite()
    {
        PgSession admin;
        for (const QString &login : {loginA(), loginB()}) {
            // Each login gets one role, "Редакторы " + login, created with it.
            admin.exec("select qv_create_user($1, $2, array['Редакторы ' || $1])", {login, password()});
            // Gives that role every action whose ObjectName is one of the procedures the tests
            // call as that login.
            admin.exec("select st_USR_Permissions(r.IdRole, a.IdAction, 0) from USR_Roles r, USR_Actions a "
                       "where r.RoleName = 'Редакторы ' || $1 "
                       "and a.ObjectName in ('sp_MD_CheckedOut', 'sp_MD_BTCheckedOut', 'sp_PG_CheckedOut', "
                       "'sp_MD_SaveInstanceXML', 'sp_MD_InstanceVersionsSet', 'sp_MD_InstanceVersionsRollBack', "
                       "'sp_APP_ApproveInstance', 'sp_MD_DeleteInstanceXML')",
                       {login});
        }
    }
    // Runs once after the suite, so the two logins stay for every test of this file.
    static void TearDownTestSuite()
    {
        PgSession admin;
        for (const QString &login : {loginA(), loginB()})
            admin.exec("select qv_drop_user($1)", {login});
    }
    // The process id keeps the names apart between test programs that run side by side.
    static QString loginA() { return QStringLiteral("qvt_%1_checkout_a").arg(::getpid()); }
    static QString loginB() { return QStringLiteral("qvt_%1_checkout_b").arg(::getpid()); }
    static QString password() { return QStringLiteral("Пароль;'x"); }

protected:
    // Base SetUp first, because typeA is new for each test and must be allowed to both roles
    // again.
    void SetUp() override
    {
        SpaceTest::SetUp();
        admin.exec("select st_USR_AllowedBaseTypes(IdRole, $1, 0) from USR_Roles where RoleName in ($2, $3)",
                   {typeA, "Редакторы " + loginA(), "Редакторы " + loginB()});
    }

    // A page template, a container and a slot to lock beside the instance and the base type.
    int item(char kind)
    {
        // 'I' and 'T' return the fixture's instance and type. The page kinds insert a new row on
        // every call.
        switch (kind) {
        case 'I':
            return a1;
        case 'T':
            return typeA;
        case 'P':
            return id("insert into PG_PagesTemplates (TemplateName, TemplateAlias) values ('Шаблон', 'tpl') returning IdTemplate");
        case 'C':
            return id("insert into PG_Containers (ContainerName, ContainerAlias) values ('Контейнер', 'c') returning IdContainer");
        default:
            // Covers 'S', the last kind the tests pass.
            return id("insert into PG_Slots (SlotName, SlotAlias) values ('Слот', 's') returning IdSlot");
        }
    }
};

// What a login sees when it tests a lock: the flag and, when the flag is set, the message.
struct LockTest {
    int isCheckedOut;
    QString message;
};

// The kind as a one-character string, the form the page procedures take.
QString kindText(char kind)
{
    return QString(QChar(kind));
}

LockTest lockTest(PgSession &s, char kind, int dbid)
{
    // Instances and types have their own procedures. Pages, containers and slots share one that
    // also takes the kind.
    const QString sql = kind == 'I'   ? "select IsCheckedOut, InfoMessage from sp_APP_GetCheckedOut($1)"
                        : kind == 'T' ? "select IsCheckedOut, InfoMessage from sp_APP_GetBTCheckedOut($1)"
                                      : "select IsCheckedOut, InfoMessage from sp_APP_GetPGCheckedOut($1, $2)";
    const PgRows r = s.exec(sql, kind == 'I' || kind == 'T' ? QVariantList{dbid} : QVariantList{dbid, kindText(kind)});
    // A NULL InfoMessage becomes a null QString, so a test can tell "no message" from an empty
    // one.
    return {r.integer(0, "ischeckedout"), r.isNull(0, "infomessage") ? QString() : r.text(0, "infomessage")};
}

// Takes (action 0) or gives back (action 2) the lock; the procedure's return value.
int checkOut(PgSession &s, char kind, int dbid, int action)
{
    if (kind == 'I')
        return s.scalar("select return_value from sp_MD_CheckedOut($1, $2)", {dbid, action}).toInt();
    if (kind == 'T')
        return s.scalar("select return_value from sp_MD_BTCheckedOut($1, $2)", {dbid, action}).toInt();
    return s.scalar("select return_value from sp_PG_CheckedOut($1, $2, $3)", {dbid, kindText(kind), action}).toInt();
}

int take(PgSession &s, char kind, int dbid)
{
    // Action 0 takes the lock.
    return checkOut(s, kind, dbid, 0);
}

int release(PgSession &s, char kind, int dbid)
{
    // Action 2 gives it back.
    return checkOut(s, kind, dbid, 2);
}

void undo(PgSession &s, char kind, int dbid)
{
    // Undo goes through a separate procedure for each group of kinds, just as the lock test does.
    if (kind == 'I')
        s.exec("select sp_APP_UnDoCheckOut($1)", {dbid});
    else if (kind == 'T')
        s.exec("select sp_APP_BTUndoCheckOut($1)", {dbid});
    else
        s.exec("select sp_APP_PGUndoCheckOut($1, $2)", {dbid, kindText(kind)});
}

} // namespace

TEST_F(CheckOuts, TheSecondLoginSeesTheFirstLoginsLockOnEveryKindOfItem)
{
    PgSession a(loginA(), password());
    PgSession b(loginB(), password());
    ASSERT_TRUE(a.isOpen());
    ASSERT_TRUE(b.isOpen());

    // Every kind runs the same sequence, and each pass ends with the item free again.
    for (char kind : {'I', 'T', 'P', 'C', 'S'}) {
        SCOPED_TRACE(std::string("kind ") + kind);
        // For P, C and S this is a new row in each pass.
        const int dbid = item(kind);
        EXPECT_EQ(lockTest(b, kind, dbid).isCheckedOut, 0);

        EXPECT_EQ(take(a, kind, dbid), 0);
        // A second take by the holder still returns 0.
        EXPECT_EQ(take(a, kind, dbid), 0) << "taking one's own lock again succeeds";
        const LockTest seenByB = lockTest(b, kind, dbid);
        EXPECT_EQ(seenByB.isCheckedOut, 1);
        EXPECT_THAT(seenByB.message.toStdString(),
                    ::testing::StartsWith(("Объект заблокирован пользователем " + loginA()).toStdString()));
        const LockTest seenByA = lockTest(a, kind, dbid);
        // The holder's own test gives 0 and no message.
        EXPECT_EQ(seenByA.isCheckedOut, 0) << "one's own lock is no obstacle";
        EXPECT_TRUE(seenByA.message.isNull());

        // -1 is the refusal code of both take and release.
        EXPECT_EQ(take(b, kind, dbid), -1);
        EXPECT_EQ(release(b, kind, dbid), -1) << "B cannot give back A's lock";
        EXPECT_EQ(lockTest(b, kind, dbid).isCheckedOut, 1);

        EXPECT_EQ(release(a, kind, dbid), 0);
        // Once A gives the lock back, B can take it, and A then sees B's lock.
        EXPECT_EQ(take(b, kind, dbid), 0);
        EXPECT_EQ(lockTest(a, kind, dbid).isCheckedOut, 1);

        undo(b, kind, dbid); // one's own lock needs no right to undo
        EXPECT_EQ(lockTest(a, kind, dbid).isCheckedOut, 0);
    }
}

TEST_F(CheckOuts, TheInstanceListShowsWhoHoldsTheLock)
{
    PgSession a(loginA(), password());
    PgSession b(loginB(), password());
    // A holds a1 while B reads the instance list.
    EXPECT_EQ(take(a, 'I', a1), 0);

    const QString list = "select IsCheckedOut, CheckedOut from vw_APP_InterfaceInstances where IdInstance = $1";
    const PgRows seen = b.exec(list, {a1});
    ASSERT_EQ(seen.count(), 1);
    EXPECT_EQ(seen.integer(0, "ischeckedout"), 1);
    // CheckedOut carries the holder's login.
    EXPECT_THAT(seen.text(0, "checkedout").toStdString(), ::testing::HasSubstr(loginA().toStdString()));

    EXPECT_EQ(release(a, 'I', a1), 0);
    const PgRows free = b.exec(list, {a1});
    EXPECT_EQ(free.integer(0, "ischeckedout"), 0);
    // Once the lock is back, the column is NULL, not empty text.
    EXPECT_TRUE(free.isNull(0, "checkedout"));
}

TEST_F(CheckOuts, AMissingItemCannotBeLockedAndAnUnknownKindIsRefused)
{
    // Called by admin, since these helpers are not open to the logins. Id -1 names no instance.
    EXPECT_THAT(admin.error("select qv_checkout_take('I', -1)").toStdString(),
                ::testing::HasSubstr("Объект блокировки не найден"));
    // 'X' is none of the kinds I, T, P, C, S.
    EXPECT_THAT(admin.error("select qv_checkout_test('X', 1)").toStdString(),
                ::testing::HasSubstr("Неизвестный вид объекта блокировки"));
}

// A change of an instance that waited for the instance's row lock sees a check-out that another login took
// while it waited: the save, making a version current, rolling back to a version, a change of state and
// the delete are refused then with the holder's name, and change nothing; once the lock is given back the
// same call goes through.
TEST_F(CheckOuts, AChangeThatWaitedForTheRowLockSeesACheckOutTakenMeanwhile)
{
    // Two versions are made, and the version cases use the first.
    const int version = id("select qv_instance_new_version($1)", {a1});
    id("select qv_instance_new_version($1)", {a1});
    // "the delete" must stay last: after it runs, a1 is gone and no later case could use it.
    const struct {
        const char *what;
        QString call;
    } cases[] = {
        {"save", QStringLiteral("select sp_MD_SaveInstanceXML(%1, '%2A', '{\"values\": [{\"a\": \"%2A.s\", \"v\": \"B\"}]}')")
                     .arg(a1)
                     .arg(prefix)},
        {"a version made current", QStringLiteral("select sp_MD_InstanceVersionsSet(%1)").arg(version)},
        {"a version rolled back to", QStringLiteral("select sp_MD_InstanceVersionsRollBack(%1)").arg(version)},
        {"a change of state", QStringLiteral("select sp_APP_ApproveInstance(%1, (select AllowedStatus from vw_APP_InstanceStatusTrans "
                                             "where CurrentStatus = (select GeneratorStatus from vw_APP_InterfaceInstances "
                                             "where IdInstance = %1) and AllowedStatus <> CurrentStatus "
                                             "order by AllowedStatus limit 1))")
                                  .arg(a1)},
        {"the delete", QStringLiteral("select sp_MD_DeleteInstanceXML(%1)").arg(a1)},
    };
    // Everything of a1 but its lock: its row, its data and its versions.
    const QString state = "select md5(concat_ws('|', (select i::text from MD_Instances i where i.IdInstance = $1), "
                          "qv_instance_snapshot($1)::text, (select string_agg(v::text, ',' order by v.IdInstanceVersion) "
                          "from MD_InstanceVersions v where v.IdInstance = $1)))";
    // A default session that holds a1's row lock inside its own transaction.
    PgSession holder;
    PgSession a(loginA(), password());
    PgSession b(loginB(), password());
    // B's backend pid, so that pg_locks can show when B is waiting.
    const QString waitingPid = b.scalar("select pg_backend_pid()");
    // True while B has a lock request that has not been granted.
    const auto waits = [&] {
        return admin.scalar("select count(*) from pg_locks where not granted and pid = $1", {waitingPid}) != "0";
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        const QString before = admin.scalar(state, {a1});
        holder.exec("begin");
        // "for update" holds a1's row lock until the rollback below.
        holder.exec("select 1 from MD_Instances where IdInstance = $1 for update", {a1});
        QString refusal;
        // B's call blocks on the row lock, so it runs on its own thread. refusal is read only
        // after join.
        std::thread waiting([&] { refusal = b.error(c.call); });
        // Polls at most 1500 × 20 ms = 30 s for B to start waiting.
        for (int i = 0; i < 1500 && !waits(); ++i)
            QThread::msleep(20);
        EXPECT_TRUE(waits()) << "B's call waits for the row lock";
        // The test expects A's check-out to succeed while the row is still locked.
        EXPECT_EQ(take(a, 'I', a1), 0) << "A takes the check-out while B waits";
        // The rollback frees the row, so B's call goes on and now meets A's check-out.
        holder.exec("rollback");
        // Joined before refusal and B's state are read.
        waiting.join();
        // 55006 is PostgreSQL's SQLSTATE object_in_use.
        EXPECT_EQ(b.lastState(), "55006") << refusal.toStdString();
        EXPECT_THAT(refusal.toStdString(), ::testing::StartsWith(("Объект заблокирован пользователем " + loginA()).toStdString()));
        // The md5 over a1's row, data and versions must be unchanged.
        EXPECT_EQ(admin.scalar(state, {a1}), before) << "a1 changed while A holds it";

        EXPECT_EQ(release(a, 'I', a1), 0);
        // The same call, unchanged, now succeeds, and the state hash differs.
        b.exec(c.call);
        EXPECT_NE(admin.scalar(state, {a1}), before) << "the call changes a1 once it is free";
    }
}
