// The writer of rowsets in the ADO XML persistence format: what it writes must read back through the
// rowset reader as the same columns and values, Null values left out of their rows.

#include "platform/core/variant.h"
#include "platform/data/datasets/field.h"
#include "platform/data/datasets/memorytable.h"
#include "platform/data/xmlrowset/xmlrowset.h"
#include "platform/data/xmlrowset/xmlrowsetwriter.h"

#include <QDate>
#include <QDateTime>
#include <QTime>

#include <gtest/gtest.h>

using namespace qv::data;

namespace {

// One column of the written table: the type and size it is created with, and readType, the type
// expected back after reading.
struct WriterColumn {
    const char *name;
    FieldType type;
    int size;
    FieldType readType; // what the reader makes of it
};

// The order here is the field order of the table and of the read-back checks, and it matches the
// value order in writerRows.
const WriterColumn WriterColumns[] = {
    {"id", FieldType::Integer, 0, FieldType::Integer},
    {"small", FieldType::SmallInt, 0, FieldType::SmallInt},
    {"big", FieldType::LargeInt, 0, FieldType::LargeInt},
    {"flag", FieldType::Boolean, 0, FieldType::Boolean},
    {"ratio", FieldType::Float, 0, FieldType::Float},
    {"name", FieldType::WideString, 40, FieldType::WideString},
    {"memo", FieldType::WideMemo, 0, FieldType::WideMemo},
    {"born", FieldType::Date, 0, FieldType::Date},
    {"at", FieldType::DateTime, 0, FieldType::DateTime},
    {"data", FieldType::VarBytes, 20, FieldType::VarBytes},
    {"имя поля", FieldType::WideString, 10, FieldType::WideString}, // no XML name: written as c<N>
};

// Row 1 carries markup characters, quotes, CR LF, a tab, a zero byte and a 0xFF byte, a date
// before 1900 and milliseconds. Row 2 is mostly Null. Row 3 holds edge values: the SmallInt
// minimum, 1e300, an empty string, a single space, a leap day and an empty byte array.
QList<QVariantList> writerRows()
{
    const QVariant null = qv::nullVariant();
    return {
        {1, 7, qint64(5000000000), true, 1.5, QStringLiteral("Рубрика «один» & <два>"),
         QStringLiteral("строка 1\r\nстрока 2\t\"в кавычках\" 'и так'"), QDate(1850, 3, 1),
         QDateTime(QDate(2026, 12, 14), QTime(10, 30, 15, 250)), QByteArray("\x00\x01\xff", 3), QStringLiteral("ё")},
        {2, null, null, false, -0.1, null, null, null, null, null, null},
        {3, -32768, qint64(-1), null, 1e300, QString(), QStringLiteral(" "), QDate(2000, 2, 29),
         QDateTime(QDate(1999, 12, 31), QTime(23, 59, 59)), QByteArray(), QStringLiteral("x")},
    };
}

void fillWriterTable(MemoryTable &t)
{
    // The fields are added before open, since open creates the table from these definitions.
    for (const WriterColumn &c : WriterColumns) {
        MemoryFieldDef def;
        def.Name = QString::fromUtf8(c.name);
        def.Type = c.type;
        def.Size = c.size;
        t.AddField(def);
    }
    t.open();
    for (const QVariantList &row : writerRows()) {
        t.append();
        // Values are set by position, so each row must list its values in the order of
        // WriterColumns.
        for (int i = 0; i < row.size(); ++i)
            t.fields().at(i)->setValue(row.at(i));
        t.post();
    }
}

} // namespace

TEST(XmlRowsetWriter, WritesWhatTheReaderReadsBack)
{
    MemoryTable table;
    fillWriterTable(table);
    // A row other than the first is made current so the test can see whether the writer puts the
    // position back after walking the rows.
    table.setRecNo(2);
    const QByteArray xml = WriteXmlRowset(table);
    EXPECT_EQ(table.recNo(), 2) << "the current row is kept";
    EXPECT_TRUE(xml.startsWith("<xml xmlns:s=\"uuid:BDC6E3F0-6DA3-11d1-A2A3-00AA00C14882\""));
    EXPECT_TRUE(xml.contains("<rs:data>"));
    EXPECT_TRUE(xml.contains("rs:name=\"имя поля\""));
    // A date-time is written with milliseconds (.250) and a date column with the date only.
    EXPECT_TRUE(xml.contains("at=\"2026-12-14T10:30:15.250\"")) << xml.constData();
    EXPECT_TRUE(xml.contains("born=\"1850-03-01\""));

    XmlRowsetDataSet read;
    read.setXml(QString::fromUtf8(xml));
    ASSERT_NO_THROW(read.open()) << xml.constData();
    ASSERT_EQ(read.fields().size(), std::size(WriterColumns));
    for (size_t i = 0; i < std::size(WriterColumns); ++i) {
        SCOPED_TRACE(WriterColumns[i].name);
        EXPECT_EQ(read.fields().at(int(i))->fieldName(), QString::fromUtf8(WriterColumns[i].name));
        EXPECT_EQ(read.fields().at(int(i))->dataType(), WriterColumns[i].readType);
    }
    EXPECT_EQ(read.fieldByName(QStringLiteral("name"))->size(), 40);
    const QList<QVariantList> rows = writerRows();
    ASSERT_EQ(read.recordCount(), rows.size());
    int r = 0;
    // r counts the rows read so that each one is compared with the row at the same position in
    // writerRows.
    for (read.first(); !read.eof(); read.next(), ++r) {
        for (int i = 0; i < rows[r].size(); ++i) {
            SCOPED_TRACE(QStringLiteral("row %1 column %2").arg(r).arg(i).toStdString());
            const QVariant want = rows[r].at(i);
            const Field *f = read.fields().at(i);
            // Null values are left out of the written rows, so they must read back as Null.
            if (qv::isNull(want)) {
                EXPECT_TRUE(f->isNull());
                continue;
            }
            // Bytes are compared raw, date-times as values and floats to within a few ULPs. Every
            // other value is compared by its string form.
            if (WriterColumns[i].type == FieldType::VarBytes)
                EXPECT_EQ(f->asBytes(), want.toByteArray());
            else if (WriterColumns[i].type == FieldType::DateTime)
                EXPECT_EQ(f->asDateTime(), want.toDateTime());
            else if (WriterColumns[i].type == FieldType::Float)
                EXPECT_DOUBLE_EQ(f->asFloat(), want.toDouble());
            else
                EXPECT_EQ(f->value().toString(), want.toString());
        }
    }
}

TEST(XmlRowsetWriter, ClosedOrEmptyTableGivesTheSchemaAndNoRows)
{
    MemoryTable table;
    // The one field keeps the default type of MemoryFieldDef. No row is ever appended, so the
    // output holds only the schema.
    MemoryFieldDef def;
    def.Name = QStringLiteral("id");
    table.AddField(def);
    table.open();
    XmlRowsetDataSet read;
    read.setXml(QString::fromUtf8(WriteXmlRowset(table)));
    read.open();
    EXPECT_EQ(read.fields().size(), 1);
    EXPECT_EQ(read.recordCount(), 0);
}
