// The data-aware field editors over a data set held in memory: showing the value, starting the edit on
// typing, handing the value over on UpdateRecord and focus loss, read-only states, dates completed as
// typed, and a column that supplies its own in-place editor.

#include "platform/core/exception.h"
#include "platform/core/variant.h"
#include "platform/data/datasets/dataset.h"
#include "platform/data/datasets/datasource.h"
#include "platform/data/datasets/field.h"
#include "platform/grid/editors/dbcheckedit.h"
#include "platform/grid/editors/dbedit.h"
#include "platform/grid/dbgrid/dbgrid.h"
#include "platform/grid/editors/dblookupcombobox.h"
#include "platform/grid/treelist/gridcolumn.h"
#include "platform/grid/editors/spinedit.h"

#include "typetext.h"

#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <QTreeView>
#include <QVBoxLayout>
#include <gtest/gtest.h>

#include <memory>

namespace {

using qv::data::DataSetState;
using qv::data::Field;
using qv::data::FieldType;

// Holds an in-memory data set with four fields and two records, a data source over it, and a
// window. Editors are stacked in the window's layout under a plain line edit; that line edit only
// exists to take the focus away from them.
class FieldEditors : public testing::Test {
protected:
    void SetUp() override
    {
        // Fields are defined before open, so they make up the structure of the in-memory data set.
        new Field(&people, QStringLiteral("Name"), FieldType::String, 40);
        new Field(&people, QStringLiteral("Born"), FieldType::Date);
        new Field(&people, QStringLiteral("Score"), FieldType::Integer);
        new Field(&people, QStringLiteral("Active"), FieldType::Boolean);
        people.open();
        for (const QVariantList &row : {QVariantList{QStringLiteral("Анна"), QDate(1990, 5, 1), 10, true},
                                        QVariantList{QStringLiteral("Борис"), QDate(1985, 1, 2), 20, false}}) {
            people.append();
            for (int i = 0; i < row.size(); ++i)
                people.field(i)->setValue(row.at(i));
            people.post();
        }
        // Going back to the first record means every editor first shows Анна's values.
        people.first();
        source.setDataSet(&people);
        // Messages are collected instead of shown. The handler captures this, which is why
        // TearDown removes it before the fixture goes away.
        qv::grid::FieldDataLink::setErrorHandler([this](QWidget *, const QString &message) { errors << message; });
        layout = new QVBoxLayout(&window);
        other = new QLineEdit(&window);
        layout->addWidget(other);
    }
    void TearDown() override { qv::grid::FieldDataLink::setErrorHandler(nullptr); }

    // Binds the editor to the source and field before it is placed, so it already shows the
    // current record when the window appears.
    template <class Editor> Editor *add(Editor *editor, const QString &field)
    {
        editor->setDataSource(&source);
        editor->setDataField(field);
        layout->addWidget(editor);
        return editor;
    }
    void showWindow()
    {
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        // The window must be active, or focus changes and key clicks never reach the editors.
        QApplication::setActiveWindow(&window);
    }

    qv::data::DataSet people;
    qv::data::DataSource source;
    QWidget window;
    QVBoxLayout *layout = nullptr;
    QLineEdit *other = nullptr;
    QStringList errors;
};

TEST_F(FieldEditors, TypingEditsTheRecordAndTheValueGoesOverOnFocusLossAndUpdateRecord)
{
    auto *name = add(new qv::grid::DBEdit, QStringLiteral("Name"));
    auto *score = add(new qv::grid::DBSpinEdit, QStringLiteral("Score"));
    showWindow();
    EXPECT_EQ(name->text(), QStringLiteral("Анна"));
    EXPECT_EQ(score->text(), QStringLiteral("10"));
    EXPECT_FALSE(name->isReadOnly());

    name->setFocus();
    qvtest::typeText(name, QStringLiteral("ра"));
    // The first typed key starts editing the record through the source's AutoEdit.
    EXPECT_EQ(people.state(), DataSetState::Edit);
    EXPECT_EQ(people.fieldByName(QStringLiteral("Name"))->asString(), QStringLiteral("Анна")) << "not before leaving";
    // Only the loss of focus hands the typed text over to the field.
    other->setFocus();
    EXPECT_EQ(people.fieldByName(QStringLiteral("Name"))->asString(), QStringLiteral("Аннара"));

    score->setFocus();
    // Selecting everything first makes the typed 42 replace the 10 instead of being appended to
    // it.
    score->findChild<QLineEdit *>()->selectAll();
    QTest::keyClicks(score, QStringLiteral("42"));
    people.post(); // the post's UpdateRecord takes the typed number
    EXPECT_EQ(people.fieldByName(QStringLiteral("Score"))->asInteger(), 42);

    // Moving to another record shows it; Esc drops what was typed.
    people.next();
    EXPECT_EQ(name->text(), QStringLiteral("Борис"));
    name->setFocus();
    QTest::keyClicks(name, QStringLiteral("X"));
    // Esc restores the field's text in the editor; the record itself stays in Edit until cancel.
    QTest::keyClick(name, Qt::Key_Escape);
    EXPECT_EQ(name->text(), QStringLiteral("Борис"));
    people.cancel();
    EXPECT_TRUE(errors.isEmpty()) << errors.join(u'\n').toStdString();
}

TEST_F(FieldEditors, EditorsAreReadOnlyWhenTheFieldOrDataSetCannotChange)
{
    // The field is made read-only before binding, so the editor takes that state as it is bound.
    people.fieldByName(QStringLiteral("Name"))->setReadOnly(true);
    auto *name = add(new qv::grid::DBEdit, QStringLiteral("Name"));
    auto *active = add(new qv::grid::DBCheckEdit, QStringLiteral("Active"));
    showWindow();
    EXPECT_TRUE(name->isReadOnly());
    name->setFocus();
    QTest::keyClicks(name, QStringLiteral("z"));
    // A read-only editor ignores the key, so the data set never leaves Browse.
    EXPECT_EQ(people.state(), DataSetState::Browse);
    EXPECT_EQ(active->checkState(), Qt::Checked);

    // A source without AutoEdit refuses the key of a browsing record.
    people.fieldByName(QStringLiteral("Name"))->setReadOnly(false);
    source.setAutoEdit(false);
    // Clearing and setting the field binds the editor again, which makes it read the read-only
    // state once more.
    name->setDataField(QString());
    name->setDataField(QStringLiteral("Name"));
    EXPECT_FALSE(name->isReadOnly());
    name->setFocus();
    QTest::keyClicks(name, QStringLiteral("z"));
    // Without AutoEdit the key of a browsing record is dropped, so the text stays unchanged.
    EXPECT_EQ(name->text(), QStringLiteral("Анна"));
    EXPECT_EQ(people.state(), DataSetState::Browse);

    source.setAutoEdit(true);
    // A click flips Active from true to false and starts editing the record, because AutoEdit is
    // back on.
    active->click();
    EXPECT_EQ(people.state(), DataSetState::Edit);
    EXPECT_FALSE(people.fieldByName(QStringLiteral("Active"))->asBoolean());

    people.cancel();
    // A read-only data set makes the editor read-only after the next binding, even though the
    // field itself is writable.
    people.setReadOnly(true);
    name->setDataField(QString());
    name->setDataField(QStringLiteral("Name"));
    EXPECT_TRUE(name->isReadOnly());
}

TEST_F(FieldEditors, DatesAreCompletedAsTypedAndANonDateIsRefused)
{
    auto *born = add(new qv::grid::DBDateEdit(qv::grid::DBDateEdit::Kind::Date), QStringLiteral("Born"));
    showWindow();
    EXPECT_EQ(born->text(), QStringLiteral("01.05.1990"));
    born->setFocus();
    born->selectAll();
    // "0512" is read as day 05 and month 12, and the year is taken from today, so the expected
    // date depends on the year the test runs in.
    QTest::keyClicks(born, QStringLiteral("0512"));
    other->setFocus();
    EXPECT_EQ(people.fieldByName(QStringLiteral("Born"))->asDateTime().date(), QDate(QDate::currentDate().year(), 12, 5));

    born->setFocus();
    born->selectAll();
    // 31 February is no valid date: the handler gets one message and the field keeps 5 December.
    QTest::keyClicks(born, QStringLiteral("31.02"));
    other->setFocus();
    ASSERT_EQ(errors.size(), 1);
    EXPECT_EQ(errors.first(), QStringLiteral("'31.02' - неверная дата"));
    EXPECT_EQ(people.fieldByName(QStringLiteral("Born"))->asDateTime().date(), QDate(QDate::currentDate().year(), 12, 5));

    // valueOfText turns a text into a value without touching the field: a non-date throws, and
    // blank text gives null.
    EXPECT_THROW(born->valueOfText(QStringLiteral("abc")), qv::Exception);
    EXPECT_TRUE(qv::isNull(born->valueOfText(QStringLiteral("  "))));
    people.cancel();
}

// A column that makes a spin editor of its own for its cells.
class SpinColumn : public qv::grid::GridColumn {
public:
    using GridColumn::GridColumn;
    // Mutable because the hook it counts is const; the count shows how often the grid prepared an
    // editor.
    mutable int prepared = 0;
    QWidget *createInplaceEditor(QWidget *parent) const override { return new qv::grid::SpinEdit(parent); }
    void prepareInplaceEditor(QWidget *) const override { ++prepared; }
    void setInplaceEditorData(QWidget *editor, const QModelIndex &cell) const override
    {
        // The editor starts from the cell's raw value, not from its display text.
        static_cast<qv::grid::SpinEdit *>(editor)->setValue(cell.data(qv::grid::Role::Value).toDouble());
    }
    void setInplaceModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &cell) const override
    {
        // Writing back double the value shows that this method did the write: 10 is stored as 20.
        model->setData(cell, static_cast<qv::grid::SpinEdit *>(editor)->value() * 2, qv::grid::Role::Value);
    }
};

TEST_F(FieldEditors, AColumnCanSupplyItsOwnInplaceEditor)
{
    qv::grid::DBGrid grid;
    grid.setDataSource(&source);
    auto *column = new SpinColumn(&grid);
    grid.addColumn(column, QStringLiteral("Score"));
    grid.setOption(qv::grid::TreeListOption::Editing, true);
    grid.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&grid));
    // The focused node is the first record, whose Score is 10.
    const QModelIndex cell = grid.cell(grid.focusedNode(), column);
    grid.view()->edit(cell);
    auto *editor = grid.view()->findChild<qv::grid::SpinEdit *>();
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(column->prepared, 1);
    EXPECT_EQ(editor->value(), 10);
    // The delegate's setModelData is called directly, so the column's own setter has to be the
    // path the delegate takes.
    grid.view()->itemDelegate()->setModelData(editor, grid.view()->model(), cell);
    EXPECT_EQ(people.fieldByName(QStringLiteral("Score"))->asInteger(), 20);
    people.cancel();
}

TEST_F(FieldEditors, TheGridsDateEditorCompletesTypedDates)
{
    qv::grid::DBGrid grid;
    grid.setDataSource(&source);
    grid.createDefaultColumns();
    grid.setOption(qv::grid::TreeListOption::Editing, true);
    QStringList shown;
    grid.OnError = [&](qv::grid::TreeListControl *, const QString &message) { shown << message; };
    grid.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&grid));
    qv::grid::GridColumn *born = grid.columnByFieldName(QStringLiteral("Born"));
    const QModelIndex cell = grid.cell(grid.focusedNode(), born);
    struct Case {
        const char *typed;
        QDate stored; // invalid: refused, the value stays
    };
    const Case cases[] = {
        {"0512", QDate(QDate::currentDate().year(), 12, 5)},
        {"7.3.24", QDate(2024, 3, 7)},
        {"2023-02-01", QDate(2023, 2, 1)}, // an ISO date, read as the field reads it
        {"abc", QDate()},
    };
    for (const Case &c : cases) {
        const QDate before = people.fieldByName(QStringLiteral("Born"))->asDateTime().date();
        QAbstractItemDelegate *delegate = grid.view()->itemDelegate();
        // The unique_ptr deletes each case's editor before the next case, so every case starts
        // with a fresh editor.
        std::unique_ptr<QWidget> made(delegate->createEditor(grid.view()->viewport(), QStyleOptionViewItem(), cell));
        auto *editor = qobject_cast<QLineEdit *>(made.get());
        ASSERT_NE(editor, nullptr) << c.typed;
        // The editor is first loaded from the cell, as the grid would load it, and only then given
        // the typed text.
        delegate->setEditorData(editor, cell);
        editor->setText(QString::fromUtf8(c.typed));
        delegate->setModelData(editor, grid.view()->model(), cell);
        const QDate now = people.fieldByName(QStringLiteral("Born"))->asDateTime().date();
        // A two-digit year is expanded, so "7.3.24" is stored as 7 March 2024. A refused text
        // leaves whatever the previous case stored.
        EXPECT_EQ(now, c.stored.isValid() ? c.stored : before) << c.typed;
        // shown is never cleared, and only the last case is refused, so the expected count is 0
        // for every earlier case and 1 at "abc".
        EXPECT_EQ(shown.size(), c.stored.isValid() ? 0 : 1) << c.typed;
    }
    people.cancel();
}

} // namespace
