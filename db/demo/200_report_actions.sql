-- Report procedures of the group "Действия", run by the functions engine: the return value, the output
-- "result" (the report's result) and "message_string" (the text shown at the end) follow the engine's
-- contract; the other arguments are asked in the parameter dialog from the shared descriptions of
-- id_report 0. They read through the views with the caller's own rights.

create or replace function sp_demo_rubric_articles(idrubric integer, datefrom timestamp, dateto timestamp,
                                                   inout result integer default null,
                                                   inout message_string text default null,
                                                   out return_value integer)
language plpgsql stable as $$
begin
  select count(*) into result
  from vw_APP_InterfaceInstances i
  join vw_MD_DerivedAttrInstances r on r.IdInstance = i.IdInstance and r.IdDerivedAttrib = 2
  join vw_MD_DStoreDate d on d.IdInstance = i.IdInstance and d.IdBaseAttrib = 10
  where i.IdBaseType = 3 and r.IdDerivedInstance = idrubric
    and d.AttribValue >= datefrom and d.AttribValue < dateto::date + 1;
  message_string := 'Опубликовано статей: ' || result;
  return_value := 0;
end
$$;

-- Works for the given number of seconds (at most ten minutes), to show the wait window and its cancel.
create or replace function sp_demo_long_action(seconds integer, inout message_string text default null,
                                               out return_value integer)
language plpgsql volatile as $$
begin
  perform pg_sleep(least(greatest(coalesce(seconds, 0), 0), 600));
  message_string := 'Операция выполнялась ' || coalesce(seconds, 0) || ' с';
  return_value := 0;
end
$$;

do $$
declare
  f text;
begin
  foreach f in array array['sp_demo_rubric_articles(integer, timestamp, timestamp, integer, text)',
                           'sp_demo_long_action(integer, text)'] loop
    execute format('alter function %s security invoker set search_path = pg_catalog, public, pg_temp', f);
    execute format('revoke all on function %s from public', f);
    execute format('grant execute on function %s to qv_user', f);
  end loop;
end
$$;

update APP_Reports set ReportName = 'Статьи рубрики за период', ReportFile = 'sp_demo_rubric_articles', Confirm = true
where IdReport = 21;
insert into APP_Reports (IdReport, IdParent, ReportName, ReportEngine, Ordinal, ReportFile, ReportTemplate, ReportSettings, Confirm) values
  (23, 20, 'Долгая операция', 'TFunctionsEngine', 3, 'sp_demo_long_action', null, null, true);

-- The procedures' arguments carry the server's "@" before their names: the dates take the texts of the
-- existing date descriptions, the rubric is picked from the demo's rubrics.
insert into APP_ReportParams (id_report, ParamName, ParamDisplay, DefValue, prompt, save_value)
select 0, '@' || lower(ParamName), ParamDisplay, DefValue, prompt, save_value
from APP_ReportParams where id_report = 0 and ParamName in ('DateFrom', 'DateTo');
insert into APP_ReportParams (id_report, ParamName, ParamDisplay, DefValue, prompt, save_value) values
  (0, '@idrubric', 'Рубрика',
   '<?xml version="1.0" encoding="Windows-1251"?>' || E'\r\n' ||
   '<ImportParam><ParamType>2</ParamType><ParamSource>' ||
   '<SelectString><![CDATA[SELECT IdInstance, InstanceName FROM vw_APP_InterfaceInstances WHERE IdBaseType = 1 ORDER BY InstanceName]]></SelectString>' ||
   '<SelectField><![CDATA[IdInstance]]></SelectField><DisplayField><![CDATA[InstanceName]]></DisplayField>' ||
   '<MasterParameter></MasterParameter></ParamSource><ParamValues><ParamValue><![CDATA[]]></ParamValue></ParamValues>' ||
   '</ImportParam>',
   true, true),
  (0, '@seconds', 'Продолжительность, секунд', '', true, true);

select qv_sync_all_identities();
