-- Card elements: a collection of articles («Подборка статей», group «Элементы карточек») whose stored card
-- shows its linked articles in the full instance list (pages per type, create and delete commands,
-- states), in link order, with the buttons that move a link up and down; the list's bar shows the
-- instance commands only (VisibleButtons), not the grid's modes. One collection links three of
-- the demo's articles in an order that is not the order of their ids. Ids are left to the identity
-- columns; rows are found by alias or name.

begin;

insert into MD_BaseTypeGroups (BaseTypeGroupName, Ordinal)
select 'Элементы карточек', 10
where not exists (select 1 from MD_BaseTypeGroups where BaseTypeGroupName = 'Элементы карточек');

insert into MD_BaseTypes (IdBaseTypeGroup, BaseTypeName, BaseTypeAlias, BaseTypeDescript, Ordinal)
select g.IdBaseTypeGroup, 'Подборка статей', 'CardArticleSet', 'Подборка статей в заданном порядке', 7
from MD_BaseTypeGroups g
where g.IdBaseTypeGroup = (select min(IdBaseTypeGroup) from MD_BaseTypeGroups where BaseTypeGroupName = 'Элементы карточек')
  and not exists (select 1 from MD_BaseTypes where BaseTypeAlias = 'CardArticleSet');

insert into MD_BaseAttribs (IdBaseType, IdBaseAttribType, BaseAttribName, BaseAttribAlias, BaseAttribDescript,
                            AllowNull, Ordinal)
select t.IdBaseType, 7, 'Название', 'CardArticleSet.Title', 'Название подборки', false, 1
from MD_BaseTypes t
where t.BaseTypeAlias = 'CardArticleSet'
  and not exists (select 1 from MD_BaseAttribs b where b.BaseAttribAlias = 'CardArticleSet.Title');

-- The collection's articles (several links).
insert into MD_DerivedAttribs (IdBaseType, IdBaseTypeDerived, IdRelationType, IdBaseMethod, DerivedAttribName,
                               DerivedAttribAlias, DerivedAttribDescript, Ordinal)
select t.IdBaseType, d.IdBaseType, 2, null, 'Статьи', 'CardArticleSet.Articles', 'Статьи подборки по порядку', 1
from MD_BaseTypes t, MD_BaseTypes d
where t.BaseTypeAlias = 'CardArticleSet' and d.BaseTypeAlias = 'Article'
  and not exists (select 1 from MD_DerivedAttribs x where x.DerivedAttribAlias = 'CardArticleSet.Articles');

insert into APP_BaseTypeView (IdBaseType, IdIconOpened, IdIconClosed, IgnoreCheckOut)
select IdBaseType, 8, 8, false from MD_BaseTypes where BaseTypeAlias = 'CardArticleSet'
on conflict do nothing;

insert into USR_AllowedBaseTypes (IdRole, IdBaseType)
select r.IdRole, t.IdBaseType from MD_BaseTypes t, (values (1), (2)) as r(IdRole)
where t.BaseTypeAlias = 'CardArticleSet'
on conflict do nothing;

insert into APP_InstanceCards (IdBaseType, FormStyle, FormWidth, FormHeight, ListControls, ListQuery, CardControls)
select t.IdBaseType, 3, 1000, 520,
       E'[FIELDS]\r\nInstanceName=1\r\n[CAPTIONS]\r\nInstanceName=Подборка\r\n',
       'SELECT i.IdInstance, i.IdBaseType, i.InstanceName, i.GeneratorStatus, i.IsCheckedOut '
       'FROM vw_APP_InterfaceInstances i JOIN vw_MD_BaseTypes t ON t.IdBaseType = i.IdBaseType '
       'WHERE t.BaseTypeAlias = ''CardArticleSet''',
       'object pRoot: TPanel
  Left = 0
  Top = 0
  Width = 980
  Height = 480
  BevelOuter = bvNone
  TabOrder = 0
  object zrTitle: TZRTextControl
    Left = 8
    Top = 8
    Width = 360
    Height = 40
    BevelOuter = bvNone
    TabOrder = 0
    AttribAlias = ''CardArticleSet.Title''
    LabelPosition = lpTop
  end
  object zrArticles: TZRDerivedMetadataControl
    Left = 8
    Top = 56
    Width = 964
    Height = 416
    BevelOuter = bvNone
    TabOrder = 1
    AttribAlias = ''CardArticleSet.Articles''
    Caption = ''Статьи''
    AllowMove = True
    DeleteDropObjects = doConfirm
    VisibleButtons = [mbPreview, mbRefresh, mbNew, mbDelete, mbSearch, mbProperties, mbUnlock, mbPublish, mbSchedule, mbVersions, mbDepends]
  end
end
'
from MD_BaseTypes t
where t.BaseTypeAlias = 'CardArticleSet'
  and not exists (select 1 from APP_InstanceCards c where c.IdBaseType = t.IdBaseType);

insert into MD_Instances (IdBaseType, InstanceName, GeneratorStatus, Created, LastModified, LastUser, CreatedBy)
select t.IdBaseType, 'Наука и космос', 0, timestamp '2024-06-02 12:00', timestamp '2024-06-02 12:00', 'qv_demo', 'qv_demo'
from MD_BaseTypes t
where t.BaseTypeAlias = 'CardArticleSet'
  and not exists (select 1 from MD_Instances i where i.IdBaseType = t.IdBaseType and i.InstanceName = 'Наука и космос');

insert into MD_DStoreString (IdInstance, IdBaseAttrib, IdBaseType, AttribValue)
select i.IdInstance, a.IdBaseAttrib, i.IdBaseType, i.InstanceName
from MD_Instances i
join MD_BaseAttribs a on a.IdBaseType = i.IdBaseType and a.BaseAttribAlias = 'CardArticleSet.Title'
where i.InstanceName = 'Наука и космос'
on conflict do nothing;

-- Link order is the order of the link rows: the city news (9) first, then the launch (7), then biology (8).
insert into MD_DerivedAttrInstances (IdDerivedAttrib, IdInstance, IdDerivedInstance)
select d.IdDerivedAttrib, s.IdInstance, a.IdInstance
from MD_DerivedAttribs d
join MD_Instances s on s.InstanceName = 'Наука и космос' and s.IdBaseType = d.IdBaseType
join (values (1, 9), (2, 7), (3, 8)) as v(ord, id) on true
join MD_Instances a on a.IdInstance = v.id and a.IdBaseType = d.IdBaseTypeDerived
where d.DerivedAttribAlias = 'CardArticleSet.Articles'
  and not exists (select 1 from MD_DerivedAttrInstances x where x.IdInstance = s.IdInstance)
order by v.ord;

select qv_instance_new_version(i.IdInstance)
from MD_Instances i join MD_BaseTypes t on t.IdBaseType = i.IdBaseType
where t.BaseTypeAlias = 'CardArticleSet'
  and not exists (select 1 from MD_InstanceVersions v where v.IdInstance = i.IdInstance)
order by i.IdInstance;

insert into APP_MenuEntry (IdMenuParent, MenuEntryName, ClassFormName, ClassFormParam, IconIndex, BTforBrowse, Ordinal,
                           hide_icon, auto_start, ShortCut, ExtFilter)
select 1, 'Подборки статей', 'TfmMetaData', t.IdBaseType, 1, null, 24, false, false, 0, null
from MD_BaseTypes t
where t.BaseTypeAlias = 'CardArticleSet'
  and not exists (select 1 from APP_MenuEntry where MenuEntryName = 'Подборки статей');

insert into USR_AllowedMenuEntries (IdRole, IdMenuEntry)
select r.IdRole, m.IdMenuEntry from APP_MenuEntry m, (values (1), (2)) as r(IdRole)
where m.MenuEntryName = 'Подборки статей'
on conflict do nothing;

commit;
