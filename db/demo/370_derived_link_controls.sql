-- Card elements: a photo album («Фотоальбом», group «Элементы карточек») whose stored card shows its
-- author through the text control of a single link and its photographs through the file control, which
-- loads a folder of pictures as new photographs (file name, date and picture taken from each file); the
-- photograph («Фото») has a picture and a date. Also the stored card of «Статья»: its required rubric
-- through the text control, its authors through the grid of links. Ids are left to the identity columns;
-- rows are found by alias or name.

begin;

insert into MD_BaseTypeGroups (BaseTypeGroupName, Ordinal)
select 'Элементы карточек', 10
where not exists (select 1 from MD_BaseTypeGroups where BaseTypeGroupName = 'Элементы карточек');

insert into MD_BaseTypes (IdBaseTypeGroup, BaseTypeName, BaseTypeAlias, BaseTypeDescript, Ordinal)
select g.IdBaseTypeGroup, v.Name, v.Alias, v.Descript, v.Ordinal
from MD_BaseTypeGroups g,
     (values ('Фото', 'CardPhoto', 'Фотография альбома: снимок и его дата', 5),
             ('Фотоальбом', 'CardAlbum', 'Альбом фотографий, загружаемых из каталога', 6)) as v(Name, Alias, Descript, Ordinal)
where g.BaseTypeGroupName = 'Элементы карточек'
  and not exists (select 1 from MD_BaseTypes where BaseTypeAlias = v.Alias)
  and g.IdBaseTypeGroup = (select min(IdBaseTypeGroup) from MD_BaseTypeGroups where BaseTypeGroupName = 'Элементы карточек');

insert into MD_BaseAttribs (IdBaseType, IdBaseAttribType, BaseAttribName, BaseAttribAlias, BaseAttribDescript,
                            AllowNull, Ordinal)
select t.IdBaseType, a.AttribType, a.Name, a.Alias, a.Descript, a.AllowNull, a.Ordinal
from MD_BaseTypes t
join (values ('CardPhoto', 7, 'Имя файла', 'CardPhoto.FileName', 'Имя файла снимка на сайте', true, 1),
             ('CardPhoto', 2, 'Дата снимка', 'CardPhoto.Shot', null, true, 2),
             ('CardPhoto', 8, 'Снимок', 'CardPhoto.Image', null, true, 3),
             ('CardAlbum', 7, 'Название', 'CardAlbum.Title', 'Название альбома', false, 1))
       as a(Owner, AttribType, Name, Alias, Descript, AllowNull, Ordinal) on a.Owner = t.BaseTypeAlias
where not exists (select 1 from MD_BaseAttribs b where b.BaseAttribAlias = a.Alias);

insert into MD_BaseAttribProps (IdBaseAttrib, PropertyAlias, PropertyValue)
select IdBaseAttrib, 'graphic', 'True' from MD_BaseAttribs where BaseAttribAlias = 'CardPhoto.Image'
on conflict do nothing;

-- The album's photographs (several links) and its author (one link).
insert into MD_DerivedAttribs (IdBaseType, IdBaseTypeDerived, IdRelationType, IdBaseMethod, DerivedAttribName,
                               DerivedAttribAlias, DerivedAttribDescript, Ordinal)
select t.IdBaseType, d.IdBaseType, v.rel, null, v.name, v.alias, v.descript, v.ord
from (values ('CardAlbum', 'CardPhoto', 2, 'Фотографии', 'CardAlbum.Photos', 'Снимки альбома', 1),
             ('CardAlbum', 'Author', 1, 'Автор', 'CardAlbum.Author', 'Автор снимков', 2))
         as v(owner, target, rel, name, alias, descript, ord)
join MD_BaseTypes t on t.BaseTypeAlias = v.owner
join MD_BaseTypes d on d.BaseTypeAlias = v.target
where not exists (select 1 from MD_DerivedAttribs x where x.DerivedAttribAlias = v.alias);

insert into APP_BaseTypeView (IdBaseType, IdIconOpened, IdIconClosed, IgnoreCheckOut)
select IdBaseType, 8, 8, false from MD_BaseTypes where BaseTypeAlias in ('CardPhoto', 'CardAlbum')
on conflict do nothing;

insert into USR_AllowedBaseTypes (IdRole, IdBaseType)
select r.IdRole, t.IdBaseType from MD_BaseTypes t, (values (1), (2)) as r(IdRole)
where t.BaseTypeAlias in ('CardPhoto', 'CardAlbum')
on conflict do nothing;

insert into APP_InstanceCards (IdBaseType, FormStyle, FormWidth, FormHeight, ListControls, ListQuery, CardControls)
select t.IdBaseType, 3, 560, 420,
       E'[FIELDS]\r\nInstanceName=1\r\n[CAPTIONS]\r\nInstanceName=Альбом\r\n',
       'SELECT i.IdInstance, i.IdBaseType, i.InstanceName, i.GeneratorStatus, i.IsCheckedOut '
       'FROM vw_APP_InterfaceInstances i JOIN vw_MD_BaseTypes t ON t.IdBaseType = i.IdBaseType '
       'WHERE t.BaseTypeAlias = ''CardAlbum''',
       'object pRoot: TPanel
  Left = 0
  Top = 0
  Width = 540
  Height = 380
  BevelOuter = bvNone
  TabOrder = 0
  object zrTitle: TZRTextControl
    Left = 8
    Top = 8
    Width = 320
    Height = 40
    BevelOuter = bvNone
    TabOrder = 0
    AttribAlias = ''CardAlbum.Title''
    LabelPosition = lpTop
  end
  object zrAuthor: TZRDerivedTextControl
    Left = 8
    Top = 56
    Width = 320
    Height = 40
    BevelOuter = bvNone
    TabOrder = 1
    AttribAlias = ''CardAlbum.Author''
    LabelPosition = lpTop
  end
  object zrPhotos: TZRDerivedFileControl
    Left = 8
    Top = 104
    Width = 520
    Height = 268
    BevelOuter = bvNone
    TabOrder = 2
    AttribAlias = ''CardAlbum.Photos''
    AttributeInfo = <
      item
        ValueKind = akFileName
        Name = ''CardPhoto.FileName''
      end
      item
        ValueKind = akFileDate
        Name = ''CardPhoto.Shot''
      end
      item
        ValueKind = akFileBody
        Name = ''CardPhoto.Image''
      end>
    GraphicFiles = True
  end
end
'
from MD_BaseTypes t
where t.BaseTypeAlias = 'CardAlbum'
  and not exists (select 1 from APP_InstanceCards c where c.IdBaseType = t.IdBaseType);

-- One album by Иванова Мария Петровна with the two pictures of the picture demo's kind made photographs.
insert into MD_Instances (IdBaseType, InstanceName, GeneratorStatus, Created, LastModified, LastUser, CreatedBy)
select t.IdBaseType, v.Name, 0, timestamp '2024-06-01 12:00', timestamp '2024-06-01 12:00', 'qv_demo', 'qv_demo'
from MD_BaseTypes t
join (values ('CardAlbum', 'Летний альбом'), ('CardPhoto', 'album/sunrise.jpg'), ('CardPhoto', 'album/tree.gif'))
       as v(Alias, Name) on v.Alias = t.BaseTypeAlias
where not exists (select 1 from MD_Instances i where i.IdBaseType = t.IdBaseType and i.InstanceName = v.Name);

insert into MD_DStoreString (IdInstance, IdBaseAttrib, IdBaseType, AttribValue)
select i.IdInstance, a.IdBaseAttrib, i.IdBaseType, case when a.BaseAttribAlias = 'CardAlbum.Title' then 'Летний альбом' else i.InstanceName end
from MD_Instances i
join MD_BaseAttribs a on a.IdBaseType = i.IdBaseType and a.BaseAttribAlias in ('CardAlbum.Title', 'CardPhoto.FileName')
where i.InstanceName in ('Летний альбом', 'album/sunrise.jpg', 'album/tree.gif')
on conflict do nothing;

insert into MD_DStoreDate (IdInstance, IdBaseAttrib, IdBaseType, AttribValue)
select i.IdInstance, a.IdBaseAttrib, i.IdBaseType, timestamp '2024-05-20 06:30'
from MD_Instances i
join MD_BaseAttribs a on a.IdBaseType = i.IdBaseType and a.BaseAttribAlias = 'CardPhoto.Shot'
where i.InstanceName in ('album/sunrise.jpg', 'album/tree.gif')
on conflict do nothing;

-- The photographs take the picture demo's bytes when that demo is loaded.
insert into MD_DStoreBlob (IdInstance, IdBaseAttrib, IdBaseType, AttribValue, FileName)
select i.IdInstance, a.IdBaseAttrib, i.IdBaseType, b.AttribValue, b.FileName
from MD_Instances i
join MD_BaseAttribs a on a.IdBaseType = i.IdBaseType and a.BaseAttribAlias = 'CardPhoto.Image'
join MD_DStoreBlob b on b.FileName = case i.InstanceName when 'album/sunrise.jpg' then 'sunrise.jpg' else 'tree.gif' end
join MD_BaseAttribs ba on ba.IdBaseAttrib = b.IdBaseAttrib and ba.BaseAttribAlias = 'CardPicture.Image'
where i.InstanceName in ('album/sunrise.jpg', 'album/tree.gif')
on conflict do nothing;

insert into MD_DerivedAttrInstances (IdDerivedAttrib, IdInstance, IdDerivedInstance)
select d.IdDerivedAttrib, album.IdInstance, target.IdInstance
from MD_DerivedAttribs d
join MD_Instances album on album.InstanceName = 'Летний альбом' and album.IdBaseType = d.IdBaseType
join MD_Instances target on target.IdBaseType = d.IdBaseTypeDerived
 and ((d.DerivedAttribAlias = 'CardAlbum.Photos' and target.InstanceName in ('album/sunrise.jpg', 'album/tree.gif'))
   or (d.DerivedAttribAlias = 'CardAlbum.Author' and target.InstanceName = 'Иванова Мария Петровна'))
where d.DerivedAttribAlias in ('CardAlbum.Photos', 'CardAlbum.Author')
on conflict do nothing;

select qv_instance_new_version(i.IdInstance)
from MD_Instances i join MD_BaseTypes t on t.IdBaseType = i.IdBaseType
where t.BaseTypeAlias in ('CardAlbum', 'CardPhoto')
  and not exists (select 1 from MD_InstanceVersions v where v.IdInstance = i.IdInstance)
order by i.IdInstance;

insert into APP_MenuEntry (IdMenuParent, MenuEntryName, ClassFormName, ClassFormParam, IconIndex, BTforBrowse, Ordinal,
                           hide_icon, auto_start, ShortCut, ExtFilter)
select 1, 'Фотоальбомы', 'TfmMetaData', t.IdBaseType, 1, null, 23, false, false, 0, null
from MD_BaseTypes t
where t.BaseTypeAlias = 'CardAlbum'
  and not exists (select 1 from APP_MenuEntry where MenuEntryName = 'Фотоальбомы');

insert into USR_AllowedMenuEntries (IdRole, IdMenuEntry)
select r.IdRole, m.IdMenuEntry from APP_MenuEntry m, (values (1), (2)) as r(IdRole)
where m.MenuEntryName = 'Фотоальбомы'
on conflict do nothing;

-- The article's card: title, the required rubric as text with its buttons, the authors in the grid.
update APP_InstanceCards set FormWidth = 560, FormHeight = 420, CardControls = 'object pRoot: TPanel
  Left = 0
  Top = 0
  Width = 540
  Height = 380
  BevelOuter = bvNone
  TabOrder = 0
  object zrTitle: TZRTextControl
    Left = 8
    Top = 8
    Width = 520
    Height = 40
    BevelOuter = bvNone
    TabOrder = 0
    AttribAlias = ''Article.Title''
    LabelPosition = lpTop
  end
  object zrRubric: TZRDerivedTextControl
    Left = 8
    Top = 56
    Width = 320
    Height = 40
    BevelOuter = bvNone
    TabOrder = 1
    AttribAlias = ''Article.Rubric''
    LabelPosition = lpTop
  end
  object zrAuthors: TZRDerivedGridControl
    Left = 8
    Top = 104
    Width = 520
    Height = 268
    BevelOuter = bvNone
    TabOrder = 2
    AttribAlias = ''Article.Authors''
    Caption = ''Авторы''
  end
end
'
where IdBaseType = (select IdBaseType from MD_BaseTypes where BaseTypeAlias = 'Article')
  and CardControls is null;

commit;
