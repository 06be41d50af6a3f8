-- Instances as calendar events: the rows and rights of vw_APP_InterfaceInstances, each with the start
-- and finish read from the date attributes of its type that carry the attribute properties
-- SCHEDULE_START and SCHEDULE_FINISH (where a type marks several, the first by Ordinal that holds a
-- stored value). Without a finish an event lasts an hour; without a start it has none (the calendar
-- leaves it out). The other event fields are fixed: a label colour per generator state (0x00BBGGRR),
-- complete when published.
--
-- A calendar reads every instance of a type at once, so the values of each type's first marked start
-- and finish attribute are joined set-wise, without sorting the date store. Only an instance without
-- a value there, of a type that marks several, looks the others up one by one, in order.

-- The date attributes marked for the calendar, each with whether its type marks several of its kind.
create or replace view qv_schedule_marked_attribs as
select a.IdBaseType, a.IdBaseAttrib, a.Ordinal, p.PropertyAlias = 'SCHEDULE_START' as IsStart,
       count(*) over (partition by a.IdBaseType, p.PropertyAlias) > 1 as Several
from MD_BaseAttribs a
join MD_BaseAttribProps p on p.IdBaseAttrib = a.IdBaseAttrib
where a.DataKind = 1 and p.PropertyAlias in ('SCHEDULE_START', 'SCHEDULE_FINISH');

-- The first marked start and finish attribute of each type (an attribute belongs to one type, so its
-- values belong to that type's instances and join by the instance alone).
create or replace view qv_schedule_first_marks as
select distinct on (IdBaseType, IsStart) IdBaseType, IdBaseAttrib, IsStart
from qv_schedule_marked_attribs
order by IdBaseType, IsStart, Ordinal, IdBaseAttrib;

create or replace view vw_APP_InterfaceInstancesSchedule as
select b.*,
       e.StartDate,
       case when e.StartDate is not null
            then coalesce(e.MarkedFinish, e.StartDate + interval '1 hour') end::timestamp(3) as FinishDate,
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
left join (select d.IdInstance, d.AttribValue from MD_DStoreDate d
           join qv_schedule_first_marks m on m.IdBaseAttrib = d.IdBaseAttrib and m.IsStart) s
       on s.IdInstance = b.IdInstance
left join (select d.IdInstance, d.AttribValue from MD_DStoreDate d
           join qv_schedule_first_marks m on m.IdBaseAttrib = d.IdBaseAttrib and not m.IsStart) f
       on f.IdInstance = b.IdInstance
cross join lateral (
  select case when s.IdInstance is not null then s.AttribValue
              when b.IdBaseType in (select IdBaseType from qv_schedule_marked_attribs where IsStart and Several)
              then (select d.AttribValue from MD_DStoreDate d
                    join qv_schedule_marked_attribs a on a.IdBaseAttrib = d.IdBaseAttrib and a.IsStart
                    where d.IdInstance = b.IdInstance
                    order by a.Ordinal, a.IdBaseAttrib limit 1) end::timestamp(3) as StartDate,
         case when f.IdInstance is not null then f.AttribValue
              when b.IdBaseType in (select IdBaseType from qv_schedule_marked_attribs where not IsStart and Several)
              then (select d.AttribValue from MD_DStoreDate d
                    join qv_schedule_marked_attribs a on a.IdBaseAttrib = d.IdBaseAttrib and not a.IsStart
                    where d.IdInstance = b.IdInstance
                    order by a.Ordinal, a.IdBaseAttrib limit 1) end::timestamp(3) as MarkedFinish) e;

insert into qv_schema_version (version, description)
values (961, 'instances as calendar events')
on conflict (version) do nothing;
