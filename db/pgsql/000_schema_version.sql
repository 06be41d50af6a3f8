-- Version of the reference information-space schema: one row per applied schema step.
create table if not exists qv_schema_version (
  version     integer primary key,
  description text not null,
  applied_at  timestamptz not null default now()
);

insert into qv_schema_version (version, description)
values (0, 'schema version table')
on conflict (version) do nothing;
