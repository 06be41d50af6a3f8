-- Content of the administrator's windows.
--
-- Values of the configuration on the main site: the publisher's title for every user and one for the
-- demo user. Both repeat the default, so the title the program shows stays as it is.
insert into CFG_ParamValues (IdParameter, IdSiteComp, IdUser, ParamValue)
select IdParameter, 1, null, DefaultValue from CFG_Parameters where ParamName = 'Application_Title';
insert into CFG_ParamValues (IdParameter, IdSiteComp, IdUser, ParamValue)
select p.IdParameter, 1, u.IdUser, p.DefaultValue
from CFG_Parameters p, USR_Users u
where p.ParamName = 'Application_Title' and u.UserName = 'qv_demo';

-- Events of the last two days for the event log, whose window opens on the last ten days: the stored
-- demo events are older. scripts/demo calls qv_demo_recent_events at every start, so the log shows
-- events of today and yesterday whenever the demo runs; calling it again replaces the ones it made.

create or replace function qv_demo_recent_events()
returns void
language plpgsql as $$
declare
  texts constant text[] := array[
    'Вход в систему',
    'Изменена статья "Городские новости недели"',
    'Изменена рубрика "Наука"',
    'Опубликована статья "Запуск нового спутника связи"'];
begin
  delete from APP_LOG_Logs where CDate >= current_date - 1 and EventText = any (texts);
  insert into APP_LOG_Logs (CDate, UserName, EventType, EventText, IdInstance) values
    (current_date - 1 + time '09:12', 'qv_demo', 'Вход', texts[1], null),
    (current_date - 1 + time '11:40', 'qv_demo', 'Сохранение', texts[2], 9),
    (current_date + time '08:05', 'qv_demo', 'Сохранение', texts[3], null),
    (current_date + time '15:00', 'qv_demo', 'Публикация', texts[4], 7);
end
$$;

-- Only the administrator who starts the demo runs it.
revoke all on function qv_demo_recent_events() from public;

select qv_demo_recent_events();
