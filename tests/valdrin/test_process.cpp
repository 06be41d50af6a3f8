/*
 * Drives the controller's Process and Serialize with hand-built base-type XML, then checks the
 * database rows and the serialized document that come back. The free functions build the XML
 * items: each writes an action element worked out from the id (0 for a new item, 1 for a stored
 * one), then the item's fields as text or CDATA elements. attrib alone also takes an explicit
 * action, which the tests set to 2 to delete an item. baseType wraps the fields and the lists in
 * the BaseTypes/BaseType envelope. ProcessTest::process and serialize each make a fresh bound
 * object, so each call works from the stored rows and not from state left by an earlier call.
 * fullType gives one complete new type, which the tests store first and then compare, edit, move
 * or delete.
 */
#include "basetypexml.h"
#include "valdrintest.h"

using namespace qv::com;
using namespace basetypexml;

namespace {

// Builds one BaseAttrib item with its fields in a fixed order. props are property items that are
// already built. They go inside BaseAttribProps, which is written even when the list is empty.
QString attrib(int id, int type, const QString &name, const QString &alias, const QString &defaultValue,
               bool defaultAsText, const QStringList &props = {}, int action = -1)
{
    QStringList c;
    // An explicit action of 0 or more wins. Otherwise an id above 0 gives 1 and id 0 gives 0:
    // attrib(5, …) writes 1, attrib(5, …, {}, 2) writes 2. AllowNull follows the parity of the
    // type: type 1 writes 1, type 2 writes 0.
    c << text(QStringLiteral("BaseAttribAction"), QString::number(action >= 0 ? action
                                                                  : id > 0    ? 1
                                                                              : 0))
      << text(QStringLiteral("IdBaseAttrib"), QString::number(id))
      << text(QStringLiteral("IdBaseAttribType"), QString::number(type))
      << cdata(QStringLiteral("BaseAttribName"), name) << cdata(QStringLiteral("BaseAttribAlias"), alias)
      << cdata(QStringLiteral("BaseAttribDescript"), QStringLiteral("Описание ") + name)
      << text(QStringLiteral("AllowNull"), type % 2 ? QStringLiteral("1") : QStringLiteral("0"));
    // A null defaultValue leaves the element out altogether, while an empty one would still write
    // it. defaultAsText chooses a plain text element over a CDATA section, so both forms get
    // tested.
    if (!defaultValue.isNull())
        c << (defaultAsText ? text(QStringLiteral("DefaultAttribValue"), defaultValue)
                            : cdata(QStringLiteral("DefaultAttribValue"), defaultValue));
    c << element(QStringLiteral("BaseAttribProps"), props);
    return element(QStringLiteral("BaseAttrib"), c);
}

// Builds a property item whose element names come from item. For example, "BaseAttribProp" gives a
// BaseAttribPropAction element inside BaseAttribProp. The action is 1 for an id above 0 and 0
// otherwise.
QString prop(const QString &item, int id, const QString &alias, const QString &value)
{
    return element(item,
                   {text(item + QStringLiteral("Action"), id > 0 ? QStringLiteral("1") : QStringLiteral("0")),
                    text(QStringLiteral("IdProperty"), QString::number(id)),
                    cdata(QStringLiteral("PropertyAlias"), alias), cdata(QStringLiteral("PropertyValue"), value)});
}

// A related-attribute item. A method of 0 or less writes an empty IdBaseMethod element, and the
// description is always written empty.
QString derived(int id, int relatedType, int relation, const QString &name, const QString &alias, int method,
                const QStringList &props = {})
{
    return element(QStringLiteral("DerivedAttrib"),
                   {text(QStringLiteral("DerivedAttribAction"), id > 0 ? QStringLiteral("1") : QStringLiteral("0")),
                    text(QStringLiteral("IdDerivedAttrib"), QString::number(id)),
                    text(QStringLiteral("IdBaseTypeDerived"), QString::number(relatedType)),
                    text(QStringLiteral("IdRelationType"), QString::number(relation)),
                    cdata(QStringLiteral("DerivedAttribName"), name),
                    cdata(QStringLiteral("DerivedAttribAlias"), alias),
                    cdata(QStringLiteral("DerivedAttribDescript"), QString()),
                    text(QStringLiteral("IdBaseMethod"), method > 0 ? QString::number(method) : QString()),
                    element(QStringLiteral("DerivedAttribProps"), props)});
}

QString method(int id, const QString &name, const QString &alias, const QString &sql, bool paramSet,
               const QList<int> &params = {})
{
    QStringList c{text(QStringLiteral("BaseMethodAction"), id > 0 ? QStringLiteral("1") : QStringLiteral("0")),
                  text(QStringLiteral("IdBaseMethod"), QString::number(id)),
                  cdata(QStringLiteral("BaseMethodName"), name),
                  cdata(QStringLiteral("BaseMethodAlias"), alias),
                  cdata(QStringLiteral("BaseMethodDescript"), QStringLiteral("Метод ") + name),
                  cdata(QStringLiteral("ParsedValue"), sql),
                  text(QStringLiteral("IsParamSet"), paramSet ? QStringLiteral("1") : QStringLiteral("0"))};
    // The parameter list is written only when there are parameters, so a method sent without any
    // has no BaseMethodParams element.
    if (!params.isEmpty()) {
        QStringList p;
        for (int id : params)
            p << cdata(QStringLiteral("IdBaseMethodParam"), QString::number(id));
        c << element(QStringLiteral("BaseMethodParams"), p);
    }
    return element(QStringLiteral("BaseMethod"), c);
}

// The description is built from the name in quotes at build time, so a later rename that does not
// send the description leaves it with the old name.
QString baseType(int id, int group, const QString &name, const QString &alias, const QStringList &lists)
{
    QStringList c{text(QStringLiteral("Action"), id > 0 ? QStringLiteral("1") : QStringLiteral("0")),
                  text(QStringLiteral("IdBaseType"), QString::number(id)),
                  text(QStringLiteral("IdBaseTypeGroup"), QString::number(group)),
                  cdata(QStringLiteral("BaseTypeName"), name),
                  cdata(QStringLiteral("BaseTypeAlias"), alias),
                  cdata(QStringLiteral("BaseTypeDescript"), QStringLiteral("Тип \"") + name + QStringLiteral("\""))};
    c << lists;
    return element(QStringLiteral("BaseTypes"), {element(QStringLiteral("BaseType"), c)});
}

class ProcessTest : public ValdrinTest {
protected:
    // Stores the document through a fresh object and returns the id it reports.
    int process(const QString &xml)
    {
        // Each call uses a new bound object, so nothing is carried over between documents.
        ComPtr<IValdrin> v = createBound();
        // The id starts at -1, so a returned -1 shows that Process never wrote it.
        qint32 id = -1;
        const HRESULT hr = v->Process(declared(xml), &id);
        EXPECT_EQ(hr, S_OK) << lastError(v.get()).toStdString();
        return id;
    }
    QString serialize(int id)
    {
        ComPtr<IValdrin> v = createBound();
        QString xml;
        const HRESULT hr = v->Serialize(id, &xml);
        EXPECT_EQ(hr, S_OK) << lastError(v.get()).toStdString();
        return xml;
    }

    // A new type with an attribute of every value kind, two related attributes and two methods.
    QString fullType(const QString &alias)
    {
        const QString a = alias;
        // Type ids 1, 2, 3, 8, 5, 9, 7, in the order whose DataType values
        // ANewTypeComesBackAsItWasSent checks. The Price name holds quotes and angle brackets, and
        // the Caption property holds & and <c>, to test escaping. Body has a null default, so it
        // has no DefaultAttribValue element.
        const QStringList attribs{
            attrib(0, 1, QStringLiteral("Цена \"опт\" <розн>"), a + QStringLiteral("Price"), QStringLiteral("12.5"),
                   true, {prop(QStringLiteral("BaseAttribProp"), 0, QStringLiteral("Format"), QStringLiteral("0.00"))}),
            attrib(0, 2, QStringLiteral("Дата"), a + QStringLiteral("Date"), QStringLiteral("2024-03-01T10:20:30.000"),
                   false),
            attrib(0, 3, QStringLiteral("Флаг"), a + QStringLiteral("Flag"), QStringLiteral("1"), true),
            attrib(0, 8, QStringLiteral("Рисунок"), a + QStringLiteral("Picture"), QStringLiteral("AAEC/w=="), false,
                   {prop(QStringLiteral("BaseAttribProp"), 0, QStringLiteral("graphic"), QStringLiteral("True")),
                    prop(QStringLiteral("BaseAttribProp"), 0, QStringLiteral("Caption"), QStringLiteral("a & b <c>"))}),
            attrib(0, 5, QStringLiteral("Число"), a + QStringLiteral("Count"), QStringLiteral("42"), true),
            attrib(
                0, 9, QStringLiteral("Текст"), a + QStringLiteral("Body"), QString(), false,
                {prop(QStringLiteral("BaseAttribProp"), 0, QStringLiteral("RVF_STYLE_ALIAS"), QStringLiteral("Main"))}),
            attrib(0, 7, QStringLiteral("Строка"), a + QStringLiteral("Title"), QStringLiteral("Без названия"), false),
        };
        // Both links point to the fixture's related type, and ATypeInUseIsNotDeleted relies on
        // that to make the type in use. The first link has a default method and a property; the
        // second has neither.
        const QStringList links{
            derived(0, m_relatedType, 1, QStringLiteral("Рубрика"), a + QStringLiteral("Rubric"), m_relatedMethod,
                    {prop(QStringLiteral("DerivedAttribProp"), 0, QStringLiteral("Browse"), QStringLiteral("1"))}),
            derived(0, m_relatedType, 2, QStringLiteral("Рубрики"), a + QStringLiteral("Rubrics"), 0),
        };
        // Last has SQL with < and <> plus one parameter. Params has no parameter list and
        // IsParamSet 1.
        const QStringList methods{
            method(0, QStringLiteral("Последние"), a + QStringLiteral("Last"),
                   QStringLiteral("select IdInstance from MD_Instances where IdInstance < 10 and 1 <> 2"), false,
                   {m_relatedMethod}),
            method(0, QStringLiteral("Параметры"), a + QStringLiteral("Params"), QStringLiteral("select 1"), true),
        };
        return baseType(0, m_group, QStringLiteral("Новость"), alias,
                        {element(QStringLiteral("BaseAttribs"), attribs),
                         element(QStringLiteral("DerivedAttribs"), links),
                         element(QStringLiteral("BaseMethods"), methods)});
    }
};

} // namespace

TEST_F(ProcessTest, ANewTypeComesBackAsItWasSent)
{
    const QString alias = unique(QStringLiteral("News"));
    const QString sent = fullType(alias);
    const int id = process(sent);
    ASSERT_GT(id, 0);
    EXPECT_EQ(
        scalar(QStringLiteral("select IdBaseType from MD_BaseTypes where BaseTypeAlias = '%1'").arg(alias)).toInt(),
        id);

    const QString stored = serialize(id);
    // This confirms that the canonical form of the sent document shows the SQL with its < as plain
    // text, so the equality on the next line compares that text.
    ASSERT_TRUE(canonical(sent).contains(
        QStringLiteral("ParsedValue = [select IdInstance from MD_Instances where IdInstance < 10")));
    EXPECT_EQ(canonical(stored), canonical(sent));
    EXPECT_EQ(valueOf(stored, QStringLiteral("IdBaseType")), QString::number(id));
    // The server fills in one DataType for each attribute, in the order sent; these are the values
    // for type ids 1, 2, 3, 8, 5, 9, 7.
    EXPECT_EQ(valuesOf(stored, QStringLiteral("DataType")),
              (QStringList{QStringLiteral("udt_19_2dec"), QStringLiteral("datetime"), QStringLiteral("udt_flag"),
                           QStringLiteral("image"), QStringLiteral("int"), QStringLiteral("text"),
                           QStringLiteral("udt_varchar")}));
    const QString related =
        scalar(QStringLiteral("select BaseTypeAlias from MD_BaseTypes where IdBaseType = %1").arg(m_relatedType))
            .toString();
    // The server fills in the related alias from the related type. Both links point to the same
    // type, so the alias appears twice.
    EXPECT_EQ(valuesOf(stored, QStringLiteral("BaseTypeDerivedAlias")), (QStringList{related, related}));
    // Every item got an id of its own.
    for (const char *name : {"IdBaseAttrib", "IdDerivedAttrib", "IdProperty"}) {
        for (const QString &v : valuesOf(stored, QString::fromLatin1(name)))
            EXPECT_GT(v.toInt(), 0) << name;
    }
}

TEST_F(ProcessTest, TheNewTypeDocumentIsEmpty)
{
    // The empty document for id 0 is where the card starts when it creates a new type.
    EXPECT_EQ(serialize(0), QStringLiteral("<BaseTypes><BaseType/></BaseTypes>"));
}

TEST_F(ProcessTest, ItemsAreUpdatedAndDeletedByTheirActions)
{
    const QString alias = unique(QStringLiteral("Edit"));
    const int id = process(fullType(alias));
    ASSERT_GT(id, 0);
    // Finds the stored id of an item by its alias. The table and column names are put straight
    // into the SQL text.
    const auto idOf = [&](const QString &table, const QString &key, const QString &aliasColumn, const QString &a) {
        return scalar(QStringLiteral("select %1 from %2 where %3 = '%4'").arg(key, table, aliasColumn, a)).toInt();
    };
    const int price = idOf(QStringLiteral("MD_BaseAttribs"), QStringLiteral("IdBaseAttrib"),
                           QStringLiteral("BaseAttribAlias"), alias + QStringLiteral("Price"));
    // Price was stored with one property, Format, so this query gives that property's id.
    const int format =
        scalar(QStringLiteral("select IdProperty from MD_BaseAttribProps where IdBaseAttrib = %1").arg(price)).toInt();
    const int date = idOf(QStringLiteral("MD_BaseAttribs"), QStringLiteral("IdBaseAttrib"),
                          QStringLiteral("BaseAttribAlias"), alias + QStringLiteral("Date"));
    const int flag = idOf(QStringLiteral("MD_BaseAttribs"), QStringLiteral("IdBaseAttrib"),
                          QStringLiteral("BaseAttribAlias"), alias + QStringLiteral("Flag"));
    const int rubric = idOf(QStringLiteral("MD_DerivedAttribs"), QStringLiteral("IdDerivedAttrib"),
                            QStringLiteral("DerivedAttribAlias"), alias + QStringLiteral("Rubric"));
    const int last = idOf(QStringLiteral("MD_BaseMethods"), QStringLiteral("IdBaseMethod"),
                          QStringLiteral("BaseMethodAlias"), alias + QStringLiteral("Last"));
    const int params = idOf(QStringLiteral("MD_BaseMethods"), QStringLiteral("IdBaseMethod"),
                            QStringLiteral("BaseMethodAlias"), alias + QStringLiteral("Params"));

    // Base attributes: Price renamed with its property changed and one added, Date deleted by its action,
    // every other one left out of the list (deleted), one new. Related attributes: only Rubric stays, now
    // without default method. Methods: Last loses its parameter and takes Params instead.
    const QString priceItem = attrib(
        price, 1, QStringLiteral("Цена розничная"), alias + QStringLiteral("Price"), QStringLiteral("13.75"), true,
        {prop(QStringLiteral("BaseAttribProp"), format, QStringLiteral("Format"), QStringLiteral("0.000")),
         prop(QStringLiteral("BaseAttribProp"), 0, QStringLiteral("Unit"), QStringLiteral("руб."))});
    // Date keeps its real id but is sent with action 2, which the test expects to delete its row.
    const QString dateItem =
        attrib(date, 2, QStringLiteral("Дата"), alias + QStringLiteral("Date"), QString(), false, {}, 2);
    // Note is new, so its id 0 gives action 0.
    const QString noteItem =
        attrib(0, 6, QStringLiteral("Примечание"), alias + QStringLiteral("Note"), QString(), false);
    // Rubric is sent again with relation 3 and method 0, which clears its default method. Rubrics
    // is not sent. Last now lists the id of Params as its only parameter.
    const QStringList lists{
        element(QStringLiteral("DerivedAttribs"),
                {derived(rubric, m_relatedType, 3, QStringLiteral("Рубрика"), alias + QStringLiteral("Rubric"), 0)}),
        element(QStringLiteral("BaseMethods"),
                {method(last, QStringLiteral("Последние"), alias + QStringLiteral("Last"), QStringLiteral("select 2"),
                        false, {params}),
                 method(params, QStringLiteral("Параметры"), alias + QStringLiteral("Params"),
                        QStringLiteral("select 1"), true)}),
    };
    const QString name = QStringLiteral("Новость (изм.)");
    const QString edit =
        baseType(id, m_group, name, alias,
                 QStringList{element(QStringLiteral("BaseAttribs"), {priceItem, dateItem, noteItem})} + lists);
    EXPECT_EQ(process(edit), id);

    const QString stored = serialize(id);
    // The expected document is the edit without the Date item, because a deleted item does not
    // come back.
    const QString expected = baseType(
        id, m_group, name, alias, QStringList{element(QStringLiteral("BaseAttribs"), {priceItem, noteItem})} + lists);
    EXPECT_EQ(canonical(stored), canonical(expected));
    EXPECT_EQ(valuesOf(stored, QStringLiteral("BaseAttribAlias")),
              (QStringList{alias + QStringLiteral("Price"), alias + QStringLiteral("Note")}));
    // valueOf gives the first IdBaseAttrib, which belongs to Price. Price keeps its id, so it was
    // updated in place.
    EXPECT_EQ(valueOf(stored, QStringLiteral("IdBaseAttrib")), QString::number(price));
    // The test expects the first property id to still be Format's, updated in place, with Unit
    // added after it.
    EXPECT_EQ(valuesOf(stored, QStringLiteral("IdProperty")).first(), QString::number(format));
    EXPECT_EQ(
        scalar(QStringLiteral("select count(*) from MD_BaseAttribs where IdBaseAttrib in (%1, %2)").arg(date).arg(flag))
            .toInt(),
        0);
    EXPECT_EQ(valuesOf(stored, QStringLiteral("DerivedAttribAlias")), QStringList{alias + QStringLiteral("Rubric")});
    EXPECT_EQ(valueOf(stored, QStringLiteral("IdDerivedAttrib")), QString::number(rubric));
    EXPECT_EQ(valuesOf(stored, QStringLiteral("IdBaseMethodParam")), QStringList{QString::number(params)});
}

TEST_F(ProcessTest, AListLeftOutStaysAsItWas)
{
    const QString alias = unique(QStringLiteral("Keep"));
    const int id = process(fullType(alias));
    const QString before = serialize(id);
    // The rename sends only the action, the id and the name: no group, alias, description or
    // lists.
    const QString rename = element(
        QStringLiteral("BaseTypes"),
        {element(QStringLiteral("BaseType"), {text(QStringLiteral("Action"), QStringLiteral("1")),
                                              text(QStringLiteral("IdBaseType"), QString::number(id)),
                                              cdata(QStringLiteral("BaseTypeName"), QStringLiteral("Заметка"))})});
    EXPECT_EQ(process(rename), id);
    const QString after = serialize(id);
    EXPECT_EQ(valueOf(after, QStringLiteral("BaseTypeName")), QStringLiteral("Заметка"));
    // Putting the old name back must give exactly the earlier document, so nothing else changed.
    // The description still shows the old name because it was not sent.
    EXPECT_EQ(QString(after).replace(QStringLiteral("Заметка"), QStringLiteral("Новость")), before);
}

// The base-type list moves a type to another group with (id, -1, group) and deletes it with (id, 2, 0).
TEST_F(ProcessTest, TheActionDocumentMovesAndDeletesAType)
{
    const QString alias = unique(QStringLiteral("Move"));
    const int id = process(fullType(alias));
    // The document has no Action element at all, only the id and a group, and the test expects
    // this to move the type.
    const QString move = element(QStringLiteral("BaseTypes"),
                                 {element(QStringLiteral("BaseType"),
                                          {text(QStringLiteral("IdBaseType"), QString::number(id)),
                                           text(QStringLiteral("IdBaseTypeGroup"), QString::number(m_otherGroup))})});
    EXPECT_EQ(process(move), id);
    EXPECT_EQ(scalar(QStringLiteral("select IdBaseTypeGroup from MD_BaseTypes where IdBaseType = %1").arg(id)).toInt(),
              m_otherGroup);
    // Moving keeps the type's other data, such as its alias.
    EXPECT_EQ(valueOf(serialize(id), QStringLiteral("BaseTypeAlias")), alias);

    const QString remove =
        element(QStringLiteral("BaseTypes"),
                {element(QStringLiteral("BaseType"), {text(QStringLiteral("Action"), QStringLiteral("2")),
                                                      text(QStringLiteral("IdBaseType"), QString::number(id))})});
    EXPECT_EQ(process(remove), id);
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from MD_BaseTypes where IdBaseType = %1").arg(id)).toInt(), 0);
    // Deleting the type also removes its attribute rows.
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from MD_BaseAttribs where IdBaseType = %1").arg(id)).toInt(), 0);
}

TEST_F(ProcessTest, ATypeInUseIsNotDeleted)
{
    // The delete targets the fixture's related type, which fullType below links to twice.
    const QString remove = element(
        QStringLiteral("BaseTypes"),
        {element(QStringLiteral("BaseType"), {text(QStringLiteral("Action"), QStringLiteral("2")),
                                              text(QStringLiteral("IdBaseType"), QString::number(m_relatedType))})});
    const QString alias = unique(QStringLiteral("User"));
    process(fullType(alias)); // links to the related type
    ComPtr<IValdrin> v = createBound();
    // The id starts at 5, so the check below shows that Process sets it to 0 when it fails.
    qint32 id = 5;
    EXPECT_TRUE(failed(v->Process(declared(remove), &id)));
    EXPECT_EQ(id, 0);
    EXPECT_TRUE(lastError(v.get()).contains(QStringLiteral("нельзя удалить"))) << lastError(v.get()).toStdString();
    // The related type's row is still there after the refusal.
    EXPECT_EQ(
        scalar(QStringLiteral("select count(*) from MD_BaseTypes where IdBaseType = %1").arg(m_relatedType)).toInt(),
        1);
}

// A second Serialize on the same object gives the second type's document, not the first one again.
TEST_F(ProcessTest, EachSerializeGivesItsOwnType)
{
    const int first = process(fullType(unique(QStringLiteral("First"))));
    const int second = process(fullType(unique(QStringLiteral("Second"))));
    ComPtr<IValdrin> v = createBound();
    // Id 0 between the two visits, then first again after second, show that each call replaces the
    // previous document on the same object. For 0 the IdBaseType element is empty.
    for (int id : {first, second, 0, first}) {
        QString xml;
        ASSERT_EQ(v->Serialize(id, &xml), S_OK) << lastError(v.get()).toStdString();
        EXPECT_EQ(valueOf(xml, QStringLiteral("IdBaseType")), id ? QString::number(id) : QString()) << id;
    }
}
