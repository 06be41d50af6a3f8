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
#include "platform/grid/treelist/treelistnode.h"
#include "shell/main/tmainform.h"

#include "demologin.h"
#include "demomainwindow.h"

#include <QAction>
#include <QApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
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

    TfmSlots *browser = nullptr;
};

} // namespace qvtest
