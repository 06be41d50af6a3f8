-- The instance list and its folder tree: the folder links of the instances and what may be created at
-- a place of the tree.

-- Every link of a related attribute read as a folder link: IdInstance is filed in IdDerivedInstance,
-- an instance of IdBaseTypeDerived (the links that HasChildren of vw_APP_InterfaceInstances counts). A
-- link shows when the user may see the base types of both instances (kept in the link row itself, so no
-- instance is read). The lists test it with EXISTS and NOT EXISTS on IdInstance or IdDerivedInstance,
-- both indexed; the visible types are compared as an array computed once, which keeps the planner on
-- those indexes (an IN over the set-returning function made it scan every instance).
create or replace view vw_APP_TreeInstances as
select l.IdInstance, l.IdDerivedInstance, l.IdBaseTypeDerived
from MD_DerivedAttrInstances l
where l.IdBaseType = any (array(select qv_visible_base_types()))
  and l.IdBaseTypeDerived = any (array(select qv_visible_base_types()));

-- The objects that may be created below an instance of IdBaseType (CBaseTypeName of type CIdBaseType,
-- linked through IdDerivedAttrib):
--   ExploreDirection false: the new object links itself to the parent (the parent is of the attribute's
--     linked type, the new object of the attribute's own type);
--   ExploreDirection true: the parent's own attribute links to the new object, for attributes with the
--     property CREATE_THROUGH_PARENT (the new object is created through the parent's card).
-- Only base types the user may see, on both sides. DerivedAttribName names the linking attribute, for
-- telling apart entries that create one type through different attributes.
create or replace view vw_APP_CreateObjectMenu as
select m.IdBaseType, c.BaseTypeName as CBaseTypeName, m.IdDerivedAttrib, m.CIdBaseType, m.ExploreDirection,
       m.DerivedAttribName
from (
  select d.IdBaseTypeDerived as IdBaseType, d.IdDerivedAttrib, d.IdBaseType as CIdBaseType,
         false as ExploreDirection, d.DerivedAttribName
  from MD_DerivedAttribs d
  union all
  select d.IdBaseType, d.IdDerivedAttrib, d.IdBaseTypeDerived, true, d.DerivedAttribName
  from MD_DerivedAttribs d
  where exists (select 1 from MD_DerivedAttribProps p
                where p.IdDerivedAttrib = d.IdDerivedAttrib and upper(p.PropertyAlias) = 'CREATE_THROUGH_PARENT')
) m
join MD_BaseTypes c on c.IdBaseType = m.CIdBaseType
where m.IdBaseType in (select qv_visible_base_types())
  and m.CIdBaseType in (select qv_visible_base_types());

insert into qv_schema_version (version, description)
values (885, 'folder links and the create-object menu of the instance list')
on conflict (version) do nothing;
