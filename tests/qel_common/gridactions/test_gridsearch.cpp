// Search, replace and footer summaries of grids on data sets of the reference database: the search
// dialog and its remembered texts, finding forward, backward and everywhere, replacing one by one and
// all at once through the data set's write texts, lookup replacement, the filter direction, grid mode,
// and the footer dialog.

#include "boxanswers.h"
#include "gridspace.h"

#include "platform/data/datasets/field.h"
#include "platform/data/datasets/query.h"
#include "platform/grid/treelist/gridcolumn.h"
#include "platform/grid/dbgrid/gridfilter.h"
#include "platform/grid/editors/numberformat.h"
#include "platform/grid/dbgrid/summarygroup.h"
#include "platform/grid/treelist/treelist.h"
#include "platform/grid/treelist/treelistnode.h"
#include "platform/registry/registry.h"
#include "qel_common/gridactions/view/tdxdbgridfooter.h"
#include "qel_common/gridactions/search/tdxdbgridsearchdlg.h"
#include "qel_common/gridactions/search/tdxsearchdlg.h"
#include "qel_common/gridactions/search/tdxsearchfind.h"
#include "qel_common/gridactions/search/tdxtreelistsearch.h"
#include "qel_common/gridactions/view/tfmfooterset.h"
#include "qel_common/ui/yestoallbox.h"

#include "qvtest.h"

#include <QCheckBox>
#include <QComboBox>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTest>
#include <QTreeView>

#include <functional>

using namespace qv::grid;
using qv::data::Field;
using qv::data::FieldKind;
using qv::data::FieldType;

namespace {

// Registry key under which the search dialog keeps its remembered texts; SetUp deletes it, and the
// first test reads its SearchOptions and SearchItems subkeys back to check what Store wrote.
const QString SearchPath = QStringLiteral("Software\\Quorvane\\2.0\\Application\\SearchOpt");

// Answers the four-button question from a list and counts the questions.
class ReplaceAnswers {
public:
    // Installs a handler for the four-button question and keeps the handler it replaced. Each
    // question's text is appended to texts, and the answers are used from the front. Once the list
    // is used up, every further question gets mrCancel, so an extra question stops the replacing
    // and does not loop.
    explicit ReplaceAnswers(QList<int> answers) : m_answers(std::move(answers))
    {
        m_previous = SetYesToAllHandler([this](const QString &text, const QString &) {
            texts << text;
            return m_answers.isEmpty() ? mrCancel : m_answers.takeFirst();
        });
    }
    // Puts back the handler that was active at construction. Objects destroyed in reverse order
    // therefore nest: an inner block's answers give way to the outer ones again.
    ~ReplaceAnswers() { SetYesToAllHandler(m_previous); }
    // The question texts in the order they were asked; tests count them to know how many matches
    // were offered.
    QStringList texts;

private:
    // Consumed from the front, one per question.
    QList<int> m_answers;
    // Restored by the destructor.
    YesToAllHandler m_previous;
};

// Runs the action while the search dialog, when it shows, is filled by fill and confirmed by its
// find or replace button.
void runDialog(const std::function<void(TdxSearchDlg *)> &fill, const std::function<void()> &run)
{
    // Registered before run, because the modal dialog blocks inside run. After fill, the button
    // that is pressed depends on the page fill left current: BitBtn3 on the replace page, BitBtn2
    // on the find page. A failed ASSERT_NE only leaves this lambda.
    qvtest::whenModalShown([fill](QWidget *modal) {
        auto *dialog = qobject_cast<TdxSearchDlg *>(modal);
        ASSERT_NE(dialog, nullptr);
        fill(dialog);
        (dialog->pc->currentWidget() == dialog->tsReplace ? dialog->BitBtn3 : dialog->BitBtn2)->click();
    });
    // Starts the action whose dialog the callback above fills.
    run();
}

class GridSearch : public GridSpace {
protected:
    void SetUp() override
    {
        GridSpace::SetUp();
        // Clears the remembered texts, so each test's dialog begins with an empty value list and a
        // count such as edValue->count() == 1 holds.
        qv::Registry().deleteKey(QStringLiteral("\\") + SearchPath);
        query.open();
    }

    // Reads the data set, not the grid, so a test sees which record the search moved to.
    QString current() const { return query.fieldByName(u"InstanceName")->asString(); }
    // Makes the named record current and focuses a column, which sets the point a search starts
    // from. The assertion fails the test when no record has that name.
    void focus(const QString &name, const char *column = "InstanceName")
    {
        ASSERT_TRUE(query.locate(QStringLiteral("InstanceName"), name));
        grid.setFocusedColumn(col(column));
    }
    // Builds find options. The test cases use Way 0 for forward, 1 for backward and 2 for
    // everywhere, and Match 0 for the start of the cell, 1 for the whole value and 2 for anywhere.
    // A columnIndex of -1 searches all columns; any other value is a position among the visible
    // columns.
    static TSearchDlgOpt find(const QString &text, int way, int match, int columnIndex = -1, bool cs = false)
    {
        TSearchDlgOpt o;
        o.Text = text;
        o.Way = static_cast<quint8>(way);
        o.Match = static_cast<quint8>(match);
        o.ColumnIndex = columnIndex;
        o.CaseSensitive = cs;
        return o;
    }
};

// The operations list of the reference database, written through its procedure.
class ReplaceTest : public GridSpace {
protected:
    // Replaces the actions with twelve generated rows, so row n (index n-1) holds "Просмотр n"
    // when n is even and "Правка n" when it is odd, together with alias a{n} and object sp_{n}.
    // For example, index 3 is "Просмотр 4" with alias a4. Permissions are emptied before the
    // actions.
    void SetUp() override
    {
        GridSpace::SetUp();
        conn.execute(QStringLiteral(
            "delete from USR_Permissions; delete from USR_Actions;"
            "insert into USR_Actions (ActionDescription, ActionAlias, ObjectName)"
            " select case when n % 2 = 0 then format('Просмотр %s', n) else format('Правка %s', n) end,"
            " format('a%s', n), format('sp_%s', n) from generate_series(1, 12) n"));
        query.setSqlText(QStringLiteral("SELECT IdAction, ActionDescription, ActionAlias, ObjectName FROM vw_USR_Actions ORDER BY IdAction"));
        // The key field and the three write texts make the grid's edits go through st_USR_Actions.
        // The calls differ only in the trailing number, and insert receives IdAction as an OUTPUT
        // parameter.
        query.setKeyField(QStringLiteral("IdAction"));
        query.setSQLInsert({QStringLiteral("EXEC st_USR_Actions :IdAction OUTPUT, :ActionDescription, :ActionAlias, :ObjectName, 0")});
        query.setSQLUpdate({QStringLiteral("EXEC st_USR_Actions :IdAction, :ActionDescription, :ActionAlias, :ObjectName, 1")});
        query.setSQLDelete({QStringLiteral("EXEC st_USR_Actions :IdAction, :ActionDescription, :ActionAlias, :ObjectName, 2")});
        query.open();
    }

    // Reads one column straight from the table with a query of its own, so the check shows what
    // was written to the database and not what the grid shows. Rows are ordered by IdAction, so
    // index i is row n = i + 1, and coalesce turns null into an empty string.
    QStringList column(const QString &name)
    {
        qv::data::Query q;
        q.setConnection(&conn);
        q.setSqlText(QStringLiteral("select coalesce(%1, '') from USR_Actions order by IdAction").arg(name));
        q.open();
        QStringList values;
        for (q.first(); !q.eof(); q.next())
            values << q.field(0)->asString();
        return values;
    }
    // Builds replace options. ReplaceValue equals the text here, which fits a plain column; for a
    // lookup column the dialog puts the key in ReplaceValue instead. RepColumn takes
    // column->index(), not the visible index that ColumnIndex uses for finding.
    static TSearchDlgOpt replaceOpt(GridColumn *column, const QString &findText, const QString &replaceText, int match, int way = 0)
    {
        TSearchDlgOpt o;
        o.Replace = true;
        o.FindText = findText;
        o.ReplaceText = o.ReplaceValue = replaceText;
        o.RepMatch = static_cast<quint8>(match);
        o.RepWay = static_cast<quint8>(way);
        o.RepColumn = column->index();
        return o;
    }
};

} // namespace

TEST_F(GridSearch, TheDialogOffersTheColumnsAndKeepsRecentTexts)
{
    // The focused column becomes the dialog's preselected column.
    grid.setFocusedColumn(col("BaseTypeName"));
    TdxSearchDlg dialog;
    dialog.SetControl(&grid);
    dialog.SetRegistryPath(SearchPath);
    TSearchDlgOpt opt;
    // Match 2 must show up as the rbLike radio button after Load.
    opt.Match = 2;
    dialog.Load(opt, QString());
    // The first entry is "<Везде>" and every visible column follows it, which is why the count is
    // one more than the visible columns.
    ASSERT_EQ(dialog.edColumn->count(), grid.visibleColumnCount() + 1);
    EXPECT_EQ(dialog.edColumn->itemText(0), QStringLiteral("<Везде>"));
    EXPECT_EQ(dialog.edColumn->currentText(), col("BaseTypeName")->caption());
    // Three directions exist here; an active grid filter adds a fourth, as the filter test shows.
    EXPECT_EQ(dialog.edWay->count(), 3);
    EXPECT_EQ(dialog.edWay->currentText(), QStringLiteral("Везде"));
    EXPECT_TRUE(dialog.rbLike->isChecked());
    EXPECT_TRUE(dialog.pc->isTabVisible(1)); // the query can be written
    EXPECT_EQ(dialog.pc->currentWidget(), dialog.tsFind);
    // The find button stays disabled while the value is empty and is enabled once text is typed.
    EXPECT_FALSE(dialog.BitBtn2->isEnabled());
    dialog.edValue->setEditText(QStringLiteral("Док"));
    EXPECT_TRUE(dialog.BitBtn2->isEnabled());
    dialog.rbExact->setChecked(true);
    dialog.edWay->setCurrentIndex(1);
    dialog.BitBtn2->click();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    dialog.Store(opt);
    EXPECT_FALSE(opt.Replace);
    EXPECT_EQ(opt.Text, QStringLiteral("Док"));
    // Store records the column twice: as a key made from the grid prefix and the column's object
    // name, and as its visible index.
    EXPECT_EQ(opt.ColumnKey, QStringLiteral("Grid.") + col("BaseTypeName")->objectName());
    EXPECT_EQ(opt.ColumnIndex, col("BaseTypeName")->visibleIndex());
    EXPECT_EQ(opt.Way, 1);
    EXPECT_EQ(opt.Match, 1);

    // The text is remembered and offered next time, once.
    TdxSearchDlg again;
    again.SetControl(&grid);
    again.SetRegistryPath(SearchPath);
    again.Load(opt, QString());
    ASSERT_EQ(again.edValue->count(), 1);
    EXPECT_EQ(again.edValue->itemText(0), QStringLiteral("Док"));
    again.edValue->setEditText(QStringLiteral("Папка"));
    again.Store(opt);
    qv::Registry reg;
    ASSERT_TRUE(reg.openKeyReadOnly(SearchPath + QStringLiteral("\\SearchOptions")));
    EXPECT_EQ(reg.readInteger(QStringLiteral("ItemCount")), 2);
    ASSERT_TRUE(reg.openKeyReadOnly(QStringLiteral("\\") + SearchPath + QStringLiteral("\\SearchItems")));
    EXPECT_EQ(reg.readString(QStringLiteral("Item1")), QStringLiteral("Папка"));
    // Without a path nothing is read.
    TdxSearchDlg plain;
    plain.SetControl(&grid);
    plain.Load(opt, QString());
    EXPECT_EQ(plain.edValue->count(), 0);
    // A read-only data set has no replace page.
    query.setReadOnly(true);
    TdxSearchDlg readOnly;
    readOnly.SetControl(&grid);
    readOnly.Load(opt, QString());
    EXPECT_FALSE(readOnly.pc->isTabVisible(1));
}

// Each case focuses the record named in from, runs one search, and expects either the named record
// or the "not found" message with the record left unchanged. For example, from "Персона 1" a
// forward search for "персона 1" from the start of the cell skips that row and finds "Персона 10",
// because the comparison ignores case unless cs is set.
TEST_F(GridSearch, FindsForwardBackwardAndEverywhere)
{
    struct Case {
        const char *name;
        const char *from;
        TSearchDlgOpt opt;
        const char *expected; // empty: nothing found
    };
    const int nameColumn = 1; // InstanceName among the visible columns
    // The two "does not" cases show that the start row is never a match: backward from "Документ
    // 2" finds nothing above it, and everywhere from "Документ 188" wraps without returning to it.
    const Case cases[] = {
        {"forward, from the start", "Папка 1", find(QStringLiteral("персона 1"), 0, 0, nameColumn), "Персона 1"},
        {"forward skips the focused row", "Персона 1", find(QStringLiteral("персона 1"), 0, 0, nameColumn), "Персона 10"},
        {"whole value", "Папка 1", find(QStringLiteral("Документ 18"), 0, 1, nameColumn), "Документ 18"},
        {"anywhere, all columns", "Документ 1", find(QStringLiteral("кумент 18"), 0, 2), "Документ 18"},
        {"case sensitive misses", "Документ 1", find(QStringLiteral("документ 18"), 0, 1, nameColumn, true), ""},
        {"backward", "Документ 30", find(QStringLiteral("Документ 2"), 1, 0, nameColumn), "Документ 29"},
        {"backward does not look at the focused row", "Документ 2", find(QStringLiteral("Документ 2"), 1, 1, nameColumn), ""},
        {"forward stops at the end", "Документ 180", find(QStringLiteral("Папка"), 0, 0, nameColumn), ""},
        {"everywhere wraps to the top", "Документ 180", find(QStringLiteral("Папка"), 2, 0, nameColumn), "Папка 1"},
        {"everywhere does not come back to the start row", "Документ 188", find(QStringLiteral("Документ 188"), 2, 1, nameColumn), ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        focus(QString::fromUtf8(c.from));
        // A fresh BoxAnswers for each case, so the texts it collects belong to this case only.
        BoxAnswers boxes;
        TdxTreeListSearch::Search(&grid, c.opt);
        if (*c.expected) {
            EXPECT_TRUE(boxes.texts.isEmpty());
            EXPECT_EQ(current(), QString::fromUtf8(c.expected));
        } else {
            EXPECT_EQ(boxes.texts, QStringList{QStringLiteral("Совпадений не найдено")});
            EXPECT_EQ(current(), QString::fromUtf8(c.from));
        }
    }
    // The focused column follows the match.
    focus(QStringLiteral("Папка 1"), "BaseTypeName");
    // The search covers all columns while the focus is on BaseTypeName, and the match is in
    // InstanceName.
    TdxTreeListSearch::Search(&grid, find(QStringLiteral("Персона 5"), 0, 1));
    EXPECT_EQ(grid.focusedColumn(), col("InstanceName"));
}

// Without a data set, the tree list's own cell texts are searched.
TEST(TreeSearchOrder, BackwardSearchGoesUpRowByRowAndThroughEachRowFromItsFirstColumn)
{
    qv::grid::TreeList list;
    list.createColumn(QString(), QStringLiteral("First"));
    list.createColumn(QString(), QStringLiteral("Second"));
    list.createColumn(QString(), QStringLiteral("Third"));
    // Rows 0 to 3. Only rows 0 and 1 contain cells that begin with "x", and row 3 is where the
    // search starts.
    const char *const rows[][3] = {{"x-a", "", "x-b"}, {"", "x-c", "x-d"}, {"", "", ""}, {"y", "y", "y"}};
    for (const auto &row : rows) {
        qv::grid::TreeListNode *n = list.add();
        for (int c = 0; c < 3; ++c)
            n->setValue(c, QString::fromUtf8(row[c]));
    }
    auto cell = [&] { return list.cellText(list.focusedNode(), list.focusedColumn()); };
    TSearchDlgOpt opt;
    opt.Text = QStringLiteral("x");
    opt.Way = 1;    // backward
    opt.Match = 0;  // from the start of the cell
    opt.ColumnIndex = -1;
    // Start: last row, last column. The first backward search skips row 2, which is empty, and in
    // row 1 takes x-c, the first column that matches, rather than x-d. The second search moves up
    // to row 0 and takes x-a, not x-b. The third finds nothing above row 0, so the message is
    // shown and the focus stays on x-a.
    list.setFocusedNode(list.topNode(3));
    list.setFocusedColumn(list.column(2));
    BoxAnswers boxes;
    const char *const expected[] = {"x-c", "x-a"};
    for (const char *text : expected) {
        TdxTreeListSearch::Search(&list, opt);
        EXPECT_EQ(cell(), QString::fromUtf8(text));
    }
    EXPECT_TRUE(boxes.texts.isEmpty());
    TdxTreeListSearch::Search(&list, opt);
    EXPECT_EQ(boxes.texts, QStringList{QStringLiteral("Совпадений не найдено")});
    EXPECT_EQ(cell(), QStringLiteral("x-a"));
}

TEST_F(GridSearch, NumbersMatchWithoutTheirThousandsSpace)
{
    query.close();
    // Amount is IdInstance * 1000 + 234. With the format #,##0 a value such as 1234 is shown as "1
    // 234", with a no-break space between the groups.
    query.setSqlText(QStringLiteral("SELECT IdInstance, IdInstance * 1000 + 234 AS Amount FROM vw_APP_InterfaceInstances ORDER BY IdInstance"));
    query.open();
    col("Amount")->setDisplayFormat(QStringLiteral("#,##0"));
    const QString shown = grid.cellText(grid.topNode(0), col("Amount"));
    ASSERT_TRUE(shown.contains(QChar(0x00A0)));
    // One thousand more than the current Amount, written as plain digits. The test expects it to
    // be the next record's value; for IdInstance 1 that is "2234".
    const QString wanted = QString::number(query.fieldByName(u"Amount")->asInteger() + 1000);
    BoxAnswers boxes;
    // The search text is the first three digits, for example "223". It must match the shown "2
    // 234" even though the cell carries the space.
    TdxTreeListSearch::Search(&grid, find(wanted.left(3), 0, 0, 1));
    EXPECT_EQ(query.fieldByName(u"Amount")->asString(), wanted);
    // CellMatches with match 0 and no case sensitivity accepts identical digit strings.
    EXPECT_TRUE(TdxTreeListSearch::CellMatches(QStringLiteral("1234"), QStringLiteral("1234"), 0, false));
}

TEST_F(GridSearch, TheActionsRunTheDialogAndSearch)
{
    // With a grid set as its control, the action is enabled.
    TdxDBGridSearchDlg action;
    action.SetControl(&grid);
    EXPECT_TRUE(action.isEnabled());
    EXPECT_EQ(action.text(), QStringLiteral("Поиск..."));
    focus(QStringLiteral("Папка 1"));
    // Exact match, forward, from "Папка 1".
    runDialog([](TdxSearchDlg *d) {
        d->edValue->setEditText(QStringLiteral("Персона 3"));
        d->rbExact->setChecked(true);
        d->edWay->setCurrentIndex(0);
    }, [&] { action.Execute(); });
    EXPECT_EQ(current(), QStringLiteral("Персона 3"));
    // The action keeps the options from the last dialog.
    EXPECT_EQ(action.Options().Text, QStringLiteral("Персона 3"));

    TdxSearchFind find;
    // TdxSearchFind starts with Match 2, so anywhere in the cell.
    EXPECT_EQ(find.Options().Match, 2);
    find.setRegistryPath(SearchPath);
    find.SetControl(&grid);
    EXPECT_TRUE(find.isEnabled());
    runDialog([](TdxSearchDlg *d) {
        d->edValue->setEditText(QStringLiteral("Персона 4"));
        d->edWay->setCurrentIndex(0);
        // Index 0 is "<Везде>", so all columns are searched.
        d->edColumn->setCurrentIndex(0);
    }, [&] { find.Execute(); });
    EXPECT_EQ(current(), QStringLiteral("Персона 4"));
    qv::Registry reg;
    // With a registry path set, running the find stored the text under SearchItems.
    EXPECT_TRUE(reg.openKeyReadOnly(SearchPath + QStringLiteral("\\SearchItems")));
    // An empty control disables it; a handler may take over.
    query.close();
    query.setSqlText(InstancesSql + QStringLiteral(" OFFSET 1000"));
    query.open();
    find.Update();
    EXPECT_FALSE(find.isEnabled());
    bool taken = false;
    // OnUpdateTarget and OnExecuteTarget are handlers; the test checks that Execute reaches
    // OnExecuteTarget even though the control has no records.
    find.OnUpdateTarget = [](QObject *, QObject *, bool &done) { done = true; };
    find.OnExecuteTarget = [&](QObject *, QObject *, bool &done) { taken = done = true; };
    find.Execute();
    EXPECT_TRUE(taken);
}

TEST_F(GridSearch, TheFilterDirectionMakesAGridFilterCondition)
{
    // The active filter gives the dialog its fourth direction, "Фильтр".
    grid.filter()->setActive(true);
    grid.setFocusedColumn(col("InstanceName"));
    TdxSearchDlg dialog;
    dialog.SetControl(&grid);
    TSearchDlgOpt opt;
    dialog.Load(opt, QString());
    ASSERT_EQ(dialog.edWay->count(), 4);
    EXPECT_EQ(dialog.edWay->itemText(3), QStringLiteral("Фильтр"));
    dialog.edWay->setCurrentIndex(3);
    // In the filter direction the column is the focused one, so the column choice is disabled.
    EXPECT_FALSE(dialog.edColumn->isEnabled());
    EXPECT_TRUE(dialog.rbLeft->isEnabled()); // a string column admits patterns
    dialog.edValue->setEditText(QStringLiteral("Персона 1"));
    // From the start of the value: Search turns this into a Like condition with the text followed
    // by %.
    dialog.rbLeft->setChecked(true);
    dialog.Store(opt);
    TdxTreeListSearch::Search(&grid, opt);
    const GridFilter::Condition *c = grid.filter()->conditionOf(col("InstanceName"));
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->op, GridFilter::Operator::Like);
    EXPECT_EQ(c->text, QStringLiteral("Персона 1%"));
    EXPECT_EQ(grid.recordCount(), 2); // Персона 1, Персона 10

    // The dialog shows the existing condition; a number column takes only numbers.
    TdxSearchDlg second;
    second.SetControl(&grid);
    second.Load(opt, QString());
    EXPECT_EQ(second.edWay->currentIndex(), 3);
    EXPECT_EQ(second.edValue->currentText(), QStringLiteral("Персона 1%"));
    EXPECT_TRUE(second.rbLike->isChecked());
    // VersionNumber is a number column. In the filter direction the dialog forces an exact match
    // and disables the pattern options.
    grid.setFocusedColumn(col("VersionNumber"));
    TdxSearchDlg numbers;
    numbers.SetControl(&grid);
    numbers.Load(opt, QString());
    numbers.edWay->setCurrentIndex(3);
    EXPECT_TRUE(numbers.rbExact->isChecked());
    EXPECT_FALSE(numbers.rbLike->isEnabled());
    numbers.edValue->setEditText(QStringLiteral("abc"));
    {
        BoxAnswers boxes;
        // A value that is not a number is refused with a message naming the column, and the dialog
        // stays open.
        numbers.BitBtn2->click();
        EXPECT_EQ(boxes.texts, QStringList{QStringLiteral("Значение \"abc\" не может быть использовано для фильтра по колонке \"%1\"")
                                               .arg(col("VersionNumber")->caption())});
        EXPECT_NE(numbers.result(), QDialog::Accepted);
    }
    numbers.edValue->setEditText(QStringLiteral("1"));
    numbers.BitBtn2->click();
    EXPECT_EQ(numbers.result(), QDialog::Accepted);
    numbers.Store(opt);
    // The number becomes an Equal condition on VersionNumber.
    TdxTreeListSearch::Search(&grid, opt);
    EXPECT_EQ(grid.filter()->conditionOf(col("VersionNumber"))->op, GridFilter::Operator::Equal);
    EXPECT_EQ(grid.recordCount(), 2);
}

TEST_F(GridSearch, GridModeSearchesTheDataSet)
{
    // Without all records loaded, the search runs over the data set instead of the grid's nodes;
    // it still finds the record and reports a miss.
    grid.setOption(TreeListOption::LoadAllRecords, false);
    focus(QStringLiteral("Папка 1"));
    BoxAnswers boxes;
    TdxTreeListSearch::Search(&grid, find(QStringLiteral("Персона 7"), 0, 1, 1));
    EXPECT_EQ(current(), QStringLiteral("Персона 7"));
    TdxTreeListSearch::Search(&grid, find(QStringLiteral("Нет такого"), 2, 2, 1));
    EXPECT_EQ(boxes.texts, QStringList{QStringLiteral("Совпадений не найдено")});
}

TEST_F(ReplaceTest, ReplaceOneByOneAndYesToAllWriteThroughTheWriteTexts)
{
    // Six rows contain "Просмотр": 2, 4, 6, 8, 10 and 12.
    GridColumn *description = col("ActionDescription");
    grid.setFocusedColumn(description);
    query.first();
    // Yes, No, then Yes to all: every description with "Просмотр" but the second gets "Чтение".
    ReplaceAnswers answers({mrYes, mrNo, mrYesToAll});
    BoxAnswers boxes;
    // The search starts after the focused row: the first row is not looked at.
    TdxTreeListSearch::Search(&grid, replaceOpt(description, QStringLiteral("Просмотр"), QStringLiteral("Чтение"), 2, 2));
    EXPECT_EQ(answers.texts.size(), 3);
    EXPECT_EQ(answers.texts.first(), QStringLiteral("Заменить?"));
    EXPECT_TRUE(boxes.texts.isEmpty()); // no message after Yes to all
    const QStringList after = column(QStringLiteral("ActionDescription"));
    EXPECT_EQ(after[1], QStringLiteral("Чтение 2"));
    EXPECT_EQ(after[3], QStringLiteral("Просмотр 4"));
    EXPECT_EQ(after[5], QStringLiteral("Чтение 6"));
    EXPECT_EQ(after[11], QStringLiteral("Чтение 12"));
    EXPECT_EQ(after[0], QStringLiteral("Правка 1"));
    // One by one to the end: the message comes after the last answer; Cancel stops at the match.
    {
        // Whole value, forward from row 1. The only match is row 4, answered Yes. The search then
        // runs on to the end and shows the message.
        ReplaceAnswers yes({mrYes});
        BoxAnswers end;
        query.first();
        TdxTreeListSearch::Search(&grid, replaceOpt(description, QStringLiteral("Просмотр 4"), QStringLiteral("Обзор 4"), 1, 0));
        EXPECT_EQ(end.texts, QStringList{QStringLiteral("Совпадений не найдено")});
        EXPECT_EQ(column(QStringLiteral("ActionDescription"))[3], QStringLiteral("Обзор 4"));
    }
    {
        // From the start, forward. Row 1 is the start row and is skipped, so row 3 ("Правка 3") is
        // the first match. Cancel leaves the record there with the description column focused, and
        // nothing is written.
        ReplaceAnswers cancel({mrCancel});
        BoxAnswers end;
        query.first();
        TdxTreeListSearch::Search(&grid, replaceOpt(description, QStringLiteral("Правка"), QStringLiteral("Изменение"), 0, 0));
        EXPECT_TRUE(end.texts.isEmpty());
        EXPECT_EQ(query.fieldByName(u"ActionDescription")->asString(), QStringLiteral("Правка 3"));
        EXPECT_EQ(grid.focusedColumn(), description);
    }
    // From the start of the text: the rest of the cell stays.
    ReplaceAnswers all({mrYesToAll});
    query.first();
    // The focus is on IdAction, so the start cell is not a description cell, and the everywhere
    // search reaches row 1's description when it wraps. The match ignores case, so "правка" finds
    // "Правка"; row 3, kept by the Cancel above, becomes "Изменение 3", and row 11 becomes
    // "Изменение 11".
    grid.setFocusedColumn(col("IdAction"));
    TdxTreeListSearch::Search(&grid, replaceOpt(description, QStringLiteral("правка"), QStringLiteral("Изменение"), 0, 2));
    EXPECT_EQ(column(QStringLiteral("ActionDescription"))[0], QStringLiteral("Изменение 1"));
    EXPECT_EQ(column(QStringLiteral("ActionDescription"))[10], QStringLiteral("Изменение 11"));
}

TEST_F(ReplaceTest, AnEmptyFindTextFillsTheEmptyCells)
{
    // Empties ObjectName in the third row by IdAction (index 2) and in the row with alias a9
    // (index 8).
    conn.execute(QStringLiteral("update USR_Actions set ObjectName = '' where IdAction in (select IdAction from USR_Actions"
                                " order by IdAction offset 2 limit 1) or ActionAlias = 'a9'"));
    // The data set is refreshed so it sees the rows changed directly in the database.
    query.refresh();
    GridColumn *object = col("ObjectName");
    grid.setFocusedColumn(col("IdAction"));
    query.first();
    ReplaceAnswers all({mrYesToAll});
    // An empty find text with whole-value match matches only empty cells, so just those two get
    // sp_none and the filled cells keep their values.
    TdxTreeListSearch::Search(&grid, replaceOpt(object, QString(), QStringLiteral("sp_none"), 1, 2));
    const QStringList after = column(QStringLiteral("ObjectName"));
    EXPECT_EQ(after[2], QStringLiteral("sp_none"));
    EXPECT_EQ(after[8], QStringLiteral("sp_none"));
    EXPECT_EQ(after[1], QStringLiteral("sp_2"));
}

TEST_F(ReplaceTest, TheReplacePageOfTheDialogReplacesAlsoInGridMode)
{
    // Grid mode: the replace runs over the data set, as in the find test above.
    grid.setOption(TreeListOption::LoadAllRecords, false);
    TdxDBGridSearchDlg action;
    action.SetControl(&grid);
    query.first();
    grid.setFocusedColumn(col("ActionAlias"));
    ReplaceAnswers all({mrYesToAll});
    runDialog([](TdxSearchDlg *d) {
        d->pc->setCurrentWidget(d->tsReplace);
        // The replace column defaults to the focused column; the comparison is lowercased because
        // the shown caption may differ in case.
        ASSERT_EQ(d->edRepColumn->currentText().toLower(), QStringLiteral("actionalias"));
        d->edFind->setEditText(QStringLiteral("a1"));
        d->edReplace->setEditText(QStringLiteral("b1"));
        d->rbRepLeft->setChecked(true);
        // From the start and everywhere. a10, a11 and a12 begin with "a1" and become b10, b11 and
        // b12. The focused a1 cell is where the search starts and is skipped, and a2 does not
        // match.
        d->edRepWay->setCurrentIndex(2);
    }, [&] { action.Execute(); });
    EXPECT_TRUE(action.Options().Replace);
    const QStringList after = column(QStringLiteral("ActionAlias"));
    EXPECT_EQ(after[0], QStringLiteral("a1")); // the focused cell, where the search starts
    EXPECT_EQ(after[9], QStringLiteral("b10"));
    EXPECT_EQ(after[11], QStringLiteral("b12"));
    EXPECT_EQ(after[1], QStringLiteral("a2"));
}

TEST_F(GridSearch, ALookupColumnIsReplacedByTheKeysOfTheChosenEntry)
{
    // The lookup data set that maps a status key to its name.
    qv::data::Query statuses;
    statuses.setConnection(&conn);
    statuses.setSqlText(QStringLiteral("SELECT InstanceStatus, StatusName FROM APP_InstanceStatus ORDER BY InstanceStatus"));
    statuses.open();
    query.close();
    query.setSqlText(QStringLiteral("SELECT i.IdInstance, i.InstanceName, i.GeneratorStatus FROM MD_Instances i"
                                    " JOIN MD_BaseTypes t ON t.IdBaseType = i.IdBaseType AND t.BaseTypeAlias = 'QFolder'"
                                    " ORDER BY i.IdInstance"));
    query.setSQLUpdate({QStringLiteral("UPDATE MD_Instances SET GeneratorStatus = :GeneratorStatus WHERE IdInstance = :IdInstance")});
    // The fields are created before open, so the data set has the Status lookup field next to the
    // table's own fields. Status resolves GeneratorStatus through InstanceStatus to StatusName.
    new Field(&query, QStringLiteral("IdInstance"), FieldType::Integer);
    new Field(&query, QStringLiteral("InstanceName"), FieldType::String, 100);
    new Field(&query, QStringLiteral("GeneratorStatus"), FieldType::Integer);
    auto *status = new Field(&query, QStringLiteral("Status"), FieldType::String, 50, FieldKind::Lookup);
    status->setLookupDataSet(&statuses);
    status->setKeyFields(QStringLiteral("GeneratorStatus"));
    status->setLookupKeyFields(QStringLiteral("InstanceStatus"));
    status->setLookupResultField(QStringLiteral("StatusName"));
    query.open();
    grid.createDefaultColumns();
    ASSERT_GE(query.recordCount(), 2);
    grid.setFocusedColumn(col("Status"));

    TdxSearchDlg dialog;
    dialog.SetControl(&grid);
    TSearchDlgOpt opt;
    opt.Replace = true;
    // With Replace set, Load opens the replace page and preselects the focused column.
    dialog.Load(opt, QString());
    EXPECT_EQ(dialog.pc->currentWidget(), dialog.tsReplace);
    EXPECT_EQ(dialog.edRepColumn->currentText(), QStringLiteral("Status"));
    // For a lookup column the replacement becomes a fixed list of the lookup's five names, with no
    // free typing; afterwards the test checks that the Status column is sorted ascending.
    dialog.PrepareReplaceLists();
    EXPECT_FALSE(dialog.edReplace->isEditable());
    ASSERT_EQ(dialog.edReplace->count(), 5);
    EXPECT_EQ(col("Status")->sorted(), SortOrder::Ascending);
    dialog.edReplace->setCurrentIndex(4); // "Снят с публикации"
    dialog.edRepWay->setCurrentIndex(2);
    dialog.BitBtn3->click();
    // Store gives the chosen name as ReplaceText and the lookup key of that entry as ReplaceValue,
    // which is what gets written to GeneratorStatus. The find text stays empty, so empty cells are
    // the ones that match.
    dialog.Store(opt);
    EXPECT_EQ(opt.ReplaceText, QStringLiteral("Снят с публикации"));
    EXPECT_EQ(opt.ReplaceValue, QStringLiteral("4"));
    EXPECT_TRUE(opt.FindText.isEmpty());
}

// Items with and without a group: the replace page of the search dialog, on the group lookup column,
// with a group chosen and nothing to find, gives that group to the items without one and leaves the
// others.
TEST_F(GridSearch, TheReplacePageFillsTheEmptyLookupCellsAndKeepsTheFilledOnes)
{
    // Temporary tables: items 1, 3 and 5 have no group; items 2 and 6 are in group 1 and item 4 is
    // in group 3.
    conn.execute(QStringLiteral(
        "create temp table SearchGroups (IdGroup integer primary key, GroupName varchar(50));"
        "insert into SearchGroups values (1, 'Архив'), (2, 'Входящие'), (3, 'Черновики');"
        "create temp table SearchItems (IdItem integer primary key, ItemName varchar(50), IdGroup integer);"
        "insert into SearchItems values (1, 'Письмо 1', null), (2, 'Письмо 2', 1), (3, 'Письмо 3', null),"
        " (4, 'Письмо 4', 3), (5, 'Письмо 5', null), (6, 'Письмо 6', 1)"));
    qv::data::Query groups;
    groups.setConnection(&conn);
    groups.setSqlText(QStringLiteral("SELECT IdGroup, GroupName FROM SearchGroups ORDER BY IdGroup"));
    groups.open();
    query.close();
    query.setSqlText(QStringLiteral("SELECT IdItem, ItemName, IdGroup FROM SearchItems ORDER BY IdItem"));
    query.setKeyField(QStringLiteral("IdItem"));
    query.setSQLUpdate({QStringLiteral("UPDATE SearchItems SET IdGroup = :IdGroup WHERE IdItem = :IdItem")});
    new Field(&query, QStringLiteral("IdItem"), FieldType::Integer);
    new Field(&query, QStringLiteral("ItemName"), FieldType::String, 50);
    new Field(&query, QStringLiteral("IdGroup"), FieldType::Integer);
    auto *group = new Field(&query, QStringLiteral("Group"), FieldType::String, 50, FieldKind::Lookup);
    group->setLookupDataSet(&groups);
    group->setKeyFields(QStringLiteral("IdGroup"));
    group->setLookupKeyFields(QStringLiteral("IdGroup"));
    group->setLookupResultField(QStringLiteral("GroupName"));
    query.open();
    grid.createDefaultColumns();
    grid.show();
    // Returns the stored group keys in item order, with "-" for null. For example, "2 1 2 3 2 1"
    // means items 1, 3 and 5 got group 2.
    auto stored = [&] {
        QStringList keys;
        qv::data::Query q;
        q.setConnection(&conn);
        q.setSqlText(QStringLiteral("SELECT coalesce(IdGroup::text, '-') FROM SearchItems ORDER BY IdItem"));
        q.open();
        for (q.first(); !q.eof(); q.next())
            keys << q.field(0)->asString();
        return keys.join(u' ');
    };
    TdxDBGridSearchDlg action;
    action.SetControl(&grid);
    // Fills the replace page: the group column, the replacement picked from its drop-down, nothing to
    // find, everywhere.
    auto replaceGroup = [&](const QString &replacement) {
        // Every run starts at the first item with the focus on IdItem, so the group cell of item 1
        // is not the start cell and is searched too.
        query.first();
        grid.setFocusedColumn(col("IdItem"));
        runDialog(
            [&](TdxSearchDlg *d) {
                d->pc->setCurrentWidget(d->tsReplace);
                d->edRepColumn->setCurrentIndex(d->edRepColumn->findText(QStringLiteral("Group")));
                ASSERT_GE(d->edRepColumn->currentIndex(), 0);
                // The popup is opened around the choice of replacement, as a user would do. The
                // choice is made by name, and edFind at -1 means there is nothing to find.
                d->edReplace->showPopup();
                d->edReplace->setCurrentIndex(d->edReplace->findText(replacement));
                d->edReplace->hidePopup();
                ASSERT_FALSE(d->edReplace->isEditable());
                EXPECT_EQ(d->edFind->currentIndex(), -1);
                d->edRepWay->setCurrentIndex(2);
            },
            [&] { action.Execute(); });
    };

    {
        // A single Yes to all covers the three empty cells: one question, and the key written is
        // 2.
        ReplaceAnswers all({mrYesToAll});
        replaceGroup(QStringLiteral("Входящие"));
        EXPECT_EQ(action.Options().ReplaceValue, QStringLiteral("2"));
        EXPECT_EQ(all.texts.size(), 1);
    }
    EXPECT_EQ(stored(), QStringLiteral("2 1 2 3 2 1"));

    // One by one: only the empty cells are asked about.
    conn.execute(QStringLiteral("update SearchItems set IdGroup = null where IdItem in (3, 6)"));
    query.refresh();
    {
        // Item 3 gets No and keeps null; item 6 gets Yes and takes group 1. Because exactly two
        // questions are asked, the filled cells were never offered, and the message follows the
        // last one.
        ReplaceAnswers answers({mrNo, mrYes});
        BoxAnswers end;
        replaceGroup(QStringLiteral("Архив"));
        EXPECT_EQ(answers.texts.size(), 2);
        EXPECT_EQ(end.texts, QStringList{QStringLiteral("Совпадений не найдено")});
    }
    EXPECT_EQ(stored(), QStringLiteral("2 1 - 3 2 1"));
}

TEST_F(GridSearch, TheFooterActionSetsTheColumnSummaryAndTheGroupFooters)
{
    TdxDBGridFooter footer;
    footer.SetControl(&grid);
    EXPECT_EQ(footer.text(), QStringLiteral("Итоги..."));
    EXPECT_EQ(footer.statusTip(), QStringLiteral("Настройка итогов по выбранной колонке"));
    grid.setFocusedColumn(col("Pages"));
    // With no key field the action is disabled; restoring IdInstance enables it, and it starts
    // unchecked because the column has no summary item yet.
    grid.setKeyField(QString());
    footer.Update();
    EXPECT_FALSE(footer.isEnabled()); // no key field while the grid navigates its data set
    grid.setKeyField(QStringLiteral("IdInstance"));
    footer.Update();
    EXPECT_TRUE(footer.isEnabled());
    EXPECT_FALSE(footer.isChecked());

    // The type list is disabled until Show is ticked. Index 1 is chosen, which the following
    // assertions expect to produce Sum.
    qvtest::whenModalShown([this](QWidget *modal) {
        auto *d = qobject_cast<TfmFooterSet *>(modal);
        ASSERT_NE(d, nullptr);
        EXPECT_EQ(d->windowTitle(), QStringLiteral("Итоги для ") + col("Pages")->caption());
        EXPECT_FALSE(d->edType->isEnabled());
        d->cbShow->setChecked(true);
        EXPECT_TRUE(d->edType->isEnabled());
        d->edType->setCurrentIndex(1); // Сумма
        qvtest::clickButton(d, QStringLiteral("OK"));
    });
    footer.trigger();
    // Turning a summary on shows both the footer and the row footer, and the column gets the
    // numeric footer format.
    EXPECT_TRUE(grid.showFooter());
    EXPECT_TRUE(grid.showRowFooter());
    EXPECT_EQ(col("Pages")->summaryFooterType(), SummaryKind::Sum);
    EXPECT_EQ(col("Pages")->summaryFooterFormat(), TdxDBGridFooter::NumericFooterFormat);
    // The expected total is computed by the database over the same query, and the footer text is
    // that number formatted with the footer format, ending in two decimals.
    const qlonglong pages = scalar(QStringLiteral("SELECT sum(Pages) FROM (") + InstancesSql + QStringLiteral(") s")).toLongLong();
    EXPECT_EQ(grid.footerValue(col("Pages")).toLongLong(), pages);
    EXPECT_EQ(grid.footerText(col("Pages")), qv::grid::formatNumber(TdxDBGridFooter::NumericFooterFormat, static_cast<double>(pages)));
    EXPECT_TRUE(grid.footerText(col("Pages")).endsWith(QStringLiteral(",00")));
    const SummaryGroup::Item *item = grid.defaultSummaryGroup()->itemOf(col("Pages")->objectName());
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->kind, SummaryKind::Sum);
    // The action is checked while the column has an item in the default summary group.
    EXPECT_TRUE(footer.isChecked());

    // Unticking hides the footers and drops the item.
    qvtest::whenModalShown([](QWidget *modal) {
        auto *d = qobject_cast<TfmFooterSet *>(modal);
        EXPECT_TRUE(d->cbShow->isChecked());
        EXPECT_EQ(d->edType->currentIndex(), 1);
        d->cbShow->setChecked(false);
        qvtest::clickButton(d, QStringLiteral("OK"));
    });
    footer.trigger();
    EXPECT_FALSE(grid.showFooter());
    EXPECT_FALSE(grid.showRowFooter());
    EXPECT_EQ(grid.defaultSummaryGroup()->itemOf(col("Pages")->objectName()), nullptr);
    EXPECT_FALSE(footer.isChecked());

    // "Нет итогов" with the footer on keeps an item without a summary.
    qvtest::whenModalShown([](QWidget *modal) {
        auto *d = qobject_cast<TfmFooterSet *>(modal);
        d->cbShow->setChecked(true);
        d->edType->setCurrentIndex(0);
        qvtest::clickButton(d, QStringLiteral("OK"));
    });
    footer.trigger();
    ASSERT_NE(grid.defaultSummaryGroup()->itemOf(col("Pages")->objectName()), nullptr);
    EXPECT_EQ(grid.defaultSummaryGroup()->itemOf(col("Pages")->objectName())->kind, SummaryKind::None);

    // In grid mode only with CanLoadAllRecords, which loads them.
    grid.setOption(TreeListOption::LoadAllRecords, false);
    footer.Update();
    EXPECT_FALSE(footer.isEnabled());
    footer.setCanLoadAllRecords(true);
    footer.Update();
    EXPECT_TRUE(footer.isEnabled());
    qvtest::whenModalShown([](QWidget *modal) {
        auto *d = qobject_cast<TfmFooterSet *>(modal);
        // Show is still ticked from the previous round; only the type changes.
        d->edType->setCurrentIndex(4);
        qvtest::clickButton(d, QStringLiteral("OK"));
    });
    footer.trigger();
    EXPECT_TRUE(grid.testOption(TreeListOption::LoadAllRecords));
    EXPECT_EQ(grid.footerValue(col("Pages")).toLongLong(), 188); // the documents' page counts
}

TEST(FooterFormat, TheNumericFooterFormatGroupsThousands)
{
    // The format puts blanks between the groups of digits and keeps two decimals.
    EXPECT_EQ(qv::grid::formatNumber(TdxDBGridFooter::NumericFooterFormat, 1234567.891), QStringLiteral("1 234 567,89"));
    EXPECT_EQ(qv::grid::formatNumber(TdxDBGridFooter::NumericFooterFormat, -12.5), QStringLiteral("-12,50"));
    // The group separator here is a no-break space and the decimal mark is a comma; one decimal
    // place as the format asks.
    EXPECT_EQ(qv::grid::formatNumber(QStringLiteral("#,##0.0"), 1234.5), QStringLiteral("1") + QChar(0x00A0) + QStringLiteral("234,5"));
}

TEST_F(ReplaceTest, EditingACellPostsThroughTheWriteTextAndEscCancels)
{
    grid.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&grid));
    grid.view()->setFocus();
    // Row index 1, which is record number 2 in the data set.
    const QModelIndex second = grid.cell(grid.topNode(1), col("ActionDescription"));
    ASSERT_TRUE(grid.model()->flags(second) & Qt::ItemIsEditable);
    // Setting data through the model puts the data set into Edit on that record; Return then posts
    // it through the update text, which the direct read of the table confirms.
    ASSERT_TRUE(grid.model()->setData(second, QStringLiteral("Новое описание")));
    EXPECT_EQ(query.state(), qv::data::DataSetState::Edit);
    EXPECT_EQ(query.recNo(), 2);
    QTest::keyClick(grid.view(), Qt::Key_Return);
    EXPECT_EQ(query.state(), qv::data::DataSetState::Browse);
    EXPECT_EQ(column(QStringLiteral("ActionDescription"))[1], QStringLiteral("Новое описание"));
    EXPECT_EQ(grid.cellText(grid.topNode(1), col("ActionDescription")), QStringLiteral("Новое описание"));

    // Moving to another record posts too; Esc gives the old value back.
    ASSERT_TRUE(grid.model()->setData(grid.cell(grid.topNode(2), col("ActionDescription")), QStringLiteral("Третье")));
    // Moving the focus to another node posts the pending edit of row 3 before leaving it.
    grid.setFocusedNode(grid.topNode(4));
    EXPECT_EQ(column(QStringLiteral("ActionDescription"))[2], QStringLiteral("Третье"));
    ASSERT_TRUE(grid.model()->setData(grid.cell(grid.topNode(4), col("ActionDescription")), QStringLiteral("Отменённое")));
    // Esc cancels the edit, and the cell shows the stored "Правка 5" again.
    QTest::keyClick(grid.view(), Qt::Key_Escape);
    EXPECT_EQ(query.state(), qv::data::DataSetState::Browse);
    EXPECT_EQ(grid.cellText(grid.topNode(4), col("ActionDescription")), QStringLiteral("Правка 5"));
    // A refused post shows the server's error and keeps the record in edit.
    QStringList errors;
    grid.OnError = [&](TreeListControl *, const QString &message) { errors << message; };
    // a1 is the first row's alias. The test expects posting it on row 6 to fail, with exactly one
    // error passed to OnError and the record still in Edit.
    ASSERT_TRUE(grid.model()->setData(grid.cell(grid.topNode(5), col("ActionAlias")), QStringLiteral("a1")));
    QTest::keyClick(grid.view(), Qt::Key_Return);
    ASSERT_EQ(errors.size(), 1);
    EXPECT_EQ(query.state(), qv::data::DataSetState::Edit);
    // Leaves the data set in browse state before the test ends.
    query.cancel();
}

TEST_F(GridSearch, ScreenshotsOfTheDialogs)
{
    grid.setFocusedColumn(col("InstanceName"));
    TdxSearchDlg search;
    search.SetControl(&grid);
    TSearchDlgOpt opt;
    opt.Text = QStringLiteral("Документ 1");
    // The dialog is loaded with a text, so the screenshot shows a filled value.
    search.Load(opt, QString());
    search.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&search));
    qvtest::saveScreenshot(&search, QStringLiteral("qel_common_search_dialog"));
    // The same dialog, switched to its replace page, for the second screenshot.
    search.pc->setCurrentWidget(search.tsReplace);
    qvtest::saveScreenshot(&search, QStringLiteral("qel_common_replace_dialog"));
    TfmFooterSet footer;
    // The footer dialog is filled by hand here, without an action, just for the picture.
    footer.edCol->addItems({QStringLiteral("Страниц"), QStringLiteral("Сумма")});
    footer.cbShow->setChecked(true);
    footer.edType->setCurrentIndex(1);
    footer.setWindowTitle(QStringLiteral("Итоги для Страниц"));
    footer.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&footer));
    qvtest::saveScreenshot(&footer, QStringLiteral("qel_common_footer_dialog"));
}
