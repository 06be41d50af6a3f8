-- Base types as XML documents: the serialiser that writes the document of a stored base type and the
-- procedure that stores a document (or a base-type action document) into the metadata tables.
--
-- The document: a root element holding one BaseType element with the general data and the lists
-- BaseAttribs, DerivedAttribs and BaseMethods. Values are child elements; names, aliases, descriptions
-- and SQL texts are CDATA sections (escaped text where a value cannot be one), numbers and flags are
-- element text.

-- Earlier forms of the readers, which read a bad number as 0; dropped so that none is left to call.
drop function if exists qv_xml_int(text);
drop function if exists qv_xml_item_action(text, integer);
drop function if exists qv_xml_require(text, text);
drop function if exists qv_basetype_store_props(xml, integer, boolean);
drop function if exists qv_basetype_store_attribs(xml, integer);
drop function if exists qv_basetype_store_methods(xml, integer);
drop function if exists qv_basetype_store_derived(xml, integer);

-- Characters that an XML 1.0 document cannot carry, not even as character references: the control
-- characters other than tab, line feed and carriage return, and U+FFFE, U+FFFF.
create or replace function qv_xml_bad_chars()
returns text
language sql immutable as $$
  select E'[\\x01-\\x08\\x0B\\x0C\\x0E-\\x1F\\uFFFE\\uFFFF]'
$$;

-- The text as it may stand in a document: characters XML cannot carry become U+FFFD. Stored values
-- never hold them (the store refuses them), but a value written into the tables by other means must
-- not make the document of its type unreadable.
create or replace function qv_xml_safe_text(value text)
returns text
language sql immutable as $$
  select case when value ~ qv_xml_bad_chars() then regexp_replace(value, qv_xml_bad_chars(), E'\uFFFD', 'g')
              else value end
$$;

-- The text escaped for element content.
create or replace function qv_xml_escape(value text)
returns text
language sql immutable as $$
  select replace(replace(replace(replace(qv_xml_safe_text(value), '&', '&amp;'), '<', '&lt;'), '>', '&gt;'),
                 E'\r', '&#x0d;')
$$;

-- An element holding the escaped text; an empty element for a Null text.
create or replace function qv_xml_element(element_name text, value text)
returns text
language sql immutable as $$
  select case when value is null then '<' || element_name || '/>'
              else '<' || element_name || '>' || qv_xml_escape(value) || '</' || element_name || '>' end
$$;

-- An element holding the text as one CDATA section, or as escaped text when the text contains "]]>"
-- (which a CDATA section cannot hold). A Null or empty text gives an empty element.
drop function if exists qv_xml_cdata_element(text, text);
create or replace function qv_xml_cdata(element_name text, value text)
returns text
language sql immutable as $$
  select case when value is null or value = '' then '<' || element_name || '/>'
              when position(']]>' in value) > 0 then qv_xml_element(element_name, value)
              else '<' || element_name || '><![CDATA[' || qv_xml_safe_text(value) || ']]></' || element_name || '>' end
$$;

-- Raises the refusal of an integer value of a document (see qv_xml_int); the element is named by its
-- path in the document.
create or replace function qv_xml_int_refused(value text, path text, min_value integer)
returns integer
language plpgsql immutable as $$
declare
  v text := btrim(value, E' \t\r\n');
begin
  if v = '' then
    raise exception 'Не задано значение элемента % в описании базового типа: нужно целое число', path
      using errcode = '22P02';
  end if;
  if v ~ '^[+-]?[0-9]+$' then
    raise exception 'Значение % элемента % в описании базового типа вне допустимого диапазона (от % до 2147483647)',
      left(v, 40), path, min_value using errcode = '22003';
  end if;
  raise exception 'Значение "%" элемента % в описании базового типа не является целым числом', left(v, 40), path
    using errcode = '22P02';
end
$$;

-- The integer of a document value: Null for a missing element (Null text). An empty text, a text that
-- is not a whole number, and a number outside min_value..2147483647 are refused with an error naming
-- the element (path), never read as 0. Written in SQL so that it is inlined into the queries that
-- read a whole list; the refusal is only reached for a bad value.
create or replace function qv_xml_int(value text, path text, min_value integer default -2147483648)
returns integer
language sql immutable as $$
  select case when value is null then null
              when btrim(value, E' \t\r\n') ~ '^[+-]?[0-9]{1,10}$'
                   and btrim(value, E' \t\r\n')::bigint between min_value and 2147483647
                then btrim(value, E' \t\r\n')::integer
              else qv_xml_int_refused(value, path, min_value) end
$$;

-- An optional reference of a document: Null for a missing or empty element and for 0 or a negative
-- number (the client's "none"); any other text must be a number (qv_xml_int).
create or replace function qv_xml_ref(value text, path text)
returns integer
language sql immutable as $$
  select case when value is null or btrim(value, E' \t\r\n') = '' then null
              else qv_nullif_id(qv_xml_int(value, path)) end
$$;

-- A flag of a document (1 or 0): Null for a missing element; true for a number above 0.
create or replace function qv_xml_flag(value text, path text)
returns boolean
language sql immutable as $$
  select qv_xml_int(value, path) > 0
$$;

-- A text of a document that is stored: refused when it holds a character XML cannot carry, so that no
-- stored value can make a document unreadable.
create or replace function qv_xml_text_refused(value text, path text)
returns text
language plpgsql immutable as $$
declare
  code integer := ascii(substring(value from qv_xml_bad_chars()));
begin
  raise exception 'Элемент % описания базового типа содержит недопустимый символ (код %): такие символы не хранятся',
    path, code using errcode = '22P05';
end
$$;

create or replace function qv_xml_text(value text, path text)
returns text
language sql immutable as $$
  select case when value ~ qv_xml_bad_chars() then qv_xml_text_refused(value, path) else value end
$$;

-- The action of a document item (0 insert, 1 update, 2 delete), read from its action element; without
-- one, 1 for a stored item (id above 0) and 0 for a new one (id 0). An item with neither, an unknown
-- action code, and an update or delete without the id of the stored item are refused.
create or replace function qv_xml_action(action text, id integer, item_path text, action_element text,
                                         id_element text)
returns integer
language plpgsql immutable as $$
declare
  a integer := qv_xml_int(action, item_path || '/' || action_element);
begin
  if a is null then
    if id is null then
      raise exception 'В элементе % описания базового типа нет ни кода действия (%), ни кода (%)',
        item_path, action_element, id_element using errcode = '22023';
    end if;
    return case when id > 0 then 1 else 0 end;
  end if;
  if a not in (0, 1, 2) then
    raise exception 'Неизвестный код действия % в элементе %/% описания базового типа: допустимы 0 (добавить), 1 (изменить), 2 (удалить)',
      a, item_path, action_element using errcode = '22023';
  end if;
  if a in (1, 2) and coalesce(id, 0) <= 0 then
    raise exception 'Для действия % в элементе % описания базового типа нужен код изменяемого элемента (%)',
      a, item_path, id_element using errcode = '22023';
  end if;
  return a;
end
$$;

-- Raises the error of a required text that the document leaves empty.
create or replace function qv_xml_require(value text, path text)
returns text
language plpgsql immutable as $$
begin
  if coalesce(btrim(value), '') = '' then
    raise exception 'Не задано значение элемента % в описании базового типа', path using errcode = '23502';
  end if;
  return value;
end
$$;

-- The document of a stored base type; Null when there is none with that id. Written as text in one
-- pass (string_agg): building it from xml values would concatenate the whole document once per item.
drop function if exists qv_basetype_document(integer);
create or replace function qv_basetype_document(id_type integer)
returns text
language sql stable as $$
  select '<BaseTypes><BaseType>'
    || qv_xml_element('IdBaseType', t.IdBaseType::text)
    || qv_xml_element('IdBaseTypeGroup', coalesce(t.IdBaseTypeGroup, 0)::text)
    || qv_xml_cdata('BaseTypeName', t.BaseTypeName)
    || qv_xml_cdata('BaseTypeAlias', t.BaseTypeAlias)
    || qv_xml_cdata('BaseTypeDescript', t.BaseTypeDescript)
    || coalesce('<BaseAttribs>' || (
      select string_agg('<BaseAttrib>'
               || qv_xml_element('IdBaseAttrib', a.IdBaseAttrib::text)
               || qv_xml_element('IdBaseAttribType', a.IdBaseAttribType::text)
               || qv_xml_cdata('BaseAttribName', a.BaseAttribName)
               || qv_xml_cdata('BaseAttribAlias', a.BaseAttribAlias)
               || qv_xml_cdata('BaseAttribDescript', a.BaseAttribDescript)
               || qv_xml_element('AllowNull', case when a.AllowNull then '1' else '0' end)
               -- Dates, binary data, texts and strings as CDATA; decimals, booleans and integers as text.
               || case when a.DefaultAttribValue is null or a.DefaultAttribValue = '' then ''
                       when a.DataKind in (1, 3, 5, 6) then qv_xml_cdata('DefaultAttribValue', a.DefaultAttribValue)
                       else qv_xml_element('DefaultAttribValue', a.DefaultAttribValue) end
               || coalesce('<BaseAttribProps>' || (
                    select string_agg('<BaseAttribProp>'
                             || qv_xml_element('IdProperty', p.IdProperty::text)
                             || qv_xml_cdata('PropertyAlias', p.PropertyAlias)
                             || qv_xml_cdata('PropertyValue', p.PropertyValue)
                             || '</BaseAttribProp>', '' order by p.IdProperty)
                    from MD_BaseAttribProps p where p.IdBaseAttrib = a.IdBaseAttrib) || '</BaseAttribProps>', '<BaseAttribProps/>')
               || qv_xml_element('DataType', d.DataType)
               || '</BaseAttrib>', '' order by a.Ordinal, a.IdBaseAttrib)
      from MD_BaseAttribs a
      join MD_BaseAttribTypes bt on bt.IdBaseAttribType = a.IdBaseAttribType
      join MD_Domains d on d.IdDomain = bt.IdDomain
      where a.IdBaseType = t.IdBaseType) || '</BaseAttribs>', '<BaseAttribs/>')
    || coalesce('<DerivedAttribs>' || (
      select string_agg('<DerivedAttrib>'
               || qv_xml_element('IdDerivedAttrib', r.IdDerivedAttrib::text)
               || qv_xml_element('IdBaseTypeDerived', r.IdBaseTypeDerived::text)
               || qv_xml_element('IdRelationType', r.IdRelationType::text)
               || qv_xml_cdata('DerivedAttribName', r.DerivedAttribName)
               || qv_xml_cdata('DerivedAttribAlias', r.DerivedAttribAlias)
               || qv_xml_cdata('DerivedAttribDescript', r.DerivedAttribDescript)
               || qv_xml_element('IdBaseMethod', r.IdBaseMethod::text)
               || coalesce('<DerivedAttribProps>' || (
                    select string_agg('<DerivedAttribProp>'
                             || qv_xml_element('IdProperty', p.IdProperty::text)
                             || qv_xml_cdata('PropertyAlias', p.PropertyAlias)
                             || qv_xml_cdata('PropertyValue', p.PropertyValue)
                             || '</DerivedAttribProp>', '' order by p.IdProperty)
                    from MD_DerivedAttribProps p where p.IdDerivedAttrib = r.IdDerivedAttrib) || '</DerivedAttribProps>', '<DerivedAttribProps/>')
               || qv_xml_cdata('BaseTypeDerivedAlias', dt.BaseTypeAlias)
               || '</DerivedAttrib>', '' order by r.Ordinal, r.IdDerivedAttrib)
      from MD_DerivedAttribs r
      join MD_BaseTypes dt on dt.IdBaseType = r.IdBaseTypeDerived
      where r.IdBaseType = t.IdBaseType) || '</DerivedAttribs>', '<DerivedAttribs/>')
    || coalesce('<BaseMethods>' || (
      select string_agg('<BaseMethod>'
               || qv_xml_element('IdBaseMethod', m.IdBaseMethod::text)
               || qv_xml_cdata('BaseMethodName', m.BaseMethodName)
               || qv_xml_cdata('BaseMethodAlias', m.BaseMethodAlias)
               || qv_xml_cdata('BaseMethodDescript', m.BaseMethodDescript)
               || qv_xml_cdata('ParsedValue', m.ParsedValue)
               || qv_xml_element('IsParamSet', case when m.IsParamSet then '1' else '0' end)
               || coalesce((select '<BaseMethodParams>'
                                   || string_agg(qv_xml_cdata('IdBaseMethodParam', mp.IdBaseMethodParam::text), ''
                                                 order by mp.Ordinal)
                                   || '</BaseMethodParams>'
                            from MD_BaseMethodParams mp where mp.IdBaseMethod = m.IdBaseMethod
                            having count(*) > 0), '')
               || '</BaseMethod>', '' order by m.Ordinal, m.IdBaseMethod)
      from MD_BaseMethods m
      where m.IdBaseType = t.IdBaseType) || '</BaseMethods>', '<BaseMethods/>')
    || '</BaseType></BaseTypes>'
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
  doc text;
begin
  if TableName is null or TableName !~ '^#[A-Za-z0-9_#@$]+$' then
    raise exception 'Недопустимое имя временной таблицы: %', coalesce(TableName, 'NULL') using errcode = '42602';
  end if;
  if to_regclass(format('pg_temp.%I', TableName)) is null then
    raise exception 'Временная таблица % не создана', TableName using errcode = '42P01';
  end if;
  if coalesce(IdBaseType, 0) = 0 then
    doc := '<BaseTypes><BaseType/></BaseTypes>';
  else
    doc := qv_basetype_document(IdBaseType);
  end if;
  if doc is null then
    return_value := 1;
    return;
  end if;
  execute format('insert into pg_temp.%I (t) values ($1)', TableName) using doc;
  return_value := 0;
end
$$;

-- ---------------------------------------------------------------------------------------------------
-- Storing a document.
--
-- A document is read whole before anything is written: every list into a work table of the session,
-- each value checked as it is read (qv_xml_int, qv_xml_action, qv_xml_text), so that a value that
-- cannot be read stops the call before any item is inserted, updated or deleted. The lists are then
-- stored with one statement per step, so storing takes time in proportion to the number of items.

-- The longest document accepted, in bytes, and the longest time one call may spend before it stops.
create or replace function qv_basetype_document_limit()
returns integer
language sql immutable as $$
  select 16 * 1024 * 1024
$$;

create or replace function qv_basetype_time_limit()
returns interval
language sql immutable as $$
  select interval '60 seconds'
$$;

-- Stops the call when it has run longer than qv_basetype_time_limit since started.
create or replace function qv_basetype_check_time(started timestamptz)
returns void
language plpgsql volatile as $$
begin
  if clock_timestamp() - started > qv_basetype_time_limit() then
    raise exception 'Сохранение описания базового типа прервано: оно длится дольше % с',
      extract(epoch from qv_basetype_time_limit())::integer using errcode = '57014';
  end if;
end
$$;

-- The work tables of the session, emptied. They live until the end of the transaction.
create or replace function qv_basetype_work_tables()
returns void
language plpgsql as $$
begin
  if to_regclass('pg_temp.qv_btx_attribs') is null then
    -- The BaseType element and the items of its lists as the document has them (see qv_basetype_read).
    create temp table qv_btx_raw (
      n bigint, seq integer, depth integer, parent text,
      bt_action text, bt_id text, bt_group text, bt_name text, bt_alias text, bt_descript text,
      has_attribs boolean, has_derived boolean, has_methods boolean,
      a_action text, a_id text, a_type text, a_name text, a_alias text, a_descript text, allow_null text,
      default_value text, a_props xml, a_has_props boolean,
      d_action text, d_id text, d_derived text, d_relation text, d_name text, d_alias text, d_descript text,
      id_method text, d_props xml, d_has_props boolean,
      m_action text, m_name text, m_alias text, m_descript text, parsed_value text, is_param_set text, m_params xml,
      m_has_params boolean
    ) on commit drop;
    create temp table qv_btx_attribs (
      n integer primary key, act smallint not null, id integer, id_attribtype integer, name text, alias text,
      descript text, allow_null boolean, default_value text, has_props boolean not null, dbid integer
    ) on commit drop;
    create temp table qv_btx_derived (
      n integer primary key, act smallint not null, id integer, id_derived integer, id_relation integer,
      id_method integer, name text, alias text, descript text, has_props boolean not null, dbid integer
    ) on commit drop;
    -- Properties of base attributes (owner 'A') and related attributes ('D'): n is the item's position
    -- in its list, m the property's position in the item.
    create temp table qv_btx_props (
      owner char(1) not null, n integer not null, m integer not null, act smallint not null, id integer,
      alias text, value text, primary key (owner, n, m)
    ) on commit drop;
    create temp table qv_btx_methods (
      n integer primary key, act smallint not null, id integer, name text, alias text, descript text,
      parsed_value text, is_param_set boolean, has_params boolean not null, dbid integer
    ) on commit drop;
    create temp table qv_btx_params (
      n integer not null, m integer not null, id_param integer, primary key (n, m)
    ) on commit drop;
    -- Stored items are looked up by id whichever way the planner joins them with the stored tables
    -- (their statistics may be older than the items just written).
    create index on qv_btx_attribs (id);
    create index on qv_btx_derived (id);
    create index on qv_btx_methods (id);
    create index on qv_btx_props (id);
  else
    truncate pg_temp.qv_btx_raw, pg_temp.qv_btx_attribs, pg_temp.qv_btx_derived, pg_temp.qv_btx_props, pg_temp.qv_btx_methods,
             pg_temp.qv_btx_params;
  end if;
end
$$;

-- Reads the document into the work tables with one pass over it: every item of the three lists is a
-- row of qv_btx_raw (n its position in its list), then each list is read from there into its own table
-- with its values checked.
create or replace function qv_basetype_read(doc xml)
returns void
language plpgsql as $$
begin
  begin
    insert into pg_temp.qv_btx_raw
    select row_number() over (partition by x.depth, x.parent order by x.seq), x.*
    from xmltable('/*/BaseType | /*/BaseType/BaseAttribs/* | /*/BaseType/DerivedAttribs/* | /*/BaseType/BaseMethods/*'
                  passing doc columns
           seq for ordinality, depth integer path 'count(ancestor::*)', parent text path 'name(..)',
           bt_action text path 'Action', bt_id text path 'IdBaseType', bt_group text path 'IdBaseTypeGroup',
           bt_name text path 'BaseTypeName', bt_alias text path 'BaseTypeAlias', bt_descript text path 'BaseTypeDescript',
           has_attribs boolean path 'boolean(BaseAttribs)', has_derived boolean path 'boolean(DerivedAttribs)',
           has_methods boolean path 'boolean(BaseMethods)',
           a_action text path 'BaseAttribAction', a_id text path 'IdBaseAttrib', a_type text path 'IdBaseAttribType',
           a_name text path 'BaseAttribName', a_alias text path 'BaseAttribAlias',
           a_descript text path 'BaseAttribDescript', allow_null text path 'AllowNull',
           default_value text path 'DefaultAttribValue',
           -- The lists inside an item as xml only when they hold entries (most are empty).
           a_props xml path 'BaseAttribProps[*]', a_has_props boolean path 'boolean(BaseAttribProps)',
           d_action text path 'DerivedAttribAction', d_id text path 'IdDerivedAttrib',
           d_derived text path 'IdBaseTypeDerived', d_relation text path 'IdRelationType',
           d_name text path 'DerivedAttribName', d_alias text path 'DerivedAttribAlias',
           d_descript text path 'DerivedAttribDescript', id_method text path 'IdBaseMethod',
           d_props xml path 'DerivedAttribProps[*]', d_has_props boolean path 'boolean(DerivedAttribProps)',
           m_action text path 'BaseMethodAction', m_name text path 'BaseMethodName', m_alias text path 'BaseMethodAlias',
           m_descript text path 'BaseMethodDescript', parsed_value text path 'ParsedValue',
           is_param_set text path 'IsParamSet', m_params xml path 'BaseMethodParams[*]',
           m_has_params boolean path 'boolean(BaseMethodParams)') x;
  exception
    when cardinality_violation then
      raise exception 'Описание базового типа содержит повторяющийся элемент там, где допускается только один '
                      '(например, два элемента IdBaseAttrib в одном атрибуте)' using errcode = '2200M';
  end;

  insert into pg_temp.qv_btx_attribs (n, act, id, id_attribtype, name, alias, descript, allow_null, default_value,
                                      has_props)
  select s.n,
         qv_xml_action(s.a_action, s.id, format('BaseAttribs/BaseAttrib[%s]', s.n), 'BaseAttribAction', 'IdBaseAttrib'),
         s.id,
         qv_xml_int(s.a_type, format('BaseAttribs/BaseAttrib[%s]/IdBaseAttribType', s.n), 0),
         qv_xml_text(s.a_name, format('BaseAttribs/BaseAttrib[%s]/BaseAttribName', s.n)),
         qv_xml_text(s.a_alias, format('BaseAttribs/BaseAttrib[%s]/BaseAttribAlias', s.n)),
         qv_xml_text(s.a_descript, format('BaseAttribs/BaseAttrib[%s]/BaseAttribDescript', s.n)),
         qv_xml_flag(s.allow_null, format('BaseAttribs/BaseAttrib[%s]/AllowNull', s.n)),
         qv_xml_text(s.default_value, format('BaseAttribs/BaseAttrib[%s]/DefaultAttribValue', s.n)),
         s.a_has_props
  from (select r.*, qv_xml_int(r.a_id, format('BaseAttribs/BaseAttrib[%s]/IdBaseAttrib', r.n), 0) as id
        from pg_temp.qv_btx_raw r where r.depth = 3 and r.parent = 'BaseAttribs' offset 0) s;

  insert into pg_temp.qv_btx_derived (n, act, id, id_derived, id_relation, id_method, name, alias, descript,
                                      has_props)
  select s.n,
         qv_xml_action(s.d_action, s.id, format('DerivedAttribs/DerivedAttrib[%s]', s.n), 'DerivedAttribAction',
                       'IdDerivedAttrib'),
         s.id,
         qv_xml_int(s.d_derived, format('DerivedAttribs/DerivedAttrib[%s]/IdBaseTypeDerived', s.n), 0),
         qv_xml_int(s.d_relation, format('DerivedAttribs/DerivedAttrib[%s]/IdRelationType', s.n), 0),
         qv_xml_ref(s.id_method, format('DerivedAttribs/DerivedAttrib[%s]/IdBaseMethod', s.n)),
         qv_xml_text(s.d_name, format('DerivedAttribs/DerivedAttrib[%s]/DerivedAttribName', s.n)),
         qv_xml_text(s.d_alias, format('DerivedAttribs/DerivedAttrib[%s]/DerivedAttribAlias', s.n)),
         qv_xml_text(s.d_descript, format('DerivedAttribs/DerivedAttrib[%s]/DerivedAttribDescript', s.n)),
         s.d_has_props
  from (select r.*, qv_xml_int(r.d_id, format('DerivedAttribs/DerivedAttrib[%s]/IdDerivedAttrib', r.n), 0) as id
        from pg_temp.qv_btx_raw r where r.depth = 3 and r.parent = 'DerivedAttribs' offset 0) s;

  insert into pg_temp.qv_btx_methods (n, act, id, name, alias, descript, parsed_value, is_param_set, has_params)
  select s.n,
         qv_xml_action(s.m_action, s.id, format('BaseMethods/BaseMethod[%s]', s.n), 'BaseMethodAction', 'IdBaseMethod'),
         s.id,
         qv_xml_text(s.m_name, format('BaseMethods/BaseMethod[%s]/BaseMethodName', s.n)),
         qv_xml_text(s.m_alias, format('BaseMethods/BaseMethod[%s]/BaseMethodAlias', s.n)),
         qv_xml_text(s.m_descript, format('BaseMethods/BaseMethod[%s]/BaseMethodDescript', s.n)),
         qv_xml_text(s.parsed_value, format('BaseMethods/BaseMethod[%s]/ParsedValue', s.n)),
         qv_xml_flag(s.is_param_set, format('BaseMethods/BaseMethod[%s]/IsParamSet', s.n)),
         s.m_has_params
  from (select r.*, qv_xml_int(r.id_method, format('BaseMethods/BaseMethod[%s]/IdBaseMethod', r.n), 0) as id
        from pg_temp.qv_btx_raw r where r.depth = 3 and r.parent = 'BaseMethods' offset 0) s;

  -- Properties of base attributes ('A') and related attributes ('D').
  insert into pg_temp.qv_btx_props (owner, n, m, act, id, alias, value)
  select s.owner, s.n, s.m,
         qv_xml_action(s.action, s.id, format('%s/%s[%s]/%s/%sProp[%s]', s.list, s.item, s.n, s.props, s.item, s.m),
                       s.item || 'PropAction', 'IdProperty'),
         s.id,
         qv_xml_text(s.alias, format('%s/%s[%s]/%s/%sProp[%s]/PropertyAlias', s.list, s.item, s.n, s.props, s.item, s.m)),
         qv_xml_text(s.value, format('%s/%s[%s]/%s/%sProp[%s]/PropertyValue', s.list, s.item, s.n, s.props, s.item, s.m))
  from (select o.owner, o.list, o.item, o.props, o.n, p.m,
               case o.owner when 'A' then p.a_action else p.d_action end as action,
               qv_xml_int(p.id, format('%s/%s[%s]/%s/%sProp[%s]/IdProperty', o.list, o.item, o.n, o.props, o.item, p.m), 0) as id,
               p.alias, p.value
        from (select 'A'::char(1) as owner, 'BaseAttribs' as list, 'BaseAttrib' as item, 'BaseAttribProps' as props,
                     r.n, r.a_props as xml_props
              from pg_temp.qv_btx_raw r where r.depth = 3 and r.parent = 'BaseAttribs' and r.a_props is not null
              union all
              select 'D', 'DerivedAttribs', 'DerivedAttrib', 'DerivedAttribProps', r.n, r.d_props
              from pg_temp.qv_btx_raw r where r.depth = 3 and r.parent = 'DerivedAttribs' and r.d_props is not null) o
        cross join lateral xmltable('/*/*' passing o.xml_props columns
               m for ordinality, a_action text path 'BaseAttribPropAction', d_action text path 'DerivedAttribPropAction',
               id text path 'IdProperty', alias text path 'PropertyAlias', value text path 'PropertyValue') p
        offset 0) s;

  -- Method parameters: the methods named by the entries, in order; 0 or a negative number is no method.
  insert into pg_temp.qv_btx_params (n, m, id_param)
  select r.n, p.m, qv_xml_int(p.v, format('BaseMethods/BaseMethod[%s]/BaseMethodParams/IdBaseMethodParam[%s]', r.n, p.m))
  from pg_temp.qv_btx_raw r
  cross join lateral xmltable('/*/*' passing r.m_params columns m for ordinality, v text path '.') p
  where r.depth = 3 and r.parent = 'BaseMethods' and r.m_params is not null;

  -- The steps that store the lists join these tables with each other and with the stored items: with
  -- their statistics the planner joins them by hash, not item by item.
  analyze pg_temp.qv_btx_attribs, pg_temp.qv_btx_derived, pg_temp.qv_btx_props, pg_temp.qv_btx_methods,
          pg_temp.qv_btx_params;
end
$$;

-- Refuses an item list in which a stored item is named twice (for update or delete).
create or replace function qv_basetype_check_twice(ids integer[], what text)
returns void
language plpgsql immutable as $$
begin
  if ids is not null and cardinality(ids) > 0 then
    raise exception '% с кодом % указан в описании базового типа больше одного раза', what, ids[1]
      using errcode = '23505';
  end if;
end
$$;

-- Stores the properties read for the base attributes (owner 'A') or related attributes ('D') whose
-- properties element is present: that list is the item's whole list. Items with action 2 and stored
-- properties absent from it are deleted, the others updated or inserted (a property with an id that
-- the item does not have is inserted, and an alias the item has already updates that property).
create or replace function qv_basetype_store_props(kind char(1))
returns void
language plpgsql as $$
declare
  r record;
begin
  select q.n, q.m into r from pg_temp.qv_btx_props q
  where q.owner = kind and q.act <> 2 and coalesce(btrim(q.alias), '') = '' order by q.n, q.m limit 1;
  if found then
    perform qv_xml_require(null, format('%s/%s[%s]/%s/%s[%s]/PropertyAlias',
      case kind when 'A' then 'BaseAttribs' else 'DerivedAttribs' end,
      case kind when 'A' then 'BaseAttrib' else 'DerivedAttrib' end, r.n,
      case kind when 'A' then 'BaseAttribProps' else 'DerivedAttribProps' end,
      case kind when 'A' then 'BaseAttribProp' else 'DerivedAttribProp' end, r.m));
  end if;
  select q.n, q.alias into r from pg_temp.qv_btx_props q
  where q.owner = kind and q.act <> 2
  group by q.n, q.alias having count(*) > 1 order by q.n limit 1;
  if found then
    raise exception 'Свойство "%" указано у атрибута №% описания базового типа больше одного раза', r.alias, r.n
      using errcode = '23505';
  end if;

  if kind = 'A' then
    delete from MD_BaseAttribProps p
    using pg_temp.qv_btx_attribs x
    where x.has_props and x.act <> 2 and p.IdBaseAttrib = x.dbid
      and not exists (select 1 from pg_temp.qv_btx_props q
                      where q.owner = 'A' and q.n = x.n and q.act = 1 and q.id = p.IdProperty);
    update MD_BaseAttribProps p set PropertyAlias = q.alias, PropertyValue = q.value
    from pg_temp.qv_btx_props q join pg_temp.qv_btx_attribs x on x.n = q.n
    where q.owner = 'A' and q.act = 1 and x.has_props and x.act <> 2
      and p.IdProperty = q.id and p.IdBaseAttrib = x.dbid;
    insert into MD_BaseAttribProps (IdBaseAttrib, PropertyAlias, PropertyValue)
    select x.dbid, q.alias, q.value
    from pg_temp.qv_btx_props q join pg_temp.qv_btx_attribs x on x.n = q.n
    where q.owner = 'A' and x.has_props and x.act <> 2
      and (q.act = 0 or (q.act = 1 and not exists (select 1 from MD_BaseAttribProps p
                                                  where p.IdProperty = q.id and p.IdBaseAttrib = x.dbid)))
    order by q.n, q.m
    on conflict (IdBaseAttrib, PropertyAlias) do update set PropertyValue = excluded.PropertyValue;
  else
    delete from MD_DerivedAttribProps p
    using pg_temp.qv_btx_derived x
    where x.has_props and x.act <> 2 and p.IdDerivedAttrib = x.dbid
      and not exists (select 1 from pg_temp.qv_btx_props q
                      where q.owner = 'D' and q.n = x.n and q.act = 1 and q.id = p.IdProperty);
    update MD_DerivedAttribProps p set PropertyAlias = q.alias, PropertyValue = q.value
    from pg_temp.qv_btx_props q join pg_temp.qv_btx_derived x on x.n = q.n
    where q.owner = 'D' and q.act = 1 and x.has_props and x.act <> 2
      and p.IdProperty = q.id and p.IdDerivedAttrib = x.dbid;
    insert into MD_DerivedAttribProps (IdDerivedAttrib, PropertyAlias, PropertyValue)
    select x.dbid, q.alias, q.value
    from pg_temp.qv_btx_props q join pg_temp.qv_btx_derived x on x.n = q.n
    where q.owner = 'D' and x.has_props and x.act <> 2
      and (q.act = 0 or (q.act = 1 and not exists (select 1 from MD_DerivedAttribProps p
                                                  where p.IdProperty = q.id and p.IdDerivedAttrib = x.dbid)))
    order by q.n, q.m
    on conflict (IdDerivedAttrib, PropertyAlias) do update set PropertyValue = excluded.PropertyValue;
  end if;
end
$$;

-- Stores the BaseAttribs list read into the work tables: the list is the type's whole list.
create or replace function qv_basetype_store_attribs(id_type integer)
returns void
language plpgsql as $$
declare
  r record;
begin
  perform qv_basetype_check_twice(array(select x.id from pg_temp.qv_btx_attribs x where x.act in (1, 2)
                                        group by x.id having count(*) > 1), 'Атрибут');
  select x.id into r from pg_temp.qv_btx_attribs x
  where x.act in (1, 2) and not exists (select 1 from MD_BaseAttribs b where b.IdBaseAttrib = x.id and b.IdBaseType = id_type)
  order by x.n limit 1;
  if found then
    raise exception 'Атрибут с кодом % не найден у базового типа с кодом %', r.id, id_type using errcode = 'P0002';
  end if;
  select x.n, x.name, x.alias into r from pg_temp.qv_btx_attribs x
  where x.act <> 2 and (coalesce(btrim(x.name), '') = '' or coalesce(btrim(x.alias), '') = '')
  order by x.n limit 1;
  if found then
    perform qv_xml_require(null, format('BaseAttribs/BaseAttrib[%s]/%s', r.n,
                                        case when coalesce(btrim(r.name), '') = '' then 'BaseAttribName'
                                             else 'BaseAttribAlias' end));
  end if;
  select x.id_attribtype, x.alias into r from pg_temp.qv_btx_attribs x
  where x.act <> 2 and not exists (select 1 from MD_BaseAttribTypes t where t.IdBaseAttribType = x.id_attribtype)
  order by x.n limit 1;
  if found then
    raise exception 'Тип атрибута с кодом % не найден (атрибут "%")', coalesce(r.id_attribtype, 0), r.alias
      using errcode = '23503';
  end if;
  -- Aliases are unique in the whole information space: within the list, and against the attributes of
  -- other types (the type's own attributes either are in the list or are deleted).
  select lower(x.alias) as alias into r from pg_temp.qv_btx_attribs x where x.act <> 2
  group by lower(x.alias) having count(*) > 1 limit 1;
  if found then
    raise exception 'Атрибут с псевдонимом "%" указан в описании базового типа больше одного раза', r.alias
      using errcode = '23505';
  end if;
  select x.alias into r from pg_temp.qv_btx_attribs x
  join MD_BaseAttribs b on lower(b.BaseAttribAlias) = lower(x.alias) and b.IdBaseType <> id_type
  where x.act <> 2 order by x.n limit 1;
  if found then
    raise exception 'Атрибут с псевдонимом "%" уже существует', r.alias using errcode = '23505';
  end if;

  delete from MD_BaseAttribs b
  where b.IdBaseType = id_type
    and not exists (select 1 from pg_temp.qv_btx_attribs x where x.act = 1 and x.id = b.IdBaseAttrib);

  update MD_BaseAttribs b
     set IdBaseAttribType = x.id_attribtype, BaseAttribName = x.name, BaseAttribAlias = x.alias,
         BaseAttribDescript = x.descript, AllowNull = coalesce(x.allow_null, false),
         DefaultAttribValue = nullif(x.default_value, ''), Ordinal = x.n
    from pg_temp.qv_btx_attribs x
   where x.act = 1 and b.IdBaseAttrib = x.id and b.IdBaseType = id_type;
  update pg_temp.qv_btx_attribs set dbid = id where act = 1;

  with ins as (
    insert into MD_BaseAttribs (IdBaseType, IdBaseAttribType, DataKind, BaseAttribName, BaseAttribAlias,
                                BaseAttribDescript, AllowNull, DefaultAttribValue, Ordinal)
    select id_type, x.id_attribtype, t.DataKind, x.name, x.alias, x.descript, coalesce(x.allow_null, false),
           nullif(x.default_value, ''), x.n
    from pg_temp.qv_btx_attribs x
    join MD_BaseAttribTypes t on t.IdBaseAttribType = x.id_attribtype
    where x.act = 0
    order by x.n
    returning IdBaseAttrib, Ordinal)
  update pg_temp.qv_btx_attribs x set dbid = ins.IdBaseAttrib from ins where x.act = 0 and x.n = ins.Ordinal;

  perform qv_basetype_store_props('A');
end
$$;

-- Stores the BaseMethods list read into the work tables: the list is the type's whole list. A method's
-- parameters are the entries of its BaseMethodParams (none when it is absent), in order.
create or replace function qv_basetype_store_methods(id_type integer)
returns void
language plpgsql as $$
declare
  r record;
begin
  perform qv_basetype_check_twice(array(select x.id from pg_temp.qv_btx_methods x where x.act in (1, 2)
                                        group by x.id having count(*) > 1), 'Метод');
  select x.id into r from pg_temp.qv_btx_methods x
  where x.act in (1, 2) and not exists (select 1 from MD_BaseMethods m where m.IdBaseMethod = x.id and m.IdBaseType = id_type)
  order by x.n limit 1;
  if found then
    raise exception 'Метод с кодом % не найден у базового типа с кодом %', r.id, id_type using errcode = 'P0002';
  end if;
  select x.n, x.name, x.alias into r from pg_temp.qv_btx_methods x
  where x.act <> 2 and (coalesce(btrim(x.name), '') = '' or coalesce(btrim(x.alias), '') = '')
  order by x.n limit 1;
  if found then
    perform qv_xml_require(null, format('BaseMethods/BaseMethod[%s]/%s', r.n,
                                        case when coalesce(btrim(r.name), '') = '' then 'BaseMethodName'
                                             else 'BaseMethodAlias' end));
  end if;
  select lower(x.alias) as alias into r from pg_temp.qv_btx_methods x where x.act <> 2
  group by lower(x.alias) having count(*) > 1 limit 1;
  if found then
    raise exception 'Метод с псевдонимом "%" указан в описании базового типа больше одного раза', r.alias
      using errcode = '23505';
  end if;
  select x.alias into r from pg_temp.qv_btx_methods x
  join MD_BaseMethods m on lower(m.BaseMethodAlias) = lower(x.alias) and m.IdBaseType <> id_type
  where x.act <> 2 order by x.n limit 1;
  if found then
    raise exception 'Метод с псевдонимом "%" уже существует', r.alias using errcode = '23505';
  end if;

  delete from MD_BaseMethods m
  where m.IdBaseType = id_type
    and not exists (select 1 from pg_temp.qv_btx_methods x where x.act = 1 and x.id = m.IdBaseMethod);

  update MD_BaseMethods m
     set BaseMethodName = x.name, BaseMethodAlias = x.alias, BaseMethodDescript = x.descript,
         ParsedValue = x.parsed_value, IsParamSet = coalesce(x.is_param_set, false), Ordinal = x.n
    from pg_temp.qv_btx_methods x
   where x.act = 1 and m.IdBaseMethod = x.id and m.IdBaseType = id_type;
  update pg_temp.qv_btx_methods set dbid = id where act = 1;

  with ins as (
    insert into MD_BaseMethods (IdBaseType, BaseMethodName, BaseMethodAlias, BaseMethodDescript, ParsedValue,
                                IsParamSet, Ordinal)
    select id_type, x.name, x.alias, x.descript, x.parsed_value, coalesce(x.is_param_set, false), x.n
    from pg_temp.qv_btx_methods x
    where x.act = 0
    order by x.n
    returning IdBaseMethod, Ordinal)
  update pg_temp.qv_btx_methods x set dbid = ins.IdBaseMethod from ins where x.act = 0 and x.n = ins.Ordinal;

  -- Parameters: the methods named by the entries above 0, in order.
  select x.alias, p.id_param into r from pg_temp.qv_btx_params p
  join pg_temp.qv_btx_methods x on x.n = p.n
  where x.act <> 2 and p.id_param > 0 and not exists (select 1 from MD_BaseMethods m where m.IdBaseMethod = p.id_param)
  order by p.n, p.m limit 1;
  if found then
    raise exception 'Метод-параметр с кодом % не найден (метод "%")', r.id_param, r.alias using errcode = '23503';
  end if;
  delete from MD_BaseMethodParams mp
  using pg_temp.qv_btx_methods x
  where x.act = 1 and mp.IdBaseMethod = x.dbid;
  insert into MD_BaseMethodParams (IdBaseMethod, Ordinal, IdBaseMethodParam)
  select x.dbid, row_number() over (partition by p.n order by p.m), p.id_param
  from pg_temp.qv_btx_params p
  join pg_temp.qv_btx_methods x on x.n = p.n
  where x.act <> 2 and p.id_param > 0;
end
$$;

-- Stores the DerivedAttribs list read into the work tables: the list is the type's whole list.
create or replace function qv_basetype_store_derived(id_type integer)
returns void
language plpgsql as $$
declare
  r record;
begin
  perform qv_basetype_check_twice(array(select x.id from pg_temp.qv_btx_derived x where x.act in (1, 2)
                                        group by x.id having count(*) > 1), 'Связанный атрибут');
  select x.id into r from pg_temp.qv_btx_derived x
  where x.act in (1, 2)
    and not exists (select 1 from MD_DerivedAttribs d where d.IdDerivedAttrib = x.id and d.IdBaseType = id_type)
  order by x.n limit 1;
  if found then
    raise exception 'Связанный атрибут с кодом % не найден у базового типа с кодом %', r.id, id_type
      using errcode = 'P0002';
  end if;
  select x.n, x.name, x.alias into r from pg_temp.qv_btx_derived x
  where x.act <> 2 and (coalesce(btrim(x.name), '') = '' or coalesce(btrim(x.alias), '') = '')
  order by x.n limit 1;
  if found then
    perform qv_xml_require(null, format('DerivedAttribs/DerivedAttrib[%s]/%s', r.n,
                                        case when coalesce(btrim(r.name), '') = '' then 'DerivedAttribName'
                                             else 'DerivedAttribAlias' end));
  end if;
  select x.id_derived, x.alias into r from pg_temp.qv_btx_derived x
  where x.act <> 2 and not exists (select 1 from MD_BaseTypes t where t.IdBaseType = x.id_derived)
  order by x.n limit 1;
  if found then
    raise exception 'Связанный базовый тип с кодом % не найден (атрибут "%")', coalesce(r.id_derived, 0), r.alias
      using errcode = '23503';
  end if;
  select x.id_relation, x.alias into r from pg_temp.qv_btx_derived x
  where x.act <> 2 and not exists (select 1 from MD_RelationTypes t where t.IdRelationType = x.id_relation)
  order by x.n limit 1;
  if found then
    raise exception 'Тип связи с кодом % не найден (атрибут "%")', coalesce(r.id_relation, 0), r.alias
      using errcode = '23503';
  end if;
  select x.id_method, x.alias into r from pg_temp.qv_btx_derived x
  where x.act <> 2 and x.id_method is not null
    and not exists (select 1 from MD_BaseMethods m where m.IdBaseMethod = x.id_method)
  order by x.n limit 1;
  if found then
    raise exception 'Метод с кодом % не найден (атрибут "%")', r.id_method, r.alias using errcode = '23503';
  end if;
  select lower(x.alias) as alias into r from pg_temp.qv_btx_derived x where x.act <> 2
  group by lower(x.alias) having count(*) > 1 limit 1;
  if found then
    raise exception 'Связанный атрибут с псевдонимом "%" указан в описании базового типа больше одного раза', r.alias
      using errcode = '23505';
  end if;
  select x.alias into r from pg_temp.qv_btx_derived x
  join MD_DerivedAttribs d on lower(d.DerivedAttribAlias) = lower(x.alias) and d.IdBaseType <> id_type
  where x.act <> 2 order by x.n limit 1;
  if found then
    raise exception 'Связанный атрибут с псевдонимом "%" уже существует', r.alias using errcode = '23505';
  end if;

  -- Related attributes whose target type or relation changes while instances are linked through them
  -- cannot change (the links would no longer match).
  select x.alias into r from pg_temp.qv_btx_derived x
  join MD_DerivedAttribs d on d.IdDerivedAttrib = x.id
  where x.act = 1 and d.IdBaseTypeDerived <> x.id_derived
  order by x.n limit 1;

  begin
    delete from MD_DerivedAttribs d
    where d.IdBaseType = id_type
      and not exists (select 1 from pg_temp.qv_btx_derived x where x.act = 1 and x.id = d.IdDerivedAttrib);

    update MD_DerivedAttribs d
       set IdBaseTypeDerived = x.id_derived, IdRelationType = x.id_relation, IdBaseMethod = x.id_method,
           DerivedAttribName = x.name, DerivedAttribAlias = x.alias, DerivedAttribDescript = x.descript,
           Ordinal = x.n
      from pg_temp.qv_btx_derived x
     where x.act = 1 and d.IdDerivedAttrib = x.id and d.IdBaseType = id_type;
  exception
    when foreign_key_violation then
      raise exception 'Связанный атрибут %нельзя изменить: есть связи экземпляров через этот атрибут',
        coalesce('"' || r.alias || '" ', '') using errcode = '23503';
  end;
  update pg_temp.qv_btx_derived set dbid = id where act = 1;

  with ins as (
    insert into MD_DerivedAttribs (IdBaseType, IdBaseTypeDerived, IdRelationType, IdBaseMethod, DerivedAttribName,
                                   DerivedAttribAlias, DerivedAttribDescript, Ordinal)
    select id_type, x.id_derived, x.id_relation, x.id_method, x.name, x.alias, x.descript, x.n
    from pg_temp.qv_btx_derived x
    where x.act = 0
    order by x.n
    returning IdDerivedAttrib, Ordinal)
  update pg_temp.qv_btx_derived x set dbid = ins.IdDerivedAttrib from ins where x.act = 0 and x.n = ins.Ordinal;

  perform qv_basetype_store_props('D');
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

-- Refuses a document text that holds a character XML cannot carry, raw or as a character reference
-- (called when the document does not parse, to say why in terms of the document),
-- naming the element it stands in (the last start tag before it).
create or replace function qv_basetype_check_chars(document text)
returns void
language plpgsql immutable as $$
declare
  found_at text[];
  code integer;
  head text;
  element_name text;
begin
  found_at := regexp_match(document, '(' || qv_xml_bad_chars() || '|&#0*(?:[1-8]|1[1-2]|1[4-9]|2[0-9]|3[01]|65534|65535);'
                                     || '|&#[xX]0*(?:[1-8]|[bBcC]|[eEfF]|1[0-9a-fA-F]|[fF]{3}[eEfF]);)');
  if found_at is null then
    return;
  end if;
  if left(found_at[1], 2) = '&#' then
    code := case when lower(substr(found_at[1], 3, 1)) = 'x'
                 then ('x' || lpad(rtrim(substr(found_at[1], 4), ';'), 8, '0'))::bit(32)::integer
                 else rtrim(substr(found_at[1], 3), ';')::integer end;
  else
    code := ascii(found_at[1]);
  end if;
  head := left(document, strpos(document, found_at[1]) - 1);
  element_name := (regexp_match(head, '.*<([A-Za-z_][A-Za-z0-9_.:-]*)[^<>]*>', 's'))[1];
  raise exception 'Элемент % описания базового типа содержит недопустимый символ (код %): такие символы не хранятся',
    coalesce(element_name, '(корневой)'), code using errcode = '22P05';
end
$$;

-- Stores a base-type document: the root element (of any name) holds one BaseType. Its Action (0
-- insert, 1 update, 2 delete; without it: update for a stored type, insert for IdBaseType 0) says what
-- happens to the type; an update changes only the general values present (so the action document that
-- moves a type to another group carries just IdBaseType and IdBaseTypeGroup). Each list present is the
-- type's whole list: items with action 2 and stored items absent from it are deleted, the others
-- updated (action 1, or a stored id without action) or inserted, in the order of the list. A list absent
-- from the document stays as it is.
--
-- The document is refused, with nothing written, when a number or action code cannot be read, an update
-- or delete lacks its id, there is more than one BaseType, a text holds a character XML cannot carry,
-- the document is longer than qv_basetype_document_limit, or another login holds the type checked out.
-- One call is bounded: a wait for rows that another transaction is changing ends after lock_timeout,
-- and the call stops between its steps once it has run longer than qv_basetype_time_limit (a
-- statement_timeout set on the function would not apply to the statement already running).
-- ResultXML: the stored type's document with all ids (for a deleted type just its IdBaseType).
create or replace function sp_APP_BaseTypes(XMLText text, inout ResultXML text default null,
                                            out return_value integer)
language plpgsql
set lock_timeout = '10s'
as $$
declare
  started timestamptz := clock_timestamp();
  doc xml;
  bt record;
  act integer;
  id_type integer;
  id_group integer;
  holder record;
begin
  perform qv_require_permission('sp_APP_BaseTypes', 'изменять базовые типы');

  if XMLText is null or XMLText = '' then
    raise exception 'Не задано описание базового типа' using errcode = '22004';
  end if;
  if octet_length(XMLText) > qv_basetype_document_limit() then
    raise exception 'Описание базового типа слишком велико: % байт, допускается не более % МБ',
      octet_length(XMLText), qv_basetype_document_limit() / (1024 * 1024) using errcode = '54000';
  end if;
  begin
    doc := xmlparse(document XMLText);
  exception
    when others then
      -- A character XML cannot carry is named with the element it stands in; other faults as the parser
      -- reports them.
      perform qv_basetype_check_chars(XMLText);
      raise exception 'Описание базового типа не является правильным XML-документом: %', sqlerrm
        using errcode = '2200M';
  end;
  perform qv_basetype_work_tables();
  perform qv_basetype_read(doc);
  case (select count(*) from pg_temp.qv_btx_raw where depth = 1)
    when 0 then
      raise exception 'Не найден элемент описания объекта (<BaseType>)' using errcode = '2200M';
    when 1 then
      null;
    else
      raise exception 'Описание базового типа содержит больше одного элемента <BaseType>: сохраняется один тип за вызов'
        using errcode = '2200M';
  end case;
  select r.bt_action as action, qv_xml_int(r.bt_id, 'BaseType/IdBaseType', 0) as id, r.bt_group as id_group,
         r.bt_name as name, r.bt_alias as alias, r.bt_descript as descript,
         r.has_attribs, r.has_derived, r.has_methods into bt
  from pg_temp.qv_btx_raw r where r.depth = 1;

  act := qv_xml_action(bt.action, bt.id, 'BaseType', 'Action', 'IdBaseType');
  id_type := case when act = 0 then 0 else bt.id end;
  id_group := qv_xml_ref(bt.id_group, 'BaseType/IdBaseTypeGroup');
  perform qv_xml_text(bt.name, 'BaseType/BaseTypeName'), qv_xml_text(bt.alias, 'BaseType/BaseTypeAlias'),
          qv_xml_text(bt.descript, 'BaseType/BaseTypeDescript');
  perform qv_basetype_check_time(started);

  if act <> 0 then
    -- A type that another login holds checked out is changed only by that login.
    select c.UserName, c.CheckedOut, t.BaseTypeAlias into holder
    from APP_CheckOuts c join MD_BaseTypes t on t.IdBaseType = c.DBID
    where c.ItemType = 'T' and c.DBID = id_type;
    if found and holder.UserName <> session_user then
      raise exception 'Базовый тип "%" заблокирован пользователем % с %: изменения не сохранены',
        holder.BaseTypeAlias, holder.UserName, to_char(holder.CheckedOut, 'DD.MM.YYYY HH24:MI')
        using errcode = '55006';
    end if;
  end if;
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
    values (id_group, qv_xml_require(bt.name, 'BaseType/BaseTypeName'), qv_xml_require(bt.alias, 'BaseType/BaseTypeAlias'),
            bt.descript, (select coalesce(max(Ordinal), 0) + 1 from MD_BaseTypes))
    returning IdBaseType into id_type;
    -- The new type is open to the roles of the user who made it, so that it shows in that user's lists.
    insert into USR_AllowedBaseTypes (IdRole, IdBaseType)
    select r, id_type from qv_current_role_ids() r
    on conflict do nothing;
  else
    if bt.name is not null then
      perform qv_xml_require(bt.name, 'BaseType/BaseTypeName');
    end if;
    if bt.alias is not null then
      perform qv_xml_require(bt.alias, 'BaseType/BaseTypeAlias');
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

  if bt.has_attribs then
    perform qv_basetype_store_attribs(id_type);
    perform qv_basetype_check_time(started);
  end if;
  if bt.has_methods then
    perform qv_basetype_store_methods(id_type);
    perform qv_basetype_check_time(started);
  end if;
  if bt.has_derived then
    perform qv_basetype_store_derived(id_type);
    perform qv_basetype_check_time(started);
  end if;

  ResultXML := qv_basetype_document(id_type);
  perform qv_basetype_check_time(started);
  return_value := 0;
exception
  when lock_not_available then
    raise exception 'Базовый тип с кодом % сейчас сохраняет другой пользователь: ожидание прервано через % с',
      coalesce(id_type, 0), extract(epoch from current_setting('lock_timeout')::interval)::integer
      using errcode = '55P03';
end
$$;

insert into qv_schema_version (version, description)
values (600, 'base types as XML documents: serialiser and store procedure')
on conflict (version) do nothing;
