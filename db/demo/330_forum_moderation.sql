-- Card elements: the base type "Форум" whose card shows the eight forum moderation components on tab
-- sheets (the forum, a conference, the site's users, the topics, messages and questions awaiting
-- moderation, users' changes and static pages). They talk to a local stand-in of the forum server that
-- scripts/demo starts on 127.0.0.1 (port 55433 unless QV_FORUM_PORT says otherwise; scripts/demo writes
-- the port it uses into the layout). The group «Элементы карточек» is shared with other demo files; it is
-- added when missing. Rows are found by alias or name, so the file can be loaded after the others.

insert into MD_BaseTypeGroups (BaseTypeGroupName, Ordinal)
select 'Элементы карточек', 10
where not exists (select 1 from MD_BaseTypeGroups where BaseTypeGroupName = 'Элементы карточек');

insert into MD_BaseTypes (IdBaseTypeGroup, BaseTypeName, BaseTypeAlias, BaseTypeDescript, Ordinal)
select g.IdBaseTypeGroup, 'Форум', 'ForumModeration', 'Модерация форума и конференций сайта', 8
from MD_BaseTypeGroups g
where g.BaseTypeGroupName = 'Элементы карточек'
  and not exists (select 1 from MD_BaseTypes where BaseTypeAlias = 'ForumModeration')
order by g.IdBaseTypeGroup limit 1;

insert into APP_BaseTypeView (IdBaseType, IdIconOpened, IdIconClosed, IgnoreCheckOut)
select IdBaseType, 2, 1, false from MD_BaseTypes where BaseTypeAlias = 'ForumModeration'
on conflict do nothing;

insert into MD_BaseAttribs (IdBaseType, IdBaseAttribType, BaseAttribName, BaseAttribAlias, BaseAttribDescript,
                            AllowNull, DefaultAttribValue, Ordinal)
select t.IdBaseType, 7, 'Название', 'ForumModeration.Title', 'Название сайта', true, null, 1
from MD_BaseTypes t
where t.BaseTypeAlias = 'ForumModeration'
  and not exists (select 1 from MD_BaseAttribs b where b.BaseAttribAlias = 'ForumModeration.Title');

insert into APP_InstanceCards (IdBaseType, FormStyle, FormWidth, FormHeight, ListControls, ListQuery, CardControls)
select t.IdBaseType, 3, 900, 640,
       E'[FIELDS]\r\nInstanceName=1\r\n[CAPTIONS]\r\nInstanceName=Сайт\r\n',
       'SELECT i.IdInstance, i.IdBaseType, i.InstanceName, i.GeneratorStatus, i.IsCheckedOut '
       'FROM vw_APP_InterfaceInstances i JOIN vw_MD_BaseTypes t ON t.IdBaseType = i.IdBaseType '
       'WHERE t.BaseTypeAlias = ''ForumModeration''',
       'object pRoot: TPanel
  Left = 0
  Top = 0
  Width = 900
  Height = 640
  BevelOuter = bvNone
  TabOrder = 0
  object pcForum: TPageControl
    Left = 0
    Top = 0
    Width = 900
    Height = 640
    Align = alClient
    ActivePage = tsForum
    TabOrder = 0
    object tsForum: TTabSheet
      Caption = #1060#1086#1088#1091#1084
      object zrForum: TZRForumControl
        Left = 0
        Top = 0
        Width = 892
        Height = 612
        Align = alClient
        BevelOuter = bvNone
        TabOrder = 0
        url = ''http://127.0.0.1:55433/xmlrpc''
      end
    end
    object tsConference: TTabSheet
      Caption = #1050#1086#1085#1092#1077#1088#1077#1085#1094#1080#1103
      object zrConference: TZRConferenceControl
        Left = 0
        Top = 0
        Width = 892
        Height = 612
        Align = alClient
        BevelOuter = bvNone
        TabOrder = 0
        url = ''http://127.0.0.1:55433/xmlrpc''
      end
    end
    object tsUsers: TTabSheet
      Caption = #1055#1086#1083#1100#1079#1086#1074#1072#1090#1077#1083#1080
      object zrUsers: TZRUserControl
        Left = 0
        Top = 0
        Width = 892
        Height = 612
        Align = alClient
        BevelOuter = bvNone
        TabOrder = 0
        url = ''http://127.0.0.1:55433/xmlrpc''
      end
    end
    object tsTopics: TTabSheet
      Caption = #1058#1077#1084#1099'' ''#1085#1072'' ''#1084#1086#1076#1077#1088#1072#1094#1080#1080
      object zrTopics: TZRTopicsModerateControl
        Left = 0
        Top = 0
        Width = 892
        Height = 612
        Align = alClient
        BevelOuter = bvNone
        TabOrder = 0
        url = ''http://127.0.0.1:55433/xmlrpc''
      end
    end
    object tsMessages: TTabSheet
      Caption = #1057#1086#1086#1073#1097#1077#1085#1080#1103'' ''#1085#1072'' ''#1084#1086#1076#1077#1088#1072#1094#1080#1080
      object zrMessages: TZRMessagesModerateControl
        Left = 0
        Top = 0
        Width = 892
        Height = 612
        Align = alClient
        BevelOuter = bvNone
        TabOrder = 0
        url = ''http://127.0.0.1:55433/xmlrpc''
      end
    end
    object tsQuestions: TTabSheet
      Caption = #1042#1086#1087#1088#1086#1089#1099'' ''#1085#1072'' ''#1084#1086#1076#1077#1088#1072#1094#1080#1080
      object zrQuestions: TZRQuestionsModerateControl
        Left = 0
        Top = 0
        Width = 892
        Height = 612
        Align = alClient
        BevelOuter = bvNone
        TabOrder = 0
        url = ''http://127.0.0.1:55433/xmlrpc''
      end
    end
    object tsChanges: TTabSheet
      Caption = #1048#1079#1084#1077#1085#1077#1085#1080#1103'' ''#1087#1086#1083#1100#1079#1086#1074#1072#1090#1077#1083#1077#1081
      object zrChanges: TZRUserChangeControl
        Left = 0
        Top = 0
        Width = 892
        Height = 612
        Align = alClient
        BevelOuter = bvNone
        TabOrder = 0
        url = ''http://127.0.0.1:55433/xmlrpc''
      end
    end
    object tsPages: TTabSheet
      Caption = #1057#1090#1088#1072#1085#1080#1094#1099
      object zrPages: TZRStaticPageControl
        Left = 0
        Top = 0
        Width = 892
        Height = 612
        Align = alClient
        BevelOuter = bvNone
        TabOrder = 0
        url = ''http://127.0.0.1:55433/xmlrpc''
      end
    end
  end
end
'
from MD_BaseTypes t
where t.BaseTypeAlias = 'ForumModeration'
  and not exists (select 1 from APP_InstanceCards c where c.IdBaseType = t.IdBaseType);

insert into MD_Instances (IdBaseType, InstanceName, GeneratorStatus, Created, LastModified, LastUser, CreatedBy)
select t.IdBaseType, 'Форум читателей', 0, timestamp '2026-04-01 10:00', timestamp '2026-04-01 10:00', 'qv_demo', 'qv_demo'
from MD_BaseTypes t
where t.BaseTypeAlias = 'ForumModeration'
  and not exists (select 1 from MD_Instances i where i.IdBaseType = t.IdBaseType);

insert into MD_DStoreString (IdInstance, IdBaseAttrib, AttribValue)
select i.IdInstance, a.IdBaseAttrib, 'Форум читателей'
from MD_Instances i
join MD_BaseTypes t on t.IdBaseType = i.IdBaseType and t.BaseTypeAlias = 'ForumModeration'
join MD_BaseAttribs a on a.BaseAttribAlias = 'ForumModeration.Title'
on conflict do nothing;

select qv_instance_new_version(i.IdInstance)
from MD_Instances i join MD_BaseTypes t on t.IdBaseType = i.IdBaseType
where t.BaseTypeAlias = 'ForumModeration'
  and not exists (select 1 from MD_InstanceVersions v where v.IdInstance = i.IdInstance)
order by i.IdInstance;

insert into USR_AllowedBaseTypes (IdRole, IdBaseType)
select r.IdRole, t.IdBaseType from MD_BaseTypes t, (values (1), (2)) as r(IdRole)
where t.BaseTypeAlias = 'ForumModeration'
on conflict do nothing;

-- The site on the menu, under the information space.
insert into APP_MenuEntry (IdMenuParent, MenuEntryName, ClassFormName, ClassFormParam, IconIndex, BTforBrowse, Ordinal,
                           hide_icon, auto_start, ShortCut, ExtFilter)
select 1, 'Форум (модерация)', 'TfmMetaData', t.IdBaseType, 1, null, 22, false, false, 0, null
from MD_BaseTypes t
where t.BaseTypeAlias = 'ForumModeration'
  and not exists (select 1 from APP_MenuEntry where MenuEntryName = 'Форум (модерация)');

insert into USR_AllowedMenuEntries (IdRole, IdMenuEntry)
select r.IdRole, m.IdMenuEntry from APP_MenuEntry m, (values (1), (2)) as r(IdRole)
where m.MenuEntryName = 'Форум (модерация)'
on conflict do nothing;
