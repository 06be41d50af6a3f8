// The keys of the issue card's query grid with the main window around it: the grid frame brings its own
// insert (F6), post (F2), delete (Ctrl+Del) and find (Ctrl+F) on the keys of the main window's actions,
// which follow the focused grid too; each key runs the frame's own command once, the main window's not.
// F5, whose command the card's frame hides, is left to the main window, whose refresh keeps the grid's rows.

#include "cards/card/tfminstancecard.h"
#include "cards/card/tfrminstancecard.h"
#include "cards/related/tzrderivedquerycontrol.h"
#include "cards/dataaware/zrado.h"
#include "cards/buttons/zrbtn.h"
#include "cards/related/zrqrctrl.h"
#include "cards/standard/zrstdctrl.h"
#include "platform/data/datasets/field.h"
#include "platform/data/datasets/memorytable.h"
#include "platform/grid/dbgrid/dbgrid.h"
#include "platform/grid/treelist/gridcolumn.h"
#include "qel_common/datasetactions/tadodeletedataset.h"
#include "qel_common/datasetactions/tadoinsertdataset.h"
#include "qel_common/datasetactions/tpostdataset.h"
#include "qel_common/datasetactions/trefreshdataset.h"
#include "qel_common/gridactions/search/tdxsearchfind.h"
#include "qel_common/gridframe/tfrmgrid.h"
#include "shell/datamodule/tdm.h"
#include "shell/main/tmainactions.h"
#include "shell/main/tmainform.h"

#include "democards.h"
#include "demologin.h"
#include "qvtest.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QMap>
#include <QTest>
#include <QTreeView>

#include <gtest/gtest.h>

namespace {

// For each key, the number of triggered signals is counted on the frame's actions and the main
// window's, and only the frame's action may fire.
TEST(QueryControlDemo, TheGridFramesKeysRunItsOwnCommandsBesideTheMainWindow)
{
    QTemporaryDir dir;
    ASSERT_NO_FATAL_FAILURE(PrepareDemoCards(dir));
    RegisterSqlListControls();
    RegisterCardButtons();
    RegisterStandardLookControls();
    RegisterDerivedQueryControl();
    QStringList boxes;
    // Every box is recorded and answered mrNo, so the delete under Ctrl+Del is refused and the
    // record count stays at three.
    SetMessageBoxHandler([&boxes](MessageBoxKind, const QString &text, const QString &) {
        boxes << text;
        return int(mrNo);
    });
    TMainForm form;
    Tdm data(*form.MainConn);
    form.resize(1024, 700);
    form.show();
    LogInToDemo(form);
    ASSERT_TRUE(form.MainConn->connected());
    qv::data::Connection &db = *form.MainConn;
    const int id = DemoValue(db, "select IdInstance from MD_Instances where InstanceName = 'Весенний выпуск'").toInt();
    const int type = DemoValue(db, "select IdBaseType from MD_BaseTypes where BaseTypeAlias = 'CardQuery'").toInt();
    TfrmInstanceCard *card = nullptr;
    ASSERT_EQ(OpenInstanceCard(id, type, false, [](bool, bool) { return true; }, nullptr, &card), id);
    ASSERT_NE(card, nullptr);
    // The card has to be inside the form so that the main window's shortcuts compete with the
    // frame's for the same keys.
    ASSERT_EQ(card->window(), &form) << "the card is a window inside the main window";
    auto *q = qobject_cast<TZRDerivedQueryControl *>(card->FindAttribControl(QStringLiteral("CardQuery.Manuscripts"), true));
    ASSERT_NE(q, nullptr);
    TfrmGrid *frame = q->Frame();
    qv::data::MemoryTable *rows = q->Data();
    form.activateWindow();
    // Shortcuts only fire in the active window, so the test waits until the form is active before
    // it sends any key.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
    QTreeView *grid = frame->Grid->view();
    grid->setFocus();
    QCoreApplication::processEvents();

    TMainActions *main = form.Actions;
    // runs counts triggered signals per action; QMap::value gives 0 for an action that never
    // fired, which the "main window's not" checks depend on.
    QMap<QAction *, int> runs;
    for (QAction *a : {static_cast<QAction *>(frame->aRefresh), static_cast<QAction *>(frame->aInsert),
                       static_cast<QAction *>(frame->aPost), static_cast<QAction *>(frame->aDelete),
                       static_cast<QAction *>(frame->aFind), static_cast<QAction *>(main->RefreshDataSet1),
                       static_cast<QAction *>(main->ADOInsertDataset1), static_cast<QAction *>(main->PostDataSet1),
                       static_cast<QAction *>(main->ADODeleteDataset1), static_cast<QAction *>(main->SearchFind1)})
        QObject::connect(a, &QAction::triggered, [&runs, a] { ++runs[a]; });

    // Each entry pairs a label for SCOPED_TRACE and a key combination with the frame's action and
    // the main window's action that are bound to the same key.
    struct Key {
        const char *name;
        QKeyCombination key;
        QAction *own;
        QAction *mainAction;
    };
    // Order matters: F6 opens an insert that F2 posts, which brings the count to 3; Ctrl+Del is
    // then refused, so the count is still 3; Ctrl+F runs last because its dialog takes the
    // activation.
    const Key keys[] = {
        {"F6", QKeyCombination(Qt::Key_F6), frame->aInsert, main->ADOInsertDataset1},
        {"F2", QKeyCombination(Qt::Key_F2), frame->aPost, main->PostDataSet1},
        {"Ctrl+Del", QKeyCombination(Qt::ControlModifier, Qt::Key_Delete), frame->aDelete, main->ADODeleteDataset1},
        {"Ctrl+F", QKeyCombination(Qt::ControlModifier, Qt::Key_F), frame->aFind, main->SearchFind1},
    };
    for (const Key &k : keys) {
        SCOPED_TRACE(k.name);
        // Focus goes back to the grid on each pass, since an earlier key or the search dialog may
        // have moved it.
        grid->setFocus();
        QCoreApplication::processEvents();
        ASSERT_TRUE(k.own->isVisible());
        // Post needs a changed row: the insert opened by F6 is still open, and setting its code
        // gives F2 something to post.
        if (k.own == frame->aPost)
            rows->fieldByName(u"CardLists.Code")->setValue(QStringLiteral("РК-099"));
        // The main window's actions are updated by hand, so that isEnabled reflects the focused
        // grid right now; data-set actions and the search action are separate types and are cast
        // one at a time.
        if (auto *action = qobject_cast<TDataSetAction *>(k.mainAction))
            action->Update();
        if (auto *find = qobject_cast<TdxSearchFind *>(k.mainAction))
            find->Update();
        EXPECT_TRUE(k.own->isEnabled());
        EXPECT_TRUE(k.mainAction->isEnabled()) << "the main window's action follows the grid: both take the key";
        bool searchShown = false;
        if (k.own == frame->aFind) {
            // The search is modal; the handler notes that it appeared and closes it, so keyClick
            // can return.
            qvtest::whenModalShown([&](QWidget *modal) {
                searchShown = true;
                modal->close();
            });
        }
        QTest::keyClick(grid, k.key.key(), k.key.keyboardModifiers());
        // Both actions are enabled and share the key, yet only the frame's fires, and only once.
        EXPECT_EQ(runs.value(k.own), 1);
        EXPECT_EQ(runs.value(k.mainAction), 0);
        if (k.own == frame->aInsert) {
            EXPECT_EQ(rows->state(), qv::data::DataSetState::Insert);
        }
        if (k.own == frame->aPost) {
            EXPECT_EQ(rows->state(), qv::data::DataSetState::Browse);
            EXPECT_EQ(rows->recordCount(), 3);
        }
        if (k.own == frame->aDelete) {
            // The single box is the delete confirmation; answering mrNo keeps the row.
            EXPECT_TRUE(boxes.size() == 1) << boxes.join(u'\n').toStdString();
            EXPECT_EQ(rows->recordCount(), 3) << "answered \"Нет\"";
        }
        if (k.own == frame->aFind) {
            EXPECT_TRUE(searchShown);
        }
    }

    // F5: the card's frame hides its refresh; the key is the main window's "Обновить". The grid keeps every
    // row, since nothing reads them again, and the row changed and still in edit is posted among them.
    EXPECT_FALSE(frame->aRefresh->isVisible());
    // boxes is cleared so that the F5 check sees only boxes raised by the refresh.
    boxes.clear();
    rows->first();
    // The first row is left in edit with a changed code; after F5 it must be in Browse with that
    // code kept, which shows it was posted and not read again.
    rows->edit();
    rows->fieldByName(u"CardLists.Code")->setValue(QStringLiteral("РК-098"));
    // The search dialog of Ctrl+F took the activation along.
    form.activateWindow();
    // activateWindow and setActiveWindow are both called and then waited on, since the dialog
    // closed under Ctrl+F was the last active window.
    QApplication::setActiveWindow(&form);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
    grid->setFocus();
    QCoreApplication::processEvents();
    // Update is called directly so that the enabled check reflects the grid focused just before.
    main->RefreshDataSet1->Update();
    ASSERT_TRUE(main->RefreshDataSet1->isEnabled());
    QTest::keyClick(grid, Qt::Key_F5);
    EXPECT_EQ(runs.value(frame->aRefresh), 0);
    EXPECT_EQ(runs.value(main->RefreshDataSet1), 1);
    EXPECT_TRUE(boxes.isEmpty()) << boxes.join(u'\n').toStdString();
    EXPECT_EQ(rows->state(), qv::data::DataSetState::Browse);
    EXPECT_EQ(rows->recordCount(), 3);
    // The view's model is checked as well as the dataset, so that the grid also still shows all
    // three rows.
    EXPECT_EQ(grid->model()->rowCount(), 3) << "the grid shows its rows after F5";
    EXPECT_EQ(rows->fieldByName(u"CardLists.Code")->asString(), QStringLiteral("РК-098"));
    // PostedRows is keyed by the RecID text; the edited row's id must be in it after F5.
    EXPECT_TRUE(q->PostedRows().contains(rows->fieldByName(u"RecID")->asString()));
    // The handler captures the local boxes by reference, so it is replaced with an empty one
    // before the test ends.
    SetMessageBoxHandler({});
    // Modified is set to false before CanClose, after the test's edits to the rows.
    card->Modified = false;
    card->CanClose();
}

} // namespace

namespace {

// The query grid of the issue card goes through its cells with Tab and with Left and Right at a row's
// edges, and a row inserted with F6 and left untouched goes when the focus leaves the grid.
TEST(QueryControlDemo, TheGridFrameTabsThroughCellsAndDropsAnUntouchedNewRow)
{
    QTemporaryDir dir;
    ASSERT_NO_FATAL_FAILURE(PrepareDemoCards(dir));
    RegisterSqlListControls();
    RegisterCardButtons();
    RegisterStandardLookControls();
    RegisterDerivedQueryControl();
    QStringList boxes;
    AnswerMessageBoxesYes(boxes);
    TMainForm form;
    Tdm data(*form.MainConn);
    form.resize(1024, 700);
    form.show();
    LogInToDemo(form);
    qv::data::Connection &db = *form.MainConn;
    const int id = DemoValue(db, "select IdInstance from MD_Instances where InstanceName = 'Весенний выпуск'").toInt();
    const int type = DemoValue(db, "select IdBaseType from MD_BaseTypes where BaseTypeAlias = 'CardQuery'").toInt();
    TfrmInstanceCard *card = nullptr;
    ASSERT_EQ(OpenInstanceCard(id, type, false, [](bool, bool) { return true; }, nullptr, &card), id);
    ASSERT_NE(card, nullptr);
    auto *q = qobject_cast<TZRDerivedQueryControl *>(card->FindAttribControl(QStringLiteral("CardQuery.Manuscripts"), true));
    ASSERT_NE(q, nullptr);
    qv::grid::DBGrid *grid = q->Frame()->Grid;
    qv::data::MemoryTable *rows = q->Data();
    ASSERT_EQ(rows->recordCount(), 2);
    form.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
    QTreeView *view = grid->view();
    view->setFocus();
    QCoreApplication::processEvents();

    // visibleColumns gives the columns as shown; at least two are needed so that Tab has a next
    // cell.
    const QList<qv::grid::GridColumn *> columns = grid->visibleColumns();
    ASSERT_GE(columns.size(), 2);
    // Start at row 0, first column: Tab moves to column 1; from the last column Tab goes to row
    // 1's first column, Backtab returns to row 0's last, Right wraps forward and Left wraps back
    // the same way.
    grid->setFocusedNode(grid->topNode(0));
    grid->setFocusedColumn(columns.first());
    QTest::keyClick(view, Qt::Key_Tab);
    EXPECT_EQ(grid->focusedColumn(), columns.at(1)) << "Tab goes to the next cell";
    EXPECT_TRUE(view->hasFocus());
    grid->setFocusedColumn(columns.last());
    QTest::keyClick(view, Qt::Key_Tab);
    EXPECT_EQ(grid->focusedNode().row(), 1) << "from the last cell to the next row";
    EXPECT_EQ(grid->focusedColumn(), columns.first());
    QTest::keyClick(view, Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_EQ(grid->focusedNode().row(), 0);
    EXPECT_EQ(grid->focusedColumn(), columns.last());
    QTest::keyClick(view, Qt::Key_Right);
    EXPECT_EQ(grid->focusedNode().row(), 1) << "Right at the row's end goes on to the next row";
    EXPECT_EQ(grid->focusedColumn(), columns.first());
    QTest::keyClick(view, Qt::Key_Left);
    EXPECT_EQ(grid->focusedNode().row(), 0);
    EXPECT_EQ(grid->focusedColumn(), columns.last());

    // F6 and away: the untouched new row goes.
    QWidget *elsewhere = nullptr;
    // The first visible, enabled, tab-focusable child outside the grid is picked as somewhere to
    // send focus; which widget that is depends on the order of the children.
    for (QWidget *w : form.findChildren<QWidget *>()) {
        if (w->isVisible() && w->isEnabled() && (w->focusPolicy() & Qt::TabFocus) && w != grid && !grid->isAncestorOf(w)) {
            elsewhere = w;
            break;
        }
    }
    ASSERT_NE(elsewhere, nullptr);
    view->setFocus();
    // F6 opens an insert; with nothing set, moving focus away must drop it, giving Browse and
    // still 2 rows.
    QTest::keyClick(view, Qt::Key_F6);
    ASSERT_EQ(rows->state(), qv::data::DataSetState::Insert);
    elsewhere->setFocus();
    QCoreApplication::processEvents();
    EXPECT_EQ(rows->state(), qv::data::DataSetState::Browse);
    EXPECT_EQ(rows->recordCount(), 2);
    // A changed new row stays.
    view->setFocus();
    QTest::keyClick(view, Qt::Key_F6);
    ASSERT_EQ(rows->state(), qv::data::DataSetState::Insert);
    // With a value set, the inserted row survives the loss of focus and stays in Insert; cancel
    // then drops it before the card closes.
    rows->fieldByName(u"CardLists.Code")->setValue(QStringLiteral("РК-100"));
    elsewhere->setFocus();
    QCoreApplication::processEvents();
    EXPECT_EQ(rows->state(), qv::data::DataSetState::Insert);
    rows->cancel();
    // The local boxes is captured by reference, so the handler is cleared before the test returns.
    SetMessageBoxHandler({});
    card->Modified = false;
    card->CanClose();
}

} // namespace
