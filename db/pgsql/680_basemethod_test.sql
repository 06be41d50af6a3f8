-- Running a stored base method to see what it selects (the method results window).

-- The first dynamic page of every instance that the current user may see and that has one: the part of
-- its address the generator gave it.
create or replace function qv_instance_url_parts()
returns table (IdInstance integer, URLPart varchar)
language sql stable as $$
  select distinct on (p.IdInstance) p.IdInstance, p.URL::varchar
  from PG_PageInstances p
  join MD_Instances i on i.IdInstance = p.IdInstance
  where p.Type = 1
    and i.IdBaseType in (select qv_visible_base_types())
  order by p.IdInstance, p.IdPageInstance
$$;

-- Runs the text (ParsedValue) of a base method and returns what it selects, in one table for both kinds
-- of method:
-- - a parameter method (IsParamSet) yields BaseMethodAlias, ParamValue and URLPart as its text returns
--   them;
-- - any other method yields instances: IdInstance of its rows in their order, with the facts of
--   vw_APP_InterfaceInstances (so only the instances the caller may see), the row's place (ordinal), the
--   instance's first dynamic page (URLPart) and a unique Key.
--
-- The text runs with the caller's rights (the function is not a definer's function) inside a read-only
-- subtransaction that is always rolled back: a text that would write anything is refused and changes
-- nothing. The rows it returned stay (a function's result rows outlive the subtransactions of its
-- exception blocks). It must be one query that returns rows (SELECT, WITH, VALUES or TABLE); it runs as
-- a sub-query, so a second statement or a writing WITH does not parse. Any error of the text is raised
-- again with its SQLSTATE and the method's alias in front.
create or replace function sp_MD_BaseMethodTest(IdBaseMethod integer)
returns table (IdInstance integer, InstanceName varchar(8000), BaseTypeName varchar(100), IconIndexClosed integer,
               VersionNumber integer, Created timestamp(3), LastUser varchar(128), ordinal integer,
               LastModified timestamp(3), CheckedOut varchar(8000), IsSigned varchar(1), IsCheckedOut integer,
               GeneratorStatus integer, GeneratorStatusName varchar(50), URLPart varchar(1000), IdBaseType integer,
               "Key" varchar(40), BaseMethodAlias varchar(500), ParamValue varchar(500))
language plpgsql volatile
-- A large list is sorted and handed back in memory instead of through temporary files.
set work_mem = '64MB'
as $$
declare
  m record;
  body text;
  state text;
  msg text;
  err_detail text;
  err_hint text;
begin
  select b.BaseMethodAlias, b.ParsedValue, b.IsParamSet into m
  from vw_MD_BaseMethods b where b.IdBaseMethod = sp_md_basemethodtest.IdBaseMethod;
  if not found then
    raise exception 'Базовый метод % не найден', sp_md_basemethodtest.IdBaseMethod using errcode = 'P0002';
  end if;

  -- One statement that returns rows: a trailing semicolon is allowed, nothing after it.
  body := regexp_replace(coalesce(m.ParsedValue, ''), '[\s;]+$', '');
  if body !~* '^\s*(\(\s*)*(select|with|values|table)\M' then
    raise exception 'Метод "%": текст метода должен быть одним запросом, который возвращает строки', m.BaseMethodAlias
      using errcode = '42601';
  end if;

  begin
    perform set_config('transaction_read_only', 'on', true);
    if m.IsParamSet then
      return query execute format(
        'select null::integer, null::varchar(8000), null::varchar(100), null::integer, null::integer, '
        'null::timestamp(3), null::varchar(128), p.n::integer, null::timestamp(3), null::varchar(8000), '
        'null::varchar(1), null::integer, null::integer, null::varchar(50), left(p.u, 1000)::varchar(1000), '
        'null::integer, p.n::varchar(40), left(p.a, 500)::varchar(500), left(p.v, 500)::varchar(500) '
        'from (select q.BaseMethodAlias::text as a, q.ParamValue::text as v, q.URLPart::text as u, '
        '             row_number() over () as n from (%s) as q) as p '
        'order by p.n', body);
    else
      return query execute format(
        'select i.IdInstance, i.InstanceName, i.BaseTypeName, i.IconIndexClosed, i.VersionNumber, i.Created, '
        '       i.LastUser, r.n::integer, i.LastModified, i.CheckedOut, i.IsSigned, i.IsCheckedOut, '
        '       i.GeneratorStatus, i.GeneratorStatusName, u.URLPart::varchar(1000), i.IdBaseType, '
        '       concat(r.id, ''.'', r.n)::varchar(40), null::varchar(500), null::varchar(500) '
        'from (select q.IdInstance::integer as id, row_number() over () as n from (%s) as q) as r '
        'join vw_APP_InterfaceInstances i on i.IdInstance = r.id '
        'left join qv_instance_url_parts() u on u.IdInstance = r.id '
        'order by r.n', body);
    end if;
    -- Whatever the text did goes back with the subtransaction, and the read-only switch with it.
    raise exception using errcode = 'QV0RB';
  exception
    when sqlstate 'QV0RB' then
      null;
    when read_only_sql_transaction then
      raise exception 'Метод "%" изменяет данные: выполнение отклонено', m.BaseMethodAlias using errcode = '25006';
    when others then
      get stacked diagnostics state = returned_sqlstate, msg = message_text, err_detail = pg_exception_detail,
                              err_hint = pg_exception_hint;
      msg := format('Метод "%s": %s', m.BaseMethodAlias, msg);
      if coalesce(err_detail, '') = '' and coalesce(err_hint, '') = '' then
        raise exception using message = msg, errcode = state;
      end if;
      raise exception using message = msg, errcode = state, detail = coalesce(err_detail, ''),
                            hint = coalesce(err_hint, '');
  end;
end
$$;

insert into qv_schema_version (version, description)
values (680, 'running a base method to see what it selects')
on conflict (version) do nothing;
