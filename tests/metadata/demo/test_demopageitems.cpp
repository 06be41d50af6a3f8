// The page template card opened from the demo's "Элементы презентации", edited with keys and closed with
// "Закрыть" and "Да": an emptied name is refused with the program's own message and the card stays open;
// a saved description shows at once in the browser's tree.

#include "metadata/metadatalibrary.h"
#include "metadata/pages/tfmpage.h"
#include "metadata/pages/tfmslots.h"
#include "metadata/trees/tfrmtypestree.h"
#include "metadata/trees/ttypenodeinfo.h"
#include "platform/data/connection/connection.h"
#include "platform/grid/dbgrid/dbgrid.h"
#include "platform/grid/editors/dbedit.h"
#include "platform/grid/treelist/treelistnode.h"
#include "qel_common/ui/messageboxes.h"
#include "shell/datamodule/tdm.h"
#include "shell/main/tmainform.h"

#include "demologin.h"
#include "qvtest.h"
#include "typetext.h"

#include <QApplication>
#include <QCoreApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

namespace {

using qv::grid::TreeListNode;

// Fixture for the template card: each test starts from the demo main window with the "Элементы
// презентации" browser open, and every message box the program raises is answered by the handler
// set in SetUp unless a test replaces it.
class DemoPageItems : public ::testing::Test {
protected:
    void SetUp() override
    {
        RegisterMetadataLibrary();
        // Each box's text is appended to boxes in the order shown; Yes/No and Yes/No/Cancel boxes
        // get Yes, any other kind gets 0, so a save question on closing is always accepted.
        SetMessageBoxHandler([this](MessageBoxKind kind, const QString &text, const QString &) {
            boxes << text;
            return int(kind == MessageBoxKind::YesNoCancel || kind == MessageBoxKind::YesNo ? mrYes : 0);
        });
        OpenDemoMainWindow(form, data);
        ASSERT_TRUE(form->MainConn->connected());
        browser = qobject_cast<TfmSlots *>(
            OpenFromDemoMenu(*form, QStringLiteral("Элементы презентации"), TfmSlots::staticMetaObject));
        ASSERT_NE(browser, nullptr);
    }
    void TearDown() override
    {
        // The handler is cleared only after the main window has closed, so a box raised while
        // closing still goes to this fixture's handler.
        CloseDemoMainWindow(form, data);
        SetMessageBoxHandler({});
    }

    // The top-level template "Статья" of the tree.
    TreeListNode *articleTemplate() const
    {
        TfrmTypesTree &tree = *browser->Tree;
        // Only the top-level items are scanned; a template named "Статья" nested deeper is not
        // found, and nullptr is returned when none matches.
        for (int i = 0; i < tree.count(); ++i) {
            const TTypeNodeInfo *info = tree.GetNodeInfo(tree.item(i));
            if (info && info->ItemType == u'P' && tree.item(i)->text(0) == QStringLiteral("Статья"))
                return tree.item(i);
        }
        return nullptr;
    }
    // "Свойства" on the template: its card, shown.
    TfmPage *openTemplateCard()
    {
        TreeListNode *node = articleTemplate();
        // EXPECT rather than ASSERT: gtest's fatal assertions need a void function, and this one
        // returns the card.
        EXPECT_NE(node, nullptr);
        if (!node)
            return nullptr;
        // The node is focused and the actions refreshed first, so aProp's enabled state reflects
        // this node before it is triggered.
        browser->Tree->setFocusedTreeNode(node);
        browser->UpdateActions();
        EXPECT_TRUE(browser->aProp->isEnabled());
        browser->aProp->trigger();
        QCoreApplication::processEvents();
        TfmPage *card = nullptr;
        // The card can live in an MDI subwindow or be a top-level window; both places are
        // searched, and a visible top-level card found in the second loop replaces one found in
        // the first.
        for (QMdiSubWindow *w : form->MdiArea->subWindowList())
            if (auto *found = qobject_cast<TfmPage *>(w->widget()))
                card = found;
        for (QWidget *w : QApplication::topLevelWidgets())
            if (auto *found = qobject_cast<TfmPage *>(w); found && found->isVisible())
                card = found;
        EXPECT_NE(card, nullptr);
        if (card) {
            // The card window is made active so that the keys the tests send reach its fields.
            card->window()->activateWindow();
            EXPECT_TRUE(QTest::qWaitForWindowActive(card->window()));
        }
        return card;
    }
    void closeCard(TfmPage *card)
    {
        // After the click, the posted deferred deletes are run so that a card closed by it is
        // already destroyed when the test goes on; a card whose closing was refused is still
        // there.
        card->btnClose->click();
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    TMainForm *form = nullptr;
    Tdm *data = nullptr;
    TfmSlots *browser = nullptr;
    QStringList boxes;
};

TEST_F(DemoPageItems, AnEmptiedNameIsRefusedWithTheProgramsMessage)
{
    TfmPage *card = openTemplateCard();
    ASSERT_NE(card, nullptr);
    const int id = card->ItemId;
    card->edName->setFocus();
    card->edName->selectAll();
    // With the whole name selected, one Backspace empties it, as a user would.
    QTest::keyClick(card->edName, Qt::Key_Backspace);
    ASSERT_TRUE(card->edName->text().isEmpty());
    closeCard(card);
    // Two boxes: the save question, answered Yes by the fixture, then the program's message for
    // the empty required field.
    ASSERT_EQ(boxes.size(), 2) << boxes.join(u'\n').toStdString();
    EXPECT_EQ(boxes.at(0), QStringLiteral("Сохранить сделанные изменения?"));
    EXPECT_EQ(boxes.at(1), QStringLiteral("Поле 'Наименование' должно иметь значение"));
    // The card stays open with the edit, and the stored name is the old one.
    EXPECT_TRUE(card->isVisible());
    EXPECT_TRUE(card->edName->text().isEmpty());
    EXPECT_EQ(DemoValue(*form->MainConn,
                        QStringLiteral("select TemplateName from vw_APP_PG_PagesTemplates where IdTemplate = :Id"),
                        {id})
                  .toString(),
              QStringLiteral("Статья"));
    qvtest::saveScreenshot(card->window(), QStringLiteral("metadata_demo_template_emptyname"));
    // The name is restored so that this close saves nothing new; at most the save question is
    // expected.
    card->edName->selectAll();
    qvtest::typeText(card->edName, QStringLiteral("Статья"));
    boxes.clear();
    closeCard(card);
    EXPECT_TRUE(boxes.size() <= 1) << boxes.join(u'\n').toStdString();
}

// Closed with its window's close button while a name is being typed, the template card asks with the
// program's plain confirmation box (its own caption, not the card's title) with the focus left in the
// field: the typed name is still seen as a change. Cancel keeps the card, No closes it unsaved.
TEST_F(DemoPageItems, TheTemplateCardAsksWithThePlainBoxAndLeavesTheFocus)
{
    TfmPage *card = openTemplateCard();
    ASSERT_NE(card, nullptr);
    const int id = card->ItemId;
    card->edName->setFocus();
    card->edName->selectAll();
    qvtest::typeText(card->edName, QStringLiteral("Статья X"));
    QStringList captions;
    QList<QWidget *> focused;
    QList<int> answers{mrCancel, mrNo};
    // From here on, each box also records its caption and the widget that has the focus when it
    // shows; the answers are Cancel, then No, then No for any further box.
    SetMessageBoxHandler([&](MessageBoxKind kind, const QString &text, const QString &caption) {
        boxes << text;
        captions << caption;
        focused << QApplication::focusWidget();
        EXPECT_EQ(kind, MessageBoxKind::YesNoCancel);
        return answers.isEmpty() ? int(mrNo) : answers.takeFirst();
    });
    QPointer<TfmPage> guarded(card);
    QWidget *nameField = card->edName;
    auto *sub = qobject_cast<QMdiSubWindow *>(card->parentWidget());
    // The MDI subwindow is closed when the card sits in one, as its window's close button would,
    // otherwise the card itself.
    QWidget *closing = sub ? static_cast<QWidget *>(sub) : card;
    closing->close();
    QCoreApplication::processEvents();
    // The QPointer turns null if the card was deleted, which Cancel must not do.
    ASSERT_TRUE(guarded);
    EXPECT_TRUE(card->isVisible()) << "Cancel keeps the card";
    closing->close();
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_EQ(boxes, (QStringList{QStringLiteral("Сохранить сделанные изменения?"),
                                  QStringLiteral("Сохранить сделанные изменения?")}));
    EXPECT_EQ(captions.first(), DefaultMessageCaption(MessageBoxKind::YesNoCancel)) << captions.first().toStdString();
    // The field still has the focus when the box shows, so the typed name was not committed by
    // moving the focus away.
    EXPECT_EQ(focused.first(), nameField) << "the focus was moved";
    EXPECT_EQ(DemoValue(*form->MainConn,
                        QStringLiteral("select TemplateName from vw_APP_PG_PagesTemplates where IdTemplate = :Id"),
                        {id})
                  .toString(),
              QStringLiteral("Статья"));
}

TEST_F(DemoPageItems, ASavedDescriptionShowsAtOnceInTheTree)
{
    TfmPage *card = openTemplateCard();
    ASSERT_NE(card, nullptr);
    const int id = card->ItemId;
    const QString old = card->edDesc->toPlainText();
    // For example, a description "Шаблон" is expected as "Шаблон W" after the typing at its end.
    const QString text = old + QStringLiteral(" W");
    card->edDesc->setFocus();
    card->edDesc->moveCursor(QTextCursor::End);
    qvtest::typeText(card->edDesc, QStringLiteral(" W"));
    closeCard(card);
    // A single save question, answered Yes by the fixture, then the stored description is read
    // back from the view.
    EXPECT_EQ(boxes, QStringList{QStringLiteral("Сохранить сделанные изменения?")});
    EXPECT_EQ(DemoValue(*form->MainConn,
                        QStringLiteral("select TemplateDesc from vw_APP_PG_PagesTemplates where IdTemplate = :Id"),
                        {id})
                  .toString(),
              text);
    // The node is looked up again by name after the save instead of reusing one from before.
    TreeListNode *node = articleTemplate();
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(browser->Tree->GetNodeInfo(node)->ItemDescript, text);
    // The focus stays on the template.
    const TTypeNodeInfo *focused = browser->Tree->GetNodeInfo(browser->Tree->focusedTreeNode());
    ASSERT_NE(focused, nullptr);
    EXPECT_EQ(focused->DBId, id);
    qvtest::saveScreenshot(form, QStringLiteral("metadata_demo_template_description"));
}

} // namespace
