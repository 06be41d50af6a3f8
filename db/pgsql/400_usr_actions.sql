-- Operations and the user roles permitted to perform them, as the operations editor reads and writes
-- them: a list view and a write procedure each (action code last: 0 insert, 1 update, 2 delete; on
-- insert the new IdAction comes back in the key's column).

create or replace view vw_USR_Actions as
select IdAction, ActionDescription, ActionAlias, ObjectName
from USR_Actions;

create or replace view vw_USR_Permissions as
select p.IdRole, r.RoleName, p.IdAction
from USR_Permissions p
join USR_Roles r on r.IdRole = p.IdRole;

-- Inserts (returning the new IdAction), updates or deletes an operation.
create or replace function st_USR_Actions(
  inout IdAction integer,
  ActionDescription varchar default null,
  ActionAlias varchar default null,
  ObjectName varchar default null,
  Action integer default 0,
  out return_value integer)
language plpgsql as $$
#variable_conflict use_column
begin
  perform qv_require_permission('st_USR_Actions', 'изменять операции');
  perform qv_check_action(st_usr_actions.Action);
  if st_usr_actions.Action = 0 then
    insert into USR_Actions (ActionDescription, ActionAlias, ObjectName)
    values (st_usr_actions.ActionDescription, st_usr_actions.ActionAlias, st_usr_actions.ObjectName)
    returning USR_Actions.IdAction into st_usr_actions.IdAction;
  elsif st_usr_actions.Action = 1 then
    update USR_Actions
       set ActionDescription = st_usr_actions.ActionDescription,
           ActionAlias = st_usr_actions.ActionAlias,
           ObjectName = st_usr_actions.ObjectName
     where IdAction = st_usr_actions.IdAction;
    if not found then
      raise exception 'Не найдена запись "Операция" с кодом %', st_usr_actions.IdAction using errcode = 'P0002';
    end if;
  else
    delete from USR_Actions where IdAction = st_usr_actions.IdAction;
  end if;
  return_value := 0;
end
$$;

-- Grants (0) or revokes (2) an operation to a user role.
create or replace function st_USR_Permissions(IdRole integer, IdAction integer, Action integer default 0,
                                              out return_value integer)
language plpgsql as $$
#variable_conflict use_column
begin
  perform qv_require_permission('st_USR_Permissions', 'давать и отнимать у ролей операции');
  perform qv_check_action(st_usr_permissions.Action, array[0, 2]);
  if st_usr_permissions.Action = 0 then
    insert into USR_Permissions (IdRole, IdAction)
    values (st_usr_permissions.IdRole, st_usr_permissions.IdAction)
    on conflict do nothing;
  else
    delete from USR_Permissions
    where IdRole = st_usr_permissions.IdRole and IdAction = st_usr_permissions.IdAction;
  end if;
  return_value := 0;
end
$$;

insert into qv_schema_version (version, description)
values (400, 'operations and permissions: views and write procedures')
on conflict (version) do nothing;
