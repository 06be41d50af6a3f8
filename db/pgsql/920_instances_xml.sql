-- The database side of the instance controller (library pellion2): an instance as the rows of its
-- document, the save of a document's changes with their binary values, the delete, the signature test
-- and the chunked read of binary values.
--
-- The controller reads and checks the incoming document itself and hands the changes over as one JSON
-- text (a bound value); nothing of the document is ever spliced into SQL. Every procedure works only on
-- types the current user may see. The save and the delete are refused while another login holds the
-- instance's check-out.

-- A binary value given with its base type (as the save below gives it) skips the check trigger on
-- insert: the composite foreign keys hold it to the instance's type and to the store's kind all the same,
-- and the trigger, written in PL/pgSQL, would copy a large value several times (a 100 MB value took
-- seconds). Without the base type, and on a change of instance or attribute, the trigger runs as before.
drop trigger if exists tr_md_dstoreblob_check on MD_DStoreBlob;
create or replace trigger tr_md_dstoreblob_check_insert
  before insert on MD_DStoreBlob
  for each row when (new.IdBaseType is null) execute function qv_md_value_check();
create or replace trigger tr_md_dstoreblob_check_update
  before update of IdInstance, IdBaseAttrib on MD_DStoreBlob
  for each row execute function qv_md_value_check();

-- The base type of an instance the current user may see; refused when the instance does not exist, and
-- in the same words when the user may not see its type, so that no login learns which hidden ids exist.
create or replace function qv_instance_visible_type(id_instance integer)
returns integer
language plpgsql stable as $$
declare
  id_type integer;
begin
  select IdBaseType into id_type from MD_Instances where IdInstance = id_instance;
  if not found or qv_instance_hidden(id_instance) then
    raise exception 'Экземпляр % не найден', coalesce(id_instance::text, 'NULL') using errcode = 'P0002';
  end if;
  return id_type;
end
$$;

-- Refuses a base type that does not exist or that the current user may not see.
create or replace function qv_basetype_require_visible(id_type integer)
returns void
language plpgsql stable as $$
declare
  type_name varchar;
begin
  select BaseTypeName into type_name from MD_BaseTypes where IdBaseType = id_type;
  if not found then
    raise exception 'Базовый тип % не найден', coalesce(id_type::text, 'NULL') using errcode = 'P0002';
  end if;
  if id_type not in (select qv_visible_base_types()) then
    raise exception 'Недостаточно прав: пользователю "%" не разрешён доступ к базовому типу "%".', session_user, type_name
      using errcode = '42501';
  end if;
end
$$;

-- The signature state of an instance: 0 without a signature, 1 when the signature is the SHA-256 digest
-- of the instance's snapshot text, 2 when it is not.
create or replace function qv_instance_sign_state(id_instance integer)
returns integer
language sql stable as $$
  select case when i.DigitalSign is null then 0
              when i.DigitalSign = sha256(convert_to(qv_instance_snapshot(i.IdInstance)::text, 'UTF8')) then 1
              else 2 end
  from MD_Instances i where i.IdInstance = id_instance
$$;

-- The rows of an instance's document: first the header (RowKind 0: the type's alias, the signature state
-- and, in AttribValue, the instance's version mark, which a save of the document hands back), then one row per base attribute (RowKind 1) in attribute order and one per related attribute
-- (RowKind 2, AttribValue the linked ids in link order, separated by commas). Values are in the text
-- form of the client's documents; a text attribute with a stored rich-text storage text gives that
-- text; a binary value gives its size and the Base64 form of its checksum. IdInstance 0 or below: a new
-- instance of IdBaseType with the attributes' default values.
create or replace function sp_MD_GetInstanceXML(IdInstance integer, IdBaseType integer)
returns table (RowKind integer, BaseTypeAlias varchar, AttribAlias varchar, DataKind smallint, Graphic boolean,
               AttribValue text, DataSize bigint, Checksum text, SignState integer)
language plpgsql stable as $$
declare
  id_instance integer := coalesce(sp_md_getinstancexml.IdInstance, 0);
  id_type integer;
begin
  if id_instance > 0 then
    id_type := qv_instance_visible_type(id_instance);
  else
    id_type := sp_md_getinstancexml.IdBaseType;
    perform qv_basetype_require_visible(id_type);
    id_instance := 0;
  end if;

  return query
  select 0, t.BaseTypeAlias, null::varchar, null::smallint, null::boolean,
         (select qv_instance_version_mark(i) from MD_Instances i where i.IdInstance = id_instance), null::bigint,
         null::text, case when id_instance > 0 then qv_instance_sign_state(id_instance) else 0 end
  from MD_BaseTypes t where t.IdBaseType = id_type;

  return query
  select 1, null::varchar, b.BaseAttribAlias, b.DataKind,
         exists (select 1 from MD_BaseAttribProps p
                 where p.IdBaseAttrib = b.IdBaseAttrib and lower(p.PropertyAlias) = 'graphic'
                   and lower(coalesce(p.PropertyValue, '')) in ('true', '1')),
         case when id_instance <= 0 then case when b.DataKind = 3 then null else b.DefaultAttribValue end
              else case b.DataKind
                when 0 then (select trim_scale(v.AttribValue)::text from MD_DStoreFloat v
                             where v.IdInstance = id_instance and v.IdBaseAttrib = b.IdBaseAttrib)
                when 1 then (select to_char(v.AttribValue, 'YYYY-MM-DD"T"HH24:MI:SS.MS') from MD_DStoreDate v
                             where v.IdInstance = id_instance and v.IdBaseAttrib = b.IdBaseAttrib)
                when 2 then (select case when v.AttribValue then '1' else '0' end from MD_DStoreBool v
                             where v.IdInstance = id_instance and v.IdBaseAttrib = b.IdBaseAttrib)
                when 3 then (select encode(v.Checksum, 'base64') from MD_DStoreBlob v
                             where v.IdInstance = id_instance and v.IdBaseAttrib = b.IdBaseAttrib)
                when 4 then (select v.AttribValue::text from MD_DStoreInt v
                             where v.IdInstance = id_instance and v.IdBaseAttrib = b.IdBaseAttrib)
                when 5 then coalesce(
                  (select r.RvfText from MD_DStoreRvf r
                   where r.IdInstance = id_instance and r.IdBaseAttrib = b.IdBaseAttrib and r.RvfText is not null),
                  (select v.AttribValue from MD_DStoreText v
                   where v.IdInstance = id_instance and v.IdBaseAttrib = b.IdBaseAttrib))
                when 6 then (select v.AttribValue::text from MD_DStoreString v
                             where v.IdInstance = id_instance and v.IdBaseAttrib = b.IdBaseAttrib)
              end
         end,
         case when b.DataKind = 3 then
           coalesce((select v.DataSize from MD_DStoreBlob v
                     where v.IdInstance = id_instance and v.IdBaseAttrib = b.IdBaseAttrib), 0)
         end,
         null::text, null::integer
  from MD_BaseAttribs b
  where b.IdBaseType = id_type
  order by b.Ordinal, b.IdBaseAttrib;

  return query
  select 2, null::varchar, d.DerivedAttribAlias, null::smallint, null::boolean,
         (select string_agg(l.IdDerivedInstance::text, ',' order by l.IdDerivedAttrInstance)
          from MD_DerivedAttrInstances l
          where l.IdInstance = id_instance and l.IdDerivedAttrib = d.IdDerivedAttrib),
         null::bigint, null::text, null::integer
  from MD_DerivedAttribs d
  where d.IdBaseType = id_type
  order by d.Ordinal, d.IdDerivedAttrib;
end
$$;

-- The signature state of an instance (see qv_instance_sign_state).
create or replace function sp_MD_VerifyInstanceSignature(IdInstance integer, out SignState integer)
language plpgsql stable as $$
begin
  perform qv_instance_visible_type(sp_md_verifyinstancesignature.IdInstance);
  SignState := qv_instance_sign_state(sp_md_verifyinstancesignature.IdInstance);
end
$$;

-- Up to Count bytes of a binary value from byte StartAt on (0-based), read as a slice of the stored
-- value, and the checksum of the whole value. No value, or a position at or past its end: no bytes.
create or replace function sp_MD_ReadAttributeData(IdInstance integer, AttribAlias varchar, StartAt bigint,
                                                   Count integer, out Data bytea, out Checksum bytea)
language plpgsql stable as $$
declare
  id_type integer := qv_instance_visible_type(sp_md_readattributedata.IdInstance);
  id_attrib integer;
begin
  if sp_md_readattributedata.StartAt is null or sp_md_readattributedata.StartAt < 0
     or sp_md_readattributedata.Count is null or sp_md_readattributedata.Count < 0 then
    raise exception 'Неверная часть значения: позиция %, длина %', coalesce(sp_md_readattributedata.StartAt::text, 'NULL'),
      coalesce(sp_md_readattributedata.Count::text, 'NULL') using errcode = '22023';
  end if;
  select b.IdBaseAttrib into id_attrib from MD_BaseAttribs b
  where b.IdBaseType = id_type and lower(b.BaseAttribAlias) = lower(sp_md_readattributedata.AttribAlias) and b.DataKind = 3;
  if not found then
    raise exception 'Двоичный атрибут "%" не принадлежит базовому типу экземпляра %',
      coalesce(sp_md_readattributedata.AttribAlias, 'NULL'), sp_md_readattributedata.IdInstance using errcode = '22023';
  end if;
  -- Only the slice is read from the out-of-line value. A stored value is below 1 GiB, so a position past
  -- its end is the only one that does not fit the slice's integer offset.
  select case when sp_md_readattributedata.StartAt >= v.DataSize then ''::bytea
              else substring(v.AttribValue from (least(sp_md_readattributedata.StartAt, 2147483646) + 1)::integer
                             for sp_md_readattributedata.Count) end,
         v.Checksum
    into Data, Checksum
  from MD_DStoreBlob v where v.IdInstance = sp_md_readattributedata.IdInstance and v.IdBaseAttrib = id_attrib;
  Data := coalesce(Data, ''::bytea);
end
$$;

-- The value of the text of a decimal of the client's documents: a finite number that a double holds
-- (the client shows decimals as doubles); anything else, also NaN, Infinity and 1e400, is refused.
create or replace function qv_decimal_value(value text)
returns numeric
language plpgsql immutable as $$
declare
  n numeric := trim(value)::numeric;
begin
  if n in ('NaN'::numeric, 'Infinity'::numeric, '-Infinity'::numeric) then
    raise exception 'not a finite number' using errcode = '22023';
  end if;
  perform n::double precision;
  return n;
end
$$;

-- The value of the text of a date of the client's documents: a calendar date, year-month-day, with a
-- time of day or without; the server's own words (infinity, epoch, now, today, tomorrow...) are refused.
create or replace function qv_date_value(value text)
returns timestamp
language plpgsql stable as $$
begin
  if value !~ '^\s*\d{1,4}-\d{1,2}-\d{1,2}([Tt ]\s*\d{1,2}:\d{1,2}(:\d{1,2}([.,]\d+)?)?)?\s*$' then
    raise exception 'not a calendar date' using errcode = '22023';
  end if;
  return replace(trim(value), ',', '.')::timestamp(3);
end
$$;

-- The value of the text of a boolean of the client's documents: 1 or true, 0 or false; nothing else.
create or replace function qv_boolean_value(value text)
returns boolean
language plpgsql immutable as $$
begin
  case lower(trim(value))
    when '1', 'true' then return true;
    when '0', 'false' then return false;
    else raise exception 'not a boolean' using errcode = '22023';
  end case;
end
$$;

-- Converts the text of a value of the client's documents to the value kind's type and stores it; Null
-- removes the value. A text value drops the attribute's rich-text storage text. A text that is no value
-- of the kind is refused in the program's words.
create or replace function qv_instance_store_value(id_instance integer, attrib MD_BaseAttribs, value text)
returns void
language plpgsql as $$
begin
  begin
    case attrib.DataKind
      when 0 then
        delete from MD_DStoreFloat where IdInstance = id_instance and IdBaseAttrib = attrib.IdBaseAttrib;
        if value is not null then
          insert into MD_DStoreFloat (IdInstance, IdBaseAttrib, AttribValue) values (id_instance, attrib.IdBaseAttrib, qv_decimal_value(value));
        end if;
      when 1 then
        delete from MD_DStoreDate where IdInstance = id_instance and IdBaseAttrib = attrib.IdBaseAttrib;
        if value is not null then
          insert into MD_DStoreDate (IdInstance, IdBaseAttrib, AttribValue) values (id_instance, attrib.IdBaseAttrib, qv_date_value(value));
        end if;
      when 2 then
        delete from MD_DStoreBool where IdInstance = id_instance and IdBaseAttrib = attrib.IdBaseAttrib;
        if value is not null then
          insert into MD_DStoreBool (IdInstance, IdBaseAttrib, AttribValue) values (id_instance, attrib.IdBaseAttrib, qv_boolean_value(value));
        end if;
      when 4 then
        delete from MD_DStoreInt where IdInstance = id_instance and IdBaseAttrib = attrib.IdBaseAttrib;
        if value is not null then
          insert into MD_DStoreInt (IdInstance, IdBaseAttrib, AttribValue) values (id_instance, attrib.IdBaseAttrib, trim(value)::integer);
        end if;
      when 5 then
        delete from MD_DStoreText where IdInstance = id_instance and IdBaseAttrib = attrib.IdBaseAttrib;
        delete from MD_DStoreRvf where IdInstance = id_instance and IdBaseAttrib = attrib.IdBaseAttrib;
        if value is not null then
          insert into MD_DStoreText (IdInstance, IdBaseAttrib, AttribValue) values (id_instance, attrib.IdBaseAttrib, value);
        end if;
      when 6 then
        delete from MD_DStoreString where IdInstance = id_instance and IdBaseAttrib = attrib.IdBaseAttrib;
        if value is not null then
          insert into MD_DStoreString (IdInstance, IdBaseAttrib, AttribValue) values (id_instance, attrib.IdBaseAttrib, value);
        end if;
      else
        -- A binary value comes with its size; without one, an empty element removes the value.
        if value is not null then
          raise exception 'Значение двоичного атрибута "%" передаётся отдельно', attrib.BaseAttribAlias using errcode = 'P0001';
        end if;
        delete from MD_DStoreBlob where IdInstance = id_instance and IdBaseAttrib = attrib.IdBaseAttrib;
    end case;
  exception
    when data_exception then
      raise exception 'Неверное значение атрибута "%": "%"', attrib.BaseAttribAlias, left(value, 100) using errcode = '22023';
  end;
end
$$;

-- The elements of one list of a change document ("values", "blobs", "links"): none when the document has
-- no such list (or Null), each an object; anything else is refused in the program's words.
create or replace function qv_instance_changes_list(doc jsonb, list text)
returns setof jsonb
language plpgsql immutable as $$
begin
  if doc->list is null or jsonb_typeof(doc->list) = 'null' then
    return;
  end if;
  if (case when jsonb_typeof(doc->list) = 'array'
           then exists (select 1 from jsonb_array_elements(doc->list) x where jsonb_typeof(x) <> 'object')
           else true end) then
    raise exception 'Неверное описание изменений экземпляра: "%" не является списком описаний', list using errcode = '22023';
  end if;
  return query select x from jsonb_array_elements(doc->list) x;
end
$$;

-- Saves the changes of an instance document. IdInstance 0 or below creates an instance of the type
-- BaseTypeAlias in the state "Новый"; an existing instance must be of that type and must not be checked
-- out by another login. Changes (JSON): "values" [{"a": alias, "v": text or null}], "blobs" [{"a": alias,
-- "size": bytes}] (size 0 removes the value, above 0 takes the next size bytes of BinaryData, which holds
-- the values' bytes one after the other in this order), "links"
-- [{"a": alias, "ids": [id, ...]}] (the attribute's links become these, in order). Ids of instances that
-- no longer exist or that the login may not see are named in Warning alike and not linked; links to
-- instances the login may not see stay. The instance's name becomes the value of the type's
-- first string attribute (the type's name and the id when that is empty); a type without a string
-- attribute gives the name nothing to follow, so a name its instance already has stays, and only an
-- instance without one is named by its type and id. A published instance becomes
-- "Изменён", and a version is recorded. A document that is not an object, a list that is not a list of
-- objects, a value that is no value of its attribute's kind, a size or a linked id that is not a whole
-- number of its range is refused in the program's words (SQLSTATE 22023).
--
-- An existing instance is saved under its row lock, so that saves of one instance follow one another. When
-- the changes name the version mark their document was loaded with ("version"), the save is refused
-- (SQLSTATE 40001) if the instance has changed since: another save, a change recorded apart from a save
-- or a version made current came in between, and this save would overwrite it unseen. InstanceVersion
-- returns the mark of the saved state, which the next save of the same document names.
drop function if exists sp_MD_SaveInstanceXML(integer, varchar, text, bytea);
create or replace function sp_MD_SaveInstanceXML(inout IdInstance integer, BaseTypeAlias varchar, Changes text,
                                                 BinaryData bytea default null, out Warning varchar,
                                                 out return_value integer, out InstanceVersion varchar)
language plpgsql as $$
declare
  id_type integer;
  type_name varchar;
  id_instance integer := coalesce(sp_md_saveinstancexml.IdInstance, 0);
  current_type integer;
  doc jsonb;
  e jsonb;
  attrib MD_BaseAttribs;
  derived MD_DerivedAttribs;
  wanted bigint;
  taken bigint := 0;
  available bigint := coalesce(octet_length(sp_md_saveinstancexml.BinaryData), 0);
  link_id integer;
  link_text text;
  dropped text[] := array[]::text[];
  first_string text;
  present_mark text;
begin
  perform qv_require_permission('sp_MD_SaveInstanceXML', 'сохранять экземпляры');
  select t.IdBaseType, t.BaseTypeName into id_type, type_name from MD_BaseTypes t
  where lower(t.BaseTypeAlias) = lower(sp_md_saveinstancexml.BaseTypeAlias);
  if not found then
    raise exception 'Базовый тип "%" не найден', coalesce(sp_md_saveinstancexml.BaseTypeAlias, 'NULL') using errcode = 'P0002';
  end if;
  perform qv_basetype_require_visible(id_type);
  begin
    doc := coalesce(sp_md_saveinstancexml.Changes, '{}')::jsonb;
  exception
    when others then
      raise exception 'Неверное описание изменений экземпляра' using errcode = '22023';
  end;
  -- An array or a single value changes nothing: it would only record a version of the same data.
  if jsonb_typeof(doc) <> 'object' then
    raise exception 'Неверное описание изменений экземпляра' using errcode = '22023';
  end if;

  if id_instance > 0 then
    current_type := qv_instance_visible_type(id_instance);
    if current_type <> id_type then
      raise exception 'Экземпляр % не является экземпляром базового типа "%"', id_instance, type_name using errcode = '22023';
    end if;
    -- The row lock first: a check-out taken while this call waited for it is seen.
    select qv_instance_version_mark(i) into present_mark from MD_Instances i where i.IdInstance = id_instance for update;
    perform qv_instance_require_unlocked(id_instance);
    if doc ? 'version' and doc->>'version' is distinct from present_mark then
      raise exception 'Экземпляр % изменён после загрузки его описания: его сохранил другой пользователь или другая программа. Изменения не сохранены.',
        id_instance using errcode = '40001';
    end if;
  else
    -- A new instance starts with the name the document brings (an exported one), kept unless a string
    -- value names it.
    insert into MD_Instances (IdBaseType, InstanceName, GeneratorStatus)
    values (id_type, left(coalesce(doc->>'name', ''), 8000), 1)
    returning MD_Instances.IdInstance into id_instance;
  end if;

  for e in select x from qv_instance_changes_list(doc, 'values') x loop
    select * into attrib from MD_BaseAttribs b where b.IdBaseType = id_type and lower(b.BaseAttribAlias) = lower(e->>'a');
    if not found then
      raise exception 'Атрибут "%" не принадлежит базовому типу "%"', e->>'a', type_name using errcode = '22023';
    end if;
    if jsonb_typeof(e->'v') in ('object', 'array') then
      raise exception 'Неверное значение атрибута "%": "%"', attrib.BaseAttribAlias, left(e->>'v', 100) using errcode = '22023';
    end if;
    perform qv_instance_store_value(id_instance, attrib, e->>'v');
  end loop;

  for e in select x from qv_instance_changes_list(doc, 'blobs') x loop
    select * into attrib from MD_BaseAttribs b
    where b.IdBaseType = id_type and lower(b.BaseAttribAlias) = lower(e->>'a') and b.DataKind = 3;
    if not found then
      raise exception 'Двоичный атрибут "%" не принадлежит базовому типу "%"', e->>'a', type_name using errcode = '22023';
    end if;
    wanted := case when e->>'size' ~ '^\d{1,18}$' then (e->>'size')::bigint end;
    delete from MD_DStoreBlob where MD_DStoreBlob.IdInstance = id_instance and IdBaseAttrib = attrib.IdBaseAttrib;
    if wanted is null then
      raise exception 'Неверный размер значения атрибута "%"', attrib.BaseAttribAlias using errcode = '22023';
    end if;
    if wanted > 0 then
      if available - taken < wanted then
        raise exception 'Значение атрибута "%" получено не полностью: % байт из %', attrib.BaseAttribAlias,
          greatest(available - taken, 0), wanted using errcode = '22023';
      end if;
      -- A single value is stored as it came, without a copy.
      insert into MD_DStoreBlob (IdInstance, IdBaseAttrib, IdBaseType, AttribValue, FileName)
      values (id_instance, attrib.IdBaseAttrib, id_type,
              case when taken = 0 and wanted = available then sp_md_saveinstancexml.BinaryData
                   else substring(sp_md_saveinstancexml.BinaryData from (taken + 1)::integer for wanted::integer) end,
              null);
      taken := taken + wanted;
    end if;
  end loop;

  for e in select x from qv_instance_changes_list(doc, 'links') x loop
    select * into derived from MD_DerivedAttribs d where d.IdBaseType = id_type and lower(d.DerivedAttribAlias) = lower(e->>'a');
    if not found then
      raise exception 'Связанный атрибут "%" не принадлежит базовому типу "%"', e->>'a', type_name using errcode = '22023';
    end if;
    -- Links to instances the login may not see were never shown to it: they stay as they are.
    delete from MD_DerivedAttrInstances l where l.IdInstance = id_instance and l.IdDerivedAttrib = derived.IdDerivedAttrib
      and exists (select 1 from MD_Instances h where h.IdInstance = l.IdDerivedInstance
                    and h.IdBaseType = any ((select qv_visible_base_type_ids())::int[]));
    if jsonb_typeof(coalesce(e->'ids', '[]')) not in ('array', 'null') then
      raise exception 'Неверное описание изменений экземпляра: связи атрибута "%" не являются списком', derived.DerivedAttribAlias
        using errcode = '22023';
    end if;
    select x #>> '{}' into link_text
    from jsonb_array_elements(case when jsonb_typeof(e->'ids') = 'array' then e->'ids' else '[]' end) x
    where case when jsonb_typeof(x) in ('number', 'string') and x #>> '{}' ~ '^\s*-?\d{1,10}\s*$'
               then (x #>> '{}')::bigint not between -2147483648 and 2147483647
               else true end
    limit 1;
    if found then
      raise exception 'Неверный код связанного экземпляра в атрибуте "%": "%"', derived.DerivedAttribAlias, left(link_text, 100)
        using errcode = '22023';
    end if;
    for link_id in select (x #>> '{}')::integer
                   from jsonb_array_elements(case when jsonb_typeof(e->'ids') = 'array' then e->'ids' else '[]' end)
                        with ordinality t(x, n) order by n loop
      -- An instance the login may not see is treated as one that does not exist: it is not linked, and
      -- it is named as a missing one also when a link to it is already there (and stays).
      if not exists (select 1 from MD_Instances i where i.IdInstance = link_id
                       and i.IdBaseType = any ((select qv_visible_base_type_ids())::int[])) then
        dropped := dropped || format('%s (%s)', link_id, derived.DerivedAttribAlias);
      elsif not exists (select 1 from MD_DerivedAttrInstances l
                        where l.IdInstance = id_instance and l.IdDerivedAttrib = derived.IdDerivedAttrib
                          and l.IdDerivedInstance = link_id) then
        insert into MD_DerivedAttrInstances (IdDerivedAttrib, IdInstance, IdDerivedInstance)
        values (derived.IdDerivedAttrib, id_instance, link_id);
      end if;
    end loop;
  end loop;

  select s.AttribValue into first_string
  from MD_BaseAttribs b join MD_DStoreString s on s.IdBaseAttrib = b.IdBaseAttrib and s.IdInstance = id_instance
  where b.IdBaseType = id_type and b.DataKind = 6 and b.IdBaseAttrib = (
    select f.IdBaseAttrib from MD_BaseAttribs f where f.IdBaseType = id_type and f.DataKind = 6
    order by f.Ordinal, f.IdBaseAttrib limit 1);
  update MD_Instances i
     set InstanceName = case when coalesce(first_string, '') <> '' then first_string
                             when i.InstanceName <> '' and not exists (
                               select 1 from MD_BaseAttribs f where f.IdBaseType = id_type and f.DataKind = 6)
                               then i.InstanceName
                             else format('%s %s', type_name, id_instance) end,
         GeneratorStatus = case when i.GeneratorStatus = 0 then 2 else i.GeneratorStatus end
   where i.IdInstance = id_instance;
  if taken <> available then
    raise exception 'Получены двоичные данные, которых нет в описании объекта (% байт из %)', available - taken, available
      using errcode = '22023';
  end if;
  perform qv_instance_new_version(id_instance);

  sp_md_saveinstancexml.IdInstance := id_instance;
  InstanceVersion := (select qv_instance_version_mark(i) from MD_Instances i where i.IdInstance = id_instance);
  if cardinality(dropped) > 0 then
    Warning := format('Связанные экземпляры не найдены, связи с ними не сохранены: %s', array_to_string(dropped, ', '));
  end if;
  return_value := 0;
end
$$;

-- Deletes an instance; refused while another login holds its check-out.
create or replace function sp_MD_DeleteInstanceXML(IdInstance integer, out return_value integer)
language plpgsql as $$
begin
  perform qv_require_permission('sp_MD_DeleteInstanceXML', 'удалять экземпляры');
  perform qv_instance_visible_type(sp_md_deleteinstancexml.IdInstance);
  -- The row lock first: a check-out taken while this call waited for it is seen.
  perform 1 from MD_Instances i where i.IdInstance = sp_md_deleteinstancexml.IdInstance for update;
  perform qv_instance_require_unlocked(sp_md_deleteinstancexml.IdInstance);
  delete from MD_Instances i where i.IdInstance = sp_md_deleteinstancexml.IdInstance;
  return_value := 0;
end
$$;

-- Versions recorded while a card still stored a rich text in two steps lack the storage text of the text
-- they record (the version was taken between the steps). Such a version takes the storage text from a
-- version of the same instance, or from the live store, that holds the same text with a storage text;
-- a version with nothing to take it from stays as it is. Returns the number of versions mended. A load
-- of the schema runs it once (below); run again, it finds nothing to do once they are mended.
create or replace function qv_mend_version_rich_texts()
returns integer
language plpgsql as $$
declare
  mended integer;
begin
  with missing as (
    select v.IdInstanceVersion, v.IdInstance, (e->>'a')::integer a, e->'v' html
    from MD_InstanceVersions v
    cross join jsonb_array_elements(coalesce(v.Snapshot->'values', '[]'::jsonb)) e
    where e->>'k' = '5'
      and not exists (select 1 from jsonb_array_elements(coalesce(v.Snapshot->'rvf', '[]'::jsonb)) r
                      where (r->>'a')::integer = (e->>'a')::integer)
  ), found as (
    select m.IdInstanceVersion, m.a,
           coalesce(
             (select r->>'v'
              from MD_InstanceVersions w
              cross join jsonb_array_elements(coalesce(w.Snapshot->'values', '[]'::jsonb)) we
              cross join jsonb_array_elements(coalesce(w.Snapshot->'rvf', '[]'::jsonb)) r
              where w.IdInstance = m.IdInstance and w.IdInstanceVersion <> m.IdInstanceVersion
                and we->>'k' = '5' and (we->>'a')::integer = m.a and we->'v' = m.html
                and (r->>'a')::integer = m.a and r->>'v' is not null
              order by w.VersionNumber limit 1),
             (select s.RvfText
              from MD_DStoreRvf s join MD_DStoreText t on t.IdInstance = s.IdInstance and t.IdBaseAttrib = s.IdBaseAttrib
              where s.IdInstance = m.IdInstance and s.IdBaseAttrib = m.a and s.RvfText is not null
                and to_jsonb(t.AttribValue) = m.html)) rvf
    from missing m
  ), updated as (
    update MD_InstanceVersions v
       set Snapshot = jsonb_set(v.Snapshot, '{rvf}', (
             select jsonb_agg(x order by (x->>'a')::integer)
             from (select x from jsonb_array_elements(coalesce(v.Snapshot->'rvf', '[]'::jsonb)) x
                   union all
                   select jsonb_build_object('a', f.a, 'v', f.rvf) from found f
                   where f.IdInstanceVersion = v.IdInstanceVersion and f.rvf is not null) all_rvf))
     where v.IdInstanceVersion in (select f.IdInstanceVersion from found f where f.rvf is not null)
    returning 1
  )
  select count(*) into mended from updated;
  return mended;
end
$$;

-- The repair is made once per database: the first load of this file runs it and records it as schema
-- step 921; a later load finds that row and leaves the versions alone.
do $$
begin
  if not exists (select 1 from qv_schema_version where version = 921) then
    perform qv_mend_version_rich_texts();
    insert into qv_schema_version (version, description)
    values (921, 'versions recorded without the storage text of a rich text take it where the same text has one');
  end if;
end
$$;

insert into qv_schema_version (version, description)
values (920, 'instance documents: read, save, delete, signature and binary values in chunks')
on conflict (version) do nothing;
