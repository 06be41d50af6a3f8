#pragma once

// The demo's "Элементы презентации" as a user reaches it: a main window of the test's own logged in to the
// demo (OpenDemoMainWindow of the shell's demo tests), the browser opened from the menu, its tree walked
// down to an item and the card of an item opened. Header only, for the test programs that link the
// metadata library and the shell's demo login (demologin.h in their include path).

#include "metadata/metadatalibrary.h"
#include "metadata/pages/tfmpageitemcard.h"
#include "metadata/pages/tfmslots.h"
#include "metadata/trees/tfrmtypestree.h"
#include "platform/data/connection/connection.h"
#include "platform/data/connection/parameter.h"
#include "platform/data/connection/parameters.h"
#include "platform/data/datasets/field.h"
#include "platform/data/datasets/query.h"
#include "platform/grid/dbgrid/dbgrid.h"
#include "platform/grid/treelist/treelistnode.h"
#include "shell/main/tmainform.h"

#include "demologin.h"
#include "demomainwindow.h"

#include <QAction>
#include <QApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>

#include <gtest/gtest.h>

namespace qvtest {

// The child of parent (or the top node) with that text; nullptr for none. With expand, the parent is
// expanded first, as the tree expands a node.
inline qv::grid::TreeListNode *slotsChild(TfrmTypesTree &tree, qv::grid::TreeListNode *parent, const QString &text,
                                          bool expand = false)
{
    if (parent && expand)
        tree.expandNode(parent, false);
    const int count = parent ? parent->count() : tree.count();
    for (int i = 0; i < count; ++i) {
        qv::grid::TreeListNode *node = parent ? parent->item(i) : tree.item(i);
        if (node->text(0) == text)
            return node;
    }
    return nullptr;
}

// The node at the end of the path of texts from the top, every node on the way expanded.
inline qv::grid::TreeListNode *slotsPath(TfrmTypesTree &tree, const QStringList &path)
{
    qv::grid::TreeListNode *node = nullptr;
    for (const QString &step : path) {
        node = slotsChild(tree, node, step, true);
        if (!node)
            return nullptr;
    }
    return node;
}

// The card of a page item that opened: the one in a subwindow of the main window's MDI area (a template's
// card), else the visible top-level one; nullptr for none. mdi, when given, gets the card's subwindow.
inline TfmPageItemCard *openedPageItemCard(TMainForm &form, QMdiSubWindow **mdi = nullptr)
{
    TfmPageItemCard *card = nullptr;
    if (mdi)
        *mdi = nullptr;
    for (QWidget *w : QApplication::topLevelWidgets())
        if (auto *found = qobject_cast<TfmPageItemCard *>(w); found && found->isVisible())
            card = found;
    for (QMdiSubWindow *w : form.MdiArea->subWindowList()) {
        if (auto *found = qobject_cast<TfmPageItemCard *>(w->widget())) {
            card = found;
            if (mdi)
                *mdi = w;
        }
    }
    return card;
}

// The page of the card that holds the grid brought to the front, the card's window active (void for ASSERT).
inline void showGridOf(TfmPageItemCard *card, QWidget *grid)
{
    for (int i = 0; i < card->PageControl->count(); ++i)
        if (card->PageControl->widget(i)->isAncestorOf(grid))
            card->PageControl->setCurrentIndex(i);
    card->window()->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(card->window()));
}

// The card's grid of that name (grid, nullptr for none) brought to the front as above (void for ASSERT).
inline void showGridOf(TfmPageItemCard *card, const char *name, qv::grid::DBGrid *&grid)
{
    grid = card->findChild<qv::grid::DBGrid *>(QString::fromLatin1(name));
    ASSERT_NE(grid, nullptr);
    showGridOf(card, grid);
}

// The first row that the query gives with each of its parameters set to item: an item that the card's item
// is not yet bound to, its id (first column) and its text (second column) (void for ASSERT).
inline void unboundItem(qv::data::Connection &db, const char *query, int item, int &id, QString &text)
{
    qv::data::Query unbound;
    unbound.setConnection(&db);
    unbound.setSqlText(QString::fromLatin1(query));
    for (int i = 0; i < unbound.parameters().count(); ++i)
        unbound.parameters().at(i)->setValue(item);
    unbound.open();
    ASSERT_FALSE(unbound.isEmpty()) << "the demo has nothing left to bind";
    id = unbound.field(0)->asInteger();
    text = unbound.field(1)->asString();
}

// A test with a main window of its own (DemoMainWindowTest as it stands), logged in to the demo with the
// metadata library known before the test and closed after it, and the boxes of the whole test answered
// and recorded (the login's among them).
class DemoSlotsTest : public DemoMainWindowTest {
protected:
    void SetUp() override
    {
        RegisterMetadataLibrary();
        DemoMainWindowTest::SetUp();
    }

    qv::data::Connection &db() { return *form->MainConn; }

    // "Элементы презентации" opened from the main window's menu.
    void openBrowser()
    {
        browser = qobject_cast<TfmSlots *>(
            OpenFromDemoMenu(*form, QStringLiteral("Элементы презентации"), TfmSlots::staticMetaObject));
        ASSERT_NE(browser, nullptr);
    }

    // The card of the node opened with the browser's "Свойства" (the node made the focused one first).
    void openCard(qv::grid::TreeListNode *node, TfmPageItemCard *&card, QMdiSubWindow **mdi = nullptr)
    {
        card = nullptr;
        ASSERT_NE(node, nullptr);
        browser->Tree->setFocusedTreeNode(node);
        browser->UpdateActions();
        ASSERT_TRUE(browser->aProp->isEnabled());
        browser->aProp->trigger();
        QCoreApplication::processEvents();
        card = openedPageItemCard(*form, mdi);
        ASSERT_NE(card, nullptr);
    }

    // The card's "Закрыть" clicked, the question about saving answered with answer: boxes.texts then holds
    // the boxes of the closing alone, and the card is deleted.
    void closeWithButton(TfmPageItemCard *card, int answer)
    {
        boxes.texts.clear();
        boxes.answer({answer});
        QTest::mouseClick(card->btnClose, Qt::LeftButton);
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    TfmSlots *browser = nullptr;
};

} // namespace qvtest
