-- The code, Flash and document controls in the demo: the base type "Код, ролик и документ" (group
-- «Элементы карточек») whose card edits a query in the SQL code control, keeps a small stored value
-- standing in for a Flash movie in the Flash control and an RTF document in the document control
-- (Ext ".rtf"), with one instance holding all three.

begin;

insert into MD_BaseTypeGroups (BaseTypeGroupName, Ordinal)
select 'Элементы карточек', 10
where not exists (select 1 from MD_BaseTypeGroups where BaseTypeGroupName = 'Элементы карточек');

insert into MD_BaseTypes (IdBaseTypeGroup, BaseTypeName, BaseTypeAlias, BaseTypeDescript, Ordinal)
select g.IdBaseTypeGroup, 'Код, ролик и документ', 'CardExternal', 'Запрос, Flash-ролик и документ RTF на карточке', 2
from MD_BaseTypeGroups g
where g.BaseTypeGroupName = 'Элементы карточек'
  and not exists (select 1 from MD_BaseTypes where BaseTypeAlias = 'CardExternal');

insert into MD_BaseAttribs (IdBaseType, IdBaseAttribType, BaseAttribName, BaseAttribAlias, BaseAttribDescript,
                            AllowNull, Ordinal)
select t.IdBaseType, a.AttribType, a.Name, a.Alias, a.Descript, a.AllowNull, a.Ordinal
from MD_BaseTypes t,
     (values (7, 'Название', 'CardExternal.Title', null, false, 1),
             (6, 'Запрос', 'CardExternal.Query', 'Текст запроса SQL', true, 2),
             (4, 'Ролик', 'CardExternal.Movie', 'Flash-ролик', true, 3),
             (6, 'Документ', 'CardExternal.Document', 'Документ RTF', true, 4))
       as a(AttribType, Name, Alias, Descript, AllowNull, Ordinal)
where t.BaseTypeAlias = 'CardExternal'
  and not exists (select 1 from MD_BaseAttribs b where b.BaseAttribAlias = a.Alias);

insert into APP_BaseTypeView (IdBaseType, IdIconOpened, IdIconClosed, IgnoreCheckOut)
select IdBaseType, 8, 8, false from MD_BaseTypes where BaseTypeAlias = 'CardExternal'
on conflict do nothing;

insert into USR_AllowedBaseTypes (IdRole, IdBaseType)
select r.IdRole, t.IdBaseType from MD_BaseTypes t, (values (1), (2)) as r(IdRole)
where t.BaseTypeAlias = 'CardExternal'
on conflict do nothing;

insert into MD_Instances (IdBaseType, InstanceName, GeneratorStatus, Created, LastModified, LastUser, CreatedBy)
select t.IdBaseType, 'Отчёт о статьях', 0, '2024-03-02 10:00', '2024-03-02 10:00', 'qv_demo', 'qv_demo'
from MD_BaseTypes t
where t.BaseTypeAlias = 'CardExternal'
  and not exists (select 1 from MD_Instances m where m.IdBaseType = t.IdBaseType and m.InstanceName = 'Отчёт о статьях');

insert into MD_DStoreString (IdInstance, IdBaseAttrib, IdBaseType, AttribValue)
select i.IdInstance, a.IdBaseAttrib, i.IdBaseType, i.InstanceName
from MD_Instances i join MD_BaseAttribs a on a.IdBaseType = i.IdBaseType and a.BaseAttribAlias = 'CardExternal.Title'
on conflict do nothing;

insert into MD_DStoreText (IdInstance, IdBaseAttrib, IdBaseType, AttribValue)
select i.IdInstance, a.IdBaseAttrib, i.IdBaseType, v.Value
from MD_Instances i
join MD_BaseAttribs a on a.IdBaseType = i.IdBaseType
join (values
  ('CardExternal.Query',
   E'select i.IdInstance, i.InstanceName\r\nfrom vw_APP_InterfaceInstances i\r\nwhere i.IdBaseType = 3\r\norder by i.InstanceName'),
  ('CardExternal.Document',
   E'{\\rtf1\\ansi\\ansicpg1251\\deff0{\\fonttbl{\\f0 Arial;}}\r\n\\f0\\fs22 \\b Отчёт о статьях\\b0\\par\r\nВ рубрике «Наука» две статьи; обе опубликованы.\\par\r\n}'))
  as v(Alias, Value) on v.Alias = a.BaseAttribAlias
where i.InstanceName = 'Отчёт о статьях'
on conflict do nothing;

-- A small stored value stands in for a movie: the first bytes of an uncompressed SWF header and a
-- filler.
insert into MD_DStoreBlob (IdInstance, IdBaseAttrib, IdBaseType, AttribValue, FileName)
select i.IdInstance, a.IdBaseAttrib, i.IdBaseType,
       decode('4657530a' || '40000000' || '780005dc0000fa0000180100', 'hex') || convert_to(repeat('QV', 26), 'UTF8'),
       'intro.swf'
from MD_Instances i join MD_BaseAttribs a on a.IdBaseType = i.IdBaseType and a.BaseAttribAlias = 'CardExternal.Movie'
where i.InstanceName = 'Отчёт о статьях'
on conflict do nothing;

insert into APP_InstanceCards (IdBaseType, FormWidth, FormHeight, CardControls)
select t.IdBaseType, 620, 520, 'object pRoot: TPanel
  Left = 0
  Top = 0
  Width = 620
  Height = 520
  BevelOuter = bvNone
  TabOrder = 0
  object zrTitle: TZRTextControl
    Left = 8
    Top = 8
    Width = 600
    Height = 40
    BevelOuter = bvNone
    TabOrder = 0
    AttribAlias = ''CardExternal.Title''
    LabelPosition = lpTop
  end
  object zrQuery: TZRSQLSynControl
    Left = 8
    Top = 56
    Width = 600
    Height = 220
    Anchors = [akLeft, akTop, akRight]
    BevelOuter = bvNone
    TabOrder = 1
    AttribAlias = ''CardExternal.Query''
    LabelPosition = lpTop
  end
  object zrMovie: TZRFlashControl
    Left = 8
    Top = 284
    Width = 296
    Height = 220
    BevelOuter = bvNone
    TabOrder = 2
    AttribAlias = ''CardExternal.Movie''
    LabelPosition = lpTop
  end
  object zrDocument: TZROLEControl
    Left = 312
    Top = 284
    Width = 296
    Height = 220
    BevelOuter = bvNone
    TabOrder = 3
    AttribAlias = ''CardExternal.Document''
    LabelPosition = lpTop
    Ext = ''.rtf''
  end
end
'
from MD_BaseTypes t where t.BaseTypeAlias = 'CardExternal'
on conflict (IdBaseType) do update set FormWidth = excluded.FormWidth, FormHeight = excluded.FormHeight,
  CardControls = excluded.CardControls;

commit;
