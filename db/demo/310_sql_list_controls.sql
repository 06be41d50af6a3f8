-- Card elements: a base type whose stored card shows the recently-used list of a string (its list
-- made of the values already stored), the combo and the plain-look link to an author, plain-look text
-- and date controls and the three card buttons, whose change handler shows a message. The group
-- «Элементы карточек» is shared with other demo files; it is added when missing. Ids are left to
-- the identity columns; rows are found by alias or name, so the file can be loaded once after the
-- others in any number.

insert into MD_BaseTypeGroups (BaseTypeGroupName, Ordinal)
select 'Элементы карточек', 10
where not exists (select 1 from MD_BaseTypeGroups where BaseTypeGroupName = 'Элементы карточек');

insert into MD_BaseTypes (IdBaseTypeGroup, BaseTypeName, BaseTypeAlias, BaseTypeDescript, Ordinal)
select g.IdBaseTypeGroup, 'Рукопись', 'CardLists', 'Списки из базы данных, элементы простого вида и кнопки карточки', 1
from MD_BaseTypeGroups g
where g.BaseTypeGroupName = 'Элементы карточек'
  and not exists (select 1 from MD_BaseTypes where BaseTypeAlias = 'CardLists')
order by g.IdBaseTypeGroup limit 1;

insert into APP_BaseTypeView (IdBaseType, IdIconOpened, IdIconClosed, IgnoreCheckOut)
select IdBaseType, 2, 1, false from MD_BaseTypes where BaseTypeAlias = 'CardLists'
on conflict do nothing;

-- 7 string, 2 date.
insert into MD_BaseAttribs (IdBaseType, IdBaseAttribType, BaseAttribName, BaseAttribAlias, BaseAttribDescript,
                            AllowNull, DefaultAttribValue, Ordinal)
select t.IdBaseType, a.kind, a.name, a.alias, a.descript, true, null, a.ord
from MD_BaseTypes t,
     (values (7, 'Название', 'CardLists.Title', 'Название рукописи', 1),
             (7, 'Издательство', 'CardLists.Publisher', 'Выбирается из уже введённых', 2),
             (7, 'Шифр', 'CardLists.Code', null, 3),
             (2, 'Дата поступления', 'CardLists.Received', null, 4)) as a(kind, name, alias, descript, ord)
where t.BaseTypeAlias = 'CardLists'
  and not exists (select 1 from MD_BaseAttribs b where b.BaseAttribAlias = a.alias);

-- Two single links to an author: the combo and the plain-look control.
insert into MD_DerivedAttribs (IdBaseType, IdBaseTypeDerived, IdRelationType, IdBaseMethod, DerivedAttribName,
                               DerivedAttribAlias, DerivedAttribDescript, Ordinal)
select t.IdBaseType, 2, 1, null, d.name, d.alias, d.descript, d.ord
from MD_BaseTypes t,
     (values ('Автор', 'CardLists.Author', 'Автор рукописи', 1),
             ('Рецензент', 'CardLists.Reviewer', 'Автор, который рецензирует рукопись', 2)) as d(name, alias, descript, ord)
where t.BaseTypeAlias = 'CardLists'
  and not exists (select 1 from MD_DerivedAttribs x where x.DerivedAttribAlias = d.alias);

insert into APP_InstanceCards (IdBaseType, FormStyle, FormWidth, FormHeight, ListControls, ListQuery, CardControls)
select t.IdBaseType, 3, 440, 340,
       E'[FIELDS]\r\nInstanceName=1\r\n[CAPTIONS]\r\nInstanceName=Рукопись\r\n',
       'SELECT i.IdInstance, i.IdBaseType, i.InstanceName, i.GeneratorStatus, i.IsCheckedOut '
       'FROM vw_APP_InterfaceInstances i JOIN vw_MD_BaseTypes t ON t.IdBaseType = i.IdBaseType '
       'WHERE t.BaseTypeAlias = ''CardLists''',
       'object pRoot: TPanel
  Left = 0
  Top = 0
  Width = 420
  Height = 300
  BevelOuter = bvNone
  TabOrder = 0
  object zrPublisher: TZRMRUControl
    Left = 8
    Top = 8
    Width = 300
    Height = 40
    BevelOuter = bvNone
    TabOrder = 0
    AttribAlias = ''CardLists.Publisher''
    LabelPosition = lpTop
    ShowEllipsis = True
    SourceSQL.Strings = (
      ''SELECT s.AttribValue FROM vw_MD_DStoreString s JOIN vw_MD_BaseAttribs a ON a.IdBaseAttrib = s.IdBaseAttrib WHERE a.BaseAttribAlias = ''''CardLists.Publisher'''' ORDER BY s.AttribValue'')
  end
  object zrAuthor: TZRDerivedComboControl
    Left = 8
    Top = 56
    Width = 300
    Height = 40
    BevelOuter = bvNone
    TabOrder = 1
    AttribAlias = ''CardLists.Author''
    LabelPosition = lpTop
  end
  object zrCode: TZRStandardTextControl
    Left = 8
    Top = 104
    Width = 200
    Height = 40
    BevelOuter = bvNone
    TabOrder = 2
    AttribAlias = ''CardLists.Code''
    LabelPosition = lpTop
    MaxLength = 12
  end
  object zrReceived: TZRStandardDateControl
    Left = 8
    Top = 152
    Width = 120
    Height = 40
    BevelOuter = bvNone
    TabOrder = 3
    AttribAlias = ''CardLists.Received''
    LabelPosition = lpTop
    DateSeparator = ''.''
  end
  object zrReviewer: TZRStandardDerivedControl
    Left = 8
    Top = 200
    Width = 300
    Height = 40
    BevelOuter = bvNone
    TabOrder = 4
    AttribAlias = ''CardLists.Reviewer''
    LabelPosition = lpTop
  end
  object btnSpeed: TZRSpeedButton
    Left = 8
    Top = 256
    Width = 25
    Height = 25
    BevelOuter = bvNone
    TabOrder = 5
    Hint = #1050#1085#1086#1087#1082#1072''-''#1087#1077#1088#1077#1082#1083#1102#1095#1072#1090#1077#1083#1100
    GroupIndex = 1
    AllowAllUp = True
    Flat = True
    Glyph.Data = {
      36030000424D3603000000000000360000002800000010000000100000000100
      18000000000000030000130B0000130B00000000000000000000FFFFFFFFFFFF
      FFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFF
      FFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFF
      FFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFF
      FFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFF
      FFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFF08C28F08C28F08C28F08C28F0
      8C28F08C28F08C28F08C28F08C28F08C28FFFFFFFFFFFFFFFFFFFFFFFFFFFFFF
      FFFFFFF08C28F08C28F08C28F08C28F08C28F08C28F08C28F08C28F08C28F08C
      28FFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFF08C28F08C28F08C28F08C28F0
      8C28F08C28F08C28F08C28F08C28F08C28FFFFFFFFFFFFFFFFFFFFFFFFFFFFFF
      FFFFFFF08C28F08C28F08C28F08C28F08C28F08C28F08C28F08C28F08C28F08C
      28FFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFF08C28F08C28F08C28F08C28F0
      8C28F08C28F08C28F08C28F08C28F08C28FFFFFFFFFFFFFFFFFFFFFFFFFFFFFF
      FFFFFFF08C28F08C28F08C28F08C28F08C28F08C28F08C28F08C28F08C28F08C
      28FFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFF08C28F08C28F08C28F08C28F0
      8C28F08C28F08C28F08C28F08C28F08C28FFFFFFFFFFFFFFFFFFFFFFFFFFFFFF
      FFFFFFF08C28F08C28F08C28F08C28F08C28F08C28F08C28F08C28F08C28F08C
      28FFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFF08C28F08C28F08C28F08C28F0
      8C28F08C28F08C28F08C28F08C28F08C28FFFFFFFFFFFFFFFFFFFFFFFFFFFFFF
      FFFFFFF08C28F08C28F08C28F08C28F08C28F08C28F08C28F08C28F08C28F08C
      28FFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFF
      FFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFF
      FFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFF
      FFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFF
      FFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFF}
    ChangeHandler.Strings = (
      ''ShowMessage(''''''#1053#1072#1078#1072#1090#1072'' ''#1082#1085#1086#1087#1082#1072''-''#1087#1077#1088#1077#1082#1083#1102#1095#1072#1090#1077#1083#1100'''''');'')
  end
  object btnSimple: TZRSimpleButton
    Left = 40
    Top = 256
    Width = 100
    Height = 25
    BevelOuter = bvNone
    TabOrder = 6
    Hint = #1054#1073#1099#1095#1085#1072#1103'' ''#1082#1085#1086#1087#1082#1072
    Caption = #1055#1088#1086#1074#1077#1088#1080#1090#1100
    ChangeHandler.Strings = (
      ''ShowMessage(''''''#1053#1072#1078#1072#1090#1072'' ''#1086#1073#1099#1095#1085#1072#1103'' ''#1082#1085#1086#1087#1082#1072'''''');'')
  end
  object btnBit: TZRBitButton
    Left = 148
    Top = 256
    Width = 120
    Height = 25
    BevelOuter = bvNone
    TabOrder = 7
    Hint = #1050#1085#1086#1087#1082#1072'' ''#1089'' ''#1082#1072#1088#1090#1080#1085#1082#1086#1081
    Caption = #1050#1072#1088#1090#1080#1085#1082#1072
    Glyph.Data = {
      36030000424D3603000000000000360000002800000010000000100000000100
      18000000000000030000130B0000130B00000000000000000000FFFFFFFFFFFF
      FFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFF
      FFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFF
      FFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFF
      FFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFF
      FFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFF08C28F08C28F08C28F08C28F0
      8C28F08C28F08C28F08C28F08C28F08C28FFFFFFFFFFFFFFFFFFFFFFFFFFFFFF
      FFFFFFF08C28F08C28F08C28F08C28F08C28F08C28F08C28F08C28F08C28F08C
      28FFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFF08C28F08C28F08C28F08C28F0
      8C28F08C28F08C28F08C28F08C28F08C28FFFFFFFFFFFFFFFFFFFFFFFFFFFFFF
      FFFFFFF08C28F08C28F08C28F08C28F08C28F08C28F08C28F08C28F08C28F08C
      28FFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFF08C28F08C28F08C28F08C28F0
      8C28F08C28F08C28F08C28F08C28F08C28FFFFFFFFFFFFFFFFFFFFFFFFFFFFFF
      FFFFFFF08C28F08C28F08C28F08C28F08C28F08C28F08C28F08C28F08C28F08C
      28FFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFF08C28F08C28F08C28F08C28F0
      8C28F08C28F08C28F08C28F08C28F08C28FFFFFFFFFFFFFFFFFFFFFFFFFFFFFF
      FFFFFFF08C28F08C28F08C28F08C28F08C28F08C28F08C28F08C28F08C28F08C
      28FFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFF08C28F08C28F08C28F08C28F0
      8C28F08C28F08C28F08C28F08C28F08C28FFFFFFFFFFFFFFFFFFFFFFFFFFFFFF
      FFFFFFF08C28F08C28F08C28F08C28F08C28F08C28F08C28F08C28F08C28F08C
      28FFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFF
      FFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFF
      FFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFF
      FFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFF
      FFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFF}
    ChangeHandler.Strings = (
      ''ShowMessage(''''''#1053#1072#1078#1072#1090#1072'' ''#1082#1085#1086#1087#1082#1072'' ''#1089'' ''#1082#1072#1088#1090#1080#1085#1082#1086#1081'''''');'')
  end
end
'
from MD_BaseTypes t
where t.BaseTypeAlias = 'CardLists'
  and not exists (select 1 from APP_InstanceCards c where c.IdBaseType = t.IdBaseType);

-- Three manuscripts; two publishers are already in use, so the list offers them.
insert into MD_Instances (IdBaseType, InstanceName, GeneratorStatus, Created, LastModified, LastUser, CreatedBy)
select t.IdBaseType, m.name, 0, m.created, m.created, 'qv_demo', 'qv_demo'
from MD_BaseTypes t,
     (values ('Рукопись о спутниках', timestamp '2024-03-01 10:00'),
             ('Рукопись о телескопах', timestamp '2024-03-04 11:30'),
             ('Рукопись без издательства', timestamp '2024-03-06 09:15')) as m(name, created)
where t.BaseTypeAlias = 'CardLists'
  and not exists (select 1 from MD_Instances i where i.IdBaseType = t.IdBaseType and i.InstanceName = m.name);

insert into MD_DStoreString (IdInstance, IdBaseAttrib, AttribValue)
select i.IdInstance, a.IdBaseAttrib, v.value
from (values ('Рукопись о спутниках', 'CardLists.Title', 'Рукопись о спутниках'),
             ('Рукопись о телескопах', 'CardLists.Title', 'Рукопись о телескопах'),
             ('Рукопись без издательства', 'CardLists.Title', 'Рукопись без издательства'),
             ('Рукопись о спутниках', 'CardLists.Publisher', 'Наука и жизнь'),
             ('Рукопись о телескопах', 'CardLists.Publisher', 'Звёздный путь'),
             ('Рукопись о спутниках', 'CardLists.Code', 'РК-001'),
             ('Рукопись о телескопах', 'CardLists.Code', 'РК-002')) as v(instance, alias, value)
join MD_Instances i on i.InstanceName = v.instance
join MD_BaseAttribs a on a.BaseAttribAlias = v.alias
on conflict do nothing;

insert into MD_DStoreDate (IdInstance, IdBaseAttrib, AttribValue)
select i.IdInstance, a.IdBaseAttrib, date '2024-03-01'
from MD_Instances i join MD_BaseAttribs a on a.BaseAttribAlias = 'CardLists.Received'
where i.InstanceName = 'Рукопись о спутниках'
on conflict do nothing;

insert into MD_DerivedAttrInstances (IdDerivedAttrib, IdInstance, IdDerivedInstance)
select d.IdDerivedAttrib, i.IdInstance, v.author
from (values ('Рукопись о спутниках', 'CardLists.Author', 4),
             ('Рукопись о спутниках', 'CardLists.Reviewer', 5),
             ('Рукопись о телескопах', 'CardLists.Author', 6)) as v(instance, alias, author)
join MD_Instances i on i.InstanceName = v.instance
join MD_DerivedAttribs d on d.DerivedAttribAlias = v.alias
on conflict do nothing;

select qv_instance_new_version(i.IdInstance)
from MD_Instances i join MD_BaseTypes t on t.IdBaseType = i.IdBaseType
where t.BaseTypeAlias = 'CardLists'
  and not exists (select 1 from MD_InstanceVersions v where v.IdInstance = i.IdInstance)
order by i.IdInstance;

insert into USR_AllowedBaseTypes (IdRole, IdBaseType)
select r.IdRole, t.IdBaseType from MD_BaseTypes t, (values (1), (2)) as r(IdRole)
where t.BaseTypeAlias = 'CardLists'
on conflict do nothing;

-- The list of manuscripts on the menu, under the information space.
insert into APP_MenuEntry (IdMenuParent, MenuEntryName, ClassFormName, ClassFormParam, IconIndex, BTforBrowse, Ordinal,
                           hide_icon, auto_start, ShortCut, ExtFilter)
select 1, 'Рукописи (элементы карточек)', 'TfmMetaData', t.IdBaseType, 1, null, 20, false, false, 0, null
from MD_BaseTypes t
where t.BaseTypeAlias = 'CardLists'
  and not exists (select 1 from APP_MenuEntry where MenuEntryName = 'Рукописи (элементы карточек)');

insert into USR_AllowedMenuEntries (IdRole, IdMenuEntry)
select r.IdRole, m.IdMenuEntry from APP_MenuEntry m, (values (1), (2)) as r(IdRole)
where m.MenuEntryName = 'Рукописи (элементы карточек)'
on conflict do nothing;
