// The demo's "Элементы презентации": after a login to the demo information space the menu entry opens
// the browser with the demo's templates, the article template down to its slots, the slot held by the
// demo editor in red, and the pattern template among the disabled items.

#include "metadata/pages/tfmcont.h"
#include "metadata/pages/tfmpage.h"
#include "metadata/pages/tfmpageitemcard.h"
#include "metadata/pages/tfmslot.h"
#include "metadata/pages/tfmslots.h"
#include "metadata/trees/tfrmtypestree.h"
#include "metadata/trees/ttypenodeinfo.h"
#include "platform/data/connection/connection.h"
#include "platform/data/datasets/field.h"
#include "platform/grid/dbgrid/dbgrid.h"
#include "platform/grid/editors/dbedit.h"
#include "platform/grid/treelist/gridcolumn.h"
#include "platform/grid/treelist/treelistnode.h"
#include "qel_common/data/tqeladoquery.h"

#include "demologin.h"
#include "qvtest.h"
#include "slotsbrowser.h"
#include "typetext.h"

#include <QApplication>
#include <QComboBox>
#include <QCoreApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QToolBar>
#include <QTreeView>
#include <gtest/gtest.h>

#include <functional>

namespace {

using qv::grid::TreeListNode;
using DemoSlots = qvtest::DemoSlotsTest;

QStringList demoSlotsTop(TfrmTypesTree &tree)
{
    QStringList texts;
    for (int i = 0; i < tree.count(); ++i)
        texts << QString(tree.GetNodeInfo(tree.item(i))->ItemType) + u' ' + tree.item(i)->text(0);
    return texts;
}

TEST_F(DemoSlots, TheMenuEntryOpensTheBrowser)
{
    ASSERT_NO_FATAL_FAILURE(openBrowser());
    EXPECT_EQ(browser->windowTitle(), QStringLiteral("Элементы презентации"));
    TfrmTypesTree &tree = *browser->Tree;

    const QString pattern = QStringLiteral("Рубрика <INPUT_NAME>");
    EXPECT_EQ(demoSlotsTop(tree).mid(0, 2), (QStringList{QStringLiteral("P ") + pattern, QStringLiteral("P Статья")}));
    TreeListNode *article = qvtest::slotsChild(tree, nullptr, QStringLiteral("Статья"));
    ASSERT_TRUE(article);
    EXPECT_EQ(article->imageIndex(), 47);
    TreeListNode *page = qvtest::slotsChild(tree, article, QStringLiteral("Страница статьи"), true);
    ASSERT_TRUE(page);
    EXPECT_EQ(page->imageIndex(), 79);
    TreeListNode *side = qvtest::slotsChild(tree, page, QStringLiteral("Боковая колонка"), true);
    TreeListNode *body = qvtest::slotsChild(tree, page, QStringLiteral("Текст статьи"), true);
    ASSERT_TRUE(side && body);
    EXPECT_EQ(page->item(0), side) << "child containers and slots in their relation order";
    EXPECT_EQ(body->imageIndex(), 64);
    TreeListNode *featured = qvtest::slotsChild(tree, side, QStringLiteral("На главной"), true);
    ASSERT_TRUE(featured);
    EXPECT_TRUE(tree.GetNodeInfo(featured)->IsCheckedOut) << "held by the demo editor";
    EXPECT_FALSE(tree.GetNodeInfo(body)->IsCheckedOut);
    tree.setFocusedTreeNode(featured);
    browser->UpdateActions();
    EXPECT_TRUE(browser->aUnlock->isEnabled());
    EXPECT_TRUE(browser->aDelete->isEnabled());
    QCoreApplication::processEvents();
    qvtest::saveScreenshot(form, QStringLiteral("metadata_demo_slots"));

    // The pattern template and its own items are disabled; the side column serves the enabled article.
    browser->cbShowEnabled->setCurrentIndex(2);
    const QStringList disabled = demoSlotsTop(tree);
    EXPECT_TRUE(disabled.contains(QStringLiteral("P ") + pattern));
    EXPECT_TRUE(disabled.contains(QStringLiteral("C ") + pattern));
    EXPECT_FALSE(disabled.contains(QStringLiteral("P Статья")));
    EXPECT_FALSE(disabled.contains(QStringLiteral("C Боковая колонка")));
    browser->cbShowEnabled->setCurrentIndex(1);
    EXPECT_TRUE(demoSlotsTop(tree).contains(QStringLiteral("C Боковая колонка")));
    browser->cbShowEnabled->setCurrentIndex(0);

    // Every card opens from the browser over a demo item and saves it.
    struct CardCase {
        QStringList path;
        const char16_t *descField;
    };
    const QList<CardCase> cards = {
        {{QStringLiteral("Статья")}, u"TemplateDesc"},
        {{QStringLiteral("Статья"), QStringLiteral("Страница статьи")}, u"ContainerDesc"},
        {{QStringLiteral("Статья"), QStringLiteral("Страница статьи"), QStringLiteral("Текст статьи")}, u"SlotDesc"},
    };
    for (const CardCase &c : cards) {
        SCOPED_TRACE(c.path.join(u'/').toStdString());
        TreeListNode *node = qvtest::slotsPath(tree, c.path);
        ASSERT_TRUE(node);
        // The template card is a subwindow of the main window's MDI area.
        TfmPageItemCard *card = nullptr;
        QMdiSubWindow *mdiCard = nullptr;
        ASSERT_NO_FATAL_FAILURE(openCard(node, card, &mdiCard));
        EXPECT_EQ(mdiCard != nullptr, qobject_cast<TfmPage *>(card) != nullptr);
        if (mdiCard) {
            QCoreApplication::processEvents();
            qvtest::saveScreenshot(form, QStringLiteral("metadata_demo_templatecard_mdi"));
        }
        EXPECT_FALSE(card->ReadOnly);
        EXPECT_EQ(card->ItemId, tree.GetNodeInfo(node)->DBId);
        if (auto *slotCard = qobject_cast<TfmSlot *>(card)) {
            EXPECT_EQ(slotCard->spRef->recordCount(), 1) << "the demo binding to the title page";
            slotCard->PageControl->setCurrentIndex(2);
            QCoreApplication::processEvents();
            qvtest::saveScreenshot(slotCard, QStringLiteral("metadata_demo_slotcard"));
        }
        card->spPage->edit();
        card->spPage->fieldByName(c.descField)->setValue(QStringLiteral("Проверено"));
        card->spPage->post();
        EXPECT_EQ(card->spPage->fieldByName(c.descField)->asString(), QStringLiteral("Проверено"));
        card->close();
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        for (QMdiSubWindow *w : form->MdiArea->subWindowList())
            EXPECT_EQ(qobject_cast<TfmPageItemCard *>(w->widget()), nullptr) << "a closed card left its subwindow";
    }
    EXPECT_TRUE(boxes.texts.isEmpty()) << boxes.texts.join(u'\n').toStdString();
}

} // namespace

namespace {

// Each card opened from "Элементы презентации": with its main record edited, moving the focus into a
// detail grid saves the record before anything is done there.
TEST_F(DemoSlots, EnteringTheDetailsSavesTheMainRecordFirst)
{
    ASSERT_NO_FATAL_FAILURE(openBrowser());
    TfrmTypesTree &tree = *browser->Tree;

    struct CardCase {
        QStringList path;
        const char16_t *descField;
        const char *view;
        const char *key;
        const char *grid; // the first detail grid of the card
    };
    const CardCase cases[] = {
        {{QStringLiteral("Статья")}, u"TemplateDesc", "vw_APP_PG_PagesTemplates", "IdTemplate", "grMethods"},
        {{QStringLiteral("Статья"), QStringLiteral("Страница статьи")}, u"ContainerDesc", "vw_APP_PG_Containers", "IdContainer", "grRelat"},
        {{QStringLiteral("Статья"), QStringLiteral("Страница статьи"), QStringLiteral("Текст статьи")}, u"SlotDesc",
         "vw_APP_PG_Slots", "IdSlot", "grConts"},
    };
    for (const CardCase &c : cases) {
        SCOPED_TRACE(c.path.join(u'/').toStdString());
        TreeListNode *node = qvtest::slotsPath(tree, c.path);
        ASSERT_TRUE(node);
        TfmPageItemCard *card = nullptr;
        ASSERT_NO_FATAL_FAILURE(openCard(node, card));
        auto *detail = card->findChild<qv::grid::DBGrid *>(QString::fromLatin1(c.grid));
        ASSERT_NE(detail, nullptr);
        card->window()->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(card->window()));
        card->btnClose->setFocus();
        QCoreApplication::processEvents();

        const QString text = QStringLiteral("Сохранено при входе в список");
        card->spPage->edit();
        card->spPage->fieldByName(c.descField)->setValue(text);
        detail->view()->setFocus();
        QCoreApplication::processEvents();
        EXPECT_EQ(card->spPage->state(), qv::data::DataSetState::Browse);
        EXPECT_EQ(DemoValue(db(), QStringLiteral("select %1 from %2 where %3 = %4")
                                      .arg(QString::fromUtf16(c.descField), QString::fromLatin1(c.view),
                                           QString::fromLatin1(c.key))
                                      .arg(card->ItemId))
                      .toString(),
                  text);
        EXPECT_TRUE(boxes.texts.isEmpty()) << boxes.texts.join(u'\n').toStdString();
        card->close();
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

} // namespace

namespace {

// The slot card's bindings page: with the slot's description typed and not yet saved, clicking into the
// bindings grid, a double click on a binding or "Удалить привязку" saves the slot first.
TEST_F(DemoSlots, TheBindingsOfASlotSaveTheSlotFirst)
{
    ASSERT_NO_FATAL_FAILURE(openBrowser());
    TreeListNode *node = qvtest::slotsPath(
        *browser->Tree, {QStringLiteral("Статья"), QStringLiteral("Страница статьи"), QStringLiteral("Текст статьи")});
    ASSERT_TRUE(node);
    TfmPageItemCard *opened = nullptr;
    ASSERT_NO_FATAL_FAILURE(openCard(node, opened));
    auto *card = qobject_cast<TfmSlot *>(opened);
    ASSERT_NE(card, nullptr);
    card->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(card));
    const int slot = card->ItemId;
    QTabBar *tabs = card->PageControl->tabBar();
    auto showPage = [&](const QString &caption) {
        for (int i = 0; i < tabs->count(); ++i)
            if (tabs->tabText(i) == caption)
                QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(i).center());
        QCoreApplication::processEvents();
    };
    auto *bar = card->grRef->parentWidget()->findChild<QToolBar *>();
    ASSERT_NE(bar, nullptr);

    struct BindingCase {
        const char *name;
        std::function<void()> act;
    };
    bool bindingShown = false;
    const BindingCase cases[] = {
        {"a click into the bindings grid",
         [&] { QTest::mouseClick(card->grRef->view()->viewport(), Qt::LeftButton, {}, QPoint(5, 5)); }},
        {"a double click on a binding",
         [&] {
             qvtest::whenModalShown([&](QWidget *modal) {
                 bindingShown = qobject_cast<TfmPGRef *>(modal) != nullptr;
                 QTest::keyClick(modal, Qt::Key_Escape);
             });
             QTreeView *view = card->grRef->view();
             QTest::mouseDClick(view->viewport(), Qt::LeftButton, {},
                                view->visualRect(view->model()->index(0, 0)).center());
         }},
        {"\"Удалить привязку\"", [&] { QTest::mouseClick(bar->widgetForAction(card->aDeleteRef), Qt::LeftButton); }},
    };
    int n = 0;
    for (const BindingCase &c : cases) {
        SCOPED_TRACE(c.name);
        const QString text = QStringLiteral("Описание слота %1").arg(++n);
        showPage(QStringLiteral("Общие сведения"));
        QTest::mouseClick(card->edDesc, Qt::LeftButton);
        QTest::keyClick(card->edDesc, Qt::Key_A, Qt::ControlModifier);
        qvtest::typeText(card->edDesc, text);
        QCoreApplication::processEvents();
        ASSERT_EQ(card->spPage->state(), qv::data::DataSetState::Edit);
        showPage(QStringLiteral("Привязка к шаблонам страниц"));
        c.act();
        QCoreApplication::processEvents();
        EXPECT_EQ(card->spPage->state(), qv::data::DataSetState::Browse);
        EXPECT_EQ(DemoValue(db(), QStringLiteral("select SlotDesc from vw_APP_PG_Slots where IdSlot = :s"), {slot})
                      .toString(),
                  text);
    }
    EXPECT_TRUE(bindingShown) << "the double click opened the binding";
    EXPECT_EQ(DemoValue(db(), QStringLiteral("select count(*) from vw_APP_PG_RefTemplates where IdSlot = :s"), {slot})
                  .toInt(),
              0)
        << "the binding was deleted";
    qvtest::saveScreenshot(card, QStringLiteral("metadata_demo_slotcard_bindings_saved"));
    EXPECT_TRUE(boxes.texts.isEmpty()) << boxes.texts.join(u'\n').toStdString();
    card->close();
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

} // namespace

namespace {

// A binding grid of a page-item card: the card's item by its path in the browser's tree, the grid, its detail
// data set and its lookup column; the id and the text of an item the card's item is not yet bound to
// (parameter :id, the card's item), and the number of stored bindings of the card's item to the picked one
// (:id, :pick).
struct BindingGrid {
    const char *name;
    QStringList path;
    const char *grid;
    const char *detail;
    const char *lookupField;
    const char *pick;
    const char *stored;
};

const QStringList kTemplate{QStringLiteral("Статья")};
const QStringList kContainer{QStringLiteral("Статья"), QStringLiteral("Страница статьи")};
const QStringList kSlot{QStringLiteral("Статья"), QStringLiteral("Страница статьи"), QStringLiteral("Текст статьи")};
const BindingGrid kTemplateMethods{
    "template, methods", kTemplate, "grMethods", "spMethods", "BaseMethodName",
    "select IdBaseMethod, BaseMethodName from vw_MD_BaseMethods where IdBaseMethod not in (select IdBaseMethod "
    "from vw_APP_PG_PageTemplateParams where IdTemplate = :id) order by BaseMethodName",
    "select count(*) from vw_APP_PG_PageTemplateParams where IdTemplate = :id and IdBaseMethod = :pick"};
const BindingGrid kTemplateSites{
    "template, sites", kTemplate, "grSites", "spSites", "SiteAlias",
    "select IdSite, SiteAlias from vw_CFG_Sites where IsActive and IsSubscriber and IdSite not in (select "
    "IdSite from vw_CFG_PublisherPages where IdTemplate = :id) order by SiteAlias",
    "select count(*) from vw_CFG_PublisherPages where IdTemplate = :id and IdSite = :pick"};
const BindingGrid kContainerSlots{
    "container, own slots", kContainer, "grSlots", "spSlots", "SlotName",
    "select IdSlot, SlotName from vw_APP_PG_Slots where IdSlot not in (select IdSlot from "
    "vw_APP_PG_ContainersSlots where IdContainer = :id) order by SlotName",
    "select count(*) from vw_APP_PG_ContainersSlots where IdContainer = :id and IdSlot = :pick"};
const BindingGrid kContainerChildren{
    "container, child containers", kContainer, "grRelat", "spRelat", "ContainerName",
    "select IdContainer, ContainerName from vw_APP_PG_Containers where IdContainer <> :id and IdContainer not in "
    "(select IdContainerChild from vw_APP_PG_ContainerRelations where IdContainer = :id) and IdContainer not in "
    "(select IdContainer from vw_APP_PG_ContainerRelations where IdContainerChild = :id) order by ContainerName",
    "select count(*) from vw_APP_PG_ContainerRelations where IdContainer = :id and IdContainerChild = :pick"};
const BindingGrid kSlotContainers{
    "slot, containers", kSlot, "grConts", "spSlots", "ContainerName",
    "select IdContainer, ContainerName from vw_APP_PG_Containers where IdContainer not in (select IdContainer "
    "from vw_APP_PG_ContainersSlots where IdSlot = :id) order by ContainerName",
    "select count(*) from vw_APP_PG_ContainersSlots where IdSlot = :id and IdContainer = :pick"};

// The lookup cell's editor opened: the grid focused, the cell made current and its editor opened; the
// combo box that has the focus then, nullptr for none.
QComboBox *editLookupCell(QTreeView *view, const QModelIndex &cell)
{
    view->setFocus(Qt::MouseFocusReason);
    view->setCurrentIndex(cell);
    view->edit(cell);
    QCoreApplication::processEvents();
    return qobject_cast<QComboBox *>(QApplication::focusWidget());
}

// Each binding grid of the three page-item cards: a row picked in the grid's new row with its in-place
// list and Return stays in the grid (the card stays open); "Закрыть" asks "Сохранить сделанные
// изменения?", "Да" writes the row, and the card opened again shows it.
TEST_F(DemoSlots, ABindingRowPickedInAGridIsWrittenAndReturnStaysInTheGrid)
{
    ASSERT_NO_FATAL_FAILURE(openBrowser());
    // A second subscribing site, for the template's sites to take.
    qv::data::Query site;
    site.setConnection(&db());
    site.setSqlText(
        QStringLiteral("select return_value from st_CFG_Sites(null, 'mirror2', 'Второе зеркало', true, true, 0)"));
    site.open();
    const std::reference_wrapper<const BindingGrid> cases[] = {kTemplateMethods, kTemplateSites, kContainerSlots,
                                                                kContainerChildren, kSlotContainers};
    for (const BindingGrid &c : cases) {
        SCOPED_TRACE(c.name);
        TfmPageItemCard *card = nullptr;
        ASSERT_NO_FATAL_FAILURE(openCard(qvtest::slotsPath(*browser->Tree, c.path), card));
        const int id = card->ItemId;
        int pickId = 0;
        QString pickText;
        ASSERT_NO_FATAL_FAILURE(qvtest::unboundItem(db(), c.pick, id, pickId, pickText));
        qv::grid::DBGrid *grid = nullptr;
        ASSERT_NO_FATAL_FAILURE(qvtest::showGridOf(card, c.grid, grid));

        // The grid's new row (its top row): its lookup cell's list, the item picked, Return.
        QTreeView *view = grid->view();
        const QModelIndex newRow = view->model()->index(0, 0);
        ASSERT_EQ(grid->nodeKind(newRow), qv::grid::NodeKind::NewItem);
        const QModelIndex cell = grid->cell(newRow, grid->columnByFieldName(QString::fromLatin1(c.lookupField)));
        ASSERT_TRUE(cell.isValid());
        QComboBox *combo = editLookupCell(view, cell);
        ASSERT_NE(combo, nullptr) << (QApplication::focusWidget()
                                          ? QApplication::focusWidget()->metaObject()->className()
                                          : "none");
        const int index = combo->findText(pickText);
        ASSERT_GE(index, 0) << pickText.toStdString();
        combo->setCurrentIndex(index);
        QTest::keyClick(combo, Qt::Key_Return);
        QCoreApplication::processEvents();
        QTest::qWait(20);
        QCoreApplication::processEvents();
        ASSERT_TRUE(card->isVisible()) << "Return closed the card";
        qvtest::saveScreenshot(card->window(), QStringLiteral("metadata_demo_binding_") + QString::fromLatin1(c.grid));

        closeWithButton(card, mrYes);
        EXPECT_EQ(boxes.texts, QStringList{QStringLiteral("Сохранить сделанные изменения?")});
        EXPECT_EQ(DemoValue(db(), QString::fromLatin1(c.stored), {id, pickId}).toInt(), 1) << "the row was not written";

        // Opened again, the card shows the row.
        ASSERT_NO_FATAL_FAILURE(openCard(qvtest::slotsPath(*browser->Tree, c.path), card));
        auto *detail = card->findChild<TQELADOQuery *>(QString::fromLatin1(c.detail));
        ASSERT_NE(detail, nullptr);
        EXPECT_TRUE(detail->locate(QString::fromLatin1(c.lookupField), pickText));
        // Return on the grid's rows, with no row in edit, stays in the grid as well.
        ASSERT_NO_FATAL_FAILURE(qvtest::showGridOf(card, c.grid, grid));
        grid->view()->setFocus(Qt::MouseFocusReason);
        QCoreApplication::processEvents();
        QTest::keyClick(grid->view(), Qt::Key_Return);
        QCoreApplication::processEvents();
        EXPECT_TRUE(card->isVisible()) << "Return on the rows closed the card";
        boxes.texts.clear();
        card->close();
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(boxes.texts.isEmpty()) << boxes.texts.join(u'|').toStdString();
    }
}

} // namespace

namespace {

// The grids of the three cards whose lookup column has a chooser button: Ctrl+Enter on the column's cell,
// its editor closed, opens the chooser as the button does: on a stored row with the row's item, on the empty
// new row with none; the item chosen on the new row is a new row of the card, written by "Да" on closing.
TEST_F(DemoSlots, CtrlEnterOnALookupCellOpensTheChooser)
{
    ASSERT_NO_FATAL_FAILURE(openBrowser());
    struct ChooserCase {
        const BindingGrid &binding;
        const char *idField;
        QChar kind; // the chooser's kind; 'M' is the base method chooser
    };
    const ChooserCase cases[] = {
        {kTemplateMethods, "IdBaseMethod", u'M'},
        {kContainerSlots, "IdSlot", u'S'},
        {kSlotContainers, "IdContainer", u'C'},
    };
    for (const ChooserCase &c : cases) {
        SCOPED_TRACE(c.binding.name);
        TfmPageItemCard *card = nullptr;
        ASSERT_NO_FATAL_FAILURE(openCard(qvtest::slotsPath(*browser->Tree, c.binding.path), card));
        const int id = card->ItemId;
        const int pick = DemoValue(db(), QString::fromLatin1(c.binding.pick), {id}).toInt();
        ASSERT_GT(pick, 0) << "the demo has nothing left to bind";
        // The chooser: what it was asked for, and the answer it gives.
        QList<int> asked;
        int answer = 0;
        if (auto *page = qobject_cast<TfmPage *>(card); page && c.kind == u'M')
            page->ChooseMethodId = [&] {
                asked << -1;
                return answer;
            };
        else
            card->ChooseItem = [&](QChar kind, int current) {
                EXPECT_EQ(kind, c.kind);
                asked << current;
                return answer;
            };
        qv::grid::DBGrid *grid = nullptr;
        ASSERT_NO_FATAL_FAILURE(qvtest::showGridOf(card, c.binding.grid, grid));
        QTreeView *view = grid->view();
        view->setFocus(Qt::MouseFocusReason);
        QCoreApplication::processEvents();
        auto *detail = qobject_cast<TQELADOQuery *>(grid->dataSet());
        ASSERT_NE(detail, nullptr);
        ASSERT_GE(view->model()->rowCount(), 2) << "a stored row below the new row";
        qv::grid::GridColumn *column = grid->columnByFieldName(QString::fromLatin1(c.binding.lookupField));
        ASSERT_NE(column, nullptr);

        // A stored row: the chooser starts on its item; cancelled, nothing changes.
        view->setCurrentIndex(grid->cell(view->model()->index(1, 0), column));
        QCoreApplication::processEvents();
        const int current = detail->fieldByName(QString::fromLatin1(c.idField))->asInteger();
        QTest::keyClick(view, Qt::Key_Return, Qt::ControlModifier);
        QCoreApplication::processEvents();
        EXPECT_EQ(asked, QList<int>{c.kind == u'M' ? -1 : current});
        EXPECT_EQ(detail->state(), qv::data::DataSetState::Browse);

        // A cell of a column without a chooser: Ctrl+Enter does nothing, the card stays.
        if (qv::grid::GridColumn *type = grid->columnByFieldName(QStringLiteral("BaseTypeName"))) {
            asked.clear();
            view->setCurrentIndex(grid->cell(view->model()->index(1, 0), type));
            QTest::keyClick(view, Qt::Key_Enter, Qt::ControlModifier | Qt::KeypadModifier);
            QCoreApplication::processEvents();
            EXPECT_TRUE(asked.isEmpty());
            EXPECT_TRUE(card->isVisible()) << "Ctrl+Enter closed the card";
        }

        // The empty new row: the chooser starts on nothing; the item chosen makes a new row.
        asked.clear();
        answer = pick;
        const QModelIndex newRow = view->model()->index(0, 0);
        ASSERT_EQ(grid->nodeKind(newRow), qv::grid::NodeKind::NewItem);
        view->setCurrentIndex(grid->cell(newRow, column));
        QCoreApplication::processEvents();
        QTest::keyClick(view, Qt::Key_Enter, Qt::ControlModifier | Qt::KeypadModifier);
        QCoreApplication::processEvents();
        EXPECT_EQ(asked, QList<int>{c.kind == u'M' ? -1 : 0});
        EXPECT_EQ(detail->state(), qv::data::DataSetState::Insert);
        if (!card->isVisible()) {
            ADD_FAILURE() << "Ctrl+Enter closed the card";
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            continue;
        }

        closeWithButton(card, mrYes);
        EXPECT_EQ(boxes.texts, QStringList{QStringLiteral("Сохранить сделанные изменения?")});
        EXPECT_EQ(DemoValue(db(), QString::fromLatin1(c.binding.stored), {id, pick}).toInt(), 1)
            << "the row was not written";
        EXPECT_EQ(DemoValue(db(), QString::fromLatin1(c.binding.stored), {id, current}).toInt(), 1)
            << "the stored row changed";
    }
}

// A slot added to a container on the container's card shows under the container in the browser's tree
// as soon as the card has written it, with the card still open.
TEST_F(DemoSlots, ASlotAddedOnTheContainerCardShowsInTheTree)
{
    ASSERT_NO_FATAL_FAILURE(openBrowser());
    TfrmTypesTree &tree = *browser->Tree;
    const QStringList container{QStringLiteral("Статья"), QStringLiteral("Страница статьи")};
    // A slot of no container yet, for the container to take.
    const QString slot = QStringLiteral("Слот для колонки");
    ASSERT_GT(DemoValue(db(),
                        QStringLiteral("select IdSlot from sp_PG_Slots(null, 0, :n, null, 'column_slot', '<s/>')"),
                        {slot})
                  .toInt(),
              0);
    TfmPageItemCard *opened = nullptr;
    ASSERT_NO_FATAL_FAILURE(openCard(qvtest::slotsPath(tree, container), opened));
    auto *card = qobject_cast<TfmCont *>(opened);
    ASSERT_NE(card, nullptr);
    ASSERT_EQ(qvtest::slotsChild(tree, qvtest::slotsPath(tree, container), slot, true), nullptr);

    ASSERT_NO_FATAL_FAILURE(qvtest::showGridOf(card, card->grSlots));
    QTreeView *view = card->grSlots->view();
    const QModelIndex cell =
        card->grSlots->cell(view->model()->index(0, 0), card->grSlots->columnByFieldName(QStringLiteral("SlotName")));
    QComboBox *combo = editLookupCell(view, cell);
    ASSERT_NE(combo, nullptr);
    combo->setCurrentIndex(combo->findText(slot));
    QTest::keyClick(combo, Qt::Key_Return);
    QCoreApplication::processEvents();
    // Return on the row in edit writes it.
    view->setFocus(Qt::MouseFocusReason);
    QTest::keyClick(view, Qt::Key_Return);
    QCoreApplication::processEvents();
    ASSERT_EQ(card->grSlots->dataSet()->state(), qv::data::DataSetState::Browse);
    ASSERT_EQ(DemoValue(db(),
                        QStringLiteral("select count(*) from vw_APP_PG_ContainersSlots s join vw_APP_PG_Slots n on "
                                       "n.IdSlot = s.IdSlot where s.IdContainer = :id and n.SlotName = :name"),
                        {card->ItemId, slot})
                  .toInt(),
              1);
    EXPECT_NE(qvtest::slotsChild(tree, qvtest::slotsPath(tree, container), slot, true), nullptr)
        << "the tree does not show the new slot";
    EXPECT_TRUE(boxes.texts.isEmpty()) << boxes.texts.join(u'|').toStdString();
    card->close();
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

} // namespace
