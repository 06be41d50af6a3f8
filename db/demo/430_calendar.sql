-- The calendar of articles: the publication date places an article on the calendar.

insert into MD_BaseAttribProps (IdBaseAttrib, PropertyAlias)
select a.IdBaseAttrib, 'SCHEDULE_START'
from MD_BaseAttribs a
where a.BaseAttribAlias = 'Article.PubDate'
on conflict (IdBaseAttrib, PropertyAlias) do nothing;
