// Locks, check-out and versions with two connections as two logins of the information space.

#include "platform/data/connection/dataerror.h"
#include "shell/datamodule/tlockservice.h"
#include "shelldbtest.h"

#include <QGuiApplication>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <ostream>

using namespace shelltest;
using qv::data::Connection;
using ::testing::HasSubstr;
using ::testing::StartsWith;

namespace {

// Converts QString text so gmock's StartsWith and HasSubstr matchers can take it, and failures
// print readable text.
std::string str(const QString &s)
{
    return s.toStdString();
}

// The administrator's connection, logins A and B each in a user role of its own (with the operations of
// checking out and of versions, and every base type the tests make), a connection and a lock service
// for each, and the cursor checked to be back where it was after every test.
class LockServiceTest : public ::testing::Test {
protected:
    // The admin connection opens first because the logins, their roles and the grants are all made
    // through it. The two service objects are built last, over connections that are already open.
    LockServiceTest()
    {
        connect(admin);
        loginA = std::make_unique<TestLogin>(admin, QStringLiteral("lock_a"));
        loginB = std::make_unique<TestLogin>(admin, QStringLiteral("lock_b"));
        // Both logins get the same six operations. The unlock operations and
        // sp_APP_ApproveInstance are left out, so tests can see the refusal before granting them.
        for (TestLogin *login : {loginA.get(), loginB.get()})
            for (const char *operation : {"sp_MD_CheckedOut", "sp_MD_BTCheckedOut", "sp_PG_CheckedOut",
                                          "sp_MD_InstanceVersionsSet", "sp_MD_InstanceVersionsRollBack",
                                          "sp_MD_InstanceVersionsPurge"})
                login->grant(QString::fromLatin1(operation));
        connect(connA, loginA->name(), TestLogin::password());
        connect(connB, loginB->name(), TestLogin::password());
        a = std::make_unique<TLockService>(connA);
        b = std::make_unique<TLockService>(connB);
    }

    // Any service call that sets an override cursor has to remove it on every path, throws
    // included, or this check fails the test.
    void TearDown() override { EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr) << "the cursor is restored"; }

    // The static counter gives aliases Lk1, Lk2 and so on across every test in the process, so
    // repeated inserts never reuse an alias. The second insert allows the new type for both roles,
    // so both logins may work with it.
    int newType()
    {
        static int counter = 0;
        const QString alias = QStringLiteral("Lk%1").arg(++counter);
        const int type = sqlValue(admin,
                                  QStringLiteral("insert into MD_BaseTypes (BaseTypeName, BaseTypeAlias) values (:n, :a) "
                                                 "returning IdBaseType"),
                                  {QStringLiteral("Тип ") + alias, alias})
                             .toInt();
        sqlValue(admin,
                 QStringLiteral("insert into USR_AllowedBaseTypes (IdRole, IdBaseType) select IdRole, :t from USR_Roles "
                                "where RoleName in (:a, :b)"),
                 {type, loginA->role(), loginB->role()});
        return type;
    }
    // Each instance gets a base type of its own through newType.
    int newInstance(const QString &name = QStringLiteral("Экземпляр"))
    {
        return sqlValue(admin,
                        QStringLiteral("insert into MD_Instances (IdBaseType, InstanceName) values (:t, :n) "
                                       "returning IdInstance"),
                        {newType(), name})
            .toInt();
    }

    // Members are destroyed in reverse order, so the services go before connA and connB, and those
    // go before the logins and the admin connection.
    Connection admin;
    std::unique_ptr<TestLogin> loginA, loginB;
    Connection connA, connB;
    std::unique_ptr<TLockService> a, b;
};

// One kind of lockable object as the tests drive it.
struct LockKind {
    const char *name;
    QString checkOutProcedure; // as the warning names it
    QString undoProcedure;     // the object name of the operation that unlocks another login's lock
    QString insertSql;         // makes an object of the kind (empty: an instance or a base type)
    QChar itemType;            // page items only
};

// The instance and base-type kinds have no insertSql and no item type. The three page items share
// one check-out procedure and differ only by the letters P, C and S.
const LockKind Kinds[] = {
    {"instance", QStringLiteral("sp_MD_CheckedOut;1"), QStringLiteral("sp_APP_UnDoCheckOut"), QString(), QChar()},
    {"base type", QStringLiteral("sp_MD_BTCheckedOut;1"), QStringLiteral("sp_APP_BTUndoCheckOut"), QString(), QChar()},
    {"page template", QStringLiteral("sp_PG_CheckedOut;1"), QStringLiteral("sp_APP_PGUndoCheckOut"),
     QStringLiteral("insert into PG_PagesTemplates (TemplateName, TemplateAlias) values ('Шаблон', 'tpl') "
                    "returning IdTemplate"),
     u'P'},
    {"container", QStringLiteral("sp_PG_CheckedOut;1"), QStringLiteral("sp_APP_PGUndoCheckOut"),
     QStringLiteral("insert into PG_Containers (ContainerName, ContainerAlias) values ('Контейнер', 'c') "
                    "returning IdContainer"),
     u'C'},
    {"slot", QStringLiteral("sp_PG_CheckedOut;1"), QStringLiteral("sp_APP_PGUndoCheckOut"),
     QStringLiteral("insert into PG_Slots (SlotName, SlotAlias) values ('Слот', 's') returning IdSlot"), u'S'},
};

// Lets gtest print a parameter by its kind name in failure messages.
void PrintTo(const LockKind &kind, std::ostream *os)
{
    *os << kind.name;
}

class EveryKind : public LockServiceTest, public ::testing::WithParamInterface<LockKind> {
protected:
    // The kind is told by the prefix of its check-out procedure. Neither MD prefix starts the
    // other, so the order of the tests does not matter. Page items are made with the kind's own
    // insert through the admin connection.
    int make()
    {
        const LockKind &k = GetParam();
        if (k.checkOutProcedure.startsWith(QLatin1String("sp_MD_CheckedOut")))
            return newInstance();
        if (k.checkOutProcedure.startsWith(QLatin1String("sp_MD_BTCheckedOut")))
            return newType();
        return sqlValue(admin, k.insertSql).toInt();
    }
    // A non-null item type sends every page item to IsPageItemLocked. Only instances and base
    // types reach the prefix test.
    bool isLocked(TLockService &s, int id, bool ask)
    {
        const LockKind &k = GetParam();
        if (k.itemType != QChar())
            return s.IsPageItemLocked(id, k.itemType, ask);
        return k.checkOutProcedure.startsWith(QLatin1String("sp_MD_CheckedOut")) ? s.IsInstanceLocked(id, ask)
                                                                                : s.IsBaseTypeLocked(id, ask);
    }
    // In these tests action 0 checks the object out and 2 checks it in. Page items pass their type
    // letter as a string.
    bool checkOut(TLockService &s, int id, int action)
    {
        const LockKind &k = GetParam();
        if (k.itemType != QChar())
            return s.SetPageItemCheckOut(id, QString(k.itemType), action);
        return k.checkOutProcedure.startsWith(QLatin1String("sp_MD_CheckedOut")) ? s.SetInstanceCheckOut(id, action)
                                                                                : s.SetBaseTypeCheckOut(id, action);
    }
    bool isInstance() const { return GetParam().checkOutProcedure.startsWith(QLatin1String("sp_MD_CheckedOut")); }
};

// The unlock question ends with this fixed text. Its start names the holder and continues with
// text that varies, so tests compare the start by prefix and this part by suffix.
QString unlockQuestionTail()
{
    return QStringLiteral("\r\nХотите разблокировать этот объект и открыть его для изменения?\r\n"
                          "\tДа\t- Разблокировать объект и открыть его для изменения\r\n"
                          "\tНет\t- Открыть карточку объекта для просмотра\r\n"
                          "\tОтмена\t- Не открывать карточку объекта");
}

} // namespace

TEST_P(EveryKind, TheSecondLoginSeesTheLockCannotTakeItAndGetsItAfterTheCheckIn)
{
    const int id = make();
    // The recorder collects every message box shown, and it is given No as the answer.
    BoxRecorder boxes({mrNo});
    // Before A's check-out nothing is locked, so asking shows no box (checked at the next empty
    // test).
    EXPECT_FALSE(isLocked(*b, id, true));
    ASSERT_TRUE(checkOut(*a, id, 0));
    EXPECT_TRUE(boxes.boxes.empty());

    // B is asked whether to unlock; No opens the object for viewing only.
    EXPECT_TRUE(isLocked(*b, id, true));
    ASSERT_EQ(boxes.boxes.size(), 1u);
    EXPECT_EQ(boxes.boxes[0].kind, MessageBoxKind::YesNoCancel);
    EXPECT_EQ(boxes.boxes[0].caption, QStringLiteral("Подтверждение"));
    EXPECT_THAT(str(boxes.boxes[0].text), StartsWith(str("Объект заблокирован пользователем " + loginA->name() + " с ")));
    EXPECT_TRUE(boxes.boxes[0].text.endsWith(unlockQuestionTail()));
    EXPECT_TRUE(isLocked(*b, id, false)) << "no question without AskUnlock";
    EXPECT_EQ(boxes.boxes.size(), 1u);
    // Asking about one's own lock returns false and shows no box, since the count stays at 1 until
    // B's check-out.
    EXPECT_FALSE(isLocked(*a, id, true)) << "one's own lock is no obstacle";

    // B's check-out fails with the warning and leaves B without the object.
    EXPECT_FALSE(checkOut(*b, id, 0));
    ASSERT_EQ(boxes.boxes.size(), 2u);
    EXPECT_EQ(boxes.boxes[1].kind, MessageBoxKind::Warning);
    EXPECT_EQ(boxes.boxes[1].caption, QStringLiteral("Внимание"));
    EXPECT_EQ(boxes.boxes[1].text,
              QStringLiteral("Произошла ошибка при операции с данными. Процедура ") + GetParam().checkOutProcedure);
    // Only instances keep an open list, so this part runs for the instance kind alone.
    if (isInstance()) {
        EXPECT_TRUE(b->OpenInstances.isEmpty()) << "a failed check-out leaves the instance out of the open list";
        EXPECT_TRUE(b->IsInstanceLocked(id, false)) << "and its lock test goes on asking the database";
    }

    // A checks in; B can check out, and now A sees B's lock.
    EXPECT_TRUE(checkOut(*a, id, 2));
    EXPECT_FALSE(isLocked(*b, id, true));
    EXPECT_TRUE(checkOut(*b, id, 0));
    EXPECT_TRUE(isLocked(*a, id, false));
    EXPECT_TRUE(checkOut(*b, id, 2));
    // No new box: after A's check-in B finds the object free, and A's last test does not ask.
    EXPECT_EQ(boxes.boxes.size(), 2u);
}

// The unlock path depends on both the answer and the right. Yes without the undo right throws,
// Cancel throws SilentAbort, and Yes with the right unlocks.
TEST_P(EveryKind, UnlockingAnotherLoginsLockNeedsTheRight)
{
    const int id = make();
    ASSERT_TRUE(checkOut(*a, id, 0));
    BoxRecorder boxes({mrYes});
    // The box is answered Yes, but B lacks the undo operation, so the unlock is refused with an
    // exception rather than a false result.
    try {
        isLocked(*b, id, true);
        ADD_FAILURE() << "unlocking without the right succeeded";
    } catch (const qv::Exception &e) {
        EXPECT_THAT(str(e.message()), HasSubstr("Недостаточно прав"));
    }
    EXPECT_TRUE(isLocked(*b, id, false)) << "A's lock stays";

    // Cancel aborts without a message, so the caller can stop opening the object.
    boxes.answer({mrCancel});
    EXPECT_THROW(isLocked(*b, id, true), qv::data::SilentAbort);
    EXPECT_TRUE(isLocked(*b, id, false));

    loginB->grant(GetParam().undoProcedure);
    boxes.answer({mrYes});
    EXPECT_FALSE(isLocked(*b, id, true)) << "Yes unlocks and opens the object for editing";
    EXPECT_FALSE(isLocked(*b, id, true));
    // Three boxes: Yes without the right, Cancel, and Yes with it. The second test at the line
    // above finds the object free and asks nothing.
    EXPECT_EQ(boxes.boxes.size(), 3u) << "a free object asks nothing";
    EXPECT_TRUE(checkOut(*b, id, 0));
    EXPECT_TRUE(checkOut(*b, id, 2));
}

// gtest parameter names allow only letters, digits and underscores, so "page template" becomes
// page_template.
INSTANTIATE_TEST_SUITE_P(Kinds, EveryKind, ::testing::ValuesIn(Kinds),
                         [](const ::testing::TestParamInfo<LockKind> &info) {
                             std::string name = info.param.name;
                             for (char &c : name)
                                 if (c == ' ')
                                     c = '_';
                             return name;
                         });

TEST_F(LockServiceTest, AnInstanceOpenHereIsNotAskedForAndCannotBeOpenedTwice)
{
    const int id = newInstance();
    ASSERT_TRUE(a->SetInstanceCheckOut(id, 0));
    EXPECT_EQ(a->OpenInstances, QStringList{QString::number(id)});
    EXPECT_TRUE(a->IsInstanceOpen(id));
    {
        // Zero statements show that an instance in the open list is answered from that list,
        // without asking the database.
        StatementCounter counter(connA);
        EXPECT_FALSE(a->IsInstanceLocked(id, true));
        EXPECT_EQ(counter.count(), 0);
    }
    // A second check-out of an instance already open here throws instead of returning false.
    try {
        a->SetInstanceCheckOut(id, 0);
        ADD_FAILURE() << "a second check-out was allowed";
    } catch (const qv::Exception &e) {
        EXPECT_EQ(e.message(), QStringLiteral("Карточка объекта уже открыта"));
    }

    // The check-in forgets the instance even when the procedure reports a failure: here B has taken the
    // lock meanwhile (after an unlock), so A's check-in cannot give it back.
    sqlValue(admin, QStringLiteral("select sp_APP_UnDoCheckOut(:id)"), {id});
    ASSERT_TRUE(b->SetInstanceCheckOut(id, 0));
    BoxRecorder boxes;
    // The failing check-in shows one warning and returns false, yet it still removes the instance
    // from A's open list.
    EXPECT_FALSE(a->SetInstanceCheckOut(id, 2));
    EXPECT_EQ(boxes.boxes.size(), 1u);
    EXPECT_TRUE(a->OpenInstances.isEmpty());
    EXPECT_TRUE(b->SetInstanceCheckOut(id, 2));
}

// When given an owner's list, the service writes the open instance's id into it and removes it on
// check-in.
TEST_F(LockServiceTest, TheOpenInstancesCanBeKeptInTheOwnersList)
{
    QStringList owners;
    TLockService service(connA, &owners);
    const int id = newInstance();
    ASSERT_TRUE(service.SetInstanceCheckOut(id, 0));
    EXPECT_EQ(owners, QStringList{QString::number(id)});
    EXPECT_TRUE(service.SetInstanceCheckOut(id, 2));
    EXPECT_TRUE(owners.isEmpty());
}

// Ids of zero or less, and a null item type, return at once without any statement. Lock tests give
// false, check-outs give true, the other calls do nothing, and the generator status gives -10.
// Nothing enters the open list either.
TEST_F(LockServiceTest, IdsOfZeroOrLessAndAZeroItemTypeTouchNoDatabase)
{
    StatementCounter counter(connA);
    EXPECT_FALSE(a->IsInstanceLocked(0, true));
    EXPECT_FALSE(a->IsBaseTypeLocked(-1, true));
    EXPECT_FALSE(a->IsPageItemLocked(0, u'C', true));
    EXPECT_FALSE(a->IsPageItemLocked(5, QChar(), true));
    EXPECT_TRUE(a->SetInstanceCheckOut(0, 0));
    EXPECT_TRUE(a->SetBaseTypeCheckOut(0, 0));
    EXPECT_TRUE(a->SetPageItemCheckOut(5, QString(), 0));
    a->UnlockInstance(0);
    a->UnlockBaseType(-3);
    a->UnlockPageItem(0, u'S');
    a->SetCurrentVersion(0);
    a->RollbackVersion(-1);
    a->PurgeVersions(0);
    a->PublishInstance(0, 0);
    EXPECT_EQ(a->GetGeneratorStatus(0), -10);
    EXPECT_EQ(counter.count(), 0);
    EXPECT_TRUE(a->OpenInstances.isEmpty());
}

// The fixed id 744 is inserted with on conflict do nothing, so a rerun against the same database
// does not fail.
TEST_F(LockServiceTest, NoInstanceCountsAsLockedByItsNumber)
{
    // 744 was once reported locked whatever the database said.
    sqlValue(admin,
             QStringLiteral("insert into MD_Instances (IdInstance, IdBaseType, InstanceName) "
                            "values (744, :t, 'Номер 744') on conflict do nothing"),
             {newType()});
    StatementCounter counter(connB);
    EXPECT_FALSE(b->IsInstanceLocked(744, false));
    // Exactly one statement shows that the answer for 744 comes from the database and from no
    // shortcut.
    EXPECT_EQ(counter.count(), 1) << "the database is asked";
    ASSERT_TRUE(a->SetInstanceCheckOut(744, 0));
    EXPECT_TRUE(b->IsInstanceLocked(744, false));
    EXPECT_TRUE(a->SetInstanceCheckOut(744, 2));
}

TEST_F(LockServiceTest, VersionsAreSetRolledBackAndPurged)
{
    const int id = newInstance(QStringLiteral("один"));
    // Each call renames the instance and then stores a new version of it. v1, v2 and v3 carry the
    // names один, два and три.
    auto version = [&](const QString &name) {
        sqlValue(admin, QStringLiteral("update MD_Instances set InstanceName = :n where IdInstance = :i"), {name, id});
        return sqlValue(admin, QStringLiteral("select qv_instance_new_version(:i)"), {id}).toInt();
    };
    const int v1 = version(QStringLiteral("один"));
    const int v2 = version(QStringLiteral("два"));
    const int v3 = version(QStringLiteral("три"));
    // The state reads: the name, the version number, two flags for whether the current version is
    // v1 and v2 (a PostgreSQL boolean prints as t or f), and the sorted version numbers still
    // stored.
    auto state = [&] {
        return sqlValue(admin,
                        QStringLiteral("select concat(i.InstanceName, ' v', i.VersionNumber, ' current ', "
                                       "i.IdCurrentVersion = :v1, i.IdCurrentVersion = :v2, ' versions ', "
                                       "(select string_agg(v.VersionNumber::text, ',' order by v.VersionNumber) "
                                       "from MD_InstanceVersions v where v.IdInstance = i.IdInstance)) "
                                       "from MD_Instances i where i.IdInstance = :i"),
                        {v1, v2, id})
            .toString();
    };
    Q_UNUSED(v3);
    // "ff" means the current version is neither v1 nor v2; that is v3, the only use of v3.
    ASSERT_EQ(state(), QStringLiteral("три v3 current ff versions 1,2,3"));

    a->SetCurrentVersion(v1);
    EXPECT_EQ(state(), QStringLiteral("один v1 current tf versions 1,2,3")) << "later versions stay";

    a->RollbackVersion(v2);
    EXPECT_EQ(state(), QStringLiteral("два v2 current ft versions 1,2")) << "later versions are gone";

    a->PurgeVersions(id);
    EXPECT_EQ(state(), QStringLiteral("два v2 current ft versions 2")) << "older versions are gone";

    // While B holds the instance, A cannot change it through its versions.
    ASSERT_TRUE(b->SetInstanceCheckOut(id, 0));
    // With B holding the check-out, A's version change is refused, and the message names B as the
    // holder.
    try {
        a->SetCurrentVersion(v2);
        ADD_FAILURE() << "a version was set on an instance another login holds";
    } catch (const qv::Exception &e) {
        EXPECT_THAT(str(e.message()), HasSubstr(str("Объект заблокирован пользователем " + loginB->name())));
    }
    // 2000000000 is taken to be no version id in the test database.
    EXPECT_THROW(a->RollbackVersion(2000000000), qv::Exception) << "an unknown version is refused";
    EXPECT_TRUE(b->SetInstanceCheckOut(id, 2));
}

// A new instance has status 1. Publishing with target 0 needs sp_APP_ApproveInstance, and
// repeating it keeps 0. From 0, target 2 is refused as not allowed while 4 is accepted. B then
// reads the same status, so the change is stored in the database.
TEST_F(LockServiceTest, PublishingNeedsTheRightAndFollowsTheAllowedTransitions)
{
    const int id = newInstance();
    EXPECT_EQ(a->GetGeneratorStatus(id), 1);
    try {
        a->PublishInstance(id, 0);
        ADD_FAILURE() << "published without the right";
    } catch (const qv::Exception &e) {
        EXPECT_THAT(str(e.message()), HasSubstr("Недостаточно прав"));
    }
    EXPECT_EQ(a->GetGeneratorStatus(id), 1);

    loginA->grant(QStringLiteral("sp_APP_ApproveInstance"));
    a->PublishInstance(id, 0);
    EXPECT_EQ(a->GetGeneratorStatus(id), 0);
    a->PublishInstance(id, 0);
    EXPECT_EQ(a->GetGeneratorStatus(id), 0) << "publishing a published instance changes nothing";
    try {
        a->PublishInstance(id, 2);
        ADD_FAILURE() << "a transition that is not allowed was made";
    } catch (const qv::Exception &e) {
        EXPECT_THAT(str(e.message()), HasSubstr("не разрешён"));
    }
    a->PublishInstance(id, 4);
    EXPECT_EQ(b->GetGeneratorStatus(id), 4);
}

// -10 covers three cases: id 0 answered without the database, an unknown id whose status is Null,
// and a connection that cannot reach a server. Port 1 on the local host has no server, and the
// short timeout keeps the wait brief.
TEST_F(LockServiceTest, TheGeneratorStatusIsMinusTenWhenUnknown)
{
    EXPECT_EQ(a->GetGeneratorStatus(0), -10);
    EXPECT_EQ(a->GetGeneratorStatus(2000000000), -10) << "a Null status";
    Connection unreachable;
    unreachable.setConnectionString(QStringLiteral("Provider=PostgreSQL;Data Source=127.0.0.1,1;Initial Catalog=x;"
                                                   "User ID=x;Password=x"));
    unreachable.setConnectionTimeout(2);
    TLockService failing(unreachable);
    EXPECT_EQ(failing.GetGeneratorStatus(1), -10) << "a failing procedure";
}

TEST_F(LockServiceTest, OnlyMinusOneIsAFailedCheckOutAndALockWithoutHolderTextAsksNothing)
{
    // Procedures of a schema of the test's own come first on one connection, answering as the server's
    // might: return codes other than 0 and -1, and a lock without a holder text.
    sqlValue(admin, QStringLiteral("create schema if not exists qvt_answers"));
    // Every login needs usage on the schema and execute on its functions, or the answering
    // connection could not call them.
    sqlValue(admin, QStringLiteral("grant usage on schema qvt_answers to public"));
    sqlValue(admin, QStringLiteral("create table if not exists qvt_answers.code (value integer)"));
    sqlValue(admin, QStringLiteral("grant select on qvt_answers.code to public"));
    // This check-out function returns the instance id it was given and whatever single code the
    // table holds as its return value.
    sqlValue(admin,
             QStringLiteral("create or replace function qvt_answers.sp_md_checkedout(inout idinstance integer, "
                            "action integer, out return_value integer) language sql as "
                            "'select idinstance, (select value from qvt_answers.code)'"));
    // The base-type lock function always reports a lock (1) with a Null message and return 0.
    sqlValue(admin,
             QStringLiteral("create or replace function qvt_answers.sp_app_getbtcheckedout(idbasetype integer, "
                            "inout ischeckedout integer, inout infomessage varchar, out return_value integer) "
                            "language sql as 'select 1, null::varchar, 0'"));
    sqlValue(admin, QStringLiteral("grant execute on all functions in schema qvt_answers to public"));
    Connection answering;
    connect(answering, loginA->name(), TestLogin::password());
    // Only this connection puts qvt_answers first on its search path, so only its calls reach the
    // functions above. The admin and the other logins keep the server's procedures.
    sqlValue(answering, QStringLiteral("set search_path = qvt_answers, public"));
    TLockService service(answering);
    BoxRecorder boxes({mrYes});

    const int id = newInstance();
    // Codes 1, 5 and 0 all count as success. Only -1 returns false and shows the warning, which
    // makes the single box recorded.
    for (int code : {1, 5, 0, -1}) {
        // The table may keep rows from an earlier run, since it is created only if missing.
        // Deleting first leaves exactly one code for each pass.
        sqlValue(admin, QStringLiteral("delete from qvt_answers.code"));
        sqlValue(admin, QStringLiteral("insert into qvt_answers.code values (:c)"), {code});
        EXPECT_EQ(service.SetInstanceCheckOut(id, 2), code != -1) << code;
    }
    ASSERT_EQ(boxes.boxes.size(), 1u);
    EXPECT_EQ(boxes.boxes[0].text, QStringLiteral("Произошла ошибка при операции с данными. Процедура sp_MD_CheckedOut;1"));

    // The object counts as locked, yet with no holder text no question is shown, although the
    // recorder would answer Yes.
    EXPECT_TRUE(service.IsBaseTypeLocked(newType(), true)) << "locked, and no question without a holder text";
    EXPECT_EQ(boxes.boxes.size(), 1u);
}
