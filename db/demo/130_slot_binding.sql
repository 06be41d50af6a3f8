-- A second page template, the title page over the side column, and a binding of the article text's
-- slot to the title page's slot "На главной", so that the slot card's bindings page shows a row.

begin;

insert into PG_PagesTemplates (IdContainer, TemplateName, TemplateDesc, TemplateAlias, TemplateExtAlias, FilePrefix, FileName,
                               Priority, Enabled)
select c.IdContainer, 'Титульная страница', 'Первая страница сайта', 'FrontTpl', 'front', '', 'index.html', 20, true
from PG_Containers c
where c.ContainerAlias = 'Side'
  and not exists (select 1 from PG_PagesTemplates where TemplateAlias = 'FrontTpl');

insert into PG_RefTemplates (IdSlot, IdTemplateDST, IdSlotDST)
select s.IdSlot, t.IdTemplate, d.IdSlot
from PG_Slots s, PG_PagesTemplates t, PG_Slots d
where s.SlotAlias = 'Body' and t.TemplateAlias = 'FrontTpl' and d.SlotAlias = 'Featured'
  and not exists (select 1 from PG_RefTemplates r where r.IdSlot = s.IdSlot and r.IdTemplateDST = t.IdTemplate);

commit;
