// The reader of rowsets saved in the ADO XML persistence format: a table of small documents with the
// fields and rows each must give, and documents that must be refused with a clear message.

#include "platform/core/variant.h"
#include "platform/data/connection/dataerror.h"
#include "platform/data/xmlrowset/xmlrowset.h"

#include <QDate>
#include <QDateTime>
#include <QTime>
#include <QTimeZone>

#include <gtest/gtest.h>

using namespace qv::data;

namespace {

// The start of every test document: the root element with its namespace declarations, the schema
// and the opening of the row type. rowsetDoc closes what this leaves open.
const char *const RowsetHead = "<xml xmlns:s='uuid:BDC6E3F0-6DA3-11d1-A2A3-00AA00C14882'\n"
                               " xmlns:dt='uuid:C2F41010-65B3-11d1-A29F-00AA00C14882'\n"
                               " xmlns:rs='urn:schemas-microsoft-com:rowset' xmlns:z='#RowsetSchema'>\n"
                               "<s:Schema id='RowsetSchema'><s:ElementType name='row' content='eltOnly'>\n";

// A document from its column descriptions and the inside of rs:data.
QString rowsetDoc(const QString &columns, const QString &data)
{
    // Columns go inside the row ElementType, before s:extends, and the row markup goes inside
    // rs:data. Empty data gives a document with a schema and no rows.
    return QString::fromUtf8(RowsetHead) + columns +
           QStringLiteral("<s:extends type='rs:rowbase'/></s:ElementType></s:Schema>\n<rs:data>") + data +
           QStringLiteral("</rs:data></xml>");
}

QString column(const char *name, int number, const char *datatype)
{
    // The type text is pasted in as raw attributes. For example, column("a", 1, "dt:type='int'")
    // gives <s:AttributeType name='a' rs:number='1'><s:datatype dt:type='int'/></s:AttributeType>.
    return QStringLiteral("<s:AttributeType name='%1' rs:number='%2'><s:datatype %3/></s:AttributeType>\n")
        .arg(QString::fromUtf8(name))
        .arg(number)
        .arg(QString::fromUtf8(datatype));
}

QVariant nullValue()
{
    // A QVariant holding nullptr, used in the expected rows where the reader must report Null.
    return QVariant::fromValue(nullptr);
}

// One expected field; size is 0 wherever the column gives no length.
struct ExpectedField {
    QString name;
    FieldType type;
    int size;
};

// One document with the fields it must produce and its rows, each row's values in field order. An
// empty xml means the document is built by cp1251Document instead.
struct RowsetCase {
    const char *title;
    QString xml;
    QList<ExpectedField> fields;
    QList<QVariantList> rows;
};

QList<RowsetCase> rowsetCases()
{
    using T = FieldType;
    QList<RowsetCase> cases;

    // The expected types follow the value range. i1, i2 and ui1 become SmallInt and ui2 becomes
    // Word. ui4 becomes LargeInt, because 4294967295 does not fit in Integer, and so do i8 and
    // ui8.
    cases.append({"integers of every size",
                  rowsetDoc(column("a", 1, "dt:type='i1'") + column("b", 2, "dt:type='i2'") + column("c", 3, "dt:type='i4'") +
                                column("d", 4, "dt:type='int'") + column("e", 5, "dt:type='i8'") +
                                column("f", 6, "dt:type='ui1'") + column("g", 7, "dt:type='ui2'") +
                                column("h", 8, "dt:type='ui4'") + column("i", 9, "dt:type='ui8'"),
                            QStringLiteral("<z:row a='-128' b='-32768' c='-2147483648' d='7' e='-9223372036854775808'"
                                           " f='255' g='65535' h='4294967295' i='9223372036854775807'/>")),
                  {{"a", T::SmallInt, 0}, {"b", T::SmallInt, 0}, {"c", T::Integer, 0}, {"d", T::Integer, 0},
                   {"e", T::LargeInt, 0}, {"f", T::SmallInt, 0}, {"g", T::Word, 0}, {"h", T::LargeInt, 0},
                   {"i", T::LargeInt, 0}},
                  {{-128, -32768, qint64(-2147483648LL), 7, std::numeric_limits<qint64>::min(), 255, 65535,
                    qint64(4294967295LL), std::numeric_limits<qint64>::max()}}});

    // A number column with the numeric dbtype must become BCD, while the currency dbtype and
    // fixed.14.4 become Currency. Booleans are given as 'True' and '0'. The doubles here are
    // compared with EXPECT_DOUBLE_EQ.
    cases.append({"floats, decimals, currency and Booleans",
                  rowsetDoc(column("r4", 1, "dt:type='r4'") + column("r8", 2, "dt:type='float'") +
                                column("num", 3, "dt:type='number' rs:dbtype='numeric' rs:precision='12' rs:scale='2'") +
                                column("cur", 4, "dt:type='number' rs:dbtype='currency'") +
                                column("fix", 5, "dt:type='fixed.14.4'") + column("ok", 6, "dt:type='boolean'") +
                                column("no", 7, "dt:type='boolean'"),
                            QStringLiteral("<z:row r4='1.5' r8='-2.5E+3' num='1234.56' cur='99.9900' fix='0.0001'"
                                           " ok='True' no='0'/>")),
                  {{"r4", T::Float, 0}, {"r8", T::Float, 0}, {"num", T::BCD, 0}, {"cur", T::Currency, 0},
                   {"fix", T::Currency, 0}, {"ok", T::Boolean, 0}, {"no", T::Boolean, 0}},
                  {{1.5, -2500.0, 1234.56, 99.99, 0.0001, true, false}}});

    // The maxLength gives the field size, and dbtype 'str' makes a narrow String, otherwise
    // WideString. A long column becomes Memo with size 0. Column e is missing from the row, so it
    // must be Null. The entities &amp; and &#xA; must be decoded.
    cases.append({"strings, memos and a Null",
                  rowsetDoc(column("s", 1, "dt:type='string' rs:dbtype='str' dt:maxLength='20'") +
                                column("w", 2, "dt:type='string' dt:maxLength='10'") +
                                column("m", 3, "dt:type='string' rs:dbtype='str' dt:maxLength='2147483647' rs:long='true'") +
                                column("e", 4, "dt:type='string' dt:maxLength='5'"),
                            QStringLiteral("<z:row s='a &amp; b' w='' m='line1&#xA;line2'/>")),
                  {{"s", T::String, 20}, {"w", T::WideString, 10}, {"m", T::Memo, 0}, {"e", T::WideString, 5}},
                  {{QStringLiteral("a & b"), QString(), QStringLiteral("line1\nline2"), nullValue()}}});

    // The dd column is declared as a date but holds a full date-time text, and it must still come
    // out as a date. Digits beyond milliseconds are cut, giving 123 ms. A 'Z' time is expected
    // converted to local time.
    cases.append({"dates, times and date-times in the ISO form",
                  rowsetDoc(column("d", 1, "dt:type='date'") + column("t", 2, "dt:type='time'") +
                                column("dt", 3, "dt:type='dateTime' rs:dbtype='timestamp'") +
                                column("ms", 4, "dt:type='dateTime'") + column("dd", 5, "dt:type='date'") +
                                column("tz", 6, "dt:type='dateTime.tz'"),
                            QStringLiteral("<z:row d='1999-12-31' t='23:59:58' dt='2024-02-29T13:45:10'"
                                           " ms='2001-01-01T00:00:00.123456789' dd='1899-12-30T00:00:00'"
                                           " tz='2020-06-01T10:00:00Z'/>")),
                  {{"d", T::Date, 0}, {"t", T::Time, 0}, {"dt", T::DateTime, 0}, {"ms", T::DateTime, 0},
                   {"dd", T::Date, 0}, {"tz", T::DateTime, 0}},
                  {{QDate(1999, 12, 31), QTime(23, 59, 58), QDateTime(QDate(2024, 2, 29), QTime(13, 45, 10)),
                    QDateTime(QDate(2001, 1, 1), QTime(0, 0, 0, 123)), QDate(1899, 12, 30),
                    QDateTime(QDate(2020, 6, 1), QTime(10, 0), QTimeZone::utc()).toLocalTime()}}});

    // Base64 with a space inside must decode. The id comes back upper-cased in braces with size
    // 38: 32 hex digits, 4 dashes and 2 braces.
    cases.append({"binary values and ids",
                  rowsetDoc(column("hex", 1, "dt:type='bin.hex' dt:maxLength='16'") +
                                column("b64", 2, "dt:type='bin.base64' rs:long='true'") + column("id", 3, "dt:type='uuid'"),
                            QStringLiteral("<z:row hex='00ff10' b64='AQID BA==' id='{6b29fc40-ca47-1067-b31d-00dd010662da}'/>")),
                  {{"hex", T::VarBytes, 16}, {"b64", T::Blob, 0}, {"id", T::Guid, 38}},
                  {{QByteArray::fromHex("00ff10"), QByteArray("\x01\x02\x03\x04"),
                    QStringLiteral("{6B29FC40-CA47-1067-B31D-00DD010662DA}")}}});

    // With no rows the column must still be read from the schema.
    cases.append({"an empty rowset",
                  rowsetDoc(column("id", 1, "dt:type='int'"), QString()),
                  {{"id", T::Integer, 0}},
                  {}});

    // rs:name replaces name as the field name, and a dt:type may sit on the AttributeType itself.
    // Columns follow rs:number rather than document order, so Id (number 1) comes first although
    // it is described second. Attributes in a row may come in any order.
    cases.append({"encoded column names and columns in the order of their numbers",
                  rowsetDoc(QStringLiteral("<s:AttributeType name='c1' rs:name='Имя поля' rs:number='2'>"
                                           "<s:datatype dt:type='string' dt:maxLength='30'/></s:AttributeType>"
                                           "<s:AttributeType name='Id' rs:number='1' dt:type='int'/>"),
                            QStringLiteral("<z:row Id='1' c1='первый'/><z:row c1='второй' Id='2'/>")),
                  {{"Id", T::Integer, 0}, {QStringLiteral("Имя поля"), T::WideString, 30}},
                  {{1, QStringLiteral("первый")}, {2, QStringLiteral("второй")}}});

    // The rows expected are 1, 2, 4 and 5. The updated row takes id 2 from rs:original and its new
    // name from the row that follows. The deleted row 3 is dropped, and inserted row 5 has no
    // name, so its name is Null.
    cases.append({"pending changes: inserted rows, updated rows with their current values, deleted rows skipped",
                  rowsetDoc(column("id", 1, "dt:type='int'") + column("name", 2, "dt:type='string' dt:maxLength='20'"),
                            QStringLiteral("<z:row id='1' name='один'/>"
                                           "<rs:update><rs:original><z:row id='2' name='два'/></rs:original>"
                                           "<z:row name='два новое'/></rs:update>"
                                           "<rs:delete><z:row id='3' name='три'/></rs:delete>"
                                           "<rs:insert><z:row id='4' name='четыре'/><z:row id='5'/></rs:insert>")),
                  {{"id", T::Integer, 0}, {"name", T::WideString, 20}},
                  {{1, QStringLiteral("один")},
                   {2, QStringLiteral("два новое")},
                   {4, QStringLiteral("четыре")},
                   {5, nullValue()}}});

    // Empty xml here sends the reader the bytes from cp1251Document, whose prolog declares the
    // encoding.
    cases.append({"Cyrillic text from a windows-1251 document",
                  QString(), // made from bytes below
                  {{"name", T::String, 40}},
                  {{QStringLiteral("Привет, мир")}}});
    return cases;
}

QByteArray cp1251Document()
{
    // The text is the same as the expected row so the reader's decoding of the declared encoding
    // can be checked against it.
    const QString doc = rowsetDoc(column("name", 1, "dt:type='string' rs:dbtype='str' dt:maxLength='40'"),
                                  QStringLiteral("<z:row name='Привет, мир'/>"));
    QByteArray bytes = "<?xml version='1.0' encoding='windows-1251'?>\n";
    // Every character of the document lies in code page 1251; write it byte by byte.
    for (QChar ch : doc) {
        const ushort u = ch.unicode();
        if (u < 0x80)
            bytes.append(static_cast<char>(u));
        else if (u >= 0x410 && u <= 0x44F)
            bytes.append(static_cast<char>(0xC0 + (u - 0x410)));
        else
            ADD_FAILURE() << "character outside the test's table";
    }
    return bytes;
}

TEST(XmlRowset, ReadsEveryDocumentOfTheTable)
{
    for (const RowsetCase &c : rowsetCases()) {
        SCOPED_TRACE(c.title);
        const std::shared_ptr<RowStore> store =
            c.xml.isEmpty() ? ReadXmlRowset(cp1251Document()) : ReadXmlRowset(c.xml);
        // ASSERT stops the case before c.fields is indexed beyond its end.
        ASSERT_EQ(store->columnCount(), c.fields.size());
        for (int col = 0; col < store->columnCount(); ++col) {
            SCOPED_TRACE(col);
            EXPECT_EQ(store->column(col).name, c.fields[col].name);
            EXPECT_EQ(store->column(col).type, c.fields[col].type);
            EXPECT_EQ(store->column(col).size, c.fields[col].size);
        }
        ASSERT_EQ(store->size(), static_cast<quint32>(c.rows.size()));
        for (quint32 row = 0; row < store->size(); ++row) {
            for (int col = 0; col < store->columnCount(); ++col) {
                SCOPED_TRACE(QStringLiteral("row %1 column %2").arg(row).arg(col).toStdString());
                const QVariant want = c.rows[static_cast<int>(row)][col];
                const QVariant got = store->value(row, col);
                // Expected values for which qv::isNullOrEmpty holds are checked only through
                // isNull.
                if (qv::isNullOrEmpty(want)) {
                    EXPECT_TRUE(store->isNull(row, col)) << got.toString().toStdString();
                } else if (want.typeId() == QMetaType::Double) {
                    EXPECT_DOUBLE_EQ(got.toDouble(), want.toDouble());
                } else {
                    EXPECT_FALSE(store->isNull(row, col));
                    EXPECT_EQ(got.toString(), want.toString());
                    // Byte arrays are compared a second time as raw bytes, besides their string
                    // forms.
                    if (want.typeId() == QMetaType::QByteArray) {
                        EXPECT_EQ(got.toByteArray(), want.toByteArray());
                    }
                }
            }
        }
    }
}

TEST(XmlRowset, ColumnDetailsComeFromTheSchema)
{
    // Only the schema matters here, so the data is left empty.
    const auto store = ReadXmlRowset(rowsetDoc(
        column("n", 1, "dt:type='number' rs:dbtype='numeric' rs:precision='12' rs:scale='2' rs:maybenull='false'") +
            column("s", 2, "dt:type='string'"),
        QString()));
    EXPECT_EQ(store->column(0).precision, 12);
    EXPECT_EQ(store->column(0).scale, 2);
    // rs:maybenull='false' clears nullable; the column that does not give it stays nullable.
    EXPECT_FALSE(store->column(0).nullable);
    EXPECT_TRUE(store->column(1).nullable);
    // A string column with no maxLength must become WideMemo.
    EXPECT_EQ(store->column(1).type, FieldType::WideMemo); // no length given
}

TEST(XmlRowset, RefusesMalformedAndForeignDocumentsWithAClearMessage)
{
    const struct {
        const char *title;
        QString xml;
        const char *messagePart;
    } cases[] = {
        {"not XML at all", QStringLiteral("hello"), "строка 1"},
        {"an unclosed element", rowsetDoc(column("a", 1, "dt:type='int'"), QStringLiteral("<z:row a='1'>")),
         "строка 7, позиция"},
        {"an empty text", QString(), "строка"},
        {"a foreign document", QStringLiteral("<root><item a='1'/></root>"), "нет описания столбцов (s:Schema)"},
        {"no data", QString::fromUtf8(RowsetHead) + column("a", 1, "dt:type='int'") +
                        QStringLiteral("</s:ElementType></s:Schema></xml>"),
         "нет данных (rs:data)"},
        {"no columns", rowsetDoc(QString(), QString()), "нет ни одного столбца"},
        {"a column without a name",
         rowsetDoc(QStringLiteral("<s:AttributeType rs:number='1'/>"), QString()), "нет имени"},
        {"a column twice", rowsetDoc(column("a", 1, "dt:type='int'") + column("A", 2, "dt:type='int'"), QString()),
         "описан дважды"},
        {"an integer out of range", rowsetDoc(column("a", 1, "dt:type='i1'"), QStringLiteral("<z:row a='128'/>")),
         "Значение \"128\" столбца \"a\" (строка данных 1) не соответствует типу i1"},
        {"a word as a number", rowsetDoc(column("a", 1, "dt:type='float'"), QStringLiteral("<z:row a='x'/>")),
         "не соответствует типу float"},
        {"a wrong date", rowsetDoc(column("a", 1, "dt:type='date'"), QStringLiteral("<z:row a='2023-02-30'/>")),
         "не соответствует типу date"},
        {"a wrong Boolean", rowsetDoc(column("a", 1, "dt:type='boolean'"), QStringLiteral("<z:row a='yes'/>")),
         "не соответствует типу boolean"},
        {"odd hex digits", rowsetDoc(column("a", 1, "dt:type='bin.hex'"), QStringLiteral("<z:row a='abc'/>")),
         "не соответствует типу bin.hex"},
        {"bad Base64", rowsetDoc(column("a", 1, "dt:type='bin.base64'"), QStringLiteral("<z:row a='@@@'/>")),
         "не соответствует типу bin.base64"},
        {"a bad id", rowsetDoc(column("a", 1, "dt:type='uuid'"), QStringLiteral("<z:row a='nope'/>")),
         "не соответствует типу uuid"},
        {"data before the schema",
         QStringLiteral("<xml xmlns:rs='urn:schemas-microsoft-com:rowset'><rs:data/></xml>"), "до описания столбцов"},
    };
    // Each document must throw DataError whose message contains the case's fragment. Returning
    // normally reaches ADD_FAILURE instead.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.title);
        try {
            ReadXmlRowset(c.xml);
            ADD_FAILURE() << "no error";
        } catch (const DataError &e) {
            EXPECT_TRUE(e.message().contains(QString::fromUtf8(c.messagePart))) << e.message().toStdString();
        }
    }
}

// Reads two rows through the data set interface, then checks that it cannot be edited.
TEST(XmlRowset, DataSetOpensTheTextReadOnlyAndRefusesEdits)
{
    XmlRowsetDataSet ds;
    ds.setXml(rowsetDoc(column("id", 1, "dt:type='int'") + column("name", 2, "dt:type='string' dt:maxLength='20'"),
                        QStringLiteral("<z:row id='1' name='a'/><z:row id='2' name='b'/>")));
    ds.open();
    ASSERT_EQ(ds.fieldCount(), 2);
    EXPECT_EQ(ds.recordCount(), 2);
    // last moves to the second row, whose name is "b".
    ds.last();
    EXPECT_EQ(ds.fieldByName(u"name")->asString(), QStringLiteral("b"));
    EXPECT_FALSE(ds.canModify());
    EXPECT_THROW(ds.edit(), DataError);

    // A failed open leaves the data set closed.
    ds.close();
    ds.setXml(QStringLiteral("<broken"));
    EXPECT_THROW(ds.open(), DataError);
    // After the failed open the data set must not be left active.
    EXPECT_FALSE(ds.active());
}

} // namespace
