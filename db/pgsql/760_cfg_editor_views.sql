-- What the configuration editor reads: the system's components, their parameters, the values of the
-- parameters on the site components and the users a value may be given for. Logins read no tables, so
-- each list is a view (the sites and site components have theirs already).

create or replace view vw_CFG_SystemComponents as
select IdComponent, ComponentName, ComponentDesc, ComponentAlias, ApplicationName, IsService, IsActive
from CFG_SystemComponents;

-- The parameters as they are stored (vw_CFG_Parameters gives the values that apply to the current user).
create or replace view vw_CFG_ComponentParams as
select IdParameter, IdComponent, ParamName, DefaultValue
from CFG_Parameters;

-- A value given for one user is shown to that user and to those who may change the values; a value
-- for every user is shown to all.
create or replace view vw_CFG_ParamValues as
select IdParamValue, IdParameter, IdSiteComp, IdUser, ParamValue
from CFG_ParamValues
where IdUser is null
   or IdUser = qv_current_user_id()
   or qv_has_permission('st_CFG_ParamValues');

create or replace view vw_USR_Users as
select IdUser, UserName
from USR_Users;

insert into qv_schema_version (version, description)
values (760, 'configuration editor: components, parameters, values and users to read')
on conflict (version) do nothing;
