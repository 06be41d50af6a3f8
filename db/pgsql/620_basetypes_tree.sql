-- The tree of base types as the base-type list and the page-item cards read it: one table of groups
-- ('G'), base types ('T') under their group, and base attributes ('B'), related attributes ('D') and
-- methods ('M') under their type. IdItem is the kind letter followed by the id, so it is unique over all
-- kinds; a row's IdParent is the IdItem of the row above it (Null at the top: every group, and a type
-- without a group). IsCheckedOut is 1 while any login holds the type checked out. Only the types the
-- current user may see are listed, with their attributes and methods; every group is listed, also an
-- empty one.
create or replace view vw_APP_BaseTypes_Info as
select g.BaseTypeGroupName as ItemName, 'G'::varchar(1) as ItemType, g.IdBaseTypeGroup as DBId,
       'G' || g.IdBaseTypeGroup as IdItem, null::varchar(20) as IdParent,
       null::varchar(100) as ItemAlias, null::text as ItemDescript, 0 as IsCheckedOut, g.Ordinal as ordinal
from MD_BaseTypeGroups g
union all
select t.BaseTypeName, 'T', t.IdBaseType, 'T' || t.IdBaseType,
       case when t.IdBaseTypeGroup is null then null else 'G' || t.IdBaseTypeGroup end,
       t.BaseTypeAlias, t.BaseTypeDescript,
       case when exists (select 1 from APP_CheckOuts c where c.ItemType = 'T' and c.DBID = t.IdBaseType)
            then 1 else 0 end,
       t.Ordinal
from MD_BaseTypes t
where t.IdBaseType in (select qv_visible_base_types())
union all
select a.BaseAttribName, 'B', a.IdBaseAttrib, 'B' || a.IdBaseAttrib, 'T' || a.IdBaseType,
       a.BaseAttribAlias, a.BaseAttribDescript, 0, a.Ordinal
from MD_BaseAttribs a
where a.IdBaseType in (select qv_visible_base_types())
union all
select d.DerivedAttribName, 'D', d.IdDerivedAttrib, 'D' || d.IdDerivedAttrib, 'T' || d.IdBaseType,
       d.DerivedAttribAlias, d.DerivedAttribDescript, 0, d.Ordinal
from MD_DerivedAttribs d
where d.IdBaseType in (select qv_visible_base_types())
union all
select m.BaseMethodName, 'M', m.IdBaseMethod, 'M' || m.IdBaseMethod, 'T' || m.IdBaseType,
       m.BaseMethodAlias, m.BaseMethodDescript, 0, m.Ordinal
from MD_BaseMethods m
where m.IdBaseType in (select qv_visible_base_types());

insert into qv_schema_version (version, description)
values (620, 'the tree of base-type groups, types, attributes and methods')
on conflict (version) do nothing;
