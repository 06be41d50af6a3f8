// The record card over a grid of menu entries of the reference database: the read-only decision, the
// editors per column, the toolbar, the layout within the work area, and posting through the data set's
// write procedure on OK and cancelling on Esc.

#include "boxanswers.h"

#include "platform/data/connection/connection.h"
#include "platform/data/datasets/datasource.h"
#include "platform/data/datasets/field.h"
#include "platform/grid/editors/dbcheckedit.h"
#include "platform/grid/editors/dbedit.h"
#include "platform/grid/dbgrid/dbgrid.h"
#include "platform/grid/treelist/gridcolumn.h"
#include "platform/grid/editors/spinedit.h"
#include "qel_common/data/tqeladoquery.h"
#include "qel_common/datasetactions/tpostdataset.h"
#include "qel_common/editors/tdxdbtreelistqellookupcolumn.h"
#include "qel_common/editors/tdxqeldblookupedit.h"
#include "qel_common/recordview/recordcardeditors.h"
#include "qel_common/recordview/tdxrecordviewaction.h"
#include "qel_common/recordview/tfmrecdlg.h"

#include "qvtest.h"
#include "typetext.h"

#include <QApplication>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QToolBar>
#include <gtest/gtest.h>

namespace {

using qv::data::DataSetState;
using qv::grid::TreeListOption;

// Menu entries written through sp_APP_MenuEntry, shown in a grid with a date and an amount beside them.
class RecordCard : public testing::Test {
protected:
    // Deletes every entry whose name matches the pattern and inserts two through the procedure, so
    // the query below sees exactly these two rows in each test.
    void SetUp() override
    {
        conn.setConnectionString(qvtest::database().connectionString());
        conn.open();
        conn.execute(QStringLiteral(
            "delete from APP_MenuEntry where MenuEntryName like 'Карточка %';"
            "select sp_APP_MenuEntry(null, null, 'Карточка один', 'TfmOne', 5, null, null, false, true, 0, 'первый');"
            "select sp_APP_MenuEntry(null, null, 'Карточка два', 'TfmTwo', 7, null, null, true, false, 0, null);"));
        entries.setConnection(&conn);
        // ShownFrom and Amount are constant computed columns that give the card a date field and a
        // decimal field; they are not stored.
        entries.setSqlText(QStringLiteral(
            "select IdMenuEntry, IdMenuParent, MenuEntryName, ClassFormName, ClassFormParam, hide_icon, auto_start,"
            " ShortCut, ExtFilter, date '2024-03-12' as ShownFrom, cast(1234.5 as numeric(12,2)) as Amount"
            " from vw_APP_MenuEntry where MenuEntryName like 'Карточка %' order by IdMenuEntry"));
        entries.setKeyField(QStringLiteral("IdMenuEntry"));
        // On post, the procedure runs with named parameters bound from the record's fields; the
        // NULLs and the trailing 1 are fixed arguments.
        entries.setSQLUpdate({QStringLiteral(
            "EXEC sp_APP_MenuEntry :IdMenuEntry, :IdMenuParent, :MenuEntryName, :ClassFormName, :ClassFormParam,"
            " NULL, NULL, :hide_icon, :auto_start, :ShortCut, :ExtFilter, 1")});
        source.setDataSet(&entries);
        entries.open();
        // This display label is the caption editorOf looks for; the other captions stay the field
        // names as the query returns them, which the tests spell in lower case.
        entries.fieldByName(QStringLiteral("MenuEntryName"))->setDisplayLabel(QStringLiteral("Пункт меню"));
        entries.fieldByName(QStringLiteral("MenuEntryName"))->setDisplayWidth(30);

        // The grid is built with default columns for every field; the two booleans become check
        // columns, and the amount gets a grouped two-decimal format.
        grid = std::make_unique<qv::grid::DBGrid>();
        grid->setDataSource(&source);
        grid->createDefaultColumns();
        grid->columnByFieldName(QStringLiteral("hide_icon"))->setKind(qv::grid::GridColumn::Kind::Check);
        grid->columnByFieldName(QStringLiteral("auto_start"))->setKind(qv::grid::GridColumn::Kind::Check);
        grid->columnByFieldName(QStringLiteral("Amount"))->setDisplayFormat(QStringLiteral("#,##0.00"));
        // Editing is on by default; the roControl cases and the read-only tests switch it off.
        grid->setOption(TreeListOption::Editing, true);
        grid->resize(900, 300);
    }

    // Reads one column of the current record straight from the table through a fresh query on the
    // same connection, so it shows what was actually written and not the record cached in entries.
    QString stored(const QString &column)
    {
        TQELADOQuery q;
        q.setConnection(&conn);
        q.setSqlText(QStringLiteral("select ") + column + QStringLiteral(" from APP_MenuEntry where IdMenuEntry = ") +
                     entries.fieldByName(QStringLiteral("IdMenuEntry"))->asString());
        q.open();
        return q.field(0)->asString();
    }

    // Finds the label whose text matches caption exactly among pContent's direct children, then
    // the widget whose top is 3 pixels below the label's bottom(); a label at y 10 with height 16
    // has bottom() 25, so its editor sits at y 28.
    template <class Editor> Editor *editorOf(TfmRecDlg *card, const QString &caption)
    {
        const QList<QLabel *> labels = card->pContent->findChildren<QLabel *>(Qt::FindDirectChildrenOnly);
        const QList<QWidget *> widgets = card->pContent->findChildren<QWidget *>(Qt::FindDirectChildrenOnly);
        for (QLabel *label : labels) {
            if (label->text() != caption)
                continue;
            // The editor stands directly under its label.
            for (QWidget *w : widgets) {
                // The first widget in that position is returned even when it is not an Editor, in
                // which case qobject_cast yields nullptr; the search does not go on to other
                // widgets.
                if (w != label && w->y() == label->geometry().bottom() + 3)
                    return qobject_cast<Editor *>(w);
            }
        }
        // No label with that caption.
        return nullptr;
    }

    // Declared in dependency order, so destruction runs from the grid to the source, then to the
    // query, then to the connection.
    qv::data::Connection conn;
    TQELADOQuery entries;
    qv::data::DataSource source;
    std::unique_ptr<qv::grid::DBGrid> grid;
};

// Covers all sixteen combinations: roTrue is always read-only, roFalse never, roControl is
// read-only when the control is not editing, and roDataSet when the data set cannot be modified.
TEST_F(RecordCard, ReadOnlyDecisionFollowsTheModeTheControlAndTheDataSet)
{
    struct Case {
        TdxRecReadOnly mode;
        bool controlEditing;
        bool modifiable;
        bool readOnly;
    };
    using M = TdxRecReadOnly;
    const Case cases[] = {
        {M::roTrue, false, false, true},    {M::roTrue, false, true, true},
        {M::roTrue, true, false, true},     {M::roTrue, true, true, true},
        {M::roFalse, false, false, false},  {M::roFalse, false, true, false},
        {M::roFalse, true, false, false},   {M::roFalse, true, true, false},
        {M::roControl, false, false, true}, {M::roControl, false, true, true},
        {M::roControl, true, false, false}, {M::roControl, true, true, false},
        {M::roDataSet, false, false, true}, {M::roDataSet, false, true, false},
        {M::roDataSet, true, false, true},  {M::roDataSet, true, true, false},
    };
    TdxRecordViewAction action;
    for (const Case &c : cases) {
        const std::string name = "mode " + std::to_string(static_cast<int>(c.mode)) + " editing " +
                                 std::to_string(c.controlEditing) + " modifiable " + std::to_string(c.modifiable);
        // The static decision is checked on its own first, then on a card built over the real
        // grid.
        EXPECT_EQ(TdxRecordViewAction::CardReadOnly(c.mode, c.controlEditing, c.modifiable), c.readOnly) << name;
        // The same on a card of the real grid: the name's editor is read-only exactly then.
        grid->setOption(TreeListOption::Editing, c.controlEditing);
        entries.setReadOnly(!c.modifiable);
        action.setReadOnly(c.mode);
        std::unique_ptr<TfmRecDlg> card = action.CreateRecordCard(grid.get());
        auto *name_edit = editorOf<qv::grid::DBEdit>(card.get(), QStringLiteral("Пункт меню"));
        ASSERT_NE(name_edit, nullptr) << name;
        // The editor is read-only when the decision says so and also whenever the data set cannot
        // be modified, even under roFalse.
        EXPECT_EQ(name_edit->isReadOnly(), c.readOnly || !c.modifiable) << name;
    }
}

// The card picks each editor from the column kind and the field type.
TEST_F(RecordCard, EditorsFollowTheColumnKinds)
{
    TdxRecordViewAction action;
    std::unique_ptr<TfmRecDlg> card = action.CreateRecordCard(grid.get());
    EXPECT_NE(editorOf<qv::grid::DBEdit>(card.get(), QStringLiteral("Пункт меню")), nullptr);
    // The integer field gets a spin editor, the check column a check box, and the date field a
    // date editor.
    EXPECT_NE(editorOf<qv::grid::DBSpinEdit>(card.get(), QStringLiteral("classformparam")), nullptr);
    EXPECT_NE(editorOf<qv::grid::DBCheckEdit>(card.get(), QStringLiteral("hide_icon")), nullptr);
    EXPECT_NE(editorOf<qv::grid::DBDateEdit>(card.get(), QStringLiteral("shownfrom")), nullptr);
    auto *amount = editorOf<qv::grid::DBSpinEdit>(card.get(), QStringLiteral("amount"));
    ASSERT_NE(amount, nullptr);
    // With the #,##0.00 format, a locale that groups with a non-breaking space and uses a decimal
    // comma shows 1234.5 as 1 234,50.
    EXPECT_EQ(amount->text(), QStringLiteral("1") + QChar(0x00A0) + QStringLiteral("234,50"));
    // The card shows the first record, whose auto_start was inserted as true.
    EXPECT_EQ(editorOf<qv::grid::DBCheckEdit>(card.get(), QStringLiteral("auto_start"))->checkState(), Qt::Checked);

    // A disabled column editor always gets the read-only line editor; a QEL lookup column its own editor.
    grid->columnByFieldName(QStringLiteral("ClassFormParam"))->setDisableEditor(true);
    // Assigning the new card destroys the previous one.
    card = action.CreateRecordCard(grid.get());
    auto *param = editorOf<qv::grid::DBEdit>(card.get(), QStringLiteral("classformparam"));
    ASSERT_NE(param, nullptr);
    EXPECT_TRUE(param->isReadOnly());
    // With the second argument true, the check column maps to Check and the formatted amount to
    // Edit.
    EXPECT_EQ(RecCardEditorKind(grid->columnByFieldName(QStringLiteral("hide_icon")), true), TRecCardEditorKind::Check);
    EXPECT_EQ(RecCardEditorKind(grid->columnByFieldName(QStringLiteral("Amount")), true), TRecCardEditorKind::Edit);
    auto *qel = new TdxDBGridQELLookupColumn(grid.get());
    grid->addColumn(qel, QStringLiteral("IdMenuParent"));
    // A QEL lookup column maps to its own editor kind.
    EXPECT_EQ(RecCardEditorKind(qel, false), TRecCardEditorKind::QELLookup);
}

// With grid editing off and ChangeColor set, the text editors are read-only and use the button
// colour as their base colour.
TEST_F(RecordCard, RoControlWithoutEditingGivesButtonFaceReadOnlyEditors)
{
    grid->setOption(TreeListOption::Editing, false);
    TdxRecordViewAction action;
    action.setChangeColor(true);
    std::unique_ptr<TfmRecDlg> card = action.CreateRecordCard(grid.get());
    for (const QString &caption : {QStringLiteral("Пункт меню"), QStringLiteral("classformparam"), QStringLiteral("shownfrom")}) {
        auto *edit = editorOf<qv::grid::DBEdit>(card.get(), caption);
        ASSERT_NE(edit, nullptr) << caption.toStdString();
        EXPECT_TRUE(edit->isReadOnly());
        EXPECT_EQ(edit->palette().color(QPalette::Base), edit->palette().color(QPalette::Button));
    }
    auto *check = editorOf<qv::grid::DBCheckEdit>(card.get(), QStringLiteral("hide_icon"));
    ASSERT_NE(check, nullptr);
    // Clicking the check box on this card does not put the data set into edit.
    check->click();
    EXPECT_EQ(entries.state(), DataSetState::Browse);
}

TEST_F(RecordCard, EmptyRecButtonsHidesTheToolbarAndShortensTheCard)
{
    TdxRecordViewAction action;
    // Few enough columns that the card fits the work area either way.
    action.OnAddColumn = [](QObject *, qv::grid::DBTreeListControl *, int column, bool &allow) { allow = column < 3; };
    std::unique_ptr<TfmRecDlg> full = action.CreateRecordCard(grid.get());
    EXPECT_TRUE(full->pBar->isVisibleTo(full.get()));
    // The bar's height is measured on the full card, to compare the card heights later.
    const int barHeight = full->pBar->sizeHint().height();

    action.setRecButtons(TdxRecButton::rbFirst | TdxRecButton::rbPost);
    std::unique_ptr<TfmRecDlg> some = action.CreateRecordCard(grid.get());
    QStringList shown;
    for (QAction *a : some->RecordActions()) {
        if (a->isVisible())
            shown << a->toolTip();
    }
    // Only the two requested record buttons show, in this order.
    EXPECT_EQ(shown, QStringList({QStringLiteral("Первая"), QStringLiteral("Сохранить изменения")}));

    action.setRecButtons({});
    std::unique_ptr<TfmRecDlg> none = action.CreateRecordCard(grid.get());
    EXPECT_FALSE(none->pBar->isVisibleTo(none.get()));
    // Hiding the toolbar shortens the card by exactly the bar's size hint.
    EXPECT_EQ(full->height() - none->height(), barHeight);
}

TEST_F(RecordCard, RefusingEveryColumnLeavesOnlyOk)
{
    TdxRecordViewAction action;
    QList<int> asked;
    // The handler receives the action as sender and the grid as control; it is asked once for each
    // visible column.
    action.OnAddColumn = [&](QObject *sender, qv::grid::DBTreeListControl *control, int column, bool &allow) {
        EXPECT_EQ(sender, &action);
        EXPECT_EQ(control, grid.get());
        asked << column;
        allow = false;
    };
    std::unique_ptr<TfmRecDlg> card = action.CreateRecordCard(grid.get());
    EXPECT_EQ(asked.size(), grid->visibleColumnCount());
    // No editors and no labels are left, yet OK still shows.
    EXPECT_TRUE(card->pContent->findChildren<QWidget *>().isEmpty());
    EXPECT_TRUE(card->btnOk->isVisibleTo(card.get()));
}

TEST_F(RecordCard, ACardTallerThanTheWorkAreaMovesToTheTopAndScrolls)
{
    // Eighty more columns on the same field make the card taller than the screen's work area.
    for (int i = 0; i < 80; ++i)
        grid->createColumn(QStringLiteral("MenuEntryName"));
    TdxRecordViewAction action;
    std::unique_ptr<TfmRecDlg> card = action.CreateRecordCard(grid.get());
    const QRect area = grid->screen()->availableGeometry();
    // The card moves to the top of the work area and is clipped to its height.
    EXPECT_EQ(card->y(), area.top());
    EXPECT_EQ(card->height(), area.height());
    card->show();
    QScrollBar *bar = card->pControls->verticalScrollBar();
    EXPECT_GT(bar->maximum(), 0);
    // Scrolling to the bottom moves the content up, above the scroll area's top.
    bar->setValue(bar->maximum());
    EXPECT_LT(card->pContent->y(), 0);

    // A maximum height smaller than the card shrinks it.
    action.setMaxHeight(300);
    // The maximum width limits the card in the same way.
    action.setMaxWidth(200);
    card = action.CreateRecordCard(grid.get());
    EXPECT_EQ(card->height(), 300);
    EXPECT_EQ(card->width(), 200);
}

// Typing puts entries into Edit; OK posts through the procedure and returns Accepted. Esc cancels
// an edit already written into the record, so it reverts to the stored name.
TEST_F(RecordCard, AnEditIsPostedThroughTheWriteProcedureOnOkAndCancelledOnEsc)
{
    TdxRecordViewAction action;
    grid->show();
    entries.first();
    // Runs with the dialog after it is built and before it is shown.
    action.AfterCreateForm = [&](QObject *, qv::grid::DBTreeListControl *, QDialog *form) {
        qvtest::saveScreenshot(form, QStringLiteral("record-card-editable"));
    };
    qvtest::whenModalShown([&](QWidget *modal) {
        auto *card = qobject_cast<TfmRecDlg *>(modal);
        ASSERT_NE(card, nullptr);
        auto *name = editorOf<qv::grid::DBEdit>(card, QStringLiteral("Пункт меню"));
        ASSERT_NE(name, nullptr);
        name->setFocus();
        name->selectAll();
        // Typing into the name editor puts the data set into Edit.
        qvtest::typeText(name, QStringLiteral("Карточка новое имя"));
        EXPECT_EQ(entries.state(), DataSetState::Edit);
        QTest::mouseClick(card->btnOk, Qt::LeftButton);
    });
    EXPECT_EQ(action.ShowRecordCard(grid.get()), QDialog::Accepted);
    EXPECT_EQ(entries.state(), DataSetState::Browse);
    // The new name is in the table, so the post went through the procedure.
    EXPECT_EQ(stored(QStringLiteral("MenuEntryName")), QStringLiteral("Карточка новое имя"));

    // The handler is removed, so the second card saves no screenshot.
    action.AfterCreateForm = nullptr;
    qvtest::whenModalShown([&](QWidget *modal) {
        auto *card = qobject_cast<TfmRecDlg *>(modal);
        auto *name = editorOf<qv::grid::DBEdit>(card, QStringLiteral("Пункт меню"));
        name->setFocus();
        name->selectAll();
        qvtest::typeText(name, QStringLiteral("Карточка отменённое"));
        entries.updateRecord(); // the name goes into the record
        EXPECT_EQ(entries.fieldByName(QStringLiteral("MenuEntryName"))->asString(), QStringLiteral("Карточка отменённое"));
        // Esc rejects the card, which cancels the pending edit.
        QTest::keyClick(card, Qt::Key_Escape);
    });
    EXPECT_EQ(action.ShowRecordCard(grid.get()), QDialog::Rejected);
    EXPECT_EQ(entries.state(), DataSetState::Browse);
    // Both the record and the table keep the name posted in the first round.
    EXPECT_EQ(entries.fieldByName(QStringLiteral("MenuEntryName"))->asString(), QStringLiteral("Карточка новое имя"));
    EXPECT_EQ(stored(QStringLiteral("MenuEntryName")), QStringLiteral("Карточка новое имя"));
}

// A parent id that the post rejects shows one message box, collected by BoxAnswers, and leaves the
// card open with the data set still in Edit.
TEST_F(RecordCard, AFailedPostKeepsTheCardOpen)
{
    BoxAnswers boxes;
    TdxRecordViewAction action;
    entries.first();
    bool stillOpen = false;
    qvtest::whenModalShown([&](QWidget *modal) {
        auto *card = qobject_cast<TfmRecDlg *>(modal);
        auto *parent = editorOf<qv::grid::DBSpinEdit>(card, QStringLiteral("idmenuparent"));
        ASSERT_NE(parent, nullptr);
        parent->setFocus();
        // Selects the spin editor's inner line edit, so the typed digits replace its value.
        parent->findChild<QLineEdit *>()->selectAll();
        QTest::keyClicks(parent, QStringLiteral("987654"));
        QTest::mouseClick(card->btnOk, Qt::LeftButton);
        stillOpen = card->isVisible();
        EXPECT_EQ(entries.state(), DataSetState::Edit);
        // Rejecting the card cancels the edit, so the data set ends in Browse.
        card->reject();
    });
    action.ShowRecordCard(grid.get());
    EXPECT_TRUE(stillOpen);
    ASSERT_EQ(boxes.texts.size(), 1);
    // The expected message contains the fragment "не найден"; its full text is printed if this
    // fails.
    EXPECT_TRUE(boxes.texts.first().contains(QStringLiteral("не найден"))) << boxes.texts.first().toStdString();
    EXPECT_EQ(entries.state(), DataSetState::Browse);
}

// Update enables the action while its control has an open data set, and handlers on the action can
// override the update and the execution.
TEST_F(RecordCard, TheActionIsEnabledOverAnOpenDataSetAndItsEventsTakeOver)
{
    TdxRecordViewAction action;
    action.SetControl(grid.get());
    EXPECT_EQ(action.text(), QStringLiteral("Карточка"));
    EXPECT_EQ(action.CardCaption(), QStringLiteral("Карточка"));
    ASSERT_TRUE(action.Update());
    EXPECT_TRUE(action.isEnabled());

    bool seen = false;
    // The handler gets done preset to the action's own answer; setting it to false disables the
    // action.
    action.OnUpdateTarget = [&](QObject *, QObject *target, bool &done) {
        EXPECT_EQ(target, grid.get());
        seen = done; // comes in with the action's own answer
        done = false;
    };
    action.Update();
    EXPECT_TRUE(seen);
    EXPECT_FALSE(action.isEnabled());
    action.OnUpdateTarget = nullptr;
    // A closed data set disables the action; it is reopened for the checks that follow.
    entries.close();
    action.Update();
    EXPECT_FALSE(action.isEnabled());
    entries.open();

    // A handler that takes the execution over: no card shows.
    int handled = 0;
    // Setting done to true takes the execution over, so no card shows.
    action.OnExecuteTarget = [&](QObject *, QObject *, bool &done) {
        ++handled;
        done = true;
    };
    action.Execute();
    EXPECT_EQ(handled, 1);
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);

    // Without it, the card shows with the caption given.
    action.OnExecuteTarget = nullptr;
    action.setCardCaption(QStringLiteral("Пункт меню"));
    QString caption;
    qvtest::whenModalShown([&](QWidget *modal) {
        caption = modal->windowTitle();
        // Rejecting closes the card, so Execute returns.
        static_cast<QDialog *>(modal)->reject();
    });
    action.Execute();
    EXPECT_EQ(caption, QStringLiteral("Пункт меню"));
}

// Builds a read-only card over a larger grid and saves a picture of the card drawn over the grid,
// plus one of the card alone.
TEST_F(RecordCard, ScreenshotOfAReadOnlyCardOverTheGrid)
{
    grid->setOption(TreeListOption::Editing, false);
    grid->resize(1000, 640);
    grid->show();
    TdxRecordViewAction action;
    action.setChangeColor(true);
    action.setMaxHeight(560);
    action.setMaxWidth(700);
    std::unique_ptr<TfmRecDlg> card = action.CreateRecordCard(grid.get());
    card->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(card.get()));
    // The card drawn over the grid, as the user sees it.
    QPixmap picture = grid->grab();
    {
        QPainter painter(&picture);
        const QPixmap cardPicture = card->grab();
        // The card image is drawn at (140, 30); boundedTo with KeepAspectRatio shrinks it to fit
        // within 740 by 560, while a smaller card keeps its own size.
        painter.drawPixmap(140, 30, cardPicture.scaled(cardPicture.size().boundedTo(QSize(740, 560)), Qt::KeepAspectRatio));
    }
    QLabel shown;
    shown.setPixmap(picture);
    shown.resize(picture.size());
    qvtest::saveScreenshot(&shown, QStringLiteral("record-card-over-grid"));
    qvtest::saveScreenshot(card.get(), QStringLiteral("record-card-readonly"));
}

} // namespace
