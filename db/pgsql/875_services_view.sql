-- The services window's list: one row per generator queue and, below it, one row per step of the queue.
-- Queue rows carry the queue's id; step rows carry minus the step's id, so that the two kinds of keys
-- never collide and starting or stopping is offered only on queue rows (id > 0). ServiceStatus is the
-- status text followed by the time it was set; StatusFlag is 1 while a queue runs and reports no error (the stored flag 2)
-- (the simulated services and the real ones keep StatusText, StatusFlag and StepColor moving).

create or replace view vw_APP_Services as
select u.idService, u.idParent, u.ServiceName, u.ServiceDesc, u.ServiceStatus, u.StatusFlag, u.StepColor
from (
  select q.IdQueue as idService,
         null::integer as idParent,
         q.QueueName::varchar(50) as ServiceName,
         q.QueueDesc::varchar(250) as ServiceDesc,
         (concat_ws(' ', coalesce(q.StatusText, case when q.IsRunning then 'Запущена' else 'Остановлена' end),
                    '(' || to_char(q.StatusTime, 'DD.MM.YYYY HH24:MI:SS') || ')'))::varchar(500) as ServiceStatus,
         case when q.IsRunning and q.StatusFlag <> 2 then 1 else 0 end as StatusFlag,
         null::varchar(10) as StepColor,
         q.QueueName as sort_name, q.IdQueue as sort_queue, 0 as sort_step
  from CFG_ServiceQueue q
  union all
  select -s.IdStep,
         s.IdQueue,
         c.SiteCompName::varchar(50),
         si.SiteDescription::varchar(250),
         s.StatusText::varchar(500),
         0,
         s.StepColor::varchar(10),
         q.QueueName, q.IdQueue, 1 + s.Ordinal
  from CFG_QueueSteps s
  join CFG_ServiceQueue q on q.IdQueue = s.IdQueue
  join CFG_SiteComponents c on c.IdSiteComp = s.IdSiteComp
  left join CFG_Sites si on si.IdSite = c.IdSite
) u
order by u.sort_name, u.sort_queue, u.sort_step, u.idService desc;

insert into qv_schema_version (version, description)
values (875, 'the services window''s list of queues and steps')
on conflict (version) do nothing;
