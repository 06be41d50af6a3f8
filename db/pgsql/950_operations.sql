-- The operations of the write procedures: one per procedure, its object name (and alias) the
-- procedure's name, as qv_require_permission looks them up. A user who is not an administrator may run
-- a write procedure only when one of the user's roles holds its operation (USR_Permissions). Rows that
-- exist (by alias) are left as they are, so an information space keeps its own descriptions.

insert into USR_Actions (ObjectName, ActionAlias, ActionDescription)
select o.name, o.name, o.description
from (values
  ('sp_APP_ApproveInstance', 'Публиковать экземпляры и менять их состояние'),
  ('sp_APP_BaseTypes', 'Изменять базовые типы'),
  ('sp_APP_BaseTypeView', 'Изменять иконки и блокировку базовых типов'),
  ('sp_APP_BTforDABrowse', 'Изменять просмотр связей в карточках'),
  ('sp_APP_BTUndoCheckOut', 'Снимать блокировку базового типа, установленную другим пользователем'),
  ('sp_APP_DictFields', 'Изменять поля справочников'),
  ('sp_APP_DictSetup', 'Изменять описания справочников'),
  ('sp_APP_IconGroups', 'Изменять группы иконок'),
  ('sp_APP_Icons', 'Изменять иконки'),
  ('sp_APP_InstanceCards', 'Изменять карточки базовых типов'),
  ('sp_APP_MenuEntry', 'Изменять пункты меню'),
  ('sp_APP_MenuEntryMove', 'Перемещать пункты меню'),
  ('sp_APP_PGUndoCheckOut', 'Снимать блокировку элемента страницы, установленную другим пользователем'),
  ('sp_APP_ReportMove', 'Перемещать отчёты'),
  ('sp_APP_Reports', 'Изменять отчёты'),
  ('sp_APP_ServiceAction', 'Запускать и останавливать службы генерации'),
  ('sp_APP_SetBTTreeView', 'Изменять показ повторов базового типа в дереве'),
  ('sp_APP_UnDoCheckOut', 'Снимать блокировку экземпляра, установленную другим пользователем'),
  ('sp_MD_BaseTypeGroups', 'Изменять группы базовых типов'),
  ('sp_MD_BTCheckedOut', 'Брать базовые типы на редактирование и возвращать их'),
  ('sp_MD_CheckedOut', 'Брать экземпляры на редактирование и возвращать их'),
  ('sp_MD_InstanceVersionsPurge', 'Удалять прежние версии экземпляра'),
  ('sp_MD_InstanceVersionsRollBack', 'Откатывать экземпляр к прежней версии'),
  ('sp_MD_InstanceVersionsSet', 'Делать версию экземпляра текущей'),
  ('sp_PG_CheckedOut', 'Брать элементы страниц на редактирование и возвращать их'),
  ('sp_PG_ContainerRelations', 'Изменять вложенность контейнеров страниц'),
  ('sp_PG_Containers', 'Изменять контейнеры страниц'),
  ('sp_PG_ContainersSlots', 'Изменять слоты контейнеров страниц'),
  ('sp_PG_PagesTemplates', 'Изменять шаблоны страниц'),
  ('sp_PG_PageTemplateParams', 'Изменять параметры шаблонов страниц'),
  ('sp_PG_RefTemplates', 'Изменять ссылки между шаблонами страниц'),
  ('sp_PG_Slots', 'Изменять слоты страниц'),
  ('st_APP_MenuParams', 'Изменять параметры меню'),
  ('st_CFG_Parameters', 'Изменять параметры компонентов системы'),
  ('st_CFG_ParamValues', 'Изменять значения параметров конфигурации'),
  ('st_CFG_PublisherPages', 'Изменять шаблоны страниц комплексов'),
  ('st_CFG_QueueSchedules', 'Изменять расписания служб генерации'),
  ('st_CFG_QueueSteps', 'Изменять шаги служб генерации'),
  ('st_CFG_ScheduleInstances', 'Изменять расписание публикации экземпляров'),
  ('st_CFG_ServiceQueue', 'Изменять службы генерации'),
  ('st_CFG_SiteComponents', 'Изменять компоненты комплексов'),
  ('st_CFG_Sites', 'Изменять комплексы системы'),
  ('st_CFG_SystemComponents', 'Изменять компоненты системы'),
  ('st_MD_DStoreRvf', 'Изменять форматированный текст экземпляров'),
  ('st_USR_Actions', 'Изменять операции'),
  ('st_USR_AllowedBaseTypes', 'Давать и отнимать у ролей доступ к базовым типам'),
  ('st_USR_AllowedMenuEntries', 'Давать и отнимать у ролей доступ к пунктам меню'),
  ('st_USR_Permissions', 'Давать и отнимать у ролей операции'),
  ('sp_PG_PagePrepare', 'Готовить шаблоны страниц к генерации'),
  ('sp_PG_SlotPrepare', 'Готовить шаблоны страниц слота к генерации')
) as o(name, description)
where not exists (select 1 from USR_Actions a where lower(a.ObjectName) = lower(o.name))
on conflict (ActionAlias) do nothing;

insert into qv_schema_version (version, description)
values (950, 'operations of the write procedures')
on conflict (version) do nothing;

-- The operations of the instance controller's write procedures.
insert into USR_Actions (ObjectName, ActionAlias, ActionDescription)
select o.name, o.name, o.description
from (values
  ('sp_MD_SaveInstanceXML', 'Сохранять экземпляры'),
  ('sp_MD_DeleteInstanceXML', 'Удалять экземпляры')
) as o(name, description)
where not exists (select 1 from USR_Actions a where lower(a.ObjectName) = lower(o.name))
on conflict (ActionAlias) do nothing;

-- The operation of the file-output rules of base attributes.
insert into USR_Actions (ObjectName, ActionAlias, ActionDescription)
select 'st_PG_MD_InFile', 'st_PG_MD_InFile', 'Изменять правила записи атрибутов в файлы'
where not exists (select 1 from USR_Actions a where lower(a.ObjectName) = 'st_pg_md_infile')
on conflict (ActionAlias) do nothing;
