// The calendar's view: every instance of the base view, with start and finish read from the date
// attributes marked for the calendar, and the same rights as the base view.

#include "spacetest.h"
#include "qvtest.h"

#include <unistd.h>

namespace {

// A single reader login with its own role, used to compare the calendar view with the base view.
class ScheduleView : public SpaceTest {
public:
    static void SetUpTestSuite()
    {
        PgSession admin;
        admin.exec("select qv_create_user($1, $2, array[$3::text])", {reader(), password(), readerRole()});
    }
    static void TearDownTestSuite()
    {
        PgSession admin;
        admin.exec("select qv_drop_user($1)", {reader()});
    }
    // The name differs from the Rights suite's reader, so both suites can hold logins at once
    // within one process id.
    static QString reader() { return QStringLiteral("qvt_%1_calreader").arg(::getpid()); }
    static QString readerRole() { return QStringLiteral("Календарь %1").arg(::getpid()); }
    static QString password() { return QStringLiteral("secret"); }

protected:
    // A date attribute of type A at an ordinal, marked with the property when one is given.
    int dateAttribute(const QString &alias, int ordinal, const QString &property)
    {
        // Ordinal decides which marked attribute wins when several hold a value; the lower one
        // comes first. The alias gets the test prefix.
        const int attr = id("insert into MD_BaseAttribs (IdBaseType, IdBaseAttribType, BaseAttribName, BaseAttribAlias, "
                            "Ordinal) values ($1, 2, $2, $3, $4) returning IdBaseAttrib",
                            {typeA, alias, prefix + alias, ordinal});
        // An empty property leaves the attribute unmarked, so the view must ignore it.
        if (!property.isEmpty())
            admin.exec("insert into MD_BaseAttribProps (IdBaseAttrib, PropertyAlias) values ($1, $2)", {attr, property});
        return attr;
    }
    void setDate(int instance, int attr, const QString &value)
    {
        // The text is cast to timestamp on the server.
        admin.exec("insert into MD_DStoreDate (IdInstance, IdBaseAttrib, AttribValue) values ($1, $2, $3::timestamp)",
                   {instance, attr, value});
    }
    int instanceOfA(const QString &name)
    {
        // New instances start with GeneratorStatus 1, and the test below changes it for a2.
        return id("insert into MD_Instances (IdBaseType, InstanceName, GeneratorStatus) values ($1, $2, 1) "
                  "returning IdInstance",
                  {typeA, name});
    }
};

} // namespace

TEST_F(ScheduleView, StartAndFinishComeFromTheMarkedDateAttributes)
{
    const int start = dateAttribute("A.start", 5, "SCHEDULE_START");
    const int finish = dateAttribute("A.finish", 6, "SCHEDULE_FINISH");
    // Two marked starts, at ordinals 5 and 7. a1 holds both and must show 09:00, the lower
    // ordinal.
    const int laterStart = dateAttribute("A.start2", 7, "SCHEDULE_START");
    // Ordinal 1 is lower than every marked one, so its 2020 date appearing anywhere would mean the
    // mark was ignored.
    const int unmarked = dateAttribute("A.other", 1, QString());
    const int a2 = instanceOfA("a2"), a3 = instanceOfA("a3"), a4 = instanceOfA("a4");
    // a1: start and finish; a2: start only; a3: no start, a finish; a4: only the later marked start.
    setDate(a1, start, "2026-12-08 09:00");
    setDate(a1, finish, "2026-12-09 18:30");
    setDate(a1, laterStart, "2027-01-01 00:00");
    setDate(a1, unmarked, "2020-01-01 00:00");
    setDate(a2, start, "2026-12-10 23:30");
    setDate(a3, finish, "2026-12-11 10:00");
    setDate(a4, laterStart, "2026-12-12 12:00");
    // Only a2 has GeneratorStatus 0, and the view gives it TaskComplete 100 against 0 for the
    // others.
    admin.exec("update MD_Instances set GeneratorStatus = 0 where IdInstance = $1", {a2});

    const PgRows rows = admin.exec(
        "select i.IdInstance, to_char(i.StartDate, 'YYYY-MM-DD HH24:MI') as s, "
        "to_char(i.FinishDate, 'YYYY-MM-DD HH24:MI') as f, i.TaskComplete, i.LabelColor is not null as colour, "
        "i.EventType + i.Options + i.State + i.TaskIndex + i.TaskStatus as zeros, "
        "(i.ActualStartDate is null and i.ActualFinishDate is null and i.Location is null and i.Message is null) as nulls "
        "from vw_APP_InterfaceInstancesSchedule i where i.IdBaseType = $1 order by i.IdInstance",
        {typeA});
    EXPECT_EQ(rows.column("idinstance"),
              (QStringList{QString::number(a1), QString::number(a2), QString::number(a3), QString::number(a4)}));
    // a3 has a finish but no start, so its start is empty. a4 falls back to the later marked
    // start.
    EXPECT_EQ(rows.column("s"), (QStringList{"2026-12-08 09:00", "2026-12-10 23:30", "", "2026-12-12 12:00"}));
    // No finish: an hour after the start, over midnight too; no start: no finish either.
    EXPECT_EQ(rows.column("f"), (QStringList{"2026-12-09 18:30", "2026-12-11 00:30", "", "2026-12-12 13:00"}));
    EXPECT_EQ(rows.column("taskcomplete"), (QStringList{"0", "100", "0", "0"}));
    EXPECT_EQ(rows.column("colour"), (QStringList{"t", "t", "t", "t"}));
    EXPECT_EQ(rows.column("zeros"), (QStringList{"0", "0", "0", "0"}));
    EXPECT_EQ(rows.column("nulls"), (QStringList{"t", "t", "t", "t"}));

    // Every column of the base view, in its order, before the event fields.
    const QString columns = QStringLiteral("select column_name from information_schema.columns where table_name = '%1' "
                                           "order by ordinal_position");
    // information_schema keeps unquoted names in lower case, hence the lower-case view names.
    const QStringList base = admin.exec(columns.arg("vw_app_interfaceinstances")).column("column_name");
    const QStringList schedule = admin.exec(columns.arg("vw_app_interfaceinstancesschedule")).column("column_name");
    ASSERT_GE(schedule.size(), base.size());
    // The base view's columns must form the schedule view's prefix, in the same order.
    EXPECT_EQ(schedule.mid(0, base.size()), base);
}

TEST_F(ScheduleView, SeveralMarkedFinishesGiveTheFirstThatHoldsAValue)
{
    const int start = dateAttribute("A.start", 5, "SCHEDULE_START");
    const int finish = dateAttribute("A.finish", 6, "SCHEDULE_FINISH");
    // Finishes sit at ordinals 6 and 8.
    const int laterFinish = dateAttribute("A.finish2", 8, "SCHEDULE_FINISH");
    const int a2 = instanceOfA("a2"), a3 = instanceOfA("a3");
    // a1: both finishes; a2: only the later one; a3: a start alone.
    for (int instance : {a1, a2, a3})
        setDate(instance, start, "2026-12-08 09:00");
    setDate(a1, finish, "2026-12-08 10:00");
    setDate(a1, laterFinish, "2026-12-08 11:00");
    setDate(a2, laterFinish, "2026-12-08 12:00");
    const PgRows rows = admin.exec(
        "select to_char(i.FinishDate, 'HH24:MI') as f from vw_APP_InterfaceInstancesSchedule i "
        "where i.IdBaseType = $1 order by i.IdInstance",
        {typeA});
    // a1 holds both finishes and shows 10:00, from ordinal 6. a2 shows 12:00, its only finish. a3
    // has no finish and gets start plus one hour, 10:00.
    EXPECT_EQ(rows.column("f"), (QStringList{"10:00", "12:00", "10:00"}));
}

TEST_F(ScheduleView, ShowsWhatTheBaseViewShows)
{
    PgSession reading(reader(), password());
    // The two arg calls fill %1 and %2 and leave %3, which each later arg(view) fills with a view
    // name.
    const QString list = QStringLiteral("select i.IdInstance from %3 i where i.IdBaseType in (%1, %2) "
                                        "order by i.IdInstance")
                             .arg(typeA)
                             .arg(typeB);
    // Before any grant, the reader's role allows nothing, so the calendar shows nothing.
    EXPECT_EQ(reading.exec(list.arg("vw_APP_InterfaceInstancesSchedule")).count(), 0);
    const int role = id("select IdRole from USR_Roles where RoleName = $1", {readerRole()});
    admin.exec("select st_USR_AllowedBaseTypes($1, $2, 0)", {role, typeA});
    EXPECT_EQ(reading.exec(list.arg("vw_APP_InterfaceInstancesSchedule")).column("idinstance"),
              reading.exec(list.arg("vw_APP_InterfaceInstances")).column("idinstance"));
    EXPECT_EQ(reading.exec(list.arg("vw_APP_InterfaceInstancesSchedule")).column("idinstance"),
              QStringList{QString::number(a1)});
    // The administrator sees all three instances of A and B.
    EXPECT_EQ(admin.exec(list.arg("vw_APP_InterfaceInstancesSchedule")).count(), 3);
    // Revoking restores the role for the suite's other tests.
    admin.exec("select st_USR_AllowedBaseTypes($1, $2, 2)", {role, typeA});
}
