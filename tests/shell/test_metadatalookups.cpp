// Metadata lookups, value texts and the XML services of the data module against the reference database.

#include "platform/core/variant.h"
#include "platform/xml/xmldocument.h"
#include "shell/errors/echeckerror.h"
#include "shell/datamodule/tmetadatalookups.h"
#include "shell/main/tprogram.h"
#include "qvtest.h"
#include "shelldbtest.h"

#include <QLocale>
#include <QRegularExpression>
#include <QSet>

#include <iterator>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

using namespace shelltest;
using ::testing::HasSubstr;

namespace {

// Types A and B with attributes of the same remainders ("s", "lnk") and one of A's own ("only"), an
// instance of A with a stored string value, and a related attribute of A with a browse root.
class LookupsTest : public ::testing::Test {
protected:
    // Each fixture connects, then builds a small metadata graph under a fresh alias prefix. Types
    // A and B both get an "s" attribute and a "lnk" related attribute, and A also gets "only".
    // Only A's link gets a browse root, and one instance of A holds a stored string. Because
    // lookups is a member initialised from connection, it is constructed before this body calls
    // connect.
    LookupsTest()
    {
        connect(connection);
        // The counter gives each fixture in one run a distinct prefix such as "Ml1" and then
        // "Ml2", so aliases like "Ml1A.s" created here cannot collide with those of an earlier
        // test.
        static int counter = 0;
        prefix = QStringLiteral("Ml%1").arg(++counter);
        typeA = newType(prefix + u'A');
        typeB = newType(prefix + u'B');
        const QString attrib = QStringLiteral("insert into MD_BaseAttribs (IdBaseType, IdBaseAttribType, BaseAttribName, "
                                              "BaseAttribAlias) values (:t, 7, :n, :a) returning IdBaseAttrib");
        // attrAs is kept because the stored value below and the property rows in later tests refer
        // to it. A.s and B.s share the remainder "s", which the mapping test depends on.
        attrAs = sql(attrib, {typeA, QStringLiteral("Строка"), prefix + QStringLiteral("A.s")}).toInt();
        // A.only has no counterpart on B, so mapping it to type B must give an empty alias.
        sql(attrib, {typeA, QStringLiteral("Своё"), prefix + QStringLiteral("A.only")});
        sql(attrib, {typeB, QStringLiteral("Строка"), prefix + QStringLiteral("B.s")});
        const QString link = QStringLiteral("insert into MD_DerivedAttribs (IdBaseType, IdBaseTypeDerived, IdRelationType, "
                                            "DerivedAttribName, DerivedAttribAlias) values (:t, :d, 1, 'Связь', :a) "
                                            "returning IdDerivedAttrib");
        // linkA is kept for the browse-root row. B.lnk gets no such row, so
        // GetDerivedAttribRootType answers 0 for it.
        linkA = sql(link, {typeA, typeB, prefix + QStringLiteral("A.lnk")}).toInt();
        sql(link, {typeB, typeA, prefix + QStringLiteral("B.lnk")});
        // A browse root hangs off an instance card of type A. This row ties linkA to root type B,
        // and both IdBaseTypeRoot and GetDerivedAttribRootType expect that value back.
        const int card = sql(QStringLiteral("insert into APP_InstanceCards (IdBaseType) values (:t) returning IdInstanceCard"),
                             {typeA})
                             .toInt();
        sql(QStringLiteral("insert into APP_BTforDABrowse (IdInstanceCard, IdDerivedAttrib, IdBaseTypeRoot) "
                           "values (:c, :d, :r)"),
            {card, linkA, typeB});
        instance = sql(QStringLiteral("insert into MD_Instances (IdBaseType, InstanceName) values (:t, 'Экземпляр') "
                                      "returning IdInstance"),
                       {typeA})
                       .toInt();
        // This is the only stored value in the fixture; GetAttributeValueText reads it back by the
        // alias of attrAs.
        sql(QStringLiteral("insert into MD_DStoreString (IdInstance, IdBaseAttrib, AttribValue) values (:i, :a, :v)"),
            {instance, attrAs, QStringLiteral("значение")});
    }

    // Each placeholder takes the next value in the list, so a repeated id is passed twice under
    // names such as :o and :o2.
    QVariant sql(const QString &text, const QVariantList &values = {}) { return sqlValue(connection, text, values); }
    int newType(const QString &alias)
    {
        // The name is "Тип " followed by the alias, which the first test checks through
        // GetBaseTypeName.
        return sql(QStringLiteral("insert into MD_BaseTypes (BaseTypeName, BaseTypeAlias) values (:n, :a) "
                                  "returning IdBaseType"),
                   {QStringLiteral("Тип ") + alias, alias})
            .toInt();
    }

    qv::data::Connection connection;
    QString prefix;
    // All ids stay zero until the constructor body has inserted the rows and read back their ids.
    int typeA = 0, typeB = 0, attrAs = 0, linkA = 0, instance = 0;
    TMetadataLookups lookups{connection};
};

} // namespace

// For missing ids and aliases, the lookups answer with an empty string or 0 rather than raising an
// error.
TEST_F(LookupsTest, TypesAndInstancesAreFoundAndMissingOnesGiveEmptyAnswers)
{
    EXPECT_EQ(lookups.GetBaseTypeName(typeA), QStringLiteral("Тип ") + prefix + u'A');
    EXPECT_EQ(lookups.GetBaseTypeName(-5), QString());
    EXPECT_EQ(lookups.GetBaseTypeIdByAlias(prefix + u'B'), typeB);
    EXPECT_EQ(lookups.GetBaseTypeIdByAlias(QStringLiteral("нет такого")), 0);
    EXPECT_EQ(lookups.GetInstanceBaseType(instance), typeA);
    EXPECT_EQ(lookups.GetInstanceBaseType(2000000000), 0);
    EXPECT_EQ(lookups.GetStatusName(3), QStringLiteral("Готов к публикации"));
    EXPECT_EQ(lookups.GetStatusName(99), QString());
    EXPECT_EQ(lookups.GetInstanceName(instance), QStringLiteral("Экземпляр"));

    // For a freshly inserted instance, GetModifyInfo reports version 1, the connecting user and
    // the status "Новый". It also returns the instance name through the separate out-parameter.
    TModifyInfo info;
    QString name;
    lookups.GetModifyInfo(instance, info, name);
    EXPECT_EQ(name, QStringLiteral("Экземпляр"));
    EXPECT_EQ(info.LastUser, qvtest::database().user);
    EXPECT_EQ(info.VersionNumber, 1);
    EXPECT_EQ(info.GeneratorStatusName, QStringLiteral("Новый"));
    EXPECT_TRUE(info.Created.isValid());
    // The same info and name objects are reused for a missing id, so every field must be reset
    // rather than left over from the previous call.
    lookups.GetModifyInfo(2000000000, info, name);
    EXPECT_EQ(name, QString());
    EXPECT_EQ(info.LastUser, QString());
    EXPECT_EQ(info.VersionNumber, 0);
    EXPECT_EQ(info.GeneratorStatusName, QString());
    EXPECT_FALSE(info.Created.isValid());
    EXPECT_FALSE(info.LastModified.isValid());
}

TEST_F(LookupsTest, TheDigitalSignIsAskedForOnlyForRealIds)
{
    EXPECT_FALSE(lookups.HasDigitalSign(instance));
    sql(QStringLiteral("update MD_Instances set DigitalSign = decode('0102', 'hex') where IdInstance = :i"), {instance});
    EXPECT_TRUE(lookups.HasDigitalSign(instance));
    EXPECT_FALSE(lookups.HasDigitalSign(2000000000));
    // StatementCounter records the statements sent on the connection while it is alive. Id 0 must
    // be answered without reaching the server at all.
    StatementCounter counter(connection);
    EXPECT_FALSE(lookups.HasDigitalSign(0));
    EXPECT_EQ(counter.count(), 0);
}

// Type A has only an opened icon, so that icon is returned. Type B has both, and its closed icon
// wins. A type with no view row gives -1.
TEST_F(LookupsTest, TheIconOfATypeIsItsClosedIconElseItsOpenedOne)
{
    // The icon rows carry null images because only their ids are compared.
    const int opened = sql(QStringLiteral("insert into APP_Icons (IconValue) values (null) returning IdIcon")).toInt();
    const int closed = sql(QStringLiteral("insert into APP_Icons (IconValue) values (null) returning IdIcon")).toInt();
    sql(QStringLiteral("insert into APP_BaseTypeView (IdBaseType, IdIconOpened, IdIconClosed) values (:a, :o, null), "
                       "(:b, :o2, :c)"),
        {typeA, opened, typeB, opened, closed});
    EXPECT_EQ(lookups.GetBaseTypeIcon(typeA), opened);
    EXPECT_EQ(lookups.GetBaseTypeIcon(typeB), closed);
    EXPECT_EQ(lookups.GetBaseTypeIcon(2000000000), -1);
}

// A "graphic" property of "True" sets IsGraphic, and the presence of an RVF_STYLE_ALIAS property
// sets IsRVF. A.only has neither property, so both flags stay false for it.
TEST_F(LookupsTest, AttributeObjectsAreMadeFromTheirRows)
{
    sql(QStringLiteral("insert into MD_BaseAttribProps (IdBaseAttrib, PropertyAlias, PropertyValue) "
                       "values (:a, 'graphic', 'True'), (:a2, 'RVF_STYLE_ALIAS', 'x')"),
        {attrAs, attrAs});
    // The alias is looked up in lowercase, yet the object keeps the alias as it was stored.
    const std::unique_ptr<TBaseAttrib> byAlias = lookups.GetBaseAttribByAlias((prefix + QStringLiteral("A.S")).toLower());
    ASSERT_NE(byAlias, nullptr);
    EXPECT_EQ(byAlias->Id, attrAs);
    // IdBaseAttribType is expected to hold the owning type's id, not the 7 inserted into the
    // IdBaseAttribType column.
    EXPECT_EQ(byAlias->IdBaseAttribType, typeA) << "the type's id";
    EXPECT_EQ(byAlias->Alias, prefix + QStringLiteral("A.s"));
    EXPECT_EQ(byAlias->Name, QStringLiteral("Строка"));
    // The fixture sets no nullability or default, so the object reports AllowNull and a null
    // DefaultValue.
    EXPECT_TRUE(byAlias->AllowNull);
    EXPECT_TRUE(byAlias->IsGraphic);
    EXPECT_TRUE(byAlias->IsRVF);
    EXPECT_TRUE(qv::isNull(byAlias->DefaultValue));
    const std::unique_ptr<TBaseAttrib> byId = lookups.GetBaseAttribById(attrAs);
    ASSERT_NE(byId, nullptr);
    EXPECT_EQ(byId->Alias, byAlias->Alias);
    const std::unique_ptr<TBaseAttrib> plain = lookups.GetBaseAttribByAlias(prefix + QStringLiteral("A.only"));
    ASSERT_NE(plain, nullptr);
    EXPECT_FALSE(plain->IsGraphic);
    EXPECT_FALSE(plain->IsRVF);
    EXPECT_EQ(lookups.GetBaseAttribByAlias(QStringLiteral("нет")), nullptr);
    EXPECT_EQ(lookups.GetBaseAttribById(2000000000), nullptr);

    // The prefix is unchanged while the rest is in another case, so related attributes are also
    // matched regardless of case.
    const std::unique_ptr<TDerivedAttrib> link = lookups.GetDerivedAttribByAlias((prefix + QStringLiteral("a.LNK")));
    ASSERT_NE(link, nullptr);
    EXPECT_EQ(link->Id, linkA);
    EXPECT_EQ(link->IdRelationType, 1);
    EXPECT_EQ(link->IdBaseTypeDerived, typeB);
    EXPECT_EQ(link->BaseTypeDerivedAlias, prefix + u'B');
    // IdBaseTypeRoot comes from the APP_BTforDABrowse row made in the constructor, and it equals
    // typeB.
    EXPECT_EQ(link->IdBaseTypeRoot, typeB);
    EXPECT_FALSE(link->RelationPower);
    const std::unique_ptr<TDerivedAttrib> byLinkId = lookups.GetDerivedAttribById(linkA);
    ASSERT_NE(byLinkId, nullptr);
    EXPECT_EQ(byLinkId->Alias, prefix + QStringLiteral("A.lnk"));
    EXPECT_EQ(lookups.GetDerivedAttribById(2000000000), nullptr);
    EXPECT_EQ(lookups.GetDerivedAttribByAlias(QStringLiteral("нет")), nullptr);
}

// The first call reads the icon data set and keeps it. A row inserted afterwards stays invisible
// until DropCaches discards what was read, after which the new icon is found.
TEST_F(LookupsTest, TheDataSetsKeptOpenAreReadAgainOnlyAfterTheyAreDropped)
{
    EXPECT_EQ(lookups.GetBaseTypeIcon(typeA), -1);
    const int icon = sql(QStringLiteral("insert into APP_Icons (IconValue) values (null) returning IdIcon")).toInt();
    sql(QStringLiteral("insert into APP_BaseTypeView (IdBaseType, IdIconOpened) values (:t, :i)"), {typeA, icon});
    EXPECT_EQ(lookups.GetBaseTypeIcon(typeA), -1) << "read once";
    lookups.DropCaches();
    EXPECT_EQ(lookups.GetBaseTypeIcon(typeA), icon);
}

TEST_F(LookupsTest, RelatedAttributesAreFoundByIdAndByAliasInAnyCase)
{
    EXPECT_EQ(lookups.GetDerivedAttribAlias(linkA), prefix + QStringLiteral("A.lnk"));
    EXPECT_EQ(lookups.GetDerivedAttribAlias(2000000000), QString());
    // The alias is lowercased here, so GetDerivedAttribRootType also matches aliases regardless of
    // case.
    EXPECT_EQ(lookups.GetDerivedAttribRootType((prefix + QStringLiteral("A.LNK")).toLower()), typeB);
    EXPECT_EQ(lookups.GetDerivedAttribRootType(prefix + QStringLiteral("B.lnk")), 0) << "no browse root";
    EXPECT_EQ(lookups.GetDerivedAttribRootType(QStringLiteral("нет")), 0);
}

// Mapping keeps the remainder after the type's alias and looks it up on the target type. For
// example, "Ml1A.s" mapped to typeB becomes "Ml1B.s". When the target has no attribute with that
// remainder, or the alias is unknown, the result is empty.
TEST_F(LookupsTest, AliasesMapToTheAttributeOfTheOtherTypeWithTheSameRemainder)
{
    struct Case {
        const char *what;
        bool derived;
        QString alias;
        int type;
        QString expected;
    };
    const Case cases[] = {
        {"base, to the other type", false, prefix + QStringLiteral("A.s"), typeB, prefix + QStringLiteral("B.s")},
        {"base, prefix in another case", false, prefix.toUpper() + QStringLiteral("A.s"), typeB,
         prefix + QStringLiteral("B.s")},
        {"base, own type unchanged", false, prefix + QStringLiteral("A.s"), typeA, prefix + QStringLiteral("A.s")},
        {"base, no such attribute there", false, prefix + QStringLiteral("A.only"), typeB, QString()},
        {"base, unknown alias", false, prefix + QStringLiteral("A.none"), typeB, QString()},
        {"derived, to the other type", true, prefix + QStringLiteral("A.lnk"), typeB, prefix + QStringLiteral("B.lnk")},
        {"derived, own type unchanged", true, prefix + QStringLiteral("B.lnk"), typeB, prefix + QStringLiteral("B.lnk")},
        {"derived, type without related attributes", true, prefix + QStringLiteral("A.lnk"), 2000000000, QString()},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // Both map methods rewrite the alias in place, so each case works on its own copy.
        QString alias = c.alias;
        if (c.derived)
            lookups.MapDerivedAttribAlias(c.type, alias);
        else
            lookups.MapBaseAttribAlias(c.type, alias);
        EXPECT_EQ(alias, c.expected);
    }
}

// The prefix is compared without regard to case. For example, "Новости.Заголовок" with old prefix
// "НОВОСТИ" becomes "Статьи.Заголовок". A prefix that does not match, or that is longer than the
// alias, yields an empty result.
TEST(ReplaceAliasPrefix, ReplacesAPrefixInAnyCaseAndNothingElse)
{
    struct Case {
        QString alias, oldPrefix, newPrefix, expected;
    };
    const Case cases[] = {
        {QStringLiteral("News.Title"), QStringLiteral("News"), QStringLiteral("Article"), QStringLiteral("Article.Title")},
        {QStringLiteral("Новости.Заголовок"), QStringLiteral("НОВОСТИ"), QStringLiteral("Статьи"),
         QStringLiteral("Статьи.Заголовок")},
        {QStringLiteral("News.Title"), QStringLiteral("Blog"), QStringLiteral("Article"), QString()},
        {QStringLiteral("Ne"), QStringLiteral("News"), QStringLiteral("Article"), QString()},
    };
    for (const Case &c : cases) {
        // The result is seeded so that a miss must clear it rather than leave it untouched.
        QString result = QStringLiteral("left over");
        ReplaceAliasPrefix(c.alias, c.oldPrefix, c.newPrefix, result);
        EXPECT_EQ(result, c.expected) << c.alias.toStdString();
    }
}

TEST_F(LookupsTest, AttributeValueTextsComeFromTheStoreViewsOrTheInstanceName)
{
    // BoxRecorder collects message boxes shown during its lifetime, so no lookup here may show
    // one.
    BoxRecorder boxes;
    QString text;
    lookups.GetAttributeValueText(instance, prefix + QStringLiteral("A.s"), text);
    EXPECT_EQ(text, QStringLiteral("значение"));
    lookups.GetAttributeValueText(instance, (prefix + QStringLiteral("A.S")).toUpper(), text);
    EXPECT_EQ(text, QStringLiteral("значение")) << "the alias is found in any case";
    lookups.GetAttributeValueText(instance, prefix + QStringLiteral("A.only"), text);
    EXPECT_EQ(text, QString()) << "no stored value";
    lookups.GetAttributeValueText(instance, QStringLiteral("нет"), text);
    EXPECT_EQ(text, QString()) << "no such attribute";

    // An alias with a quote reaches the server as a value and cannot change the statement.
    sql(QStringLiteral("insert into MD_BaseAttribs (IdBaseType, IdBaseAttribType, BaseAttribName, BaseAttribAlias) "
                       "values (:t, 7, 'Кавычка', :a)"),
        {typeA, prefix + QStringLiteral("A.it's")});
    // A fresh object is needed because `lookups` may already hold attribute data read before this
    // attribute existed.
    TMetadataLookups fresh(connection);
    fresh.GetAttributeValueText(instance, prefix + QStringLiteral("A.it's"), text);
    EXPECT_EQ(text, QString());
    EXPECT_TRUE(boxes.boxes.empty());

    // The pseudo-alias "InstanceName" is answered from the interface-instances view in exactly one
    // statement.
    StatementCounter counter(connection);
    lookups.GetAttributeValueText(instance, QStringLiteral("InstanceName"), text);
    EXPECT_EQ(text, QStringLiteral("Экземпляр"));
    ASSERT_EQ(counter.count(), 1);
    EXPECT_THAT(counter.statements[0].toStdString(), HasSubstr("vw_APP_InterfaceInstances"));
}

TEST_F(LookupsTest, FieldNamesOfATextAreLearntWithoutRunningIt)
{
    sql(QStringLiteral("create table if not exists qvt_touched (n integer)"));
    // qvt_touch inserts a row each time it runs, so the row count in qvt_touched shows whether a
    // described statement was actually executed.
    sql(QStringLiteral("create or replace function qvt_touch() returns integer language sql as "
                       "'insert into qvt_touched values (1) returning n'"));
    sql(QStringLiteral("delete from qvt_touched"));
    auto names = [&](const QString &text) {
        // The list is seeded so that each call must replace its contents. The lambda lowercases
        // the joined names, so the case of field names is not checked.
        QStringList list{QStringLiteral("left over")};
        lookups.GetSQLFieldNames(text, list);
        return list.join(u',').toLower();
    };
    auto touched = [&] { return sql(QStringLiteral("select count(*) from qvt_touched")).toInt(); };

    EXPECT_EQ(names(QStringLiteral("SELECT IdBaseType, BaseTypeAlias AS Alias FROM vw_MD_BaseTypes")),
              QStringLiteral("idbasetype,alias"));
    EXPECT_EQ(names(QStringLiteral("SELECT IdBaseType FROM vw_MD_BaseTypes WHERE IdBaseType = :IdBaseType")),
              QStringLiteral("idbasetype"));
    EXPECT_EQ(names(QStringLiteral("SELECT qvt_touch() AS touched, 2 AS other")), QStringLiteral("touched,other"));
    EXPECT_EQ(touched(), 0) << "the statement was run";

    // A procedure call is described as its parameter plus return_value. The check-out count of 0
    // shows that describing it did not run it.
    EXPECT_EQ(names(QStringLiteral("EXEC sp_MD_CheckedOut %1, 0").arg(instance)), QStringLiteral("idinstance,return_value"));
    EXPECT_EQ(sql(QStringLiteral("select count(*) from APP_CheckOuts where ItemType = 'I' and DBID = :i"), {instance}).toInt(),
              0)
        << "the procedure was run";

    // This row of 5 must survive: texts with a second statement give no names, and the count
    // staying at 1 proves that the DELETE never ran.
    sql(QStringLiteral("insert into qvt_touched values (5)"));
    EXPECT_EQ(names(QStringLiteral("SELECT 1 AS a; DELETE FROM qvt_touched")), QString());
    EXPECT_EQ(names(QStringLiteral("SELECT 1 AS a FROM vw_MD_BaseTypes WHERE 1 = 1; DELETE FROM qvt_touched")), QString());
    EXPECT_EQ(touched(), 1) << "a second statement was run";
    EXPECT_EQ(names(QStringLiteral("SELECT FROM WHERE")), QString());
    {
        // Whitespace-only text yields no names without any statement being sent.
        StatementCounter counter(connection);
        EXPECT_EQ(names(QStringLiteral("  \r\n ")), QString());
        EXPECT_EQ(counter.count(), 0);
    }

    // Inside the caller's transaction: described, and the transaction goes on.
    connection.beginTrans();
    EXPECT_EQ(names(QStringLiteral("SELECT qvt_touch() AS t")), QStringLiteral("t"));
    EXPECT_EQ(names(QStringLiteral("SELECT nonsense FROM nowhere")), QString());
    EXPECT_TRUE(connection.inTransaction());
    EXPECT_EQ(names(QStringLiteral("SELECT 3 AS again")), QStringLiteral("again"));
    sql(QStringLiteral("insert into qvt_touched values (6)"));
    connection.commitTrans();
    EXPECT_EQ(touched(), 2);
}

TEST(CheckXMLDocument, RaisesForAParseErrorAndForAMissingRoot)
{
    // Every message starts with this head line and then either the parser's reason or the text
    // about a missing root.
    const QString head = QStringLiteral("Ошибка при загруке XML документа.\r\n");
    qv::xml::XmlDocument broken;
    broken.loadXML(QStringLiteral("<a><b></a>"));
    try {
        CheckXMLDocument(broken);
        ADD_FAILURE() << "no error for a broken document";
    } catch (const ECheckError &e) {
        EXPECT_EQ(e.message(), head + broken.parseError().reason);
    }
    // This document is never loaded, so it has no root element.
    qv::xml::XmlDocument empty;
    try {
        CheckXMLDocument(empty);
        ADD_FAILURE() << "no error for a document without root";
    } catch (const ECheckError &e) {
        EXPECT_EQ(e.message(), head + QStringLiteral("В описании объекта отсутствует корневой элемент"));
    }
    qv::xml::XmlDocument good;
    ASSERT_TRUE(good.loadXML(QStringLiteral("<a/>")));
    EXPECT_NO_THROW(CheckXMLDocument(good));
}

TEST_F(LookupsTest, ValidatingAnXmlTextLocatesItsError)
{
    BoxRecorder boxes;
    QPoint pos(-1, -1);
    // For valid text, ValidateXMLText returns true and leaves the position untouched.
    EXPECT_TRUE(lookups.ValidateXMLText(QStringLiteral("<a>\n  <b/>\n</a>"), pos));
    EXPECT_EQ(pos, QPoint(-1, -1));
    EXPECT_TRUE(boxes.boxes.empty());

    const QString text = QStringLiteral("<a>\n  <b/>\n <c x=1/>\n</a>");
    EXPECT_FALSE(lookups.ValidateXMLText(text, pos));
    qv::xml::XmlDocument doc;
    doc.loadXML(text);
    const qv::xml::XmlParseError &e = doc.parseError();
    // The position is (character, line), counted from 1. On line " <c x=1/>", character 7 is the
    // unquoted value 1.
    EXPECT_EQ(pos, QPoint(7, 3));
    ASSERT_EQ(boxes.boxes.size(), 1u);
    EXPECT_EQ(boxes.boxes[0].kind, MessageBoxKind::Warning);
    // The caption shows the parser's error code as eight uppercase hex digits.
    EXPECT_EQ(boxes.boxes[0].caption, QStringLiteral("Ошибка в документе [0x") +
                                          QStringLiteral("%1").arg(quint32(e.errorCode), 8, 16, QLatin1Char('0')).toUpper() +
                                          u']');
    // The box text is the reason, then the offending source line, then the line and character
    // numbers.
    EXPECT_EQ(boxes.boxes[0].text, e.reason + e.srcText + QStringLiteral("\r\n(строка 3, символ 7)"));
}

TEST_F(LookupsTest, AMalformedDocumentGivesTheParsersCodeAndARussianReason)
{
    // This installs the program's translations, so that the parser's reasons come out in Russian.
    InstallProgramTranslations();
    const struct {
        const char *name;
        const char *text;
        const char *caption;
        const char *reason;  // empty: only that it is Russian
    } cases[] = {
        {"tag mismatch", "<a>\n<b></a>", "Ошибка в документе [0xC00CE516]", "Открывающий тег не совпадает с закрывающим."},
        {"unquoted attribute", "<a x=1/>", "Ошибка в документе [0xC00CE513]", ""},
        {"premature end", "<a>\n<b>", "Ошибка в документе [0xC00CE511]", ""},
        {"content after the root", "<a/><b/>", "Ошибка в документе [0xC00CE501]", ""},
    };
    QSet<QString> captions;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        BoxRecorder boxes;
        QPoint pos;
        EXPECT_FALSE(lookups.ValidateXMLText(QString::fromUtf8(c.text), pos));
        ASSERT_EQ(boxes.boxes.size(), 1u);
        EXPECT_EQ(boxes.boxes[0].caption, QString::fromUtf8(c.caption));
        captions.insert(boxes.boxes[0].caption);
        // The reason is the box text up to its first "\r\n".
        const QString reason = boxes.boxes[0].text.section(QStringLiteral("\r\n"), 0, 0);
        EXPECT_TRUE(reason.contains(QRegularExpression(QStringLiteral("[А-Яа-я]")))) << reason.toStdString();
        if (*c.reason) {
            EXPECT_TRUE(reason.startsWith(QString::fromUtf8(c.reason))) << reason.toStdString();
        }
    }
    // Every case yields a different caption, so the set holds one entry for each case.
    EXPECT_EQ(captions.size(), qsizetype(std::size(cases)));
}

TEST_F(LookupsTest, ValuesBecomeTheirXmlTexts)
{
    const QLocale saved;
    // A Russian default locale would write 1.5 with a decimal comma, so the expected "1.5" shows
    // the conversion ignores the default locale.
    QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
    struct Case {
        TBaseType kind;
        QVariant value;
        QString expected;
    };
    // Dates become ISO text with milliseconds, booleans become 1 or 0, blobs become base64, and
    // nulls become empty text.
    const Case cases[] = {
        {btFloat, 1.5, QStringLiteral("1.5")},
        {btFloat, qv::nullVariant(), QString()},
        {btDate, QDateTime(QDate(2024, 2, 3), QTime(15, 20, 5, 7)), QStringLiteral("2024-02-03T15:20:05.007")},
        {btBool, true, QStringLiteral("1")},
        {btBool, false, QStringLiteral("0")},
        {btBlob, QByteArray("\x01\x02\xff", 3), QStringLiteral("AQL/")},
        {btInt, 42, QStringLiteral("42")},
        {btText, QStringLiteral("текст"), QStringLiteral("текст")},
        {btString, qv::nullVariant(), QString()},
    };
    for (const Case &c : cases) {
        // The text is seeded so that a null value must clear it.
        QString text = QStringLiteral("left over");
        lookups.ValueToXMLText(c.kind, c.value, text);
        EXPECT_EQ(text, c.expected) << int(c.kind);
    }
    // Failed EXPECTs do not return early, so the saved default locale is always restored for the
    // tests that follow.
    QLocale::setDefault(saved);
}
