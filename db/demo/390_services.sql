-- The services window ("Службы") in the demo: the steps start with a status text and a colour (the
-- simulated services change both at every step), and a schedule a month ahead holds instances waiting
-- for delayed publication, so that the service card shows them on its page "Расписание службы".

begin;

update CFG_QueueSteps s
set StatusText = 'Ожидание запуска',
    StepColor = case s.Ordinal when 1 then 'clGreen' else 'clBlue' end;

insert into CFG_QueueSchedules (IdQueue, ScheduleName, Schedule, Enabled)
values (1, 'Праздничный выпуск', date_trunc('day', localtimestamp) + interval '30 days 9 hours', 1);

insert into CFG_ScheduleInstances (IdSchedule, IdInstance, GeneratorStatus)
select s.IdSchedule, i.IdInstance, 3
from CFG_QueueSchedules s, MD_Instances i
where s.ScheduleName = 'Праздничный выпуск' and i.IdInstance in (9, 10);

commit;
