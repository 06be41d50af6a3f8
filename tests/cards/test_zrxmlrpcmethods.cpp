// The method and relation tables of the forum server's lists, and the row types of their data sets.

#include "cards/zrxmlrpcmethods.h"
#include "cards/zrxmlrpcrows.h"
#include "platform/data/field.h"
#include "qel_common/arraydataset/arraytypes.h"

#include <gtest/gtest.h>

TEST(ZRXmlRpcMethods, TableByTagAndOperation)
{
    using Op = TZRXmlRpcOperation;
    struct {
        int tag;
        Op op;
        const char *method;
    } cases[] = {
        {0, Op::List, "listCategories"},         {0, Op::Count, ""},
        {2, Op::Add, "forum.addTopic"},          {2, Op::Count, "countTopics"},
        {3, Op::Count, "countMessages"},         {4, Op::Count, "countUsers"},
        {6, Op::Count, "conference.countQuestions"},
        {7, Op::List, "forum.listTopicsToModerate"}, {7, Op::Update, "updateTopic"},
        {10, Op::Add, ""},                       {10, Op::Update, "confirmUserChange"},
        {10, Op::Delete, "rejectUserChange"},    {11, Op::Delete, ""},
        {14, Op::Delete, "deleteSocialStatus"},  {15, Op::List, ""},
        {-1, Op::List, ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.tag);
        EXPECT_EQ(XmlRpcMethodName(c.tag, c.op), QString::fromLatin1(c.method));
    }
}

TEST(ZRXmlRpcMethods, RelationsAndRowTypes)
{
    const TZRXmlRpcRelation categories = XmlRpcRelation(0);
    EXPECT_TRUE(categories.masterDataSet.isEmpty());
    EXPECT_EQ(categories.detailDataSet, QStringLiteral("Sections"));
    EXPECT_EQ(categories.detailKeyField, QStringLiteral("category"));
    const TZRXmlRpcRelation sections = XmlRpcRelation(1);
    EXPECT_EQ(sections.masterDataSet, QStringLiteral("Categories"));
    EXPECT_EQ(sections.detailKeyField, QStringLiteral("section"));
    EXPECT_EQ(XmlRpcRelation(6).masterDataSet, QStringLiteral("Conf"));
    EXPECT_TRUE(XmlRpcRelation(4).detailDataSet.isEmpty());

    RegisterXmlRpcArrayTypes();
    RegisterXmlRpcArrayTypes();
    EXPECT_EQ(FindArrayType(QStringLiteral("ArrayOfVarinatArray")), ArrayOfVarinatArrayType());
    ASSERT_NE(FindArrayType(QStringLiteral("VariantArray")), nullptr);
    EXPECT_EQ(FindArrayType(QStringLiteral("VariantArray"))->kind, TArrayTypeKind::DynArray);
}

namespace {

// A topics list with a nested section, over an empty array.
struct XmlRpcRowsFixture {
    TArrayDataSet ds;
    XmlRpcRowsFixture()
    {
        RegisterXmlRpcArrayTypes();
        using qv::data::Field;
        using qv::data::FieldType;
        ds.setArrayTypeName(QStringLiteral("ArrayOfVarinatArray"));
        new Field(&ds, QStringLiteral("id"), FieldType::Integer);
        new Field(&ds, QStringLiteral("title"), FieldType::String, 200);
        new Field(&ds, QStringLiteral("section.id"), FieldType::Integer);
        new Field(&ds, QStringLiteral("section.title"), FieldType::String, 200);
        new Field(&ds, QStringLiteral("hidden"), FieldType::Boolean);
        new Field(&ds, QStringLiteral("posted"), FieldType::DateTime);
        new Field(&ds, QStringLiteral("body"), FieldType::Memo);
        auto rows = std::make_shared<TVariantRows>();
        ds.OnGetArray = [rows](TArrayDataSet *) { return rows; };
        ds.open();
    }
};

} // namespace

TEST(ZRXmlRpcRows, StructsMappedToRows)
{
    using qv::XmlRpcValue;
    XmlRpcRowsFixture f;
    XmlRpcValue section = XmlRpcValue::makeStruct();
    section.addMember(QStringLiteral("id"), XmlRpcValue::fromInt(4));
    section.addMember(QStringLiteral("title"), XmlRpcValue::fromString(QStringLiteral("Новости &amp; события")));
    XmlRpcValue topic = XmlRpcValue::makeStruct();
    topic.addMember(QStringLiteral("id"), XmlRpcValue::fromInt(12));
    // Raw line breaks become blanks; escaped ones survive as line breaks.
    topic.addMember(QStringLiteral("title"), XmlRpcValue::fromString(QStringLiteral("а\r\nб&#13;&#10;в &lt;г&gt;")));
    topic.addMember(QStringLiteral("section"), section);
    topic.addMember(QStringLiteral("hidden"), XmlRpcValue::fromBool(true));
    topic.addMember(QStringLiteral("posted"), XmlRpcValue::fromDateTime(QDateTime(QDate(2026, 1, 2), QTime(3, 4, 5))));
    topic.addMember(QStringLiteral("body"), XmlRpcValue::fromBase64("текст"));
    topic.addMember(QStringLiteral("unknown"), XmlRpcValue::fromInt(1));

    TVariantArray row(7);
    ASSERT_TRUE(XmlRpcStructToRow(topic, f.ds, row));
    EXPECT_EQ(row[0].toInt(), 12);
    EXPECT_EQ(row[1].toString(), QStringLiteral("а б\r\nв <г>"));
    EXPECT_EQ(row[2].toInt(), 4);
    EXPECT_EQ(row[3].toString(), QStringLiteral("Новости & события"));
    EXPECT_TRUE(row[4].toBool());
    EXPECT_EQ(row[5].toDateTime(), QDateTime(QDate(2026, 1, 2), QTime(3, 4, 5)));
    EXPECT_EQ(row[6].toString(), QStringLiteral("текст"));

    TVariantArray untouched(7);
    EXPECT_FALSE(XmlRpcStructToRow(XmlRpcValue::makeStruct(), f.ds, untouched));
    EXPECT_FALSE(XmlRpcStructToRow(XmlRpcValue::fromInt(3), f.ds, untouched));
}

TEST(ZRXmlRpcRows, MemberTypesAndEscaping)
{
    using qv::XmlRpcValue;
    using qv::data::Field;
    using qv::data::FieldType;
    TArrayDataSet ds;
    struct {
        FieldType type;
        QVariant value;
        XmlRpcValue expected;
    } cases[] = {
        {FieldType::SmallInt, 3, XmlRpcValue::fromInt(3)},
        {FieldType::LargeInt, qint64(5000000000LL), XmlRpcValue::fromInt(5000000000LL)},
        {FieldType::AutoInc, QVariant(), XmlRpcValue::empty(XmlRpcValue::Int)},
        {FieldType::Boolean, true, XmlRpcValue::fromBool(true)},
        {FieldType::Currency, 1.25, XmlRpcValue::fromDouble(1.25)},
        {FieldType::Date, QDate(2026, 5, 6), XmlRpcValue::fromDateTime(QDateTime(QDate(2026, 5, 6), QTime(0, 0)))},
        {FieldType::DateTime, QVariant(), XmlRpcValue::empty(XmlRpcValue::DateTime)},
        {FieldType::Blob, QByteArray("\x01\x02"), XmlRpcValue::fromBase64("\x01\x02")},
        {FieldType::Memo, QStringLiteral("a<b"), XmlRpcValue::fromBase64("a<b")},
        {FieldType::String, QStringLiteral("a<b&c\r\n"), XmlRpcValue::fromString(QStringLiteral("a&lt;b&amp;c&#13;&#10;"))},
        {FieldType::String, QVariant(), XmlRpcValue::empty(XmlRpcValue::String)},
        {FieldType::String, QStringLiteral(""), XmlRpcValue::fromString(QString())},
    };
    int n = 0;
    for (const auto &c : cases) {
        SCOPED_TRACE(n);
        const Field *field = new Field(&ds, QStringLiteral("f%1").arg(n++), c.type, c.type == FieldType::String ? 50 : 0);
        const XmlRpcValue got = XmlRpcMemberValue(*field, c.value);
        EXPECT_TRUE(got == c.expected) << qv::WriteXmlRpcValue(got).toStdString();
    }
}
