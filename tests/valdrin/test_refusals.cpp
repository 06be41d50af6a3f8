// Documents the server refuses reach the caller of Process as a failure with the server's message, and
// the type keeps its attributes and their stored values.

#include "basetypexml.h"
#include "valdrintest.h"

#include <functional>

using namespace qv::com;
using namespace basetypexml;

namespace {

class RefusalTest : public ValdrinTest {
protected:
    // Before each test, seeds a type of its own with three attributes, one instance and one stored
    // string value. If a refused document dropped or replaced an attribute, that value would go
    // missing.
    void SetUp() override
    {
        ValdrinTest::SetUp();
        m_alias = unique(QStringLiteral("Article"));
        // The alias and group are put straight into the SQL text, and the returning clause gives
        // scalar the new id to read.
        m_type = scalar(QStringLiteral("insert into MD_BaseTypes (IdBaseTypeGroup, BaseTypeName, BaseTypeAlias) "
                                       "values (%1, 'Статья', '%2') returning IdBaseType")
                            .arg(m_group)
                            .arg(m_alias))
                     .toInt();
        // Attribute types of the seed rows: 5 integer, 7 string.
        for (const auto &[type, name] : {std::pair{7, "Title"}, std::pair{7, "Author"}, std::pair{5, "Pages"}}) {
            // The seeded aliases are the alias followed by .Title, .Author and .Pages. The card
            // document below uses .a0, .a1 and .a2 instead, so a document that is accepted renames
            // them.
            m_attribs << scalar(QStringLiteral("insert into MD_BaseAttribs (IdBaseType, IdBaseAttribType, "
                                               "BaseAttribName, BaseAttribAlias) values (%1, %2, '%3', '%4.%3') "
                                               "returning IdBaseAttrib")
                                    .arg(m_type)
                                    .arg(type)
                                    .arg(QString::fromLatin1(name), m_alias))
                             .toInt();
        }
        const int instance = scalar(QStringLiteral("insert into MD_Instances (IdBaseType, InstanceName) "
                                                   "values (%1, 'Первая') returning IdInstance")
                                        .arg(m_type))
                                 .toInt();
        // The value belongs to the first attribute, Title. returning 1 gives scalar a row to read.
        scalar(QStringLiteral("insert into MD_DStoreString (IdInstance, IdBaseAttrib, AttribValue) "
                              "values (%1, %2, 'Заголовок') returning 1")
                   .arg(instance)
                   .arg(m_attribs[0]));
    }

    // The type's document as the card writes it, with the id text of the first attribute given.
    QString document(const QString &firstId) const
    {
        QStringList items;
        for (int i = 0; i < m_attribs.size(); ++i) {
            // Only the first attribute's id text comes from the caller, so each case puts its bad
            // value at BaseAttribs/BaseAttrib[1]/IdBaseAttrib. The other attributes keep their
            // real ids.
            const QString id = i == 0 ? firstId : QString::number(m_attribs[i]);
            // Type 5 at index 2 matches the seeded integer attribute Pages. The items carry no
            // action element.
            items << element(QStringLiteral("BaseAttrib"),
                             {text(QStringLiteral("IdBaseAttrib"), id),
                              text(QStringLiteral("IdBaseAttribType"), i == 2 ? QStringLiteral("5") : QStringLiteral("7")),
                              cdata(QStringLiteral("BaseAttribName"), QStringLiteral("Атрибут %1").arg(i)),
                              cdata(QStringLiteral("BaseAttribAlias"), m_alias + QStringLiteral(".a%1").arg(i)),
                              text(QStringLiteral("AllowNull"), QStringLiteral("1"))});
        }
        return element(QStringLiteral("BaseTypes"),
                       {element(QStringLiteral("BaseType"),
                                {text(QStringLiteral("Action"), QStringLiteral("1")),
                                 text(QStringLiteral("IdBaseType"), QString::number(m_type)),
                                 element(QStringLiteral("BaseAttribs"), items)})});
    }

    // The attributes of the type and the stored value, as one text.
    QString state()
    {
        // Joins each alias with its value, or with empty text, in order of attribute id. Any
        // change to the aliases, to the attribute rows or to the stored value changes the result.
        return scalar(QStringLiteral("select string_agg(a.BaseAttribAlias || '=' || coalesce(s.AttribValue, ''), ';' "
                                     "order by a.IdBaseAttrib) from MD_BaseAttribs a left join MD_DStoreString s "
                                     "on s.IdBaseAttrib = a.IdBaseAttrib where a.IdBaseType = %1")
                          .arg(m_type))
            .toString();
    }

    QString m_alias;
    int m_type = 0;
    QList<int> m_attribs;
};

// document is a function, so a case's side effects, such as the lock row, happen only when its
// turn comes in the loop.
struct Refused {
    const char *name;
    std::function<QString()> document;
    QString message;
};

} // namespace

TEST_F(RefusalTest, ARefusedDocumentFailsWithTheServersMessageAndDeletesNothing)
{
    const std::vector<Refused> cases{
        {"non-numeric attribute id", [&] { return document(QStringLiteral("x12")); },
         QStringLiteral("Значение \"x12\" элемента BaseAttribs/BaseAttrib[1]/IdBaseAttrib")},
        {"overflowing attribute id", [&] { return document(QStringLiteral("4294967296")); },
         QStringLiteral("вне допустимого диапазона")},
        {"two types",
         [&] {
             // Adds a second BaseType element, for the related type, inside the same BaseTypes.
             return document(QString::number(m_attribs[0]))
                 .replace(QStringLiteral("</BaseTypes>"),
                          QStringLiteral("<BaseType><IdBaseType>%1</IdBaseType></BaseType></BaseTypes>").arg(m_relatedType));
         },
         QStringLiteral("больше одного элемента <BaseType>")},
        {"type checked out by another login",
         [&] {
             // The lock row is inserted when this case runs and stays after it. The test deletes
             // it after the loop, before it sends the valid document.
             scalar(QStringLiteral("insert into APP_CheckOuts (ItemType, DBID, UserName) values ('T', %1, "
                                   "'qvt_valdrin_holder') returning 1")
                        .arg(m_type));
             return document(QString::number(m_attribs[0]));
         },
         QStringLiteral("заблокирован пользователем qvt_valdrin_holder")},
    };
    const QString before = state();
    ASSERT_TRUE(before.contains(QStringLiteral("=Заголовок")));
    for (const Refused &c : cases) {
        SCOPED_TRACE(c.name);
        ComPtr<IValdrin> v = createBound();
        // The id starts at 7, so the check below shows that Process sets it to 0 on a refusal.
        qint32 id = 7;
        EXPECT_TRUE(failed(v->Process(declared(c.document()), &id)));
        EXPECT_EQ(id, 0);
        const QString error = lastError(v.get());
        EXPECT_TRUE(error.contains(c.message)) << error.toStdString();
        // After each refusal, the attributes and the stored value are exactly as they were at the
        // start.
        EXPECT_EQ(state(), before);
    }

    // Without the lock and with good ids the same document is stored, and the value stays with its attribute.
    scalar(QStringLiteral("delete from APP_CheckOuts where ItemType = 'T' and DBID = %1 returning 1").arg(m_type));
    ComPtr<IValdrin> v = createBound();
    qint32 id = 0;
    EXPECT_EQ(v->Process(declared(document(QString::number(m_attribs[0]))), &id), S_OK) << lastError(v.get()).toStdString();
    EXPECT_EQ(id, m_type);
    // The first attribute is now renamed to .a0 and still holds the seeded value, so the update
    // kept its row.
    EXPECT_TRUE(state().startsWith(m_alias + QStringLiteral(".a0=Заголовок;"))) << state().toStdString();
}
