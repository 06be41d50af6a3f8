-- Views of the application tables: menu, icons, users and rights, configuration, services, logs,
-- page-generator items, dictionaries and reports.

-- The main menu as the current user may see it (administrators: every entry; other users: the entries
-- allowed to one of their roles). IdMenuParent is 0 at the top level; HasChildren is 1 when the entry has
-- sub-entries that the user sees.
create or replace view vw_APP_MenuEntry as
select m.IdMenuEntry, coalesce(m.IdMenuParent, 0) as IdMenuParent, m.MenuEntryName, m.ClassFormName,
       m.ClassFormParam, m.IconIndex, m.BTforBrowse, m.Ordinal,
       case when exists (select 1 from APP_MenuEntry c
                         where c.IdMenuParent = m.IdMenuEntry and qv_menu_entry_visible(c.IdMenuEntry))
            then 1 else 0 end as HasChildren,
       m.hide_icon, m.auto_start, m.ShortCut, m.ExtFilter
from APP_MenuEntry m
where qv_menu_entry_visible(m.IdMenuEntry);

create or replace view vw_APP_MenuParams as
select IdMenuParam, ParamName, ParamValue
from APP_MenuParams;

create or replace view vw_APP_Icons as
select IdIcon, IconValue, IdGroup
from APP_Icons;

create or replace view vw_APP_IconGroups as
select IdGroup, coalesce(IdParent, 0) as IdParent, GroupName
from APP_IconGroups;

create or replace view vw_App_SyntaxTags as
select IdTag, ClassName, TagName, TagText, TagHint
from APP_SyntaxTags;

-- Users and rights ---------------------------------------------------------------------------------

create or replace view vw_USR_Roles as
select IdRole, RoleName
from USR_Roles;

create or replace view vw_USR_AllowedMenuEntries as
select a.IdRole, r.RoleName, a.IdMenuEntry
from USR_AllowedMenuEntries a
join USR_Roles r on r.IdRole = a.IdRole;

-- Configuration ------------------------------------------------------------------------------------

-- The value of every component parameter that applies to the current user: the value given for the user
-- on a site component, else the value given for every user, else the parameter's default. Where several
-- site components give a value, the first one (lowest id) wins.
create or replace view vw_CFG_Parameters as
select p.IdParameter, c.IdComponent, c.ComponentAlias, p.ParamName,
       coalesce(
         (select v.ParamValue from CFG_ParamValues v
          where v.IdParameter = p.IdParameter and v.IdUser = qv_current_user_id()
          order by v.IdSiteComp, v.IdParamValue limit 1),
         (select v.ParamValue from CFG_ParamValues v
          where v.IdParameter = p.IdParameter and v.IdUser is null
          order by v.IdSiteComp, v.IdParamValue limit 1),
         p.DefaultValue)::varchar(7000) as ParamValue
from CFG_Parameters p
join CFG_SystemComponents c on c.IdComponent = p.IdComponent;

create or replace view vw_CFG_Sites as
select IdSite, SiteAlias, SiteDescription, IsActive, IsSubscriber
from CFG_Sites;

create or replace view vw_CFG_SiteComponents as
select IdSiteComp, IdSite, IdComponent, SiteCompName
from CFG_SiteComponents;

create or replace view vw_CFG_ServiceQueue as
select IdQueue, QueueName, QueueDesc
from CFG_ServiceQueue;

create or replace view vw_CFG_QueueSchedules as
select IdSchedule, IdQueue, ScheduleName, Schedule, Enabled
from CFG_QueueSchedules;

create or replace view vw_CFG_QueueSteps as
select IdStep, IdQueue, IdSiteComp, Ordinal
from CFG_QueueSteps;

create or replace view vw_CFG_ScheduleInstances as
select s.IdSchedule, s.IdInstance, s.GeneratorStatus
from CFG_ScheduleInstances s
where s.IdInstance in (select i.IdInstance from MD_Instances i where i.IdBaseType in (select qv_visible_base_types()));

create or replace view vw_CFG_PublisherPages as
select IdTemplate, IdSite
from CFG_PublisherPages;

-- Logs and generator statistics ---------------------------------------------------------------------

-- Events about an instance show to those who may see the instance; events about no instance (which may
-- still name other objects) to the login that caused them and to the administrators.
create or replace view vw_APP_LOG_Logs as
select l.IdLog as TempUniqKey, l.CDate, l.UserName, l.EventType, l.EventText, l.IdInstance
from APP_LOG_Logs l
where (l.IdInstance is null and (l.UserName = session_user or qv_is_admin()))
   or l.IdInstance in (select i.IdInstance from MD_Instances i where i.IdBaseType in (select qv_visible_base_types()));

create or replace view vw_SRV_MessageLog as
select IdMessage, CDate, MessageString, ErrorCode, IdQueue
from SRV_MessageLog;

-- Number of instances in each state, the state given by its name.
create or replace view vw_SRV_AggrInstanceStatus as
select s.StatusName::varchar(50) as InstanceStatus, s.InstanceStatus as GeneratorStatus, count(i.IdInstance)::integer as Quantity
from APP_InstanceStatus s
left join MD_Instances i on i.GeneratorStatus = s.InstanceStatus
group by s.InstanceStatus, s.StatusName;

-- Generated dynamic pages and static files in each state.
create or replace view vw_SRV_AggrPageStatus as
select s.StatusName::varchar(50) as InstanceStatus,
       count(p.IdPageInstance) filter (where p.Type = 1)::integer as PageQTY,
       count(p.IdPageInstance) filter (where p.Type = 0)::integer as StaticFileQTY,
       s.InstanceStatus as GeneratorStatus
from APP_InstanceStatus s
join PG_PageInstances p on p.GeneratorStatus = s.InstanceStatus
group by s.InstanceStatus, s.StatusName;

-- Replication of generated output per site: uploaded, to delete, to upload.
create or replace view vw_SRV_AggrSiteFiles as
select s.SiteAlias,
       count(f.IdPageInstance) filter (where f.FileState = 0)::integer as Quantity,
       count(f.IdPageInstance) filter (where f.FileState = 2)::integer as DeleteQTY,
       count(f.IdPageInstance) filter (where f.FileState = 1)::integer as ReplicateQTY
from CFG_Sites s
left join PG_SiteFiles f on f.IdSite = s.IdSite
group by s.IdSite, s.SiteAlias;

create or replace view vw_PG_FileStatus as
select IdPageInstance as IdItem, IdTemplate as IdBase, URL, Priority, Type, GeneratorStatus
from PG_PageInstances;

-- Page-generator items -------------------------------------------------------------------------------

create or replace view vw_APP_PG_Containers as
select IdContainer, ContainerName, ContainerDesc, ContainerAlias, Presentation
from PG_Containers;

create or replace view vw_APP_PG_ContainerRelations as
select IdContainer, IdContainerChild, Ordinal
from PG_ContainerRelations;

-- IdBaseMethod is 0 for a slot without a method.
create or replace view vw_APP_PG_Slots as
select IdSlot, coalesce(IdBaseMethod, 0) as IdBaseMethod, SlotName, SlotDesc, SlotAlias, Presentation
from PG_Slots;

create or replace view vw_APP_PG_ContainersSlots as
select IdContainer, IdSlot, Ordinal
from PG_ContainersSlots;

create or replace view vw_APP_PG_PagesTemplates as
select IdTemplate, IdContainer, TemplateName, TemplateDesc, TemplateAlias, TemplateExtAlias, FilePrefix,
       FileName, Priority, Enabled
from PG_PagesTemplates;

create or replace view vw_APP_PG_PageTemplateParams as
select IdTemplate, IdBaseMethod
from PG_PageTemplateParams;

create or replace view vw_APP_PG_RefTemplates as
select IdRefTemplate, IdSlot, IdTemplateDST, IdSlotDST
from PG_RefTemplates;

-- Dictionaries and reports -------------------------------------------------------------------------

create or replace view vw_APP_DictSetup as
select IdDict, DictName, KeyField, SelectSQL, InsertSQL, UpdateSQL, DeleteSQL
from APP_DictSetup;

create or replace view vw_APP_DictFields as
select IdField, IdDict, FieldName, DisplayLabel, DisplayWidth, MustNotNull, CanModify, OrdIndex,
       RefTable, RefKeyField, RefDisplayField
from APP_DictFields;

-- The report tree; IdParent is 0 at the top level.
create or replace view vw_APP_Reports as
select IdReport, coalesce(IdParent, 0) as IdParent, ReportName, ReportEngine, Ordinal, ReportFile,
       ReportTemplate, ReportSettings
from APP_Reports;

create or replace view vw_main_reports as
select IdReport as id_report, Confirm as confirm
from APP_Reports;

create or replace view vw_APP_ReportParams as
select id_report, ParamName, ParamDisplay, DefValue, prompt, save_value, formula_str, name_formula
from APP_ReportParams;

insert into qv_schema_version (version, description)
values (120, 'views of menu, icons, rights, configuration, logs, page items, dictionaries, reports')
on conflict (version) do nothing;
