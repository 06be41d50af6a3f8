-- Base types as XML documents: the serialiser that writes the document of a stored base type and the
-- procedure that stores a document (or a base-type action document) into the metadata tables.
--
-- The document: a root element holding one BaseType element with the general data and the lists
-- BaseAttribs, DerivedAttribs and BaseMethods. Values are child elements; names, aliases, descriptions
-- and SQL texts are CDATA sections (escaped text where a value cannot be one), numbers and flags are
-- element text.

-- An element holding the text as one CDATA section, or as escaped text when the text contains "]]>"
-- (which a CDATA section cannot hold). A Null text gives an empty element.
create or replace function qv_xml_cdata_element(element_name text, value text)
returns xml
language plpgsql immutable as $$
begin
  if value is null or value = '' then
    return format('<%s/>', element_name)::xml;
  end if;
  if position(']]>' in value) > 0 then
    return format('<%s>%s</%s>', element_name,
                  replace(replace(replace(value, '&', '&amp;'), '<', '&lt;'), '>', '&gt;'), element_name)::xml;
  end if;
  return format('<%s><![CDATA[%s]]></%s>', element_name, value, element_name)::xml;
end
$$;

-- The integer of a document value: Null for a missing value, 0 for an empty or non-numeric one.
create or replace function qv_xml_int(value text)
returns integer
language sql immutable as $$
  select case when value is null then null
              when trim(value) ~ '^[+-]?[0-9]{1,9}$' then trim(value)::integer
              else 0 end
$$;

-- The document of a stored base type; Null when there is none with that id.
create or replace function qv_basetype_document(id_type integer)
returns xml
language sql stable as $$
  select xmlelement(name "BaseTypes", xmlelement(name "BaseType",
    xmlelement(name "IdBaseType", t.IdBaseType::text),
    xmlelement(name "IdBaseTypeGroup", coalesce(t.IdBaseTypeGroup, 0)::text),
    qv_xml_cdata_element('BaseTypeName', t.BaseTypeName),
    qv_xml_cdata_element('BaseTypeAlias', t.BaseTypeAlias),
    qv_xml_cdata_element('BaseTypeDescript', t.BaseTypeDescript),
    xmlelement(name "BaseAttribs", (
      select xmlagg(xmlelement(name "BaseAttrib",
               xmlelement(name "IdBaseAttrib", a.IdBaseAttrib::text),
               xmlelement(name "IdBaseAttribType", a.IdBaseAttribType::text),
               qv_xml_cdata_element('BaseAttribName', a.BaseAttribName),
               qv_xml_cdata_element('BaseAttribAlias', a.BaseAttribAlias),
               qv_xml_cdata_element('BaseAttribDescript', a.BaseAttribDescript),
               xmlelement(name "AllowNull", case when a.AllowNull then '1' else '0' end),
               -- Dates, binary data, texts and strings as CDATA; decimals, booleans and integers as text.
               case when a.DefaultAttribValue is null or a.DefaultAttribValue = '' then null
                    when a.DataKind in (1, 3, 5, 6) then qv_xml_cdata_element('DefaultAttribValue', a.DefaultAttribValue)
                    else xmlelement(name "DefaultAttribValue", a.DefaultAttribValue) end,
               xmlelement(name "BaseAttribProps", (
                 select xmlagg(xmlelement(name "BaseAttribProp",
                          xmlelement(name "IdProperty", p.IdProperty::text),
                          qv_xml_cdata_element('PropertyAlias', p.PropertyAlias),
                          qv_xml_cdata_element('PropertyValue', p.PropertyValue)) order by p.IdProperty)
                 from MD_BaseAttribProps p where p.IdBaseAttrib = a.IdBaseAttrib)),
               xmlelement(name "DataType", d.DataType)) order by a.Ordinal, a.IdBaseAttrib)
      from MD_BaseAttribs a
      join MD_BaseAttribTypes bt on bt.IdBaseAttribType = a.IdBaseAttribType
      join MD_Domains d on d.IdDomain = bt.IdDomain
      where a.IdBaseType = t.IdBaseType)),
    xmlelement(name "DerivedAttribs", (
      select xmlagg(xmlelement(name "DerivedAttrib",
               xmlelement(name "IdDerivedAttrib", r.IdDerivedAttrib::text),
               xmlelement(name "IdBaseTypeDerived", r.IdBaseTypeDerived::text),
               xmlelement(name "IdRelationType", r.IdRelationType::text),
               qv_xml_cdata_element('DerivedAttribName', r.DerivedAttribName),
               qv_xml_cdata_element('DerivedAttribAlias', r.DerivedAttribAlias),
               qv_xml_cdata_element('DerivedAttribDescript', r.DerivedAttribDescript),
               xmlelement(name "IdBaseMethod", r.IdBaseMethod::text),
               xmlelement(name "DerivedAttribProps", (
                 select xmlagg(xmlelement(name "DerivedAttribProp",
                          xmlelement(name "IdProperty", p.IdProperty::text),
                          qv_xml_cdata_element('PropertyAlias', p.PropertyAlias),
                          qv_xml_cdata_element('PropertyValue', p.PropertyValue)) order by p.IdProperty)
                 from MD_DerivedAttribProps p where p.IdDerivedAttrib = r.IdDerivedAttrib)),
               qv_xml_cdata_element('BaseTypeDerivedAlias', dt.BaseTypeAlias)) order by r.Ordinal, r.IdDerivedAttrib)
      from MD_DerivedAttribs r
      join MD_BaseTypes dt on dt.IdBaseType = r.IdBaseTypeDerived
      where r.IdBaseType = t.IdBaseType)),
    xmlelement(name "BaseMethods", (
      select xmlagg(xmlelement(name "BaseMethod",
               xmlelement(name "IdBaseMethod", m.IdBaseMethod::text),
               qv_xml_cdata_element('BaseMethodName', m.BaseMethodName),
               qv_xml_cdata_element('BaseMethodAlias', m.BaseMethodAlias),
               qv_xml_cdata_element('BaseMethodDescript', m.BaseMethodDescript),
               qv_xml_cdata_element('ParsedValue', m.ParsedValue),
               xmlelement(name "IsParamSet", case when m.IsParamSet then '1' else '0' end),
               (select xmlelement(name "BaseMethodParams",
                         xmlagg(qv_xml_cdata_element('IdBaseMethodParam', mp.IdBaseMethodParam::text) order by mp.Ordinal))
                from MD_BaseMethodParams mp where mp.IdBaseMethod = m.IdBaseMethod
                having count(*) > 0)) order by m.Ordinal, m.IdBaseMethod)
      from MD_BaseMethods m
      where m.IdBaseType = t.IdBaseType))))
  from MD_BaseTypes t
  where t.IdBaseType = id_type
$$;

-- Writes the document of a base type as one row (column t) into the session's temporary table named by
-- TableName ("#name"); IdBaseType 0 gives the document of a new base type (a root with an empty
-- BaseType). Only a temporary table of the calling session is ever written. return_value: 0 when the
-- row was written, 1 when no base type has that id (nothing is written then).
create or replace function sp_MD_GetBaseTypeInfo_XML(IdBaseType integer, TableName varchar,
                                                      out return_value integer)
language plpgsql as $$
#variable_conflict use_variable
declare
  doc xml;
begin
  if TableName is null or TableName !~ '^#[A-Za-z0-9_#@$]+$' then
    raise exception 'Недопустимое имя временной таблицы: %', coalesce(TableName, 'NULL') using errcode = '42602';
  end if;
  if to_regclass(format('pg_temp.%I', TableName)) is null then
    raise exception 'Временная таблица % не создана', TableName using errcode = '42P01';
  end if;
  if coalesce(IdBaseType, 0) = 0 then
    doc := xmlelement(name "BaseTypes", xmlelement(name "BaseType"));
  else
    doc := qv_basetype_document(IdBaseType);
  end if;
  if doc is null then
    return_value := 1;
    return;
  end if;
  execute format('insert into pg_temp.%I (t) values ($1)', TableName) using doc::text;
  return_value := 0;
end
$$;

-- ---------------------------------------------------------------------------------------------------
-- Storing a document.

-- The action of a document item: its action element when present, else 1 for a stored item (id above 0)
-- and 0 for a new one.
create or replace function qv_xml_item_action(action text, id integer)
returns integer
language plpgsql immutable as $$
declare
  a integer := qv_xml_int(action);
begin
  if a is null then
    return case when coalesce(id, 0) > 0 then 1 else 0 end;
  end if;
  perform qv_check_action(a);
  return a;
end
$$;

-- Raises the error of a required value that the document leaves empty.
create or replace function qv_xml_require(value text, what text)
returns text
language plpgsql immutable as $$
begin
  if coalesce(trim(value), '') = '' then
    raise exception 'Не задано значение "%" в описании базового типа', what using errcode = '23502';
  end if;
  return value;
end
$$;

-- Replaces the properties of a base attribute (for_derived false) or a related attribute (true) by
-- those of the properties element: items with action 2 and stored properties absent from the list are
-- deleted, the others updated or inserted.
create or replace function qv_basetype_store_props(props xml, id_attrib integer, for_derived boolean)
returns void
language plpgsql as $$
declare
  p record;
  kept integer[] := '{}';
  act integer;
begin
  for p in select * from xmltable('/*/*' passing props columns
             action text path 'BaseAttribPropAction', action2 text path 'DerivedAttribPropAction',
             id text path 'IdProperty', alias text path 'PropertyAlias', value text path 'PropertyValue') loop
    act := qv_xml_item_action(coalesce(p.action, p.action2), qv_xml_int(p.id));
    if act = 1 then
      kept := kept || qv_xml_int(p.id);
    end if;
  end loop;

  if for_derived then
    delete from MD_DerivedAttribProps where IdDerivedAttrib = id_attrib and IdProperty <> all (kept);
  else
    delete from MD_BaseAttribProps where IdBaseAttrib = id_attrib and IdProperty <> all (kept);
  end if;

  for p in select * from xmltable('/*/*' passing props columns
             action text path 'BaseAttribPropAction', action2 text path 'DerivedAttribPropAction',
             id text path 'IdProperty', alias text path 'PropertyAlias', value text path 'PropertyValue') loop
    act := qv_xml_item_action(coalesce(p.action, p.action2), qv_xml_int(p.id));
    if act = 2 then
      continue;
    end if;
    perform qv_xml_require(p.alias, 'PropertyAlias');
    if for_derived then
      if act = 1 then
        update MD_DerivedAttribProps set PropertyAlias = p.alias, PropertyValue = p.value
        where IdProperty = qv_xml_int(p.id) and IdDerivedAttrib = id_attrib;
      end if;
      if act = 0 or not found then
        insert into MD_DerivedAttribProps (IdDerivedAttrib, PropertyAlias, PropertyValue)
        values (id_attrib, p.alias, p.value)
        on conflict (IdDerivedAttrib, PropertyAlias) do update set PropertyValue = excluded.PropertyValue;
      end if;
    else
      if act = 1 then
        update MD_BaseAttribProps set PropertyAlias = p.alias, PropertyValue = p.value
        where IdProperty = qv_xml_int(p.id) and IdBaseAttrib = id_attrib;
      end if;
      if act = 0 or not found then
        insert into MD_BaseAttribProps (IdBaseAttrib, PropertyAlias, PropertyValue)
        values (id_attrib, p.alias, p.value)
        on conflict (IdBaseAttrib, PropertyAlias) do update set PropertyValue = excluded.PropertyValue;
      end if;
    end if;
  end loop;
end
$$;

-- Stores the BaseAttribs list of a document for the base type: the list is the type's whole list.
create or replace function qv_basetype_store_attribs(list xml, id_type integer)
returns void
language plpgsql as $$
declare
  a record;
  act integer;
  id_attrib integer;
  id_attribtype integer;
  kept integer[] := '{}';
begin
  for a in select * from xmltable('/*/*' passing list columns
             action text path 'BaseAttribAction', id text path 'IdBaseAttrib') loop
    if qv_xml_item_action(a.action, qv_xml_int(a.id)) = 1 then
      kept := kept || qv_xml_int(a.id);
    end if;
  end loop;
  delete from MD_BaseAttribs where IdBaseType = id_type and IdBaseAttrib <> all (kept);

  for a in select * from xmltable('/*/*' passing list columns
             n for ordinality,
             action text path 'BaseAttribAction', id text path 'IdBaseAttrib',
             id_attribtype text path 'IdBaseAttribType', name text path 'BaseAttribName',
             alias text path 'BaseAttribAlias', descript text path 'BaseAttribDescript',
             allow_null text path 'AllowNull', default_value text path 'DefaultAttribValue',
             props xml path 'BaseAttribProps') loop
    act := qv_xml_item_action(a.action, qv_xml_int(a.id));
    if act = 2 then
      continue;
    end if;
    perform qv_xml_require(a.name, 'BaseAttribName');
    perform qv_xml_require(a.alias, 'BaseAttribAlias');
    id_attribtype := qv_xml_int(a.id_attribtype);
    if not exists (select 1 from MD_BaseAttribTypes where IdBaseAttribType = id_attribtype) then
      raise exception 'Тип атрибута с кодом % не найден (атрибут "%")', coalesce(id_attribtype, 0), a.alias
        using errcode = '23503';
    end if;
    id_attrib := case when act = 1 then qv_xml_int(a.id) end;
    if exists (select 1 from MD_BaseAttribs where lower(BaseAttribAlias) = lower(a.alias)
               and IdBaseAttrib is distinct from id_attrib) then
      raise exception 'Атрибут с псевдонимом "%" уже существует', a.alias using errcode = '23505';
    end if;
    if act = 1 then
      update MD_BaseAttribs
         set IdBaseAttribType = id_attribtype, BaseAttribName = a.name, BaseAttribAlias = a.alias,
             BaseAttribDescript = a.descript, AllowNull = coalesce(qv_xml_int(a.allow_null), 0) > 0,
             DefaultAttribValue = nullif(a.default_value, ''), Ordinal = a.n
       where IdBaseAttrib = id_attrib and IdBaseType = id_type;
      if not found then
        raise exception 'Атрибут с кодом % не найден у базового типа с кодом %', id_attrib, id_type
          using errcode = 'P0002';
      end if;
    else
      insert into MD_BaseAttribs (IdBaseType, IdBaseAttribType, DataKind, BaseAttribName, BaseAttribAlias,
                                  BaseAttribDescript, AllowNull, DefaultAttribValue, Ordinal)
      values (id_type, id_attribtype, (select DataKind from MD_BaseAttribTypes where IdBaseAttribType = id_attribtype),
              a.name, a.alias, a.descript, coalesce(qv_xml_int(a.allow_null), 0) > 0,
              nullif(a.default_value, ''), a.n)
      returning IdBaseAttrib into id_attrib;
    end if;
    if a.props is not null then
      perform qv_basetype_store_props(a.props, id_attrib, false);
    end if;
  end loop;
end
$$;

-- Stores the BaseMethods list of a document for the base type: the list is the type's whole list. A
-- method's parameters are the entries of its BaseMethodParams (none when it is absent), in order.
create or replace function qv_basetype_store_methods(list xml, id_type integer)
returns void
language plpgsql as $$
declare
  m record;
  act integer;
  id_method integer;
  kept integer[] := '{}';
begin
  for m in select * from xmltable('/*/*' passing list columns
             action text path 'BaseMethodAction', id text path 'IdBaseMethod') loop
    if qv_xml_item_action(m.action, qv_xml_int(m.id)) = 1 then
      kept := kept || qv_xml_int(m.id);
    end if;
  end loop;
  delete from MD_BaseMethods where IdBaseType = id_type and IdBaseMethod <> all (kept);

  for m in select * from xmltable('/*/*' passing list columns
             n for ordinality,
             action text path 'BaseMethodAction', id text path 'IdBaseMethod',
             name text path 'BaseMethodName', alias text path 'BaseMethodAlias',
             descript text path 'BaseMethodDescript', parsed_value text path 'ParsedValue',
             is_param_set text path 'IsParamSet', params xml path 'BaseMethodParams') loop
    act := qv_xml_item_action(m.action, qv_xml_int(m.id));
    if act = 2 then
      continue;
    end if;
    perform qv_xml_require(m.name, 'BaseMethodName');
    perform qv_xml_require(m.alias, 'BaseMethodAlias');
    id_method := case when act = 1 then qv_xml_int(m.id) end;
    if exists (select 1 from MD_BaseMethods where lower(BaseMethodAlias) = lower(m.alias)
               and IdBaseMethod is distinct from id_method) then
      raise exception 'Метод с псевдонимом "%" уже существует', m.alias using errcode = '23505';
    end if;
    if act = 1 then
      update MD_BaseMethods
         set BaseMethodName = m.name, BaseMethodAlias = m.alias, BaseMethodDescript = m.descript,
             ParsedValue = m.parsed_value, IsParamSet = coalesce(m.is_param_set, '') = '1', Ordinal = m.n
       where IdBaseMethod = id_method and IdBaseType = id_type;
      if not found then
        raise exception 'Метод с кодом % не найден у базового типа с кодом %', id_method, id_type
          using errcode = 'P0002';
      end if;
    else
      insert into MD_BaseMethods (IdBaseType, BaseMethodName, BaseMethodAlias, BaseMethodDescript, ParsedValue,
                                  IsParamSet, Ordinal)
      values (id_type, m.name, m.alias, m.descript, m.parsed_value, coalesce(m.is_param_set, '') = '1', m.n)
      returning IdBaseMethod into id_method;
    end if;

    -- Parameters: the methods named by the entries above 0, in order.
    delete from MD_BaseMethodParams where IdBaseMethod = id_method;
    if m.params is not null then
      insert into MD_BaseMethodParams (IdBaseMethod, Ordinal, IdBaseMethodParam)
      select id_method, row_number() over (order by e.n), e.id_param
      from (select n, qv_xml_int(v) as id_param
            from xmltable('/*/*' passing m.params columns n for ordinality, v text path '.')) e
      where e.id_param > 0;
    end if;
  end loop;
exception
  when foreign_key_violation then
    raise exception 'Метод-параметр не найден (метод "%")', m.alias using errcode = '23503';
end
$$;

-- Stores the DerivedAttribs list of a document for the base type: the list is the type's whole list.
create or replace function qv_basetype_store_derived(list xml, id_type integer)
returns void
language plpgsql as $$
declare
  r record;
  act integer;
  id_attrib integer;
  id_derived integer;
  id_relation integer;
  id_method integer;
  kept integer[] := '{}';
begin
  for r in select * from xmltable('/*/*' passing list columns
             action text path 'DerivedAttribAction', id text path 'IdDerivedAttrib') loop
    if qv_xml_item_action(r.action, qv_xml_int(r.id)) = 1 then
      kept := kept || qv_xml_int(r.id);
    end if;
  end loop;
  delete from MD_DerivedAttribs where IdBaseType = id_type and IdDerivedAttrib <> all (kept);

  for r in select * from xmltable('/*/*' passing list columns
             n for ordinality,
             action text path 'DerivedAttribAction', id text path 'IdDerivedAttrib',
             id_derived text path 'IdBaseTypeDerived', id_relation text path 'IdRelationType',
             name text path 'DerivedAttribName', alias text path 'DerivedAttribAlias',
             descript text path 'DerivedAttribDescript', id_method text path 'IdBaseMethod',
             props xml path 'DerivedAttribProps') loop
    act := qv_xml_item_action(r.action, qv_xml_int(r.id));
    if act = 2 then
      continue;
    end if;
    perform qv_xml_require(r.name, 'DerivedAttribName');
    perform qv_xml_require(r.alias, 'DerivedAttribAlias');
    id_derived := qv_xml_int(r.id_derived);
    if not exists (select 1 from MD_BaseTypes where IdBaseType = id_derived) then
      raise exception 'Связанный базовый тип с кодом % не найден (атрибут "%")', coalesce(id_derived, 0), r.alias
        using errcode = '23503';
    end if;
    id_relation := qv_xml_int(r.id_relation);
    if not exists (select 1 from MD_RelationTypes where IdRelationType = id_relation) then
      raise exception 'Тип связи с кодом % не найден (атрибут "%")', coalesce(id_relation, 0), r.alias
        using errcode = '23503';
    end if;
    id_method := qv_nullif_id(qv_xml_int(r.id_method));
    if id_method is not null and not exists (select 1 from MD_BaseMethods where IdBaseMethod = id_method) then
      raise exception 'Метод с кодом % не найден (атрибут "%")', id_method, r.alias using errcode = '23503';
    end if;
    id_attrib := case when act = 1 then qv_xml_int(r.id) end;
    if exists (select 1 from MD_DerivedAttribs where lower(DerivedAttribAlias) = lower(r.alias)
               and IdDerivedAttrib is distinct from id_attrib) then
      raise exception 'Связанный атрибут с псевдонимом "%" уже существует', r.alias using errcode = '23505';
    end if;
    if act = 1 then
      update MD_DerivedAttribs
         set IdBaseTypeDerived = id_derived, IdRelationType = id_relation, IdBaseMethod = id_method,
             DerivedAttribName = r.name, DerivedAttribAlias = r.alias, DerivedAttribDescript = r.descript,
             Ordinal = r.n
       where IdDerivedAttrib = id_attrib and IdBaseType = id_type;
      if not found then
        raise exception 'Связанный атрибут с кодом % не найден у базового типа с кодом %', id_attrib, id_type
          using errcode = 'P0002';
      end if;
    else
      insert into MD_DerivedAttribs (IdBaseType, IdBaseTypeDerived, IdRelationType, IdBaseMethod, DerivedAttribName,
                                     DerivedAttribAlias, DerivedAttribDescript, Ordinal)
      values (id_type, id_derived, id_relation, id_method, r.name, r.alias, r.descript, r.n)
      returning IdDerivedAttrib into id_attrib;
    end if;
    if r.props is not null then
      perform qv_basetype_store_props(r.props, id_attrib, true);
    end if;
  end loop;
exception
  when foreign_key_violation then
    raise exception 'Связанный тип атрибута "%" нельзя изменить: есть связи экземпляров через этот атрибут', r.alias
      using errcode = '23503';
end
$$;

-- Deletes a base type with its attributes, related attributes and methods. A type that still has
-- instances, or that related attributes of other types link to, is not deleted.
create or replace function qv_basetype_delete(id_type integer)
returns void
language plpgsql as $$
declare
  type_alias text;
  n integer;
  users text;
begin
  select BaseTypeAlias into type_alias from MD_BaseTypes where IdBaseType = id_type;
  if not found then
    raise exception 'Базовый тип с кодом % не найден', id_type using errcode = 'P0002';
  end if;
  select count(*) into n from MD_Instances where IdBaseType = id_type;
  if n > 0 then
    raise exception 'Базовый тип "%" нельзя удалить: есть экземпляры этого типа (%)', type_alias, n
      using errcode = '23503';
  end if;
  select string_agg(DerivedAttribAlias, ', ' order by DerivedAttribAlias) into users
  from MD_DerivedAttribs where IdBaseTypeDerived = id_type and IdBaseType <> id_type;
  if users is not null then
    raise exception 'Базовый тип "%" нельзя удалить: на него ссылаются связанные атрибуты других типов (%)',
      type_alias, users using errcode = '23503';
  end if;
  delete from MD_DerivedAttribs where IdBaseType = id_type;
  delete from APP_CheckOuts where ItemType = 'T' and DBID = id_type;
  delete from MD_BaseTypes where IdBaseType = id_type;
end
$$;

-- Stores a base-type document: the root element (of any name) holds BaseType. Its Action (0 insert,
-- 1 update, 2 delete; without it: update for a stored type, insert for a new one) says what happens to
-- the type; an update changes only the general values present (so the action document that moves a
-- type to another group carries just IdBaseType and IdBaseTypeGroup). Each list present is the type's
-- whole list: items with action 2 and stored items absent from it are deleted, the others updated
-- (action 1, or a stored id without action) or inserted, in the order of the list. A list absent from
-- the document stays as it is.
-- ResultXML: the stored type's document with all ids (for a deleted type just its IdBaseType).
create or replace function sp_APP_BaseTypes(XMLText text, inout ResultXML text default null,
                                            out return_value integer)
language plpgsql as $$
declare
  doc xml;
  bt record;
  act integer;
  id_type integer;
  id_group integer;
begin
  begin
    doc := xmlparse(document XMLText);
  exception
    when others then
      raise exception 'Описание базового типа не является правильным XML-документом: %', sqlerrm
        using errcode = '2200M';
  end;
  if not xpath_exists('/*/BaseType', doc) then
    raise exception 'Не найден элемент описания объекта (<BaseType>)' using errcode = '2200M';
  end if;
  select * into bt from xmltable('/*/BaseType[1]' passing doc columns
           action text path 'Action', id text path 'IdBaseType', id_group text path 'IdBaseTypeGroup',
           name text path 'BaseTypeName', alias text path 'BaseTypeAlias', descript text path 'BaseTypeDescript',
           attribs xml path 'BaseAttribs', derived xml path 'DerivedAttribs', methods xml path 'BaseMethods');

  id_type := coalesce(qv_xml_int(bt.id), 0);
  act := qv_xml_item_action(bt.action, id_type);
  id_group := qv_nullif_id(qv_xml_int(bt.id_group));
  if id_group is not null and not exists (select 1 from MD_BaseTypeGroups where IdBaseTypeGroup = id_group) then
    raise exception 'Группа базовых типов с кодом % не найдена', id_group using errcode = '23503';
  end if;
  if bt.alias is not null and exists (select 1 from MD_BaseTypes where lower(BaseTypeAlias) = lower(bt.alias)
                                      and (act = 0 or IdBaseType <> id_type)) then
    raise exception 'Базовый тип с псевдонимом "%" уже существует', bt.alias using errcode = '23505';
  end if;

  if act = 2 then
    perform qv_basetype_delete(id_type);
    ResultXML := xmlelement(name "BaseTypes", xmlelement(name "BaseType",
                   xmlelement(name "IdBaseType", id_type)))::text;
    return_value := 0;
    return;
  end if;

  if act = 0 then
    insert into MD_BaseTypes (IdBaseTypeGroup, BaseTypeName, BaseTypeAlias, BaseTypeDescript, Ordinal)
    values (id_group, qv_xml_require(bt.name, 'BaseTypeName'), qv_xml_require(bt.alias, 'BaseTypeAlias'),
            bt.descript, (select coalesce(max(Ordinal), 0) + 1 from MD_BaseTypes))
    returning IdBaseType into id_type;
    -- The new type is open to the roles of the user who made it, so that it shows in that user's lists.
    insert into USR_AllowedBaseTypes (IdRole, IdBaseType)
    select r, id_type from qv_current_role_ids() r
    on conflict do nothing;
  else
    if bt.name is not null then
      perform qv_xml_require(bt.name, 'BaseTypeName');
    end if;
    if bt.alias is not null then
      perform qv_xml_require(bt.alias, 'BaseTypeAlias');
    end if;
    update MD_BaseTypes
       set IdBaseTypeGroup = case when bt.id_group is not null then id_group else IdBaseTypeGroup end,
           BaseTypeName = coalesce(bt.name, BaseTypeName),
           BaseTypeAlias = coalesce(bt.alias, BaseTypeAlias),
           BaseTypeDescript = coalesce(bt.descript, BaseTypeDescript)
     where IdBaseType = id_type;
    if not found then
      raise exception 'Базовый тип с кодом % не найден', id_type using errcode = 'P0002';
    end if;
  end if;

  if bt.attribs is not null then
    perform qv_basetype_store_attribs(bt.attribs, id_type);
  end if;
  if bt.methods is not null then
    perform qv_basetype_store_methods(bt.methods, id_type);
  end if;
  if bt.derived is not null then
    perform qv_basetype_store_derived(bt.derived, id_type);
  end if;

  ResultXML := qv_basetype_document(id_type)::text;
  return_value := 0;
end
$$;

insert into qv_schema_version (version, description)
values (600, 'base types as XML documents: serialiser and store procedure')
on conflict (version) do nothing;
