/*
 * Builds the shared fixture for the attribute dialog tests on top of MetadataTest. The suite setup
 * replaces the control-class registry with the test's three line-editor controls. Each SetUp
 * inserts, under the test prefix, a style base type with a body attribute flagged fIsStyleBody,
 * and two instances of which only the first gets a style text. It also adds a method that selects
 * that instance, and two related attributes of type A to the style type, only one of them with the
 * method. Only then are the read-only look-up queries opened and wrapped in data sources and the
 * data module's caches dropped; TearDown resets the neighbour hooks and the queries.
 */
#include "attribdialogstest.h"

#include "attribtestcontrols.h"

#include "platform/data/datasets/datasource.h"
#include "platform/data/datasets/query.h"
#include "qel_common/cardcontrols/attributecontrolregistry.h"
#include "shell/datamodule/neighbourservices.h"
#include "shell/datamodule/tdm.h"

namespace {

// Opens a read-only query with the given SQL on the given connection and hands ownership to the
// caller; the query is already open on return, so its rows are those present at the call, which is
// why SetUp calls it only after its inserts.
std::unique_ptr<qv::data::Query> cardList(qv::data::Connection &connection, const QString &sql)
{
    auto query = std::make_unique<qv::data::Query>();
    query->setConnection(&connection);
    query->setReadOnly(true);
    query->setSqlText(sql);
    query->open();
    return query;
}

// Registers T for each listed kind, using T's meta-object and a factory that builds a new T under
// the given owner component.
template <class T>
void registerTestControl(const QList<TBaseType> &codes)
{
    RegisterAttributeControl(T::staticMetaObject, [](qv::Component *owner) -> qv::Component * { return new T(owner); },
                             codes);
}

} // namespace

void AttribDialogsTest::SetUpTestSuite()
{
    // The base suite setup runs first; the registry changes below then hold for every test of the
    // suite.
    MetadataTest::SetUpTestSuite();
    // As the card library would: the first class of a kind is its default control.
    ClearControlClassRegistry();
    // Registered first, so it is the default of every listed kind, text and float included; the
    // plain-default test expects it whenever a type's ControlClass is unregistered or registered
    // for another kind.
    registerTestControl<attribtest::TTestStringEdit>({btString, btInt, btText, btFloat, btDate, btBool, btBlob});
    registerTestControl<attribtest::TZRMemoControl>({btText});
    // Bears the integer type's control name but is listed only under btFloat, so an integer type
    // that names it still falls back to TTestStringEdit.
    registerTestControl<attribtest::TZRNumControl>({btFloat});
}

void AttribDialogsTest::SetUp()
{
    // The base SetUp runs first, since prefix, typeA, otherGroup and adminConnection used below
    // come from it.
    MetadataTest::SetUp();
    // Name and alias carry the test prefix so rows of different tests do not collide; the new
    // IdBaseType from the RETURNING clause becomes styleType.
    styleType = id("insert into MD_BaseTypes (IdBaseTypeGroup, BaseTypeName, BaseTypeAlias, Ordinal) "
                   "values (:g, :name, :alias, 9) returning IdBaseType",
                   {otherGroup, QStringLiteral("Стиль ") + prefix, prefix + QStringLiteral("Style")});
    styleBodyAlias = prefix + QStringLiteral("Style.body");
    styleBody = id("insert into MD_BaseAttribs (IdBaseType, IdBaseAttribType, BaseAttribName, BaseAttribAlias, Ordinal) "
                   "values (:t, 6, 'Стиль', :alias, 1) returning IdBaseAttrib",
                   {styleType, styleBodyAlias});
    // Marks the body attribute as the one holding the style text; FindStyleInstance is expected to
    // fail with a message naming fIsStyleBody when it finds no such attribute.
    sql("insert into MD_BaseAttribProps (IdBaseAttrib, PropertyAlias, PropertyValue) values (:a, 'fIsStyleBody', 'True') "
        "returning IdProperty",
        {styleBody});
    const QString instance = QStringLiteral("insert into MD_Instances (IdBaseType, InstanceName) values (:t, :n) "
                                            "returning IdInstance");
    styleInstance = id(instance, {styleType, QStringLiteral("Основной ") + prefix});
    otherStyleInstance = id(instance, {styleType, QStringLiteral("Второй ") + prefix});
    // Only the first instance gets a style text; the rich-text test deletes this row to reach the
    // path where the style cannot be loaded.
    sql("insert into MD_DStoreText (IdInstance, IdBaseAttrib, AttribValue) values (:i, :a, :v) returning IdInstance",
        {styleInstance, styleBody, styleText});
    // The method's text selects the first instance as IdInstance, e.g. "SELECT 42 AS IdInstance"
    // when styleInstance is 42; the write-safety test later overwrites ParsedValue with other
    // texts.
    styleMethod = id("insert into MD_BaseMethods (IdBaseType, BaseMethodName, BaseMethodAlias, ParsedValue, Ordinal) "
                     "values (:t, 'Стиль', :alias, :text, 1) returning IdBaseMethod",
                     {styleType, prefix + QStringLiteral("Style.pick"),
                      QStringLiteral("SELECT %1 AS IdInstance").arg(styleInstance)});
    styleLinkAlias = prefix + QStringLiteral("A.style");
    styleLinkNoMethodAlias = prefix + QStringLiteral("A.style2");
    const QString link = QStringLiteral("insert into MD_DerivedAttribs (IdBaseType, IdBaseTypeDerived, IdRelationType, "
                                        "IdBaseMethod, DerivedAttribName, DerivedAttribAlias, Ordinal) "
                                        "values (:t, :d, 1, :m, :name, :alias, 5) returning IdDerivedAttrib");
    id(link, {typeA, styleType, styleMethod, QStringLiteral("Стиль"), styleLinkAlias});
    // The second link has a null method, which sends FindStyleInstance to the chooser hook
    // instead.
    id(link, {typeA, styleType, QVariant::fromValue(nullptr), QStringLiteral("Стиль 2"), styleLinkNoMethodAlias});
    // The card's lists, read after the style type was made.
    attribTypes = cardList(*adminConnection, QStringLiteral("SELECT IdBaseAttribType, BaseAttribTypeName, DataType, "
                                                            "ControlClass FROM vw_APP_BaseAttribTypes ORDER BY IdBaseAttribType"));
    baseTypes = cardList(*adminConnection, QStringLiteral("SELECT IdBaseType, BaseTypeName FROM vw_MD_BaseTypes "
                                                          "ORDER BY BaseTypeName"));
    relationTypes = cardList(*adminConnection, QStringLiteral("SELECT IdRelationType, RelationTypeName, RelationPower "
                                                              "FROM vw_APP_RelationTypes ORDER BY IdRelationType"));
    // The dialogs receive these sources rather than the queries: attribTypesSource through
    // SetAttribTypes, the other two through SetLists.
    attribTypesSource = new qv::data::DataSource(attribTypes.get(), attribTypes.get());
    baseTypesSource = new qv::data::DataSource(baseTypes.get(), baseTypes.get());
    relationTypesSource = new qv::data::DataSource(relationTypes.get(), relationTypes.get());

    // The data module's look-ups learn the attributes made above.
    dm->DropCaches();
}

void AttribDialogsTest::TearDown()
{
    // Resets every neighbour hook to its default, so lambdas that capture a finished test's locals
    // by reference cannot be reached by the next test.
    NeighbourServices() = TNeighbourServices{};
    attribTypes.reset();
    baseTypes.reset();
    relationTypes.reset();
    MetadataTest::TearDown();
}

// Numbers rows from 1 in the given order, e.g. two rows get ids 1 and 2; the property tests rely
// on these ids to tell kept rows from new ones.
TAttribPropertyList AttribDialogsTest::properties(const QList<std::pair<QString, QString>> &rows)
{
    TAttribPropertyList list;
    int id = 0;
    for (const auto &[alias, value] : rows)
        list.push_back(std::make_unique<TAttribProperty>(alias, value, ++id));
    return list;
}

// Drops the ids and keeps the order, so two lists can be compared row by row.
QList<std::pair<QString, QString>> AttribDialogsTest::rowsOf(const TAttribPropertyList &props)
{
    QList<std::pair<QString, QString>> rows;
    for (const auto &p : props)
        rows.append({p->PropertyAlias, p->PropertyValue});
    return rows;
}
