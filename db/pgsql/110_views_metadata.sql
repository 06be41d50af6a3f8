-- Views of the metadata and of the stored values, as the client reads them.
--
-- The client joins these views and names some columns without the view's alias, so a column name
-- appears in only one of the views it joins: vw_MD_BaseTypes carries no icon, instance or attribute
-- columns, vw_MD_DerivedAttribs no base-type alias, and RelationPower is found only in
-- vw_MD_DerivedAttribs.

create or replace view vw_MD_BaseTypeGroups as
select IdBaseTypeGroup, BaseTypeGroupName
from MD_BaseTypeGroups;

create or replace view vw_MD_BaseTypes as
select IdBaseType, IdBaseTypeGroup, BaseTypeName, BaseTypeAlias, BaseTypeDescript
from MD_BaseTypes;

create or replace view vw_MD_BaseAttribs as
select a.IdBaseAttrib, a.IdBaseType, a.IdBaseAttribType, a.BaseAttribName, a.BaseAttribDescript, a.AllowNull,
       a.BaseAttribAlias, d.DataType, t.IdDomain, a.DefaultAttribValue
from MD_BaseAttribs a
join MD_BaseAttribTypes t on t.IdBaseAttribType = a.IdBaseAttribType
join MD_Domains d on d.IdDomain = t.IdDomain;

create or replace view vw_MD_BaseAttribsProps as
select IdProperty, IdBaseAttrib, PropertyAlias, PropertyValue
from MD_BaseAttribProps;

create or replace view vw_MD_DerivedAttribs as
select d.IdDerivedAttrib, d.IdBaseType, d.IdBaseTypeDerived, d.IdRelationType, d.IdBaseMethod,
       d.DerivedAttribName, d.DerivedAttribDescript, d.DerivedAttribAlias, r.AllowNull, r.RelationPower
from MD_DerivedAttribs d
join MD_RelationTypes r on r.IdRelationType = d.IdRelationType;

create or replace view vw_MD_DerivedAttribProps as
select IdProperty, IdDerivedAttrib, PropertyAlias, PropertyValue
from MD_DerivedAttribProps;

create or replace view vw_MD_BaseMethods as
select IdBaseMethod, IdBaseType, BaseMethodName, BaseMethodAlias, BaseMethodDescript, ParsedValue, IsParamSet
from MD_BaseMethods;

create or replace view vw_APP_BaseAttribTypes as
select t.IdBaseAttribType, t.BaseAttribTypeName, t.IdDomain, d.DomainName, d.DataType, t.ControlClass
from MD_BaseAttribTypes t
join MD_Domains d on d.IdDomain = t.IdDomain;

create or replace view vw_APP_RelationTypes as
select IdRelationType, RelationTypeName, RelationPower, AllowNull
from MD_RelationTypes;

-- Icons of the base types that have a row; 0 means no icon.
create or replace view vw_APP_BaseTypeView as
select IdBaseType, coalesce(IdIconOpened, 0) as IdIconOpened, coalesce(IdIconClosed, 0) as IdIconClosed, IgnoreCheckOut
from APP_BaseTypeView;

create or replace view vw_APP_InstanceCards as
select c.IdInstanceCard, c.IdBaseType, t.BaseTypeAlias, c.FormStyle, c.FormWidth, c.FormHeight,
       c.CardControls, c.PreviewCardControls, c.ListControls, c.ListQuery
from APP_InstanceCards c
join MD_BaseTypes t on t.IdBaseType = c.IdBaseType;

create or replace view vw_APP_BTforDABrowse as
select b.IdInstanceCard, b.IdDerivedAttrib, d.DerivedAttribAlias, b.IdBaseTypeRoot
from APP_BTforDABrowse b
join MD_DerivedAttribs d on d.IdDerivedAttrib = b.IdDerivedAttrib;

create or replace view vw_USR_AllowedBaseTypes as
select a.IdRole, r.RoleName, a.IdBaseType
from USR_AllowedBaseTypes a
join USR_Roles r on r.IdRole = a.IdRole;

create or replace view vw_APP_PG_MD_InFile as
select IdBaseAttrib, FPath, FNamePart, FExtension, CharSet, IdNameAttrib, IdExtAttrib, PostProcessed
from PG_MD_InFile;

-- Instances ---------------------------------------------------------------------------------------
--
-- Every view over instances, their values, links and versions shows only the instances of the base
-- types the current user may see (qv_visible_base_types: every type for administrators). Logins have no
-- rights on the tables, so these views are the only way they read them.

create or replace view vw_MD_Instances as
select IdInstance, IdBaseType
from MD_Instances
where IdBaseType in (select qv_visible_base_types());

create or replace view vw_MD_InstanceName as
select IdInstance, InstanceName, IdBaseType
from MD_Instances
where IdBaseType in (select qv_visible_base_types());

create or replace view vw_MD_DigitalSign as
select IdInstance, DigitalSign
from MD_Instances
where IdBaseType in (select qv_visible_base_types());

-- The stores of attribute values, one view per value kind. vw_MD_DefaultDataStoreList names the view
-- of each attribute.
--
-- Every stored value and every link repeats the base type of its instance (and of its target), held
-- to the instance by a validated composite foreign key (050_instances.sql). So "the value's instance is
-- of a type the user may see" is "the value's own IdBaseType is one the user may see", which needs no
-- look-up of the instance: each value is compared in its scan with the visible types, read once as an
-- array. (A semi-join with every visible instance, or with the type list, cost a large part of a list
-- query's time on 100,000 instances and halved the planner's estimate of the rows.)
create or replace view vw_MD_DStoreFloat as
select IdInstance, IdBaseAttrib, AttribValue from MD_DStoreFloat s
where s.IdBaseType = any ((select qv_visible_base_type_ids())::int[]);
create or replace view vw_MD_DStoreDate as
select IdInstance, IdBaseAttrib, AttribValue from MD_DStoreDate s
where s.IdBaseType = any ((select qv_visible_base_type_ids())::int[]);
create or replace view vw_MD_DStoreBool as
select IdInstance, IdBaseAttrib, AttribValue from MD_DStoreBool s
where s.IdBaseType = any ((select qv_visible_base_type_ids())::int[]);
create or replace view vw_MD_DStoreBlob as
select IdInstance, IdBaseAttrib, AttribValue, DataSize, Checksum, FileName from MD_DStoreBlob s
where s.IdBaseType = any ((select qv_visible_base_type_ids())::int[]);
create or replace view vw_MD_DStoreInt as
select IdInstance, IdBaseAttrib, AttribValue from MD_DStoreInt s
where s.IdBaseType = any ((select qv_visible_base_type_ids())::int[]);
create or replace view vw_MD_DStoreText as
select IdInstance, IdBaseAttrib, AttribValue from MD_DStoreText s
where s.IdBaseType = any ((select qv_visible_base_type_ids())::int[]);
create or replace view vw_MD_DStoreString as
select IdInstance, IdBaseAttrib, AttribValue from MD_DStoreString s
where s.IdBaseType = any ((select qv_visible_base_type_ids())::int[]);
-- The rich-text storage text kept beside a text attribute's value (the value then holds its HTML or CSS).
create or replace view vw_MD_DStoreRvf as
select IdInstance, IdBaseAttrib, RvfText from MD_DStoreRvf s
where s.IdBaseType = any ((select qv_visible_base_type_ids())::int[]);

create or replace view vw_MD_DefaultDataStoreList as
select a.IdBaseAttrib, a.BaseAttribAlias,
       (array['vw_MD_DStoreFloat', 'vw_MD_DStoreDate', 'vw_MD_DStoreBool', 'vw_MD_DStoreBlob',
              'vw_MD_DStoreInt', 'vw_MD_DStoreText', 'vw_MD_DStoreString'])[a.DataKind + 1]::varchar(128) as DataViewName
from MD_BaseAttribs a;

-- Source file names of binary values that hold data, of instances the user may see; a value without a
-- stored name gets "<IdInstance>_<BaseAttribAlias>.dat".
create or replace view vw_MD_InFile as
select s.IdBaseAttrib, s.IdInstance,
       coalesce(nullif(s.FileName, ''), s.IdInstance::text || '_' || a.BaseAttribAlias || '.dat')::varchar(8000) as FileName
from MD_DStoreBlob s
join MD_BaseAttribs a on a.IdBaseAttrib = s.IdBaseAttrib
where s.AttribValue is not null and octet_length(s.AttribValue) > 0
  and s.IdBaseType = any ((select qv_visible_base_type_ids())::int[]);

-- Links: IdInstance links to IdDerivedInstance through IdDerivedAttrib; InstanceName is the name of
-- the linking instance. A link shows when the user may see both instances, read from the types the
-- link repeats (the target itself is not read: the foreign key guarantees it exists with that type).
create or replace view vw_MD_DerivedAttrInstances as
select l.IdDerivedAttrInstance, l.IdDerivedAttrib, l.IdInstance, i.InstanceName, l.IdDerivedInstance
from MD_DerivedAttrInstances l
join MD_Instances i on i.IdInstance = l.IdInstance
where l.IdBaseType = any ((select qv_visible_base_type_ids())::int[])
  and l.IdBaseTypeDerived = any ((select qv_visible_base_type_ids())::int[]);

create or replace view vw_APP_InstanceStatus as
select InstanceStatus, StatusName, IdIcon, ToolBar
from APP_InstanceStatus;

create or replace view vw_APP_InstanceStatusTrans as
select CurrentStatus, AllowedStatus
from APP_InstanceStatusTrans;

-- One row per instance that the current user may see (the base types allowed to the user's roles),
-- with its list, lock, signature and state information. No BaseTypeAlias: the client joins this view
-- with vw_MD_BaseTypes and names that column without an alias. Everything that depends only on the
-- base type (its name, icons, whether it is visible, whether any related attribute links to it) is
-- worked out once per type and joined to the instances. HasChildren looks for links to the instance only for the types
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

-- The same rows under the name some windows read them by.
create or replace view APP_InterfaceInstances as
select * from vw_APP_InterfaceInstances;

create or replace view vw_APP_InstanceVersionHistory as
select v.IdInstanceVersion, v.IdInstance, v.VersionNumber, v.Created, v.LastModified, v.LastUser,
       case when i.IdCurrentVersion = v.IdInstanceVersion then '1' else '0' end::varchar(1) as IsCurrent
from MD_InstanceVersions v
join MD_Instances i on i.IdInstance = v.IdInstance
where i.IdBaseType in (select qv_visible_base_types());

insert into qv_schema_version (version, description)
values (110, 'views of metadata, value stores and instances')
on conflict (version) do nothing;
