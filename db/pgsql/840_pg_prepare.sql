-- Preparing page templates for the generator again: every generated page of a template is marked
-- changed (GeneratorStatus 2) and its files on the sites to upload (FileState 1), in one transaction.
-- sp_PG_SlotPrepare does the same for every template whose container tree holds the slot.

create or replace function qv_pg_prepare_templates(template_ids integer[])
returns void
language sql as $$
  update PG_PageInstances set GeneratorStatus = 2
  where IdTemplate = any (template_ids) and GeneratorStatus <> 2;
  update PG_SiteFiles f set FileState = 1
  from PG_PageInstances p
  where p.IdPageInstance = f.IdPageInstance and p.IdTemplate = any (template_ids) and f.FileState <> 1;
$$;

create or replace function sp_PG_PagePrepare(IdTemplate integer, out return_value integer)
language plpgsql as $$
begin
  perform qv_require_permission('sp_PG_PagePrepare', 'готовить шаблоны страниц к генерации');
  if not exists (select 1 from PG_PagesTemplates t where t.IdTemplate = sp_pg_pageprepare.IdTemplate) then
    raise exception 'Не найдена запись "Шаблон страницы" с кодом %', sp_pg_pageprepare.IdTemplate using errcode = 'P0002';
  end if;
  perform qv_pg_prepare_templates(array[sp_pg_pageprepare.IdTemplate]);
  return_value := 0;
end
$$;

create or replace function sp_PG_SlotPrepare(IdSlot integer, out return_value integer)
language plpgsql as $$
begin
  perform qv_require_permission('sp_PG_SlotPrepare', 'готовить шаблоны страниц слота к генерации');
  if not exists (select 1 from PG_Slots s where s.IdSlot = sp_pg_slotprepare.IdSlot) then
    raise exception 'Не найдена запись "Слот" с кодом %', sp_pg_slotprepare.IdSlot using errcode = 'P0002';
  end if;
  perform qv_pg_prepare_templates(array(
    select t.IdTemplate from PG_PagesTemplates t
    where exists (select 1 from uf_PG_GetIdSlotByPageTemplate(t.IdTemplate) u where u.IdSlot = sp_pg_slotprepare.IdSlot)));
  return_value := 0;
end
$$;

insert into qv_schema_version (version, description)
values (840, 'preparing page templates and slots for the generator again')
on conflict (version) do nothing;
