// The demo's page-template pattern "Рубрика <INPUT_NAME>" in "Элементы презентации": the presentations of
// its container and slot emptied in their cards with keys, then the template copied with "Копирповать" and
// the copy's names typed into its dialog. The copy keeps what the cards stored: the slot's empty
// presentation stays an empty text, the container's (which its card stores as Null) stays Null.

#include "metadata/metadatalibrary.h"
#include "metadata/pages/tfmcopypage.h"
#include "metadata/pages/tfmpageitemcard.h"
#include "metadata/pages/tfmslots.h"
#include "metadata/trees/tfrmtypestree.h"
#include "metadata/trees/ttypenodeinfo.h"
#include "platform/grid/treelist/treelistnode.h"
#include "qel_common/codeeditor/languages/tqelxmlsynedit.h"
#include "qel_common/codeeditor/tqelsynedit.h"
#include "shell/datamodule/tdm.h"
#include "shell/main/tmainform.h"

#include "boxanswers.h"
#include "demologin.h"
#include "qvtest.h"
#include "slotsbrowser.h"
#include "typetext.h"

#include <QApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QToolBar>
#include <QTreeView>
#include <gtest/gtest.h>

namespace {

using qv::grid::TreeListNode;
using DemoPages = qvtest::DemoSlotsTest;

void demoPagesFlush()
{
    for (int i = 0; i < 3; ++i) {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QApplication::processEvents();
    }
}

// Clicks the node's row in the tree; with open, expands it with the Right key.
void demoPagesClick(TfrmTypesTree &tree, TreeListNode *node, bool open)
{
    QTreeView *view = tree.view();
    const QModelIndex index = tree.indexOf(node);
    view->scrollTo(index);
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(index).center());
    QApplication::processEvents();
    if (open) {
        QTest::keyClick(view, Qt::Key_Right);
        QApplication::processEvents();
    }
}

// Opens the node's card with a double click, empties its presentation on the "Презентация" page with
// Ctrl+A and Delete, and closes it with "Закрыть", answering "Да" to the save question.
void demoPagesEmptyThePresentation(TMainForm &form, TfrmTypesTree &tree, TreeListNode *node, const QString &shot)
{
    const QModelIndex index = tree.indexOf(node);
    QTest::mouseDClick(tree.view()->viewport(), Qt::LeftButton, {}, tree.view()->visualRect(index).center());
    QApplication::processEvents();
    TfmPageItemCard *card = qvtest::openedPageItemCard(form);
    ASSERT_NE(card, nullptr);
    ASSERT_FALSE(card->ReadOnly);
    QTabBar *tabs = card->PageControl->tabBar();
    for (int i = 0; i < tabs->count(); ++i)
        if (tabs->tabText(i) == QStringLiteral("Презентация"))
            QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(i).center());
    QApplication::processEvents();
    ASSERT_EQ(card->PageControl->currentWidget()->objectName(), QStringLiteral("tsPresentation"));
    QWidget *editor = card->edPresentation->Editor;
    ASSERT_NE(editor, nullptr);
    card->activateWindow();
    editor->setFocus(Qt::MouseFocusReason);
    ASSERT_FALSE(card->edPresentation->GetText().isEmpty());
    QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(editor, Qt::Key_Delete);
    QApplication::processEvents();
    EXPECT_TRUE(card->edPresentation->GetText().isEmpty());
    qvtest::saveScreenshot(card, shot);
    BoxAnswers boxes({mrYes});
    QTest::mouseClick(card->btnClose, Qt::LeftButton);
    demoPagesFlush();
    EXPECT_EQ(boxes.texts, QStringList{QStringLiteral("Сохранить сделанные изменения?")});
}

// Selects the template named pattern in the tree and copies it with "Копирповать", typing name and alias
// over the ones the dialog proposes and confirming with "ОК".
void demoPagesCopy(TfmSlots &browser, TfrmTypesTree &tree, const QString &pattern, const QString &name,
                   const QString &alias)
{
    TreeListNode *node = qvtest::slotsChild(tree, nullptr, pattern);
    ASSERT_NE(node, nullptr);
    demoPagesClick(tree, node, false);
    ASSERT_TRUE(browser.aCopy->isEnabled());
    bool asked = false;
    qvtest::whenModalShown([&](QWidget *modal) {
        auto *dialog = qobject_cast<TfmCopyPage *>(modal);
        ASSERT_NE(dialog, nullptr) << modal->metaObject()->className();
        asked = true;
        auto *nameEdit = dialog->findChild<QLineEdit *>(QStringLiteral("edName"));
        auto *aliasEdit = dialog->findChild<QLineEdit *>(QStringLiteral("edAlias"));
        ASSERT_TRUE(nameEdit && aliasEdit);
        for (const auto &[edit, text] : {std::pair{nameEdit, name}, std::pair{aliasEdit, alias}}) {
            edit->setFocus();
            QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
            qvtest::typeText(edit, text);
        }
        qvtest::saveScreenshot(dialog, QStringLiteral("demopages-copy-dialog"));
        qvtest::clickButton(dialog, QStringLiteral("ОК"));
    });
    QTest::mouseClick(browser.ToolBar->widgetForAction(browser.aCopy), Qt::LeftButton);
    demoPagesFlush();
    ASSERT_TRUE(asked);
}

TEST_F(DemoPages, ACopiedTemplateKeepsAnEmptiedSlotPresentationAsEmptyText)
{
    ASSERT_NO_FATAL_FAILURE(openBrowser());
    browser->showMaximized();
    QApplication::processEvents();
    TfrmTypesTree &tree = *browser->Tree;
    // All items, the disabled pattern among them.
    browser->cbShowEnabled->setCurrentIndex(0);
    QApplication::processEvents();

    const QString patternName = QStringLiteral("Рубрика <INPUT_NAME>");
    TreeListNode *pattern = qvtest::slotsChild(tree, nullptr, patternName);
    ASSERT_NE(pattern, nullptr);
    demoPagesClick(tree, pattern, true);
    TreeListNode *root = qvtest::slotsChild(tree, pattern, patternName);
    ASSERT_NE(root, nullptr) << "the pattern's root container";
    demoPagesClick(tree, root, true);
    TreeListNode *title = qvtest::slotsChild(tree, root, QStringLiteral("Заголовок рубрики <INPUT_NAME>"));
    ASSERT_NE(title, nullptr) << "the pattern's slot";

    demoPagesClick(tree, title, false);
    demoPagesEmptyThePresentation(*form, tree, title, QStringLiteral("demopages-slot-emptied"));
    EXPECT_EQ(
        DemoValue(
            db(),
            QStringLiteral(
                "select coalesce(Presentation, 'NULL') from PG_Slots where SlotAlias = 'RubricTitle<INPUT_ALIAS>'"))
            .toString(),
        QString())
        << "the slot card keeps an empty text";
    root = qvtest::slotsChild(tree, qvtest::slotsChild(tree, nullptr, patternName), patternName);
    ASSERT_NE(root, nullptr);
    demoPagesClick(tree, root, false);
    demoPagesEmptyThePresentation(*form, tree, root, QStringLiteral("demopages-container-emptied"));
    EXPECT_EQ(DemoValue(db(), QStringLiteral("select coalesce(Presentation, 'NULL') from PG_Containers where "
                                             "ContainerAlias = 'Rubric<INPUT_ALIAS>'"))
                  .toString(),
              QStringLiteral("NULL"))
        << "the container card stores an empty text as Null";

    // "Копирповать" on the pattern: the new name and alias typed over the proposed ones.
    demoPagesCopy(*browser, tree, patternName, QStringLiteral("Наука"), QStringLiteral("science"));
    EXPECT_TRUE(boxes.texts.isEmpty()) << boxes.texts.join(u'\n').toStdString();

    const int copy =
        DemoValue(db(),
                  QStringLiteral("select IdTemplate from PG_PagesTemplates where TemplateAlias = 'Rubricscience'"))
            .toInt();
    ASSERT_GT(copy, 0);
    EXPECT_EQ(
        DemoValue(db(), QStringLiteral("select TemplateName from PG_PagesTemplates where IdTemplate = :t"), {copy})
            .toString(),
        QStringLiteral("Рубрика Наука"));
    EXPECT_EQ(DemoValue(db(),
                        QStringLiteral("select coalesce(c.Presentation, 'NULL') from PG_PagesTemplates t "
                                       "join PG_Containers c on c.IdContainer = t.IdContainer where t.IdTemplate = :t"),
                        {copy})
                  .toString(),
              QStringLiteral("NULL"))
        << "the container's Null presentation stays Null";
    EXPECT_EQ(
        DemoValue(db(),
                  QStringLiteral(
                      "select coalesce(Presentation, 'NULL') from PG_Slots where SlotAlias = 'RubricTitlescience'"))
            .toString(),
        QString())
        << "the slot's empty presentation stays an empty text";
    ASSERT_NE(tree.focusedTreeNode(), nullptr);
    EXPECT_EQ(tree.focusedTreeNode()->text(0), QStringLiteral("Рубрика Наука")) << "the tree shows the copy";
    qvtest::saveScreenshot(form, QStringLiteral("demopages-copied"));
}

// A copied container or slot gets the new name only for the name marker of its name and the new alias only
// for the alias marker of its alias; the other marker stays as it stands in either field.
TEST_F(DemoPages, ACopyReplacesTheNameMarkerInNamesAndTheAliasMarkerInAliases)
{
    // The pattern's container and slot name the other marker in each field.
    DemoValue(db(),
              QStringLiteral(
                  "update PG_Containers set ContainerName = ContainerName || ' [<INPUT_ALIAS>]', "
                  "ContainerAlias = ContainerAlias || '_<INPUT_NAME>' where ContainerAlias = 'Rubric<INPUT_ALIAS>'"));
    DemoValue(db(),
              QStringLiteral("update PG_Slots set SlotName = SlotName || ' [<INPUT_ALIAS>]', "
                             "SlotAlias = SlotAlias || '_<INPUT_NAME>' where SlotAlias = 'RubricTitle<INPUT_ALIAS>'"));
    ASSERT_NO_FATAL_FAILURE(openBrowser());
    browser->showMaximized();
    QApplication::processEvents();
    browser->cbShowEnabled->setCurrentIndex(0);
    QApplication::processEvents();

    demoPagesCopy(*browser, *browser->Tree, QStringLiteral("Рубрика <INPUT_NAME>"), QStringLiteral("Химия"),
                  QStringLiteral("chem"));
    EXPECT_TRUE(boxes.texts.isEmpty()) << boxes.texts.join(u'\n').toStdString();

    const int copy =
        DemoValue(db(), QStringLiteral("select IdTemplate from PG_PagesTemplates where TemplateAlias = 'Rubricchem'"))
            .toInt();
    ASSERT_GT(copy, 0);
    EXPECT_EQ(DemoValue(db(),
                        QStringLiteral("select c.ContainerName || ' | ' || c.ContainerAlias from PG_PagesTemplates t "
                                       "join PG_Containers c on c.IdContainer = t.IdContainer where t.IdTemplate = :t"),
                        {copy})
                  .toString(),
              QStringLiteral("Рубрика Химия [<INPUT_ALIAS>] | Rubricchem_<INPUT_NAME>"));
    EXPECT_EQ(
        DemoValue(db(),
                  QStringLiteral(
                      "select SlotName || ' | ' || SlotAlias from PG_Slots where SlotAlias like 'RubricTitlechem%'"))
            .toString(),
        QStringLiteral("Заголовок рубрики Химия [<INPUT_ALIAS>] | RubricTitlechem_<INPUT_NAME>"));
}

} // namespace
