// The demo's issue card, opened as the instance lists open cards: its query grid lists the manuscripts
// that link to the issue, with the author through the lookup column and the publishers' pick list. The
// screenshot shows the card with the pick list open.

#include "cards/framework/cardslibrary.h"
#include "cards/card/tfminstancecard.h"
#include "cards/card/tfrminstancecard.h"
#include "cards/related/tzrderivedquerycontrol.h"
#include "cards/dataaware/zrado.h"
#include "cards/buttons/zrbtn.h"
#include "cards/standard/zrctrls.h"
#include "cards/related/zrqrctrl.h"
#include "cards/scripting/zrscript.h"
#include "cards/standard/zrstdctrl.h"
#include "platform/com/comruntime.h"
#include "platform/controls/registercontrols.h"
#include "platform/data/connection/command.h"
#include "platform/data/datasets/field.h"
#include "platform/data/datasets/memorytable.h"
#include "platform/data/datasets/recordset.h"
#include "platform/grid/dbgrid/dbgrid.h"
#include "platform/grid/treelist/gridcolumn.h"
#include "qel_common/gridframe/tfrmgrid.h"
#include "qel_common/ui/messageboxes.h"
#include "shell/datamodule/tdm.h"
#include "shell/main/tmainform.h"

#include "democards.h"
#include "demologin.h"
#include "qvtest.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QDateEdit>
#include <QLocale>
#include <QCoreApplication>
#include <QPainter>
#include <QPixmap>
#include <QTemporaryDir>
#include <QTreeView>

#include <gtest/gtest.h>

namespace {

// Builds the logged-in main window around the demo issue card, then checks the query grid's rows,
// the publishers' pick list, a screenshot with the list open and the typed date cell, in that
// order.
TEST(QueryControlDemo, TheIssueCardListsItsManuscriptsWithAuthorAndPublishersPickList)
{
    QTemporaryDir dir;
    // ASSERT_NO_FATAL_FAILURE is needed because a fatal failure inside a helper only returns from
    // that helper; without it the test would go on with half-prepared demo cards.
    ASSERT_NO_FATAL_FAILURE(PrepareDemoCards(dir));
    RegisterSqlListControls();
    RegisterCardButtons();
    RegisterStandardLookControls();
    RegisterDerivedQueryControl();
    QStringList boxes;
    // Every message box is collected into boxes and answered yes; the check after opening the card
    // expects the list to still be empty.
    AnswerMessageBoxesYes(boxes);
    TMainForm form;
    // Tdm works on the main window's connection and lives on the stack for the whole test, beside
    // the form it uses.
    Tdm data(*form.MainConn);
    form.resize(1024, 700);
    form.show();
    LogInToDemo(form);
    ASSERT_TRUE(form.MainConn->connected());
    qv::data::Connection &db = *form.MainConn;
    // Both ids are looked up by name in the demo metadata; a result that is not a number gives 0
    // from toInt(), which the ASSERT_GT checks below stop on.
    const int id = DemoValue(db, "select IdInstance from MD_Instances where InstanceName = 'Весенний выпуск'").toInt();
    const int type = DemoValue(db, "select IdBaseType from MD_BaseTypes where BaseTypeAlias = 'CardQuery'").toInt();
    ASSERT_GT(id, 0);
    ASSERT_GT(type, 0);

    TfrmInstanceCard *card = nullptr;
    // The callback answers true to both of its flags; the call must return the same instance id,
    // and card receives the opened form through the last argument.
    ASSERT_EQ(OpenInstanceCard(id, type, false, [](bool, bool) { return true; }, nullptr, &card), id);
    ASSERT_NE(card, nullptr);
    EXPECT_TRUE(boxes.isEmpty()) << boxes.join(u'\n').toStdString();
    // qobject_cast gives null both when no control has this attribute name and when the control
    // found is not a TZRDerivedQueryControl, so the assertion covers both cases.
    auto *q = qobject_cast<TZRDerivedQueryControl *>(card->FindAttribControl(QStringLiteral("CardQuery.Manuscripts"), true));
    ASSERT_NE(q, nullptr);
    qv::data::MemoryTable *rows = q->Data();
    // rows is the control's own memory table; with the demo's two linked manuscripts, its record
    // count and GetCount must both be 2.
    ASSERT_EQ(rows->recordCount(), 2);
    EXPECT_EQ(q->GetCount(), 2);
    rows->first();
    EXPECT_EQ(rows->fieldByName(u"InstanceName")->value().toString(), QStringLiteral("Рукопись о спутниках"));
    EXPECT_EQ(rows->fieldByName(u"CardLists.Author_lookup")->value().toString(), QStringLiteral("Иванова Мария Петровна"));
    EXPECT_EQ(rows->fieldByName(u"CardLists.Publisher")->value().toString(), QStringLiteral("Наука и жизнь"));
    EXPECT_EQ(rows->fieldByName(u"CardLists.Code")->value().toString(), QStringLiteral("РК-001"));
    QStringList publishers;
    // The list is compared as a whole, so both the two entries and their order must match.
    EXPECT_TRUE(q->FillPickList(3, publishers));
    EXPECT_EQ(publishers, (QStringList{QStringLiteral("Звёздный путь"), QStringLiteral("Наука и жизнь")}));
    // Reading rows and filling the pick list must leave the card unmodified.
    EXPECT_FALSE(card->Modified);

    // The publisher's cell in edit with its pick list open, drawn over the window where it shows.
    qv::grid::DBGrid *grid = q->Frame()->Grid;
    QTreeView *view = grid->view();
    // The loop keeps the last column whose header matches, so with repeated headers the rightmost
    // one would be chosen; -1 remains when none matches.
    int publisherColumn = -1;
    for (int c = 0; c < view->model()->columnCount(); ++c)
        if (view->model()->headerData(c, Qt::Horizontal).toString() == QStringLiteral("Издательство"))
            publisherColumn = c;
    ASSERT_GE(publisherColumn, 0);
    const QModelIndex cell = view->model()->index(0, publisherColumn);
    view->setCurrentIndex(cell);
    // processEvents lets the editor that edit() opens appear, so that findChild can find the combo
    // box under the view.
    view->edit(cell);
    QCoreApplication::processEvents();
    auto *combo = view->findChild<QComboBox *>();
    ASSERT_NE(combo, nullptr);
    combo->showPopup();
    QCoreApplication::processEvents();
    // The path returned by saveScreenshot is reused, and the composed image saved below is written
    // to it.
    const QString path = qvtest::saveScreenshot(&form, QStringLiteral("querycontrol-demo-card"));
    // The popup is the window of the combo's list view, separate from the form, so form.grab()
    // alone does not include it.
    QWidget *popup = combo->view()->window();
    ASSERT_TRUE(popup->isVisible());
    EXPECT_EQ(combo->count(), 2);
    QPixmap shot = form.grab();
    {
        // The painter lives in its own scope so it has finished with shot before shot.save runs.
        QPainter painter(&shot);
        // The popup's origin is mapped from global to form coordinates, so it is drawn where it
        // appears on screen.
        painter.drawPixmap(form.mapFromGlobal(popup->mapToGlobal(QPoint(0, 0))), popup->grab());
    }
    EXPECT_TRUE(shot.save(path));
    combo->hidePopup();
    // cancel drops whatever edit the open editor may have begun on the first row, before the date
    // checks start.
    rows->cancel();

    // "Поступила" is a typed cell (the hidden kind column says datetime): the creation date shown in the
    // short date format and edited in a date editor laid over the cell; left unchanged, the row stays as is.
    rows->first();
    // The expected text comes from the default QLocale's short format, so the check holds under
    // any system locale.
    EXPECT_EQ(rows->fieldByName(u"Received")->displayText(), QLocale().toString(QDate(2024, 3, 1), QLocale::ShortFormat));
    grid->setFocusedColumn(grid->columnByFieldName(QStringLiteral("Received")));
    // ShowTypedEditor must report true for the focused Received column; the editor it opens must
    // be a QDateEdit that holds the stored date.
    ASSERT_TRUE(q->ShowTypedEditor());
    auto *dateEdit = qobject_cast<QDateEdit *>(q->TypedEditor());
    ASSERT_NE(dateEdit, nullptr);
    EXPECT_EQ(dateEdit->date(), QDate(2024, 3, 1));
    QCoreApplication::processEvents();
    qvtest::saveScreenshot(&form, QStringLiteral("querycontrol-demo-typed-date"));
    // Committing the date unchanged must leave the table in Browse and keep the stored value's
    // full text, milliseconds included.
    q->CommitTypedEditor();
    EXPECT_EQ(rows->state(), qv::data::DataSetState::Browse);
    EXPECT_EQ(rows->fieldByName(u"Received")->asString(), QStringLiteral("2024-03-01T10:00:00.000"));
    // The result of CanClose is not checked here.
    card->CanClose();
}

} // namespace
