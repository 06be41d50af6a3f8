// The method and relation tables of the forum server's lists, and the row types of their data sets.

#include "cards/moderation/zrxmlrpcmethods.h"
#include "cards/moderation/zrxmlrpcrows.h"
#include "platform/data/datasets/field.h"
#include "qel_common/arraydataset/arraytypes.h"

#include "localserver.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

// The cases fix the full method name, service prefix included, for each list tag and operation; an
// empty expected name means the tag has no method for that operation, as for tag 0's count or tag
// 10's add, and the tags 15 and -1 give an empty name as well.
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
    // Only the tag is traced, so when a tag appears twice the failing operation has to be read
    // from the expected name in the message.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.tag);
        EXPECT_EQ(XmlRpcMethodName(c.tag, c.op), QString::fromLatin1(c.method));
    }
}

// Tag 0 is a top level with no master whose details are Sections keyed on "category"; tag 1 points
// back to Categories and keys its own details on "section"; tag 4 has no detail data set.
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

    // Registering twice must be harmless: afterwards the name lookup still returns the very object
    // the accessor gives.
    RegisterXmlRpcArrayTypes();
    RegisterXmlRpcArrayTypes();
    EXPECT_EQ(FindArrayType(QStringLiteral("ArrayOfVarinatArray")), ArrayOfVarinatArrayType());
    ASSERT_NE(FindArrayType(QStringLiteral("VariantArray")), nullptr);
    // Beside the outer array type, "VariantArray" is registered too, as a dynamic array.
    EXPECT_EQ(FindArrayType(QStringLiteral("VariantArray"))->kind, TArrayTypeKind::DynArray);
}

namespace {

// A topics list with a nested section, over an empty array.
struct XmlRpcRowsFixture {
    TArrayDataSet ds;
    XmlRpcRowsFixture()
    {
        // Registration comes first because the data set is given the registered type's name on the
        // next line.
        RegisterXmlRpcArrayTypes();
        using qv::data::Field;
        using qv::data::FieldType;
        ds.setArrayTypeName(QStringLiteral("ArrayOfVarinatArray"));
        // Field order sets row positions: id 0, title 1, section.id 2, section.title 3, hidden 4,
        // posted 5, body 6, so a row needs seven slots.
        new Field(&ds, QStringLiteral("id"), FieldType::Integer);
        new Field(&ds, QStringLiteral("title"), FieldType::String, 200);
        // A dotted name takes its value from a member of a nested struct, here the "section"
        // struct.
        new Field(&ds, QStringLiteral("section.id"), FieldType::Integer);
        new Field(&ds, QStringLiteral("section.title"), FieldType::String, 200);
        new Field(&ds, QStringLiteral("hidden"), FieldType::Boolean);
        new Field(&ds, QStringLiteral("posted"), FieldType::DateTime);
        new Field(&ds, QStringLiteral("body"), FieldType::Memo);
        // The lambda holds the shared list, so each call hands back the same empty rows and the
        // data set opens with no records.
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
    // The nested struct fills the two dotted fields, slots 2 and 3.
    topic.addMember(QStringLiteral("section"), section);
    topic.addMember(QStringLiteral("hidden"), XmlRpcValue::fromBool(true));
    topic.addMember(QStringLiteral("posted"), XmlRpcValue::fromDateTime(QDateTime(QDate(2026, 1, 2), QTime(3, 4, 5))));
    // A base64 member lands in the Memo field as text.
    topic.addMember(QStringLiteral("body"), XmlRpcValue::fromBase64("текст"));
    // A member with no field of that name is skipped without making the conversion fail.
    topic.addMember(QStringLiteral("unknown"), XmlRpcValue::fromInt(1));

    TVariantArray row(7);
    ASSERT_TRUE(XmlRpcStructToRow(topic, f.ds, row));
    EXPECT_EQ(row[0].toInt(), 12);
    // Traced: the raw CR LF pair becomes a single blank, giving "а б"; then the escaped &#13;&#10;
    // turns back into CR LF, and &lt; and &gt; into angle brackets.
    EXPECT_EQ(row[1].toString(), QStringLiteral("а б\r\nв <г>"));
    EXPECT_EQ(row[2].toInt(), 4);
    // Entity escapes inside a nested member are undone as well, so &amp; becomes &.
    EXPECT_EQ(row[3].toString(), QStringLiteral("Новости & события"));
    EXPECT_TRUE(row[4].toBool());
    EXPECT_EQ(row[5].toDateTime(), QDateTime(QDate(2026, 1, 2), QTime(3, 4, 5)));
    EXPECT_EQ(row[6].toString(), QStringLiteral("текст"));

    TVariantArray untouched(7);
    // Both an empty struct and a value that is no struct make the conversion return false.
    EXPECT_FALSE(XmlRpcStructToRow(XmlRpcValue::makeStruct(), f.ds, untouched));
    EXPECT_FALSE(XmlRpcStructToRow(XmlRpcValue::fromInt(3), f.ds, untouched));
}

// The reverse direction: a field's value becomes an XML-RPC value chosen by field type, integers
// of every width as int, Currency as double, Date as a DateTime at midnight, Blob and Memo as
// base64, and String escaped; a Null becomes an empty value of the matching type.
TEST(ZRXmlRpcRows, MemberTypesAndEscaping)
{
    using qv::XmlRpcValue;
    using qv::data::Field;
    using qv::data::FieldType;
    // The data set is never opened; it only owns the fields each case makes.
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
        // The field names f0, f1 and so on stay unique within the data set; only String fields get
        // a size, 50.
        const Field *field = new Field(&ds, QStringLiteral("f%1").arg(n++), c.type, c.type == FieldType::String ? 50 : 0);
        const XmlRpcValue got = XmlRpcMemberValue(*field, c.value);
        // On failure the written XML of the result is printed, since two values compare only as
        // whole objects.
        EXPECT_TRUE(got == c.expected) << qv::WriteXmlRpcValue(got).toStdString();
    }
}

namespace {

// The tests' forum server on 127.0.0.1 and the methods it was called with, in order.
struct XmlRpcForumFixture {
    QTemporaryDir logs;
    // The logs folder is passed to the script, which writes each request body there; each test
    // asserts a nonzero port before using the server.
    qvtest::LocalServer server{QStringLiteral(QVTEST_CARDS_DIR "/forum_server.py"), {logs.path()}};
    TZRXmlRpcConnection connection;
    XmlRpcForumFixture() { connection.url = QStringLiteral("http://127.0.0.1:%1/xmlrpc").arg(server.port); }

    // The call goes straight out, past the connection helpers, and serves the test.* control
    // methods; a failed ASSERT here leaves only this helper, not the test.
    void call(const QString &method, const QList<qv::XmlRpcValue> &params)
    {
        qv::XmlRpcCall c;
        c.url = connection.url;
        c.methodName = method;
        c.params = params;
        ASSERT_FALSE(c.Execute().isFault);
    }
    // Each row is a list of name and value pairs that becomes one struct of the array; an empty
    // row sends an empty struct.
    void seed(const QString &kind, const QList<QList<QPair<QString, qv::XmlRpcValue>>> &rows)
    {
        qv::XmlRpcValue list = qv::XmlRpcValue::makeArray();
        for (const auto &r : rows) {
            qv::XmlRpcValue s = qv::XmlRpcValue::makeStruct();
            s.members = r;
            list.append(s);
        }
        call(QStringLiteral("test.seed"), {qv::XmlRpcValue::fromString(kind), list});
    }
    // Every request body from the first on, without the test.* calls.
    QStringList requests()
    {
        QStringList out;
        // Files are read as req1.body, req2.body and on until the first number with no file; each
        // kept body is cut to start at its methodName, so expectations need no XML header.
        for (int i = 1;; ++i) {
            QFile f(QDir(logs.path()).filePath(QStringLiteral("req%1.body").arg(i)));
            if (!f.open(QIODevice::ReadOnly))
                break;
            const QString body = QString::fromUtf8(f.readAll());
            if (!body.contains(QStringLiteral("<methodName>test.")))
                out << body.mid(body.indexOf(QStringLiteral("<methodName>")));
        }
        return out;
    }
};

qv::XmlRpcValue xmlRpcI(qint64 v)
{
    return qv::XmlRpcValue::fromInt(v);
}
// The literal is read as UTF-8 so Cyrillic text reaches the server intact.
qv::XmlRpcValue xmlRpcS(const char *v)
{
    return qv::XmlRpcValue::fromString(QString::fromUtf8(v));
}

// A data set of categories or sections (id, title and, for sections, category).
struct XmlRpcListDataSet {
    TArrayDataSet ds;
    explicit XmlRpcListDataSet(bool sections)
    {
        RegisterXmlRpcArrayTypes();
        ds.setArrayTypeName(QStringLiteral("ArrayOfVarinatArray"));
        new qv::data::Field(&ds, QStringLiteral("id"), qv::data::FieldType::Integer);
        new qv::data::Field(&ds, QStringLiteral("title"), qv::data::FieldType::String, 200);
        // The category field comes third, so a section row is id, title, category by position.
        if (sections)
            new qv::data::Field(&ds, QStringLiteral("category"), qv::data::FieldType::Integer);
        auto rows = std::make_shared<TVariantRows>();
        ds.OnGetArray = [rows](TArrayDataSet *) { return rows; };
        ds.open();
    }
};

} // namespace

TEST(ZRXmlRpcLists, CountThenListWithPaging)
{
    XmlRpcForumFixture f;
    ASSERT_NE(f.server.port, 0);
    // Two topics sit in section 5 and one in section 7, so a count for section 9 comes back as 0.
    f.seed(QStringLiteral("topics"), {{{"id", xmlRpcI(1)}, {"section", xmlRpcI(5)}, {"title", xmlRpcS("a")}},
                                      {{"id", xmlRpcI(2)}, {"section", xmlRpcI(5)}, {"title", xmlRpcS("b")}},
                                      {{"id", xmlRpcI(3)}, {"section", xmlRpcI(7)}, {"title", xmlRpcS("c")}}});
    f.seed(QStringLiteral("categories"), {{{"id", xmlRpcI(1)}, {"title", xmlRpcS("Общий")}}, {}});
    XmlRpcListDataSet topics(false);
    TVariantRows rows;
    QString fault;
    // Tag 2 with key 5: countTopics(5) answers 2, then listTopics(5, 1, 2) fetches both rows.
    ASSERT_TRUE(XmlRpcLoadList(f.connection, 2, 5, topics.ds, rows, fault));
    EXPECT_EQ(rows.size(), 2);
    // Clearing keeps each size check to the load just made.
    rows.clear();
    ASSERT_TRUE(XmlRpcLoadList(f.connection, 2, 9, topics.ds, rows, fault));
    EXPECT_TRUE(rows.isEmpty());
    // Categories have no count method; the empty struct is dropped.
    XmlRpcListDataSet categories(false);
    ASSERT_TRUE(XmlRpcLoadList(f.connection, 0, 0, categories.ds, rows, fault));
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows[0][1].toString(), QStringLiteral("Общий"));

    const QStringList sent = f.requests();
    // Five calls in all: count and list for section 5, count and list for section 9, and the
    // categories list alone.
    ASSERT_EQ(sent.size(), 5);
    // The '<' added after the ints makes the last number end there, so 5 cannot pass for 50.
    const auto ints = [](std::initializer_list<int> v) {
        QString s;
        for (int i : v)
            s += QStringLiteral("<param><value><int>%1</int></value></param>").arg(i);
        return s;
    };
    EXPECT_TRUE(sent[0].startsWith(QStringLiteral("<methodName>countTopics</methodName><params>") + ints({5}) + u'<'));
    EXPECT_TRUE(sent[1].startsWith(QStringLiteral("<methodName>listTopics</methodName><params>") + ints({5, 1, 2}) + u'<'));
    EXPECT_TRUE(sent[2].startsWith(QStringLiteral("<methodName>countTopics</methodName>")));
    // A count of 0: no paging parameters.
    EXPECT_TRUE(sent[3].startsWith(QStringLiteral("<methodName>listTopics</methodName><params>") + ints({9}) + u'<'));
    EXPECT_TRUE(sent[4].startsWith(QStringLiteral("<methodName>listCategories</methodName><params></params>")));
}

// A fault on the count throws, and the exception message carries the raw response; a fault on the
// list instead returns false with the fault put into text as faultCode and faultString on two
// lines.
TEST(ZRXmlRpcLists, FaultsOnCountAndList)
{
    XmlRpcForumFixture f;
    ASSERT_NE(f.server.port, 0);
    XmlRpcListDataSet topics(false);
    TVariantRows rows;
    QString fault;
    // test.setFault arms the server to answer the named method with this code and text.
    f.call(QStringLiteral("test.setFault"), {xmlRpcS("countTopics"), xmlRpcI(7), xmlRpcS("Сбой счёта")});
    try {
        XmlRpcLoadList(f.connection, 2, 5, topics.ds, rows, fault);
        // Reached only if the load did not throw.
        ADD_FAILURE() << "no exception";
    } catch (const qv::Exception &e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("<methodResponse>")));
        EXPECT_TRUE(e.message().contains(QStringLiteral("Сбой счёта")));
    }
    f.call(QStringLiteral("test.setFault"), {xmlRpcS("listCategories"), xmlRpcI(3), xmlRpcS("Нет доступа")});
    // Tag 0 has no count method, so the listCategories fault is the first and only answer.
    EXPECT_FALSE(XmlRpcLoadList(f.connection, 0, 0, topics.ds, rows, fault));
    EXPECT_EQ(fault, QStringLiteral("faultCode = 3\r\nfaultString = Нет доступа"));
    EXPECT_TRUE(rows.isEmpty());
}

TEST(ZRXmlRpcLists, SendingChanges)
{
    XmlRpcForumFixture f;
    ASSERT_NE(f.server.port, 0);
    XmlRpcListDataSet categories(false);
    XmlRpcListDataSet sections(true);
    QString fault;
    bool inserted = false;

    // A new category, then a new section under it with the category's server id.
    TVariantArray category{-1, QStringLiteral("Новая")};
    // Id -1 marks a row the server has not seen; on success slot 0 takes the server id and the
    // flag reports an insert.
    ASSERT_TRUE(XmlRpcSendRecord(f.connection, 0, categories.ds, category, urInsert, fault, &inserted)) << fault.toStdString();
    EXPECT_TRUE(inserted);
    const qint64 categoryId = category[0].toLongLong();
    EXPECT_GT(categoryId, 0);
    // The new category's server id goes in slot 2 and travels as an int member of the addSection
    // struct.
    TVariantArray section{-2, QStringLiteral("Раздел"), categoryId};
    ASSERT_TRUE(XmlRpcSendRecord(f.connection, 1, sections.ds, section, urInsert, fault, &inserted));
    EXPECT_GT(section[0].toLongLong(), categoryId);

    // An update with an id below 1 goes as an insert; an insert with a server id as an update.
    TVariantArray unsaved{0, QStringLiteral("Ещё одна")};
    // urUpdate with id 0 still goes as addCategory, since the id is below 1.
    ASSERT_TRUE(XmlRpcSendRecord(f.connection, 0, categories.ds, unsaved, urUpdate, fault, &inserted));
    EXPECT_TRUE(inserted);
    TVariantArray known{categoryId, QStringLiteral("Переименована")};
    // urInsert with a positive id goes as updateCategory, the id sent as its first parameter, and
    // the flag stays false.
    ASSERT_TRUE(XmlRpcSendRecord(f.connection, 0, categories.ds, known, urInsert, fault, &inserted));
    EXPECT_FALSE(inserted);
    // A deleted row that never reached the server sends nothing; a kind without the method neither.
    TVariantArray gone{-5, QStringLiteral("x")};
    // The negative id never reached the server, so the delete sends nothing and still succeeds;
    // the flag argument may be left out.
    ASSERT_TRUE(XmlRpcSendRecord(f.connection, 0, categories.ds, gone, urDelete, fault));
    // Tag 11 has no delete method, so this also sends nothing and succeeds.
    ASSERT_TRUE(XmlRpcSendRecord(f.connection, 11, categories.ds, known, urDelete, fault));
    // A fault leaves the values alone.
    f.call(QStringLiteral("test.setFault"), {xmlRpcS("deleteCategory"), xmlRpcI(9), xmlRpcS("Занято")});
    EXPECT_FALSE(XmlRpcSendRecord(f.connection, 0, categories.ds, known, urDelete, fault));
    EXPECT_EQ(fault, QStringLiteral("faultCode = 9\r\nfaultString = Занято"));
    // The id in slot 0 is the same after the fault.
    EXPECT_EQ(known[0].toLongLong(), categoryId);

    const QStringList sent = f.requests();
    // Five requests: three adds, one update and the faulted delete; the two skipped deletes left
    // no body.
    ASSERT_EQ(sent.size(), 5);
    // The struct sent opens with the title member.
    EXPECT_TRUE(sent[0].startsWith(QStringLiteral("<methodName>addCategory</methodName><params><param><value><struct>"
                                                  "<member><name>title</name><value><string>Новая</string>")));
    EXPECT_TRUE(sent[1].startsWith(QStringLiteral("<methodName>addSection</methodName>")));
    EXPECT_TRUE(sent[1].contains(QStringLiteral("<name>category</name><value><int>%1</int>").arg(categoryId)));
    EXPECT_TRUE(sent[2].startsWith(QStringLiteral("<methodName>addCategory</methodName>")));
    EXPECT_TRUE(sent[3].startsWith(QStringLiteral("<methodName>updateCategory</methodName><params><param><value><int>%1</int>").arg(categoryId)));
    EXPECT_TRUE(sent[4].startsWith(QStringLiteral("<methodName>deleteCategory</methodName>")));
}
