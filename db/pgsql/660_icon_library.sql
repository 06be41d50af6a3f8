-- The icon library: a category is deleted only when it is empty. Deleting one that still holds icons
-- would leave them without a category (they vanish from the library while menus and base types still
-- show them); one that holds categories would take its whole branch with it.
create or replace function sp_APP_IconGroups(
  inout IdGroup integer,
  IdParent integer default null,
  GroupName varchar default null,
  Action integer default 0,
  out return_value integer)
language plpgsql as $$
#variable_conflict use_column
declare
  new_parent integer := qv_nullif_id(sp_app_icongroups.IdParent);
begin
  perform qv_require_permission('sp_APP_IconGroups', 'изменять группы иконок');
  perform qv_check_action(sp_app_icongroups.Action);
  if sp_app_icongroups.Action = 0 then
    insert into APP_IconGroups (IdParent, GroupName) values (new_parent, sp_app_icongroups.GroupName)
    returning APP_IconGroups.IdGroup into sp_app_icongroups.IdGroup;
  elsif sp_app_icongroups.Action = 1 then
    if new_parent is not null and exists (
         with recursive up as (
           select new_parent as id
           union all
           select g.IdParent from APP_IconGroups g join up on g.IdGroup = up.id where g.IdParent is not null)
         select 1 from up where id = sp_app_icongroups.IdGroup) then
      raise exception 'Группу иконок нельзя перенести в неё саму или в её подгруппу' using errcode = '23514';
    end if;
    update APP_IconGroups set IdParent = new_parent, GroupName = sp_app_icongroups.GroupName
    where IdGroup = sp_app_icongroups.IdGroup;
    if not found then
      raise exception 'Группа иконок с кодом % не найдена', sp_app_icongroups.IdGroup using errcode = 'P0002';
    end if;
  else
    if exists (select 1 from APP_Icons where IdGroup = sp_app_icongroups.IdGroup) then
      raise exception 'Категорию нельзя удалить: в ней есть иконки. Сначала перенесите или удалите их'
        using errcode = '23503';
    end if;
    if exists (select 1 from APP_IconGroups where IdParent = sp_app_icongroups.IdGroup) then
      raise exception 'Категорию нельзя удалить: в ней есть вложенные категории. Сначала перенесите или удалите их'
        using errcode = '23503';
    end if;
    delete from APP_IconGroups where IdGroup = sp_app_icongroups.IdGroup;
  end if;
  return_value := 0;
end
$$;

insert into qv_schema_version (version, description)
values (660, 'icon categories are deleted only when empty')
on conflict (version) do nothing;
