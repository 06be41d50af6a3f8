-- A pattern page template to copy under a new name and alias: its root container and one slot are its
-- own (aliases with the alias marker), the side column is shared with the article page.
insert into PG_Containers (ContainerName, ContainerDesc, ContainerAlias, Presentation)
select 'Рубрика <INPUT_NAME>', 'Корневой контейнер страницы рубрики', 'Rubric<INPUT_ALIAS>',
       '<page rubric="<INPUT_ALIAS>"><slot alias="RubricTitle<INPUT_ALIAS>"/><container alias="Side"/></page>'
where not exists (select 1 from PG_Containers where ContainerAlias = 'Rubric<INPUT_ALIAS>');
insert into PG_Slots (IdBaseMethod, SlotName, SlotDesc, SlotAlias, Presentation)
select null, 'Заголовок рубрики <INPUT_NAME>', 'Заголовок и ссылка на рубрику', 'RubricTitle<INPUT_ALIAS>',
       '<h1 class="<INPUT_ALIAS>"><INPUT_NAME></h1><a href="/<INPUT_ALIAS>/"><INPUT_NAME></a>'
where not exists (select 1 from PG_Slots where SlotAlias = 'RubricTitle<INPUT_ALIAS>');
insert into PG_ContainersSlots (IdContainer, IdSlot, Ordinal)
select c.IdContainer, s.IdSlot, 1
from PG_Containers c, PG_Slots s
where c.ContainerAlias = 'Rubric<INPUT_ALIAS>' and s.SlotAlias = 'RubricTitle<INPUT_ALIAS>'
on conflict do nothing;
insert into PG_ContainerRelations (IdContainer, IdContainerChild, Ordinal)
select c.IdContainer, side.IdContainer, 1
from PG_Containers c, PG_Containers side
where c.ContainerAlias = 'Rubric<INPUT_ALIAS>' and side.ContainerAlias = 'Side'
on conflict do nothing;
insert into PG_PagesTemplates (IdContainer, TemplateName, TemplateDesc, TemplateAlias, Priority, Enabled)
select c.IdContainer, 'Рубрика <INPUT_NAME>', 'Образец страницы рубрики для копирования', 'Rubric<INPUT_ALIAS>', 5, false
from PG_Containers c
where c.ContainerAlias = 'Rubric<INPUT_ALIAS>'
  and not exists (select 1 from PG_PagesTemplates where TemplateAlias = 'Rubric<INPUT_ALIAS>');
