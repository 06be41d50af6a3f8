-- The article's text on its card: the related attribute "Иллюстрации" from "Статья" to the picture type
-- "Картинка" of the image control demo, the article card with the rich-text control on "Article.Body"
-- (its style from the linked style instance, its pictures from the linked pictures), the two demo texts in
-- the storage format with the HTML our converter makes of them, and a converter picture location that
-- names the picture's instance.

begin;

insert into MD_DerivedAttribs (IdBaseType, IdBaseTypeDerived, IdRelationType, IdBaseMethod, DerivedAttribName,
                               DerivedAttribAlias, DerivedAttribDescript, Ordinal)
select a.IdBaseType, p.IdBaseType, 2, null, 'Иллюстрации', 'Article.Pictures', 'Картинки в тексте статьи', 4
from MD_BaseTypes a, MD_BaseTypes p
where a.BaseTypeAlias = 'Article' and p.BaseTypeAlias = 'CardPicture'
  and not exists (select 1 from MD_DerivedAttribs d where d.DerivedAttribAlias = 'Article.Pictures');

-- The pictures may be neither inserted as placeholders nor offered as attributes of the text.
insert into MD_DerivedAttribProps (IdDerivedAttrib, PropertyAlias, PropertyValue)
select IdDerivedAttrib, 'RVF_INSERT_DISABLE', 'True' from MD_DerivedAttribs where DerivedAttribAlias = 'Article.Pictures'
on conflict do nothing;

update APP_InstanceCards set FormWidth = 760, FormHeight = 600,
  CardControls = 'object pRoot: TPanel
  Left = 0
  Top = 0
  Width = 760
  Height = 600
  BevelOuter = bvNone
  TabOrder = 0
  object zrTitle: TZRTextControl
    Left = 8
    Top = 8
    Width = 500
    Height = 40
    Anchors = [akLeft, akTop, akRight]
    BevelOuter = bvNone
    TabOrder = 0
    AttribAlias = ''Article.Title''
    LabelPosition = lpTop
  end
  object zrPubDate: TZRDateControl
    Left = 516
    Top = 8
    Width = 236
    Height = 40
    Anchors = [akTop, akRight]
    BevelOuter = bvNone
    TabOrder = 1
    AttribAlias = ''Article.PubDate''
    LabelPosition = lpTop
  end
  object zrLead: TZRMemoControl
    Left = 8
    Top = 56
    Width = 500
    Height = 72
    Anchors = [akLeft, akTop, akRight]
    BevelOuter = bvNone
    TabOrder = 2
    AttribAlias = ''Article.Lead''
    LabelPosition = lpTop
  end
  object zrStyle: TZRDerivedTextControl
    Left = 516
    Top = 56
    Width = 236
    Height = 40
    Anchors = [akTop, akRight]
    BevelOuter = bvNone
    TabOrder = 3
    AttribAlias = ''Default''
    LabelPosition = lpTop
  end
  object zrRubric: TZRDerivedTextControl
    Left = 516
    Top = 104
    Width = 236
    Height = 40
    Anchors = [akTop, akRight]
    BevelOuter = bvNone
    TabOrder = 4
    AttribAlias = ''Article.Rubric''
    LabelPosition = lpTop
  end
  object zrAuthors: TZRDerivedGridControl
    Left = 516
    Top = 152
    Width = 236
    Height = 180
    Anchors = [akTop, akRight]
    BevelOuter = bvNone
    TabOrder = 5
    AttribAlias = ''Article.Authors''
  end
  object zrPictures: TZRDerivedGridControl
    Left = 516
    Top = 340
    Width = 236
    Height = 252
    Anchors = [akTop, akRight, akBottom]
    BevelOuter = bvNone
    TabOrder = 6
    AttribAlias = ''Article.Pictures''
  end
  object zrBody: TZRRVXMLControl
    Left = 8
    Top = 136
    Width = 500
    Height = 456
    Anchors = [akLeft, akTop, akRight, akBottom]
    BevelOuter = bvNone
    TabOrder = 7
    AttribAlias = ''Article.Body''
    LabelPosition = lpTop
    CanAddPictures = True
    GraphicControl = zrPictures
    GraphicAlias = ''CardPicture.Image''
    StyleControl = zrStyle
    StyleAlias = ''Style.Body''
    ShowGraphic = True
  end
end
'
where IdBaseType = (select IdBaseType from MD_BaseTypes where BaseTypeAlias = 'Article');

-- Both demo articles use the style and show one picture each.
insert into MD_DerivedAttrInstances (IdDerivedAttrib, IdInstance, IdDerivedInstance)
select d.IdDerivedAttrib, a.IdInstance, s.IdInstance
from MD_DerivedAttribs d, MD_Instances a, MD_Instances s
where d.DerivedAttribAlias = 'Default' and a.IdInstance in (7, 8) and s.InstanceName = 'Основной стиль'
  and s.IdBaseType = d.IdBaseTypeDerived
on conflict do nothing;
insert into MD_DerivedAttrInstances (IdDerivedAttrib, IdInstance, IdDerivedInstance)
select d.IdDerivedAttrib, v.Article, p.IdInstance
from MD_DerivedAttribs d
join MD_Instances p on p.IdBaseType = d.IdBaseTypeDerived
join (values (7, 'Восход (JPEG)'), (8, 'Ёлка (GIF)')) as v(Article, Picture) on v.Picture = p.InstanceName
where d.DerivedAttribAlias = 'Article.Pictures'
on conflict do nothing;

-- The two demo texts in the storage format (a heading, a table of contents, placeholders, a list, a table,
-- a link, a picture and an HTML block), each with the HTML our converter makes of it; "{pic}" stands for
-- the picture's instance.
update MD_DStoreRvf s set RvfText = replace($rv$<?xml version="1.0" encoding="windows-1251"?><rvxml version="1"><customdata><TZRRVBaseAttribute AttribAlias="Article.Title"/><TZRRVBaseAttribute AttribAlias="Article.Lead"/></customdata><document stringtags="1"><p style="h2/Заголовок/h2"><text style="Заголовок">Запуск по расписанию</text></p><p style="Обычный"><control style="Обычный" data="&amp;lt;?xml version=&quot;1.0&quot; encoding=&quot;Windows-1251&quot; ?&amp;gt;&amp;#13;&amp;#10;&amp;lt;object type=&quot;topic&quot;&amp;gt;&amp;lt;properties&amp;gt;&amp;lt;property name=&quot;obj_name&quot;&amp;gt;&amp;lt;![CDATA[Содержание]]&amp;gt;&amp;lt;/property&amp;gt;&amp;lt;property name=&quot;obj_rang&quot;&amp;gt;&amp;lt;![CDATA[2]]&amp;gt;&amp;lt;/property&amp;gt;&amp;lt;/properties&amp;gt;&amp;lt;/object&amp;gt;"/></p><p style="empty"><text style="Обычный">Статья «</text><text style="Обычный" dataindex="0">Заголовок</text><text style="Обычный">»</text></p><p style="Обычный"><text style="Обычный">Ракета-носитель стартовала точно по расписанию. Спутник предназначен для наблюдения за Солнцем.</text></p><p style="Обычный"><text style="Обычный">Коротко: </text><text style="Обычный" dataindex="1">Анонс</text></p><p style="Обычный" list="Маркеры"><text style="Обычный">высота орбиты 550 км;</text></p><p style="Обычный" list="Маркеры"><text style="Обычный">наклонение 97,5°;</text></p><p style="Обычный" list="Маркеры"><text style="Обычный">срок работы пять лет.</text></p><p><table rows="2" cols="2" borderwidth="1" cellborderwidth="1"><tr><td><p style="Обычный"><text style="Выделение">Параметр</text></p></td><td><p style="Обычный"><text style="Выделение">Значение</text></p></td></tr><tr><td><p style="Обычный"><text style="Обычный">Масса</text></p></td><td><p style="Обычный"><text style="Обычный">420 кг</text></p></td></tr></table></p><p style="Обычный"><text style="Обычный">Подробнее на </text><text style="Ссылка" tag="url_type=0,address=https://example.org/launch">сайте агентства</text><text style="Обычный">.</text></p><p style="Обычный"><image style="Обычный">dbId={pic}</image></p><p style="empty"><control style="Обычный" data="&amp;lt;?xml version=&quot;1.0&quot; encoding=&quot;Windows-1251&quot; ?&amp;gt;&amp;#13;&amp;#10;&amp;lt;object type=&quot;text&quot;&amp;gt;&amp;lt;properties&amp;gt;&amp;lt;property name=&quot;obj_name&quot;&amp;gt;&amp;lt;![CDATA[Врезка]]&amp;gt;&amp;lt;/property&amp;gt;&amp;lt;property name=&quot;obj_text&quot;&amp;gt;&amp;lt;![CDATA[&amp;lt;div class=&quot;note&quot;&amp;gt;Материал подготовлен по сообщениям пресс-служб.&amp;lt;/div&amp;gt;]]&amp;gt;&amp;lt;/property&amp;gt;&amp;lt;/properties&amp;gt;&amp;lt;/object&amp;gt;"/></p></document></rvxml>$rv$, '{pic}', p.IdInstance::text)
from MD_Instances p join MD_BaseTypes t on t.IdBaseType = p.IdBaseType and t.BaseTypeAlias = 'CardPicture'
where s.IdInstance = 7 and s.IdBaseAttrib = (select IdBaseAttrib from MD_BaseAttribs where BaseAttribAlias = 'Article.Body')
  and p.InstanceName = 'Восход (JPEG)';
update MD_DStoreText s set AttribValue = replace(replace($rv$<h2><span class="head">Запуск по расписанию</span></h2>
<p class="text"><?xml version="1.0" encoding="Windows-1251" ?>
<object type="topic"><properties><property name="obj_name"><![CDATA[Содержание]]></property><property name="obj_rang"><![CDATA[2]]></property></properties></object></p>
<span class="norm">Статья «</span><span class="norm">»</span>
<p class="text"><span class="norm">Ракета-носитель стартовала точно по расписанию. Спутник предназначен для наблюдения за Солнцем.</span></p>
<p class="text"><span class="norm">Коротко: </span></p>
<p class="text"><span class="bulleted_0">•</span><span class="norm">высота орбиты 550 км;</span></p>
<p class="text"><span class="bulleted_0">•</span><span class="norm">наклонение 97,5°;</span></p>
<p class="text"><span class="bulleted_0">•</span><span class="norm">срок работы пять лет.</span></p>
<div class="text"><table border="1" cellpadding="0" cellspacing="2" style="border-width: 1px; border-style: outset; border-color: #000000;"><tr><td><p class="text"><span class="em">Параметр</span></p>
</td><td><p class="text"><span class="em">Значение</span></p>
</td></tr><tr><td><p class="text"><span class="norm">Масса</span></p>
</td><td><p class="text"><span class="norm">420 кг</span></p>
</td></tr></table></div>
<p class="text"><span class="norm">Подробнее на </span><a href="https://example.org/launch"><span class="link">сайте агентства</span></a><span class="norm">.</span></p>
<p class="text"><img src="/pictures/{pic}" alt=""/></p>
<div class="note">Материал подготовлен по сообщениям пресс-служб.</div>
$rv$, '{pic}', p.IdInstance::text),
  '?>' || chr(10) || '<object', '?>' || chr(13) || chr(10) || '<object')
from MD_Instances p join MD_BaseTypes t on t.IdBaseType = p.IdBaseType and t.BaseTypeAlias = 'CardPicture'
where s.IdInstance = 7 and s.IdBaseAttrib = (select IdBaseAttrib from MD_BaseAttribs where BaseAttribAlias = 'Article.Body')
  and p.InstanceName = 'Восход (JPEG)';
update MD_DStoreRvf s set RvfText = replace($rv$<?xml version="1.0" encoding="windows-1251"?><rvxml version="1"><customdata><TZRRVBaseAttribute AttribAlias="Article.Title"/><TZRRVBaseAttribute AttribAlias="Article.Lead"/></customdata><document stringtags="1"><p style="h2/Заголовок/h2"><text style="Заголовок">Жизнь на глубине</text></p><p style="Обычный"><control style="Обычный" data="&amp;lt;?xml version=&quot;1.0&quot; encoding=&quot;Windows-1251&quot; ?&amp;gt;&amp;#13;&amp;#10;&amp;lt;object type=&quot;topic&quot;&amp;gt;&amp;lt;properties&amp;gt;&amp;lt;property name=&quot;obj_name&quot;&amp;gt;&amp;lt;![CDATA[Содержание]]&amp;gt;&amp;lt;/property&amp;gt;&amp;lt;property name=&quot;obj_rang&quot;&amp;gt;&amp;lt;![CDATA[2]]&amp;gt;&amp;lt;/property&amp;gt;&amp;lt;/properties&amp;gt;&amp;lt;/object&amp;gt;"/></p><p style="empty"><text style="Обычный">Статья «</text><text style="Обычный" dataindex="0">Заголовок</text><text style="Обычный">»</text></p><p style="Обычный"><text style="Обычный" dataindex="1">Анонс</text></p><p style="Обычный"><text style="Обычный">Экспедиция обнаружила рыбу, светящуюся в темноте на глубине трёх километров. Как шла работа:</text></p><p style="Обычный" list="Нумерация"><text style="Обычный">спуск аппарата на глубину;</text></p><p style="Обычный" list="Нумерация"><text style="Обычный">съёмка в инфракрасном свете;</text></p><p style="Обычный" list="Нумерация"><text style="Обычный">подъём образцов.</text></p><p><table rows="3" cols="2" borderwidth="1" cellborderwidth="1"><tr><td><p style="Обычный"><text style="Выделение">Глубина</text></p></td><td><p style="Обычный"><text style="Выделение">Находки</text></p></td></tr><tr><td><p style="Обычный"><text style="Обычный">1 км</text></p></td><td><p style="Обычный"><text style="Обычный">кальмары</text></p></td></tr><tr><td><p style="Обычный"><text style="Обычный">3 км</text></p></td><td><p style="Обычный"><text style="Обычный">светящаяся рыба</text></p></td></tr></table></p><p style="Обычный"><text style="Обычный">Отчёт экспедиции — на </text><text style="Ссылка" tag="url_type=0,address=https://example.org/deep-sea">странице института</text><text style="Обычный">.</text></p><p style="Обычный"><image style="Обычный">dbId={pic}</image></p><p style="empty"><control style="Обычный" data="&amp;lt;?xml version=&quot;1.0&quot; encoding=&quot;Windows-1251&quot; ?&amp;gt;&amp;#13;&amp;#10;&amp;lt;object type=&quot;text&quot;&amp;gt;&amp;lt;properties&amp;gt;&amp;lt;property name=&quot;obj_name&quot;&amp;gt;&amp;lt;![CDATA[Врезка]]&amp;gt;&amp;lt;/property&amp;gt;&amp;lt;property name=&quot;obj_text&quot;&amp;gt;&amp;lt;![CDATA[&amp;lt;div class=&quot;note&quot;&amp;gt;Материал подготовлен по сообщениям пресс-служб.&amp;lt;/div&amp;gt;]]&amp;gt;&amp;lt;/property&amp;gt;&amp;lt;/properties&amp;gt;&amp;lt;/object&amp;gt;"/></p></document></rvxml>$rv$, '{pic}', p.IdInstance::text)
from MD_Instances p join MD_BaseTypes t on t.IdBaseType = p.IdBaseType and t.BaseTypeAlias = 'CardPicture'
where s.IdInstance = 8 and s.IdBaseAttrib = (select IdBaseAttrib from MD_BaseAttribs where BaseAttribAlias = 'Article.Body')
  and p.InstanceName = 'Ёлка (GIF)';
update MD_DStoreText s set AttribValue = replace(replace($rv$<h2><span class="head">Жизнь на глубине</span></h2>
<p class="text"><?xml version="1.0" encoding="Windows-1251" ?>
<object type="topic"><properties><property name="obj_name"><![CDATA[Содержание]]></property><property name="obj_rang"><![CDATA[2]]></property></properties></object></p>
<span class="norm">Статья «</span><span class="norm">»</span>
<p class="text"></p>
<p class="text"><span class="norm">Экспедиция обнаружила рыбу, светящуюся в темноте на глубине трёх километров. Как шла работа:</span></p>
<p class="text"><span class="numbered_0">1.</span><span class="norm">спуск аппарата на глубину;</span></p>
<p class="text"><span class="numbered_0">2.</span><span class="norm">съёмка в инфракрасном свете;</span></p>
<p class="text"><span class="numbered_0">3.</span><span class="norm">подъём образцов.</span></p>
<div class="text"><table border="1" cellpadding="0" cellspacing="2" style="border-width: 1px; border-style: outset; border-color: #000000;"><tr><td><p class="text"><span class="em">Глубина</span></p>
</td><td><p class="text"><span class="em">Находки</span></p>
</td></tr><tr><td><p class="text"><span class="norm">1 км</span></p>
</td><td><p class="text"><span class="norm">кальмары</span></p>
</td></tr><tr><td><p class="text"><span class="norm">3 км</span></p>
</td><td><p class="text"><span class="norm">светящаяся рыба</span></p>
</td></tr></table></div>
<p class="text"><span class="norm">Отчёт экспедиции — на </span><a href="https://example.org/deep-sea"><span class="link">странице института</span></a><span class="norm">.</span></p>
<p class="text"><img src="/pictures/{pic}" alt=""/></p>
<div class="note">Материал подготовлен по сообщениям пресс-служб.</div>
$rv$, '{pic}', p.IdInstance::text),
  '?>' || chr(10) || '<object', '?>' || chr(13) || chr(10) || '<object')
from MD_Instances p join MD_BaseTypes t on t.IdBaseType = p.IdBaseType and t.BaseTypeAlias = 'CardPicture'
where s.IdInstance = 8 and s.IdBaseAttrib = (select IdBaseAttrib from MD_BaseAttribs where BaseAttribAlias = 'Article.Body')
  and p.InstanceName = 'Ёлка (GIF)';

-- The texts, styles and pictures are the articles' content as a save records it: a version of each
-- article holds them, so that making an older version current and this one again gives them back. The
-- second article's signature is made again for its data, as a signed article's is.
update MD_Instances set DigitalSign = sha256(convert_to(qv_instance_snapshot(IdInstance)::text, 'UTF8'))
where IdInstance = 8;
select qv_instance_new_version(IdInstance) from MD_Instances where IdInstance in (7, 8) order by IdInstance;
update MD_InstanceVersions v set Created = d.At, LastModified = d.At, LastUser = 'qv_demo', RecordedIn = null
from (values (7, timestamp '2024-02-12 10:00'), (8, timestamp '2024-02-12 10:30')) as d(Article, At)
where v.IdInstance = d.Article and v.IdInstanceVersion = (select IdCurrentVersion from MD_Instances where IdInstance = d.Article);
update MD_Instances i set LastModified = v.LastModified, LastUser = 'qv_demo'
from MD_InstanceVersions v where v.IdInstanceVersion = i.IdCurrentVersion and i.IdInstance in (7, 8);

-- Pictures in the HTML are addressed by their instance.
update CFG_Parameters set DefaultValue = 'Location=/pictures/%IdInstance%'
where ParamName = 'Image' and DefaultValue like 'Location=%'
  and IdComponent = (select IdComponent from CFG_SystemComponents where ComponentAlias = 'RVFConverter');

commit;
