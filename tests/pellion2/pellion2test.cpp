/*
 * Sets up a fixture that runs the instance exchange against a live database: it points the class
 * registry at a temporary file, registers the server library, opens an admin connection and builds
 * an article type and an author type whose aliases carry a per-run prefix. Message boxes are
 * caught into boxes instead of shown. Helpers run SQL on any connection, create logins with roles,
 * permissions and allowed types, and edit or read attribute elements of instance XML documents.
 * TearDown drops every login made by makeLogin and restores the previous handler.
 */
#include "pellion2test.h"

#include "platform/com/comruntime.h"
#include "platform/data/connection/command.h"
#include "qvtest.h"

#include <QDomCDATASection>
#include <QRandomGenerator>

#include <unistd.h>

using namespace qv::com;

void PellionTest::SetUp()
{
    ASSERT_TRUE(m_dir.isValid());
    // The variable is set before RegisterServerLibrary so the registration is written into the
    // temporary directory.
    qputenv("QV_CLASS_REGISTRY_FILE", m_dir.filePath(QStringLiteral("classes.reg")).toLocal8Bit());
    ASSERT_EQ(RegisterServerLibrary(QStringLiteral(QV_PELLION2_LIBRARY)), S_OK);
    m_admin.setConnectionString(qvtest::database().connectionString());
    m_admin.open();
    exchange = std::make_unique<TInstanceExchange>(m_admin, &m_sender);
    // Each box is recorded and answered with 0; the old handler is kept so TearDown can put it
    // back.
    m_previousHandler = SetMessageBoxHandler([this](MessageBoxKind kind, const QString &text, const QString &caption) {
        boxes.push_back({kind, text, caption});
        return 0;
    });

    // The process id and a counter shared by all tests make the prefix unique, e.g. pid 4242 on
    // its third test gives "P4242x3". It must be set before createSpace, which builds every alias
    // from it.
    static int next = 0;
    prefix = QStringLiteral("P%1x%2").arg(::getpid()).arg(++next);
    articleAlias = prefix + QStringLiteral("Article");
    authorAlias = prefix + QStringLiteral("Author");
    createSpace(m_admin);
}

void PellionTest::createSpace(qv::data::Connection &c)
{
    // The returning clause makes the new id the first cell, which sqlOn hands back.
    articleType = sqlOn(c, "insert into MD_BaseTypes (BaseTypeName, BaseTypeAlias) values ('Статья', :a) returning IdBaseType",
                      {articleAlias})
                      .toInt();
    authorType = sqlOn(c, "insert into MD_BaseTypes (BaseTypeName, BaseTypeAlias) values ('Автор', :a) returning IdBaseType",
                     {authorAlias})
                     .toInt();
    // alias points at the fixture field that the loop below fills with the full alias.
    struct Attrib {
        QString *alias;
        const char *stem;
        int attribType;
        const char *defaultValue;
    };
    // Attribute types: 1 decimal, 2 date, 3 boolean, 4 binary, 5 integer, 6 text, 7 string, 8 picture,
    // 9 rich text.
    const std::vector<Attrib> attribs = {
        {&aTitle, "Title", 7, nullptr}, {&aLead, "Lead", 6, nullptr},  {&aBody, "Body", 9, nullptr},
        {&aDate, "PubDate", 2, nullptr}, {&aFlag, "Featured", 3, "1"}, {&aPages, "Pages", 5, "12"},
        {&aFee, "Fee", 1, "0.5"},        {&aFile, "File", 4, nullptr}, {&aPhoto, "Photo", 8, nullptr}};
    // Pre-incremented, so the article attributes get ordinals 1 to 9 in list order.
    int ordinal = 0;
    for (const Attrib &a : attribs) {
        *a.alias = articleAlias + u'.' + QLatin1String(a.stem);
        // DataKind is copied from the attribute type's row; :at and :at2 carry the same value
        // because parameters are bound by position. A null default becomes a null QVariant.
        sqlOn(c, "insert into MD_BaseAttribs (IdBaseType, IdBaseAttribType, DataKind, BaseAttribName, BaseAttribAlias, "
            "DefaultAttribValue, Ordinal) select :t, :at, DataKind, :n, :a, :d, :o from MD_BaseAttribTypes "
            "where IdBaseAttribType = :at2",
            {articleType, a.attribType, QString::fromLatin1(a.stem), *a.alias,
             a.defaultValue ? QVariant(QString::fromLatin1(a.defaultValue)) : QVariant(), ++ordinal, a.attribType});
    }
    // Gives the Photo attribute the property graphic with value True.
    sqlOn(c, "insert into MD_BaseAttribProps (IdBaseAttrib, PropertyAlias, PropertyValue) "
        "select IdBaseAttrib, 'graphic', 'True' from MD_BaseAttribs where BaseAttribAlias = :a",
        {aPhoto});
    sqlOn(c, "insert into MD_BaseAttribs (IdBaseType, IdBaseAttribType, DataKind, BaseAttribName, BaseAttribAlias) "
        "values (:t, 7, 6, 'ФИО', :a)",
        {authorType, authorAlias + QStringLiteral(".Name")});
    dRubric = articleAlias + QStringLiteral(".Editor");
    dAuthors = articleAlias + QStringLiteral(".Authors");
    // Editor uses relation type 1 and Authors relation type 2, both pointing at the author type.
    sqlOn(c, "insert into MD_DerivedAttribs (IdBaseType, IdBaseTypeDerived, IdRelationType, DerivedAttribName, "
        "DerivedAttribAlias, Ordinal) values (:t, :d, 1, 'Редактор', :a, 1)",
        {articleType, authorType, dRubric});
    sqlOn(c, "insert into MD_DerivedAttribs (IdBaseType, IdBaseTypeDerived, IdRelationType, DerivedAttribName, "
        "DerivedAttribAlias, Ordinal) values (:t, :d, 2, 'Авторы', :a, 2)",
        {articleType, authorType, dAuthors});
    // Two author instances exist for link values to refer to.
    author1 = sqlOn(c, "insert into MD_Instances (IdBaseType, InstanceName) values (:t, 'Иванова') returning IdInstance",
                  {authorType})
                  .toInt();
    author2 = sqlOn(c, "insert into MD_Instances (IdBaseType, InstanceName) values (:t, 'Петров') returning IdInstance",
                  {authorType})
                  .toInt();
}

void PellionTest::TearDown()
{
    exchange.reset();
    // Only logins made through makeLogin are dropped, with the role name rebuilt the same way it
    // was made.
    for (const QString &login : m_logins) {
        sql("select qv_drop_user(:n)", {login});
        sql("delete from USR_Roles where RoleName = :r", {QStringLiteral("Роль ") + login});
    }
    SetMessageBoxHandler(m_previousHandler);
    qunsetenv("QV_CLASS_REGISTRY_FILE");
}

QVariant PellionTest::sqlOn(qv::data::Connection &connection, const QString &text, const QVariantList &values)
{
    qv::data::Command command;
    command.setConnection(&connection);
    command.setCommandText(text);
    // Values are bound to parameters by index; extra values are ignored and missing ones leave
    // parameters unset.
    for (int i = 0; i < values.size() && i < command.parameters().count(); ++i)
        command.parameters().at(i)->setValue(values.at(i));
    const std::vector<qv::data::Recordset> sets = command.execute();
    // A null QVariant means no recordset or an empty first one; otherwise row 0, column 0 is
    // returned.
    if (sets.empty() || sets.front().count() == 0)
        return {};
    return sets.front().valueAt(0, 0);
}

QVariant PellionTest::sql(const QString &text, const QVariantList &values)
{
    return sqlOn(m_admin, text, values);
}

QString PellionTest::makeLogin(const QString &stem, const QStringList &operations, const QList<int> &types,
                               qv::data::Connection &connection)
{
    // The name depends only on pid and stem, so one stem used twice in a process gives the same
    // login.
    const QString name = QStringLiteral("qvt_%1_%2").arg(::getpid()).arg(stem);
    const QString role = QStringLiteral("Роль ") + name;
    const QString password = QStringLiteral("Пароль-1");
    // The roles argument is one string split on chr(1), so here the user gets exactly one role.
    sql("select qv_create_user(:n, :p, string_to_array(:r, chr(1)))", {name, password, role});
    m_logins.append(name);
    // Each operation is matched against ObjectName; on conflict makes a repeated grant harmless.
    for (const QString &operation : operations)
        sql("insert into USR_Permissions (IdRole, IdAction) select r.IdRole, a.IdAction from USR_Roles r, USR_Actions a "
            "where r.RoleName = :r and a.ObjectName = :o on conflict do nothing",
            {role, operation});
    for (const int type : types)
        sql("insert into USR_AllowedBaseTypes (IdRole, IdBaseType) select IdRole, :t from USR_Roles where RoleName = :r",
            {type, role});
    connection.setConnectionString(qvtest::database().connectionString());
    // The passed connection is opened as the new login, not as admin.
    connection.open(name, password);
    return name;
}

// Only direct children of Instance/attributes are searched, matching a base or a derived alias; a
// null element is returned when none matches.
QDomElement PellionTest::attribElement(qv::xml::XmlDocument &doc, const QString &alias)
{
    const QDomElement attributes =
        doc.documentElement().firstChildElement(QStringLiteral("Instance")).firstChildElement(QStringLiteral("attributes"));
    for (QDomElement e = attributes.firstChildElement(); !e.isNull(); e = e.nextSiblingElement()) {
        if (e.attribute(QStringLiteral("BaseAttribAlias")) == alias || e.attribute(QStringLiteral("DerivedAttribAlias")) == alias)
            return e;
    }
    return {};
}

void PellionTest::setValue(qv::xml::XmlDocument &doc, const QString &alias, const QString &text)
{
    QDomElement e = attribElement(doc, alias);
    EXPECT_FALSE(e.isNull()) << alias.toStdString();
    // Old content is removed first; an empty text leaves the element empty instead of holding an
    // empty CDATA section.
    while (!e.firstChild().isNull())
        e.removeChild(e.firstChild());
    if (!text.isEmpty())
        e.appendChild(doc.dom().createCDATASection(text));
    e.setAttribute(QStringLiteral("action"), QString());
}

void PellionTest::setLinks(qv::xml::XmlDocument &doc, const QString &alias, const QList<int> &ids)
{
    QDomElement e = attribElement(doc, alias);
    EXPECT_FALSE(e.isNull()) << alias.toStdString();
    while (!e.firstChild().isNull())
        e.removeChild(e.firstChild());
    // One IdDerivedInstance child per id, in the order given.
    for (const int id : ids) {
        QDomElement child = doc.dom().createElement(QStringLiteral("IdDerivedInstance"));
        child.appendChild(doc.dom().createTextNode(QString::number(id)));
        e.appendChild(child);
    }
    e.setAttribute(QStringLiteral("action"), QString());
}

QString PellionTest::valueOf(qv::xml::XmlDocument &doc, const QString &alias)
{
    return attribElement(doc, alias).text();
}

QList<int> PellionTest::linksOf(qv::xml::XmlDocument &doc, const QString &alias)
{
    QList<int> ids;
    // A child whose text is not a number reads as 0.
    for (QDomElement e = attribElement(doc, alias).firstChildElement(); !e.isNull(); e = e.nextSiblingElement())
        ids.append(e.text().toInt());
    return ids;
}

QByteArray PellionTest::randomBytes(qint64 size, quint32 seed)
{
    // The same seed always gives the same bytes: each one is the low byte of a 32-bit draw.
    QByteArray bytes(size, Qt::Uninitialized);
    QRandomGenerator generator(seed);
    for (qint64 i = 0; i < size; ++i)
        bytes[i] = static_cast<char>(generator.generate() & 0xFF);
    return bytes;
}

int PellionTest::newArticle(const QString &title)
{
    qv::xml::XmlDocument doc;
    // Loads the article document for instance 0, sets only the title and returns what
    // SaveInstanceXML returns.
    exchange->LoadInstanceXML(articleType, 0, doc);
    setValue(doc, aTitle, title);
    return exchange->SaveInstanceXML(0, doc, {}, {});
}
