-- The fixed rows every information space starts with: the seven domains, an attribute type per kind,
-- the relation types, the instance states with their transitions, and the system components whose
-- aliases the client looks its settings up by. Rows that exist are left as they are.

-- A domain is named by how its values are stored, so that an attribute type's name and its domain's
-- read as two things ("Рисунок (Двоичные данные)").
insert into MD_Domains (IdDomain, DomainName, DataType, DataKind) values
  (1, 'Десятичное 19.2',          'udt_19_2dec', 0),
  (2, 'Дата и время',             'datetime',    1),
  (3, 'Флаг',                     'udt_flag',    2),
  (4, 'Двоичные данные',          'image',       3),
  (5, 'Целое 32-разрядное',       'int',         4),
  (6, 'Текст без ограничения',    'text',        5),
  (7, 'Строка переменной длины',  'udt_varchar', 6)
on conflict (IdDomain) do nothing;
select qv_sync_identity('MD_Domains', 'IdDomain');

insert into MD_BaseAttribTypes (IdBaseAttribType, BaseAttribTypeName, IdDomain, DataKind, ControlClass) values
  (1, 'Дробное число',          1, 0, 'TZRNumControl'),
  (2, 'Дата',                   2, 1, 'TZRDateControl'),
  (3, 'Логический',             3, 2, 'TZRBoolControl'),
  (4, 'Бинарные данные',        4, 3, 'TZRBlobControl'),
  (5, 'Целое число',            5, 4, 'TZRNumControl'),
  (6, 'Текст',                  6, 5, 'TZRMemoControl'),
  (7, 'Строка',                 7, 6, 'TZRTextControl'),
  (8, 'Рисунок',                4, 3, 'TZRSimpleGraphicControl'),
  (9, 'Форматированный текст',  6, 5, 'TZRRVXMLControl')
on conflict (IdBaseAttribType) do nothing;
select qv_sync_identity('MD_BaseAttribTypes', 'IdBaseAttribType');

insert into MD_RelationTypes (IdRelationType, RelationTypeName, RelationPower, AllowNull) values
  (1, 'Ссылка на один объект',         false, true),
  (2, 'Ссылка на несколько объектов',  true,  true),
  (3, 'Обязательная ссылка',           false, false)
on conflict (IdRelationType) do nothing;
select qv_sync_identity('MD_RelationTypes', 'IdRelationType');

insert into APP_InstanceStatus (InstanceStatus, StatusName, ToolBar) values
  (0, 'Опубликован',          1),
  (1, 'Новый',                0),
  (2, 'Изменён',              0),
  (3, 'Готов к публикации',   1),
  (4, 'Снят с публикации',    1)
on conflict (InstanceStatus) do nothing;

insert into APP_InstanceStatusTrans (CurrentStatus, AllowedStatus) values
  (1, 0), (1, 3),
  (2, 0), (2, 3),
  (3, 0), (3, 2),
  (0, 4),
  (4, 0), (4, 2)
on conflict do nothing;

insert into CFG_SystemComponents (ComponentName, ComponentDesc, ComponentAlias, ApplicationName, IsService, IsActive) values
  ('Публикатор', 'Генератор страниц и общие настройки', 'Publisher', 'publisher', true, true),
  ('Конвертер форматированного текста', 'Преобразование форматированного текста в HTML', 'RVFConverter', 'qvclient', false, true)
on conflict (ComponentAlias) do nothing;

insert into qv_schema_version (version, description)
values (90, 'seed rows: domains, attribute types, relation types, states, components')
on conflict (version) do nothing;
