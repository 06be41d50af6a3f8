-- Helpers shared by the views and procedures: what the current user may see, check-outs, and the
-- snapshots from which instance versions are stored and restored.

-- The base types whose instances the current user may see: every type for administrators, otherwise
-- the types allowed to one of the user's roles.
create or replace function qv_visible_base_types()
returns setof integer
language sql stable parallel safe as $$
  select IdBaseType from MD_BaseTypes where qv_is_admin()
  union
  select a.IdBaseType from USR_AllowedBaseTypes a
  where not qv_is_admin() and a.IdRole in (select qv_current_role_ids())
$$;

-- The same types as an array, for the views that compare a row's own type with them. Written as
-- `= any ((select qv_visible_base_type_ids())::int[])`, the array is read once per statement (the cast
-- makes the parser take the subquery as one array value, not as a list of rows).
create or replace function qv_visible_base_type_ids()
returns integer[]
language sql stable parallel safe as $$
  select coalesce(array_agg(t), '{}') from qv_visible_base_types() t
$$;

-- A refusal that named a hidden instance (and so told it from a missing one) is gone: the procedures
-- answer a hidden instance as a missing one (qv_instance_visible_type).
drop function if exists qv_instance_require_visible(integer);

-- True when the instance exists and the caller may not see it. A procedure that answers a missing id
-- without a refusal answers a hidden one as missing, so that no login learns which hidden ids exist.
create or replace function qv_instance_hidden(id_instance integer)
returns boolean
language sql stable as $$
  select exists (select 1 from MD_Instances i
                 where i.IdInstance = id_instance and i.IdBaseType not in (select qv_visible_base_types()));
$$;

-- ---------------------------------------------------------------------------------------------------
-- Check-outs. Item kinds: 'I' instance, 'T' base type, 'P' page template, 'C' container, 'S' slot.
-- A lock belongs to the login that took it (session_user).

create or replace function qv_checkout_kind(item_type text)
returns char(1)
language plpgsql immutable as $$
begin
  if item_type is null or upper(item_type) not in ('I', 'T', 'P', 'C', 'S') then
    raise exception 'Неизвестный вид объекта блокировки: %', coalesce(item_type, 'NULL') using errcode = '22023';
  end if;
  return upper(item_type)::char(1);
end
$$;

-- True when the item of that kind and id exists.
create or replace function qv_checkout_item_exists(item_type text, item_id integer)
returns boolean
language sql stable as $$
  select case qv_checkout_kind(item_type)
    when 'I' then exists (select 1 from MD_Instances where IdInstance = item_id)
    when 'T' then exists (select 1 from MD_BaseTypes where IdBaseType = item_id)
    when 'P' then exists (select 1 from PG_PagesTemplates where IdTemplate = item_id)
    when 'C' then exists (select 1 from PG_Containers where IdContainer = item_id)
    when 'S' then exists (select 1 from PG_Slots where IdSlot = item_id)
  end
$$;

-- The text that tells who holds a lock and since when.
create or replace function qv_checkout_message(user_name text, since timestamp)
returns varchar(250)
language sql stable parallel safe as $$
  select format('Объект заблокирован пользователем %s с %s', user_name, to_char(since, 'DD.MM.YYYY HH24:MI'))::varchar(250)
$$;

-- Lock test: IsCheckedOut 1 and a message naming the holder when another login holds the item;
-- 0 and Null when it is free or held by the current login.
create or replace function qv_checkout_test(item_type text, item_id integer,
                                            out IsCheckedOut integer, out InfoMessage varchar(250))
language plpgsql stable as $$
declare
  c record;
begin
  select UserName, CheckedOut into c from APP_CheckOuts
  where ItemType = qv_checkout_kind(item_type) and DBID = item_id;
  if found and c.UserName <> session_user then
    IsCheckedOut := 1;
    InfoMessage := qv_checkout_message(c.UserName, c.CheckedOut);
  else
    IsCheckedOut := 0;
    InfoMessage := null;
  end if;
end
$$;

-- Takes the lock for the current login: 0 when it holds the lock afterwards (also when it held it
-- already), -1 when another login holds it. A missing item is an error.
create or replace function qv_checkout_take(item_type text, item_id integer)
returns integer
language plpgsql as $$
declare
  kind char(1) := qv_checkout_kind(item_type);
  holder text;
begin
  if not qv_checkout_item_exists(kind, item_id) then
    raise exception 'Объект блокировки не найден (вид %, код %)', kind, item_id using errcode = '02000';
  end if;
  insert into APP_CheckOuts (ItemType, DBID, UserName) values (kind, item_id, session_user)
  on conflict (ItemType, DBID) do nothing;
  select UserName into holder from APP_CheckOuts where ItemType = kind and DBID = item_id;
  return case when holder = session_user then 0 else -1 end;
end
$$;

-- Gives back the current login's lock: 0 when the item is not locked by another login afterwards,
-- -1 when another login holds it (that lock stays).
create or replace function qv_checkout_release(item_type text, item_id integer)
returns integer
language plpgsql as $$
declare
  kind char(1) := qv_checkout_kind(item_type);
begin
  delete from APP_CheckOuts where ItemType = kind and DBID = item_id and UserName = session_user;
  return case when exists (select 1 from APP_CheckOuts where ItemType = kind and DBID = item_id) then -1 else 0 end;
end
$$;

-- Removes the lock whoever holds it. Callers check the right to do so first.
create or replace function qv_checkout_undo(item_type text, item_id integer)
returns void
language sql as $$
  delete from APP_CheckOuts where ItemType = qv_checkout_kind(item_type) and DBID = item_id
$$;

-- ---------------------------------------------------------------------------------------------------
-- Instance snapshots: the name, every stored value (a binary value as {"sha256": its checksum in hex},
-- with its file name; the bytes are kept in MD_InstanceVersionBlobs), the rich-text storage texts and
-- the links of an instance, as one JSON document.

create or replace function qv_instance_snapshot(id_instance integer)
returns jsonb
language sql stable as $$
  select jsonb_build_object(
    'name', i.InstanceName,
    'values', coalesce((
      select jsonb_agg(jsonb_build_object('a', v.a, 'k', v.k, 'v', v.v, 'f', v.f) order by v.a)
      from (
        select IdBaseAttrib a, 0 k, to_jsonb(AttribValue) v, null::text f from MD_DStoreFloat where IdInstance = id_instance
        union all
        select IdBaseAttrib, 1, to_jsonb(AttribValue), null from MD_DStoreDate where IdInstance = id_instance
        union all
        select IdBaseAttrib, 2, to_jsonb(AttribValue), null from MD_DStoreBool where IdInstance = id_instance
        union all
        select IdBaseAttrib, 3, jsonb_build_object('sha256', encode(Checksum, 'hex')), FileName from MD_DStoreBlob where IdInstance = id_instance
        union all
        select IdBaseAttrib, 4, to_jsonb(AttribValue), null from MD_DStoreInt where IdInstance = id_instance
        union all
        select IdBaseAttrib, 5, to_jsonb(AttribValue), null from MD_DStoreText where IdInstance = id_instance
        union all
        select IdBaseAttrib, 6, to_jsonb(AttribValue), null from MD_DStoreString where IdInstance = id_instance
      ) v), '[]'::jsonb),
    'rvf', coalesce((
      select jsonb_agg(jsonb_build_object('a', IdBaseAttrib, 'v', RvfText) order by IdBaseAttrib)
      from MD_DStoreRvf where IdInstance = id_instance), '[]'::jsonb),
    'links', coalesce((
      select jsonb_agg(jsonb_build_object('a', IdDerivedAttrib, 't', IdDerivedInstance) order by IdDerivedAttrInstance)
      from MD_DerivedAttrInstances where IdInstance = id_instance), '[]'::jsonb))
  from MD_Instances i
  where i.IdInstance = id_instance
$$;

-- The values of a snapshot that still fit the base type: attributes that exist, belong to the type
-- and have the kind the value was stored with.
create or replace function qv_snapshot_values(snapshot jsonb, id_type integer)
returns table (a integer, k integer, v jsonb, f text)
language sql stable as $$
  select (e->>'a')::integer, (e->>'k')::integer, e->'v', e->>'f'
  from jsonb_array_elements(coalesce(snapshot->'values', '[]'::jsonb)) e
  join MD_BaseAttribs b on b.IdBaseAttrib = (e->>'a')::integer
  where b.IdBaseType = id_type and b.DataKind = (e->>'k')::integer
$$;

-- Replaces the name, values, rich texts and links of an instance by those of a snapshot. Values of
-- attributes that no longer exist or changed their kind, and links to instances that are gone, are left
-- out.
create or replace function qv_instance_restore(id_instance integer, snapshot jsonb)
returns void
language plpgsql as $$
declare
  id_type integer;
begin
  select IdBaseType into id_type from MD_Instances where IdInstance = id_instance;
  if not found then
    raise exception 'Экземпляр % не существует', id_instance using errcode = '02000';
  end if;

  delete from MD_DStoreFloat where IdInstance = id_instance;
  delete from MD_DStoreDate where IdInstance = id_instance;
  delete from MD_DStoreBool where IdInstance = id_instance;
  delete from MD_DStoreBlob where IdInstance = id_instance;
  delete from MD_DStoreInt where IdInstance = id_instance;
  delete from MD_DStoreText where IdInstance = id_instance;
  delete from MD_DStoreString where IdInstance = id_instance;
  delete from MD_DStoreRvf where IdInstance = id_instance;
  delete from MD_DerivedAttrInstances where IdInstance = id_instance;

  update MD_Instances set InstanceName = coalesce(snapshot->>'name', '') where IdInstance = id_instance;

  insert into MD_DStoreFloat (IdInstance, IdBaseAttrib, AttribValue)
    select id_instance, a, (v #>> '{}')::numeric from qv_snapshot_values(snapshot, id_type) where k = 0;
  insert into MD_DStoreDate (IdInstance, IdBaseAttrib, AttribValue)
    select id_instance, a, (v #>> '{}')::timestamp from qv_snapshot_values(snapshot, id_type) where k = 1;
  insert into MD_DStoreBool (IdInstance, IdBaseAttrib, AttribValue)
    select id_instance, a, (v #>> '{}')::boolean from qv_snapshot_values(snapshot, id_type) where k = 2;
  insert into MD_DStoreBlob (IdInstance, IdBaseAttrib, AttribValue, FileName)
    select id_instance, a,
           case when jsonb_typeof(v) = 'object'
                then coalesce(
                  (select b.AttribValue from MD_InstanceVersionBlobs b where b.Checksum = decode(v->>'sha256', 'hex')),
                  (select b.AttribValue from MD_DStoreBlob b where b.Checksum = decode(v->>'sha256', 'hex') limit 1))
                else decode(v #>> '{}', 'base64') end,
           f
    from qv_snapshot_values(snapshot, id_type) where k = 3;
  insert into MD_DStoreInt (IdInstance, IdBaseAttrib, AttribValue)
    select id_instance, a, (v #>> '{}')::integer from qv_snapshot_values(snapshot, id_type) where k = 4;
  insert into MD_DStoreText (IdInstance, IdBaseAttrib, AttribValue)
    select id_instance, a, v #>> '{}' from qv_snapshot_values(snapshot, id_type) where k = 5;
  insert into MD_DStoreString (IdInstance, IdBaseAttrib, AttribValue)
    select id_instance, a, v #>> '{}' from qv_snapshot_values(snapshot, id_type) where k = 6;

  insert into MD_DStoreRvf (IdInstance, IdBaseAttrib, RvfText)
  select id_instance, (e->>'a')::integer, e->>'v'
  from jsonb_array_elements(coalesce(snapshot->'rvf', '[]'::jsonb)) e
  join MD_BaseAttribs b on b.IdBaseAttrib = (e->>'a')::integer
  where b.IdBaseType = id_type and b.DataKind = 5;

  insert into MD_DerivedAttrInstances (IdDerivedAttrib, IdInstance, IdDerivedInstance)
  select d.IdDerivedAttrib, id_instance, t.IdInstance
  from jsonb_array_elements(coalesce(snapshot->'links', '[]'::jsonb)) with ordinality e(x, n)
  join MD_DerivedAttribs d on d.IdDerivedAttrib = (e.x->>'a')::integer and d.IdBaseType = id_type
  join MD_Instances t on t.IdInstance = (e.x->>'t')::integer and t.IdBaseType = d.IdBaseTypeDerived
  order by e.n;
end
$$;

-- The signature when it is the signature of exactly this snapshot (the SHA-256 digest of its text), else
-- Null: a signature belongs to the data it was made for.
create or replace function qv_signature_of(sign bytea, snapshot jsonb)
returns bytea
language sql immutable as $$
  select case when sign = sha256(convert_to(snapshot::text, 'UTF8')) then sign end
$$;

-- Records the instance's present state as its next version and makes it the current one; returns the
-- new IdInstanceVersion. Called after an instance was saved. The version notes the transaction that
-- recorded it (qv_instance_version_of_transaction), so that later writes of the same save join it, and
-- keeps the instance's signature when it is the signature of this state.
create or replace function qv_instance_new_version(id_instance integer)
returns integer
language plpgsql as $$
declare
  next_number integer;
  id_version integer;
  state jsonb;
begin
  select coalesce(max(VersionNumber), 0) + 1 into next_number from MD_InstanceVersions where IdInstance = id_instance;
  update MD_Instances set VersionNumber = next_number, LastModified = localtimestamp(3), LastUser = session_user
  where IdInstance = id_instance;
  if not found then
    raise exception 'Экземпляр % не существует', id_instance using errcode = '02000';
  end if;
  state := qv_instance_snapshot(id_instance);
  insert into MD_InstanceVersions (IdInstance, VersionNumber, InstanceName, Snapshot, RecordedIn, DigitalSign)
  select id_instance, next_number, InstanceName, state, pg_current_xact_id(), qv_signature_of(DigitalSign, state)
  from MD_Instances where IdInstance = id_instance
  returning IdInstanceVersion into id_version;
  update MD_Instances set IdCurrentVersion = id_version where IdInstance = id_instance;
  return id_version;
end
$$;

-- The version that this transaction recorded for the instance while it is still the instance's current
-- one; Null when the transaction recorded none. Decided by the version row alone, which only the server
-- writes (a rolled-back savepoint takes the row with it), never by anything the caller can set.
create or replace function qv_instance_version_of_transaction(id_instance integer)
returns integer
language sql stable as $$
  select i.IdCurrentVersion from MD_Instances i
  join MD_InstanceVersions v on v.IdInstanceVersion = i.IdCurrentVersion
  where i.IdInstance = id_instance and v.RecordedIn = pg_current_xact_id_if_assigned()
$$;

-- Records a change of an instance made apart from its save (a rich-text storage text): a change made in
-- the transaction that saved the instance belongs to that save, so its version takes the present state
-- again; any other change gets a version of its own. Returns the version's IdInstanceVersion.
create or replace function qv_instance_record_change(id_instance integer)
returns integer
language plpgsql as $$
declare
  id_version integer := qv_instance_version_of_transaction(id_instance);
  state jsonb;
begin
  if id_version is null then
    return qv_instance_new_version(id_instance);
  end if;
  state := qv_instance_snapshot(id_instance);
  update MD_InstanceVersions v
     set InstanceName = i.InstanceName, Snapshot = state, DigitalSign = qv_signature_of(i.DigitalSign, state),
         LastModified = localtimestamp(3), LastUser = session_user
    from MD_Instances i
   where v.IdInstanceVersion = id_version and i.IdInstance = id_instance;
  update MD_Instances set LastModified = localtimestamp(3), LastUser = session_user where IdInstance = id_instance;
  return id_version;
end
$$;

-- Before a version replaces the instance's data: the present state is recorded as a version of its own
-- when no stored version holds it (data written without a save), under the author and time of its last
-- change, so that no state of the instance is lost.
create or replace function qv_instance_keep_present_state(id_instance integer)
returns void
language plpgsql as $$
declare
  present jsonb := qv_instance_snapshot(id_instance);
  kept integer;
  i MD_Instances;
begin
  if exists (select 1 from MD_InstanceVersions v where v.IdInstance = id_instance and v.Snapshot = present) then
    return;
  end if;
  select * into i from MD_Instances where IdInstance = id_instance;
  kept := qv_instance_new_version(id_instance);
  update MD_InstanceVersions
     set LastModified = coalesce(i.LastModified, LastModified), LastUser = coalesce(i.LastUser, LastUser), RecordedIn = null
   where IdInstanceVersion = kept;
end
$$;

-- The instance's version mark: it changes with every save, every change recorded apart from a save and
-- every version made current, and stays within one transaction. A save that names the mark its document
-- was loaded with is refused when the mark changed since.
create or replace function qv_instance_version_mark(i MD_Instances)
returns text
language sql stable as $$
  select concat(i.IdCurrentVersion, '/', to_char(i.LastModified, 'YYYY-MM-DD HH24:MI:SS.MS'))
$$;

-- A version names a binary value by its checksum; the bytes stay in the live store until the value is
-- replaced or removed, and only then are they kept in MD_InstanceVersionBlobs (once per value, and only
-- when the instance has versions). So saving a value copies nothing, and restoring a version finds the
-- bytes in one of the two stores.
create or replace function qv_md_blob_keep_for_versions()
returns trigger
language plpgsql as $$
begin
  if old.Checksum is not null
     and (tg_op = 'DELETE' or new.Checksum is distinct from old.Checksum)
     and exists (select 1 from MD_InstanceVersions v where v.IdInstance = old.IdInstance)
     and not exists (select 1 from MD_InstanceVersionBlobs b where b.Checksum = old.Checksum) then
    insert into MD_InstanceVersionBlobs (Checksum, AttribValue) values (old.Checksum, old.AttribValue);
  end if;
  return null;
end
$$;
create or replace trigger tr_md_dstoreblob_keep_for_versions
  after update of AttribValue or delete on MD_DStoreBlob
  for each row execute function qv_md_blob_keep_for_versions();

insert into qv_schema_version (version, description)
values (100, 'helpers: visible base types, check-outs, instance snapshots and versions')
on conflict (version) do nothing;
