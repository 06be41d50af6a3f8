-- The import of instances in the demo: its menu entry "Импорт данных" under "Администрирование" for
-- administrators, beside "Экспорт данных"; a folder written by the export loads back as new instances.

begin;

insert into APP_MenuEntry (IdMenuParent, MenuEntryName, ClassFormName, Ordinal)
select m.IdMenuEntry, 'Импорт данных', 'TfmImport', 11
from APP_MenuEntry m
where m.MenuEntryName = 'Администрирование' and m.IdMenuParent is null
  and not exists (select 1 from APP_MenuEntry where ClassFormName = 'TfmImport');

insert into USR_AllowedMenuEntries (IdRole, IdMenuEntry)
select r.IdRole, m.IdMenuEntry
from USR_Roles r, APP_MenuEntry m
where r.RoleName = 'Администраторы' and m.ClassFormName = 'TfmImport'
on conflict do nothing;

commit;
