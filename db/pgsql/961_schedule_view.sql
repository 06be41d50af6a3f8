-- Instances as calendar events: the rows and rights of vw_APP_InterfaceInstances, each with the start
-- and finish read from the date attributes of its type that carry the attribute properties
-- SCHEDULE_START and SCHEDULE_FINISH (the first by Ordinal where a type marks several). Without a
-- finish an event lasts an hour; without a start it has none (the calendar leaves it out). The other
-- event fields are fixed: a label colour per generator state (0x00BBGGRR), complete when published.

create or replace view vw_APP_InterfaceInstancesSchedule as
select b.*,
       s.AttribValue as StartDate,
       case when s.AttribValue is not null
            then coalesce(f.AttribValue, s.AttribValue + interval '1 hour') end::timestamp(3) as FinishDate,
       0 as EventType,
       0 as Options,
       null::timestamp(3) as ActualStartDate,
       null::timestamp(3) as ActualFinishDate,
       case b.GeneratorStatus
            when 0 then 11071640  -- published: green
            when 1 then 15453831  -- new: blue
            when 2 then 8454143   -- changed: yellow
            when 3 then 16744576  -- ready to publish: light blue
            when 4 then 12632256  -- withdrawn: grey
            else 14737632 end as LabelColor,
       null::varchar(8000) as Location,
       null::varchar(8000) as Message,
       0 as State,
       case when b.GeneratorStatus = 0 then 100 else 0 end as TaskComplete,
       0 as TaskIndex,
       0 as TaskStatus
from vw_APP_InterfaceInstances b
left join (select distinct on (d.IdInstance) d.IdInstance, d.AttribValue
           from MD_DStoreDate d
           join MD_BaseAttribProps p on p.IdBaseAttrib = d.IdBaseAttrib and p.PropertyAlias = 'SCHEDULE_START'
           join MD_BaseAttribs a on a.IdBaseAttrib = d.IdBaseAttrib
           order by d.IdInstance, a.Ordinal, a.IdBaseAttrib) s on s.IdInstance = b.IdInstance
left join (select distinct on (d.IdInstance) d.IdInstance, d.AttribValue
           from MD_DStoreDate d
           join MD_BaseAttribProps p on p.IdBaseAttrib = d.IdBaseAttrib and p.PropertyAlias = 'SCHEDULE_FINISH'
           join MD_BaseAttribs a on a.IdBaseAttrib = d.IdBaseAttrib
           order by d.IdInstance, a.Ordinal, a.IdBaseAttrib) f on f.IdInstance = b.IdInstance;

insert into qv_schema_version (version, description)
values (961, 'instances as calendar events')
on conflict (version) do nothing;
