-- The instance views and the value stores with the rights check done once per base type instead of once
-- per instance: same rows, same columns, same rights as before (110_views_metadata.sql,
-- 720_md_infile_view.sql), read much faster on large spaces.
--
-- Every stored value and every link repeats the base type of its instance (and of its target), held
-- to the instance by a validated composite foreign key (050_instances.sql). So "the value's instance is
-- of a type the user may see" is "the value's own IdBaseType is one the user may see", which needs no
-- look-up of the instance: the store is filtered against the handful of visible types, instead of
-- being semi-joined with every visible instance of the space. The types are read once, as an array,
-- and each value is compared with it in its scan: a join with the type list cost a fifth of a list
-- query's time on 100,000 instances, and halved the planner's estimate of the rows.

create or replace view vw_MD_DStoreFloat as
select IdInstance, IdBaseAttrib, AttribValue from MD_DStoreFloat s
where s.IdBaseType = any ((select array_agg(v) from qv_visible_base_types() v)::int[]);
create or replace view vw_MD_DStoreDate as
select IdInstance, IdBaseAttrib, AttribValue from MD_DStoreDate s
where s.IdBaseType = any ((select array_agg(v) from qv_visible_base_types() v)::int[]);
create or replace view vw_MD_DStoreBool as
select IdInstance, IdBaseAttrib, AttribValue from MD_DStoreBool s
where s.IdBaseType = any ((select array_agg(v) from qv_visible_base_types() v)::int[]);
create or replace view vw_MD_DStoreBlob as
select IdInstance, IdBaseAttrib, AttribValue, DataSize, Checksum, FileName from MD_DStoreBlob s
where s.IdBaseType = any ((select array_agg(v) from qv_visible_base_types() v)::int[]);
create or replace view vw_MD_DStoreInt as
select IdInstance, IdBaseAttrib, AttribValue from MD_DStoreInt s
where s.IdBaseType = any ((select array_agg(v) from qv_visible_base_types() v)::int[]);
create or replace view vw_MD_DStoreText as
select IdInstance, IdBaseAttrib, AttribValue from MD_DStoreText s
where s.IdBaseType = any ((select array_agg(v) from qv_visible_base_types() v)::int[]);
create or replace view vw_MD_DStoreString as
select IdInstance, IdBaseAttrib, AttribValue from MD_DStoreString s
where s.IdBaseType = any ((select array_agg(v) from qv_visible_base_types() v)::int[]);

-- Source file names of binary values that hold data, of instances the user may see; a value without a
-- stored name gets "<IdInstance>_<BaseAttribAlias>.dat".
create or replace view vw_MD_InFile as
select s.IdBaseAttrib, s.IdInstance,
       coalesce(nullif(s.FileName, ''), s.IdInstance::text || '_' || a.BaseAttribAlias || '.dat')::varchar(8000) as FileName
from MD_DStoreBlob s
join MD_BaseAttribs a on a.IdBaseAttrib = s.IdBaseAttrib
where s.AttribValue is not null and octet_length(s.AttribValue) > 0
  and s.IdBaseType = any ((select array_agg(v) from qv_visible_base_types() v)::int[]);

-- Links: shown when the user may see both instances, read from the types each link repeats (the target
-- instance itself is not needed: the foreign key guarantees that it exists with that type).
create or replace view vw_MD_DerivedAttrInstances as
select l.IdDerivedAttrInstance, l.IdDerivedAttrib, l.IdInstance, i.InstanceName, l.IdDerivedInstance
from MD_DerivedAttrInstances l
join MD_Instances i on i.IdInstance = l.IdInstance
where l.IdBaseType = any ((select array_agg(v) from qv_visible_base_types() v)::int[])
  and l.IdBaseTypeDerived = any ((select array_agg(v) from qv_visible_base_types() v)::int[]);

-- One row per instance that the current user may see. Everything that depends only on the base type
-- (its name, icons, whether it is visible, whether any related attribute links to it) is worked out once
-- per type and joined to the instances. HasChildren looks for links to the instance only for the types
-- that some related attribute targets (a link to any other instance cannot exist), and then through
-- the index on the link's target.
create or replace view vw_APP_InterfaceInstances as
select i.IdInstance, i.InstanceName, i.IdBaseType, t.BaseTypeName,
       t.IconIndexClosed, t.IconIndexOpened,
       i.VersionNumber, i.Created, i.LastModified, i.LastUser,
       case when i.DigitalSign is null then '0' else '1' end::varchar(1) as IsSigned,
       case when c.DBID is null then 0 else 1 end as IsCheckedOut,
       case when c.DBID is not null then qv_checkout_message(c.UserName, c.CheckedOut) end::varchar(8000) as CheckedOut,
       i.GeneratorStatus, s.StatusName as GeneratorStatusName,
       case when t.LinkTarget
                 and exists (select 1 from MD_DerivedAttrInstances l
                             where l.IdDerivedInstance = i.IdInstance)
            then 1 else 0 end as HasChildren
from MD_Instances i
join (select bt.IdBaseType, bt.BaseTypeName,
             coalesce(v.IdIconClosed, 0) as IconIndexClosed, coalesce(v.IdIconOpened, 0) as IconIndexOpened,
             exists (select 1 from MD_DerivedAttribs d where d.IdBaseTypeDerived = bt.IdBaseType) as LinkTarget
      from MD_BaseTypes bt
      left join APP_BaseTypeView v on v.IdBaseType = bt.IdBaseType
      where bt.IdBaseType in (select qv_visible_base_types())
      offset 0) t on t.IdBaseType = i.IdBaseType
left join APP_CheckOuts c on c.ItemType = 'I' and c.DBID = i.IdInstance
left join APP_InstanceStatus s on s.InstanceStatus = i.GeneratorStatus;

insert into qv_schema_version (version, description)
values (967, 'instance views and value stores check the rights once per base type')
on conflict (version) do nothing;
