-- Card elements: an issue of the manuscripts («Выпуск»), whose stored card shows, through a query grid,
-- the manuscripts that link to it (their issue link), with the author through a lookup column, the
-- publisher with a pick list of the publishers already stored, and the code. The editable columns carry
-- the aliases of the manuscript's attributes: a changed row is saved into its manuscript by them. Needs the manuscripts of
-- 310. Ids are left to the identity columns; rows are found by alias or name.

insert into MD_BaseTypeGroups (BaseTypeGroupName, Ordinal)
select 'Элементы карточек', 10
where not exists (select 1 from MD_BaseTypeGroups where BaseTypeGroupName = 'Элементы карточек');

insert into MD_BaseTypes (IdBaseTypeGroup, BaseTypeName, BaseTypeAlias, BaseTypeDescript, Ordinal)
select g.IdBaseTypeGroup, 'Выпуск', 'CardQuery', 'Рукописи выпуска в таблице запроса', 2
from MD_BaseTypeGroups g
where g.BaseTypeGroupName = 'Элементы карточек'
  and not exists (select 1 from MD_BaseTypes where BaseTypeAlias = 'CardQuery')
order by g.IdBaseTypeGroup limit 1;

insert into APP_BaseTypeView (IdBaseType, IdIconOpened, IdIconClosed, IgnoreCheckOut)
select IdBaseType, 2, 1, false from MD_BaseTypes where BaseTypeAlias = 'CardQuery'
on conflict do nothing;

-- The issue's manuscripts (several links) and the manuscript's issue (the link the query follows back).
insert into MD_DerivedAttribs (IdBaseType, IdBaseTypeDerived, IdRelationType, IdBaseMethod, DerivedAttribName,
                               DerivedAttribAlias, DerivedAttribDescript, Ordinal)
select t.IdBaseType, d.IdBaseType, d.rel, null, d.name, d.alias, d.descript, d.ord
from (values ('CardQuery', 'CardLists', 2, 'Рукописи', 'CardQuery.Manuscripts', 'Рукописи этого выпуска', 1),
             ('CardLists', 'CardQuery', 1, 'Выпуск', 'CardLists.Issue', 'Выпуск, в который входит рукопись', 3))
         as v(owner, target, rel, name, alias, descript, ord)
join MD_BaseTypes t on t.BaseTypeAlias = v.owner
join lateral (select IdBaseType, v.rel, v.name, v.alias, v.descript, v.ord from MD_BaseTypes
              where BaseTypeAlias = v.target) d on true
where not exists (select 1 from MD_DerivedAttribs x where x.DerivedAttribAlias = v.alias);

insert into APP_InstanceCards (IdBaseType, FormStyle, FormWidth, FormHeight, ListControls, ListQuery, CardControls)
select t.IdBaseType, 3, 640, 300,
       E'[FIELDS]\r\nInstanceName=1\r\n[CAPTIONS]\r\nInstanceName=Выпуск\r\n',
       'SELECT i.IdInstance, i.IdBaseType, i.InstanceName, i.GeneratorStatus, i.IsCheckedOut '
       'FROM vw_APP_InterfaceInstances i JOIN vw_MD_BaseTypes t ON t.IdBaseType = i.IdBaseType '
       'WHERE t.BaseTypeAlias = ''CardQuery''',
       'object pRoot: TPanel
  Left = 0
  Top = 0
  Width = 620
  Height = 260
  BevelOuter = bvNone
  TabOrder = 0
  object zrManuscripts: TZRDerivedQueryControl
    Left = 8
    Top = 8
    Width = 600
    Height = 240
    BevelOuter = bvNone
    TabOrder = 0
    AttribAlias = ''CardQuery.Manuscripts''
    LabelPosition = lpTop
    FieldsInfo = <
      item
        Name = ''IdInstance''
        Caption = ''Код''
        ReadOnly = True
        Visible = False
      end
      item
        Name = ''InstanceName''
        DataType = ftString
        Size = 24
        Caption = ''Рукопись''
        ReadOnly = True
      end
      item
        Name = ''CardLists.Author''
        SQLLookup.Strings = (
          ''SELECT a.IdInstance AS id, a.InstanceName AS display FROM vw_MD_InstanceName a JOIN vw_MD_DerivedAttribs d ON d.IdBaseTypeDerived = a.IdBaseType WHERE d.DerivedAttribAlias = ''''CardLists.Author'''' ORDER BY a.InstanceName'')
        Caption = ''Автор''
        LookupKey = ''id''
      end
      item
        Name = ''CardLists.Publisher''
        DataType = ftString
        Size = 18
        SQLMru.Strings = (
          ''SELECT DISTINCT s.AttribValue FROM vw_MD_DStoreString s JOIN vw_MD_BaseAttribs a ON a.IdBaseAttrib = s.IdBaseAttrib WHERE a.BaseAttribAlias = ''''CardLists.Publisher'''' ORDER BY 1'')
        Caption = ''Издательство''
      end
      item
        Name = ''CardLists.Code''
        DataType = ftString
        Size = 10
        Caption = ''Шифр''
      end
      item
        Name = ''ValueKind''
        DataType = ftString
        Visible = False
      end
      item
        Name = ''Received''
        DataType = ftString
        Size = 12
        Caption = ''Поступила''
        InputTypeField = ''ValueKind''
      end>
    SQL.Strings = (
      ''SELECT m.IdInstance, m.InstanceName, au.IdDerivedInstance AS "CardLists.Author", p.AttribValue AS "CardLists.Publisher", c.AttribValue AS "CardLists.Code",''
      ''''''datetime'''' AS ValueKind, to_char(mi.Created, ''''YYYY-MM-DD"T"HH24:MI:SS.MS'''') AS Received''
      ''FROM vw_MD_DerivedAttrInstances m''
      ''JOIN vw_APP_InterfaceInstances mi ON mi.IdInstance = m.IdInstance''
      ''JOIN vw_MD_DerivedAttribs dm ON dm.IdDerivedAttrib = m.IdDerivedAttrib AND dm.DerivedAttribAlias = ''''CardLists.Issue''''''
      ''LEFT JOIN vw_MD_DerivedAttrInstances au ON au.IdInstance = m.IdInstance AND au.IdDerivedAttrib = (SELECT IdDerivedAttrib FROM vw_MD_DerivedAttribs WHERE DerivedAttribAlias = ''''CardLists.Author'''')''
      ''LEFT JOIN vw_MD_DStoreString p ON p.IdInstance = m.IdInstance AND p.IdBaseAttrib = (SELECT IdBaseAttrib FROM vw_MD_BaseAttribs WHERE BaseAttribAlias = ''''CardLists.Publisher'''')''
      ''LEFT JOIN vw_MD_DStoreString c ON c.IdInstance = m.IdInstance AND c.IdBaseAttrib = (SELECT IdBaseAttrib FROM vw_MD_BaseAttribs WHERE BaseAttribAlias = ''''CardLists.Code'''')''
      ''WHERE m.IdDerivedInstance = :IdInstance ORDER BY m.InstanceName'')
  end
end
'
from MD_BaseTypes t
where t.BaseTypeAlias = 'CardQuery'
  and not exists (select 1 from APP_InstanceCards c where c.IdBaseType = t.IdBaseType);

insert into MD_Instances (IdBaseType, InstanceName, GeneratorStatus, Created, LastModified, LastUser, CreatedBy)
select t.IdBaseType, 'Весенний выпуск', 0, timestamp '2024-03-10 12:00', timestamp '2024-03-10 12:00', 'qv_demo', 'qv_demo'
from MD_BaseTypes t
where t.BaseTypeAlias = 'CardQuery'
  and not exists (select 1 from MD_Instances i where i.IdBaseType = t.IdBaseType and i.InstanceName = 'Весенний выпуск');

-- Two manuscripts belong to the spring issue.
insert into MD_DerivedAttrInstances (IdDerivedAttrib, IdInstance, IdDerivedInstance)
select d.IdDerivedAttrib, m.IdInstance, i.IdInstance
from MD_DerivedAttribs d, MD_Instances m, MD_Instances i
where d.DerivedAttribAlias = 'CardLists.Issue'
  and m.InstanceName in ('Рукопись о спутниках', 'Рукопись о телескопах')
  and i.InstanceName = 'Весенний выпуск'
on conflict do nothing;

select qv_instance_new_version(i.IdInstance)
from MD_Instances i join MD_BaseTypes t on t.IdBaseType = i.IdBaseType
where t.BaseTypeAlias = 'CardQuery'
  and not exists (select 1 from MD_InstanceVersions v where v.IdInstance = i.IdInstance)
order by i.IdInstance;

insert into USR_AllowedBaseTypes (IdRole, IdBaseType)
select r.IdRole, t.IdBaseType from MD_BaseTypes t, (values (1), (2)) as r(IdRole)
where t.BaseTypeAlias = 'CardQuery'
on conflict do nothing;

insert into APP_MenuEntry (IdMenuParent, MenuEntryName, ClassFormName, ClassFormParam, IconIndex, BTforBrowse, Ordinal,
                           hide_icon, auto_start, ShortCut, ExtFilter)
select 1, 'Выпуски (таблица запроса)', 'TfmMetaData', t.IdBaseType, 1, null, 21, false, false, 0, null
from MD_BaseTypes t
where t.BaseTypeAlias = 'CardQuery'
  and not exists (select 1 from APP_MenuEntry where MenuEntryName = 'Выпуски (таблица запроса)');

insert into USR_AllowedMenuEntries (IdRole, IdMenuEntry)
select r.IdRole, m.IdMenuEntry from APP_MenuEntry m, (values (1), (2)) as r(IdRole)
where m.MenuEntryName = 'Выпуски (таблица запроса)'
on conflict do nothing;
