// The choosers of the page-item cards opened from the demo's "Элементы презентации". The slot and container
// cards stay on top of the main window: "..." in a binding grid's new row opens its chooser above the card,
// where the user sees it and clicks it, and the item chosen goes into the new row. A double click on the
// empty new row starts that row and acts on no other.

#include "metadata/pages/tfmpageitemcard.h"
#include "metadata/pages/tfmslot.h"
#include "metadata/trees/tfrmtypestree.h"
#include "platform/data/connection/parameter.h"
#include "platform/data/connection/parameters.h"
#include "platform/data/datasets/field.h"
#include "platform/data/datasets/query.h"
#include "platform/grid/dbgrid/dbgrid.h"
#include "platform/grid/editors/dblookupcombobox.h"
#include "platform/grid/treelist/gridtypes.h"
#include "qel_common/editors/tdxinplaceqellookupedit.h"

#include "qstringprint.h"
#include "qvtest.h"
#include "slotsbrowser.h"
#include "stacking.h"
#include "windowclick.h"

#include <QAbstractItemModel>
#include <QComboBox>
#include <QDialog>
#include <QFileInfo>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPainter>
#include <QPointer>
#include <QScopeGuard>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <QTreeView>

#include <gtest/gtest.h>

namespace {

using DemoPageChoosers = qvtest::DemoSlotsTest;

// The texts of the grid's column as drawn, row by row from the top (the new row first).
QStringList columnTexts(qv::grid::DBGrid *grid, const char *field)
{
    QStringList texts;
    const QAbstractItemModel *model = grid->view()->model();
    const qv::grid::GridColumn *column = grid->columnByFieldName(QString::fromLatin1(field));
    for (int row = 0; row < model->rowCount(); ++row)
        texts << grid->cell(model->index(row, 0), column).data(Qt::DisplayRole).toString();
    return texts;
}

// The program's windows painted where they stand, the lowest first, as the screen shows them.
QImage screenAsStacked()
{
    QList<QWindow *> windows;
    for (QWindow *w : QGuiApplication::topLevelWindows())
        if (w->isVisible())
            windows << w;
    QRect screen;
    for (const QWindow *w : std::as_const(windows))
        screen |= w->geometry();
    QImage image(QSize(std::max(1, screen.right() + 1), std::max(1, screen.bottom() + 1)), QImage::Format_RGB32);
    image.fill(Qt::darkGray);
    QPainter painter(&image);
    while (!windows.isEmpty()) {
        // A window that none of the others left is below.
        qsizetype lowest = 0;
        for (qsizetype i = 0; i < windows.size(); ++i) {
            bool below = true;
            for (QWindow *other : std::as_const(windows))
                below = below && !qvtest::stackedAbove(windows.at(i), other);
            if (below) {
                lowest = i;
                break;
            }
        }
        QWindow *w = windows.takeAt(lowest);
        for (QWidget *widget : QApplication::topLevelWidgets())
            if (widget->windowHandle() == w)
                painter.drawPixmap(w->geometry().topLeft(), widget->grab());
    }
    return image;
}

// In the chooser that shows modal: the item chosen and OK clicked where the user sees it. seen: the chooser
// was the window there (above the card, the active window) and took the click.
void chooseAboveCard(QWidget *modal, const QWidget *card, const QString &title, QChar kind, int id, const QString &shot,
                     bool &seen, bool nested = false)
{
    seen = false;
    auto *chooser = qobject_cast<QDialog *>(modal);
    ASSERT_NE(chooser, nullptr);
    // A click that the chooser did not get leaves it open: it goes, for the test to go on.
    const auto closeLeftOpen = qScopeGuard([chooser = QPointer<QDialog>(chooser)] {
        if (chooser && chooser->isVisible())
            chooser->reject();
    });
    if (!title.isEmpty()) {
        EXPECT_EQ(chooser->windowTitle(), title);
    }
    auto *tree = chooser->findChild<TfrmTypesTree *>();
    ASSERT_NE(tree, nullptr);
    // An item two levels down (a method under its type in a group) shows once the levels above are opened.
    if (nested) {
        for (int i = 0; i < tree->count(); ++i) {
            tree->expandNode(tree->item(i), false);
            for (int j = 0; j < tree->item(i)->count(); ++j)
                tree->expandNode(tree->item(i)->item(j), false);
        }
    }
    EXPECT_TRUE(tree->SelectItem(kind, id));
    QPushButton *ok = nullptr;
    for (QPushButton *b : chooser->findChildren<QPushButton *>())
        if (b->text() == QStringLiteral("ОК") && b->isVisible())
            ok = b;
    ASSERT_NE(ok, nullptr);
    EXPECT_TRUE(QTest::qWaitFor([&] { return ok->isEnabled(); }, qvtest::HangLimitMs)) << "OK stays disabled";
    EXPECT_EQ(QApplication::activeWindow(), chooser);
    EXPECT_TRUE(qvtest::stackedAbove(chooser->windowHandle(), card->windowHandle())) << "the chooser opens under the card";
    screenAsStacked().save(QStringLiteral("%1/pagechooser-above-card-%2.png")
                               .arg(QFileInfo(qvtest::saveScreenshot(chooser, QStringLiteral("pagechooser"))).absolutePath(), shot));
    // OK clicked where it shows: the window the user sees there takes the click.
    const QPoint at = ok->mapToGlobal(ok->rect().center());
    QWindow *there = qvtest::windowSeenAt(at);
    seen = there == chooser->windowHandle();
    EXPECT_TRUE(seen) << "the window seen at the chooser's OK is " << (there ? there->title().toStdString() : std::string("none"));
    if (there) {
        QTest::mouseMove(there, there->mapFromGlobal(at));
        QTest::mouseClick(there, Qt::LeftButton, {}, there->mapFromGlobal(at));
    }
}

} // namespace

// F2 on the grid's new row, its "..." clicked: the chooser shows above the card that stays on top and is the
// active window; OK, clicked where the user sees it, chooses; the item shows in the new row and the rows
// stored stay as they were drawn.
TEST_F(DemoPageChoosers, AChooserOfAStayOnTopCardOpensAboveItAndFillsTheNewRow)
{
    ASSERT_NO_FATAL_FAILURE(openBrowser());
    struct Case {
        const char *name;
        QChar kind;      // the card's item
        int id;
        const char *grid;
        const char *field; // the grid's lookup column
        const char *title; // the chooser's
        QChar pickKind;
        // The id and the name of an item the card's item is not yet bound to (:id, the card's item), and the
        // number of stored bindings of the two (:id, :pick).
        const char *pick;
        const char *stored;
    };
    const Case cases[] = {
        {"slot card, containers", u'S', 1, "grConts", "ContainerName", "Выбор контейнера", u'C',
         "select IdContainer, ContainerName from PG_Containers where IdContainer not in "
         "(select IdContainer from PG_ContainersSlots where IdSlot = :id) order by ContainerName",
         "select count(*) from PG_ContainersSlots where IdSlot = :id and IdContainer = :pick"},
        {"container card, own slots", u'C', 2, "grSlots", "SlotName", "Выбор слота", u'S',
         "select IdSlot, SlotName from PG_Slots where IdSlot not in "
         "(select IdSlot from PG_ContainersSlots where IdContainer = :id) order by SlotName",
         "select count(*) from PG_ContainersSlots where IdContainer = :id and IdSlot = :pick"},
    };
    // A container and a slot bound to nothing, whatever the tests before bound.
    DemoValue(db(), "insert into PG_Containers (IdContainer, ContainerName, ContainerAlias) select max(IdContainer) + 1, "
                    "'Подвал', 'ChooserFooter' from PG_Containers returning IdContainer");
    DemoValue(db(), "insert into PG_Slots (IdSlot, IdBaseMethod, SlotName, SlotAlias) select max(IdSlot) + 1, 1, 'Подпись', "
                    "'ChooserCaption' from PG_Slots returning IdSlot");
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        int pick = 0;
        QString pickText;
        ASSERT_NO_FATAL_FAILURE(qvtest::unboundItem(db(), c.pick, c.id, pick, pickText));
        ASSERT_TRUE(browser->Tree->SelectItem(c.kind, c.id));
        TfmPageItemCard *card = nullptr;
        ASSERT_NO_FATAL_FAILURE(openCard(browser->Tree->focusedTreeNode(), card));
        ASSERT_TRUE(card->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
        qv::grid::DBGrid *grid = nullptr;
        ASSERT_NO_FATAL_FAILURE(qvtest::showGridOf(card, c.grid, grid));
        QStringList stored = columnTexts(grid, c.field);
        ASSERT_GE(stored.size(), 2);
        ASSERT_EQ(stored.takeFirst(), QString()) << "the new row is empty";

        // F2 on the new row's cell, then its "...".
        QTreeView *view = grid->view();
        const QModelIndex newRow = view->model()->index(0, 0);
        ASSERT_EQ(grid->nodeKind(newRow), qv::grid::NodeKind::NewItem);
        view->setFocus(Qt::MouseFocusReason);
        view->setCurrentIndex(grid->cell(newRow, grid->columnByFieldName(QString::fromLatin1(c.field))));
        QTest::keyClick(view, Qt::Key_F2);
        auto *editor = view->findChild<TdxInplaceQELLookupEdit *>();
        ASSERT_TRUE(editor && editor->isVisible()) << "F2 opened no editor";
        QToolButton *dots = editor->findChild<QToolButton *>();
        ASSERT_NE(dots, nullptr);

        bool seen = false;
        qvtest::whenModalShown(
            [&](QWidget *modal) {
                chooseAboveCard(modal, card, QString::fromUtf8(c.title), c.pickKind, pick, QString::fromLatin1(c.grid), seen);
            },
            30000);
        qvtest::clickThroughWindow(dots);
        QCoreApplication::processEvents();
        EXPECT_TRUE(seen);

        // The item chosen is drawn in the new row; the stored rows are drawn as before.
        if (seen) {
            QStringList drawn = columnTexts(grid, c.field);
            ASSERT_FALSE(drawn.isEmpty());
            EXPECT_EQ(drawn.takeFirst(), pickText);
            EXPECT_EQ(drawn, stored);
        }
        qvtest::saveScreenshot(card, QStringLiteral("pagechooser-chosen-%1").arg(QString::fromLatin1(c.grid)));

        // Closed with "Нет" to saving: the chosen row was a change of the card's, and it is not stored.
        boxes.texts.clear();
        boxes.answer({mrNo});
        card->close();
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_EQ(boxes.texts, QStringList{QStringLiteral("Сохранить сделанные изменения?")});
        EXPECT_EQ(DemoValue(db(), QString::fromLatin1(c.stored), {c.id, pick}).toInt(), 0);
    }
}

// The slot card's "Базовый метод" "...": the chooser of base methods shows above the card, and the method
// chosen there is the slot's.
TEST_F(DemoPageChoosers, TheSlotCardsMethodChooserOpensAboveIt)
{
    ASSERT_NO_FATAL_FAILURE(openBrowser());
    ASSERT_TRUE(browser->Tree->SelectItem(u'S', 1));
    TfmPageItemCard *card = nullptr;
    ASSERT_NO_FATAL_FAILURE(openCard(browser->Tree->focusedTreeNode(), card));
    auto *slot = qobject_cast<TfmSlot *>(card);
    ASSERT_NE(slot, nullptr);
    card->window()->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(card->window()));
    const int method = DemoValue(db(), "select min(IdBaseMethod) from MD_BaseMethods where IdBaseMethod <> 1").toInt();
    const QString name = DemoValue(db(), "select BaseMethodName from MD_BaseMethods where IdBaseMethod = :m", {method}).toString();
    ASSERT_NE(slot->edMethod->currentText(), name);
    bool seen = false;
    qvtest::whenModalShown([&](QWidget *modal) { chooseAboveCard(modal, card, QString(), u'M', method, QStringLiteral("method"), seen, true); },
                           30000);
    qvtest::clickThroughWindow(slot->btnMethod);
    QCoreApplication::processEvents();
    EXPECT_TRUE(seen);
    EXPECT_EQ(slot->edMethod->currentText(), name);
    boxes.answer({mrNo});
    card->close();
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// A double click on the empty new row of a binding grid asks nothing about the item of the row next to it
// (in "Собственные слоты" of "Боковая колонка": the slot "На главной", held by the demo editor) and opens no
// window for it (the template's "Методы": the method's type card): the new row is being entered.
TEST_F(DemoPageChoosers, ADoubleClickOnTheEmptyNewRowStartsThatRow)
{
    ASSERT_NO_FATAL_FAILURE(openBrowser());
    struct Case {
        const char *name;
        QChar kind;
        int id;
        const char *grid;
        const char *field;
    };
    const Case cases[] = {
        {"container card, own slots", u'C', 2, "grSlots", "SlotName"},
        {"template card, methods", u'P', 1, "grMethods", "BaseMethodName"},
    };
    // The windows shown: top-level ones and the main window's subwindows.
    const auto windowCount = [this] {
        qsizetype count = form->MdiArea->subWindowList().size();
        for (QWidget *w : QApplication::topLevelWidgets())
            count += w->isVisible() ? 1 : 0;
        return count;
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(browser->Tree->SelectItem(c.kind, c.id));
        TfmPageItemCard *card = nullptr;
        ASSERT_NO_FATAL_FAILURE(openCard(browser->Tree->focusedTreeNode(), card));
        qv::grid::DBGrid *grid = nullptr;
        ASSERT_NO_FATAL_FAILURE(qvtest::showGridOf(card, c.grid, grid));
        QTreeView *view = grid->view();
        const QModelIndex newRow = view->model()->index(0, 0);
        ASSERT_EQ(grid->nodeKind(newRow), qv::grid::NodeKind::NewItem);
        ASSERT_GE(columnTexts(grid, c.field).size(), 2) << "no row next to the new row";
        boxes.texts.clear();
        const qsizetype windows = windowCount();
        const QList<QMdiSubWindow *> before = form->MdiArea->subWindowList();
        const QModelIndex cell = grid->cell(newRow, grid->columnByFieldName(QString::fromLatin1(c.field)));
        const QPoint at = view->visualRect(cell).center();
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, at);
        QCoreApplication::processEvents();
        EXPECT_TRUE(boxes.texts.isEmpty()) << boxes.texts.join(u'\n').toStdString();
        EXPECT_EQ(windowCount(), windows) << "another window opened";
        EXPECT_EQ(grid->nodeKind(view->currentIndex()), qv::grid::NodeKind::NewItem);
        qvtest::saveScreenshot(card->window(), QStringLiteral("pagechooser-newrow-doubleclick-%1").arg(QString::fromLatin1(c.grid)));
        // Whatever opened goes, then the card unsaved.
        for (QMdiSubWindow *w : form->MdiArea->subWindowList())
            if (!before.contains(w))
                w->close();
        boxes.answer({mrNo, mrNo});
        card->close();
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}
