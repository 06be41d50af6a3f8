-- The remote data control in the demo: the base type "Снимок запроса" (group «Элементы карточек») whose
-- card keeps, in a text attribute, a snapshot of a query listing the demo rubrics. The control runs the
-- query on a connection of its own to the database this file is loaded into, on 127.0.0.1 at the
-- server's port; the button "Загрузить..." takes the rows, "Просмотр" shows them as XML and as a table.
-- Every login can read a card layout, so the layout's connection uses a login of its own, qv_snapshot,
-- whose role "Чтение рубрик" may see the rubrics and holds no operation: its password, readable by all,
-- gives nothing but what the query shows.

begin;

insert into MD_BaseTypeGroups (BaseTypeGroupName, Ordinal)
select 'Элементы карточек', 10
where not exists (select 1 from MD_BaseTypeGroups where BaseTypeGroupName = 'Элементы карточек');

insert into MD_BaseTypes (IdBaseTypeGroup, BaseTypeName, BaseTypeAlias, BaseTypeDescript, Ordinal)
select g.IdBaseTypeGroup, 'Снимок запроса', 'CardRemote', 'Результат запроса, сохранённый в атрибуте', 2
from MD_BaseTypeGroups g
where g.BaseTypeGroupName = 'Элементы карточек'
  and not exists (select 1 from MD_BaseTypes where BaseTypeAlias = 'CardRemote')
order by g.IdBaseTypeGroup limit 1;

insert into MD_BaseAttribs (IdBaseType, IdBaseAttribType, BaseAttribName, BaseAttribAlias, BaseAttribDescript,
                            AllowNull, Ordinal)
select t.IdBaseType, a.AttribType, a.Name, a.Alias, a.Descript, a.AllowNull, a.Ordinal
from MD_BaseTypes t,
     (values (7, 'Название', 'CardRemote.Title', null, false, 1),
             (6, 'Рубрики', 'CardRemote.Snapshot', 'Список рубрик на момент загрузки', true, 2))
       as a(AttribType, Name, Alias, Descript, AllowNull, Ordinal)
where t.BaseTypeAlias = 'CardRemote'
  and not exists (select 1 from MD_BaseAttribs b where b.BaseAttribAlias = a.Alias);

insert into APP_BaseTypeView (IdBaseType, IdIconOpened, IdIconClosed, IgnoreCheckOut)
select IdBaseType, 8, 8, false from MD_BaseTypes where BaseTypeAlias = 'CardRemote'
on conflict do nothing;

insert into USR_AllowedBaseTypes (IdRole, IdBaseType)
select r.IdRole, t.IdBaseType from MD_BaseTypes t, (values (1), (2)) as r(IdRole)
where t.BaseTypeAlias = 'CardRemote'
on conflict do nothing;

insert into USR_Roles (RoleName, RoleDescription)
select 'Чтение рубрик', 'Вход карточки «Снимок запроса»: только чтение рубрик'
where not exists (select 1 from USR_Roles where RoleName = 'Чтение рубрик');
insert into USR_AllowedBaseTypes (IdRole, IdBaseType)
select r.IdRole, t.IdBaseType from USR_Roles r, MD_BaseTypes t
where r.RoleName = 'Чтение рубрик' and t.BaseTypeAlias = 'Rubric'
on conflict do nothing;

insert into MD_Instances (IdBaseType, InstanceName, GeneratorStatus, Created, LastModified, LastUser, CreatedBy)
select t.IdBaseType, 'Рубрики сайта', 0, '2024-03-04 10:00', '2024-03-04 10:00', 'qv_demo', 'qv_demo'
from MD_BaseTypes t
where t.BaseTypeAlias = 'CardRemote'
  and not exists (select 1 from MD_Instances m where m.IdBaseType = t.IdBaseType and m.InstanceName = 'Рубрики сайта');

insert into MD_DStoreString (IdInstance, IdBaseAttrib, IdBaseType, AttribValue)
select i.IdInstance, a.IdBaseAttrib, i.IdBaseType, i.InstanceName
from MD_Instances i join MD_BaseAttribs a on a.IdBaseType = i.IdBaseType and a.BaseAttribAlias = 'CardRemote.Title'
on conflict do nothing;

-- The layout's connection string: the demo database on 127.0.0.1 as the read-only login.
select qv_create_user('qv_snapshot', 'qv_snapshot', array['Чтение рубрик'], 'Карточка «Снимок запроса»');
insert into APP_InstanceCards (IdBaseType, FormWidth, FormHeight, CardControls)
select t.IdBaseType, 520, 160, replace($layout$object pRoot: TPanel
  Left = 0
  Top = 0
  Width = 520
  Height = 160
  BevelOuter = bvNone
  TabOrder = 0
  object zrTitle: TZRTextControl
    Left = 8
    Top = 8
    Width = 500
    Height = 40
    BevelOuter = bvNone
    TabOrder = 0
    AttribAlias = 'CardRemote.Title'
    LabelPosition = lpTop
  end
  object zrSnapshot: TZRRemoteDataControl
    Left = 8
    Top = 56
    Width = 500
    Height = 40
    BevelOuter = bvNone
    TabOrder = 1
    AttribAlias = 'CardRemote.Snapshot'
    LabelPosition = lpTop
    SQL.Strings = (
      'SELECT i.IdInstance AS "Код", i.InstanceName AS "Рубрика"'
      'FROM vw_MD_InstanceName i JOIN vw_MD_BaseTypes t ON t.IdBaseType = i.IdBaseType'
      'WHERE t.BaseTypeAlias = ''Rubric'' ORDER BY i.InstanceName')
    ConnectionString = '@connection@'
    Unicode = False
  end
end
$layout$, '@connection@',
  format('Provider=PostgreSQL;Data Source=127.0.0.1,%s;Initial Catalog=%s;User ID=qv_snapshot;Password=qv_snapshot',
         inet_server_port(), replace(current_database(), '''', '''''')))
from MD_BaseTypes t where t.BaseTypeAlias = 'CardRemote'
on conflict (IdBaseType) do update set FormWidth = excluded.FormWidth, FormHeight = excluded.FormHeight,
  CardControls = excluded.CardControls;

commit;
