-- The instance list of the demo: the folder tree of "Статьи" lists rubrics only (the menu entry's
-- filter after "|" goes to the tree), and an article's authors may be created through the article's
-- card (the property CREATE_THROUGH_PARENT of Article.Authors).
update APP_MenuEntry set ExtFilter = '|IdBaseType = 1' where IdMenuEntry = 2;

insert into MD_DerivedAttribProps (IdDerivedAttrib, PropertyAlias, PropertyValue)
select d.IdDerivedAttrib, 'CREATE_THROUGH_PARENT', 'True'
from MD_DerivedAttribs d
where d.DerivedAttribAlias = 'Article.Authors'
on conflict (IdDerivedAttrib, PropertyAlias) do nothing;
