-- The export of instances in the demo: its menu entry "Экспорт данных" under "Администрирование" for
-- administrators. The demo's articles, authors and rubrics with their links are what it offers to export.

begin;

insert into APP_MenuEntry (IdMenuParent, MenuEntryName, ClassFormName, Ordinal)
select m.IdMenuEntry, 'Экспорт данных', 'TfmExport', 10
from APP_MenuEntry m
where m.MenuEntryName = 'Администрирование' and m.IdMenuParent is null
  and not exists (select 1 from APP_MenuEntry where ClassFormName = 'TfmExport');

insert into USR_AllowedMenuEntries (IdRole, IdMenuEntry)
select r.IdRole, m.IdMenuEntry
from USR_Roles r, APP_MenuEntry m
where r.RoleName = 'Администраторы' and m.ClassFormName = 'TfmExport'
on conflict do nothing;

commit;
