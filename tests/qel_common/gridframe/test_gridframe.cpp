// The grid frame and the two record pickers over the instance list of the reference database: the
// toolbar and its switching, the shortcuts of hidden commands, the record-view handler, and picking a
// row with OK, Cancel and a double click.

#include "platform/core/exception.h"
#include "platform/data/connection/connection.h"
#include "platform/data/datasets/field.h"
#include "platform/grid/dbgrid/dbgrid.h"
#include "platform/grid/dbgrid/gridfilter.h"
#include "qel_common/data/tqeladoquery.h"
#include "qel_common/datasetactions/tadodeletedataset.h"
#include "qel_common/datasetactions/tadoinsertdataset.h"
#include "qel_common/datasetactions/tcanceldataset.h"
#include "qel_common/datasetactions/tpostdataset.h"
#include "qel_common/datasetactions/trefreshdataset.h"
#include "qel_common/gridactions/navigation/tdxdbcontrolmultiselect.h"
#include "qel_common/gridactions/view/tdxdbgridautowidth.h"
#include "qel_common/gridactions/view/tdxdbgridcustomize.h"
#include "qel_common/gridactions/view/tdxdbgridfooter.h"
#include "qel_common/gridactions/view/tdxdbgridgroups.h"
#include "qel_common/gridactions/output/tdxdbgridsave.h"
#include "qel_common/gridactions/search/tdxsearchfind.h"
#include "qel_common/gridframe/gridpickers.h"
#include "qel_common/gridframe/tfmdbselect.h"
#include "qel_common/gridframe/tfrmgrid.h"
#include "qel_common/recordview/tdxrecordviewaction.h"

#include "qvtest.h"

#include <QApplication>
#include <QDialog>
#include <QGuiApplication>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QToolBar>
#include <QTreeView>

#include <gtest/gtest.h>

namespace {

using qv::data::DataSetState;

// Every test gets its own connection and an unopened query over the interface instances, keyed on
// IdInstance; each test either opens the query itself or leaves that to the picker.
class GridFrame : public testing::Test {
public:
    // Runs once for the whole suite, before any test, on a connection of its own that lives only
    // inside this function.
    static void SetUpTestSuite()
    {
        qv::data::Connection c;
        c.setConnectionString(qvtest::database().connectionString());
        c.open();
        // The picker tests below need enough instance rows: they assert more than three and focus
        // display rows up to 4.
        c.execute(QStringLiteral("select * from qv_generate_space(30, 'F')"));
    }

protected:
    // The query is only configured here and not opened, which the first picker test asserts before
    // PickGridRecord opens it.
    void SetUp() override
    {
        conn.setConnectionString(qvtest::database().connectionString());
        conn.open();
        query.setConnection(&conn);
        // The order by IdInstance keeps display rows in a fixed order, so a display row read up
        // front names the same record that the click later hits.
        query.setSqlText(QStringLiteral("select IdInstance, InstanceName, BaseTypeName, VersionNumber"
                                        " from vw_APP_InterfaceInstances order by IdInstance"));
        // The key field is what the grids and pickers use to find the record chosen by IdInstance.
        query.setKeyField(QStringLiteral("IdInstance"));
    }

    // The picker's frame (the modal window's only one).
    static TfrmGrid *frameOf(QWidget *modal) { return modal->findChild<TfrmGrid *>(); }

    // A double click on the row of a displayed record.
    static void doubleClickRow(qv::grid::DBGrid *grid, int displayRow)
    {
        // The display row is mapped to its model node, and the click aims at column 1 of that
        // node's row under the same parent, so a row inside a group resolves to the right cell.
        const QModelIndex node = grid->nodeOfDisplayRow(displayRow);
        const QRect r = grid->view()->visualRect(grid->view()->model()->index(node.row(), 1, node.parent()));
        // An invalid rectangle means the row is not laid out on the viewport, for example because
        // it is scrolled away or the window has no size; the assertion leaves the helper instead
        // of clicking at a meaningless point.
        ASSERT_TRUE(r.isValid());
        // The mouse event goes to the viewport, because item views receive mouse input there and
        // not on the view widget itself.
        QTest::mouseDClick(grid->view()->viewport(), Qt::LeftButton, {}, r.center());
    }

    // Presses F6, Ctrl+Del, F2 and F12 on the grid.
    static void pressRecordKeys(qv::grid::DBGrid *grid)
    {
        // These are the shortcuts of aInsert, aDelete, aPost and aRecView, as checked in
        // ActionsCarryTheirCaptionsHintsAndShortcuts; they are sent to the view that holds focus
        // in the grid.
        QWidget *target = grid->view();
        QTest::keyClick(target, Qt::Key_F6);
        QTest::keyClick(target, Qt::Key_Delete, Qt::ControlModifier);
        QTest::keyClick(target, Qt::Key_F2);
        QTest::keyClick(target, Qt::Key_F12);
    }

    // Declared before the query, so it is destroyed after the query that points at it.
    qv::data::Connection conn;
    TQELADOQuery query;
};

// Walks the toolbar's actions in toolbar order and keeps only the visible ones, writing "|" for a
// separator and the object name otherwise, so a whole layout compares as one joined string.
QStringList visibleCommands(const QToolBar *bar)
{
    QStringList names;
    for (QAction *a : bar->actions()) {
        if (a->isVisible())
            names << (a->isSeparator() ? QStringLiteral("|") : a->objectName());
    }
    return names;
}

// The default frame shows five separators between six groups; separators stay visible whatever the
// action set is, so an empty set leaves exactly those five.
TEST_F(GridFrame, NewFrameShowsEveryCommandInOrderAndAnEmptySetKeepsOnlyTheSeparators)
{
    TfrmGrid frame;
    EXPECT_EQ(visibleCommands(frame.ToolBar).join(u' '),
              QStringLiteral("aSave aRefresh | aInsert aDelete aPost aCancel | aFind | aAutoSearch aAutoFilter aGroups"
                             " aFooter aMultiselect aNewItemRow | aAutoWidth aAutoHeight aShowGrid | aRecView aCustomize"));
    EXPECT_EQ(frame.GridActions(), TGridActions::All());
    // Toolbar icons are 24 by 24 pixels.
    EXPECT_EQ(frame.ToolBar->iconSize(), QSize(24, 24));

    frame.SetGridActions({});
    EXPECT_EQ(visibleCommands(frame.ToolBar).join(u' '), QStringLiteral("| | | | |"));
    // Loops over every TGridAction by index from 0 to GridActionCount-1, which assumes the enum
    // values run contiguously from 0; streaming i names the failing value.
    for (int i = 0; i < GridActionCount; ++i)
        EXPECT_FALSE(frame.GridAction(static_cast<TGridAction>(i))->isVisible()) << i;

    // With two actions, all five separators still show, so aRefresh stands before the first
    // separator and aRecView after the last.
    frame.SetGridActions({gaRefresh, gaRecView});
    EXPECT_EQ(visibleCommands(frame.ToolBar).join(u' '), QStringLiteral("aRefresh | | | | | aRecView"));
}

// An empty QKeySequence in the table means the action has no shortcut.
TEST_F(GridFrame, ActionsCarryTheirCaptionsHintsAndShortcuts)
{
    TfrmGrid frame;
    const struct {
        QAction *action;
        const char *caption;
        const char *hint;
        QKeySequence shortcut;
    } cases[] = {
        {frame.aFind, "Поиск...", "Поиск", QKeySequence(Qt::CTRL | Qt::Key_F)},
        {frame.dxEditSelectAll1, "Выделить все", "Выделить все", QKeySequence(Qt::CTRL | Qt::Key_A)},
        {frame.aRefresh, "Обновить", "Обновить данные", QKeySequence(Qt::Key_F5)},
        {frame.aPost, "Сохранить изменения", "Сохранить изменения", QKeySequence(Qt::Key_F2)},
        {frame.aCancel, "Отменить изменения", "Отменить изменения", QKeySequence()},
        {frame.aInsert, "Добавить запись", "Добавить запись", QKeySequence(Qt::Key_F6)},
        {frame.aDelete, "Удалить запись", "Удалить запись", QKeySequence(Qt::CTRL | Qt::Key_Delete)},
        {frame.aCustomize, "Настроить вид списка...", "Настроить список...", QKeySequence()},
        {frame.aAutoWidth, "Подобрать ширину", "Подобрать ширину колонок", QKeySequence()},
        {frame.aGroups, "Панель группировки", "Показывать панель группировки", QKeySequence()},
        {frame.aMultiselect, "Множественный выбор записей", "Режим множественного выбора записей", QKeySequence()},
        {frame.aSave, "Сохранить как...", "Сохранить как...", QKeySequence()},
        {frame.aRecView, "Карточка", "Просмотр в виде карточки", QKeySequence(Qt::Key_F12)},
    };
    for (const auto &c : cases) {
        // The action's object name labels any failure from this pass of the loop.
        SCOPED_TRACE(c.action->objectName().toStdString());
        // Captions and hints are UTF-8 literals converted with fromUtf8, so the source file must
        // stay UTF-8 encoded.
        EXPECT_EQ(c.action->text(), QString::fromUtf8(c.caption));
        EXPECT_EQ(c.action->toolTip(), QString::fromUtf8(c.hint));
        EXPECT_EQ(c.action->shortcut(), c.shortcut);
    }
    // On a frame with no data set bound, find starts disabled.
    EXPECT_FALSE(frame.aFind->isEnabled());
    EXPECT_FALSE(frame.aPost->ShowQuestion());
    EXPECT_TRUE(frame.aFooter->isCheckable());
    EXPECT_TRUE(frame.aRecView->ChangeColor());
    // roDataSet makes the card read-only exactly when the data set cannot be modified, as the
    // CardReadOnly table in the record view tests shows.
    EXPECT_EQ(frame.aRecView->ReadOnly(), TdxRecReadOnly::roDataSet);
    EXPECT_FALSE(frame.aRecView->VisbleColumns());
    EXPECT_EQ(frame.aRecView->RecButtons(), TdxRecButton::rbInsert | TdxRecButton::rbDelete | TdxRecButton::rbPost |
                                                TdxRecButton::rbCancel | TdxRecButton::rbRefresh);
    EXPECT_EQ(frame.aRecView->CardCaption(), QStringLiteral("Карточка"));
}

// A record-view handler set on the frame replaces the card: F12 and a double click call it with
// the frame as sender, and no modal card opens.
TEST_F(GridFrame, RecordViewHandlerReplacesTheCardForF12AndTheDoubleClick)
{
    TfrmGrid frame;
    // The frame needs a size and an active window so that rows are laid out for the double click
    // and key events reach the focused grid.
    frame.resize(800, 400);
    frame.dsGrid->setDataSet(&query);
    query.open();
    frame.show();
    frame.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&frame));
    frame.Grid->setFocus();

    int calls = 0;
    QObject *sender = nullptr;
    frame.SetOnRecordView([&](QObject *s) {
        ++calls;
        sender = s;
    });
    // F12 is aRecView's shortcut, which now calls the handler instead of opening a card.
    QTest::keyClick(frame.Grid->view(), Qt::Key_F12);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(sender, &frame);
    // A double click on display row 2 takes the same path and counts as the second call.
    doubleClickRow(frame.Grid, 2);
    EXPECT_EQ(calls, 2);
    // A shown card would be a modal widget; none means the handler ran instead of the card.
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr); // no card

    // Hidden, the command answers neither its key nor the double click.
    frame.SetGridActions({gaRefresh});
    // gaRefresh alone hides aRecView, so neither F12 nor the double click below raises the count.
    QTest::keyClick(frame.Grid->view(), Qt::Key_F12);
    doubleClickRow(frame.Grid, 1);
    EXPECT_EQ(calls, 2);

    qvtest::saveScreenshot(&frame, QStringLiteral("gridframe"));

    // The keys reach the frame's commands while they are shown (the control for the picker's test).
    frame.SetGridActions(TGridActions::All());
    // F6 is aInsert's shortcut; with every action shown again, it reaches the query and puts it
    // into Insert.
    QTest::keyClick(frame.Grid->view(), Qt::Key_F6);
    EXPECT_EQ(query.state(), DataSetState::Insert);
    // Cancelling the insert returns the query to Browse, so the test does not end in the middle of
    // an insert.
    query.cancel();
}

// The grid's editing event is forwarded to the frame's handler with the frame as sender, and the
// handler's answer comes back through the same allow flag.
TEST_F(GridFrame, EditingHandlerIsAskedWithTheFrame)
{
    TfrmGrid frame;
    frame.dsGrid->setDataSet(&query);
    query.open();
    QObject *sender = nullptr;
    frame.SetOnEditing([&](QObject *s, bool &allow) {
        sender = s;
        allow = false;
    });
    bool allow = true;
    // Fires the grid's OnEditing directly for the focused node, without opening an editor.
    frame.Grid->OnEditing(frame.Grid, frame.Grid->focusedNode(), allow);
    EXPECT_EQ(sender, &frame);
    EXPECT_FALSE(allow);
}

// PickGridRecord opens a closed query itself and shows the picker modally; Cancel makes it return
// false and leaves the query open.
TEST_F(GridFrame, PickGridRecordOpensTheQueryAndCancelLeavesItOpen)
{
    ASSERT_FALSE(query.active());
    bool checked = false;
    // The picker's dialog blocks until it is closed, so every check on it runs in this callback,
    // and the checked flag proves the callback ran at all.
    qvtest::whenModalShown([&](QWidget *modal) {
        checked = true;
        EXPECT_EQ(modal->windowTitle(), QStringLiteral("Экземпляры"));
        const QRect screen = QGuiApplication::primaryScreen()->geometry();
        // The dialog is two thirds of the primary screen in each direction, with integer division:
        // a 1920 by 1080 screen gives 1280 by 720.
        EXPECT_EQ(modal->width(), screen.width() * 2 / 3);
        EXPECT_EQ(modal->height(), screen.height() * 2 / 3);
        TfrmGrid *frame = frameOf(modal);
        // The picker hides the editing, refresh, record-view and other commands, leaving only this
        // subset and the separators visible.
        EXPECT_EQ(visibleCommands(frame->ToolBar).join(u' '),
                  QStringLiteral("aSave | | aFind | aAutoSearch aAutoFilter aGroups | aAutoWidth aAutoHeight |"));
        using O = qv::grid::TreeListOption;
        EXPECT_FALSE(frame->Grid->testOption(O::Editing));
        EXPECT_TRUE(frame->Grid->testOption(O::AutoSearch));
        EXPECT_TRUE(frame->Grid->testOption(O::RowAutoHeight));
        EXPECT_TRUE(frame->Grid->filter()->active());
        EXPECT_EQ(frame->Grid->keyField(), QStringLiteral("IdInstance"));
        EXPECT_EQ(frame->Grid->columnCount(), 4);
        auto *ok = modal->findChild<QPushButton *>(QStringLiteral("btnOK"));
        auto *cancel = modal->findChild<QPushButton *>(QStringLiteral("btnCancel"));
        // The buttons are 70 wide at y 2, with Cancel at x 78 (4 + 70 + 4); their panel is 150
        // wide (78 + 70 + 2), and the bottom panel is the button height plus 4.
        EXPECT_EQ(ok->geometry(), QRect(4, 2, 70, ok->height()));
        EXPECT_EQ(cancel->geometry(), QRect(78, 2, 70, cancel->height()));
        EXPECT_EQ(ok->parentWidget()->width(), 150);
        EXPECT_EQ(modal->findChild<QWidget *>(QStringLiteral("pnBottom"))->height(), ok->height() + 4);
        qvtest::saveScreenshot(modal, QStringLiteral("pickgridrecord"));
        // Clicks the Отмена button, which is the picker's Cancel.
        qvtest::clickButton(modal, QStringLiteral("Отмена"));
    });
    EXPECT_FALSE(PickGridRecord(&query, QStringLiteral("IdInstance"), QStringLiteral("Экземпляры")));
    EXPECT_TRUE(checked);
    EXPECT_TRUE(query.active());
}

// In the picker, the record keys change nothing and open no card, while a double click chooses the
// row and closes the picker with true.
TEST_F(GridFrame, PickerKeysForRecordsDoNothingAndADoubleClickChoosesTheRow)
{
    query.open();
    const int count = query.recordCount();
    // Display row 3 is picked below, so at least four rows are needed.
    ASSERT_GT(count, 3);
    QVariant chosenId;
    int recordViews = 0;
    qvtest::whenModalShown([&](QWidget *modal) {
        TfrmGrid *frame = frameOf(modal);
        // The handler only counts calls; it proves that neither F12 nor the double click reaches
        // the record view in the picker.
        frame->SetOnRecordView([&](QObject *) { ++recordViews; });
        frame->Grid->setFocus();
        pressRecordKeys(frame->Grid);
        EXPECT_EQ(query.state(), DataSetState::Browse);
        EXPECT_EQ(query.recordCount(), count);
        EXPECT_FALSE(frame->Grid->isEditing());
        EXPECT_EQ(QApplication::activeModalWidget(), modal); // no record card
        // Focus starts on row 0, so the chosen record comes from the double click and not from a
        // focus already there.
        frame->Grid->setFocusedNode(frame->Grid->nodeOfDisplayRow(0));
        // Reads the id of display row 3 now, to compare with the record the query is left on after
        // the picker returns.
        query.withDisplayRow(3, [&] { chosenId = query.fieldByName(u"IdInstance")->value(); });
        doubleClickRow(frame->Grid, 3);
    });
    EXPECT_TRUE(PickGridRecord(&query, QStringLiteral("IdInstance"), QStringLiteral("Экземпляры")));
    EXPECT_EQ(recordViews, 0);
    EXPECT_TRUE(query.active());
    EXPECT_EQ(query.fieldByName(u"IdInstance")->value(), chosenId);
    // An unchanged count shows that F6 and Ctrl+Del neither inserted nor deleted a record.
    EXPECT_EQ(query.recordCount(), count);
}

// Return in the picker starts no editor and no edit state; it accepts the focused row, here
// display row 4.
TEST_F(GridFrame, EnterInThePickerEditsNothingAndChoosesTheFocusedRow)
{
    query.open();
    QVariant chosenId;
    qvtest::whenModalShown([&](QWidget *modal) {
        TfrmGrid *frame = frameOf(modal);
        frame->Grid->setFocus();
        frame->Grid->setFocusedNode(frame->Grid->nodeOfDisplayRow(4));
        query.withDisplayRow(4, [&] { chosenId = query.fieldByName(u"IdInstance")->value(); });
        QTest::keyClick(frame->Grid->view(), Qt::Key_Return);
        EXPECT_FALSE(frame->Grid->isEditing());
        EXPECT_EQ(query.state(), DataSetState::Browse);
    });
    EXPECT_TRUE(PickGridRecord(&query, QStringLiteral("IdInstance"), QStringLiteral("Экземпляры")));
    EXPECT_EQ(query.fieldByName(u"IdInstance")->value(), chosenId);
}

// A query that fails to open raises qv::Exception out of PickGridRecord, and no picker dialog is
// left behind.
TEST_F(GridFrame, PickerPassesAnOpenFailureOn)
{
    query.setSqlText(QStringLiteral("select * from no_such_view"));
    EXPECT_THROW(PickGridRecord(&query, QString(), QStringLiteral("x")), qv::Exception);
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

// SelectFromQuery shows a 418 by 446 dialog with row select and no editing; an empty caption keeps
// the dialog's own title.
TEST_F(GridFrame, SelectFromQueryKeepsItsCaptionWhenNoneIsGivenAndChoosesByDoubleClick)
{
    const struct {
        const char *caption;
        const char *shown;
    } cases[] = {{"", "Выберите значение"}, {"Выберите экземпляр", "Выберите экземпляр"}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.caption);
        // Each round starts from a closed query, so SelectFromQuery has to open it again.
        query.close();
        QVariant chosenId;
        qvtest::whenModalShown([&](QWidget *modal) {
            EXPECT_EQ(modal->windowTitle(), QString::fromUtf8(c.shown));
            auto *select = qobject_cast<TfmDBSelect *>(modal);
            ASSERT_NE(select, nullptr);
            EXPECT_EQ(select->size(), QSize(418, 446));
            EXPECT_TRUE(select->DBGrid1->testOption(qv::grid::TreeListOption::RowSelect));
            EXPECT_FALSE(select->DBGrid1->testOption(qv::grid::TreeListOption::Editing));
            // Only the empty-caption round saves a screenshot; *c.caption == 0 tests for the empty
            // string.
            if (*c.caption == 0)
                qvtest::saveScreenshot(modal, QStringLiteral("dbselect"));
            query.withDisplayRow(2, [&] { chosenId = query.fieldByName(u"IdInstance")->value(); });
            doubleClickRow(select->DBGrid1, 2);
        });
        EXPECT_TRUE(SelectFromQuery(&query, QString::fromUtf8(c.caption)));
        EXPECT_EQ(query.fieldByName(u"IdInstance")->value(), chosenId);
    }

    // Called with no caption argument and cancelled: it returns false, and the query it opened
    // stays open.
    qvtest::whenModalShown([](QWidget *modal) { qvtest::clickButton(modal, QStringLiteral("Отмена")); });
    EXPECT_FALSE(SelectFromQuery(&query));
    EXPECT_TRUE(query.active());
}

} // namespace
