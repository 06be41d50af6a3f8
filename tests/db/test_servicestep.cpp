// The simulated step of the generator services: schedules, publishing, replication, status texts and
// the log lines, each checked after a step. Every test runs inside a transaction it rolls back, because
// a step acts on every running queue of the shared database.

#include "spacetest.h"

#include <gmock/gmock.h>

namespace {

class ServiceStep : public SpaceTest {
protected:
    void SetUp() override
    {
        // SpaceTest::SetUp comes first, because the statements below use admin, id, prefix, typeA,
        // a1 and b1, and this class declares none of them.
        SpaceTest::SetUp();
        // Opened before the first change so that TearDown's rollback undoes every row made here,
        // including the stop of the other queues on the next line.
        admin.exec("begin");
        // Stops every queue of the shared database, so the queue made below is the only one
        // running when qv_service_step is called. The rollback sets the others running again.
        admin.exec("update CFG_ServiceQueue set IsRunning = false");
        site = id("insert into CFG_Sites (SiteAlias) values ($1) returning IdSite", {"site " + prefix});
        const int component = id("insert into CFG_SystemComponents (ComponentName, ComponentAlias) values ($1, $1) "
                                 "returning IdComponent", {"comp " + prefix});
        const int siteComp = id("insert into CFG_SiteComponents (IdSite, IdComponent, SiteCompName) values ($1, $2, 'x') "
                                "returning IdSiteComp", {site, component});
        // Made running after the stop above, so it is the only queue a step works on.
        queue = id("insert into CFG_ServiceQueue (QueueName, IsRunning) values ($1, true) returning IdQueue",
                   {"queue " + prefix});
        step = id("insert into CFG_QueueSteps (IdQueue, IdSiteComp, Ordinal) values ($1, $2, 1) returning IdStep",
                  {queue, siteComp});
        // One schedule an hour in the past and one a day ahead, both enabled. After one step the
        // first test expects the due one disabled and the later one still enabled.
        dueSchedule = id("insert into CFG_QueueSchedules (IdQueue, ScheduleName, Schedule, Enabled) "
                         "values ($1, 'due', localtimestamp - interval '1 hour', 1) returning IdSchedule", {queue});
        laterSchedule = id("insert into CFG_QueueSchedules (IdQueue, ScheduleName, Schedule, Enabled) "
                           "values ($1, 'later', localtimestamp + interval '1 day', 1) returning IdSchedule", {queue});
        // a1 goes into the due schedule and b1 into the later one, each with its own
        // GeneratorStatus. After the first step b1 is still expected at instance status 1.
        admin.exec("insert into CFG_ScheduleInstances (IdSchedule, IdInstance, GeneratorStatus) values ($1, $2, 3), ($3, $4, 4)",
                   {dueSchedule, a1, laterSchedule, b1});
        // The method of type A becomes the template's parameter, and the template is published on
        // the site. With FilePrefix 'a/', the step is expected to give a1 the page '/a/<a1>.html';
        // for a1 = 7 that is '/a/7.html'.
        const int method = id("insert into MD_BaseMethods (IdBaseType, BaseMethodName, BaseMethodAlias) "
                              "values ($1, 'm', $2) returning IdBaseMethod", {typeA, "m" + prefix});
        tpl = id("insert into PG_PagesTemplates (TemplateName, TemplateAlias, FilePrefix, Enabled) "
                 "values ('t', $1, 'a/', true) returning IdTemplate", {"T" + prefix});
        admin.exec("insert into PG_PageTemplateParams (IdTemplate, IdBaseMethod) values ($1, $2)", {tpl, method});
        admin.exec("insert into CFG_PublisherPages (IdSite, IdTemplate) values ($1, $2)", {site, tpl});
        const int toUpload = id("insert into PG_PageInstances (IdTemplate, Type, URL, GeneratorStatus) "
                                "values ($1, 0, '/up.png', 0) returning IdPageInstance", {tpl});
        const int toDelete = id("insert into PG_PageInstances (IdTemplate, Type, URL, GeneratorStatus) "
                                "values ($1, 0, '/gone.png', 0) returning IdPageInstance", {tpl});
        // Two files of the site, with FileState 1 and 2. After one step the first test expects
        // both remaining rows at 0, and a log line reporting two files uploaded and one removed.
        admin.exec("insert into PG_SiteFiles (IdPageInstance, IdSite, FileState) values ($1, $3, 1), ($2, $3, 2)",
                   {toUpload, toDelete, site});
        // Both instances start at GeneratorStatus 1, so a change of a1 alone shows which instance
        // the due schedule took.
        admin.exec("update MD_Instances set GeneratorStatus = 1 where IdInstance in ($1, $2)", {a1, b1});
    }
    // Undoes all of SetUp and the test, including the queues stopped at its start.
    void TearDown() override { admin.exec("rollback"); }

    // The step number that qv_service_step returns. The tests compare it modulo 5 and modulo 2
    // with the status texts and flags.
    int stepOnce() { return id("select qv_service_step()::integer"); }
    // Log lines of this queue newer than fromId, in CDate then IdMessage order. Each line is its
    // ErrorCode, or '-' when there is none, then a space and the text; for example, '- Служба
    // ...'.
    QStringList messages(int fromId)
    {
        return admin.exec("select coalesce(ErrorCode::text, '-') || ' ' || MessageString as m from SRV_MessageLog "
                          "where IdQueue = $1 and IdMessage > $2 order by CDate, IdMessage", {queue, fromId})
            .column("m");
    }
    // Highest message id in the whole log, or 0 when the log is empty. It is taken before a step
    // and passed to messages, so only that step's lines are read.
    int lastMessage() { return id("select coalesce(max(IdMessage), 0)::integer from SRV_MessageLog"); }

    int site = 0, queue = 0, step = 0, dueSchedule = 0, laterSchedule = 0, tpl = 0;
};

} // namespace

TEST_F(ServiceStep, DueSchedulesPublishTheirInstancesAndTheSiteFilesAreReplicated)
{
    // Taken before the step, so that messages returns only what this step logged.
    const int before = lastMessage();
    const int n = stepOnce();

    // The due schedule moved a1 to "Готов к публикации" and is disabled; the later one waits.
    EXPECT_EQ(admin.scalar("select Enabled from CFG_QueueSchedules where IdSchedule = $1", {dueSchedule}), "0");
    EXPECT_EQ(admin.scalar("select Enabled from CFG_QueueSchedules where IdSchedule = $1", {laterSchedule}), "1");
    EXPECT_EQ(admin.scalar("select GeneratorStatus from MD_Instances where IdInstance = $1", {b1}), "1");
    // In the same step a1 got its page row, was published, and the page was uploaded to the site.
    EXPECT_EQ(admin.scalar("select GeneratorStatus from MD_Instances where IdInstance = $1", {a1}), "0");
    // a1's new page row is expected at status 0, with a URL made of the template's FilePrefix and
    // a1's id.
    EXPECT_EQ(admin.scalar("select GeneratorStatus || ' ' || URL from PG_PageInstances where IdTemplate = $1 and IdInstance = $2",
                           {tpl, a1}),
              QString("0 /a/%1.html").arg(a1));
    // FileState of every file of the site, in URL order. '0,0' means exactly two rows remain, both
    // at 0.
    EXPECT_EQ(admin.scalar("select string_agg(FileState::text, ',' order by p.URL) from PG_SiteFiles f "
                           "join PG_PageInstances p using (IdPageInstance) where f.IdSite = $1", {site}),
              "0,0");
    // Status texts and colours.
    EXPECT_EQ(admin.scalar("select StatusText from CFG_ServiceQueue where IdQueue = $1", {queue}),
              n % 5 == 0 ? QString("Ошибка репликации (шаг %1)").arg(n) : QString("Работает (шаг %1)").arg(n));
    EXPECT_EQ(admin.scalar("select StatusText from CFG_QueueSteps where IdStep = $1", {step}),
              QString("Шаг %1: файлы выгружены").arg(n));
    // Checked against a set of four colours only, since the test does not fix which one a given
    // step shows.
    EXPECT_THAT(admin.scalar("select StepColor from CFG_QueueSteps where IdStep = $1", {step}).toStdString(),
                ::testing::AnyOf("clGreen", "clBlue", "clYellow", "clLime"));

    const QStringList log = messages(before);
    // ASSERT rather than EXPECT, because the lines below index up to position 2 and the last line.
    ASSERT_GE(log.size(), 4);
    EXPECT_EQ(log.at(0), "- <B>Расписание \"due\" выполнено: объектов 1</B>");
    EXPECT_THAT(log.at(1).toStdString(), ::testing::StartsWith("- <B>Опубликовано объектов: "));
    EXPECT_EQ(log.at(2), QString("- Сайт \"site %1\"_AG: выгружено файлов 2, удалено 1").arg(prefix));
    EXPECT_EQ(log.last(), QString("- Служба \"queue %1\"_SR: шаг %2").arg(prefix).arg(n));
}

TEST_F(ServiceStep, EveryFifthStepReportsAReplicationErrorAndIdleStepsOnlyBeat)
{
    // A first step takes the due schedule's publishing work, so the loop's five steps only beat.
    // Five steps in a row always include exactly one step number divisible by 5.
    stepOnce();
    for (int i = 0; i < 5; ++i) {
        const int before = lastMessage();
        const int n = stepOnce();
        const QStringList log = messages(before);
        // Every fifth step logs two lines, an error line first. Any other step logs one line, and
        // its StatusFlag follows the step's parity: 0 for step 6, 1 for step 7.
        if (n % 5 == 0) {
            ASSERT_EQ(log.size(), 2) << log.join('\n').toStdString();
            EXPECT_THAT(log.at(0).toStdString(), ::testing::StartsWith("17 Ошибка репликации_AR"));
            EXPECT_EQ(admin.scalar("select StatusFlag from CFG_ServiceQueue where IdQueue = $1", {queue}), "2");
        } else {
            ASSERT_EQ(log.size(), 1) << log.join('\n').toStdString();
            EXPECT_EQ(admin.scalar("select StatusFlag from CFG_ServiceQueue where IdQueue = $1", {queue}),
                      QString::number(n % 2));
        }
        EXPECT_THAT(log.last().toStdString(), ::testing::HasSubstr("_SR: шаг " + std::to_string(n)));
    }
}

TEST_F(ServiceStep, StoppedQueuesAreLeftAloneAndLoginsCannotRunTheStep)
{
    // SetUp stopped the other queues and this stops the test's own, so no queue runs during this
    // step.
    admin.exec("update CFG_ServiceQueue set IsRunning = false where IdQueue = $1", {queue});
    const int before = lastMessage();
    stepOnce();
    EXPECT_TRUE(messages(before).isEmpty());
    EXPECT_EQ(admin.scalar("select Enabled from CFG_QueueSchedules where IdSchedule = $1", {dueSchedule}), "1");
    // Checked in the catalogue, so no login session is needed to show the step is closed to
    // qv_user.
    EXPECT_EQ(admin.scalar("select has_function_privilege('qv_user', 'qv_service_step()', 'execute')"), "f");
}
