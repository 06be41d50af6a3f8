-- Check-out procedures of instances, base types and page items (page template 'P', container 'C',
-- slot 'S'): the lock test, check-out and check-in, and the undo that removes a lock whoever holds it.
--
-- A lock belongs to the login that took it. The lock test reports 1 and a text naming the holder only
-- when another login holds the item. Taking a lock that another login holds, or giving back a lock
-- that another login holds, returns -1. Removing another login's lock needs the operation whose object
-- name is the undo procedure's name (vw_USR_Actions, vw_USR_Permissions); one's own lock and a free
-- item need no right.

-- The kind of a page item: 'P', 'C' or 'S'; any other text is refused.
create or replace function qv_page_item_kind(item_type text)
returns char(1)
language plpgsql immutable as $$
begin
  if item_type is null or upper(item_type) not in ('P', 'C', 'S') then
    raise exception 'Неизвестный вид элемента страницы: %', coalesce(item_type, 'NULL') using errcode = '22023';
  end if;
  return upper(item_type)::char(1);
end
$$;

-- Removes the lock of an item; when another login holds it, only with the right to run the procedure
-- named procedure_name.
create or replace function qv_checkout_undo_with_right(item_type text, item_id integer, procedure_name text,
                                                       what text)
returns void
language plpgsql as $$
declare
  holder text;
begin
  select UserName into holder from APP_CheckOuts where ItemType = qv_checkout_kind(item_type) and DBID = item_id;
  if found and holder <> session_user then
    perform qv_require_permission(procedure_name, what);
  end if;
  perform qv_checkout_undo(item_type, item_id);
end
$$;

-- Takes (action 0) or gives back (any other action) the current login's lock; 0 on success, -1 when
-- another login holds the item.
create or replace function qv_checkout_action(item_type text, item_id integer, action integer)
returns integer
language sql as $$
  select case when action = 0 then qv_checkout_take(item_type, item_id)
              else qv_checkout_release(item_type, item_id) end
$$;

-- Instances --------------------------------------------------------------------------------------------

create or replace function sp_APP_GetCheckedOut(IdInstance integer, inout IsCheckedOut integer default null,
                                                inout InfoMessage varchar default null, out return_value integer)
language plpgsql stable as $$
declare
  t record;
begin
  -- Who holds an instance is told only to those who may see it: a hidden instance answers as a missing
  -- one, which nobody holds.
  if qv_instance_hidden(sp_app_getcheckedout.IdInstance) then
    sp_app_getcheckedout.IsCheckedOut := 0;
    sp_app_getcheckedout.InfoMessage := null;
    return_value := 0;
    return;
  end if;
  select * into t from qv_checkout_test('I', sp_app_getcheckedout.IdInstance);
  sp_app_getcheckedout.IsCheckedOut := t.IsCheckedOut;
  sp_app_getcheckedout.InfoMessage := t.InfoMessage;
  return_value := 0;
end
$$;

create or replace function sp_APP_UnDoCheckOut(IdInstance integer, out return_value integer)
language plpgsql as $$
begin
  perform qv_checkout_undo_with_right('I', sp_app_undocheckout.IdInstance, 'sp_APP_UnDoCheckOut',
                                      'снимать блокировку экземпляра, установленную другим пользователем');
  return_value := 0;
end
$$;

-- An instance of a base type marked "do not lock objects while editing" is checked out without a lock.
-- A hidden instance answers as a missing one: taking it is refused in the same words, and giving it back
-- gives back only the caller's own lock and answers 0, whoever else holds it.
create or replace function sp_MD_CheckedOut(inout IdInstance integer, Action integer default 0,
                                            out return_value integer)
language plpgsql as $$
begin
  perform qv_require_permission('sp_MD_CheckedOut', 'брать экземпляры на редактирование и возвращать их');
  if sp_md_checkedout.Action is distinct from 0 then
    if qv_instance_hidden(sp_md_checkedout.IdInstance) then
      perform qv_checkout_release('I', sp_md_checkedout.IdInstance);
      return_value := 0;
      return;
    end if;
  else
    perform qv_instance_visible_type(sp_md_checkedout.IdInstance);
  end if;
  if sp_md_checkedout.Action = 0 and exists (
       select 1 from MD_Instances i
       join APP_BaseTypeView v on v.IdBaseType = i.IdBaseType
       where i.IdInstance = sp_md_checkedout.IdInstance and v.IgnoreCheckOut) then
    return_value := 0;
    return;
  end if;
  return_value := qv_checkout_action('I', sp_md_checkedout.IdInstance, sp_md_checkedout.Action);
end
$$;

-- Base types -------------------------------------------------------------------------------------------

create or replace function sp_APP_GetBTCheckedOut(IdBaseType integer, inout IsCheckedOut integer default null,
                                                  inout InfoMessage varchar default null, out return_value integer)
language plpgsql stable as $$
declare
  t record;
begin
  select * into t from qv_checkout_test('T', sp_app_getbtcheckedout.IdBaseType);
  sp_app_getbtcheckedout.IsCheckedOut := t.IsCheckedOut;
  sp_app_getbtcheckedout.InfoMessage := t.InfoMessage;
  return_value := 0;
end
$$;

create or replace function sp_APP_BTUndoCheckOut(IdBaseType integer, out return_value integer)
language plpgsql as $$
begin
  perform qv_checkout_undo_with_right('T', sp_app_btundocheckout.IdBaseType, 'sp_APP_BTUndoCheckOut',
                                      'снимать блокировку базового типа, установленную другим пользователем');
  return_value := 0;
end
$$;

create or replace function sp_MD_BTCheckedOut(inout IdBaseType integer, Action integer default 0,
                                              out return_value integer)
language plpgsql as $$
begin
  perform qv_require_permission('sp_MD_BTCheckedOut', 'брать базовые типы на редактирование и возвращать их');
  return_value := qv_checkout_action('T', sp_md_btcheckedout.IdBaseType, sp_md_btcheckedout.Action);
end
$$;

-- Page items -------------------------------------------------------------------------------------------

create or replace function sp_APP_GetPGCheckedOut(DBID integer, ItemType varchar,
                                                  inout IsCheckedOut integer default null,
                                                  inout InfoMessage varchar default null, out return_value integer)
language plpgsql stable as $$
declare
  t record;
begin
  select * into t from qv_checkout_test(qv_page_item_kind(sp_app_getpgcheckedout.ItemType), sp_app_getpgcheckedout.DBID);
  sp_app_getpgcheckedout.IsCheckedOut := t.IsCheckedOut;
  sp_app_getpgcheckedout.InfoMessage := t.InfoMessage;
  return_value := 0;
end
$$;

create or replace function sp_APP_PGUndoCheckOut(DBID integer, ItemType varchar, out return_value integer)
language plpgsql as $$
begin
  perform qv_checkout_undo_with_right(qv_page_item_kind(sp_app_pgundocheckout.ItemType), sp_app_pgundocheckout.DBID,
                                      'sp_APP_PGUndoCheckOut',
                                      'снимать блокировку элемента страницы, установленную другим пользователем');
  return_value := 0;
end
$$;

create or replace function sp_PG_CheckedOut(DBID integer, ItemType varchar, Action integer default 0,
                                            out return_value integer)
language plpgsql as $$
begin
  perform qv_require_permission('sp_PG_CheckedOut', 'брать элементы страниц на редактирование и возвращать их');
  return_value := qv_checkout_action(qv_page_item_kind(sp_pg_checkedout.ItemType), sp_pg_checkedout.DBID,
                                     sp_pg_checkedout.Action);
end
$$;

insert into qv_schema_version (version, description)
values (900, 'check-out procedures of instances, base types and page items')
on conflict (version) do nothing;
