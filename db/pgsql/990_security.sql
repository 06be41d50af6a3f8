-- What the logins of the information space (members of qv_user) may use, set from the catalogue after
-- every other file, so that an object added by any file is covered without being named here.
--
-- - Tables and sequences: nothing. Logins never read or write a table themselves.
-- - Views: select. A view reads its tables with its owner's rights and filters by the login's rights.
-- - Functions: execute only on the procedures the client calls (sp_*, st_*, uf_*) and on the read-only
--   helpers that the views and the client call (listed below). The procedures run with their owner's
--   rights and a fixed search_path, and check the caller (session_user) themselves: every procedure
--   that writes first asks qv_require_permission for the operation named after it. Every other
--   function (the qv_* helpers that write, trigger functions) is not executable by logins at all.
-- - A procedure that writes only into a temporary table of the caller runs with the caller's rights:
--   the caller's own table may carry the caller's own triggers, which must never run with the owner's
--   rights. What it reads, it reads through a helper that runs with the owner's rights.
--
-- Procedures run with the owner's rights, so inside them current_user is the owner; whoever decides
-- rights asks session_user.

revoke all on all tables in schema public from public, qv_user;
revoke all on all sequences in schema public from public, qv_user;
revoke all on all functions in schema public from public, qv_user;
revoke create on schema public from public;
grant usage on schema public to qv_user;

do $$
declare
  -- Helpers that only read and that logins call, directly or through the views.
  login_helpers constant text[] := array[
    'qv_is_admin', 'qv_current_user_id', 'qv_current_role_ids', 'qv_has_permission', 'qv_require_permission',
    'qv_visible_base_types', 'qv_visible_base_type_ids', 'qv_menu_entry_visible', 'qv_checkout_message', 'qv_basetype_document',
    'qv_instance_url_parts'];
  -- Procedures that write only into a temporary table of the caller, and the one that runs a stored
  -- method's text with the caller's own rights (read-only).
  caller_rights constant text[] := array['sp_md_getbasetypeinfo_xml', 'sp_md_basemethodtest'];
  r record;
begin
  for r in select c.oid::regclass as view_name
           from pg_class c
           where c.relnamespace = 'public'::regnamespace and c.relkind in ('v', 'm') loop
    execute format('grant select on %s to qv_user', r.view_name);
  end loop;

  for r in select p.oid::regprocedure as function_name, p.proname
           from pg_proc p
           where p.pronamespace = 'public'::regnamespace and p.prokind = 'f'
             and (p.proname ~ '^(sp|st|uf)_' or p.proname = any (login_helpers)) loop
    -- pg_temp last: a temporary table of the caller never hides a table of the schema.
    execute format('alter function %s %s set search_path = pg_catalog, public, pg_temp', r.function_name,
                   case when r.proname = any (caller_rights) then 'security invoker' else 'security definer' end);
    execute format('grant execute on function %s to qv_user', r.function_name);
  end loop;
end
$$;

insert into qv_schema_version (version, description)
values (990, 'rights of the logins: views to read, procedures that check the caller')
on conflict (version) do nothing;
