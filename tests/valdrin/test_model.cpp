// The controller against the base-type document as the base-type card writes it and the description
// model reads it: what the card stores is what the model reads back.

#include "basetypexml.h"
#include "platform/core/variant.h"
#include "qel_common/basetypemodel/basetypedocument.h"
#include "valdrintest.h"

#include <QDateTime>

using namespace qv::com;

namespace {

class ModelTest : public ValdrinTest {
protected:
    // Serializes through the object the caller passes, so the test reads back through the same
    // bound object it stored with. Id 0 gives the document of a new type. On failure the
    // expectation reports the object's last error.
    QString serialize(IValdrin *v, int id)
    {
        QString xml;
        EXPECT_EQ(v->Serialize(id, &xml), S_OK) << lastError(v).toStdString();
        return xml;
    }
};

// Builds an attribute the way the card keeps it. Id 0 marks it as not yet stored. The description
// is the name with a fixed prefix, so the Descript comparison below checks real text. DataType is
// set from kind after the object is made.
std::unique_ptr<TBaseAttrib> attrib(int type, TBaseType kind, const QString &name, const QString &alias,
                                    const QVariant &defaultValue, bool allowNull)
{
    auto a = std::make_unique<TBaseAttrib>(0, type, name, QStringLiteral("О ") + name, allowNull, alias, defaultValue);
    a->DataType = kind;
    return a;
}

} // namespace

TEST_F(ModelTest, WhatTheCardWritesTheModelReadsBack)
{
    const QString alias = unique(QStringLiteral("Card"));
    std::vector<std::unique_ptr<TBaseAttrib>> attribs;
    // Seven attributes, one for each value kind. The checks below compare sent and stored
    // attributes by index, so the stored model must keep this order.
    attribs.push_back(attrib(1, btFloat, QStringLiteral("Цена"), alias + QStringLiteral("Price"), 12.25, true));
    attribs.push_back(attrib(2, btDate, QStringLiteral("Дата"), alias + QStringLiteral("Date"),
                             QDateTime(QDate(2024, 3, 1), QTime(10, 20, 30, 125)), false));
    attribs.push_back(attrib(3, btBool, QStringLiteral("Флаг"), alias + QStringLiteral("Flag"), false, true));
    // The length 6 is passed because the bytes begin with a zero byte, which would end a plain C
    // string at once and leave the array empty. The value also holds the sequence that closes an
    // XML CDATA section.
    attribs.push_back(attrib(4, btBlob, QStringLiteral("Файл"), alias + QStringLiteral("File"),
                             QByteArray("\x00\x01\xFF]]>", 6), true));
    // The integer attribute gets its default as text, and the read-back default must compare equal
    // to that variant.
    attribs.push_back(
        attrib(5, btInt, QStringLiteral("Число"), alias + QStringLiteral("Count"), QStringLiteral("42"), true));
    // The text holds a CDATA terminator and the XML special characters < and &, and the stored
    // text must keep all of them unchanged.
    attribs.push_back(attrib(6, btText, QStringLiteral("Текст"), alias + QStringLiteral("Body"),
                             QStringLiteral("a ]]> b < c & d"), true));
    // A null default on an attribute that does not allow null; the read-back default must compare
    // equal to the null variant sent.
    attribs.push_back(
        attrib(7, btString, QStringLiteral("Строка"), alias + QStringLiteral("Title"), qv::nullVariant(), false));
    attribs[0]->Props.push_back(
        std::make_unique<TAttribProperty>(QStringLiteral("graphic"), QStringLiteral("True"), 0));
    attribs[5]->Props.push_back(
        std::make_unique<TAttribProperty>(QStringLiteral("RVF_STYLE_ALIAS"), QStringLiteral("Main"), 0));

    std::vector<std::unique_ptr<TDerivedAttrib>> links;
    // Two related attributes to the fixture's related type: one with relation 2 and the fixture's
    // method, one with relation 1 and method 0. Only the second has a property, so the
    // property-count check covers both zero and one.
    links.push_back(std::make_unique<TDerivedAttrib>(0, 2, m_relatedType, m_relatedMethod, QStringLiteral("Рубрики"),
                                                     QString(), alias + QStringLiteral("Rubrics"), QString(), -1));
    links.push_back(std::make_unique<TDerivedAttrib>(0, 1, m_relatedType, 0, QStringLiteral("Рубрика"),
                                                     QStringLiteral("Одна"), alias + QStringLiteral("Rubric"),
                                                     QString(), -1));
    links[1]->Props.push_back(std::make_unique<TAttribProperty>(QStringLiteral("Browse"), QStringLiteral("1"), 0));

    std::vector<std::unique_ptr<TBaseMethod>> methods;
    methods.push_back(std::make_unique<TBaseMethod>(0, QStringLiteral("Все"), QString(),
                                                    QStringLiteral("select IdInstance from MD_Instances where 1 < 2"),
                                                    alias + QStringLiteral("All"), true));
    // Params holds method ids as text; here it holds the fixture's method id.
    methods[0]->Params = {QString::number(m_relatedMethod)};

    ComPtr<IValdrin> v = createBound();
    BaseTypeDocument doc;
    // The card starts from the document the controller gives for id 0, which is the empty new-type
    // document. WriteIdentity(0) keeps it new, so Process inserts the type and reports a fresh id.
    doc.LoadXML(serialize(v.get(), 0));
    doc.WriteIdentity(0);
    doc.WriteGeneral(m_group, QStringLiteral("Карточка"), alias, QStringLiteral("Тип <с> описанием"));
    // The Write methods take lists of const pointers, so the vectors above still own the objects
    // and must outlive these writes.
    QList<const TBaseAttrib *> a;
    for (const auto &x : attribs)
        a.append(x.get());
    QList<const TDerivedAttrib *> d;
    for (const auto &x : links)
        d.append(x.get());
    QList<const TBaseMethod *> m;
    for (const auto &x : methods)
        m.append(x.get());
    doc.WriteBaseAttribs(a);
    doc.WriteDerivedAttribs(d);
    doc.WriteMethods(m);

    qint32 id = 0;
    ASSERT_EQ(v->Process(basetypexml::declared(doc.XML()), &id), S_OK) << lastError(v.get()).toStdString();
    ASSERT_GT(id, 0);

    BaseTypeDocument stored;
    // Serializes the new id through the same object, so the model is built from the stored rows
    // and not from what was sent.
    stored.LoadXML(serialize(v.get(), id));
    const std::unique_ptr<TBaseTypeInfo> info = stored.CreateBaseTypeInfo();
    EXPECT_EQ(info->IdBaseType, id);
    EXPECT_EQ(info->IdBaseTypeGroup, m_group);
    EXPECT_EQ(info->BaseTypeName, QStringLiteral("Карточка"));
    EXPECT_EQ(info->BaseTypeAlias, alias);
    EXPECT_EQ(info->BaseTypeDescript, QStringLiteral("Тип <с> описанием"));

    // The counts are asserted first, so the index loop below cannot run past the end of the sent
    // vector.
    ASSERT_EQ(info->GetBaseAttribCount(), int(attribs.size()));
    for (int i = 0; i < info->GetBaseAttribCount(); ++i) {
        const TBaseAttrib *sent = attribs[std::size_t(i)].get();
        const TBaseAttrib *got = info->GetBaseAttrib(i);
        SCOPED_TRACE(sent->Alias.toStdString());
        EXPECT_GT(got->Id, 0);
        // The model keeps each attribute's alias as the string key in BaseAttribs, so the alias is
        // checked there.
        EXPECT_EQ(info->BaseAttribs.Strings(i), sent->Alias);
        EXPECT_EQ(got->Name, sent->Name);
        EXPECT_EQ(got->Descript, sent->Descript);
        EXPECT_EQ(got->IdBaseAttribType, sent->IdBaseAttribType);
        EXPECT_EQ(got->AllowNull, sent->AllowNull);
        EXPECT_EQ(got->DataType, sent->DataType);
        EXPECT_EQ(got->DefaultValue, sent->DefaultValue);
        ASSERT_EQ(got->Props.size(), sent->Props.size());
        for (std::size_t p = 0; p < got->Props.size(); ++p) {
            EXPECT_EQ(got->Props[p]->PropertyAlias, sent->Props[p]->PropertyAlias);
            EXPECT_EQ(got->Props[p]->PropertyValue, sent->Props[p]->PropertyValue);
            // Each stored property gets an id of its own, while the sent ones carried 0.
            EXPECT_GT(got->Props[p]->IdProperty, 0);
        }
    }

    // The model gets the related type's alias from that type's row, so the expected value is read
    // from the database.
    const QString relatedAlias =
        scalar(QStringLiteral("select BaseTypeAlias from MD_BaseTypes where IdBaseType = %1").arg(m_relatedType))
            .toString();
    ASSERT_EQ(info->GetDerivedAttribCount(), int(links.size()));
    for (int i = 0; i < info->GetDerivedAttribCount(); ++i) {
        const TDerivedAttrib *sent = links[std::size_t(i)].get();
        const TDerivedAttrib *got = info->GetDerivedAttrib(i);
        SCOPED_TRACE(sent->Alias.toStdString());
        EXPECT_GT(got->Id, 0);
        EXPECT_EQ(got->Alias, sent->Alias);
        EXPECT_EQ(got->Name, sent->Name);
        EXPECT_EQ(got->Descript, sent->Descript);
        EXPECT_EQ(got->IdRelationType, sent->IdRelationType);
        EXPECT_EQ(got->IdBaseTypeDerived, m_relatedType);
        EXPECT_EQ(got->IdBaseMethod, sent->IdBaseMethod);
        EXPECT_EQ(got->BaseTypeDerivedAlias, relatedAlias);
        // For related attributes only the number of properties is compared.
        EXPECT_EQ(got->Props.size(), sent->Props.size());
    }

    // One method was sent, so exactly one must come back, with its SQL text and parameter list
    // unchanged.
    ASSERT_EQ(info->BaseMethods.Count(), 1);
    const TBaseMethod *method = info->BaseMethods.Objects(0);
    EXPECT_GT(method->IdBaseMethod, 0);
    EXPECT_EQ(method->Alias, methods[0]->Alias);
    EXPECT_EQ(method->ParsedValue, methods[0]->ParsedValue);
    EXPECT_TRUE(method->IsParamSet);
    EXPECT_EQ(method->Params, methods[0]->Params);
}
