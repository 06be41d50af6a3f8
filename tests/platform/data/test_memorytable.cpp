// The memory table: fields defined by code (tag, label, width, visibility, read-only, a lookup), rows in
// memory with the data set's editing and events, the read-only switch, locate, and loading every row of
// a query by field name; its grid model checked by QAbstractItemModelTester throughout.

#include "qvtest.h"

#include "platform/core/variant.h"
#include "platform/data/connection/connection.h"
#include "platform/data/connection/dataerror.h"
#include "platform/data/datasets/datasetmodel.h"
#include "platform/data/datasets/datasource.h"
#include "platform/data/datasets/memorytable.h"
#include "platform/data/datasets/query.h"

#include <QAbstractItemModelTester>

#include <gtest/gtest.h>

using namespace qv::data;

namespace {

// Builds a MemoryFieldDef whose arguments after the type default to size 0, no label, width 0,
// visible, tag 0 and writable, so each call passes only the leading settings it needs.
MemoryFieldDef memField(const QString &name, FieldType type, int size = 0, const QString &label = QString(),
                        int width = 0, bool visible = true, int tag = 0, bool readOnly = false)
{
    MemoryFieldDef def;
    def.Name = name;
    def.Type = type;
    def.Size = size;
    def.Label = label;
    def.DisplayWidth = width;
    def.Visible = visible;
    def.Tag = tag;
    def.ReadOnly = readOnly;
    return def;
}

// Each test gets a rubrics table holding two rows (1 Наука, 2 Космос) as the lookup source, and a
// table with its six fields defined but not opened. The table is shown through a DataSource and a
// DataSetModel, which a QAbstractItemModelTester watches in Fatal mode throughout.
class MemoryTableTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        rubrics.AddField(memField(QStringLiteral("IdRubric"), FieldType::Integer));
        rubrics.AddField(memField(QStringLiteral("RubricName"), FieldType::String, 40));
        // The rubrics table is opened before its rows are appended and posted one at a time, so
        // the lookup field finds them later.
        rubrics.open();
        for (const auto &[id, name] : {std::pair{1, "Наука"}, std::pair{2, "Космос"}}) {
            rubrics.append();
            rubrics.fieldByName(u"IdRubric")->setValue(id);
            rubrics.fieldByName(u"RubricName")->setValue(QString::fromUtf8(name));
            rubrics.post();
        }
        defineRows(table);
        // The data set is bound to the source before the source goes to the model, and the tester
        // is created last, so it watches the model from the first change on.
        source.setDataSet(&table);
        model.setDataSource(&source);
        tester = std::make_unique<QAbstractItemModelTester>(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    }

    // Of the six fields, RecID (tag -1) and IdRubric are hidden, Fixed is read-only, and
    // IdRubric_lookup shows RubricName from the rubrics row whose IdRubric equals this row's. The
    // four visible ones are IdInstance, Title, Fixed and the lookup, which become model columns 0
    // to 3.
    void defineRows(MemoryTable &t)
    {
        t.AddField(memField(QStringLiteral("RecID"), FieldType::Integer, 0, QString(), 0, false, -1));
        t.AddField(memField(QStringLiteral("IdInstance"), FieldType::Integer, 0, QStringLiteral("Код")));
        t.AddField(memField(QStringLiteral("Title"), FieldType::String, 8000, QStringLiteral("Заголовок"), 30, true, 1));
        t.AddField(memField(QStringLiteral("IdRubric"), FieldType::Integer, 0, QString(), 0, false, 2));
        t.AddField(memField(QStringLiteral("Fixed"), FieldType::String, 10, QStringLiteral("Пост."), 0, true, 3, true));
        MemoryFieldDef rubric = memField(QStringLiteral("IdRubric_lookup"), FieldType::String, 8000,
                                         QStringLiteral("Рубрика"), 20, true, 2);
        rubric.LookupDataSet = &rubrics;
        rubric.KeyFields = QStringLiteral("IdRubric");
        rubric.LookupKeyFields = QStringLiteral("IdRubric");
        rubric.LookupResultField = QStringLiteral("RubricName");
        t.AddField(rubric);
    }

    // Appends and posts one row, leaving Fixed unset. The table must already be open.
    void add(int recId, int id, const QString &title, int rubric)
    {
        table.append();
        table.fieldByName(u"RecID")->setValue(recId);
        table.fieldByName(u"IdInstance")->setValue(id);
        table.fieldByName(u"Title")->setValue(title);
        table.fieldByName(u"IdRubric")->setValue(rubric);
        table.post();
    }

    MemoryTable rubrics;
    MemoryTable table;
    DataSource source;
    DataSetModel model;
    std::unique_ptr<QAbstractItemModelTester> tester;
};

} // namespace

TEST_F(MemoryTableTest, FieldsDefinedByCodeKeepTheirSettings)
{
    ASSERT_EQ(table.fieldCount(), 6);
    Field *title = table.fieldByName(u"Title");
    EXPECT_EQ(title->dataType(), FieldType::String);
    EXPECT_EQ(title->size(), 8000);
    EXPECT_EQ(title->displayLabel(), QStringLiteral("Заголовок"));
    EXPECT_EQ(title->displayWidth(), 30);
    EXPECT_EQ(table.FieldTag(title), 1);
    EXPECT_EQ(table.FieldTag(table.fieldByName(u"RecID")), -1);
    EXPECT_FALSE(table.fieldByName(u"RecID")->visible());
    EXPECT_TRUE(table.fieldByName(u"Fixed")->readOnly());
    EXPECT_EQ(table.fieldByName(u"IdRubric_lookup")->fieldKind(), FieldKind::Lookup);
    // The model shows the visible fields only.
    table.open();
    EXPECT_EQ(model.columnCount(), 4);
    EXPECT_EQ(model.headerData(3, Qt::Horizontal).toString(), QStringLiteral("Рубрика"));
    // Adding a field to an open table throws. ClearFields removes every field and closes the
    // table, after which the same fields can be defined and opened again.
    EXPECT_THROW(table.AddField(memField(QStringLiteral("Late"), FieldType::Integer)), DataError);
    table.ClearFields();
    EXPECT_EQ(table.fieldCount(), 0);
    EXPECT_FALSE(table.active());
    defineRows(table);
    table.open();
    EXPECT_EQ(model.columnCount(), 4);
}

TEST_F(MemoryTableTest, RowsAreEditedInMemoryWithTheDataSetsStatesAndEvents)
{
    // These counters are fed by the AfterPost and AfterDelete events.
    int posted = 0;
    int deleted = 0;
    table.AfterPost = [&](DataSet *) { ++posted; };
    table.AfterDelete = [&](DataSet *) { ++deleted; };
    table.open();
    EXPECT_EQ(table.state(), DataSetState::Browse);
    add(1, 10, QStringLiteral("Спутник"), 2);
    add(2, 0, QStringLiteral("Новая"), 1);
    add(3, 12, QStringLiteral("Телескоп"), 1);
    EXPECT_EQ(posted, 3);
    ASSERT_EQ(model.rowCount(), 3);
    // Row 0 has IdRubric 2, so its lookup column shows Космос.
    EXPECT_EQ(model.data(model.index(0, 3)).toString(), QStringLiteral("Космос"));
    // A read-only field refuses a value.
    table.edit();
    // Fixed is read-only, so setValue throws even in Edit state, and cancel leaves the row as it
    // was.
    EXPECT_THROW(table.fieldByName(u"Fixed")->setValue(QStringLiteral("x")), DataError);
    table.cancel();

    // A match makes locate move to that row and return true. A value with no match returns false.
    ASSERT_TRUE(table.locate(QStringLiteral("IdInstance"), 12));
    EXPECT_EQ(table.fieldByName(u"Title")->asString(), QStringLiteral("Телескоп"));
    EXPECT_FALSE(table.locate(QStringLiteral("IdInstance"), 99));
    table.edit();
    EXPECT_EQ(table.state(), DataSetState::Edit);
    table.fieldByName(u"Title")->setValue(QStringLiteral("Телескопы"));
    table.post();
    // Телескоп was the third row appended, so its new title appears in model row 2, column 1
    // (Title).
    EXPECT_EQ(model.data(model.index(2, 1)).toString(), QStringLiteral("Телескопы"));
    ASSERT_TRUE(table.locate(QStringLiteral("RecID"), 2));
    // Deleting the row with RecID 2 fires AfterDelete once and leaves two rows.
    table.deleteRecord();
    EXPECT_EQ(deleted, 1);
    EXPECT_EQ(table.recordCount(), 2);

    // Read-only: no edits, no inserts, no deletions.
    table.setReadOnly(true);
    EXPECT_FALSE(table.canModify());
    EXPECT_THROW(table.edit(), DataError);
    EXPECT_THROW(table.append(), DataError);
    // While the table is read-only, model.setData returns false. Once writable it returns true,
    // and the post that follows completes the edit it made to Title in row 0.
    EXPECT_FALSE(model.setData(model.index(0, 1), QStringLiteral("Другое")));
    table.setReadOnly(false);
    EXPECT_TRUE(model.setData(model.index(0, 1), QStringLiteral("Другое")));
    table.post();
    table.first();
    EXPECT_EQ(table.fieldByName(u"Title")->asString(), QStringLiteral("Другое"));
}

TEST_F(MemoryTableTest, LoadFromCopiesEveryRowByFieldName)
{
    Connection conn;
    conn.setConnectionString(qvtest::database().connectionString());
    conn.open();
    Query query;
    query.setConnection(&conn);
    // The query's columns meet the table's fields by name in any case (idinstance, TITLE,
    // IdRubric). Extra has no field, and RecID has no column. Ordered by title, the rows come as
    // Новая, Спутник, Телескоп.
    query.setSqlText(QStringLiteral(
        "select * from (values (10, 'Спутник', 2, 'лишнее'), (0, 'Новая', 1, 'x'), (12, 'Телескоп', null, 'y'))"
        " v(idinstance, TITLE, IdRubric, Extra) order by 2"));
    query.open();
    // The query is left on its last row so the test can check that LoadFrom does not move it.
    query.last();
    table.open();
    // This row must be replaced by the load, which leaves three rows rather than four.
    add(7, 7, QStringLiteral("Старая"), 1);

    std::vector<bool> fillingSeen;
    // AfterOpen fires once, during the load, while Filling is true. Afterwards Filling is false
    // again.
    table.AfterOpen = [&](DataSet *) { fillingSeen.push_back(table.Filling()); };
    table.LoadFrom(query);
    EXPECT_EQ(fillingSeen, std::vector<bool>{true});
    EXPECT_FALSE(table.Filling());
    // The source did not move.
    EXPECT_EQ(query.recNo(), 3);
    ASSERT_EQ(table.recordCount(), 3);
    ASSERT_EQ(model.rowCount(), 3);
    // After loading, the table is on its first row, Новая.
    EXPECT_EQ(table.recNo(), 1);
    EXPECT_EQ(table.fieldByName(u"Title")->asString(), QStringLiteral("Новая"));
    // The query has no RecID column, so RecID stays Null.
    EXPECT_TRUE(qv::isNull(table.fieldByName(u"RecID")->value()));
    // Row 1 is Спутник with IdRubric 2, so its lookup shows Космос.
    EXPECT_EQ(model.data(model.index(1, 3)).toString(), QStringLiteral("Космос"));
    ASSERT_TRUE(table.locate(QStringLiteral("IdInstance"), 12));
    // Телескоп's IdRubric is Null, so its lookup finds no rubric and reads as an empty string.
    EXPECT_TRUE(table.fieldByName(u"IdRubric")->isNull());
    EXPECT_TRUE(table.fieldByName(u"IdRubric_lookup")->asString().isEmpty());

    // Numbered while copied: the named field (any case) takes 1, 2, 3 in the source's order.
    table.LoadFrom(query, QStringLiteral("recid"));
    QStringList numbered;
    for (table.first(); !table.eof(); table.next())
        numbered << table.fieldByName(u"RecID")->asString() + u' ' + table.fieldByName(u"Title")->asString();
    EXPECT_EQ(numbered, (QStringList{QStringLiteral("1 Новая"), QStringLiteral("2 Спутник"), QStringLiteral("3 Телескоп")}));
    EXPECT_EQ(table.state(), DataSetState::Browse);
    table.LoadFrom(query);
    EXPECT_TRUE(qv::isNull(table.fieldByName(u"RecID")->value())) << "numbering is asked for each load";

    // A closed source gives an empty table.
    query.close();
    table.LoadFrom(query);
    // After loading from a closed source, the table stays open with no rows, and the model shows
    // none.
    EXPECT_TRUE(table.active());
    EXPECT_EQ(table.recordCount(), 0);
    EXPECT_EQ(model.rowCount(), 0);
}
