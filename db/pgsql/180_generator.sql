-- A generator of a large information space for benchmarks and for trying the client on real volumes.
-- Nothing runs at load time; call it by hand or from a benchmark:
--
--   select * from qv_generate_space(100000);          -- 100,000 instances under the alias prefix "Big"
--   select * from qv_generate_space(20000, 'Load');   -- a second, smaller space beside it
--
-- It makes a group with three base types (folders, persons, documents; attributes of every value kind,
-- related attributes between them, card metadata with a list query), then the instances: one folder per
-- 100 instances (nested three deep), one person per 20, the rest documents. Every document has a value
-- of every kind (a binary value on every tenth one), lies in one folder and has one or two authors. The
-- new base types are allowed to every user role. Returns the ids of the three types and the number of
-- instances made.

create or replace function qv_generate_space(instance_count integer default 100000, alias_prefix text default 'Big',
                                             out IdFolderType integer, out IdPersonType integer,
                                             out IdDocType integer, out InstanceCount integer)
language plpgsql as $$
declare
  p text := alias_prefix;
  id_group integer;
  folders integer := greatest(1, instance_count / 100);
  persons integer := greatest(1, instance_count / 20);
  docs integer;
  a_folder_title integer;
  a_person_name integer;
  a_person_birth integer;
  a_doc_title integer;
  a_doc_lead integer;
  a_doc_date integer;
  a_doc_flag integer;
  a_doc_file integer;
  a_doc_pages integer;
  a_doc_fee integer;
  d_folder_parent integer;
  d_doc_folder integer;
  d_doc_authors integer;
  first_folder integer;
  first_person integer;
  first_doc integer;
begin
  if coalesce(instance_count, 0) < 3 then
    raise exception 'Количество экземпляров должно быть не меньше 3' using errcode = '22023';
  end if;
  if exists (select 1 from MD_BaseTypes where lower(BaseTypeAlias) in (lower(p || 'Folder'), lower(p || 'Person'), lower(p || 'Doc'))) then
    raise exception 'Пространство с префиксом "%" уже создано', p using errcode = '23505';
  end if;
  docs := greatest(1, instance_count - folders - persons);

  insert into MD_BaseTypeGroups (BaseTypeGroupName, Ordinal)
  values ('Большое пространство ' || p, (select coalesce(max(Ordinal), 0) + 1 from MD_BaseTypeGroups))
  returning IdBaseTypeGroup into id_group;

  insert into MD_BaseTypes (IdBaseTypeGroup, BaseTypeName, BaseTypeAlias, BaseTypeDescript)
  values (id_group, 'Папка ' || p, p || 'Folder', 'Папки документов') returning IdBaseType into IdFolderType;
  insert into MD_BaseTypes (IdBaseTypeGroup, BaseTypeName, BaseTypeAlias, BaseTypeDescript)
  values (id_group, 'Персона ' || p, p || 'Person', 'Авторы документов') returning IdBaseType into IdPersonType;
  insert into MD_BaseTypes (IdBaseTypeGroup, BaseTypeName, BaseTypeAlias, BaseTypeDescript)
  values (id_group, 'Документ ' || p, p || 'Doc', 'Документы со значениями всех видов') returning IdBaseType into IdDocType;

  -- Attribute types of the seed rows: 1 decimal, 2 date, 3 boolean, 4 binary, 5 integer, 6 text, 7 string.
  insert into MD_BaseAttribs (IdBaseType, IdBaseAttribType, BaseAttribName, BaseAttribAlias, AllowNull, Ordinal)
  values (IdFolderType, 7, 'Название', p || 'Folder.Title', false, 1) returning IdBaseAttrib into a_folder_title;
  insert into MD_BaseAttribs (IdBaseType, IdBaseAttribType, BaseAttribName, BaseAttribAlias, AllowNull, Ordinal)
  values (IdPersonType, 7, 'Имя', p || 'Person.Name', false, 1) returning IdBaseAttrib into a_person_name;
  insert into MD_BaseAttribs (IdBaseType, IdBaseAttribType, BaseAttribName, BaseAttribAlias, AllowNull, Ordinal)
  values (IdPersonType, 2, 'Дата рождения', p || 'Person.BirthDate', true, 2) returning IdBaseAttrib into a_person_birth;
  insert into MD_BaseAttribs (IdBaseType, IdBaseAttribType, BaseAttribName, BaseAttribAlias, AllowNull, Ordinal)
  values (IdDocType, 7, 'Заголовок', p || 'Doc.Title', false, 1) returning IdBaseAttrib into a_doc_title;
  insert into MD_BaseAttribs (IdBaseType, IdBaseAttribType, BaseAttribName, BaseAttribAlias, AllowNull, Ordinal)
  values (IdDocType, 6, 'Аннотация', p || 'Doc.Lead', true, 2) returning IdBaseAttrib into a_doc_lead;
  insert into MD_BaseAttribs (IdBaseType, IdBaseAttribType, BaseAttribName, BaseAttribAlias, AllowNull, Ordinal)
  values (IdDocType, 2, 'Дата', p || 'Doc.Date', true, 3) returning IdBaseAttrib into a_doc_date;
  -- The document date places documents on the calendar.
  insert into MD_BaseAttribProps (IdBaseAttrib, PropertyAlias) values (a_doc_date, 'SCHEDULE_START');
  insert into MD_BaseAttribs (IdBaseType, IdBaseAttribType, BaseAttribName, BaseAttribAlias, AllowNull, Ordinal)
  values (IdDocType, 3, 'Важный', p || 'Doc.Flag', true, 4) returning IdBaseAttrib into a_doc_flag;
  insert into MD_BaseAttribs (IdBaseType, IdBaseAttribType, BaseAttribName, BaseAttribAlias, AllowNull, Ordinal)
  values (IdDocType, 4, 'Файл', p || 'Doc.File', true, 5) returning IdBaseAttrib into a_doc_file;
  insert into MD_BaseAttribs (IdBaseType, IdBaseAttribType, BaseAttribName, BaseAttribAlias, AllowNull, Ordinal)
  values (IdDocType, 5, 'Страниц', p || 'Doc.Pages', true, 6) returning IdBaseAttrib into a_doc_pages;
  insert into MD_BaseAttribs (IdBaseType, IdBaseAttribType, BaseAttribName, BaseAttribAlias, AllowNull, Ordinal)
  values (IdDocType, 1, 'Сумма', p || 'Doc.Fee', true, 7) returning IdBaseAttrib into a_doc_fee;

  insert into MD_DerivedAttribs (IdBaseType, IdBaseTypeDerived, IdRelationType, DerivedAttribName, DerivedAttribAlias)
  values (IdFolderType, IdFolderType, 1, 'Родительская папка', p || 'Folder.Parent') returning IdDerivedAttrib into d_folder_parent;
  insert into MD_DerivedAttribs (IdBaseType, IdBaseTypeDerived, IdRelationType, DerivedAttribName, DerivedAttribAlias)
  values (IdDocType, IdFolderType, 1, 'Папка', p || 'Doc.Folder') returning IdDerivedAttrib into d_doc_folder;
  insert into MD_DerivedAttribs (IdBaseType, IdBaseTypeDerived, IdRelationType, DerivedAttribName, DerivedAttribAlias)
  values (IdDocType, IdPersonType, 2, 'Авторы', p || 'Doc.Authors') returning IdDerivedAttrib into d_doc_authors;

  insert into APP_InstanceCards (IdBaseType, FormStyle, FormWidth, FormHeight, ListControls, ListQuery)
  values (IdDocType, 3, 800, 600,
          E'[FIELDS]\r\nInstanceName=1\r\nDocDate=11\r\nPages=3\r\nFee=8\r\n[CAPTIONS]\r\nInstanceName=Документ\r\nDocDate=Дата\r\nPages=Страниц\r\nFee=Сумма\r\n[FORMAT]\r\nDocDate=dd.mm.yyyy\r\nFee=0.00\r\n',
          format('SELECT i.IdInstance, i.IdBaseType, i.InstanceName, i.GeneratorStatus, i.IsCheckedOut, '
                 'd.AttribValue AS DocDate, n.AttribValue AS Pages, f.AttribValue AS Fee '
                 'FROM vw_APP_InterfaceInstances i '
                 'LEFT JOIN vw_MD_DStoreDate d ON d.IdInstance = i.IdInstance AND d.IdBaseAttrib = %s '
                 'LEFT JOIN vw_MD_DStoreInt n ON n.IdInstance = i.IdInstance AND n.IdBaseAttrib = %s '
                 'LEFT JOIN vw_MD_DStoreFloat f ON f.IdInstance = i.IdInstance AND f.IdBaseAttrib = %s '
                 'WHERE i.IdBaseType = %s', a_doc_date, a_doc_pages, a_doc_fee, IdDocType));

  insert into USR_AllowedBaseTypes (IdRole, IdBaseType)
  select r.IdRole, t.id from USR_Roles r, unnest(array[IdFolderType, IdPersonType, IdDocType]) t(id);

  -- Instances get consecutive keys after the largest one: the n-th instance of a type has the key
  -- first + n - 1. Nobody else adds instances meanwhile.
  lock table MD_Instances in share row exclusive mode;
  select coalesce(max(IdInstance), 0) + 1 into first_folder from MD_Instances;
  first_person := first_folder + folders;
  first_doc := first_person + persons;
  insert into MD_Instances (IdInstance, IdBaseType, InstanceName, GeneratorStatus)
  select first_folder + n - 1, IdFolderType, format('Папка %s', n), n % 5 from generate_series(1, folders) n;
  insert into MD_Instances (IdInstance, IdBaseType, InstanceName, GeneratorStatus)
  select first_person + n - 1, IdPersonType, format('Персона %s', n), n % 5 from generate_series(1, persons) n;
  insert into MD_Instances (IdInstance, IdBaseType, InstanceName, GeneratorStatus, Created, LastModified)
  select first_doc + n - 1, IdDocType, format('Документ %s', n), n % 5,
         timestamp '2020-01-01' + n * interval '7 minutes', timestamp '2020-01-01' + n * interval '11 minutes'
  from generate_series(1, docs) n;

  insert into MD_DStoreString (IdInstance, IdBaseAttrib, IdBaseType, AttribValue)
  select first_folder + n - 1, a_folder_title, IdFolderType, format('Папка %s', n) from generate_series(1, folders) n;
  insert into MD_DStoreString (IdInstance, IdBaseAttrib, IdBaseType, AttribValue)
  select first_person + n - 1, a_person_name, IdPersonType, format('Персона %s', n) from generate_series(1, persons) n;
  insert into MD_DStoreDate (IdInstance, IdBaseAttrib, IdBaseType, AttribValue)
  select first_person + n - 1, a_person_birth, IdPersonType, date '1950-01-01' + (n * 37) % 18000
  from generate_series(1, persons) n;

  insert into MD_DStoreString (IdInstance, IdBaseAttrib, IdBaseType, AttribValue)
  select first_doc + n - 1, a_doc_title, IdDocType, format('Документ %s', n) from generate_series(1, docs) n;
  insert into MD_DStoreText (IdInstance, IdBaseAttrib, IdBaseType, AttribValue)
  select first_doc + n - 1, a_doc_lead, IdDocType,
         format('Аннотация документа %s: текст для поиска и показа в списке, номер %s.', n, md5(n::text))
  from generate_series(1, docs) n;
  insert into MD_DStoreDate (IdInstance, IdBaseAttrib, IdBaseType, AttribValue)
  select first_doc + n - 1, a_doc_date, IdDocType, timestamp '2020-01-01' + n * interval '7 minutes'
  from generate_series(1, docs) n;
  insert into MD_DStoreBool (IdInstance, IdBaseAttrib, IdBaseType, AttribValue)
  select first_doc + n - 1, a_doc_flag, IdDocType, n % 7 = 0 from generate_series(1, docs) n;
  insert into MD_DStoreInt (IdInstance, IdBaseAttrib, IdBaseType, AttribValue)
  select first_doc + n - 1, a_doc_pages, IdDocType, 1 + n % 300 from generate_series(1, docs) n;
  insert into MD_DStoreFloat (IdInstance, IdBaseAttrib, IdBaseType, AttribValue)
  select first_doc + n - 1, a_doc_fee, IdDocType, round((n % 100000) * 1.37, 2) from generate_series(1, docs) n;
  insert into MD_DStoreBlob (IdInstance, IdBaseAttrib, IdBaseType, AttribValue, FileName)
  select first_doc + n - 1, a_doc_file, IdDocType, convert_to(repeat(format('Документ %s. ', n), 20), 'UTF8'),
         format('doc%s.txt', n)
  from generate_series(1, docs) n where n % 10 = 0;

  -- Folders nest three deep: every folder after the first ten lies in one of the folders before it.
  insert into MD_DerivedAttrInstances (IdDerivedAttrib, IdInstance, IdDerivedInstance, IdBaseType, IdBaseTypeDerived)
  select d_folder_parent, first_folder + n - 1, first_folder + (n - 1) / 10 - 1, IdFolderType, IdFolderType
  from generate_series(11, folders) n;
  insert into MD_DerivedAttrInstances (IdDerivedAttrib, IdInstance, IdDerivedInstance, IdBaseType, IdBaseTypeDerived)
  select d_doc_folder, first_doc + n - 1, first_folder + n % folders, IdDocType, IdFolderType
  from generate_series(1, docs) n;
  insert into MD_DerivedAttrInstances (IdDerivedAttrib, IdInstance, IdDerivedInstance, IdBaseType, IdBaseTypeDerived)
  select d_doc_authors, first_doc + n - 1, first_person + a.k, IdDocType, IdPersonType
  from generate_series(1, docs) n
  cross join lateral (select n % persons as k union select (n * 7 + 3) % persons where n % 3 = 0) a;

  InstanceCount := folders + persons + docs;
  perform qv_sync_identity('MD_Instances', 'IdInstance');
  analyze MD_Instances;
  analyze MD_DerivedAttrInstances;
  analyze MD_DStoreString;
  analyze MD_DStoreText;
  analyze MD_DStoreDate;
  analyze MD_DStoreBool;
  analyze MD_DStoreInt;
  analyze MD_DStoreFloat;
  analyze MD_DStoreBlob;
end
$$;

revoke execute on function qv_generate_space(integer, text) from public, qv_user;

insert into qv_schema_version (version, description)
values (180, 'generator of a large information space')
on conflict (version) do nothing;
