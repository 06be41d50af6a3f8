-- The settings of a base type that live beside its document (icons and the no-lock flag, the
-- duplicates switch, the card row) are changed only by the login that holds the type checked out, or
-- by anyone while nobody holds it, as the document itself.

create or replace function qv_basetype_require_unheld(type_id integer)
returns void
language plpgsql stable as $$
declare
  holder record;
begin
  select c.UserName, c.CheckedOut, t.BaseTypeAlias into holder
  from APP_CheckOuts c left join MD_BaseTypes t on t.IdBaseType = c.DBID
  where c.ItemType = 'T' and c.DBID = type_id;
  if found and holder.UserName <> session_user then
    raise exception 'Базовый тип "%" заблокирован пользователем % с %: изменения не сохранены',
      coalesce(holder.BaseTypeAlias, type_id::text), holder.UserName,
      to_char(holder.CheckedOut, 'DD.MM.YYYY HH24:MI')
      using errcode = '55006';
  end if;
end
$$;
