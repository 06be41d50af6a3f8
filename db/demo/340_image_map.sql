-- The image map control in the demo: the base type "Иллюстрация" (group «Элементы карточек») whose card
-- shows its picture through the image map control, with the map text in a text attribute beside it and
-- a multiple link to the pictures the areas point to; one instance holds the sunrise picture of
-- "Картинка" and a map of three areas (a rectangle, an ellipse and a polygon, the last linked to the
-- picture "Ёлка (GIF)").

begin;

insert into MD_BaseTypeGroups (BaseTypeGroupName, Ordinal)
select 'Элементы карточек', 10
where not exists (select 1 from MD_BaseTypeGroups where BaseTypeGroupName = 'Элементы карточек');

insert into MD_BaseTypes (IdBaseTypeGroup, BaseTypeName, BaseTypeAlias, BaseTypeDescript, Ordinal)
select g.IdBaseTypeGroup, 'Иллюстрация', 'CardIllustration', 'Картинка с картой изображения для публикуемых страниц', 3
from MD_BaseTypeGroups g
where g.BaseTypeGroupName = 'Элементы карточек'
  and not exists (select 1 from MD_BaseTypes where BaseTypeAlias = 'CardIllustration');

insert into MD_BaseAttribs (IdBaseType, IdBaseAttribType, BaseAttribName, BaseAttribAlias, BaseAttribDescript,
                            AllowNull, Ordinal)
select t.IdBaseType, a.AttribType, a.Name, a.Alias, a.Descript, a.AllowNull, a.Ordinal
from MD_BaseTypes t,
     (values (7, 'Название', 'CardIllustration.Title', 'Подпись к иллюстрации', false, 1),
             (8, 'Изображение', 'CardIllustration.Image', 'Картинка, на которой размечены области', true, 2),
             (6, 'Карта изображения', 'CardIllustration.Map', 'Области картинки (элементы area)', true, 3))
       as a(AttribType, Name, Alias, Descript, AllowNull, Ordinal)
where t.BaseTypeAlias = 'CardIllustration'
  and not exists (select 1 from MD_BaseAttribs b where b.BaseAttribAlias = a.Alias);

insert into MD_BaseAttribProps (IdBaseAttrib, PropertyAlias, PropertyValue)
select IdBaseAttrib, 'graphic', 'True' from MD_BaseAttribs where BaseAttribAlias = 'CardIllustration.Image'
on conflict do nothing;

insert into MD_DerivedAttribs (IdBaseType, IdBaseTypeDerived, IdRelationType, IdBaseMethod, DerivedAttribName,
                               DerivedAttribAlias, DerivedAttribDescript, Ordinal)
select t.IdBaseType, p.IdBaseType, 2, null, 'Картинки областей', 'CardIllustration.Images',
       'Картинки, на которые указывают области карты', 1
from MD_BaseTypes t, MD_BaseTypes p
where t.BaseTypeAlias = 'CardIllustration' and p.BaseTypeAlias = 'CardPicture'
  and not exists (select 1 from MD_DerivedAttribs d where d.DerivedAttribAlias = 'CardIllustration.Images');

insert into APP_BaseTypeView (IdBaseType, IdIconOpened, IdIconClosed, IgnoreCheckOut)
select IdBaseType, 8, 8, false from MD_BaseTypes where BaseTypeAlias = 'CardIllustration'
on conflict do nothing;

insert into USR_AllowedBaseTypes (IdRole, IdBaseType)
select r.IdRole, t.IdBaseType from MD_BaseTypes t, (values (1), (2)) as r(IdRole)
where t.BaseTypeAlias = 'CardIllustration'
on conflict do nothing;

insert into MD_Instances (IdBaseType, InstanceName, GeneratorStatus, Created, LastModified, LastUser, CreatedBy)
select t.IdBaseType, 'Восход над озером', 0, '2024-03-02 10:00', '2024-03-02 10:00', 'qv_demo', 'qv_demo'
from MD_BaseTypes t
where t.BaseTypeAlias = 'CardIllustration'
  and not exists (select 1 from MD_Instances m where m.IdBaseType = t.IdBaseType and m.InstanceName = 'Восход над озером');

insert into MD_DStoreString (IdInstance, IdBaseAttrib, IdBaseType, AttribValue)
select i.IdInstance, a.IdBaseAttrib, i.IdBaseType, i.InstanceName
from MD_Instances i join MD_BaseAttribs a on a.IdBaseType = i.IdBaseType and a.BaseAttribAlias = 'CardIllustration.Title'
on conflict do nothing;

-- The picture: the sunrise of "Картинка" (160 x 120).
insert into MD_DStoreBlob (IdInstance, IdBaseAttrib, IdBaseType, AttribValue, FileName)
select i.IdInstance, a.IdBaseAttrib, i.IdBaseType, s.AttribValue, s.FileName
from MD_Instances i
join MD_BaseAttribs a on a.IdBaseType = i.IdBaseType and a.BaseAttribAlias = 'CardIllustration.Image'
join MD_Instances si on si.InstanceName = 'Восход (JPEG)'
join MD_BaseAttribs sa on sa.IdBaseType = si.IdBaseType and sa.BaseAttribAlias = 'CardPicture.Image'
join MD_DStoreBlob s on s.IdInstance = si.IdInstance and s.IdBaseAttrib = sa.IdBaseAttrib
where i.InstanceName = 'Восход над озером'
on conflict do nothing;

-- The map: one area per line, each line ended by CR LF; the polygon points to "Ёлка (GIF)".
insert into MD_DStoreText (IdInstance, IdBaseAttrib, IdBaseType, AttribValue)
select i.IdInstance, a.IdBaseAttrib, i.IdBaseType,
       '<area alt="Небо" coords="0,0,160,40" href="sky.html" shape="rect"/>' || E'\r\n'
    || '<area alt="Солнце" coords="60,20,100,60" href="sun.html" shape="circle" target="_blank"/>' || E'\r\n'
    || '<area alt="Берег" coords="0,120,40,80,120,90,160,120" id="img' || e.IdInstance || '" image="' || e.IdInstance
    || '" shape="poly"/>' || E'\r\n'
from MD_Instances i
join MD_BaseAttribs a on a.IdBaseType = i.IdBaseType and a.BaseAttribAlias = 'CardIllustration.Map'
join MD_Instances e on e.InstanceName = 'Ёлка (GIF)'
where i.InstanceName = 'Восход над озером'
on conflict do nothing;

insert into MD_DerivedAttrInstances (IdDerivedAttrib, IdInstance, IdDerivedInstance)
select d.IdDerivedAttrib, i.IdInstance, e.IdInstance
from MD_DerivedAttribs d, MD_Instances i, MD_Instances e
where d.DerivedAttribAlias = 'CardIllustration.Images' and i.InstanceName = 'Восход над озером'
  and e.InstanceName = 'Ёлка (GIF)'
on conflict do nothing;

-- The card: the title, the picture with its map action, the pictures the areas link to (kept in step
-- with the map by the map control) and the map text (read-only: the map control writes both).
insert into APP_InstanceCards (IdBaseType, FormWidth, FormHeight, CardControls)
select t.IdBaseType, 640, 520, 'object pRoot: TPanel
  Left = 0
  Top = 0
  Width = 640
  Height = 520
  BevelOuter = bvNone
  TabOrder = 0
  object zrTitle: TZRTextControl
    Left = 8
    Top = 8
    Width = 620
    Height = 40
    BevelOuter = bvNone
    TabOrder = 0
    AttribAlias = ''CardIllustration.Title''
    LabelPosition = lpTop
  end
  object zrMap: TZRMemoControl
    Left = 8
    Top = 380
    Width = 620
    Height = 130
    Anchors = [akLeft, akRight, akBottom]
    BevelOuter = bvNone
    TabOrder = 3
    AttribAlias = ''CardIllustration.Map''
    LabelPosition = lpTop
  end
  object zrImages: TZRDerivedGridControl
    Left = 440
    Top = 56
    Width = 188
    Height = 316
    Anchors = [akTop, akRight, akBottom]
    BevelOuter = bvNone
    TabOrder = 2
    AttribAlias = ''CardIllustration.Images''
    Caption = ''Картинки областей''
  end
  object zrImage: TZRImageMapControl
    Left = 8
    Top = 56
    Width = 424
    Height = 316
    Anchors = [akLeft, akTop, akRight, akBottom]
    BevelOuter = bvNone
    TabOrder = 1
    AttribAlias = ''CardIllustration.Image''
    LabelPosition = lpTop
    ImageMapControl = zrMap
    GraphicControl = zrImages
  end
end
'
from MD_BaseTypes t where t.BaseTypeAlias = 'CardIllustration'
on conflict (IdBaseType) do update set FormWidth = excluded.FormWidth, FormHeight = excluded.FormHeight,
  CardControls = excluded.CardControls;

commit;
