-- Source file names of binary values, for writing the values back to files: only values that hold data,
-- of instances the user may see; a value without a stored name gets "<IdInstance>_<BaseAttribAlias>.dat".
create or replace view vw_MD_InFile as
select s.IdBaseAttrib, s.IdInstance,
       coalesce(nullif(s.FileName, ''), s.IdInstance::text || '_' || a.BaseAttribAlias || '.dat')::varchar(8000) as FileName
from MD_DStoreBlob s
join MD_BaseAttribs a on a.IdBaseAttrib = s.IdBaseAttrib
where s.AttribValue is not null and octet_length(s.AttribValue) > 0
  and s.IdInstance in (select i.IdInstance from MD_Instances i where i.IdBaseType in (select qv_visible_base_types()));

insert into qv_schema_version (version, description)
values (720, 'source file names of binary values that hold data')
on conflict (version) do nothing;
