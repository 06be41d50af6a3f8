-- Ground rules of the information space: the group role of its users, default privileges, and the
-- small helpers that every later file uses (idempotent DDL, action codes).

-- Every login of the information space is a member of qv_user, which holds the privileges on the
-- schema's objects. Roles are cluster-wide, so the role is created only when it is missing.
do $$
begin
  if not exists (select 1 from pg_roles where rolname = 'qv_user') then
    create role qv_user nologin;
  end if;
end
$$;

-- Logins get no privileges on tables or sequences: they read through the views (which run with their
-- owner's rights and filter by the login's rights) and write only through the procedures, which run
-- with their owner's rights and check the caller themselves. Functions are not open to everyone by
-- default; the last file of the schema (990_security.sql) grants what logins may call, by catalogue.
-- Earlier loads of the schema gave the group default privileges; they are taken back here.
alter default privileges in schema public revoke select, insert, update, delete on tables from qv_user;
alter default privileges in schema public revoke usage, select on sequences from qv_user;
alter default privileges in schema public revoke execute on functions from qv_user;
alter default privileges revoke execute on functions from public;

-- Adds a table constraint unless one of that name exists on the table already; PostgreSQL has no
-- "add constraint if not exists", and the schema must load twice without change. Only the schema files
-- call it. The definition is one check, foreign key, unique or primary key constraint: its text is
-- scanned so that nothing but that one constraint reaches the statement (no second subcommand after a
-- comma outside parentheses, no statement separator, comment, dollar quote or backslash escape).
create or replace function qv_add_constraint(tbl regclass, name text, definition text)
returns void
language plpgsql as $$
declare
  depth integer := 0;  -- parentheses open outside quotes
  quote text;          -- the quote character of the literal or name being read
  c text;
begin
  if definition is null
     or definition !~* '^\s*(check|unique|primary\s+key|foreign\s+key)\s*\('
     or definition ~ '[;$\\]' or position('--' in definition) > 0 or position('/*' in definition) > 0 then
    raise exception 'Определение ограничения "%" таблицы % не допускается: %', name, tbl, definition
      using errcode = '42601',
            hint = 'Допустимо одно ограничение check, foreign key, unique или primary key без ";", "$", "\", комментариев.';
  end if;
  foreach c in array regexp_split_to_array(definition, '') loop
    if quote is not null then
      if c = quote then
        quote := null;
      end if;
    elsif c in ('''', '"') then
      quote := c;
    elsif c = '(' then
      depth := depth + 1;
    elsif c = ')' then
      depth := depth - 1;
    end if;
    if quote is null and (depth < 0 or (depth = 0 and c = ',')) then
      depth := -1;
      exit;
    end if;
  end loop;
  if depth <> 0 or quote is not null then
    raise exception 'Определение ограничения "%" таблицы % не допускается: %', name, tbl, definition
      using errcode = '42601',
            hint = 'Определение должно быть одним ограничением со сбалансированными скобками и кавычками.';
  end if;
  if not exists (select 1 from pg_constraint where conrelid = tbl and conname = lower(name)) then
    execute format('alter table %s add constraint %I %s', tbl, lower(name), definition);
  end if;
end
$$;
revoke execute on function qv_add_constraint(regclass, text, text) from public, qv_user;

-- Moves the identity sequence of a table's key past the largest key, after rows were inserted with
-- explicit keys (seed rows, demo content).
create or replace function qv_sync_identity(tbl regclass, key_column text)
returns void
language plpgsql as $$
declare
  seq text := pg_get_serial_sequence(tbl::text, lower(key_column));
  top bigint;
begin
  execute format('select max(%I) from %s', lower(key_column), tbl) into top;
  if top is null then
    perform setval(seq, 1, false);
  else
    perform setval(seq, top, true);
  end if;
end
$$;

-- The same for every identity key of the schema.
create or replace function qv_sync_all_identities()
returns void
language plpgsql as $$
declare
  c record;
begin
  for c in select a.attrelid::regclass as tbl, a.attname
           from pg_attribute a
           join pg_class r on r.oid = a.attrelid
           where a.attidentity <> '' and r.relnamespace = 'public'::regnamespace and r.relkind = 'r' loop
    perform qv_sync_identity(c.tbl, c.attname);
  end loop;
end
$$;

-- Raises the error of a write procedure called with an action code it does not know.
create or replace function qv_check_action(action integer, allowed integer[] default array[0, 1, 2])
returns void
language plpgsql immutable as $$
begin
  if action is null or not action = any (allowed) then
    raise exception 'Неизвестный код действия: %', coalesce(action::text, 'NULL')
      using errcode = '22023', hint = format('Допустимые коды: %s', array_to_string(allowed, ', '));
  end if;
end
$$;

-- The client sends 0 or a negative number where a reference is empty; the tables keep Null.
create or replace function qv_nullif_id(id integer)
returns integer
language sql immutable as $$
  select case when id > 0 then id end
$$;

-- True for the cluster's administrators: they see and may do everything. session_user, not
-- current_user: inside a procedure that runs with its owner's rights current_user is the owner.
create or replace function qv_is_admin()
returns boolean
language sql stable parallel safe as $$
  select coalesce((select rolsuper from pg_roles where rolname = session_user), false)
$$;

insert into qv_schema_version (version, description)
values (10, 'users group role, default privileges and helpers')
on conflict (version) do nothing;
