-- The candidate columns of a base type's instance list (the list layout designer): the instance name,
-- then every base attribute in the type's order. FieldName is the attribute's alias without the leading
-- "<type alias>." (the column names of the list queries), DataType a type word of the attribute's kind,
-- Flags 1 for a picture attribute. A null, unknown or hidden type gives no rows.
create or replace function st_APP_GetListControlsFields(idBaseType integer default null)
returns table (FieldName varchar(100), DataType varchar(100), FieldCaption varchar(100), Flags integer)
language sql stable as $$
  with t as (
    select b.IdBaseType, b.BaseTypeAlias from MD_BaseTypes b
    where b.IdBaseType = st_app_getlistcontrolsfields.idBaseType
      and b.IdBaseType in (select qv_visible_base_types())
  )
  select x.FieldName, x.DataType, x.FieldCaption, x.Flags from (
    select 'InstanceName'::varchar(100) as FieldName, 'varchar'::varchar(100) as DataType,
           'Наименование'::varchar(100) as FieldCaption, 0 as Flags, -1 as Ordinal, 0 as IdBaseAttrib
    from t
    union all
    select (case when lower(left(a.BaseAttribAlias, length(t.BaseTypeAlias) + 1)) = lower(t.BaseTypeAlias) || '.'
                 then substr(a.BaseAttribAlias, length(t.BaseTypeAlias) + 2)
                 else a.BaseAttribAlias end)::varchar(100),
           (case a.DataKind when 0 then 'decimal' when 1 then 'datetime' when 2 then 'bit' when 3 then 'image'
                            when 4 then 'int' when 5 then 'text' else 'varchar' end)::varchar(100),
           a.BaseAttribName::varchar(100),
           case when exists (select 1 from MD_BaseAttribProps p
                             where p.IdBaseAttrib = a.IdBaseAttrib and lower(p.PropertyAlias) = 'graphic'
                               and lower(coalesce(p.PropertyValue, '')) in ('true', '1')) then 1 else 0 end,
           a.Ordinal, a.IdBaseAttrib
    from t join MD_BaseAttribs a on a.IdBaseType = t.IdBaseType
  ) x
  order by x.Ordinal, x.IdBaseAttrib
$$;
