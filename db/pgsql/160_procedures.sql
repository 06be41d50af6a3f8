-- Write procedures with a little more to them than the plain ones: ordered trees (menu, reports, icon
-- groups), relation tables, per-type settings, rich text, service start/stop, and the small row-returning
-- procedures and functions that follow directly from the tables.

-- Base-type groups: insert (the new id comes back), rename or delete. A group that holds base types is
-- not deleted (see the trigger on MD_BaseTypeGroups).
create or replace function sp_MD_BaseTypeGroups(
  inout IdBaseTypeGroup integer,
  BaseTypeGroupName varchar default null,
  Action integer default 0,
  out return_value integer)
language plpgsql as $$
#variable_conflict use_column
declare
  this_name varchar := trim(sp_md_basetypegroups.BaseTypeGroupName);
begin
  perform qv_require_permission('sp_MD_BaseTypeGroups', 'изменять группы базовых типов');
  perform qv_check_action(sp_md_basetypegroups.Action);
  if sp_md_basetypegroups.Action in (0, 1) then
    if coalesce(this_name, '') = '' then
      raise exception 'Не задано название группы базовых типов' using errcode = '23502';
    end if;
    if exists (select 1 from MD_BaseTypeGroups g
               where lower(g.BaseTypeGroupName) = lower(this_name)
                 and g.IdBaseTypeGroup is distinct from sp_md_basetypegroups.IdBaseTypeGroup) then
      raise exception 'Группа базовых типов "%" уже существует', this_name using errcode = '23505';
    end if;
  end if;
  if sp_md_basetypegroups.Action = 0 then
    insert into MD_BaseTypeGroups (BaseTypeGroupName, Ordinal)
    values (this_name, (select coalesce(max(Ordinal), 0) + 1 from MD_BaseTypeGroups))
    returning MD_BaseTypeGroups.IdBaseTypeGroup into sp_md_basetypegroups.IdBaseTypeGroup;
  elsif sp_md_basetypegroups.Action = 1 then
    update MD_BaseTypeGroups set BaseTypeGroupName = this_name
    where IdBaseTypeGroup = sp_md_basetypegroups.IdBaseTypeGroup;
    if not found then
      raise exception 'Группа базовых типов с кодом % не найдена', sp_md_basetypegroups.IdBaseTypeGroup using errcode = 'P0002';
    end if;
  else
    delete from MD_BaseTypeGroups where IdBaseTypeGroup = sp_md_basetypegroups.IdBaseTypeGroup;
  end if;
  return_value := 0;
end
$$;

-- Menu -------------------------------------------------------------------------------------------------

-- Numbers the entries under one parent 1, 2, 3... in their present order.
create or replace function qv_menu_renumber(id_parent integer)
returns void
language sql as $$
  update APP_MenuEntry m set Ordinal = o.n
  from (select IdMenuEntry, row_number() over (order by Ordinal, IdMenuEntry) as n
        from APP_MenuEntry where IdMenuParent is not distinct from id_parent) o
  where m.IdMenuEntry = o.IdMenuEntry and m.Ordinal <> o.n
$$;

-- Inserts (the new id comes back; the entry goes last among its siblings), updates (a new parent makes
-- it the last child there) or deletes a menu entry with its sub-entries. A new entry is allowed to the
-- roles its parent is allowed to (at the top level: to the roles of the user who adds it), so that it
-- does not vanish from its author's menu.
create or replace function sp_APP_MenuEntry(
  inout IdMenuEntry integer,
  IdMenuParent integer default null,
  MenuEntryName varchar default null,
  ClassFormName varchar default null,
  ClassFormParam integer default null,
  IconIndex integer default null,
  BTForBrowse integer default null,
  hide_icon boolean default null,
  auto_start boolean default null,
  ShortCut integer default null,
  ExtFilter varchar default null,
  Action integer default 0,
  out return_value integer)
language plpgsql as $$
#variable_conflict use_column
declare
  me integer := sp_app_menuentry.IdMenuEntry;
  new_parent integer := qv_nullif_id(sp_app_menuentry.IdMenuParent);
  old_parent integer;
begin
  perform qv_require_permission('sp_APP_MenuEntry', 'изменять пункты меню');
  perform qv_check_action(sp_app_menuentry.Action);
  if new_parent is not null and not exists (select 1 from APP_MenuEntry where IdMenuEntry = new_parent) then
    raise exception 'Родительский пункт меню с кодом % не найден', new_parent using errcode = '23503';
  end if;

  if sp_app_menuentry.Action = 0 then
    insert into APP_MenuEntry (IdMenuParent, MenuEntryName, ClassFormName, ClassFormParam, IconIndex, BTforBrowse,
                               Ordinal, hide_icon, auto_start, ShortCut, ExtFilter)
    values (new_parent, sp_app_menuentry.MenuEntryName, nullif(sp_app_menuentry.ClassFormName, ''),
            sp_app_menuentry.ClassFormParam, qv_nullif_id(sp_app_menuentry.IconIndex),
            qv_nullif_id(sp_app_menuentry.BTForBrowse),
            (select coalesce(max(Ordinal), 0) + 1 from APP_MenuEntry where IdMenuParent is not distinct from new_parent),
            coalesce(sp_app_menuentry.hide_icon, false), coalesce(sp_app_menuentry.auto_start, false),
            coalesce(sp_app_menuentry.ShortCut, 0), sp_app_menuentry.ExtFilter)
    returning APP_MenuEntry.IdMenuEntry into me;
    if new_parent is not null then
      insert into USR_AllowedMenuEntries (IdRole, IdMenuEntry)
      select IdRole, me from USR_AllowedMenuEntries where IdMenuEntry = new_parent;
    else
      insert into USR_AllowedMenuEntries (IdRole, IdMenuEntry)
      select r, me from qv_current_role_ids() r;
    end if;
    IdMenuEntry := me;

  elsif sp_app_menuentry.Action = 1 then
    select IdMenuParent into old_parent from APP_MenuEntry where IdMenuEntry = me;
    if not found then
      raise exception 'Пункт меню с кодом % не найден', me using errcode = 'P0002';
    end if;
    if new_parent is not null and exists (
         with recursive up as (
           select new_parent as id
           union all
           select m.IdMenuParent from APP_MenuEntry m join up on m.IdMenuEntry = up.id where m.IdMenuParent is not null)
         select 1 from up where id = me) then
      raise exception 'Пункт меню нельзя перенести в него самого или в его подпункт' using errcode = '23514';
    end if;
    update APP_MenuEntry
       set IdMenuParent = new_parent,
           MenuEntryName = sp_app_menuentry.MenuEntryName,
           ClassFormName = nullif(sp_app_menuentry.ClassFormName, ''),
           ClassFormParam = sp_app_menuentry.ClassFormParam,
           IconIndex = qv_nullif_id(sp_app_menuentry.IconIndex),
           BTforBrowse = qv_nullif_id(sp_app_menuentry.BTForBrowse),
           Ordinal = case when old_parent is distinct from new_parent
                          then (select coalesce(max(s.Ordinal), 0) + 1 from APP_MenuEntry s
                                where s.IdMenuParent is not distinct from new_parent)
                          else Ordinal end,
           hide_icon = coalesce(sp_app_menuentry.hide_icon, hide_icon),
           auto_start = coalesce(sp_app_menuentry.auto_start, auto_start),
           ShortCut = coalesce(sp_app_menuentry.ShortCut, 0),
           ExtFilter = sp_app_menuentry.ExtFilter
     where IdMenuEntry = me;
    if old_parent is distinct from new_parent then
      perform qv_menu_renumber(old_parent);
    end if;

  else
    select IdMenuParent into old_parent from APP_MenuEntry where IdMenuEntry = me;
    if found then
      delete from APP_MenuEntry where IdMenuEntry = me;
      perform qv_menu_renumber(old_parent);
    end if;
  end if;
  return_value := 0;
end
$$;

-- Moves a menu entry one place up (Direction -1) or down (1) among its siblings.
create or replace function sp_APP_MenuEntryMove(IdMenuEntry integer, Direction integer, out return_value integer)
language plpgsql as $$
#variable_conflict use_column
declare
  me record;
  other record;
begin
  perform qv_require_permission('sp_APP_MenuEntryMove', 'перемещать пункты меню');
  select IdMenuParent, Ordinal into me from APP_MenuEntry where IdMenuEntry = sp_app_menuentrymove.IdMenuEntry;
  if not found then
    raise exception 'Пункт меню с кодом % не найден', sp_app_menuentrymove.IdMenuEntry using errcode = 'P0002';
  end if;
  perform qv_menu_renumber(me.IdMenuParent);
  select Ordinal into me.Ordinal from APP_MenuEntry where IdMenuEntry = sp_app_menuentrymove.IdMenuEntry;
  select IdMenuEntry, Ordinal into other from APP_MenuEntry
  where IdMenuParent is not distinct from me.IdMenuParent
    and Ordinal = me.Ordinal + sign(coalesce(sp_app_menuentrymove.Direction, 0))::integer
    and IdMenuEntry <> sp_app_menuentrymove.IdMenuEntry;
  if found then
    update APP_MenuEntry set Ordinal = other.Ordinal where IdMenuEntry = sp_app_menuentrymove.IdMenuEntry;
    update APP_MenuEntry set Ordinal = me.Ordinal where IdMenuEntry = other.IdMenuEntry;
  end if;
  return_value := 0;
end
$$;

-- Grants (0) or revokes (2) a user role's access to a menu entry.
create or replace function st_USR_AllowedMenuEntries(IdRole integer, IdMenuEntry integer, Action integer default 0,
                                                     out return_value integer)
language plpgsql as $$
#variable_conflict use_column
begin
  perform qv_require_permission('st_USR_AllowedMenuEntries', 'давать и отнимать у ролей доступ к пунктам меню');
  perform qv_check_action(st_usr_allowedmenuentries.Action, array[0, 2]);
  if st_usr_allowedmenuentries.Action = 0 then
    insert into USR_AllowedMenuEntries (IdRole, IdMenuEntry)
    values (st_usr_allowedmenuentries.IdRole, st_usr_allowedmenuentries.IdMenuEntry)
    on conflict do nothing;
  else
    delete from USR_AllowedMenuEntries
    where IdRole = st_usr_allowedmenuentries.IdRole and IdMenuEntry = st_usr_allowedmenuentries.IdMenuEntry;
  end if;
  return_value := 0;
end
$$;

-- Grants (0) or revokes (2) a user role's access to a base type.
create or replace function st_USR_AllowedBaseTypes(IdRole integer, IdBaseType integer, Action integer default 0,
                                                   out return_value integer)
language plpgsql as $$
#variable_conflict use_column
begin
  perform qv_require_permission('st_USR_AllowedBaseTypes', 'давать и отнимать у ролей доступ к базовым типам');
  perform qv_check_action(st_usr_allowedbasetypes.Action, array[0, 2]);
  if st_usr_allowedbasetypes.Action = 0 then
    insert into USR_AllowedBaseTypes (IdRole, IdBaseType)
    values (st_usr_allowedbasetypes.IdRole, st_usr_allowedbasetypes.IdBaseType)
    on conflict do nothing;
  else
    delete from USR_AllowedBaseTypes
    where IdRole = st_usr_allowedbasetypes.IdRole and IdBaseType = st_usr_allowedbasetypes.IdBaseType;
  end if;
  return_value := 0;
end
$$;

-- Icon groups: insert (the new id comes back), update (also a move under another parent) or delete with
-- the groups below it; the icons of deleted groups stay, without a group.
create or replace function sp_APP_IconGroups(
  inout IdGroup integer,
  IdParent integer default null,
  GroupName varchar default null,
  Action integer default 0,
  out return_value integer)
language plpgsql as $$
#variable_conflict use_column
declare
  new_parent integer := qv_nullif_id(sp_app_icongroups.IdParent);
begin
  perform qv_require_permission('sp_APP_IconGroups', 'изменять группы иконок');
  perform qv_check_action(sp_app_icongroups.Action);
  if sp_app_icongroups.Action = 0 then
    insert into APP_IconGroups (IdParent, GroupName) values (new_parent, sp_app_icongroups.GroupName)
    returning APP_IconGroups.IdGroup into sp_app_icongroups.IdGroup;
  elsif sp_app_icongroups.Action = 1 then
    if new_parent is not null and exists (
         with recursive up as (
           select new_parent as id
           union all
           select g.IdParent from APP_IconGroups g join up on g.IdGroup = up.id where g.IdParent is not null)
         select 1 from up where id = sp_app_icongroups.IdGroup) then
      raise exception 'Группу иконок нельзя перенести в неё саму или в её подгруппу' using errcode = '23514';
    end if;
    update APP_IconGroups set IdParent = new_parent, GroupName = sp_app_icongroups.GroupName
    where IdGroup = sp_app_icongroups.IdGroup;
    if not found then
      raise exception 'Группа иконок с кодом % не найдена', sp_app_icongroups.IdGroup using errcode = 'P0002';
    end if;
  else
    delete from APP_IconGroups where IdGroup = sp_app_icongroups.IdGroup;
  end if;
  return_value := 0;
end
$$;

-- Schedules -------------------------------------------------------------------------------------------

-- Adds an instance to a schedule with the state it is to receive (0; for an instance already in the
-- schedule this sets the state), changes that state (1) or removes the instance (2). Refused while another
-- login holds the instance's check-out; a hidden instance answers as a missing one.
create or replace function st_CFG_ScheduleInstances(
  IdInstance integer,
  IdSchedule integer,
  GeneratorStatus integer default null,
  Action integer default 0,
  out return_value integer)
language plpgsql as $$
#variable_conflict use_column
begin
  perform qv_require_permission('st_CFG_ScheduleInstances', 'изменять расписание публикации экземпляров');
  perform qv_instance_visible_type(st_cfg_scheduleinstances.IdInstance);
  -- A schedule changes the instance's state later, as a state change does now: refused alike while
  -- another login holds the instance.
  perform qv_instance_require_unlocked(st_cfg_scheduleinstances.IdInstance);
  perform qv_check_action(st_cfg_scheduleinstances.Action);
  if st_cfg_scheduleinstances.Action in (0, 1) then
    if st_cfg_scheduleinstances.GeneratorStatus is null then
      raise exception 'Не задан статус экземпляра в расписании' using errcode = '22023';
    end if;
    if not exists (select 1 from APP_InstanceStatus s where s.InstanceStatus = st_cfg_scheduleinstances.GeneratorStatus) then
      raise exception 'Неизвестное состояние экземпляра: %', st_cfg_scheduleinstances.GeneratorStatus using errcode = '22023';
    end if;
    if not exists (select 1 from CFG_QueueSchedules q where q.IdSchedule = st_cfg_scheduleinstances.IdSchedule) then
      raise exception 'Расписание с кодом % не найдено', coalesce(st_cfg_scheduleinstances.IdSchedule::text, 'NULL')
        using errcode = '22023';
    end if;
    insert into CFG_ScheduleInstances (IdSchedule, IdInstance, GeneratorStatus)
    values (st_cfg_scheduleinstances.IdSchedule, st_cfg_scheduleinstances.IdInstance,
            st_cfg_scheduleinstances.GeneratorStatus)
    on conflict (IdSchedule, IdInstance) do update set GeneratorStatus = excluded.GeneratorStatus;
  else
    delete from CFG_ScheduleInstances
    where IdSchedule = st_cfg_scheduleinstances.IdSchedule and IdInstance = st_cfg_scheduleinstances.IdInstance;
  end if;
  return_value := 0;
end
$$;

-- Starts (0) or stops (1) a generator service and notes it in the service log.
create or replace function sp_APP_ServiceAction(idService integer, Action integer, out return_value integer)
language plpgsql as $$
#variable_conflict use_column
declare
  queue_name varchar;
begin
  perform qv_require_permission('sp_APP_ServiceAction', 'запускать и останавливать службы генерации');
  perform qv_check_action(sp_app_serviceaction.Action, array[0, 1]);
  update CFG_ServiceQueue
     set IsRunning = (sp_app_serviceaction.Action = 0),
         StatusText = case when sp_app_serviceaction.Action = 0 then 'Запущена' else 'Остановлена' end,
         StatusFlag = 0,
         StatusTime = localtimestamp(3)
   where IdQueue = sp_app_serviceaction.idService
  returning QueueName into queue_name;
  if not found then
    raise exception 'Служба с кодом % не найдена', sp_app_serviceaction.idService using errcode = 'P0002';
  end if;
  insert into SRV_MessageLog (MessageString, IdQueue)
  values (format('Служба "%s" %s пользователем %s', queue_name,
                 case when sp_app_serviceaction.Action = 0 then 'запущена' else 'остановлена' end, session_user),
          sp_app_serviceaction.idService);
  return_value := 0;
end
$$;

-- Base-type settings ----------------------------------------------------------------------------------

-- Stores (0 or 1) or removes (2) the icons and the no-lock flag of a base type. Icon ids of 0 or less
-- mean no icon.
create or replace function sp_APP_BaseTypeView(
  IdBaseType integer,
  IdIconOpened integer default null,
  IdIconClosed integer default null,
  IgnoreCheckOut boolean default null,
  Action integer default 0,
  out return_value integer)
language plpgsql as $$
#variable_conflict use_column
begin
  perform qv_require_permission('sp_APP_BaseTypeView', 'изменять иконки и блокировку базовых типов');
  perform qv_check_action(sp_app_basetypeview.Action);
  perform qv_basetype_require_unheld(sp_app_basetypeview.IdBaseType);
  if sp_app_basetypeview.Action in (0, 1) then
    insert into APP_BaseTypeView (IdBaseType, IdIconOpened, IdIconClosed, IgnoreCheckOut)
    values (sp_app_basetypeview.IdBaseType, qv_nullif_id(sp_app_basetypeview.IdIconOpened),
            qv_nullif_id(sp_app_basetypeview.IdIconClosed), coalesce(sp_app_basetypeview.IgnoreCheckOut, false))
    on conflict (IdBaseType) do update
      set IdIconOpened = excluded.IdIconOpened, IdIconClosed = excluded.IdIconClosed,
          IgnoreCheckOut = excluded.IgnoreCheckOut;
  else
    delete from APP_BaseTypeView where IdBaseType = sp_app_basetypeview.IdBaseType;
  end if;
  return_value := 0;
end
$$;

-- With ShowDuplicates Null returns the type's "show duplicates in the tree" setting; with a value
-- stores it.
create or replace function sp_APP_SetBTTreeView(IdBaseType integer, inout ShowDuplicates boolean default null,
                                                out return_value integer)
language plpgsql as $$
#variable_conflict use_column
begin
  if sp_app_setbttreeview.ShowDuplicates is null then
    select t.ShowDuplicates into sp_app_setbttreeview.ShowDuplicates
    from MD_BaseTypes t where t.IdBaseType = sp_app_setbttreeview.IdBaseType;
  else
    perform qv_require_permission('sp_APP_SetBTTreeView', 'изменять показ повторов базового типа в дереве');
    perform qv_basetype_require_unheld(sp_app_setbttreeview.IdBaseType);
    update MD_BaseTypes set ShowDuplicates = sp_app_setbttreeview.ShowDuplicates
    where IdBaseType = sp_app_setbttreeview.IdBaseType;
  end if;
  if not found then
    raise exception 'Базовый тип с кодом % не найден', sp_app_setbttreeview.IdBaseType using errcode = 'P0002';
  end if;
  return_value := 0;
end
$$;

-- Inserts (the new id comes back), updates or deletes the card metadata of a base type; a type has at
-- most one row.
create or replace function sp_APP_InstanceCards(
  inout IdInstanceCard integer,
  IdBaseType integer default null,
  FormStyle integer default null,
  FormWidth integer default null,
  FormHeight integer default null,
  CardControls text default null,
  PreviewCardControls text default null,
  ListControls text default null,
  Action integer default 0,
  out return_value integer)
language plpgsql as $$
#variable_conflict use_column
begin
  perform qv_require_permission('sp_APP_InstanceCards', 'изменять карточки базовых типов');
  perform qv_check_action(sp_app_instancecards.Action);
  perform qv_basetype_require_unheld(coalesce(sp_app_instancecards.IdBaseType,
    (select c.IdBaseType from APP_InstanceCards c where c.IdInstanceCard = sp_app_instancecards.IdInstanceCard)));
  if sp_app_instancecards.Action = 0 then
    if exists (select 1 from APP_InstanceCards where IdBaseType = sp_app_instancecards.IdBaseType) then
      raise exception 'У базового типа с кодом % уже есть описание карточки', sp_app_instancecards.IdBaseType
        using errcode = '23505';
    end if;
    insert into APP_InstanceCards (IdBaseType, FormStyle, FormWidth, FormHeight, CardControls, PreviewCardControls, ListControls)
    values (sp_app_instancecards.IdBaseType, coalesce(sp_app_instancecards.FormStyle, 3), sp_app_instancecards.FormWidth,
            sp_app_instancecards.FormHeight, sp_app_instancecards.CardControls,
            sp_app_instancecards.PreviewCardControls, sp_app_instancecards.ListControls)
    returning APP_InstanceCards.IdInstanceCard into sp_app_instancecards.IdInstanceCard;
  elsif sp_app_instancecards.Action = 1 then
    update APP_InstanceCards
       set IdBaseType = coalesce(sp_app_instancecards.IdBaseType, IdBaseType),
           FormStyle = coalesce(sp_app_instancecards.FormStyle, FormStyle),
           FormWidth = sp_app_instancecards.FormWidth,
           FormHeight = sp_app_instancecards.FormHeight,
           CardControls = sp_app_instancecards.CardControls,
           PreviewCardControls = sp_app_instancecards.PreviewCardControls,
           ListControls = sp_app_instancecards.ListControls
     where IdInstanceCard = sp_app_instancecards.IdInstanceCard;
    if not found then
      raise exception 'Описание карточки с кодом % не найдено', sp_app_instancecards.IdInstanceCard using errcode = 'P0002';
    end if;
  else
    delete from APP_InstanceCards where IdInstanceCard = sp_app_instancecards.IdInstanceCard;
  end if;
  return_value := 0;
end
$$;

-- Adds (0), changes (1) or removes (2) the browse-root base type of a related attribute on a card.
create or replace function sp_APP_BTforDABrowse(
  IdInstanceCard integer,
  IdDerivedAttrib integer,
  IdBaseTypeRoot integer default null,
  Action integer default 0,
  out return_value integer)
language plpgsql as $$
#variable_conflict use_column
begin
  perform qv_require_permission('sp_APP_BTforDABrowse', 'изменять просмотр связей в карточках');
  perform qv_check_action(sp_app_btfordabrowse.Action);
  if sp_app_btfordabrowse.Action in (0, 1) then
    insert into APP_BTforDABrowse (IdInstanceCard, IdDerivedAttrib, IdBaseTypeRoot)
    values (sp_app_btfordabrowse.IdInstanceCard, sp_app_btfordabrowse.IdDerivedAttrib, sp_app_btfordabrowse.IdBaseTypeRoot)
    on conflict (IdInstanceCard, IdDerivedAttrib) do update set IdBaseTypeRoot = excluded.IdBaseTypeRoot;
  else
    delete from APP_BTforDABrowse
    where IdInstanceCard = sp_app_btfordabrowse.IdInstanceCard and IdDerivedAttrib = sp_app_btfordabrowse.IdDerivedAttrib;
  end if;
  return_value := 0;
end
$$;

-- Stores the rich-text storage text of one attribute (by alias) of one instance; Null removes it. Refused
-- while another login holds the instance's check-out. A text that changes is recorded in a version: in
-- the transaction of the instance's save, in the version of that save (so that the version holds the
-- storage text of the state it records), else in a version of its own.
create or replace function st_MD_DStoreRvf(IdInstance integer, BaseAttribAlias varchar, RvfText text,
                                           out return_value integer)
language plpgsql as $$
#variable_conflict use_column
declare
  id_attrib integer;
  present text;
  had_row boolean;
begin
  perform qv_require_permission('st_MD_DStoreRvf', 'изменять форматированный текст экземпляров');
  perform qv_instance_visible_type(st_md_dstorervf.IdInstance);
  perform qv_instance_require_unlocked(st_md_dstorervf.IdInstance);
  select a.IdBaseAttrib into id_attrib from MD_BaseAttribs a where lower(a.BaseAttribAlias) = lower(st_md_dstorervf.BaseAttribAlias);
  if not found then
    raise exception 'Атрибут "%" не найден', st_md_dstorervf.BaseAttribAlias using errcode = 'P0002';
  end if;
  select r.RvfText, true into present, had_row from MD_DStoreRvf r
  where r.IdInstance = st_md_dstorervf.IdInstance and r.IdBaseAttrib = id_attrib
  for update;
  had_row := coalesce(had_row, false);
  if st_md_dstorervf.RvfText is null then
    delete from MD_DStoreRvf where IdInstance = st_md_dstorervf.IdInstance and IdBaseAttrib = id_attrib;
  else
    insert into MD_DStoreRvf (IdInstance, IdBaseAttrib, RvfText)
    values (st_md_dstorervf.IdInstance, id_attrib, st_md_dstorervf.RvfText)
    on conflict (IdInstance, IdBaseAttrib) do update set RvfText = excluded.RvfText;
  end if;
  if had_row <> (st_md_dstorervf.RvfText is not null) or present is distinct from st_md_dstorervf.RvfText then
    perform qv_instance_record_change(st_md_dstorervf.IdInstance);
  end if;
  return_value := 0;
end
$$;

-- Page generator relations ----------------------------------------------------------------------------
-- Each belongs to an item (a container's nesting and slots to the container, a template's parameters and
-- sites to the template) and is refused while another login holds that item checked out.

-- Adds (0; an existing relation stays as it is), keeps (1) or removes (2) a container's child container.
create or replace function sp_PG_ContainerRelations(IdContainer integer, IdContainerChild integer,
                                                    Action integer default 0, out return_value integer)
language plpgsql as $$
#variable_conflict use_column
begin
  perform qv_require_permission('sp_PG_ContainerRelations', 'изменять вложенность контейнеров страниц');
  perform qv_check_action(sp_pg_containerrelations.Action);
  perform qv_checkout_refuse('C', sp_pg_containerrelations.IdContainer);
  if sp_pg_containerrelations.Action in (0, 1) then
    if exists (
         with recursive down as (
           select sp_pg_containerrelations.IdContainerChild as id
           union
           select r.IdContainerChild from PG_ContainerRelations r join down on r.IdContainer = down.id)
         select 1 from down where id = sp_pg_containerrelations.IdContainer) then
      raise exception 'Контейнер нельзя вложить в него самого или в его вложенный контейнер' using errcode = '23514';
    end if;
    insert into PG_ContainerRelations (IdContainer, IdContainerChild, Ordinal)
    values (sp_pg_containerrelations.IdContainer, sp_pg_containerrelations.IdContainerChild,
            (select coalesce(max(Ordinal), 0) + 1 from PG_ContainerRelations where IdContainer = sp_pg_containerrelations.IdContainer))
    on conflict do nothing;
  else
    delete from PG_ContainerRelations
    where IdContainer = sp_pg_containerrelations.IdContainer and IdContainerChild = sp_pg_containerrelations.IdContainerChild;
  end if;
  return_value := 0;
end
$$;

-- Adds (0; an existing membership stays), keeps (1) or removes (2) a slot's membership in a container.
create or replace function sp_PG_ContainersSlots(IdContainer integer, IdSlot integer,
                                                 Action integer default 0, out return_value integer)
language plpgsql as $$
#variable_conflict use_column
begin
  perform qv_require_permission('sp_PG_ContainersSlots', 'изменять слоты контейнеров страниц');
  perform qv_check_action(sp_pg_containersslots.Action);
  perform qv_checkout_refuse('C', sp_pg_containersslots.IdContainer);
  if sp_pg_containersslots.Action in (0, 1) then
    insert into PG_ContainersSlots (IdContainer, IdSlot, Ordinal)
    values (sp_pg_containersslots.IdContainer, sp_pg_containersslots.IdSlot,
            (select coalesce(max(Ordinal), 0) + 1 from PG_ContainersSlots where IdContainer = sp_pg_containersslots.IdContainer))
    on conflict do nothing;
  else
    delete from PG_ContainersSlots
    where IdContainer = sp_pg_containersslots.IdContainer and IdSlot = sp_pg_containersslots.IdSlot;
  end if;
  return_value := 0;
end
$$;

-- Adds (0), keeps (1) or removes (2) a parameter method of a page template.
create or replace function sp_PG_PageTemplateParams(IdTemplate integer, IdBaseMethod integer,
                                                    Action integer default 0, out return_value integer)
language plpgsql as $$
#variable_conflict use_column
begin
  perform qv_require_permission('sp_PG_PageTemplateParams', 'изменять параметры шаблонов страниц');
  perform qv_check_action(sp_pg_pagetemplateparams.Action);
  perform qv_checkout_refuse('P', sp_pg_pagetemplateparams.IdTemplate);
  if sp_pg_pagetemplateparams.Action in (0, 1) then
    insert into PG_PageTemplateParams (IdTemplate, IdBaseMethod)
    values (sp_pg_pagetemplateparams.IdTemplate, sp_pg_pagetemplateparams.IdBaseMethod)
    on conflict do nothing;
  else
    delete from PG_PageTemplateParams
    where IdTemplate = sp_pg_pagetemplateparams.IdTemplate and IdBaseMethod = sp_pg_pagetemplateparams.IdBaseMethod;
  end if;
  return_value := 0;
end
$$;

-- Binds (0) a page template to a publishing site or removes the binding (2).
create or replace function st_CFG_PublisherPages(IdSite integer, IdTemplate integer,
                                                 Action integer default 0, out return_value integer)
language plpgsql as $$
#variable_conflict use_column
begin
  perform qv_require_permission('st_CFG_PublisherPages', 'изменять шаблоны страниц комплексов');
  perform qv_check_action(st_cfg_publisherpages.Action, array[0, 2]);
  perform qv_checkout_refuse('P', st_cfg_publisherpages.IdTemplate);
  if st_cfg_publisherpages.Action = 0 then
    insert into CFG_PublisherPages (IdSite, IdTemplate)
    values (st_cfg_publisherpages.IdSite, st_cfg_publisherpages.IdTemplate)
    on conflict do nothing;
  else
    delete from CFG_PublisherPages
    where IdSite = st_cfg_publisherpages.IdSite and IdTemplate = st_cfg_publisherpages.IdTemplate;
  end if;
  return_value := 0;
end
$$;

-- The slots of a page template: those of its root container and of every container nested in it.
create or replace function uf_PG_GetIdSlotByPageTemplate(IdTemplate integer)
returns table (IdSlot integer)
language sql stable as $$
  with recursive tree as (
    select t.IdContainer as id from PG_PagesTemplates t
    where t.IdTemplate = uf_pg_getidslotbypagetemplate.IdTemplate and t.IdContainer is not null
    union
    select r.IdContainerChild from PG_ContainerRelations r join tree on r.IdContainer = tree.id)
  select distinct s.IdSlot from PG_ContainersSlots s join tree on s.IdContainer = tree.id
$$;

-- Reports ---------------------------------------------------------------------------------------------

create or replace function qv_report_renumber(id_parent integer)
returns void
language sql as $$
  update APP_Reports r set Ordinal = o.n
  from (select IdReport, row_number() over (order by Ordinal, IdReport) as n
        from APP_Reports where IdParent is not distinct from id_parent) o
  where r.IdReport = o.IdReport and r.Ordinal <> o.n
$$;

-- Inserts (the new id comes back; the report goes last among its siblings), updates or deletes a report
-- with the reports below it. IdParent 0: top level.
create or replace function sp_APP_Reports(
  inout IdReport integer,
  IdParent integer default null,
  ReportName varchar default null,
  ReportEngine varchar default null,
  ReportFile varchar default null,
  ReportTemplate text default null,
  ReportSettings text default null,
  Action integer default 0,
  out return_value integer)
language plpgsql as $$
#variable_conflict use_column
declare
  new_parent integer := qv_nullif_id(sp_app_reports.IdParent);
  old_parent integer;
begin
  perform qv_require_permission('sp_APP_Reports', 'изменять отчёты');
  perform qv_check_action(sp_app_reports.Action);
  if sp_app_reports.Action = 0 then
    insert into APP_Reports (IdParent, ReportName, ReportEngine, Ordinal, ReportFile, ReportTemplate, ReportSettings)
    values (new_parent, sp_app_reports.ReportName, sp_app_reports.ReportEngine,
            (select coalesce(max(Ordinal), 0) + 1 from APP_Reports where IdParent is not distinct from new_parent),
            sp_app_reports.ReportFile, sp_app_reports.ReportTemplate, sp_app_reports.ReportSettings)
    returning APP_Reports.IdReport into sp_app_reports.IdReport;
  elsif sp_app_reports.Action = 1 then
    select IdParent into old_parent from APP_Reports where IdReport = sp_app_reports.IdReport;
    if not found then
      raise exception 'Отчёт с кодом % не найден', sp_app_reports.IdReport using errcode = 'P0002';
    end if;
    if new_parent is not null and exists (
         with recursive up as (
           select new_parent as id
           union all
           select r.IdParent from APP_Reports r join up on r.IdReport = up.id where r.IdParent is not null)
         select 1 from up where id = sp_app_reports.IdReport) then
      raise exception 'Отчёт нельзя перенести в него самого или во вложенный в него отчёт' using errcode = '23514';
    end if;
    update APP_Reports
       set IdParent = new_parent,
           ReportName = sp_app_reports.ReportName,
           ReportEngine = sp_app_reports.ReportEngine,
           Ordinal = case when old_parent is distinct from new_parent
                          then (select coalesce(max(s.Ordinal), 0) + 1 from APP_Reports s
                                where s.IdParent is not distinct from new_parent)
                          else Ordinal end,
           ReportFile = sp_app_reports.ReportFile,
           ReportTemplate = sp_app_reports.ReportTemplate,
           ReportSettings = sp_app_reports.ReportSettings
     where IdReport = sp_app_reports.IdReport;
    if old_parent is distinct from new_parent then
      perform qv_report_renumber(old_parent);
    end if;
  else
    select IdParent into old_parent from APP_Reports where IdReport = sp_app_reports.IdReport;
    if found then
      delete from APP_Reports where IdReport = sp_app_reports.IdReport;
      perform qv_report_renumber(old_parent);
    end if;
  end if;
  return_value := 0;
end
$$;

-- Moves a report one place up (Direction -1) or down (1) among the reports with the same parent.
create or replace function sp_APP_ReportMove(IdReport integer, Direction integer, out return_value integer)
language plpgsql as $$
#variable_conflict use_column
declare
  me record;
  other record;
begin
  perform qv_require_permission('sp_APP_ReportMove', 'перемещать отчёты');
  select IdParent into me from APP_Reports where IdReport = sp_app_reportmove.IdReport;
  if not found then
    raise exception 'Отчёт с кодом % не найден', sp_app_reportmove.IdReport using errcode = 'P0002';
  end if;
  perform qv_report_renumber(me.IdParent);
  select IdParent, Ordinal into me from APP_Reports where IdReport = sp_app_reportmove.IdReport;
  select IdReport, Ordinal into other from APP_Reports
  where IdParent is not distinct from me.IdParent
    and Ordinal = me.Ordinal + sign(coalesce(sp_app_reportmove.Direction, 0))::integer
    and IdReport <> sp_app_reportmove.IdReport;
  if found then
    update APP_Reports set Ordinal = other.Ordinal where IdReport = sp_app_reportmove.IdReport;
    update APP_Reports set Ordinal = me.Ordinal where IdReport = other.IdReport;
  end if;
  return_value := 0;
end
$$;

-- Instances -------------------------------------------------------------------------------------------

-- The instances related to an instance: those that link to it (DependencyType 1: they depend on it) or
-- those it links to (0: it depends on them). Only instances of types the current user may see, and
-- nothing for an instance the user may not see.
create or replace function sp_APP_GetInstanceDepends(inout idInstance integer, DependencyType integer)
returns setof integer
language sql stable as $$
  select d.id
  from (select l.IdInstance as id from MD_DerivedAttrInstances l
        where sp_app_getinstancedepends.DependencyType = 1 and l.IdDerivedInstance = sp_app_getinstancedepends.idInstance
        union
        select l.IdDerivedInstance from MD_DerivedAttrInstances l
        where sp_app_getinstancedepends.DependencyType = 0 and l.IdInstance = sp_app_getinstancedepends.idInstance) d
  join MD_Instances i on i.IdInstance = d.id
  join MD_Instances asked on asked.IdInstance = sp_app_getinstancedepends.idInstance
  where i.IdBaseType in (select qv_visible_base_types())
    and asked.IdBaseType in (select qv_visible_base_types())
$$;

-- The addresses of the generated pages that show an instance.
create or replace function sp_APP_GetInstanceURL(IdInstance integer)
returns table (IdPageInstance integer, URL varchar)
language sql stable as $$
  select p.IdPageInstance, p.URL from PG_PageInstances p
  join MD_Instances i on i.IdInstance = p.IdInstance
  where p.IdInstance = sp_app_getinstanceurl.IdInstance and p.Type = 1
    and i.IdBaseType in (select qv_visible_base_types())
  order by p.IdPageInstance
$$;

insert into qv_schema_version (version, description)
values (160, 'write procedures of trees, relations and settings; small row-returning procedures')
on conflict (version) do nothing;
