-- One step of the page generator's services, played inside the database where the services themselves
-- do not run (the demo and the tests): the status monitor then has messages, statistics and replication
-- to show. Only administrators run it (qv_* functions are not executable by logins); tools/qvservicesim
-- calls it on a timer.
--
-- Everything a step does follows from the step counter kept in SRV_SimulatorState:
-- - due enabled schedules of a running queue give their instances the state they are scheduled for and
--   are disabled;
-- - instances "Готов к публикации" get a page row of every enabled template that takes their base type
--   (files to upload on the template's sites) and become "Опубликован" (done by the first running queue);
-- - on the site of each step of a running queue, files to upload become uploaded and files to delete go;
-- - the queue's and its steps' status texts, StatusFlag and step colours change;
-- - every step writes log lines: bold ("<B>") for schedules, "_AG" for uploads done, "_SR" for the step
--   heartbeat, and every fifth step a replication error ("_AR", ErrorCode 17).

create table if not exists SRV_SimulatorState (
  Id      integer primary key default 1 check (Id = 1),
  StepNo  bigint not null default 0
);

create or replace function qv_service_log(queue integer, at timestamp(3), message text, code integer default null)
returns void
language sql as $$
  insert into SRV_MessageLog (CDate, MessageString, ErrorCode, IdQueue) values (at, left(message, 4000), code, queue);
$$;

create or replace function qv_service_step()
returns bigint
language plpgsql as $$
declare
  n bigint;
  base timestamp(3);
  k integer := 0;
  cnt integer;
  first_queue boolean := true;
  colours constant text[] := array['clGreen', 'clBlue', 'clYellow', 'clLime'];
  q record;
  s record;
  st record;
  uploaded integer;
  deleted integer;
begin
  insert into SRV_SimulatorState (Id, StepNo) values (1, 1)
  on conflict (Id) do update set StepNo = SRV_SimulatorState.StepNo + 1
  returning StepNo into n;
  -- The lines of this step come after every line written before, also when steps follow each other
  -- within a millisecond, so that the log's order by time is the order of the steps.
  base := greatest(clock_timestamp()::timestamp(3),
                   (select max(CDate) from SRV_MessageLog) + interval '1 millisecond');

  for q in select * from CFG_ServiceQueue where IsRunning order by IdQueue loop
    -- Due schedules.
    for s in select * from CFG_QueueSchedules
             where IdQueue = q.IdQueue and Enabled = 1 and Schedule <= localtimestamp
             order by Schedule, IdSchedule loop
      update MD_Instances i set GeneratorStatus = si.GeneratorStatus
      from CFG_ScheduleInstances si
      where si.IdSchedule = s.IdSchedule and si.IdInstance = i.IdInstance;
      get diagnostics cnt = row_count;
      update CFG_QueueSchedules set Enabled = 0 where IdSchedule = s.IdSchedule;
      k := k + 1;
      perform qv_service_log(q.IdQueue, base + make_interval(secs => k / 1000.0),
        format('<B>Расписание "%s" выполнено: объектов %s</B>', coalesce(s.ScheduleName, s.IdSchedule::text), cnt));
    end loop;

    -- Instances ready for publication (the first running queue publishes).
    if first_queue then
      insert into PG_PageInstances (IdTemplate, IdInstance, Type, URL, Priority, GeneratorStatus)
      select distinct t.IdTemplate, i.IdInstance, 1,
             '/' || coalesce(nullif(t.FilePrefix, ''), lower(t.TemplateAlias) || '/') || i.IdInstance || '.html',
             coalesce(t.Priority, 0), 0
      from MD_Instances i
      join MD_BaseMethods m on m.IdBaseType = i.IdBaseType
      join PG_PageTemplateParams tp on tp.IdBaseMethod = m.IdBaseMethod
      join PG_PagesTemplates t on t.IdTemplate = tp.IdTemplate and t.Enabled
      where i.GeneratorStatus = 3
        and not exists (select 1 from PG_PageInstances p where p.IdTemplate = t.IdTemplate and p.IdInstance = i.IdInstance);
      update PG_PageInstances p set GeneratorStatus = 0
      from MD_Instances i
      where p.IdInstance = i.IdInstance and i.GeneratorStatus = 3;
      insert into PG_SiteFiles (IdPageInstance, IdSite, FileState)
      select p.IdPageInstance, pp.IdSite, 1
      from PG_PageInstances p
      join MD_Instances i on i.IdInstance = p.IdInstance and i.GeneratorStatus = 3
      join CFG_PublisherPages pp on pp.IdTemplate = p.IdTemplate
      on conflict (IdPageInstance, IdSite) do update set FileState = 1;
      update MD_Instances set GeneratorStatus = 0 where GeneratorStatus = 3;
      get diagnostics cnt = row_count;
      update PG_PageInstances set GeneratorStatus = 0 where GeneratorStatus = 3;
      if cnt > 0 then
        k := k + 1;
        perform qv_service_log(q.IdQueue, base + make_interval(secs => k / 1000.0),
          format('<B>Опубликовано объектов: %s</B>', cnt));
      end if;
      first_queue := false;
    end if;

    -- Replication on the site of each step.
    for st in select qs.IdStep, qs.Ordinal, sc.IdSite, sc.SiteCompName, si.SiteAlias
              from CFG_QueueSteps qs
              join CFG_SiteComponents sc on sc.IdSiteComp = qs.IdSiteComp
              join CFG_Sites si on si.IdSite = sc.IdSite
              where qs.IdQueue = q.IdQueue
              order by qs.Ordinal, qs.IdStep loop
      update PG_SiteFiles set FileState = 0 where IdSite = st.IdSite and FileState = 1;
      get diagnostics uploaded = row_count;
      delete from PG_SiteFiles where IdSite = st.IdSite and FileState = 2;
      get diagnostics deleted = row_count;
      if uploaded + deleted > 0 then
        k := k + 1;
        perform qv_service_log(q.IdQueue, base + make_interval(secs => k / 1000.0),
          format('Сайт "%s"_AG: выгружено файлов %s, удалено %s', st.SiteAlias, uploaded, deleted));
      end if;
      update CFG_QueueSteps
      set StatusText = format('Шаг %s: %s', n, case when uploaded + deleted > 0 then 'файлы выгружены' else 'ожидание' end),
          StepColor = colours[1 + ((n + st.Ordinal) % 4)::integer]
      where IdStep = st.IdStep;
    end loop;

    -- Every fifth step a replication error.
    if n % 5 = 0 then
      k := k + 1;
      perform qv_service_log(q.IdQueue, base + make_interval(secs => k / 1000.0),
        format('Ошибка репликации_AR: очередь "%s", шаг %s — нет соединения с сайтом', q.QueueName, n), 17);
    end if;

    -- The heartbeat.
    k := k + 1;
    perform qv_service_log(q.IdQueue, base + make_interval(secs => k / 1000.0),
      format('Служба "%s"_SR: шаг %s', q.QueueName, n));

    update CFG_ServiceQueue
    set StatusText = case when n % 5 = 0 then format('Ошибка репликации (шаг %s)', n)
                          else format('Работает (шаг %s)', n) end,
        StatusFlag = case when n % 5 = 0 then 2 else (n % 2)::integer end,
        StatusTime = base
    where IdQueue = q.IdQueue;
  end loop;
  return n;
end
$$;

insert into qv_schema_version (version, description)
values (930, 'one simulated step of the page generator services')
on conflict (version) do nothing;
