-- Versions of instances (make a version current, roll back to it, purge the older ones), publishing
-- and state changes, and the generator state of an instance.
--
-- A version operation changes the instance's data, so it is refused while another login holds the
-- instance's check-out.

-- Raises the refusal of a change to an instance that another login has checked out.
create or replace function qv_instance_require_unlocked(id_instance integer)
returns void
language plpgsql stable as $$
declare
  t record;
begin
  select * into t from qv_checkout_test('I', id_instance);
  if t.IsCheckedOut = 1 then
    raise exception '%', t.InfoMessage using errcode = '55006';
  end if;
end
$$;

-- The version row, refused when there is none.
create or replace function qv_instance_version(id_version integer)
returns MD_InstanceVersions
language plpgsql stable as $$
declare
  v MD_InstanceVersions;
begin
  select * into v from MD_InstanceVersions where IdInstanceVersion = id_version;
  if not found then
    raise exception 'Версия экземпляра с кодом % не найдена', coalesce(id_version::text, 'NULL') using errcode = 'P0002';
  end if;
  return v;
end
$$;

-- The version row of an instance the caller may see; a version of a hidden instance is refused in the
-- words of a missing one, so that hidden versions cannot be told from missing ones.
create or replace function qv_instance_visible_version(id_version integer)
returns MD_InstanceVersions
language plpgsql stable as $$
declare
  v MD_InstanceVersions := qv_instance_version(id_version);
begin
  if qv_instance_hidden(v.IdInstance) then
    raise exception 'Версия экземпляра с кодом % не найдена', id_version using errcode = 'P0002';
  end if;
  return v;
end
$$;

-- Gives the instance the data of the version and its signature (the instance is unsigned when the
-- version kept none, or when its signature is not that of the data restored) and makes the version the
-- current one.
create or replace function qv_instance_make_version_current(v MD_InstanceVersions)
returns void
language plpgsql as $$
begin
  perform qv_instance_restore(v.IdInstance, v.Snapshot);
  update MD_Instances
     set IdCurrentVersion = v.IdInstanceVersion, VersionNumber = v.VersionNumber,
         LastModified = localtimestamp(3), LastUser = session_user,
         DigitalSign = qv_signature_of(v.DigitalSign, qv_instance_snapshot(v.IdInstance))
   where IdInstance = v.IdInstance;
end
$$;

-- Gives the instance the data of the version and makes it the current one; later versions stay. A present
-- state that no version holds is recorded as a version first, so that it can be made current again.
create or replace function sp_MD_InstanceVersionsSet(IdInstanceVersion integer, out return_value integer)
language plpgsql as $$
declare
  v MD_InstanceVersions;
begin
  -- The right first: without it nobody learns which versions exist.
  perform qv_require_permission('sp_MD_InstanceVersionsSet', 'делать версию экземпляра текущей');
  v := qv_instance_visible_version(sp_md_instanceversionsset.IdInstanceVersion);
  -- The row lock first: a check-out taken while this call waited for it is seen.
  perform 1 from MD_Instances i where i.IdInstance = v.IdInstance for update;
  perform qv_instance_require_unlocked(v.IdInstance);
  perform qv_instance_keep_present_state(v.IdInstance);
  perform qv_instance_make_version_current(v);
  return_value := 0;
end
$$;

-- Gives the instance the data of the version, makes it the current one and deletes the later versions.
create or replace function sp_MD_InstanceVersionsRollBack(IdInstanceVersion integer, out return_value integer)
language plpgsql as $$
declare
  v MD_InstanceVersions;
begin
  -- The right first: without it nobody learns which versions exist.
  perform qv_require_permission('sp_MD_InstanceVersionsRollBack', 'откатывать экземпляр к прежней версии');
  v := qv_instance_visible_version(sp_md_instanceversionsrollback.IdInstanceVersion);
  -- The row lock first: a check-out taken while this call waited for it is seen.
  perform 1 from MD_Instances i where i.IdInstance = v.IdInstance for update;
  perform qv_instance_require_unlocked(v.IdInstance);
  perform qv_instance_make_version_current(v);
  delete from MD_InstanceVersions w where w.IdInstance = v.IdInstance and w.VersionNumber > v.VersionNumber;
  return_value := 0;
end
$$;

-- Deletes the versions older than the instance's current one.
create or replace function sp_MD_InstanceVersionsPurge(IdInstance integer, out return_value integer)
language plpgsql as $$
declare
  current_number integer;
begin
  perform qv_require_permission('sp_MD_InstanceVersionsPurge', 'удалять прежние версии экземпляра');
  -- A hidden instance answers as a missing one.
  if qv_instance_hidden(sp_md_instanceversionspurge.IdInstance)
     or not exists (select 1 from MD_Instances i where i.IdInstance = sp_md_instanceversionspurge.IdInstance) then
    raise exception 'Экземпляр % не существует', sp_md_instanceversionspurge.IdInstance using errcode = 'P0002';
  end if;
  perform qv_instance_require_unlocked(sp_md_instanceversionspurge.IdInstance);
  select v.VersionNumber into current_number
  from MD_Instances i
  join MD_InstanceVersions v on v.IdInstanceVersion = i.IdCurrentVersion
  where i.IdInstance = sp_md_instanceversionspurge.IdInstance;
  delete from MD_InstanceVersions w
  where w.IdInstance = sp_md_instanceversionspurge.IdInstance and w.VersionNumber < current_number;
  return_value := 0;
end
$$;

-- Publishing (Action 0) and state changes: moves the instance to the state Action when the transition
-- from its present state is allowed (staying in the same state changes nothing). Needs the operation
-- whose object name is this procedure's name; refused while another login holds the instance's
-- check-out.
create or replace function sp_APP_ApproveInstance(IdInstance integer, Action integer, out return_value integer)
language plpgsql as $$
declare
  present integer;
  present_name varchar;
  target_name varchar;
begin
  perform qv_require_permission('sp_APP_ApproveInstance', 'публиковать экземпляры и менять их состояние');
  perform qv_instance_visible_type(sp_app_approveinstance.IdInstance);
  -- The row lock first: a check-out taken while this call waited for it is seen.
  select i.GeneratorStatus, s.StatusName into present, present_name
  from MD_Instances i
  join APP_InstanceStatus s on s.InstanceStatus = i.GeneratorStatus
  where i.IdInstance = sp_app_approveinstance.IdInstance
  for update of i;
  if not found then
    raise exception 'Экземпляр % не существует', sp_app_approveinstance.IdInstance using errcode = 'P0002';
  end if;
  perform qv_instance_require_unlocked(sp_app_approveinstance.IdInstance);
  select s.StatusName into target_name from APP_InstanceStatus s where s.InstanceStatus = sp_app_approveinstance.Action;
  if not found then
    raise exception 'Неизвестное состояние экземпляра: %', coalesce(sp_app_approveinstance.Action::text, 'NULL')
      using errcode = '22023';
  end if;
  if present <> sp_app_approveinstance.Action then
    if not exists (select 1 from APP_InstanceStatusTrans t
                   where t.CurrentStatus = present and t.AllowedStatus = sp_app_approveinstance.Action) then
      raise exception 'Переход из состояния "%" в состояние "%" не разрешён', present_name, target_name
        using errcode = '22023';
    end if;
    update MD_Instances i set GeneratorStatus = sp_app_approveinstance.Action
    where i.IdInstance = sp_app_approveinstance.IdInstance;
  end if;
  return_value := 0;
end
$$;

-- The generator state of an instance; Null when there is no such instance or the current user may not
-- see it.
create or replace function sp_APP_Get_Published(idInstance integer, inout GeneratorStatus integer default null,
                                                out return_value integer)
language plpgsql stable as $$
begin
  sp_app_get_published.GeneratorStatus :=
    (select i.GeneratorStatus from MD_Instances i
     where i.IdInstance = sp_app_get_published.idInstance and i.IdBaseType in (select qv_visible_base_types()));
  return_value := 0;
end
$$;

-- Versions recorded before they kept signatures take the instance's signature where it is the signature
-- of exactly their data. Made once per database, recorded as schema step 911.
do $$
begin
  if not exists (select 1 from qv_schema_version where version = 911) then
    update MD_InstanceVersions v set DigitalSign = qv_signature_of(i.DigitalSign, v.Snapshot)
    from MD_Instances i
    where i.IdInstance = v.IdInstance and v.DigitalSign is null and i.DigitalSign is not null;
    insert into qv_schema_version (version, description)
    values (911, 'versions keep the signature of their data');
  end if;
end
$$;

insert into qv_schema_version (version, description)
values (910, 'instance versions, publishing and the generator state')
on conflict (version) do nothing;
