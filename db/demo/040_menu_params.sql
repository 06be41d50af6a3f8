-- Menu parameters of the demo: a browser address with a long query, so that the list of menu parameters
-- shows a row grown to fit its text, and the help entry that opens it.

begin;

insert into APP_MenuParams (IdMenuParam, ParamName, ParamValue) values
  (3, 'Поиск по архиву статей',
   'http://127.0.0.1/search?section=articles&order=date-desc&period=all&fields=title,lead,body,authors'
   '&highlight=on&page-size=50&template=archive-results&lang=ru');

insert into APP_MenuEntry (IdMenuEntry, IdMenuParent, MenuEntryName, ClassFormName, ClassFormParam, IconIndex,
                           BTforBrowse, Ordinal, hide_icon, auto_start, ShortCut, ExtFilter) values
  (40, 20, 'Поиск по архиву', 'TfmBrowser', 3, 8, null, 3, false, false, 0, null);
insert into USR_AllowedMenuEntries (IdRole, IdMenuEntry)
select r, 40 from unnest(array[1, 2, 3]) r;

select qv_sync_all_identities();

commit;
