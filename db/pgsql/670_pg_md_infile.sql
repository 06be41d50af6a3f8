-- The page generator's file-output rule of a base attribute: how the generator writes the attribute's
-- value into a file (folder, name prefix, extension, character set, the attributes that give the
-- file's name and extension, and whether the file is written at the end of the session).
--
-- st_PG_MD_InFile takes its arguments by position, the action last: 0 or 1 write the rule of the named
-- attribute (inserted when it has none, else updated), 2 deletes the rule of the named attribute and
-- nothing else. Refused for a login without the operation named after the procedure and while another
-- login holds the attribute's base type checked out.
create or replace function st_PG_MD_InFile(IdBaseAttrib integer, FPath varchar default null,
                                           FNamePart varchar default null, IdNameAttrib integer default null,
                                           IdExtAttrib integer default null, FExtension varchar default null,
                                           CharSet varchar default null, PostProcessed boolean default false,
                                           Action integer default 0, out return_value integer)
language plpgsql as $$
declare
  attrib record;
  holder record;
begin
  perform qv_require_permission('st_PG_MD_InFile', 'изменять правила записи атрибутов в файлы');
  if st_pg_md_infile.Action is null or st_pg_md_infile.Action not in (0, 1, 2) then
    raise exception 'Неизвестное действие: %', coalesce(st_pg_md_infile.Action::text, 'NULL') using errcode = '22023';
  end if;
  if st_pg_md_infile.IdBaseAttrib is null then
    raise exception 'Не указан атрибут правила записи в файл' using errcode = '22023';
  end if;
  select a.IdBaseAttrib, a.IdBaseType, t.BaseTypeAlias into attrib
  from MD_BaseAttribs a join MD_BaseTypes t on t.IdBaseType = a.IdBaseType
  where a.IdBaseAttrib = st_pg_md_infile.IdBaseAttrib;
  if not found then
    raise exception 'Базовый атрибут с кодом % не найден', st_pg_md_infile.IdBaseAttrib using errcode = '23503';
  end if;

  -- The rule belongs to the base type: while another login holds the type, only that login changes it.
  select c.UserName, c.CheckedOut into holder
  from APP_CheckOuts c where c.ItemType = 'T' and c.DBID = attrib.IdBaseType;
  if found and holder.UserName <> session_user then
    raise exception 'Базовый тип "%" заблокирован пользователем % с %: изменения не сохранены',
      attrib.BaseTypeAlias, holder.UserName, to_char(holder.CheckedOut, 'DD.MM.YYYY HH24:MI')
      using errcode = '55006';
  end if;

  if st_pg_md_infile.Action = 2 then
    delete from PG_MD_InFile f where f.IdBaseAttrib = attrib.IdBaseAttrib;
    return_value := 0;
    return;
  end if;

  if coalesce(btrim(st_pg_md_infile.FPath), '') = '' then
    raise exception 'Поле ''Каталог'' должно иметь значение' using errcode = '23502';
  end if;
  insert into PG_MD_InFile as f (IdBaseAttrib, FPath, FNamePart, IdNameAttrib, IdExtAttrib, FExtension, CharSet,
                                 PostProcessed)
  values (attrib.IdBaseAttrib, st_pg_md_infile.FPath, st_pg_md_infile.FNamePart, st_pg_md_infile.IdNameAttrib,
          st_pg_md_infile.IdExtAttrib, st_pg_md_infile.FExtension, st_pg_md_infile.CharSet,
          coalesce(st_pg_md_infile.PostProcessed, false))
  on conflict on constraint pg_md_infile_pkey do update
    set FPath = excluded.FPath, FNamePart = excluded.FNamePart, IdNameAttrib = excluded.IdNameAttrib,
        IdExtAttrib = excluded.IdExtAttrib, FExtension = excluded.FExtension, CharSet = excluded.CharSet,
        PostProcessed = excluded.PostProcessed;
  return_value := 0;
end
$$;

insert into qv_schema_version (version, description)
values (670, 'file-output rules of base attributes')
on conflict (version) do nothing;
