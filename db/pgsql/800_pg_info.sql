-- The tree of page items as the presentation-elements browser and its chooser read it, and the lock test
-- of the page items' write procedures.

-- One table of page templates ('P'), containers ('C') and slots ('S'). Every item is listed at the top
-- (IdParent Null; ordinal 1 for templates, 2 for containers, 3 for slots), so that any item can be found
-- without opening the tree; below a template its root container (ordinal 1), below a container its child
-- containers and its slots with the ordinals of their relations. IdItem is the kind letter followed by
-- the id: an item listed in several places has the same children in each of them.
--
-- Enabled is a template's own flag; a container or a slot is enabled when an enabled template reaches
-- it through its root container and the nesting of containers. IsCheckedOut is 1 while any login holds
-- the item checked out.
create or replace view vw_APP_PG_Info as
with recursive pg_info_reached (IdContainer) as (
  select t.IdContainer from PG_PagesTemplates t where t.Enabled and t.IdContainer is not null
  union
  select r.IdContainerChild
  from PG_ContainerRelations r
  join pg_info_reached up on up.IdContainer = r.IdContainer
),
pg_info_items (ItemType, DBId, ItemName, ItemAlias, ItemDescript, Enabled, KindOrdinal) as (
  select 'P'::varchar(1), t.IdTemplate, t.TemplateName, t.TemplateAlias, t.TemplateDesc, t.Enabled, 1
  from PG_PagesTemplates t
  union all
  select 'C', c.IdContainer, c.ContainerName, c.ContainerAlias, c.ContainerDesc,
         exists (select 1 from pg_info_reached up where up.IdContainer = c.IdContainer), 2
  from PG_Containers c
  union all
  select 'S', s.IdSlot, s.SlotName, s.SlotAlias, s.SlotDesc,
         exists (select 1 from PG_ContainersSlots cs join pg_info_reached up on up.IdContainer = cs.IdContainer
                 where cs.IdSlot = s.IdSlot), 3
  from PG_Slots s
),
pg_info_places (ItemType, DBId, IdParent, ordinal) as (
  select i.ItemType, i.DBId, null::varchar(20), i.KindOrdinal from pg_info_items i
  union all
  select 'C', t.IdContainer, ('P' || t.IdTemplate)::varchar(20), 1 from PG_PagesTemplates t where t.IdContainer is not null
  union all
  select 'C', r.IdContainerChild, ('C' || r.IdContainer)::varchar(20), r.Ordinal from PG_ContainerRelations r
  union all
  select 'S', cs.IdSlot, ('C' || cs.IdContainer)::varchar(20), cs.Ordinal from PG_ContainersSlots cs
)
select i.ItemName::varchar(100) as ItemName, i.ItemType, i.DBId, (i.ItemType || i.DBId)::varchar(20) as IdItem,
       p.IdParent, i.ItemAlias::varchar(100) as ItemAlias, i.ItemDescript::text as ItemDescript,
       case when c.DBID is not null then 1 else 0 end as IsCheckedOut, p.ordinal, i.Enabled
from pg_info_places p
join pg_info_items i on i.ItemType = p.ItemType and i.DBId = p.DBId
left join APP_CheckOuts c on c.ItemType = i.ItemType and c.DBID = i.DBId;

-- Refuses a change of an item that another login holds checked out, with the text that names the
-- holder; an item that is free or held by the current login passes (so does a Null id: a new item).
create or replace function qv_checkout_refuse(item_type text, item_id integer)
returns void
language plpgsql stable as $$
declare
  t record;
begin
  select * into t from qv_checkout_test(item_type, item_id);
  if t.IsCheckedOut = 1 then
    raise exception '%', t.InfoMessage using errcode = '55006';
  end if;
end
$$;

insert into qv_schema_version (version, description)
values (800, 'the tree of page items, the lock test of their write procedures')
on conflict (version) do nothing;
