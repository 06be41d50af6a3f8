-- Demo content of the information space: a small editorial space with rubrics, authors and articles,
-- its menu, icons, settings, users and rights. Loaded into the demo database only.
--
-- The demo login is qv_demo; its password is taken from the environment variable QV_DEMO_PASSWORD when
-- that is set, else it is "qv_demo".

\set demo_password qv_demo
\getenv demo_password QV_DEMO_PASSWORD

begin;

-- A 32 x 32 Windows bitmap (24 bits per pixel): a square of the first colour on the second colour.
create function pg_temp.demo_bitmap(fg text, bg text)
returns bytea
language sql immutable as $$
  select decode(
    '424d360c00000000000036000000280000002000000020000000010018000000000000' ||
    '0c0000130b0000130b00000000000000000000' ||
    string_agg(case when x between 6 and 25 and y between 6 and 25
                    then substr(fg, 5, 2) || substr(fg, 3, 2) || substr(fg, 1, 2)
                    else substr(bg, 5, 2) || substr(bg, 3, 2) || substr(bg, 1, 2) end, '' order by y, x),
    'hex')
  from generate_series(0, 31) y, generate_series(0, 31) x
$$;

-- Icons -------------------------------------------------------------------------------------------

insert into APP_IconGroups (IdGroup, IdParent, GroupName) values
  (1, null, 'Объекты'),
  (2, null, 'Меню'),
  (3, 2, 'Администрирование');

insert into APP_Icons (IdIcon, IconValue, IdGroup) values
  (1, pg_temp.demo_bitmap('1f5fbf', 'ffffff'), 1),   -- article, closed
  (2, pg_temp.demo_bitmap('7fafef', 'ffffff'), 1),   -- article, opened
  (3, pg_temp.demo_bitmap('2f8f2f', 'ffffff'), 1),   -- author
  (4, pg_temp.demo_bitmap('bf7f1f', 'ffffff'), 1),   -- rubric, closed
  (5, pg_temp.demo_bitmap('efbf5f', 'ffffff'), 1),   -- rubric, opened
  (6, pg_temp.demo_bitmap('5f5f5f', 'efefef'), 2),   -- folder of the menu
  (7, pg_temp.demo_bitmap('bf1f1f', 'efefef'), 3),   -- administration
  (8, pg_temp.demo_bitmap('1f9f9f', 'efefef'), 2);   -- browser

update APP_InstanceStatus set IdIcon = 2 where InstanceStatus = 0;

-- Metadata ----------------------------------------------------------------------------------------

insert into MD_BaseTypeGroups (IdBaseTypeGroup, BaseTypeGroupName, Ordinal) values
  (1, 'Публикации', 1),
  (2, 'Справочники', 2);

insert into MD_BaseTypes (IdBaseType, IdBaseTypeGroup, BaseTypeName, BaseTypeAlias, BaseTypeDescript, Ordinal) values
  (1, 2, 'Рубрика', 'Rubric', 'Раздел сайта, в который помещаются статьи', 1),
  (2, 2, 'Автор', 'Author', 'Автор публикаций', 2),
  (3, 1, 'Статья', 'Article', 'Статья с текстом, вложением и авторами', 1);

insert into APP_BaseTypeView (IdBaseType, IdIconOpened, IdIconClosed, IgnoreCheckOut) values
  (1, 5, 4, false),
  (2, 3, 3, false),
  (3, 2, 1, false);

-- Attributes of every kind: 1 decimal, 2 date, 3 boolean, 4 binary, 5 integer, 6 text, 7 string,
-- 8 picture, 9 rich text.
insert into MD_BaseAttribs (IdBaseAttrib, IdBaseType, IdBaseAttribType, BaseAttribName, BaseAttribAlias,
                            BaseAttribDescript, AllowNull, DefaultAttribValue, Ordinal) values
  (1,  1, 7, 'Заголовок рубрики',   'Rubric.Title',      'Название рубрики на сайте', false, null, 1),
  (2,  1, 5, 'Порядок',             'Rubric.SortOrder',  'Место рубрики среди соседних', true, '0', 2),
  (3,  2, 7, 'ФИО',                 'Author.FullName',   'Фамилия, имя и отчество', false, null, 1),
  (4,  2, 2, 'Дата рождения',       'Author.BirthDate',  null, true, null, 2),
  (5,  2, 8, 'Фотография',          'Author.Photo',      'Портрет автора', true, null, 3),
  (6,  2, 6, 'Биография',           'Author.Bio',        null, true, null, 4),
  (7,  3, 7, 'Заголовок',           'Article.Title',     'Заголовок статьи', false, null, 1),
  (8,  3, 6, 'Анонс',               'Article.Lead',      'Краткое содержание', true, null, 2),
  (9,  3, 9, 'Текст',               'Article.Body',      'Форматированный текст статьи', true, null, 3),
  (10, 3, 2, 'Дата публикации',     'Article.PubDate',   null, true, null, 4),
  (11, 3, 3, 'На главной странице', 'Article.Featured',  'Показывать на главной странице', true, '0', 5),
  (12, 3, 5, 'Объём, страниц',      'Article.Pages',     null, true, null, 6),
  (13, 3, 1, 'Гонорар',             'Article.Fee',       'Гонорар автору, руб.', true, '0.00', 7),
  (14, 3, 4, 'Вложение',            'Article.Attachment','Файл к статье', true, null, 8);

insert into MD_BaseAttribProps (IdBaseAttrib, PropertyAlias, PropertyValue) values
  (5,  'graphic', 'True'),
  (5,  'RVF_INSERT_DISABLE', 'True'),
  (9,  'RVF_STYLE_ALIAS', 'Default'),
  (14, 'RVF_INSERT_DISABLE', 'True');

insert into MD_BaseMethods (IdBaseMethod, IdBaseType, BaseMethodName, BaseMethodAlias, BaseMethodDescript,
                            ParsedValue, IsParamSet, Ordinal) values
  (1, 3, 'Все статьи', 'Article.All', 'Все статьи по дате публикации',
   'SELECT i.* FROM vw_APP_InterfaceInstances i LEFT JOIN vw_MD_DStoreDate d ON d.IdInstance = i.IdInstance AND d.IdBaseAttrib = 10 WHERE i.IdBaseType = 3 ORDER BY d.AttribValue DESC',
   false, 1),
  (2, 3, 'Статьи на главной', 'Article.Featured', 'Статьи, отмеченные для главной страницы',
   'SELECT i.* FROM vw_APP_InterfaceInstances i JOIN vw_MD_DStoreBool f ON f.IdInstance = i.IdInstance AND f.IdBaseAttrib = 11 WHERE f.AttribValue',
   false, 2),
  (3, 1, 'Рубрики сайта', 'Rubric.Params', 'Рубрики как параметры страницы',
   'SELECT ''Rubric'' AS BaseMethodAlias, i.IdInstance AS ParamValue, i.InstanceName AS URLPart FROM vw_APP_InterfaceInstances i WHERE i.IdBaseType = 1',
   true, 1),
  (4, 2, 'Авторы по алфавиту', 'Author.All', null,
   'SELECT i.* FROM vw_APP_InterfaceInstances i WHERE i.IdBaseType = 2 ORDER BY i.InstanceName',
   false, 1);

insert into MD_BaseMethodParams (IdBaseMethod, Ordinal, IdBaseMethodParam) values (2, 1, 3);

insert into MD_DerivedAttribs (IdDerivedAttrib, IdBaseType, IdBaseTypeDerived, IdRelationType, IdBaseMethod,
                               DerivedAttribName, DerivedAttribAlias, DerivedAttribDescript, Ordinal) values
  (1, 1, 1, 1, null, 'Родительская рубрика', 'Rubric.Parent',   'Рубрика, в которую вложена эта', 1),
  (2, 3, 1, 3, null, 'Рубрика',              'Article.Rubric',  'Рубрика статьи', 1),
  (3, 3, 2, 2, 4,    'Авторы',               'Article.Authors', 'Авторы статьи', 2);

insert into MD_DerivedAttribProps (IdDerivedAttrib, PropertyAlias, PropertyValue) values
  (1, 'RVF_INSERT_DISABLE', 'True');

-- Card metadata and list layouts.
insert into APP_InstanceCards (IdInstanceCard, IdBaseType, FormStyle, FormWidth, FormHeight, ListControls, ListQuery) values
  (1, 1, 3, 500, 300,
   E'[FIELDS]\r\nInstanceName=1\r\nSortOrder=3\r\n[CAPTIONS]\r\nInstanceName=Рубрика\r\nSortOrder=Порядок\r\n',
   'SELECT i.IdInstance, i.IdBaseType, i.InstanceName, i.GeneratorStatus, i.IsCheckedOut, o.AttribValue AS SortOrder '
   'FROM vw_APP_InterfaceInstances i LEFT JOIN vw_MD_DStoreInt o ON o.IdInstance = i.IdInstance AND o.IdBaseAttrib = 2 '
   'WHERE i.IdBaseType = 1'),
  (2, 2, 3, 600, 450,
   E'[FIELDS]\r\nInstanceName=1\r\nBirthDate=11\r\nPhoto=15\r\n[CAPTIONS]\r\nInstanceName=ФИО\r\nBirthDate=Дата рождения\r\nPhoto=Фото\r\n[FORMAT]\r\nBirthDate=dd.mm.yyyy\r\nPhoto=graphic\r\n',
   'SELECT i.IdInstance, i.IdBaseType, i.InstanceName, i.GeneratorStatus, i.IsCheckedOut, b.AttribValue AS BirthDate, p.AttribValue AS Photo '
   'FROM vw_APP_InterfaceInstances i '
   'LEFT JOIN vw_MD_DStoreDate b ON b.IdInstance = i.IdInstance AND b.IdBaseAttrib = 4 '
   'LEFT JOIN vw_MD_DStoreBlob p ON p.IdInstance = i.IdInstance AND p.IdBaseAttrib = 5 '
   'WHERE i.IdBaseType = 2'),
  (3, 3, 3, 800, 600,
   E'[FIELDS]\r\nInstanceName=1\r\nPubDate=11\r\nFee=8\r\nFeatured=5\r\n[CAPTIONS]\r\nInstanceName=Заголовок\r\nPubDate=Дата публикации\r\nFee=Гонорар\r\nFeatured=На главной\r\n[FORMAT]\r\nPubDate=dd.mm.yyyy\r\nFee=0.00\r\n',
   'SELECT i.IdInstance, i.IdBaseType, i.InstanceName, i.GeneratorStatus, i.IsCheckedOut, d.AttribValue AS PubDate, '
   'f.AttribValue AS Fee, h.AttribValue AS Featured '
   'FROM vw_APP_InterfaceInstances i '
   'LEFT JOIN vw_MD_DStoreDate d ON d.IdInstance = i.IdInstance AND d.IdBaseAttrib = 10 '
   'LEFT JOIN vw_MD_DStoreFloat f ON f.IdInstance = i.IdInstance AND f.IdBaseAttrib = 13 '
   'LEFT JOIN vw_MD_DStoreBool h ON h.IdInstance = i.IdInstance AND h.IdBaseAttrib = 11 '
   'WHERE i.IdBaseType = 3');

insert into APP_BTforDABrowse (IdInstanceCard, IdDerivedAttrib, IdBaseTypeRoot) values (3, 2, 1);

insert into PG_MD_InFile (IdBaseAttrib, FPath, FNamePart, FExtension, CharSet, PostProcessed) values
  (14, 'files/articles', 'article', 'bin', null, false);

-- Instances ---------------------------------------------------------------------------------------

insert into MD_Instances (IdInstance, IdBaseType, InstanceName, GeneratorStatus, Created, LastModified) values
  (1,  1, 'Новости',                    0, '2024-01-10 09:00', '2024-01-10 09:00'),
  (2,  1, 'Наука',                      0, '2024-01-10 09:05', '2024-01-10 09:05'),
  (3,  1, 'Космос',                     0, '2024-01-10 09:10', '2024-01-10 09:10'),
  (4,  2, 'Иванова Мария Петровна',     0, '2024-01-11 10:00', '2024-01-11 10:00'),
  (5,  2, 'Петров Сергей Николаевич',   0, '2024-01-11 10:30', '2024-01-11 10:30'),
  (6,  2, 'Сидоренко Ольга',            1, '2024-01-12 11:00', '2024-01-12 11:00'),
  (7,  3, 'Запуск нового спутника',     0, '2024-02-01 12:00', '2024-02-03 15:20'),
  (8,  3, 'Открытие года в биологии',   3, '2024-02-05 08:45', '2024-02-05 08:45'),
  (9,  3, 'Городские новости недели',   2, '2024-02-07 17:10', '2024-02-08 09:00'),
  (10, 3, 'Черновик: обзор телескопов', 1, '2024-02-09 13:00', '2024-02-09 13:00');

insert into MD_DStoreString (IdInstance, IdBaseAttrib, AttribValue) values
  (1, 1, 'Новости'), (2, 1, 'Наука'), (3, 1, 'Космос'),
  (4, 3, 'Иванова Мария Петровна'), (5, 3, 'Петров Сергей Николаевич'), (6, 3, 'Сидоренко Ольга'),
  (7, 7, 'Запуск нового спутника'), (8, 7, 'Открытие года в биологии'),
  (9, 7, 'Городские новости недели'), (10, 7, 'Черновик: обзор телескопов');

insert into MD_DStoreInt (IdInstance, IdBaseAttrib, AttribValue) values
  (1, 2, 1), (2, 2, 2), (3, 2, 1),
  (7, 12, 3), (8, 12, 5), (9, 12, 2);

insert into MD_DStoreDate (IdInstance, IdBaseAttrib, AttribValue) values
  (4, 4, '1975-04-12'), (5, 4, '1982-11-30'),
  (7, 10, '2024-02-03 10:00'), (8, 10, '2024-02-06 09:30'), (9, 10, '2024-02-08 08:00');

insert into MD_DStoreBool (IdInstance, IdBaseAttrib, AttribValue) values
  (7, 11, true), (8, 11, true), (9, 11, false), (10, 11, false);

insert into MD_DStoreFloat (IdInstance, IdBaseAttrib, AttribValue) values
  (7, 13, 12500.00), (8, 13, 9800.50), (9, 13, 3000);

insert into MD_DStoreText (IdInstance, IdBaseAttrib, AttribValue) values
  (4, 6, 'Научный журналист, пишет о космонавтике и астрономии.'),
  (5, 6, 'Корреспондент отдела городских новостей.'),
  (7, 8, 'С космодрома выведен на орбиту новый исследовательский спутник.'),
  (8, 8, 'Биологи описали новый вид глубоководных рыб.'),
  (9, 8, 'Коротко о главных событиях города за неделю.'),
  (7, 9, '<p>Ракета-носитель стартовала точно по расписанию. Спутник предназначен для наблюдения за Солнцем.</p>'),
  (8, 9, '<p>Экспедиция обнаружила рыбу, светящуюся в темноте на глубине трёх километров.</p>');

insert into MD_DStoreRvf (IdInstance, IdBaseAttrib, RvfText) values
  (7, 9, '<?xml version="1.0" encoding="windows-1251"?><richview><p><t>Ракета-носитель стартовала точно по расписанию. Спутник предназначен для наблюдения за Солнцем.</t></p></richview>'),
  (8, 9, '<?xml version="1.0" encoding="windows-1251"?><richview><p><t>Экспедиция обнаружила рыбу, светящуюся в темноте на глубине трёх километров.</t></p></richview>');

insert into MD_DStoreBlob (IdInstance, IdBaseAttrib, AttribValue, FileName) values
  (4, 5, pg_temp.demo_bitmap('d08f6f', 'ffffff'), 'ivanova.bmp'),
  (5, 5, pg_temp.demo_bitmap('6f8fd0', 'ffffff'), 'petrov.bmp'),
  (7, 14, convert_to('Параметры орбиты: высота 550 км, наклонение 97,5°.', 'UTF8'), 'orbit.txt');

insert into MD_DerivedAttrInstances (IdDerivedAttrib, IdInstance, IdDerivedInstance) values
  (1, 3, 2),            -- Космос is inside Наука
  (2, 7, 3), (2, 8, 2), (2, 9, 1), (2, 10, 3),
  (3, 7, 4), (3, 7, 5), (3, 8, 4), (3, 9, 5);

update MD_Instances set DigitalSign = decode('3045022100a1b2c3', 'hex') where IdInstance = 7;

-- Every instance gets its first version; two articles were edited afterwards.
select qv_instance_new_version(IdInstance) from MD_Instances order by IdInstance;
update MD_Instances set InstanceName = 'Запуск нового спутника связи' where IdInstance = 7;
update MD_DStoreString set AttribValue = 'Запуск нового спутника связи' where IdInstance = 7 and IdBaseAttrib = 7;
select qv_instance_new_version(7);
update MD_DStoreText set AttribValue = 'Коротко о главных событиях города за прошедшую неделю.' where IdInstance = 9 and IdBaseAttrib = 8;
select qv_instance_new_version(9);
-- The versions carry the dates of the demo's story, not the loading time.
update MD_InstanceVersions v set Created = i.Created, LastModified = i.Created, LastUser = 'qv_demo'
from MD_Instances i where i.IdInstance = v.IdInstance and v.VersionNumber = 1;
update MD_InstanceVersions set Created = '2024-02-03 15:20', LastModified = '2024-02-03 15:20', LastUser = 'qv_demo'
where IdInstance = 7 and VersionNumber = 2;
update MD_InstanceVersions set Created = '2024-02-08 09:00', LastModified = '2024-02-08 09:00', LastUser = 'qv_demo'
where IdInstance = 9 and VersionNumber = 2;
update MD_Instances i set LastModified = v.LastModified, LastUser = 'qv_demo', CreatedBy = 'qv_demo'
from (select IdInstance, max(LastModified) as LastModified from MD_InstanceVersions group by IdInstance) v
where v.IdInstance = i.IdInstance;

-- Users, roles and rights -------------------------------------------------------------------------

insert into USR_Roles (IdRole, RoleName, RoleDescription) values
  (1, 'Администраторы', 'Полный доступ к информационному пространству'),
  (2, 'Редакторы', 'Работа со статьями и справочниками'),
  (3, 'Читатели', 'Просмотр статей');

-- The operations exist in every information space (one per write procedure). Administrators hold
-- all of them; editors those that working with instances needs (check-out and check-in, versions,
-- publishing and the publication calendar, rich texts); readers none, so they change nothing. The
-- operations that write SQL texts which others run (dictionaries, menu entries and their parameters,
-- reports, card layouts, base-type methods) and those that hand out rights stay with the administrators.
insert into USR_Permissions (IdRole, IdAction)
select 1, IdAction from USR_Actions;
insert into USR_Permissions (IdRole, IdAction)
select 2, IdAction from USR_Actions
where ObjectName in ('sp_MD_CheckedOut', 'sp_MD_InstanceVersionsSet', 'sp_MD_InstanceVersionsRollBack',
                     'sp_MD_InstanceVersionsPurge', 'sp_APP_ApproveInstance', 'st_CFG_ScheduleInstances',
                     'st_MD_DStoreRvf');

insert into USR_AllowedBaseTypes (IdRole, IdBaseType) values
  (1, 1), (1, 2), (1, 3),
  (2, 1), (2, 2), (2, 3),
  (3, 3);

-- Menu ----------------------------------------------------------------------------------------------

insert into APP_MenuParams (IdMenuParam, ParamName, ParamValue) values
  (1, 'Домашняя страница', 'http://127.0.0.1/'),
  (2, 'Справочная система', 'http://127.0.0.1/help/');

insert into APP_MenuEntry (IdMenuEntry, IdMenuParent, MenuEntryName, ClassFormName, ClassFormParam, IconIndex,
                           BTforBrowse, Ordinal, hide_icon, auto_start, ShortCut, ExtFilter) values
  (1,  null, 'Информационное пространство', null, null, 6, null, 1, false, false, 0, null),
  (2,  1,    'Статьи',                      'TfmMetaData', 3, 1, 1, 1, false, true, 32817, null),
  (3,  1,    'Авторы',                      'TfmMetaData', 2, 3, null, 2, false, false, 32818, null),
  (4,  1,    'Рубрики',                     'TfmMetaData', 1, 4, null, 3, false, false, 0, null),
  (5,  1,    'Статьи на главной',           'TfmMetaData', 3, 1, null, 4, true, false, 0,
       'i.IdInstance IN (SELECT IdInstance FROM vw_MD_DStoreBool WHERE IdBaseAttrib = 11 AND AttribValue)'),
  (6,  1,    'Календарь публикаций',        'TfmSchedule', 3, null, null, 5, false, false, 0, null),
  (7,  null, 'Администрирование',           null, null, 7, null, 2, false, false, 0, null),
  (8,  7,    'Метаданные',                  null, null, 6, null, 1, false, false, 0, null),
  (9,  8,    'Управление базовыми типами',  'TfmBaseTypes', null, null, null, 1, false, false, 0, null),
  (10, 8,    'Справочники',                 'TfmDictSet', null, null, null, 2, false, false, 0, null),
  (11, 7,    'Настройка меню',              'TfmMenuSet', null, 7, null, 2, false, false, 0, null),
  (12, 7,    'Параметры меню',              'TfmMenuParams', null, null, null, 3, false, false, 0, null),
  (13, 7,    'Управление иконками',         'TfmIconSet', null, null, null, 4, false, false, 0, null),
  (14, 7,    'Управление операциями',       'TfmActions', null, null, null, 5, false, false, 0, null),
  (15, 7,    'Управление конфигурацией',    'TfmCfg', null, null, null, 6, false, false, 0, null),
  (16, 7,    'Просмотр событий',            'TfmEvents', null, null, null, 7, false, false, 0, null),
  (17, 7,    'Службы',                      'TfmServices', null, null, null, 8, false, false, 0, null),
  (18, 7,    'Состояния объектов',          'TfmStateList', null, null, null, 9, false, false, 0, null),
  (19, null, 'Отчёты',                      'TfmRepset', null, null, null, 3, false, false, 0, null),
  (20, null, 'Справка',                     null, null, 8, null, 4, false, false, 0, null),
  (21, 20,   'Домашняя страница',           'TfmBrowser', 1, 8, null, 1, false, false, 0, null),
  (22, 20,   'Справочная система',          'TfmBrowser', 2, 8, null, 2, false, false, 112, null);

-- Administrators see every entry; editors the information space, the reports and the help; readers
-- the articles and the help.
insert into USR_AllowedMenuEntries (IdRole, IdMenuEntry)
select 1, IdMenuEntry from APP_MenuEntry;
insert into USR_AllowedMenuEntries (IdRole, IdMenuEntry)
select 2, IdMenuEntry from APP_MenuEntry where IdMenuEntry in (1, 2, 3, 4, 5, 6, 19, 20, 21, 22);
insert into USR_AllowedMenuEntries (IdRole, IdMenuEntry)
select 3, IdMenuEntry from APP_MenuEntry where IdMenuEntry in (1, 2, 20, 21, 22);

insert into APP_SyntaxTags (ClassName, TagName, TagText, TagHint) values
  ('TQELSQLSynEdit', 'selins', 'SELECT * FROM vw_APP_InterfaceInstances WHERE IdBaseType = |', 'Экземпляры базового типа'),
  ('TQELSQLSynEdit', 'selval', 'SELECT AttribValue FROM vw_MD_DStoreString WHERE IdInstance = | AND IdBaseAttrib = ', 'Значение строкового атрибута'),
  ('TQELXMLSynEdit', 'slot', '<slot alias="|"></slot>', 'Вставка слота'),
  ('TQELXMLSynEdit', 'attr', '<attribute alias="|"/>', 'Значение атрибута');

-- Settings and configuration ----------------------------------------------------------------------

insert into CFG_Parameters (IdComponent, ParamName, DefaultValue)
select IdComponent, p.ParamName, p.DefaultValue
from CFG_SystemComponents c
join (values
  ('Publisher', 'Application_Title', 'Quorvane — демонстрационное пространство'),
  ('Publisher', 'SiteRoot', '/var/www/quorvane'),
  ('RVFConverter', 'rvf2htmlconvert', 'yes'),
  ('RVFConverter', 'Image', 'Location=images'),
  ('RVFConverter', 'Image', 'ImageWidth=640'),
  ('RVFConverter', 'Image', 'ImageHeight=480'),
  ('RVFConverter', 'Items', 'Pagebreak=<hr class="pagebreak"/>')
) p(ComponentAlias, ParamName, DefaultValue) on p.ComponentAlias = c.ComponentAlias;

insert into CFG_Sites (IdSite, SiteAlias, SiteDescription, IsActive, IsSubscriber) values
  (1, 'main', 'Основной сайт', true, false),
  (2, 'mirror', 'Зеркало для подписчиков', true, true);

insert into CFG_SiteComponents (IdSiteComp, IdSite, IdComponent, SiteCompName)
select 1, 1, IdComponent, 'Публикатор основного сайта' from CFG_SystemComponents where ComponentAlias = 'Publisher'
union all
select 2, 2, IdComponent, 'Публикатор зеркала' from CFG_SystemComponents where ComponentAlias = 'Publisher';

insert into CFG_ParamValues (IdParameter, IdSiteComp, IdUser, ParamValue)
select IdParameter, 2, null, '/var/www/mirror' from CFG_Parameters where ParamName = 'SiteRoot';

insert into CFG_ServiceQueue (IdQueue, QueueName, QueueDesc, IsRunning, StatusText, StatusTime) values
  (1, 'Публикация', 'Генерация страниц и выгрузка на сайты', true, 'Запущена', '2024-02-09 08:00'),
  (2, 'Репликация', 'Выгрузка файлов на зеркало', false, 'Остановлена', '2024-02-09 08:00');

insert into CFG_QueueSteps (IdQueue, IdSiteComp, Ordinal) values (1, 1, 1), (1, 2, 2), (2, 2, 1);

insert into CFG_QueueSchedules (IdSchedule, IdQueue, ScheduleName, Schedule, Enabled) values
  (1, 1, 'Утренний выпуск', '2024-03-01 06:00', 1),
  (2, 1, 'Вечерний выпуск', '2024-03-01 18:00', 1),
  (3, 2, 'Ночная репликация', '2024-03-02 02:00', 0);

insert into CFG_ScheduleInstances (IdSchedule, IdInstance, GeneratorStatus) values (1, 8, 0), (2, 10, 3);

insert into SRV_MessageLog (CDate, MessageString, ErrorCode, IdQueue) values
  ('2024-02-09 08:00:00.125', 'Служба "Публикация" запущена', null, 1),
  ('2024-02-09 08:00:05.480', '<B>Сгенерировано страниц: 12</B>', 0, 1),
  ('2024-02-09 08:01:10.002', 'Ошибка выгрузки на зеркало_SR: нет соединения', 17, 1);

insert into APP_LOG_Logs (CDate, UserName, EventType, EventText, IdInstance) values
  ('2024-02-03 15:20:00', 'qv_demo', 'Сохранение', 'Изменена статья "Запуск нового спутника связи"', 7),
  ('2024-02-08 09:00:00', 'qv_demo', 'Сохранение', 'Изменена статья "Городские новости недели"', 9),
  ('2024-02-09 13:00:00', 'qv_demo', 'Создание', 'Создана статья "Черновик: обзор телескопов"', 10);

-- Page generator, dictionaries and reports --------------------------------------------------------

insert into PG_Containers (IdContainer, ContainerName, ContainerDesc, ContainerAlias, Presentation) values
  (1, 'Страница статьи', 'Корневой контейнер страницы статьи', 'ArticlePage', '<page><slot alias="Body"/><container alias="Side"/></page>'),
  (2, 'Боковая колонка', null, 'Side', '<aside><slot alias="Featured"/></aside>');
insert into PG_Slots (IdSlot, IdBaseMethod, SlotName, SlotDesc, SlotAlias, Presentation) values
  (1, 1, 'Текст статьи', null, 'Body', '<article><attribute alias="Article.Body"/></article>'),
  (2, 2, 'На главной', 'Статьи для главной страницы', 'Featured', '<ul><li><attribute alias="Article.Title"/></li></ul>');
insert into PG_ContainerRelations (IdContainer, IdContainerChild, Ordinal) values (1, 2, 1);
insert into PG_ContainersSlots (IdContainer, IdSlot, Ordinal) values (1, 1, 1), (2, 2, 1);
insert into PG_PagesTemplates (IdTemplate, IdContainer, TemplateName, TemplateDesc, TemplateAlias, TemplateExtAlias,
                               FilePrefix, FileName, Priority, Enabled) values
  (1, 1, 'Статья', 'Страница одной статьи', 'ArticleTpl', 'article', 'articles/', 'article.html', 10, true);
insert into PG_PageTemplateParams (IdTemplate, IdBaseMethod) values (1, 3);
insert into CFG_PublisherPages (IdSite, IdTemplate) values (1, 1), (2, 1);
insert into PG_PageInstances (IdPageInstance, IdTemplate, IdInstance, Type, URL, Priority, GeneratorStatus) values
  (1, 1, 7, 1, '/articles/7.html', 10, 0),
  (2, 1, 8, 1, '/articles/8.html', 10, 3),
  (3, 1, null, 0, '/images/logo.bmp', 0, 0);
insert into PG_SiteFiles (IdPageInstance, IdSite, FileState) values (1, 1, 0), (1, 2, 1), (3, 1, 0), (2, 2, 2);

insert into APP_DictSetup (IdDict, DictName, KeyField, SelectSQL, InsertSQL, UpdateSQL, DeleteSQL) values
  (1, 'Типы связей', 'IdRelationType',
   'SELECT IdRelationType, RelationTypeName, RelationPower, AllowNull FROM vw_APP_RelationTypes ORDER BY RelationTypeName',
   'INSERT INTO MD_RelationTypes (RelationTypeName, RelationPower, AllowNull) VALUES (:RelationTypeName, :RelationPower, :AllowNull)',
   'UPDATE MD_RelationTypes SET RelationTypeName = :RelationTypeName, RelationPower = :RelationPower, AllowNull = :AllowNull WHERE IdRelationType = :IdRelationType',
   'DELETE FROM MD_RelationTypes WHERE IdRelationType = :IdRelationType');
insert into APP_DictFields (IdDict, FieldName, DisplayLabel, DisplayWidth, MustNotNull, CanModify, OrdIndex) values
  (1, 'IdRelationType', 'Код', 50, true, false, 1),
  (1, 'RelationTypeName', 'Наименование', 250, true, true, 2),
  (1, 'RelationPower', 'Несколько связей', 80, true, true, 3),
  (1, 'AllowNull', 'Необязательная', 80, true, true, 4);

insert into APP_Reports (IdReport, IdParent, ReportName, ReportEngine, Ordinal, ReportFile, ReportTemplate, ReportSettings, Confirm) values
  (1, null, 'Статистика', null, 1, null, null, null, null),
  (2, 1, 'Статьи по состояниям', 'TSQLEngine', 1,
   'SELECT GeneratorStatusName, COUNT(*) AS Quantity FROM vw_APP_InterfaceInstances WHERE IdBaseType = 3 GROUP BY GeneratorStatusName',
   null, null, false),
  (3, 1, 'Статьи за период', 'TSQLEngine', 2,
   'SELECT i.InstanceName, d.AttribValue AS PubDate FROM vw_APP_InterfaceInstances i JOIN vw_MD_DStoreDate d ON d.IdInstance = i.IdInstance AND d.IdBaseAttrib = 10 WHERE d.AttribValue BETWEEN :DateFrom AND :DateTo',
   null, null, true);
insert into APP_ReportParams (id_report, ParamName, ParamDisplay, DefValue, prompt, save_value) values
  (0, 'DateFrom', 'Дата с', '', true, true),
  (0, 'DateTo', 'Дата по', '', true, true);

select qv_sync_all_identities();

commit;

-- The demo login: an administrator of the information space. Logins are cluster-wide, so this is done
-- outside the transaction above and works also when the login exists already.
select qv_create_user('qv_demo', :'demo_password', array['Администраторы'], 'Демонстрационный пользователь');

-- The base-type list: an empty group, and the type "Автор" held checked out by an editor, so that the
-- list shows a locked type (in red) that an administrator can unlock. The editor logs in with the demo
-- password too.
insert into MD_BaseTypeGroups (BaseTypeGroupName, Ordinal)
select 'Архив', 3
where not exists (select 1 from MD_BaseTypeGroups where BaseTypeGroupName = 'Архив');
select qv_create_user('qv_editor', :'demo_password', array['Редакторы'], 'Демонстрационный редактор');
insert into APP_CheckOuts (ItemType, DBID, UserName) values ('T', 2, 'qv_editor')
on conflict (ItemType, DBID) do nothing;
-- The instance controller: editors save and delete instances. The article
-- "Открытие года в биологии" carries a signature that matches its data; the first article's does not.
insert into USR_Permissions (IdRole, IdAction)
select 2, IdAction from USR_Actions
where ObjectName in ('sp_MD_SaveInstanceXML', 'sp_MD_DeleteInstanceXML')
on conflict do nothing;
update MD_Instances set DigitalSign = sha256(convert_to(qv_instance_snapshot(IdInstance)::text, 'UTF8'))
where IdInstance = 8;
-- Its first version holds the data the signature was made for, and keeps the signature with it.
update MD_InstanceVersions v set DigitalSign = qv_signature_of(i.DigitalSign, v.Snapshot)
from MD_Instances i where i.IdInstance = v.IdInstance and v.IdInstance = 8;

-- The style of the articles' rich text: the base type "Стиль текста" keeps styles in a text attribute
-- marked "fIsStyleBody"; the related attribute "Default" of "Статья" (the name that RVF_STYLE_ALIAS of
-- "Article.Body" gives) links to a style, and its default method picks the one style instance, so the
-- default value of "Article.Body" is edited in the content editor with that style.
insert into MD_BaseTypes (IdBaseTypeGroup, BaseTypeName, BaseTypeAlias, BaseTypeDescript, Ordinal)
select 2, 'Стиль текста', 'Style', 'Стили форматированного текста', 3
where not exists (select 1 from MD_BaseTypes where BaseTypeAlias = 'Style');
insert into MD_BaseAttribs (IdBaseType, IdBaseAttribType, BaseAttribName, BaseAttribAlias, BaseAttribDescript,
                            AllowNull, Ordinal)
select t.IdBaseType, 6, 'Описание стиля', 'Style.Body', 'Стили шрифта, абзацев и списков', true, 1
from MD_BaseTypes t
where t.BaseTypeAlias = 'Style' and not exists (select 1 from MD_BaseAttribs where BaseAttribAlias = 'Style.Body');
insert into MD_BaseAttribProps (IdBaseAttrib, PropertyAlias, PropertyValue)
select a.IdBaseAttrib, 'fIsStyleBody', 'True' from MD_BaseAttribs a where a.BaseAttribAlias = 'Style.Body'
on conflict do nothing;
insert into MD_BaseMethods (IdBaseType, BaseMethodName, BaseMethodAlias, BaseMethodDescript, ParsedValue, IsParamSet,
                            Ordinal)
select t.IdBaseType, 'Стиль статей', 'Style.Article', 'Стиль форматированного текста статей',
       'SELECT i.IdInstance FROM vw_APP_InterfaceInstances i JOIN vw_MD_BaseTypes t ON t.IdBaseType = i.IdBaseType '
       'WHERE t.BaseTypeAlias = ''Style'' ORDER BY i.IdInstance', false, 1
from MD_BaseTypes t
where t.BaseTypeAlias = 'Style' and not exists (select 1 from MD_BaseMethods where BaseMethodAlias = 'Style.Article');
insert into MD_DerivedAttribs (IdBaseType, IdBaseTypeDerived, IdRelationType, IdBaseMethod, DerivedAttribName,
                               DerivedAttribAlias, DerivedAttribDescript, Ordinal)
select 3, t.IdBaseType, 1, m.IdBaseMethod, 'Стиль текста', 'Default', 'Стиль форматированного текста статьи', 3
from MD_BaseTypes t join MD_BaseMethods m on m.BaseMethodAlias = 'Style.Article'
where t.BaseTypeAlias = 'Style' and not exists (select 1 from MD_DerivedAttribs where DerivedAttribAlias = 'Default');
insert into MD_Instances (IdBaseType, InstanceName, GeneratorStatus, Created, LastModified, LastUser, CreatedBy)
select t.IdBaseType, 'Основной стиль', 0, '2024-01-09 09:00', '2024-01-09 09:00', 'qv_demo', 'qv_demo'
from MD_BaseTypes t
where t.BaseTypeAlias = 'Style' and not exists (select 1 from MD_Instances where InstanceName = 'Основной стиль');
insert into MD_DStoreText (IdInstance, IdBaseAttrib, AttribValue)
select i.IdInstance, a.IdBaseAttrib,
       '<?xml version="1.0" encoding="windows-1251"?><rvxml><styles>'
       '<textstyles><style name="Обычный" fontname="Arial" size="10" unicode="1"/></textstyles>'
       '<parastyles><style name="Абзац"/></parastyles>'
       '<liststyles><style name="Список"/></liststyles></styles></rvxml>'
from MD_Instances i join MD_BaseAttribs a on a.BaseAttribAlias = 'Style.Body'
where i.InstanceName = 'Основной стиль'
on conflict do nothing;
insert into USR_AllowedBaseTypes (IdRole, IdBaseType)
select r.IdRole, t.IdBaseType from MD_BaseTypes t, (values (1), (2)) as r(IdRole)
where t.BaseTypeAlias = 'Style'
on conflict do nothing;
