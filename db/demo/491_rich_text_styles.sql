-- The style sheet of the articles' rich text, edited on the style's card by the style editor frame.
-- The style type "Стиль текста", its instance "Основной стиль" and the related attribute "Default" from
-- "Статья" come from 010_demo.sql; here the instance's style text is the one our writer makes (paragraph
-- styles with "empty" and the heading "h2/Заголовок/h2", text styles with the link style "Ссылка", a
-- numbered and a bulleted list), and the type gets its card and a menu entry.
update MD_DStoreText s
set AttribValue = '<?xml version="1.0" encoding="windows-1251"?><rvxml version="1"><style defunicodestyle="0">'
    '<textstyles><textstyle name="Обычный" cssname="norm"/>'
    '<textstyle name="Заголовок" cssname="head" size="14" fontstyle="1" color="#1f3a6e"/>'
    '<textstyle name="Выделение" cssname="em" shortcut="Ctrl+Alt+I" fontstyle="2"/>'
    '<textstyle name="Ссылка" cssname="link" fontstyle="4" color="#0000cc" hovercolor="#cc0000" jump="1"/></textstyles>'
    '<parastyles><parastyle name="Обычный" cssname="text" shortcut="Ctrl+Alt+0" spaceafter="6"/>'
    '<parastyle name="empty"/>'
    '<parastyle name="h2/Заголовок/h2" cssname="heading" shortcut="Ctrl+Alt+H" spacebefore="12" spaceafter="6"/>'
    '<parastyle name="Цитата" cssname="quote" leftindent="24"><background color="#f4f4e8"/></parastyle></parastyles>'
    '<liststyles><liststyle name="Нумерация" cssname="numbered">'
    '<level type="decimal" format="%0:s." font="Arial,10,-1,5,400,0,0,0,0,0,0,0,0,0,0,1"/>'
    '<level type="decimal" format="%0:s.%1:s." font="Arial,10,-1,5,400,0,0,0,0,0,0,0,0,0,0,1" leftindent="48"/></liststyle>'
    '<liststyle name="Маркеры" cssname="bulleted">'
    '<level format="•" font="Arial,10,-1,5,400,0,0,0,0,0,0,0,0,0,0,1"/></liststyle></liststyles></style></rvxml>'
from MD_Instances i, MD_BaseAttribs a
where s.IdInstance = i.IdInstance and s.IdBaseAttrib = a.IdBaseAttrib
  and i.InstanceName = 'Основной стиль' and a.BaseAttribAlias = 'Style.Body';

-- The style's card: its name and the style editor frame over "Style.Body".
insert into APP_InstanceCards (IdBaseType, FormStyle, FormWidth, FormHeight, ListControls, ListQuery, CardControls)
select t.IdBaseType, 3, 780, 480,
       E'[FIELDS]\r\nInstanceName=1\r\n[CAPTIONS]\r\nInstanceName=Стиль\r\n',
       'SELECT i.IdInstance, i.IdBaseType, i.InstanceName, i.GeneratorStatus, i.IsCheckedOut '
       'FROM vw_APP_InterfaceInstances i JOIN vw_MD_BaseTypes t ON t.IdBaseType = i.IdBaseType '
       'WHERE t.BaseTypeAlias = ''Style''',
       'object pRoot: TPanel
  Left = 0
  Top = 0
  Width = 760
  Height = 440
  BevelOuter = bvNone
  TabOrder = 0
  object zrStyle: TZRRVStyleControl
    Left = 8
    Top = 8
    Width = 744
    Height = 424
    BevelOuter = bvNone
    TabOrder = 0
    AttribAlias = ''Style.Body''
    LabelPosition = lpTop
  end
end
'
from MD_BaseTypes t
where t.BaseTypeAlias = 'Style'
  and not exists (select 1 from APP_InstanceCards c where c.IdBaseType = t.IdBaseType);

insert into APP_MenuEntry (IdMenuParent, MenuEntryName, ClassFormName, ClassFormParam, IconIndex, BTforBrowse, Ordinal,
                           hide_icon, auto_start, ShortCut, ExtFilter)
select 1, 'Стили текста', 'TfmMetaData', t.IdBaseType, 1, null, 26, false, false, 0, null
from MD_BaseTypes t
where t.BaseTypeAlias = 'Style'
  and not exists (select 1 from APP_MenuEntry where MenuEntryName = 'Стили текста');

insert into USR_AllowedMenuEntries (IdRole, IdMenuEntry)
select r.IdRole, m.IdMenuEntry from APP_MenuEntry m, (values (1), (2)) as r(IdRole)
where m.MenuEntryName = 'Стили текста'
on conflict do nothing;
