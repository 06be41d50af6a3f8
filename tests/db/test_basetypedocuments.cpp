// Base-type documents stored through sp_APP_BaseTypes: a document with a value that cannot be read, a
// second type, a character XML cannot carry, a type another login holds, or one that is too long is
// refused with a message naming what is wrong, and the type with its attributes and stored values stays
// exactly as it was. A good document is still stored, and storing a large one takes time in proportion
// to its size.

#include "spacetest.h"

#include <QElapsedTimer>
#include <gmock/gmock.h>

#include <functional>
#include <iostream>

#include <unistd.h>

using ::testing::HasSubstr;

namespace {

// Adds to the fresh space that SpaceTest::SetUp builds the rows that snapshot() compares. Each
// test gets its own type A, so these rows never reach another test.
class BaseTypeDocuments : public SpaceTest {
protected:
    // The base SetUp must run first: typeA, attrAString, attrAInt, a1 and prefix are only set
    // there, and every insert below uses them.
    void SetUp() override
    {
        SpaceTest::SetUp();
        // A property, a method with a parameter and stored values of the type's attributes, so that a
        // wrongly deleted attribute shows in the comparison.
        admin.exec("insert into MD_BaseAttribProps (IdBaseAttrib, PropertyAlias, PropertyValue) values ($1, 'Format', 'x')",
                   {attrAString});
        // The id is kept in `method` for the "non-numeric method parameter" case. The alias
        // carries the test's prefix because all test programs share the database and aliases must
        // not collide.
        method = id("insert into MD_BaseMethods (IdBaseType, BaseMethodName, BaseMethodAlias, ParsedValue) "
                    "values ($1, 'Все', $2, 'select 1') returning IdBaseMethod",
                    {typeA, prefix + "A.all"});
        // The parameter row reuses the method's own id as IdBaseMethodParam ($1 twice). That is
        // the number the method-parameter case later finds inside CDATA in the document.
        admin.exec("insert into MD_BaseMethodParams (IdBaseMethod, Ordinal, IdBaseMethodParam) values ($1, 1, $1)", {method});
        // A value of a1 in the string store. snapshot() lists it, so a document that wrongly
        // deletes or recreates the attribute changes the snapshot.
        admin.exec("insert into MD_DStoreString (IdInstance, IdBaseAttrib, AttribValue) values ($1, $2, 'Заголовок')",
                   {a1, attrAString});
        // The same for the integer store. AGoodDocumentChangesOnlyWhatItSays later checks that
        // this 42 survives a rename of the attribute.
        admin.exec("insert into MD_DStoreInt (IdInstance, IdBaseAttrib, AttribValue) values ($1, $2, 42)", {a1, attrAInt});
    }

    // Everything the document of type A stores, and the values of its instance, as one text.
    QString snapshot()
    {
        // The sections are joined with newlines by concat_ws, which skips NULLs. string_agg over
        // no rows gives NULL, so an emptied section disappears, and the text still differs from
        // the one before. Each aggregate is ordered by id, so equal data always gives equal text.
        // The last section counts type A's check-outs.
        return admin.scalar(R"(
            select concat_ws(E'\n',
              (select format('%s|%s|%s|%s', BaseTypeName, BaseTypeAlias, BaseTypeDescript, IdBaseTypeGroup)
               from MD_BaseTypes where IdBaseType = $1),
              (select string_agg(format('%s|%s|%s|%s|%s|%s|%s', IdBaseAttrib, IdBaseAttribType, BaseAttribName,
                                        BaseAttribAlias, BaseAttribDescript, AllowNull, Ordinal), ';' order by IdBaseAttrib)
               from MD_BaseAttribs where IdBaseType = $1),
              (select string_agg(format('%s|%s|%s|%s', p.IdProperty, p.IdBaseAttrib, p.PropertyAlias, p.PropertyValue), ';'
                                 order by p.IdProperty)
               from MD_BaseAttribProps p join MD_BaseAttribs a on a.IdBaseAttrib = p.IdBaseAttrib where a.IdBaseType = $1),
              (select string_agg(format('%s|%s|%s|%s', IdDerivedAttrib, IdBaseTypeDerived, DerivedAttribAlias, Ordinal), ';'
                                 order by IdDerivedAttrib)
               from MD_DerivedAttribs where IdBaseType = $1),
              (select string_agg(format('%s|%s|%s', m.IdBaseMethod, m.BaseMethodAlias, mp.IdBaseMethodParam), ';'
                                 order by m.IdBaseMethod)
               from MD_BaseMethods m left join MD_BaseMethodParams mp on mp.IdBaseMethod = m.IdBaseMethod
               where m.IdBaseType = $1),
              (select string_agg(format('%s|%s|%s', IdInstance, IdBaseAttrib, AttribValue), ';' order by IdBaseAttrib)
               from MD_DStoreString where IdBaseType = $1),
              (select string_agg(format('%s|%s|%s', IdInstance, IdBaseAttrib, AttribValue), ';' order by IdBaseAttrib)
               from MD_DStoreInt where IdBaseType = $1),
              (select count(*) from APP_CheckOuts where ItemType = 'T' and DBID = $1))
        )",
                            {typeA});
    }

    // The stored document of type A, as the client reads it before changing it.
    QString document() { return admin.scalar("select qv_basetype_document($1)", {typeA}); }

    // The document with the element <name>old</name> (the first one) replaced by the given text.
    static QString replaced(QString doc, const QString &name, const QString &old, const QString &text)
    {
        // The old text must match the document byte for byte, wrapper included; the
        // method-parameter case therefore passes "<![CDATA[n]]>" as old.
        const QString element = QStringLiteral("<%1>%2</%1>").arg(name, old);
        // EXPECT rather than ASSERT, because gtest's ASSERT macros can only be used in functions
        // returning void. A missing element is reported with its text and the test goes on.
        EXPECT_TRUE(doc.contains(element)) << element.toStdString();
        // Only the first occurrence is replaced, since indexOf returns the first match. Several
        // cases rely on this and target the first IdBaseType or IdProperty.
        return doc.replace(doc.indexOf(element), element.size(), text);
    }

    // Set in SetUp to the method inserted there.
    int method = 0;
};

// The procedure's return_value; the tests take "0" as success.
const QString store = QStringLiteral("select return_value from sp_APP_BaseTypes($1)");

// One refusal case: a name for SCOPED_TRACE, a function that spoils the stored document, and the
// message parts.
struct BadDocument {
    const char *name;
    // Makes the bad document from the stored one.
    std::function<QString(const QString &)> make;
    // Every part must occur somewhere in the message; their order is not checked.
    std::vector<std::string> message;
};

} // namespace

// Every case starts from the document the database itself produced, so each one differs from a
// valid document in exactly one spot.
TEST_F(BaseTypeDocuments, EachBadDocumentIsRefusedWithItsMessageAndTheTypeStaysAsItWas)
{
    // The integer attribute's id as text. The expected paths name BaseAttrib[2], so the document
    // lists it second, after the string attribute.
    const QString idInt = QString::number(attrAInt);
    // The whole id element. Cases that add an element in front of the id put this back, so only
    // the added element is wrong.
    const QString attribInt = "<IdBaseAttrib>" + idInt + "</IdBaseAttrib>";
    const std::vector<BadDocument> cases{
        {"non-numeric attribute id",
         [&](const QString &d) { return replaced(d, "IdBaseAttrib", idInt, "<IdBaseAttrib>x12</IdBaseAttrib>"); },
         {"\"x12\"", "BaseAttribs/BaseAttrib[2]/IdBaseAttrib", "не является целым числом"}},
        {"empty attribute id",
         [&](const QString &d) { return replaced(d, "IdBaseAttrib", idInt, "<IdBaseAttrib></IdBaseAttrib>"); },
         {"Не задано значение элемента BaseAttribs/BaseAttrib[2]/IdBaseAttrib"}},
        {"attribute id bigger than an integer",
         [&](const QString &d) { return replaced(d, "IdBaseAttrib", idInt, "<IdBaseAttrib>99999999999</IdBaseAttrib>"); },
         {"99999999999", "BaseAttribs/BaseAttrib[2]/IdBaseAttrib", "вне допустимого диапазона"}},
        {"attribute id one above the integer range",
         [&](const QString &d) { return replaced(d, "IdBaseAttrib", idInt, "<IdBaseAttrib>2147483648</IdBaseAttrib>"); },
         {"2147483648", "вне допустимого диапазона"}},
        {"negative attribute id",
         [&](const QString &d) { return replaced(d, "IdBaseAttrib", idInt, "<IdBaseAttrib>-3</IdBaseAttrib>"); },
         {"-3", "IdBaseAttrib", "вне допустимого диапазона"}},
        {"non-numeric action",
         [&](const QString &d) {
             // The id stays and an action element is put before it, so only the action text is at
             // fault.
             return replaced(d, "IdBaseAttrib", idInt, "<BaseAttribAction>abc</BaseAttribAction>" + attribInt);
         },
         {"\"abc\"", "BaseAttribs/BaseAttrib[2]/BaseAttribAction", "не является целым числом"}},
        {"unknown action code",
         [&](const QString &d) {
             // 3 is none of the action codes 0, 1 and 2 that this file uses elsewhere.
             return replaced(d, "IdBaseAttrib", idInt, "<BaseAttribAction>3</BaseAttribAction>" + attribInt);
         },
         {"Неизвестный код действия 3", "BaseAttribs/BaseAttrib[2]/BaseAttribAction"}},
        {"neither action nor id", [&](const QString &d) { return replaced(d, "IdBaseAttrib", idInt, ""); },
         {"BaseAttribs/BaseAttrib[2]", "нет ни кода действия (BaseAttribAction), ни кода (IdBaseAttrib)"}},
        {"update without id",
         [&](const QString &d) {
             // The id is replaced by action 1 alone. The message says that action 1 needs
             // IdBaseAttrib.
             return replaced(d, "IdBaseAttrib", idInt, "<BaseAttribAction>1</BaseAttribAction>");
         },
         {"Для действия 1", "BaseAttribs/BaseAttrib[2]", "IdBaseAttrib"}},
        {"attribute id given twice",
         [&](const QString &d) { return replaced(d, "IdBaseAttrib", idInt, attribInt + "<IdBaseAttrib>0</IdBaseAttrib>"); },
         {"повторяющийся элемент"}},
        {"non-numeric attribute type",
         [&](const QString &d) {
             // Replaces the first IdBaseAttribType equal to 5. The path BaseAttrib[2] shows that
             // it belongs to the integer attribute and that the first attribute has another type.
             return replaced(d, "IdBaseAttribType", "5", "<IdBaseAttribType>5x</IdBaseAttribType>");
         },
         {"\"5x\"", "BaseAttribs/BaseAttrib[2]/IdBaseAttribType"}},
        {"non-numeric related attribute id",
         [&](const QString &d) {
             // linkMany is the second DerivedAttrib in the document, as the expected path [2]
             // shows.
             return replaced(d, "IdDerivedAttrib", QString::number(linkMany),
                             "<IdDerivedAttrib>1e3</IdDerivedAttrib>");
         },
         {"\"1e3\"", "DerivedAttribs/DerivedAttrib[2]/IdDerivedAttrib"}},
        {"non-numeric property id",
         [&](const QString &d) {
             // The property id is not kept by the fixture, so it is read as the text of the first
             // IdProperty element. The only property is the string attribute's, which is
             // BaseAttrib[1].
             const QString id = d.section("<IdProperty>", 1, 1).section("</IdProperty>", 0, 0);
             return replaced(d, "IdProperty", id, "<IdProperty>seven</IdProperty>");
         },
         {"\"seven\"", "BaseAttribs/BaseAttrib[1]/BaseAttribProps/BaseAttribProp[1]/IdProperty"}},
        {"non-numeric method parameter",
         [&](const QString &d) {
             // The document wraps IdBaseMethodParam in CDATA, so the old text includes the
             // wrapper; the replacement element has none.
             return replaced(d, "IdBaseMethodParam", "<![CDATA[" + QString::number(method) + "]]>",
                             "<IdBaseMethodParam>first</IdBaseMethodParam>");
         },
         {"\"first\"", "BaseMethods/BaseMethod[1]/BaseMethodParams/IdBaseMethodParam[1]"}},
        {"non-numeric type id",
         [&](const QString &d) {
             // The first IdBaseType in the document is the BaseType's own id, so the path
             // BaseType/IdBaseType is expected.
             return replaced(d, "IdBaseType", QString::number(typeA), "<IdBaseType>A1</IdBaseType>");
         },
         {"\"A1\"", "BaseType/IdBaseType"}},
        {"unknown type action",
         [&](const QString &d) {
             // Keeps the type id and puts an Action element with code 9 before it, so only the
             // action is at fault.
             return replaced(d, "IdBaseType", QString::number(typeA),
                             "<Action>9</Action><IdBaseType>" + QString::number(typeA) + "</IdBaseType>");
         },
         {"Неизвестный код действия 9", "BaseType/Action"}},
        {"two types",
         [&](const QString &d) {
             // A copy, because d is const and QString::replace changes the string it is called on.
             QString doc = d;
             // A second BaseType, for type B with an empty attribute list, is put just before the
             // closing root tag.
             return doc.replace("</BaseTypes>", "<BaseType><IdBaseType>" + QString::number(typeB) +
                                                    "</IdBaseType><BaseAttribs/></BaseType></BaseTypes>");
         },
         {"больше одного элемента <BaseType>"}},
        {"raw control character in a description",
         [&](const QString &d) {
             QString doc = d;
             // The literal is split after \x01 because a C++ hex escape takes every following hex
             // digit. Written as "a\x01b", it would read \x01b as one escape.
             return doc.replace("<BaseTypeDescript/>", QStringLiteral("<BaseTypeDescript>a\x01" "b</BaseTypeDescript>"));
         },
         {"BaseTypeDescript", "недопустимый символ (код 1)"}},
        {"control character as a reference in a name",
         [&](const QString &d) {
             QString doc = d;
             // The character reference &#x1B; replaces the CDATA-wrapped name of the integer
             // attribute. 0x1B is 27, the code the message must give.
             return doc.replace("<![CDATA[Число]]>", "Чис&#x1B;ло");
         },
         {"BaseAttribName", "недопустимый символ (код 27)"}},
        {"document over the size limit",
         [&](const QString &d) {
             QString doc = d;
             // 17 × 1024 × 1024 = 17,825,792 one-byte characters, placed inside an XML comment.
             // The document is over the 16 MB limit whatever the rest holds.
             return doc.replace("</BaseTypes>", "<!--" + QString(17 * 1024 * 1024, QLatin1Char('x')) + "--></BaseTypes>");
         },
         {"Описание базового типа слишком велико", "не более 16 МБ"}},
        {"delete of an attribute that does not exist",
         [&](const QString &d) {
             // Closes the integer attribute right after its id and opens a new BaseAttrib with
             // action 2 and id 2147483000. The integer attribute's remaining child elements and
             // its closing tag now belong to the new element. 2147483000 is within the integer
             // range (max 2147483647), so only its absence is reported.
             return replaced(d, "IdBaseAttrib", idInt,
                             attribInt + "</BaseAttrib><BaseAttrib><BaseAttribAction>2</BaseAttribAction>"
                                         "<IdBaseAttrib>2147483000</IdBaseAttrib>");
         },
         {"Атрибут с кодом 2147483000 не найден"}},
        {"delete of another type's attribute",
         [&](const QString &d) {
             // attrBString exists but belongs to type B. The message is the same as for an id that
             // does not exist at all.
             return replaced(d, "IdBaseAttrib", idInt,
                             attribInt + "</BaseAttrib><BaseAttrib><BaseAttribAction>2</BaseAttribAction>"
                                         "<IdBaseAttrib>" + QString::number(attrBString) + "</IdBaseAttrib>");
         },
         {"Атрибут с кодом " + std::to_string(attrBString) + " не найден"}},
        {"delete of a related attribute that does not exist",
         [&](const QString &d) {
             // The same split as above, for the second derived attribute, with action 2 and an id
             // that is not expected to exist.
             return replaced(d, "IdDerivedAttrib", QString::number(linkMany),
                             "<IdDerivedAttrib>" + QString::number(linkMany) + "</IdDerivedAttrib></DerivedAttrib><DerivedAttrib>"
                             "<DerivedAttribAction>2</DerivedAttribAction><IdDerivedAttrib>2147483000</IdDerivedAttrib>");
         },
         {"Связанный атрибут с кодом 2147483000 не найден"}},
        {"delete of a method that does not exist",
         [&](const QString &d) {
             QString doc = d;
             // A BaseMethod with action 2 and an id not expected to exist, appended as the last
             // method.
             return doc.replace("</BaseMethods>", "<BaseMethod><BaseMethodAction>2</BaseMethodAction>"
                                                  "<IdBaseMethod>2147483000</IdBaseMethod></BaseMethod></BaseMethods>");
         },
         {"Метод с кодом 2147483000 не найден"}},
        {"type checked out by another login",
         [&](const QString &d) {
             admin.exec("insert into APP_CheckOuts (ItemType, DBID, UserName) values ('T', $1, 'qvt_other_holder')",
                          {typeA});
             // The document itself is left unchanged.
             return d;
         },
         {"заблокирован пользователем qvt_other_holder", "изменения не сохранены"}},
    };

    // The document is read again for each case. The good re-store at the end of each pass keeps it
    // the same for the next case.
    for (const BadDocument &c : cases) {
        SCOPED_TRACE(c.name);
        const QString stored = document();
        // An empty document would make every later case meaningless, so the test stops here.
        ASSERT_FALSE(stored.isEmpty());
        const QString bad = c.make(stored);
        // Taken after make, so rows that make inserts, such as the lock, are in both snapshots.
        const QString before = snapshot();
        const QString message = admin.error(store, {bad});
        for (const std::string &part : c.message)
            EXPECT_THAT(message.toStdString(), HasSubstr(part));
        // The refused document must not have changed the type, its attributes, properties, methods
        // or stored values.
        EXPECT_EQ(snapshot(), before);
        // Clears any lock the case left. Otherwise the re-store of the good document below, and
        // the next case, would meet the other login's lock.
        admin.exec("delete from APP_CheckOuts where ItemType = 'T' and DBID = $1", {typeA});
        // The good document it was made from is still stored as it is.
        EXPECT_EQ(admin.scalar(store, {stored}), QStringLiteral("0"));
    }
}

TEST_F(BaseTypeDocuments, AGoodDocumentChangesOnlyWhatItSays)
{
    // Renames the integer attribute and drops the binary one: the values of the others stay.
    QString doc = document();
    // Renames the integer attribute, whose name appears in the document wrapped in CDATA.
    doc.replace("<![CDATA[Число]]>", "<![CDATA[Количество]]>");
    // Finds where the binary attribute's element starts. This assumes IdBaseAttrib is its first
    // child, as the document writes it.
    const int from = doc.indexOf("<BaseAttrib><IdBaseAttrib>" + QString::number(attrABlob) + "</IdBaseAttrib>");
    ASSERT_GE(from, 0);
    // The length runs from the start of the element to the end of the first closing tag after it.
    // For example, with from = 1000 and that tag at 1200, 1200 + 13 − 1000 = 213 characters are
    // removed. This relies on BaseAttrib elements not nesting.
    doc.remove(from, doc.indexOf("</BaseAttrib>", from) + int(strlen("</BaseAttrib>")) - from);

    // The caller's own lock does not stop it.
    admin.exec("insert into APP_CheckOuts (ItemType, DBID, UserName) values ('T', $1, session_user)", {typeA});
    // Succeeds although type A is checked out, because the holder is session_user, the login that
    // stores.
    EXPECT_EQ(admin.scalar(store, {doc}), QStringLiteral("0"));

    // Ordered by id, only the string attribute and the renamed integer one remain; the binary
    // attribute is gone.
    EXPECT_EQ(admin.exec("select BaseAttribName from MD_BaseAttribs where IdBaseType = $1 order by IdBaseAttrib", {typeA})
                  .column("baseattribname"),
              (QStringList{"Строка", "Количество"}));
    // The values and the property of the untouched attributes are still there after the rewrite.
    EXPECT_EQ(admin.scalar("select AttribValue from MD_DStoreString where IdBaseAttrib = $1", {attrAString}), "Заголовок");
    EXPECT_EQ(admin.scalar("select AttribValue from MD_DStoreInt where IdBaseAttrib = $1", {attrAInt}), "42");
    EXPECT_EQ(admin.scalar("select PropertyValue from MD_BaseAttribProps where IdBaseAttrib = $1", {attrAString}), "x");
}

// Control characters are put straight into the tables; the procedure below must still write a
// well-formed document.
TEST_F(BaseTypeDocuments, AStoredValueWithAControlCharacterStillGivesAReadableDocument)
{
    // Written into the table by other means than the document procedure.
    admin.exec("update MD_BaseTypes set BaseTypeDescript = E'a\\x01b' where IdBaseType = $1", {typeA});
    // \x1F (31) in the integer attribute's name, beside \x01 in the type description.
    admin.exec("update MD_BaseAttribs set BaseAttribName = E'c\\x1Fd' where IdBaseAttrib = $1", {attrAInt});
    // The temp table is per session, hence "if not exists". The delete leaves it empty, so the
    // reads below see only this call's document.
    admin.exec("create temp table if not exists \"#doc\" (t text)");
    admin.exec("delete from \"#doc\"");
    // The procedure writes the document into the table named as its second argument.
    EXPECT_EQ(admin.scalar("select return_value from sp_MD_GetBaseTypeInfo_XML($1, '#doc')", {typeA}), "0");
    // xml_is_well_formed_document is PostgreSQL's own check; it gives true only if the text parses
    // as a whole XML document.
    EXPECT_EQ(admin.scalar("select xml_is_well_formed_document(t)::text from \"#doc\""), "true");
    // Stored again, the document keeps every attribute.
    EXPECT_EQ(admin.scalar(store, {admin.scalar("select t from \"#doc\"")}), "0");
    // 3 is the fixture's string, integer and binary attributes of type A.
    EXPECT_EQ(admin.scalar("select count(*) from MD_BaseAttribs where IdBaseType = $1", {typeA}), "3");
}

// A login with only a role and no permission is refused. Once its role holds the action named
// after the procedure, it succeeds.
TEST_F(BaseTypeDocuments, ALoginChangesBaseTypesOnlyWithTheRightToDoSo)
{
    // The process id makes the login unique among test programs running at the same time, because
    // logins are cluster-wide.
    const QString login = QStringLiteral("qvt_%1_btdoc").arg(::getpid());
    // The semicolon and quote in the password check that it reaches the database as a parameter,
    // not as SQL text.
    const QString password = QStringLiteral("Пароль;'x");
    // The role name is derived from the login, so each run gets its own role.
    const QString role = "Базовые типы " + login;
    admin.exec("select qv_create_user($1, $2, array[$3])", {login, password, role});
    {
        // The session object is destroyed at the closing brace below, before qv_drop_user removes
        // its login.
        PgSession user(login, password);
        ASSERT_TRUE(user.isOpen());
        const QString before = snapshot();
        QString doc = document();
        doc.replace("<![CDATA[Число]]>", "<![CDATA[Количество]]>");
        // The message must name the missing right and the login.
        EXPECT_THAT(user.error(store, {doc}).toStdString(),
                    testing::AllOf(HasSubstr("Недостаточно прав"), HasSubstr(login.toStdString()),
                                   HasSubstr("изменять базовые типы")));
        EXPECT_EQ(snapshot(), before);
        // A document that would wipe the type is refused the same way, before it is read.
        EXPECT_THAT(user.error(store, {"<BaseTypes><BaseType><IdBaseType>" + QString::number(typeA) +
                                       "</IdBaseType><BaseAttribs/></BaseType></BaseTypes>"})
                        .toStdString(),
                    HasSubstr("Недостаточно прав"));
        // Neither refused document changed anything, not even the one with an empty attribute
        // list.
        EXPECT_EQ(snapshot(), before);

        // With the operation named after the procedure, given to the login's role, the document is stored.
        const int action = id("insert into USR_Actions (ActionDescription, ActionAlias, ObjectName) "
                              "values ('Изменение базовых типов', $1, 'sp_APP_BaseTypes') returning IdAction",
                              {prefix + ".basetypes"});
        // Grants the new action to the login's role, found by role name.
        admin.exec("insert into USR_Permissions (IdRole, IdAction) select IdRole, $1 from USR_Roles where RoleName = $2",
                   {action, role});
        // The same document that was refused before is now stored by the login.
        EXPECT_EQ(user.scalar(store, {doc}), "0");
        EXPECT_EQ(admin.scalar("select BaseAttribName from MD_BaseAttribs where IdBaseAttrib = $1", {attrAInt}),
                  "Количество");
        // The action row was created only for this test and is removed again.
        admin.exec("delete from USR_Actions where IdAction = $1", {action});
    }
    // Runs after the user's session object is gone.
    admin.exec("select qv_drop_user($1)", {login});
}

// Builds a new type with 20000 attributes in one document, then stores it again as returned,
// timing both.
TEST_F(BaseTypeDocuments, TwentyThousandAttributesAreStoredInTimeProportionalToTheirNumber)
{
    constexpr int count = 20000;
    QString items;
    // 420 characters is an estimate per item, so the 20000 appends do not reallocate over and
    // over.
    items.reserve(count * 420);
    // Each item is a new attribute: action 0, id 0, type 7. The first .arg fills every %1 with i
    // and the second fills %2 with the prefix, so aliases run prefix + "Big.a1" up to prefix +
    // "Big.a20000".
    for (int i = 1; i <= count; ++i)
        items += QStringLiteral("<BaseAttrib><BaseAttribAction>0</BaseAttribAction><IdBaseAttrib>0</IdBaseAttrib>"
                                "<IdBaseAttribType>7</IdBaseAttribType><BaseAttribName><![CDATA[Атрибут %1]]></BaseAttribName>"
                                "<BaseAttribAlias><![CDATA[%2Big.a%1]]></BaseAttribAlias>"
                                "<BaseAttribDescript><![CDATA[Описание %1]]></BaseAttribDescript><AllowNull>1</AllowNull>"
                                "<BaseAttribProps/></BaseAttrib>")
                     .arg(i)
                     .arg(prefix);
    // Action 0 with IdBaseType 0 creates a new type, which is later found by its prefixed alias.
    const QString doc = "<BaseTypes><BaseType><Action>0</Action><IdBaseType>0</IdBaseType>"
                        "<BaseTypeName><![CDATA[Большой]]></BaseTypeName><BaseTypeAlias><![CDATA[" +
                        prefix + "Big]]></BaseTypeAlias><BaseAttribs>" + items + "</BaseAttribs></BaseType></BaseTypes>";

    QElapsedTimer timer;
    timer.start();
    const PgRows stored = admin.exec("select ResultXML, return_value from sp_APP_BaseTypes($1)", {doc});
    const qint64 insertMs = timer.elapsed();
    // The procedure gives exactly one row.
    ASSERT_EQ(stored.count(), 1);
    // The new type's id is only in the database, so it is looked up by alias.
    const int type = id("select IdBaseType from MD_BaseTypes where BaseTypeAlias = $1", {prefix + "Big"});
    EXPECT_EQ(id("select count(*) from MD_BaseAttribs where IdBaseType = $1", {type}), count);

    // Stored again as it came back: every attribute an update.
    timer.restart();
    // Every attribute now carries its id, so the second store updates all 20000 instead of
    // inserting.
    EXPECT_EQ(admin.scalar(store, {stored.text(0, "resultxml")}), "0");
    const qint64 updateMs = timer.elapsed();
    EXPECT_EQ(id("select count(*) from MD_BaseAttribs where IdBaseType = $1", {type}), count);

    // Integer division: the size is printed in whole KB of UTF-8 bytes.
    std::cout << "[ timing ] " << count << " attributes (" << doc.toUtf8().size() / 1024 << " KB): new type "
              << insertMs << " ms, stored again " << updateMs << " ms\n";
    // A guard against cost that grows with the square of the number (minutes at this size), not a
    // benchmark: the bound leaves room for a loaded two-core machine.
    EXPECT_LT(insertMs, 60000);
    // Both bounds are the same 60 s.
    EXPECT_LT(updateMs, 60000);
}
