/*
 * Tests BaseTypeDocument, which loads a base-type XML description from text or Windows-1251 bytes,
 * builds a TBaseTypeInfo from its BaseType element, and writes info parts back into that element.
 * The main round trip loads kStored, builds an info, writes it with writeAll, and passes the text
 * through serialised to supply the fields the client leaves out. It then reads the result again;
 * both the info and the rewritten text must match. Other tests pin the exact layout written for
 * new items, the reader's handling of odd values, that failed loads keep the previous document,
 * and the byte encoding with numeric references.
 */
#include "platform/core/exception.h"
#include "platform/core/variant.h"
#include "platform/xml/xmlpath.h"
#include "qel_common/basetypemodel/basetypedocument.h"
#include "qel_common/basetypemodel/tbasetypeinfo.h"
#include "qel_common/xml/xmlhelpers.h"

#include <QDateTime>
#include <QHash>

#include <gtest/gtest.h>

namespace {

// A stored base type as the serialiser gives it: every kind of base attribute with a default value,
// properties, related attributes with and without a default method, methods with and without
// parameters, and an element of the serialiser's own that the client must keep.
const char *const kStored = R"(<BaseTypes>
  <BaseType>
    <IdBaseType>12</IdBaseType>
    <IdBaseTypeGroup>3</IdBaseTypeGroup>
    <BaseTypeName><![CDATA[Новость]]></BaseTypeName>
    <BaseTypeAlias><![CDATA[News]]></BaseTypeAlias>
    <BaseTypeDescript><![CDATA[ Новости сайта
в две строки ]]></BaseTypeDescript>
    <Created>2020-01-01</Created>
    <BaseAttribs>
      <BaseAttrib><IdBaseAttrib>101</IdBaseAttrib><IdBaseAttribType>7</IdBaseAttribType>
        <BaseAttribName><![CDATA[Цена]]></BaseAttribName><BaseAttribAlias><![CDATA[News_Price]]></BaseAttribAlias>
        <BaseAttribDescript><![CDATA[]]></BaseAttribDescript><AllowNull>1</AllowNull>
        <DefaultAttribValue>2.5</DefaultAttribValue><DataType>udt_19_2dec</DataType>
        <BaseAttribProps><BaseAttribProp><IdProperty>900</IdProperty>
          <PropertyAlias><![CDATA[Format]]></PropertyAlias><PropertyValue><![CDATA[0.00]]></PropertyValue>
        </BaseAttribProp></BaseAttribProps></BaseAttrib>
      <BaseAttrib><IdBaseAttrib>102</IdBaseAttrib><IdBaseAttribType>8</IdBaseAttribType>
        <BaseAttribName><![CDATA[Дата]]></BaseAttribName><BaseAttribAlias><![CDATA[News_Date]]></BaseAttribAlias>
        <AllowNull>0</AllowNull><DefaultAttribValue><![CDATA[2021-03-04T05:06:07.089]]></DefaultAttribValue>
        <DataType>datetime</DataType></BaseAttrib>
      <BaseAttrib><IdBaseAttrib>103</IdBaseAttrib><IdBaseAttribType>9</IdBaseAttribType>
        <BaseAttribName><![CDATA[Флаг]]></BaseAttribName><BaseAttribAlias><![CDATA[News_Flag]]></BaseAttribAlias>
        <AllowNull>1</AllowNull><DefaultAttribValue>1</DefaultAttribValue><DataType>udt_flag</DataType></BaseAttrib>
      <BaseAttrib><IdBaseAttrib>104</IdBaseAttrib><IdBaseAttribType>10</IdBaseAttribType>
        <BaseAttribName><![CDATA[Картинка]]></BaseAttribName><BaseAttribAlias><![CDATA[News_Picture]]></BaseAttribAlias>
        <AllowNull>1</AllowNull><DefaultAttribValue><![CDATA[AAEC/w==]]></DefaultAttribValue><DataType>image</DataType>
        <BaseAttribProps><BaseAttribProp><IdProperty>901</IdProperty><PropertyAlias><![CDATA[graphic]]></PropertyAlias>
          <PropertyValue><![CDATA[True]]></PropertyValue></BaseAttribProp></BaseAttribProps></BaseAttrib>
      <BaseAttrib><IdBaseAttrib>105</IdBaseAttrib><IdBaseAttribType>11</IdBaseAttribType>
        <BaseAttribName><![CDATA[Количество]]></BaseAttribName><BaseAttribAlias><![CDATA[News_Count]]></BaseAttribAlias>
        <AllowNull>0</AllowNull><DefaultAttribValue>42</DefaultAttribValue><DataType>integer</DataType></BaseAttrib>
      <BaseAttrib><IdBaseAttrib>106</IdBaseAttrib><IdBaseAttribType>12</IdBaseAttribType>
        <BaseAttribName><![CDATA[Текст]]></BaseAttribName><BaseAttribAlias><![CDATA[News_Body]]></BaseAttribAlias>
        <AllowNull>1</AllowNull><DefaultAttribValue>a]]&gt;b &lt;c&gt; &amp; 日本</DefaultAttribValue>
        <DataType>text</DataType>
        <BaseAttribProps><BaseAttribProp><IdProperty>902</IdProperty><PropertyAlias><![CDATA[RVF_STYLE_ALIAS]]></PropertyAlias>
          <PropertyValue><![CDATA[Обычный]]></PropertyValue></BaseAttribProp></BaseAttribProps></BaseAttrib>
      <BaseAttrib><IdBaseAttrib>107</IdBaseAttrib><IdBaseAttribType>13</IdBaseAttribType>
        <BaseAttribName><![CDATA[Заголовок]]></BaseAttribName><BaseAttribAlias><![CDATA[News_Title]]></BaseAttribAlias>
        <AllowNull>0</AllowNull><DefaultAttribValue><![CDATA[ Без названия ]]></DefaultAttribValue>
        <DataType>udt_varchar</DataType></BaseAttrib>
      <BaseAttrib><IdBaseAttrib>108</IdBaseAttrib><IdBaseAttribType>13</IdBaseAttribType>
        <BaseAttribName><![CDATA[Автор]]></BaseAttribName><BaseAttribAlias><![CDATA[News_Author]]></BaseAttribAlias>
        <AllowNull>1</AllowNull><DataType>udt_varchar</DataType><BaseAttribProps/></BaseAttrib>
    </BaseAttribs>
    <DerivedAttribs>
      <DerivedAttrib><IdDerivedAttrib>201</IdDerivedAttrib><IdBaseTypeDerived>13</IdBaseTypeDerived>
        <IdRelationType>2</IdRelationType><DerivedAttribName><![CDATA[Рубрика]]></DerivedAttribName>
        <DerivedAttribAlias><![CDATA[News_Rubric]]></DerivedAttribAlias><DerivedAttribDescript><![CDATA[]]></DerivedAttribDescript>
        <IdBaseMethod>31</IdBaseMethod><BaseTypeDerivedAlias><![CDATA[Rubric]]></BaseTypeDerivedAlias>
        <DerivedAttribProps><DerivedAttribProp><IdProperty>903</IdProperty><PropertyAlias><![CDATA[Browse]]></PropertyAlias>
          <PropertyValue><![CDATA[1]]></PropertyValue></DerivedAttribProp></DerivedAttribProps></DerivedAttrib>
      <DerivedAttrib><IdDerivedAttrib>202</IdDerivedAttrib><IdBaseTypeDerived>14</IdBaseTypeDerived>
        <IdRelationType>1</IdRelationType><DerivedAttribName><![CDATA[Автор]]></DerivedAttribName>
        <DerivedAttribAlias><![CDATA[News_Person]]></DerivedAttribAlias><IdBaseMethod></IdBaseMethod>
        <BaseTypeDerivedAlias><![CDATA[Person]]></BaseTypeDerivedAlias></DerivedAttrib>
    </DerivedAttribs>
    <BaseMethods>
      <BaseMethod><IdBaseMethod>31</IdBaseMethod><BaseMethodName><![CDATA[Все рубрики]]></BaseMethodName>
        <BaseMethodAlias><![CDATA[AllRubrics]]></BaseMethodAlias><BaseMethodDescript><![CDATA[]]></BaseMethodDescript>
        <ParsedValue><![CDATA[SELECT IdInstance FROM vw_MD_Instances
WHERE IdBaseType = 13 AND x < 5]]></ParsedValue><IsParamSet>0</IsParamSet></BaseMethod>
      <BaseMethod><IdBaseMethod>32</IdBaseMethod><BaseMethodName><![CDATA[Параметры]]></BaseMethodName>
        <BaseMethodAlias><![CDATA[Params]]></BaseMethodAlias><BaseMethodDescript><![CDATA[с параметрами]]></BaseMethodDescript>
        <ParsedValue><![CDATA[SELECT 1]]></ParsedValue><IsParamSet>1</IsParamSet>
        <BaseMethodParams><IdBaseMethodParam><![CDATA[31]]></IdBaseMethodParam><IdBaseMethodParam>33</IdBaseMethodParam></BaseMethodParams>
      </BaseMethod>
    </BaseMethods>
  </BaseType>
</BaseTypes>)";

// Parses text into a fresh document and returns it by value. A parse failure surfaces as
// qv::Exception, which the malformed-input test relies on.
BaseTypeDocument loaded(const QString &text)
{
    BaseTypeDocument doc;
    doc.LoadXML(text);
    return doc;
}

// Collects pointers to the owned objects in list order, the form the Write methods take. The list
// keeps ownership, so the pointers are valid only while the info lives.
template<typename T>
QList<const T *> itemsOf(const TOwnedStringList<T> &list)
{
    QList<const T *> items;
    for (int i = 0; i < list.Count(); ++i)
        items.append(list.Objects(i));
    return items;
}

// What the base-type card writes on a save that changed everything.
void writeAll(BaseTypeDocument &doc, const TBaseTypeInfo &info)
{
    // On a BaseType element that lacks them, the written elements are appended in call order:
    // WriteIdentity adds Action after any existing children, then WriteGeneral adds the group,
    // name, alias and description. WritesTheLayoutOfNewItems pins this order.
    doc.WriteIdentity(info.IdBaseType);
    doc.WriteGeneral(info.IdBaseTypeGroup, info.BaseTypeName, info.BaseTypeAlias, info.BaseTypeDescript);
    doc.WriteBaseAttribs(itemsOf(info.BaseAttribs));
    doc.WriteDerivedAttribs(itemsOf(info.DerivedAttribs));
    doc.WriteMethods(itemsOf(info.BaseMethods));
}

// The serialiser's part of a store and serialise: items get back the type word of their attribute type
// and the alias of their related type, which the client does not write.
QString serialised(const QString &written)
{
    // Keyed by the IdBaseAttribType text, this gives back the DataType words kStored holds for
    // those ids. For example, 7 maps to udt_19_2dec, so the round trip reads the same kind as the
    // original.
    const QHash<QString, QString> typeWords{{QStringLiteral("7"), QStringLiteral("udt_19_2dec")},
                                            {QStringLiteral("8"), QStringLiteral("datetime")},
                                            {QStringLiteral("9"), QStringLiteral("udt_flag")},
                                            {QStringLiteral("10"), QStringLiteral("image")},
                                            {QStringLiteral("11"), QStringLiteral("integer")},
                                            {QStringLiteral("12"), QStringLiteral("text")},
                                            {QStringLiteral("13"), QStringLiteral("udt_varchar")}};
    // Keyed by IdBaseTypeDerived: 13 maps to Rubric and 14 to Person, as in kStored.
    const QHash<QString, QString> typeAliases{{QStringLiteral("13"), QStringLiteral("Rubric")},
                                              {QStringLiteral("14"), QStringLiteral("Person")}};
    // Reparses the written text so the missing children can be set on the XML tree.
    BaseTypeDocument doc = loaded(written);
    const QDomElement baseType = doc.BaseTypeElement();
    // "//BaseAttrib" selects every BaseAttrib under the element. An id missing from the table
    // gives an empty QString through value().
    for (const QDomNode &item : qv::xml::selectNodes(baseType, QStringLiteral("//BaseAttrib")))
        SetChildElementValue(item, QStringLiteral("DataType"),
                             typeWords.value(ReadNodeText(qv::xml::selectSingleNode(item, QStringLiteral("IdBaseAttribType")))),
                             true, false);
    for (const QDomNode &item : qv::xml::selectNodes(baseType, QStringLiteral("//DerivedAttrib")))
        SetChildElementValue(item, QStringLiteral("BaseTypeDerivedAlias"),
                             typeAliases.value(ReadNodeText(qv::xml::selectSingleNode(item, QStringLiteral("IdBaseTypeDerived")))),
                             false, false);
    // Returns the text with those two fields restored, ready to be read as if it came from the
    // store.
    return doc.XML();
}

// Compares properties by position, so the order of properties matters. The ASSERT on size returns
// from this helper only, and the caller goes on checking.
void expectSameProps(const TAttribPropertyList &a, const TAttribPropertyList &b)
{
    ASSERT_EQ(a.size(), b.size());
    for (size_t i = 0; i < a.size(); ++i) {
        EXPECT_EQ(a[i]->PropertyAlias, b[i]->PropertyAlias);
        EXPECT_EQ(a[i]->PropertyValue, b[i]->PropertyValue);
        EXPECT_EQ(a[i]->IdProperty, b[i]->IdProperty);
    }
}

// Compares every field the reader fills, plus the list keys from Strings(i). The metaType check
// makes a default of 2.5 as a double differ from "2.5" as a string, even when the values compare
// equal.
void expectSameInfo(const TBaseTypeInfo &a, const TBaseTypeInfo &b)
{
    EXPECT_EQ(a.IdBaseType, b.IdBaseType);
    EXPECT_EQ(a.IdBaseTypeGroup, b.IdBaseTypeGroup);
    EXPECT_EQ(a.BaseTypeName, b.BaseTypeName);
    EXPECT_EQ(a.BaseTypeAlias, b.BaseTypeAlias);
    EXPECT_EQ(a.BaseTypeDescript, b.BaseTypeDescript);
    ASSERT_EQ(a.BaseAttribs.Count(), b.BaseAttribs.Count());
    for (int i = 0; i < a.BaseAttribs.Count(); ++i) {
        const TBaseAttrib &x = *a.GetBaseAttrib(i), &y = *b.GetBaseAttrib(i);
        // Names the failing attribute by alias in the gtest output.
        SCOPED_TRACE(qPrintable(x.Alias));
        EXPECT_EQ(a.BaseAttribs.Strings(i), b.BaseAttribs.Strings(i));
        EXPECT_EQ(x.Id, y.Id);
        EXPECT_EQ(x.IdBaseAttribType, y.IdBaseAttribType);
        EXPECT_EQ(x.Name, y.Name);
        EXPECT_EQ(x.Alias, y.Alias);
        EXPECT_EQ(x.Descript, y.Descript);
        EXPECT_EQ(x.AllowNull, y.AllowNull);
        EXPECT_EQ(x.DataType, y.DataType);
        EXPECT_EQ(x.DefaultValue, y.DefaultValue);
        EXPECT_EQ(x.DefaultValue.metaType(), y.DefaultValue.metaType());
        expectSameProps(x.Props, y.Props);
    }
    ASSERT_EQ(a.DerivedAttribs.Count(), b.DerivedAttribs.Count());
    for (int i = 0; i < a.DerivedAttribs.Count(); ++i) {
        const TDerivedAttrib &x = *a.GetDerivedAttrib(i), &y = *b.GetDerivedAttrib(i);
        EXPECT_EQ(x.Id, y.Id);
        EXPECT_EQ(x.IdRelationType, y.IdRelationType);
        EXPECT_EQ(x.IdBaseTypeDerived, y.IdBaseTypeDerived);
        EXPECT_EQ(x.IdBaseMethod, y.IdBaseMethod);
        EXPECT_EQ(x.Name, y.Name);
        EXPECT_EQ(x.Alias, y.Alias);
        EXPECT_EQ(x.Descript, y.Descript);
        EXPECT_EQ(x.BaseTypeDerivedAlias, y.BaseTypeDerivedAlias);
        EXPECT_EQ(x.IdBaseTypeRoot, y.IdBaseTypeRoot);
        expectSameProps(x.Props, y.Props);
    }
    ASSERT_EQ(a.BaseMethods.Count(), b.BaseMethods.Count());
    for (int i = 0; i < a.BaseMethods.Count(); ++i) {
        const TBaseMethod &x = *a.BaseMethods.Objects(i), &y = *b.BaseMethods.Objects(i);
        EXPECT_EQ(a.BaseMethods.Strings(i), b.BaseMethods.Strings(i));
        EXPECT_EQ(x.IdBaseMethod, y.IdBaseMethod);
        EXPECT_EQ(x.Name, y.Name);
        EXPECT_EQ(x.Alias, y.Alias);
        EXPECT_EQ(x.Descript, y.Descript);
        EXPECT_EQ(x.ParsedValue, y.ParsedValue);
        EXPECT_EQ(x.IsParamSet, y.IsParamSet);
        EXPECT_EQ(x.Params, y.Params);
    }
}

} // namespace

TEST(BaseTypeDocument, ReadsEveryPartOfAStoredType)
{
    // The temporary document is gone after this line; the info returned by CreateBaseTypeInfo
    // outlives it.
    const auto info = loaded(QString::fromUtf8(kStored)).CreateBaseTypeInfo();
    EXPECT_EQ(info->IdBaseType, 12);
    EXPECT_EQ(info->IdBaseTypeGroup, 3);
    EXPECT_EQ(info->BaseTypeName, QStringLiteral("Новость"));
    // Spaces and the newline inside the CDATA section are kept exactly, not trimmed.
    EXPECT_EQ(info->BaseTypeDescript, QStringLiteral(" Новости сайта\nв две строки "));

    struct Expected {
        const char *alias;
        TBaseType kind;
        QVariant value;
        bool allowNull;
    };
    // Each DataType word fixes the kind and the type of the default. udt_19_2dec reads 2.5 as a
    // double, datetime keeps milliseconds (089 gives 89 ms), and udt_flag turns 1 into true. image
    // gives a QByteArray, while integer keeps "42" as a string. The text default is read with its
    // entities resolved, and an attribute without DefaultAttribValue gets a null variant.
    const Expected expected[] = {
        {"News_Price", btFloat, 2.5, true},
        {"News_Date", btDate, QDateTime(QDate(2021, 3, 4), QTime(5, 6, 7, 89)), false},
        {"News_Flag", btBool, true, true},
        {"News_Picture", btBlob, QByteArray("\x00\x01\x02\xFF", 4), true},
        {"News_Count", btInt, QStringLiteral("42"), false},
        {"News_Body", btText, QStringLiteral("a]]>b <c> & 日本"), true},
        {"News_Title", btString, QStringLiteral(" Без названия "), false},
        {"News_Author", btString, qv::nullVariant(), true},
    };
    ASSERT_EQ(info->GetBaseAttribCount(), int(std::size(expected)));
    for (int i = 0; i < info->GetBaseAttribCount(); ++i) {
        const TBaseAttrib *a = info->GetBaseAttrib(i);
        SCOPED_TRACE(expected[i].alias);
        // The list key of each base attribute is its alias.
        EXPECT_EQ(info->BaseAttribs.Strings(i), QString::fromLatin1(expected[i].alias));
        EXPECT_EQ(a->Alias, QString::fromLatin1(expected[i].alias));
        EXPECT_EQ(a->DataType, expected[i].kind);
        EXPECT_EQ(a->DefaultValue, expected[i].value);
        EXPECT_EQ(a->AllowNull, expected[i].allowNull);
        // These flags stay false even though News_Picture has a graphic property set to True and
        // News_Body an RVF style property. Reading does not derive them from properties.
        EXPECT_FALSE(a->IsGraphic);
        EXPECT_FALSE(a->IsRVF);
    }
    // Only the first property of Price is checked in depth; the round-trip test covers the others.
    EXPECT_EQ(info->GetBaseAttrib(0)->Props.size(), 1u);
    EXPECT_EQ(info->GetBaseAttrib(0)->Props[0]->PropertyValue, QStringLiteral("0.00"));
    EXPECT_EQ(info->GetBaseAttrib(0)->Props[0]->IdProperty, 900);

    ASSERT_EQ(info->GetDerivedAttribCount(), 2);
    // The first derived attribute keeps its default method 31. The second has an empty
    // IdBaseMethod, which reads as 0.
    EXPECT_EQ(info->GetDerivedAttrib(0)->IdBaseMethod, 31);
    EXPECT_EQ(info->GetDerivedAttrib(0)->BaseTypeDerivedAlias, QStringLiteral("Rubric"));
    EXPECT_EQ(info->GetDerivedAttrib(1)->IdBaseMethod, 0);
    for (int i = 0; i < 2; ++i) {
        // Neither field comes from the XML, so both keep their defaults.
        EXPECT_EQ(info->GetDerivedAttrib(i)->IdBaseTypeRoot, -1);
        EXPECT_FALSE(info->GetDerivedAttrib(i)->RelationPower);
    }
    ASSERT_EQ(info->BaseMethods.Count(), 2);
    EXPECT_EQ(info->BaseMethods.Strings(1), QStringLiteral("Params"));
    EXPECT_TRUE(info->BaseMethods.Objects(1)->IsParamSet);
    // Parameters come from the IdBaseMethodParam children in order, whether written as CDATA or as
    // plain text.
    EXPECT_EQ(info->BaseMethods.Objects(1)->Params, (QStringList{QStringLiteral("31"), QStringLiteral("33")}));
}

TEST(BaseTypeDocument, WriteReadWriteGivesTheSameText)
{
    BaseTypeDocument doc = loaded(QString::fromUtf8(kStored));
    const auto first = doc.CreateBaseTypeInfo();
    // Rewrites every part of the loaded document from its own info, as a full save would.
    writeAll(doc, *first);
    const QString written = doc.XML();

    // Stored and serialised again, read, written back: the same text and the same description.
    BaseTypeDocument again = loaded(serialised(written));
    const auto second = again.CreateBaseTypeInfo();
    // Reading the stored-again text must give the same description the first read gave.
    expectSameInfo(*first, *second);
    writeAll(again, *second);
    // Writing the second info into the reread document must give exactly the first written text,
    // so a second save changes nothing.
    EXPECT_EQ(again.XML(), written);

    // The serialiser's own element stays where it was; the missing Action is appended.
    const QDomElement baseType = again.BaseTypeElement();
    // Created is not written by the client, so it must come through both writes unchanged.
    EXPECT_EQ(ReadNodeText(qv::xml::selectSingleNode(baseType, QStringLiteral("Created"))), QStringLiteral("2020-01-01"));
    // kStored has no Action, so WriteIdentity appends it after every existing child, including
    // Created.
    EXPECT_EQ(baseType.lastChildElement().tagName(), QStringLiteral("Action"));

    // The same through bytes in Windows-1251.
    BaseTypeDocument fromBytes;
    // Goes through the byte form, which declares Windows-1251, and must still give the same text
    // and the same info.
    fromBytes.Load(again.Bytes());
    EXPECT_EQ(fromBytes.XML(), written);
    expectSameInfo(*again.CreateBaseTypeInfo(), *fromBytes.CreateBaseTypeInfo());
}

TEST(BaseTypeDocument, WritesTheLayoutOfNewItems)
{
    // Keep stands for an element the client does not know. The expected text shows it left in
    // place, with the new elements appended after it.
    BaseTypeDocument doc = loaded(QStringLiteral("<Root><BaseType><IdBaseType>0</IdBaseType><Keep>x</Keep></BaseType></Root>"));
    // The empty-string default of this attribute writes no DefaultAttribValue element at all,
    // unlike the flag below.
    TBaseAttrib attrib(0, 7, QStringLiteral("Имя"), QString(), false, QStringLiteral("T_Name"), QStringLiteral(""));
    attrib.DataType = btString;
    // The value "]]>" cannot sit inside a CDATA section, so it is written as escaped text
    // (]]&gt;), while other strings are wrapped in CDATA.
    attrib.Props.push_back(std::make_unique<TAttribProperty>(QStringLiteral("P"), QStringLiteral("]]>"), 0));
    // Id 5 makes this an existing item, so its action is written as 1, against 0 for the id-0
    // attribute. Its false default is written as 0.
    TBaseAttrib flag(5, 9, QStringLiteral("F"), QStringLiteral("d"), true, QStringLiteral("T_Flag"), false);
    flag.DataType = btBool;
    // Method id 0 is written as an empty IdBaseMethod element. An empty property list still gets
    // an empty DerivedAttribProps element.
    TDerivedAttrib link(0, 2, 13, 0, QStringLiteral("L"), QString(), QStringLiteral("T_Link"), QString(), -1);
    TBaseMethod method(0, QStringLiteral("M"), QString(), QStringLiteral("SELECT 1"), QStringLiteral("T_M"), false);
    // An empty ParsedValue is still written as an empty CDATA section, and IsParamSet true adds
    // BaseMethodParams with each parameter in CDATA.
    TBaseMethod withParams(4, QStringLiteral("N"), QString(), QString(), QStringLiteral("T_N"), true);
    withParams.Params = QStringList{QStringLiteral("5"), QStringLiteral("6")};

    // Identity 0 writes Action 0, the same rule the items follow for id 0.
    doc.WriteIdentity(0);
    doc.WriteGeneral(3, QStringLiteral("Тип"), QStringLiteral("T"), QString());
    doc.WriteBaseAttribs({&attrib, &flag});
    doc.WriteDerivedAttribs({&link});
    doc.WriteMethods({&method, &withParams});
    // DataType and BaseTypeDerivedAlias are absent from the expected text because the writer does
    // not produce them.
    EXPECT_EQ(doc.XML(),
              QStringLiteral(
                  "<Root><BaseType><IdBaseType>0</IdBaseType><Keep>x</Keep><Action>0</Action>"
                  "<IdBaseTypeGroup>3</IdBaseTypeGroup><BaseTypeName><![CDATA[Тип]]></BaseTypeName>"
                  "<BaseTypeAlias><![CDATA[T]]></BaseTypeAlias><BaseTypeDescript><![CDATA[]]></BaseTypeDescript>"
                  "<BaseAttribs>"
                  "<BaseAttrib><BaseAttribAction>0</BaseAttribAction><IdBaseAttrib>0</IdBaseAttrib>"
                  "<IdBaseAttribType>7</IdBaseAttribType><BaseAttribName><![CDATA[Имя]]></BaseAttribName>"
                  "<BaseAttribAlias><![CDATA[T_Name]]></BaseAttribAlias><BaseAttribDescript><![CDATA[]]></BaseAttribDescript>"
                  "<AllowNull>0</AllowNull><BaseAttribProps><BaseAttribProp><BaseAttribPropAction>0</BaseAttribPropAction>"
                  "<IdProperty>0</IdProperty><PropertyAlias><![CDATA[P]]></PropertyAlias>"
                  "<PropertyValue>]]&gt;</PropertyValue></BaseAttribProp></BaseAttribProps></BaseAttrib>"
                  "<BaseAttrib><BaseAttribAction>1</BaseAttribAction><IdBaseAttrib>5</IdBaseAttrib>"
                  "<IdBaseAttribType>9</IdBaseAttribType><BaseAttribName><![CDATA[F]]></BaseAttribName>"
                  "<BaseAttribAlias><![CDATA[T_Flag]]></BaseAttribAlias><BaseAttribDescript><![CDATA[d]]></BaseAttribDescript>"
                  "<AllowNull>1</AllowNull><DefaultAttribValue>0</DefaultAttribValue><BaseAttribProps/></BaseAttrib>"
                  "</BaseAttribs>"
                  "<DerivedAttribs><DerivedAttrib><DerivedAttribAction>0</DerivedAttribAction>"
                  "<IdDerivedAttrib>0</IdDerivedAttrib><IdBaseTypeDerived>13</IdBaseTypeDerived>"
                  "<IdRelationType>2</IdRelationType><DerivedAttribName><![CDATA[L]]></DerivedAttribName>"
                  "<DerivedAttribAlias><![CDATA[T_Link]]></DerivedAttribAlias>"
                  "<DerivedAttribDescript><![CDATA[]]></DerivedAttribDescript><IdBaseMethod/><DerivedAttribProps/>"
                  "</DerivedAttrib></DerivedAttribs>"
                  "<BaseMethods><BaseMethod><BaseMethodAction>0</BaseMethodAction><IdBaseMethod>0</IdBaseMethod>"
                  "<BaseMethodName><![CDATA[M]]></BaseMethodName><BaseMethodAlias><![CDATA[T_M]]></BaseMethodAlias>"
                  "<BaseMethodDescript><![CDATA[]]></BaseMethodDescript><ParsedValue><![CDATA[SELECT 1]]></ParsedValue>"
                  "<IsParamSet>0</IsParamSet></BaseMethod>"
                  "<BaseMethod><BaseMethodAction>1</BaseMethodAction><IdBaseMethod>4</IdBaseMethod>"
                  "<BaseMethodName><![CDATA[N]]></BaseMethodName><BaseMethodAlias><![CDATA[T_N]]></BaseMethodAlias>"
                  "<BaseMethodDescript><![CDATA[]]></BaseMethodDescript><ParsedValue><![CDATA[]]></ParsedValue>"
                  "<IsParamSet>1</IsParamSet><BaseMethodParams><IdBaseMethodParam><![CDATA[5]]></IdBaseMethodParam>"
                  "<IdBaseMethodParam><![CDATA[6]]></IdBaseMethodParam></BaseMethodParams></BaseMethod></BaseMethods>"
                  "</BaseType></Root>"));

    // A rewrite replaces the list whole.
    doc.WriteBaseAttribs({&flag});
    // Rewriting the list replaces the whole BaseAttribs element. The old two items do not remain,
    // and no second container is added.
    EXPECT_EQ(qv::xml::selectNodes(doc.BaseTypeElement(), QStringLiteral("//BaseAttrib")).size(), 1);
    EXPECT_EQ(qv::xml::selectNodes(doc.BaseTypeElement(), QStringLiteral("BaseAttribs")).size(), 1);
}

TEST(BaseTypeDocument, ReaderEdgeCases)
{
    // Item tag names here are arbitrary (A, D, M), so the reader takes every child element of a
    // list as an item and skips the comment node. Values are picked to probe parsing.
    const auto info = loaded(QStringLiteral(
        "<R><BaseType><BaseAttribs>"
        "<A><BaseAttribAlias>Title</BaseAttribAlias><AllowNull>2</AllowNull><DefaultAttribValue>2.5</DefaultAttribValue></A>"
        "<!-- a comment is no item -->"
        "<A><BaseAttribAlias>TITLE</BaseAttribAlias><AllowNull>-1</AllowNull><DataType>nvarchar</DataType></A>"
        "<A><BaseAttribAlias>Flag</BaseAttribAlias><DataType>UDT_FLAG</DataType><DefaultAttribValue>0</DefaultAttribValue></A>"
        "<A><BaseAttribAlias>Flag2</BaseAttribAlias><DataType>udt_flag</DataType><DefaultAttribValue/></A>"
        "<A><IdBaseAttrib>x</IdBaseAttrib><BaseAttribProps><P><PropertyAlias>a</PropertyAlias></P><Q/></BaseAttribProps></A>"
        "</BaseAttribs><DerivedAttribs><D><IdBaseMethod></IdBaseMethod></D></DerivedAttribs>"
        "<BaseMethods><M><IsParamSet>true</IsParamSet><BaseMethodParams><P>5</P><P>0</P><P>x</P><P>-3</P></BaseMethodParams></M>"
        "</BaseMethods></BaseType></R>")).CreateBaseTypeInfo();
    EXPECT_EQ(info->IdBaseType, 0);
    EXPECT_EQ(info->BaseTypeName, QString());
    ASSERT_EQ(info->GetBaseAttribCount(), 5);
    // AllowNull 2 reads as true, but -1 reads as false for the next attribute.
    EXPECT_TRUE(info->GetBaseAttrib(0)->AllowNull);
    // With no DataType the kind is btString, and the default "2.5" stays a string.
    EXPECT_EQ(info->GetBaseAttrib(0)->DataType, btString);
    EXPECT_EQ(info->GetBaseAttrib(0)->DefaultValue, QVariant(QStringLiteral("2.5")));
    EXPECT_FALSE(info->GetBaseAttrib(1)->AllowNull);
    EXPECT_EQ(info->GetBaseAttrib(1)->DataType, btString);
    // The DataType word matches without regard to case: UDT_FLAG gives btBool, and the default 0
    // becomes false.
    EXPECT_EQ(info->GetBaseAttrib(2)->DataType, btBool);
    EXPECT_EQ(info->GetBaseAttrib(2)->DefaultValue, QVariant(false));
    // An empty DefaultAttribValue element gives a null default, not false.
    EXPECT_TRUE(qv::isNull(info->GetBaseAttrib(3)->DefaultValue));
    // The non-numeric id "x" reads as 0, and every property child counts, even the empty Q with
    // IdProperty 0.
    EXPECT_EQ(info->GetBaseAttrib(4)->Id, 0);
    ASSERT_EQ(info->GetBaseAttrib(4)->Props.size(), 2u);
    EXPECT_EQ(info->GetBaseAttrib(4)->Props[0]->PropertyAlias, QStringLiteral("a"));
    EXPECT_EQ(info->GetBaseAttrib(4)->Props[1]->IdProperty, 0);

    // Lookup by alias ignores case and returns the first match. "TITLE" finds index 0 ("Title")
    // before the later exact "TITLE" at index 1.
    EXPECT_EQ(info->IndexOfBaseAttrib(QStringLiteral("TITLE")), 0);
    EXPECT_EQ(info->IndexOfBaseAttrib(QStringLiteral("flag2")), 3);
    EXPECT_EQ(info->IndexOfBaseAttrib(QStringLiteral("none")), -1);
    // The derived attribute has no alias, so its key is empty and an empty name finds it.
    EXPECT_EQ(info->IndexOfDerivedAttrib(QString()), 0);
    EXPECT_EQ(info->GetDerivedAttrib(0)->IdBaseMethod, 0);
    // IsParamSet "true" reads as false, and of the parameters 5, 0, x and -3 only 5 is kept.
    EXPECT_FALSE(info->BaseMethods.Objects(0)->IsParamSet);
    EXPECT_EQ(info->BaseMethods.Objects(0)->Params, QStringList{QStringLiteral("5")});

    // An out-of-range index throws qv::Exception whose message includes the index, here 5, and a
    // negative index throws too.
    try {
        info->GetBaseAttrib(5);
        FAIL() << "no exception";
    } catch (const qv::Exception &e) {
        EXPECT_EQ(e.message(), QStringLiteral("Индекс списка вышел за границы (5)"));
    }
    EXPECT_THROW(info->GetDerivedAttrib(-1), qv::Exception);

    // A decimal default that is no number fails the whole read.
    EXPECT_THROW(loaded(QStringLiteral("<R><BaseType><BaseAttribs><A><DataType>float</DataType>"
                                       "<DefaultAttribValue>2,5</DefaultAttribValue></A></BaseAttribs></BaseType></R>"))
                     .CreateBaseTypeInfo(),
                 qv::Exception);
}

TEST(BaseTypeDocument, MalformedInputLeavesTheDocumentAsItWas)
{
    // Each failed load below must leave this loaded document untouched, which the XML comparison
    // checks after every case.
    BaseTypeDocument doc = loaded(QString::fromUtf8(kStored));
    const QString before = doc.XML();
    struct Case {
        const char *name;
        QString text;
        QString message;
    };
    const Case cases[] = {
        {"tag mismatch", QStringLiteral("<R>\n<BaseType>\n  <IdBaseType>1</Id>\n</BaseType></R>"),
         QStringLiteral("(строка 3, символ 20)")},
        {"empty text", QString(), QStringLiteral("(строка ")},
        {"text after the root", QStringLiteral("<R><BaseType/></R>junk"), QStringLiteral("(строка 1, символ")},
        {"no BaseType", QStringLiteral("<R><Other/></R>"), QStringLiteral("Не найден элемент описания объекта (<BaseType>)")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        try {
            doc.LoadXML(c.text);
            ADD_FAILURE() << "no exception";
        } catch (const qv::Exception &e) {
            EXPECT_TRUE(e.message().contains(c.message)) << qPrintable(e.message());
        }
        EXPECT_EQ(doc.XML(), before);
    }
    // The byte path must also reject malformed XML, here with an encoding declared, and keep the
    // previous document.
    EXPECT_THROW(doc.Load(QByteArray("<?xml version=\"1.0\" encoding=\"Windows-1251\"?><R><BaseType>\xC0</R>")), qv::Exception);
    EXPECT_EQ(doc.XML(), before);

    // A document that was never loaded has no root, so a write throws instead of creating one.
    BaseTypeDocument empty;
    try {
        empty.WriteIdentity(1);
        FAIL() << "no exception";
    } catch (const qv::Exception &e) {
        EXPECT_EQ(e.message(), QStringLiteral("В описании объекта отсутствует корневой элемент"));
    }
}

TEST(BaseTypeDocument, BytesAreWindows1251WithReferencesForTheRest)
{
    BaseTypeDocument doc = loaded(QStringLiteral("<R><BaseType/></R>"));
    // The name mixes characters that Windows-1251 can encode with characters it cannot.
    doc.WriteGeneral(1, QStringLiteral("Ёлка 日本"), QStringLiteral("A"), QString());
    const QByteArray bytes = doc.Bytes();
    // Bytes starts with a declaration naming Windows-1251, followed by CRLF before the root.
    EXPECT_TRUE(bytes.startsWith("<?xml version=\"1.0\" encoding=\"Windows-1251\" ?>\r\n<R><BaseType>"));
    // Encodable characters become single bytes, and the rest become numeric character references;
    // this written form is plain text, not a CDATA section.
    EXPECT_TRUE(bytes.contains("<BaseTypeName>\xA8\xEB\xEA\xE0 &#26085;&#26412;</BaseTypeName>"));
    BaseTypeDocument back;
    back.Load(bytes);
    EXPECT_EQ(back.CreateBaseTypeInfo()->BaseTypeName, QStringLiteral("Ёлка 日本"));
    // Loading the bytes gives the same name. Only the CDATA wrapping is lost, which is why the
    // expected text replaces the CDATA section with plain text.
    EXPECT_EQ(back.XML(), doc.XML().replace(QStringLiteral("<![CDATA[Ёлка 日本]]>"), QStringLiteral("Ёлка 日本")));
}
