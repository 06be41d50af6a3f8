-- The presentation-elements browser in the demo: its menu entry under "Администрирование" →
-- "Метаданные" for administrators, and the slot "На главной" held checked out by the demo editor, so
-- that the browser shows a locked item (in red) that an administrator can unlock.

begin;

insert into APP_MenuEntry (IdMenuParent, MenuEntryName, ClassFormName, Ordinal)
select m.IdMenuEntry, 'Элементы презентации', 'TfmSlots', 3
from APP_MenuEntry m
where m.MenuEntryName = 'Метаданные'
  and not exists (select 1 from APP_MenuEntry where ClassFormName = 'TfmSlots');

insert into USR_AllowedMenuEntries (IdRole, IdMenuEntry)
select r.IdRole, m.IdMenuEntry
from USR_Roles r, APP_MenuEntry m
where r.RoleName = 'Администраторы' and m.ClassFormName = 'TfmSlots'
on conflict do nothing;

insert into APP_CheckOuts (ItemType, DBID, UserName)
select 'S', s.IdSlot, 'qv_editor' from PG_Slots s where s.SlotAlias = 'Featured'
on conflict (ItemType, DBID) do nothing;

commit;
