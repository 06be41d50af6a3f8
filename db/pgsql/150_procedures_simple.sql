-- The write procedures of the simple tables: insert (action 0, the new key comes back in the key's
-- column), update (1) and delete (2). Every parameter after the key has a default, so that a delete
-- can name only the key and the action.
--
-- Parameters carry the names the client uses; inside the bodies they are written with the function's
-- name in front, because "#variable_conflict use_column" lets a bare name mean the table's column.

-- Inserts (returning the new IdMenuParam), updates or deletes a menu parameter.
create or replace function st_APP_MenuParams(
  inout IdMenuParam integer,
  ParamName varchar default null,
  ParamValue varchar default null,
  Action integer default 0,
  out return_value integer)
language plpgsql as $$
#variable_conflict use_column
begin
  perform qv_require_permission('st_APP_MenuParams', 'изменять параметры меню');
  perform qv_check_action(st_app_menuparams.Action);
  if st_app_menuparams.Action = 0 then
    insert into APP_MenuParams (ParamName, ParamValue)
    values (st_app_menuparams.ParamName,
            st_app_menuparams.ParamValue)
    returning APP_MenuParams.IdMenuParam into st_app_menuparams.IdMenuParam;
  elsif st_app_menuparams.Action = 1 then
    update APP_MenuParams
       set ParamName = st_app_menuparams.ParamName,
           ParamValue = st_app_menuparams.ParamValue
     where IdMenuParam = st_app_menuparams.IdMenuParam;
    if not found then
      raise exception 'Не найдена запись "Параметр меню" с кодом %', st_app_menuparams.IdMenuParam using errcode = 'P0002';
    end if;
  else
    delete from APP_MenuParams where IdMenuParam = st_app_menuparams.IdMenuParam;
  end if;
  return_value := 0;
end
$$;

-- Inserts (returning the new IdIcon), updates (picture or group) or deletes an icon.
create or replace function sp_APP_Icons(
  inout IdIcon integer,
  IconValue bytea default null,
  IdGroup integer default null,
  Action integer default 0,
  out return_value integer)
language plpgsql as $$
#variable_conflict use_column
begin
  perform qv_require_permission('sp_APP_Icons', 'изменять иконки');
  perform qv_check_action(sp_app_icons.Action);
  if sp_app_icons.Action = 0 then
    insert into APP_Icons (IconValue, IdGroup)
    values (sp_app_icons.IconValue,
            qv_nullif_id(sp_app_icons.IdGroup))
    returning APP_Icons.IdIcon into sp_app_icons.IdIcon;
  elsif sp_app_icons.Action = 1 then
    update APP_Icons
       set IconValue = sp_app_icons.IconValue,
           IdGroup = qv_nullif_id(sp_app_icons.IdGroup)
     where IdIcon = sp_app_icons.IdIcon;
    if not found then
      raise exception 'Не найдена запись "Иконка" с кодом %', sp_app_icons.IdIcon using errcode = 'P0002';
    end if;
  else
    delete from APP_Icons where IdIcon = sp_app_icons.IdIcon;
  end if;
  return_value := 0;
end
$$;

-- Inserts (returning the new IdDict), updates or deletes a dictionary description.
create or replace function sp_APP_DictSetup(
  inout IdDict integer,
  DictName varchar default null,
  KeyField varchar default null,
  SelectSQL text default null,
  InsertSQL text default null,
  UpdateSQL text default null,
  DeleteSQL text default null,
  Action integer default 0,
  out return_value integer)
language plpgsql as $$
#variable_conflict use_column
begin
  perform qv_require_permission('sp_APP_DictSetup', 'изменять описания справочников');
  perform qv_check_action(sp_app_dictsetup.Action);
  if sp_app_dictsetup.Action = 0 then
    insert into APP_DictSetup (DictName, KeyField, SelectSQL, InsertSQL, UpdateSQL, DeleteSQL)
    values (sp_app_dictsetup.DictName,
            sp_app_dictsetup.KeyField,
            sp_app_dictsetup.SelectSQL,
            sp_app_dictsetup.InsertSQL,
            sp_app_dictsetup.UpdateSQL,
            sp_app_dictsetup.DeleteSQL)
    returning APP_DictSetup.IdDict into sp_app_dictsetup.IdDict;
  elsif sp_app_dictsetup.Action = 1 then
    update APP_DictSetup
       set DictName = sp_app_dictsetup.DictName,
           KeyField = sp_app_dictsetup.KeyField,
           SelectSQL = sp_app_dictsetup.SelectSQL,
           InsertSQL = sp_app_dictsetup.InsertSQL,
           UpdateSQL = sp_app_dictsetup.UpdateSQL,
           DeleteSQL = sp_app_dictsetup.DeleteSQL
     where IdDict = sp_app_dictsetup.IdDict;
    if not found then
      raise exception 'Не найдена запись "Справочник" с кодом %', sp_app_dictsetup.IdDict using errcode = 'P0002';
    end if;
  else
    delete from APP_DictSetup where IdDict = sp_app_dictsetup.IdDict;
  end if;
  return_value := 0;
end
$$;

-- Inserts (returning the new IdField), updates or deletes a field description of a dictionary.
create or replace function sp_APP_DictFields(
  inout IdField integer,
  IdDict integer default null,
  FieldName varchar default null,
  DisplayLabel varchar default null,
  DisplayWidth integer default null,
  RefTable text default null,
  RefKeyField varchar default null,
  RefDisplayField varchar default null,
  MustNotNull boolean default null,
  CanModify boolean default null,
  OrdIndex integer default null,
  Action integer default 0,
  out return_value integer)
language plpgsql as $$
#variable_conflict use_column
begin
  perform qv_require_permission('sp_APP_DictFields', 'изменять поля справочников');
  perform qv_check_action(sp_app_dictfields.Action);
  if sp_app_dictfields.Action = 0 then
    insert into APP_DictFields (IdDict, FieldName, DisplayLabel, DisplayWidth, RefTable, RefKeyField, RefDisplayField, MustNotNull, CanModify, OrdIndex)
    values (sp_app_dictfields.IdDict,
            sp_app_dictfields.FieldName,
            sp_app_dictfields.DisplayLabel,
            sp_app_dictfields.DisplayWidth,
            sp_app_dictfields.RefTable,
            sp_app_dictfields.RefKeyField,
            sp_app_dictfields.RefDisplayField,
            coalesce(sp_app_dictfields.MustNotNull, false),
            coalesce(sp_app_dictfields.CanModify, true),
            coalesce(sp_app_dictfields.OrdIndex, 0))
    returning APP_DictFields.IdField into sp_app_dictfields.IdField;
  elsif sp_app_dictfields.Action = 1 then
    update APP_DictFields
       set IdDict = sp_app_dictfields.IdDict,
           FieldName = sp_app_dictfields.FieldName,
           DisplayLabel = sp_app_dictfields.DisplayLabel,
           DisplayWidth = sp_app_dictfields.DisplayWidth,
           RefTable = sp_app_dictfields.RefTable,
           RefKeyField = sp_app_dictfields.RefKeyField,
           RefDisplayField = sp_app_dictfields.RefDisplayField,
           MustNotNull = coalesce(sp_app_dictfields.MustNotNull, MustNotNull),
           CanModify = coalesce(sp_app_dictfields.CanModify, CanModify),
           OrdIndex = coalesce(sp_app_dictfields.OrdIndex, OrdIndex)
     where IdField = sp_app_dictfields.IdField;
    if not found then
      raise exception 'Не найдена запись "Поле справочника" с кодом %', sp_app_dictfields.IdField using errcode = 'P0002';
    end if;
  else
    delete from APP_DictFields where IdField = sp_app_dictfields.IdField;
  end if;
  return_value := 0;
end
$$;

-- Inserts (returning the new IdComponent), updates or deletes a system component with its parameters.
create or replace function st_CFG_SystemComponents(
  inout IdComponent integer,
  ComponentName varchar default null,
  ComponentDesc varchar default null,
  ComponentAlias varchar default null,
  ApplicationName varchar default null,
  IsService boolean default null,
  IsActive boolean default null,
  Action integer default 0,
  out return_value integer)
language plpgsql as $$
#variable_conflict use_column
begin
  perform qv_require_permission('st_CFG_SystemComponents', 'изменять компоненты системы');
  perform qv_check_action(st_cfg_systemcomponents.Action);
  if st_cfg_systemcomponents.Action = 0 then
    insert into CFG_SystemComponents (ComponentName, ComponentDesc, ComponentAlias, ApplicationName, IsService, IsActive)
    values (st_cfg_systemcomponents.ComponentName,
            st_cfg_systemcomponents.ComponentDesc,
            st_cfg_systemcomponents.ComponentAlias,
            st_cfg_systemcomponents.ApplicationName,
            coalesce(st_cfg_systemcomponents.IsService, false),
            coalesce(st_cfg_systemcomponents.IsActive, true))
    returning CFG_SystemComponents.IdComponent into st_cfg_systemcomponents.IdComponent;
  elsif st_cfg_systemcomponents.Action = 1 then
    update CFG_SystemComponents
       set ComponentName = st_cfg_systemcomponents.ComponentName,
           ComponentDesc = st_cfg_systemcomponents.ComponentDesc,
           ComponentAlias = st_cfg_systemcomponents.ComponentAlias,
           ApplicationName = st_cfg_systemcomponents.ApplicationName,
           IsService = coalesce(st_cfg_systemcomponents.IsService, IsService),
           IsActive = coalesce(st_cfg_systemcomponents.IsActive, IsActive)
     where IdComponent = st_cfg_systemcomponents.IdComponent;
    if not found then
      raise exception 'Не найдена запись "Компонент системы" с кодом %', st_cfg_systemcomponents.IdComponent using errcode = 'P0002';
    end if;
  else
    delete from CFG_SystemComponents where IdComponent = st_cfg_systemcomponents.IdComponent;
  end if;
  return_value := 0;
end
$$;

-- Inserts (returning the new IdParameter), updates or deletes a component parameter with its values.
create or replace function st_CFG_Parameters(
  inout IdParameter integer,
  IdComponent integer default null,
  ParamName varchar default null,
  DefaultValue varchar default null,
  Action integer default 0,
  out return_value integer)
language plpgsql as $$
#variable_conflict use_column
begin
  perform qv_require_permission('st_CFG_Parameters', 'изменять параметры компонентов системы');
  perform qv_check_action(st_cfg_parameters.Action);
  if st_cfg_parameters.Action = 0 then
    insert into CFG_Parameters (IdComponent, ParamName, DefaultValue)
    values (st_cfg_parameters.IdComponent,
            st_cfg_parameters.ParamName,
            st_cfg_parameters.DefaultValue)
    returning CFG_Parameters.IdParameter into st_cfg_parameters.IdParameter;
  elsif st_cfg_parameters.Action = 1 then
    update CFG_Parameters
       set IdComponent = st_cfg_parameters.IdComponent,
           ParamName = st_cfg_parameters.ParamName,
           DefaultValue = st_cfg_parameters.DefaultValue
     where IdParameter = st_cfg_parameters.IdParameter;
    if not found then
      raise exception 'Не найдена запись "Параметр компонента" с кодом %', st_cfg_parameters.IdParameter using errcode = 'P0002';
    end if;
  else
    delete from CFG_Parameters where IdParameter = st_cfg_parameters.IdParameter;
  end if;
  return_value := 0;
end
$$;

-- Inserts (returning the new IdSite), updates or deletes a site with its components.
create or replace function st_CFG_Sites(
  inout IdSite integer,
  SiteAlias varchar default null,
  SiteDescription varchar default null,
  IsActive boolean default null,
  IsSubscriber boolean default null,
  Action integer default 0,
  out return_value integer)
language plpgsql as $$
#variable_conflict use_column
begin
  perform qv_require_permission('st_CFG_Sites', 'изменять комплексы системы');
  perform qv_check_action(st_cfg_sites.Action);
  if st_cfg_sites.Action = 0 then
    insert into CFG_Sites (SiteAlias, SiteDescription, IsActive, IsSubscriber)
    values (st_cfg_sites.SiteAlias,
            st_cfg_sites.SiteDescription,
            coalesce(st_cfg_sites.IsActive, true),
            coalesce(st_cfg_sites.IsSubscriber, false))
    returning CFG_Sites.IdSite into st_cfg_sites.IdSite;
  elsif st_cfg_sites.Action = 1 then
    update CFG_Sites
       set SiteAlias = st_cfg_sites.SiteAlias,
           SiteDescription = st_cfg_sites.SiteDescription,
           IsActive = coalesce(st_cfg_sites.IsActive, IsActive),
           IsSubscriber = coalesce(st_cfg_sites.IsSubscriber, IsSubscriber)
     where IdSite = st_cfg_sites.IdSite;
    if not found then
      raise exception 'Не найдена запись "Комплекс" с кодом %', st_cfg_sites.IdSite using errcode = 'P0002';
    end if;
  else
    delete from CFG_Sites where IdSite = st_cfg_sites.IdSite;
  end if;
  return_value := 0;
end
$$;

-- Inserts (returning the new IdSiteComp), updates or deletes a component of a site with its parameter values.
create or replace function st_CFG_SiteComponents(
  inout IdSiteComp integer,
  IdSite integer default null,
  IdComponent integer default null,
  SiteCompName varchar default null,
  Action integer default 0,
  out return_value integer)
language plpgsql as $$
#variable_conflict use_column
begin
  perform qv_require_permission('st_CFG_SiteComponents', 'изменять компоненты комплексов');
  perform qv_check_action(st_cfg_sitecomponents.Action);
  if st_cfg_sitecomponents.Action = 0 then
    insert into CFG_SiteComponents (IdSite, IdComponent, SiteCompName)
    values (st_cfg_sitecomponents.IdSite,
            st_cfg_sitecomponents.IdComponent,
            st_cfg_sitecomponents.SiteCompName)
    returning CFG_SiteComponents.IdSiteComp into st_cfg_sitecomponents.IdSiteComp;
  elsif st_cfg_sitecomponents.Action = 1 then
    update CFG_SiteComponents
       set IdSite = st_cfg_sitecomponents.IdSite,
           IdComponent = st_cfg_sitecomponents.IdComponent,
           SiteCompName = st_cfg_sitecomponents.SiteCompName
     where IdSiteComp = st_cfg_sitecomponents.IdSiteComp;
    if not found then
      raise exception 'Не найдена запись "Компонент комплекса" с кодом %', st_cfg_sitecomponents.IdSiteComp using errcode = 'P0002';
    end if;
  else
    delete from CFG_SiteComponents where IdSiteComp = st_cfg_sitecomponents.IdSiteComp;
  end if;
  return_value := 0;
end
$$;

-- Inserts (returning the new IdParamValue), updates or deletes a parameter value of a site component (IdUser Null or 0: for every user).
create or replace function st_CFG_ParamValues(
  inout IdParamValue integer,
  IdParameter integer default null,
  IdSiteComp integer default null,
  IdUser integer default null,
  ParamValue varchar default null,
  Action integer default 0,
  out return_value integer)
language plpgsql as $$
#variable_conflict use_column
begin
  perform qv_require_permission('st_CFG_ParamValues', 'изменять значения параметров конфигурации');
  perform qv_check_action(st_cfg_paramvalues.Action);
  if st_cfg_paramvalues.Action = 0 then
    insert into CFG_ParamValues (IdParameter, IdSiteComp, IdUser, ParamValue)
    values (st_cfg_paramvalues.IdParameter,
            st_cfg_paramvalues.IdSiteComp,
            qv_nullif_id(st_cfg_paramvalues.IdUser),
            st_cfg_paramvalues.ParamValue)
    returning CFG_ParamValues.IdParamValue into st_cfg_paramvalues.IdParamValue;
  elsif st_cfg_paramvalues.Action = 1 then
    update CFG_ParamValues
       set IdParameter = st_cfg_paramvalues.IdParameter,
           IdSiteComp = st_cfg_paramvalues.IdSiteComp,
           IdUser = qv_nullif_id(st_cfg_paramvalues.IdUser),
           ParamValue = st_cfg_paramvalues.ParamValue
     where IdParamValue = st_cfg_paramvalues.IdParamValue;
    if not found then
      raise exception 'Не найдена запись "Значение параметра" с кодом %', st_cfg_paramvalues.IdParamValue using errcode = 'P0002';
    end if;
  else
    delete from CFG_ParamValues where IdParamValue = st_cfg_paramvalues.IdParamValue;
  end if;
  return_value := 0;
end
$$;

-- Inserts (returning the new IdQueue), updates or deletes a generator service with its steps and schedules.
create or replace function st_CFG_ServiceQueue(
  inout IdQueue integer,
  QueueName varchar default null,
  QueueDesc varchar default null,
  Action integer default 0,
  out return_value integer)
language plpgsql as $$
#variable_conflict use_column
begin
  perform qv_require_permission('st_CFG_ServiceQueue', 'изменять службы генерации');
  perform qv_check_action(st_cfg_servicequeue.Action);
  if st_cfg_servicequeue.Action = 0 then
    insert into CFG_ServiceQueue (QueueName, QueueDesc)
    values (st_cfg_servicequeue.QueueName,
            st_cfg_servicequeue.QueueDesc)
    returning CFG_ServiceQueue.IdQueue into st_cfg_servicequeue.IdQueue;
  elsif st_cfg_servicequeue.Action = 1 then
    update CFG_ServiceQueue
       set QueueName = st_cfg_servicequeue.QueueName,
           QueueDesc = st_cfg_servicequeue.QueueDesc
     where IdQueue = st_cfg_servicequeue.IdQueue;
    if not found then
      raise exception 'Не найдена запись "Служба" с кодом %', st_cfg_servicequeue.IdQueue using errcode = 'P0002';
    end if;
  else
    delete from CFG_ServiceQueue where IdQueue = st_cfg_servicequeue.IdQueue;
  end if;
  return_value := 0;
end
$$;

-- Inserts (returning the new IdSchedule), updates or deletes a run time of a service.
create or replace function st_CFG_QueueSchedules(
  inout IdSchedule integer,
  IdQueue integer default null,
  ScheduleName varchar default null,
  Schedule timestamp default null,
  enabled integer default null,
  Action integer default 0,
  out return_value integer)
language plpgsql as $$
#variable_conflict use_column
begin
  perform qv_require_permission('st_CFG_QueueSchedules', 'изменять расписания служб генерации');
  perform qv_check_action(st_cfg_queueschedules.Action);
  if st_cfg_queueschedules.Action = 0 then
    insert into CFG_QueueSchedules (IdQueue, ScheduleName, Schedule, Enabled)
    values (st_cfg_queueschedules.IdQueue,
            st_cfg_queueschedules.ScheduleName,
            st_cfg_queueschedules.Schedule,
            coalesce(st_cfg_queueschedules.enabled, 1))
    returning CFG_QueueSchedules.IdSchedule into st_cfg_queueschedules.IdSchedule;
  elsif st_cfg_queueschedules.Action = 1 then
    update CFG_QueueSchedules
       set IdQueue = st_cfg_queueschedules.IdQueue,
           ScheduleName = st_cfg_queueschedules.ScheduleName,
           Schedule = st_cfg_queueschedules.Schedule,
           Enabled = coalesce(st_cfg_queueschedules.enabled, Enabled)
     where IdSchedule = st_cfg_queueschedules.IdSchedule;
    if not found then
      raise exception 'Не найдена запись "Расписание" с кодом %', st_cfg_queueschedules.IdSchedule using errcode = 'P0002';
    end if;
  else
    delete from CFG_QueueSchedules where IdSchedule = st_cfg_queueschedules.IdSchedule;
  end if;
  return_value := 0;
end
$$;

-- Inserts (returning the new IdStep), updates or deletes a step (a site component at a position) of a service.
create or replace function st_CFG_QueueSteps(
  inout IdStep integer,
  IdQueue integer default null,
  IdSiteComp integer default null,
  Ordinal integer default null,
  Action integer default 0,
  out return_value integer)
language plpgsql as $$
#variable_conflict use_column
begin
  perform qv_require_permission('st_CFG_QueueSteps', 'изменять шаги служб генерации');
  perform qv_check_action(st_cfg_queuesteps.Action);
  if st_cfg_queuesteps.Action = 0 then
    insert into CFG_QueueSteps (IdQueue, IdSiteComp, Ordinal)
    values (st_cfg_queuesteps.IdQueue,
            st_cfg_queuesteps.IdSiteComp,
            coalesce(st_cfg_queuesteps.Ordinal, 0))
    returning CFG_QueueSteps.IdStep into st_cfg_queuesteps.IdStep;
  elsif st_cfg_queuesteps.Action = 1 then
    update CFG_QueueSteps
       set IdQueue = st_cfg_queuesteps.IdQueue,
           IdSiteComp = st_cfg_queuesteps.IdSiteComp,
           Ordinal = coalesce(st_cfg_queuesteps.Ordinal, Ordinal)
     where IdStep = st_cfg_queuesteps.IdStep;
    if not found then
      raise exception 'Не найдена запись "Шаг службы" с кодом %', st_cfg_queuesteps.IdStep using errcode = 'P0002';
    end if;
  else
    delete from CFG_QueueSteps where IdStep = st_cfg_queuesteps.IdStep;
  end if;
  return_value := 0;
end
$$;

-- Inserts (returning the new IdContainer), updates or deletes a container of the page generator;
-- an update or a delete of a container that another login holds checked out is refused.
create or replace function sp_PG_Containers(
  inout IdContainer integer,
  ContainerName varchar default null,
  ContainerDesc varchar default null,
  ContainerAlias varchar default null,
  Presentation text default null,
  Action integer default 0,
  out return_value integer)
language plpgsql as $$
#variable_conflict use_column
begin
  perform qv_require_permission('sp_PG_Containers', 'изменять контейнеры страниц');
  perform qv_check_action(sp_pg_containers.Action);
  if sp_pg_containers.Action <> 0 then
    perform qv_checkout_refuse('C', sp_pg_containers.IdContainer);
  end if;
  if sp_pg_containers.Action = 0 then
    insert into PG_Containers (ContainerName, ContainerDesc, ContainerAlias, Presentation)
    values (sp_pg_containers.ContainerName,
            sp_pg_containers.ContainerDesc,
            sp_pg_containers.ContainerAlias,
            sp_pg_containers.Presentation)
    returning PG_Containers.IdContainer into sp_pg_containers.IdContainer;
  elsif sp_pg_containers.Action = 1 then
    update PG_Containers
       set ContainerName = sp_pg_containers.ContainerName,
           ContainerDesc = sp_pg_containers.ContainerDesc,
           ContainerAlias = sp_pg_containers.ContainerAlias,
           Presentation = sp_pg_containers.Presentation
     where IdContainer = sp_pg_containers.IdContainer;
    if not found then
      raise exception 'Не найдена запись "Контейнер" с кодом %', sp_pg_containers.IdContainer using errcode = 'P0002';
    end if;
  else
    delete from PG_Containers where IdContainer = sp_pg_containers.IdContainer;
  end if;
  return_value := 0;
end
$$;

-- Inserts (returning the new IdSlot), updates or deletes a slot (IdBaseMethod 0: no method); an
-- update or a delete of a slot that another login holds checked out is refused.
create or replace function sp_PG_Slots(
  inout IdSlot integer,
  IdBaseMethod integer default null,
  SlotName varchar default null,
  SlotDesc varchar default null,
  SlotAlias varchar default null,
  Presentation text default null,
  Action integer default 0,
  out return_value integer)
language plpgsql as $$
#variable_conflict use_column
begin
  perform qv_require_permission('sp_PG_Slots', 'изменять слоты страниц');
  perform qv_check_action(sp_pg_slots.Action);
  if sp_pg_slots.Action <> 0 then
    perform qv_checkout_refuse('S', sp_pg_slots.IdSlot);
  end if;
  if sp_pg_slots.Action = 0 then
    insert into PG_Slots (IdBaseMethod, SlotName, SlotDesc, SlotAlias, Presentation)
    values (qv_nullif_id(sp_pg_slots.IdBaseMethod),
            sp_pg_slots.SlotName,
            sp_pg_slots.SlotDesc,
            sp_pg_slots.SlotAlias,
            sp_pg_slots.Presentation)
    returning PG_Slots.IdSlot into sp_pg_slots.IdSlot;
  elsif sp_pg_slots.Action = 1 then
    update PG_Slots
       set IdBaseMethod = qv_nullif_id(sp_pg_slots.IdBaseMethod),
           SlotName = sp_pg_slots.SlotName,
           SlotDesc = sp_pg_slots.SlotDesc,
           SlotAlias = sp_pg_slots.SlotAlias,
           Presentation = sp_pg_slots.Presentation
     where IdSlot = sp_pg_slots.IdSlot;
    if not found then
      raise exception 'Не найдена запись "Слот" с кодом %', sp_pg_slots.IdSlot using errcode = 'P0002';
    end if;
  else
    delete from PG_Slots where IdSlot = sp_pg_slots.IdSlot;
  end if;
  return_value := 0;
end
$$;

-- Inserts (returning the new IdTemplate), updates or deletes a page template; an update or
-- a delete of a template that another login holds checked out is refused.
create or replace function sp_PG_PagesTemplates(
  inout IdTemplate integer,
  IdContainer integer default null,
  TemplateName varchar default null,
  TemplateDesc varchar default null,
  TemplateAlias varchar default null,
  TemplateExtAlias varchar default null,
  FilePrefix varchar default null,
  FileName varchar default null,
  Priority integer default null,
  Enabled boolean default null,
  Action integer default 0,
  out return_value integer)
language plpgsql as $$
#variable_conflict use_column
begin
  perform qv_require_permission('sp_PG_PagesTemplates', 'изменять шаблоны страниц');
  perform qv_check_action(sp_pg_pagestemplates.Action);
  if sp_pg_pagestemplates.Action <> 0 then
    perform qv_checkout_refuse('P', sp_pg_pagestemplates.IdTemplate);
  end if;
  if sp_pg_pagestemplates.Action = 0 then
    insert into PG_PagesTemplates (IdContainer, TemplateName, TemplateDesc, TemplateAlias, TemplateExtAlias, FilePrefix, FileName, Priority, Enabled)
    values (qv_nullif_id(sp_pg_pagestemplates.IdContainer),
            sp_pg_pagestemplates.TemplateName,
            sp_pg_pagestemplates.TemplateDesc,
            sp_pg_pagestemplates.TemplateAlias,
            sp_pg_pagestemplates.TemplateExtAlias,
            sp_pg_pagestemplates.FilePrefix,
            sp_pg_pagestemplates.FileName,
            sp_pg_pagestemplates.Priority,
            coalesce(sp_pg_pagestemplates.Enabled, false))
    returning PG_PagesTemplates.IdTemplate into sp_pg_pagestemplates.IdTemplate;
  elsif sp_pg_pagestemplates.Action = 1 then
    update PG_PagesTemplates
       set IdContainer = qv_nullif_id(sp_pg_pagestemplates.IdContainer),
           TemplateName = sp_pg_pagestemplates.TemplateName,
           TemplateDesc = sp_pg_pagestemplates.TemplateDesc,
           TemplateAlias = sp_pg_pagestemplates.TemplateAlias,
           TemplateExtAlias = sp_pg_pagestemplates.TemplateExtAlias,
           FilePrefix = sp_pg_pagestemplates.FilePrefix,
           FileName = sp_pg_pagestemplates.FileName,
           Priority = sp_pg_pagestemplates.Priority,
           Enabled = coalesce(sp_pg_pagestemplates.Enabled, Enabled)
     where IdTemplate = sp_pg_pagestemplates.IdTemplate;
    if not found then
      raise exception 'Не найдена запись "Шаблон страницы" с кодом %', sp_pg_pagestemplates.IdTemplate using errcode = 'P0002';
    end if;
  else
    delete from PG_PagesTemplates where IdTemplate = sp_pg_pagestemplates.IdTemplate;
  end if;
  return_value := 0;
end
$$;

-- Inserts (returning the new IdRefTemplate), updates or deletes a binding of a slot to a slot of another page template.
create or replace function sp_PG_RefTemplates(
  inout IdRefTemplate integer,
  IdSlot integer default null,
  IdTemplateDST integer default null,
  IdSlotDST integer default null,
  Action integer default 0,
  out return_value integer)
language plpgsql as $$
#variable_conflict use_column
begin
  perform qv_require_permission('sp_PG_RefTemplates', 'изменять ссылки между шаблонами страниц');
  perform qv_check_action(sp_pg_reftemplates.Action);
  -- A binding belongs to its slot: the slot it leaves and the slot it is given.
  if sp_pg_reftemplates.Action <> 0 then
    perform qv_checkout_refuse('S', (select r.IdSlot from PG_RefTemplates r
                                     where r.IdRefTemplate = sp_pg_reftemplates.IdRefTemplate));
  end if;
  if sp_pg_reftemplates.Action <> 2 then
    perform qv_checkout_refuse('S', sp_pg_reftemplates.IdSlot);
  end if;
  if sp_pg_reftemplates.Action = 0 then
    insert into PG_RefTemplates (IdSlot, IdTemplateDST, IdSlotDST)
    values (sp_pg_reftemplates.IdSlot,
            sp_pg_reftemplates.IdTemplateDST,
            sp_pg_reftemplates.IdSlotDST)
    returning PG_RefTemplates.IdRefTemplate into sp_pg_reftemplates.IdRefTemplate;
  elsif sp_pg_reftemplates.Action = 1 then
    update PG_RefTemplates
       set IdSlot = sp_pg_reftemplates.IdSlot,
           IdTemplateDST = sp_pg_reftemplates.IdTemplateDST,
           IdSlotDST = sp_pg_reftemplates.IdSlotDST
     where IdRefTemplate = sp_pg_reftemplates.IdRefTemplate;
    if not found then
      raise exception 'Не найдена запись "Привязка слота" с кодом %', sp_pg_reftemplates.IdRefTemplate using errcode = 'P0002';
    end if;
  else
    delete from PG_RefTemplates where IdRefTemplate = sp_pg_reftemplates.IdRefTemplate;
  end if;
  return_value := 0;
end
$$;

insert into qv_schema_version (version, description)
values (150, 'write procedures of simple tables')
on conflict (version) do nothing;
