// The main window's MDI children on the demo information space, logged in as the database's
// administrator: "Статьи" maximised, a card of an article opened from it, dialogs opened from the card and
// closed again, and a list opened from the tool bar. The window the user opened, and the window a dialog
// returns to, is the active MDI child in front of the others. Also what the user meets in the windows
// opened from there: the content editor of the card's text and a paste into the list.

#include "browse/browselibrary.h"
#include "browse/tfmmetadata.h"
#include "browse/tfrmmetadata.h"
#include "cards/framework/cardcontrolgroups.h"
#include "cards/framework/cardslibrary.h"
#include "cards/pictures/imagecontrols.h"
#include "cards/related/zrdrctrl.h"
#include "cards/scripting/zrscript.h"
#include "cards/extra/zrsynctrl.h"
#include "cards/card/tfrminstancecard.h"
#include "cards/standard/zrctrls.h"
#include "platform/com/comruntime.h"
#include "platform/data/connection/connection.h"
#include "qel_common/data/tqeladoquery.h"
#include "qel_common/ui/commandicons.h"
#include "qel_common/ui/messageboxes.h"
#include "richtext_forms/richtexteditorservice.h"
#include "richtext_forms/richtextpanels.h"
#include "richtext_forms/tzrrvxmlcontrol.h"
#include "richtext/rvfcommands.h"
#include "richtext/tfmqelrvxmledit.h"
#include "platform/grid/dbgrid/dbgrid.h"
#include "platform/richview/rvedit.h"
#include "shell/datamodule/tdm.h"
#include "shell/main/tmainform.h"

#include "demologin.h"
#include "qvtest.h"
#include "toolbarpictures.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QScreen>
#include <QTabWidget>
#include <QTextTable>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

// A fixture for the whole suite. One main window is opened once, after the class library and the
// control kinds are registered, and every test reuses it. Each test starts from the windows the
// previous one left open. "Статьи", for example, stays maximised, and maximisedArticles reuses it.
class DemoWindows : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // The directory is static so it lives for the whole process. A local one would be removed
        // when this function returns, while the variable still names a file inside it.
        static QTemporaryDir classes;
        // The registry file is named before RegisterServerLibrary runs, so that call sees the
        // variable.
        qputenv("QV_CLASS_REGISTRY_FILE", classes.filePath(QStringLiteral("classes.reg")).toLocal8Bit());
        ASSERT_EQ(qv::com::RegisterServerLibrary(QStringLiteral(QV_PELLION2_LIBRARY)), qv::com::S_OK);
        RegisterBrowseLibrary();
        RegisterCardsLibrary();
        RegisterStandardControls();
        RegisterPascalScript();
        RegisterImageControls();
        RegisterCodeControls();
        RegisterDerivedLinkControls();
        RegisterRichTextPanels();
        RegisterCardControlGroups();
        RegisterRichTextEditorService();
        RegisterRVXMLControl();
        // Fills the static form and data that every helper and test use. TearDownTestSuite hands
        // the same pair to CloseDemoMainWindow.
        OpenDemoMainWindow(form, data);
    }
    static void TearDownTestSuite()
    {
        CloseDemoMainWindow(form, data);
    }
    void SetUp() override
    {
        ASSERT_TRUE(form->MainConn->connected());
        // Any message box a test does not expect becomes a failure carrying the box's text. It is
        // answered with mrNo so nothing waits for a user.
        SetMessageBoxHandler([](MessageBoxKind, const QString &text, const QString &) {
            ADD_FAILURE() << text.toStdString();
            return int(mrNo);
        });
        // The form is made active before each test's clicks and keys. qWaitForWindowActive fails
        // the test if that does not happen within HangLimitMs.
        form->activateWindow();
        QApplication::setActiveWindow(form);
        ASSERT_TRUE(QTest::qWaitForWindowActive(form, qvtest::HangLimitMs));
    }
    // The empty handler stops boxes from counting as failures once the test is over.
    void TearDown() override { SetMessageBoxHandler({}); }

    // Returns the first visible MDI child with exactly this title. It gives null if there is none,
    // or if that child is not a TfmMetaData, because qobject_cast then yields null. Hidden
    // children are skipped, so a closed list that is not yet deleted is not found.
    static TfmMetaData *window(const QString &title)
    {
        for (QMdiSubWindow *s : form->MdiArea->subWindowList())
            if (s->windowTitle() == title && s->isVisible())
                return qobject_cast<TfmMetaData *>(s);
        return nullptr;
    }
    // The MDI child painted over the others.
    static QMdiSubWindow *front()
    {
        // StackingOrder lists the children from bottom to top, so the last one is painted over the
        // others. An area with no children gives null.
        const QList<QMdiSubWindow *> order = form->MdiArea->subWindowList(QMdiArea::StackingOrder);
        return order.isEmpty() ? nullptr : order.last();
    }
    static std::string title(QMdiSubWindow *w) { return w != nullptr ? w->windowTitle().toStdString() : std::string("<none>"); }
    static void settle()
    {
        // Five rounds of event processing with a 10 ms wait each, at least 50 ms in all. This lets
        // activation and deferred work queued by a click take effect before the checks.
        for (int i = 0; i < 5; ++i) {
            QApplication::processEvents();
            QTest::qWait(10);
        }
    }
    static QAbstractButton *button(QWidget *in, const QString &text)
    {
        // Searches all descendants and returns the first visible button with this exact text, or
        // null. Buttons on hidden pages do not match.
        for (QAbstractButton *b : in->findChildren<QAbstractButton *>())
            if (b->text() == text && b->isVisible())
                return b;
        return nullptr;
    }

    // "Статьи" maximised (opened from the menu unless it is open) with the card of article 7 opened from it.
    static TfmMetaData *maximisedArticles()
    {
        TfmMetaData *articles = window(QStringLiteral("Статьи"));
        // Opens the list from the menu only when no visible "Статьи" exists, so tests that share
        // the form never open a second one.
        if (articles == nullptr)
            articles = qobject_cast<TfmMetaData *>(OpenFromDemoMenu(*form, QStringLiteral("Статьи"), TfmMetaData::staticMetaObject));
        if (articles == nullptr)
            return nullptr;
        articles->showMaximized();
        settle();
        return articles;
    }
    static TfrmInstanceCard *openArticleCard()
    {
        TfmMetaData *articles = maximisedArticles();
        // Gives null when the list could not be opened, or when record 7 is not in the spRight
        // data set. aProp is triggered only after the record is current.
        if (articles == nullptr || !articles->Data->spRight->locate(QStringLiteral("IdInstance"), 7))
            return nullptr;
        articles->Data->aProp->trigger();
        settle();
        return articles->Data->EditCard;
    }

    // Static, so all tests and static helpers share them. They stay null until SetUpTestSuite
    // runs.
    static TMainForm *form;
    static Tdm *data;
};

TMainForm *DemoWindows::form = nullptr;
Tdm *DemoWindows::data = nullptr;

} // namespace

TEST_F(DemoWindows, ACardStaysInFrontOfTheMaximisedListWhenADialogFromItCloses)
{
    TfrmInstanceCard *card = openArticleCard();
    ASSERT_NE(card, nullptr);
    auto *host = qobject_cast<QMdiSubWindow *>(card->HostWindow());
    ASSERT_NE(host, nullptr);
    // Right after opening, the card's host must be both the active child and the front one.
    EXPECT_EQ(title(form->MdiArea->activeSubWindow()), title(host)) << "the card opened";
    EXPECT_EQ(title(front()), title(host)) << "the card opened";

    // The rubric lookup and the authors' "Добавить", each cancelled.
    for (const char *text : {"...", "Добавить"}) {
        // Looked up in the card's MDI host, which holds the card's buttons.
        QAbstractButton *opener = button(host, QString::fromUtf8(text));
        ASSERT_NE(opener, nullptr) << text;
        bool shown = false;
        // Registered before the click, so the callback is in place when the dialog shows during
        // the click.
        qvtest::whenModalShown([&](QWidget *modal) {
            shown = true;
            qvtest::saveScreenshot(modal, QStringLiteral("demowindows-dialog"));
            // The modal is assumed to be a QDialog, and reject closes it as a cancel.
            static_cast<QDialog *>(modal)->reject();
        });
        QTest::mouseClick(opener, Qt::LeftButton);
        settle();
        // If shown is still false, the button opened no modal window at all.
        EXPECT_TRUE(shown) << text;
        EXPECT_EQ(title(form->MdiArea->activeSubWindow()), title(host)) << text;
        EXPECT_EQ(title(front()), title(host)) << text;
        qvtest::saveScreenshot(form, QStringLiteral("demowindows-after-dialog"));
    }

    // The content editor of the card's text, opened by a double click and closed.
    auto *text = dynamic_cast<TZRRVXMLControl *>(card->FindAttribControl(QStringLiteral("Article.Body"), false));
    ASSERT_NE(text, nullptr);
    bool edited = false;
    qvtest::whenModalShown([&](QWidget *modal) {
        // edited is true only if the modal that showed is the content editor.
        edited = qobject_cast<TfmQELRVXMLEdit *>(modal) != nullptr;
        modal->close();
    });
    QTest::mouseDClick(text->View()->viewport(), Qt::LeftButton);
    settle();
    EXPECT_TRUE(edited);
    EXPECT_EQ(title(form->MdiArea->activeSubWindow()), title(host)) << "content editor";
    EXPECT_EQ(title(front()), title(host)) << "content editor";
    qvtest::saveScreenshot(form, QStringLiteral("demowindows-after-editor"));

    // Closes the card without saving. The maximised "Статьи" list stays open for the following
    // tests.
    card->aCancel->trigger();
    settle();
}

TEST_F(DemoWindows, AListOpenedFromTheToolBarOverAMaximisedListIsInFront)
{
    ASSERT_NE(maximisedArticles(), nullptr);
    // With no "Авторы" open beforehand, the window found after the click is the one this click
    // opened.
    ASSERT_EQ(window(QStringLiteral("Авторы")), nullptr);
    QAction *entry = nullptr;
    QWidget *toolButton = nullptr;
    for (QToolBar *bar : form->findChildren<QToolBar *>())
        for (QAction *a : bar->actions())
            if (a->text() == QStringLiteral("Авторы") && bar->widgetForAction(a) != nullptr) {
                entry = a;
                toolButton = bar->widgetForAction(a);
            }
    ASSERT_NE(entry, nullptr);
    QTest::mouseClick(toolButton, Qt::LeftButton);
    settle();
    TfmMetaData *authors = window(QStringLiteral("Авторы"));
    ASSERT_NE(authors, nullptr);
    EXPECT_EQ(title(form->MdiArea->activeSubWindow()), title(authors));
    EXPECT_EQ(title(front()), title(authors));
    qvtest::saveScreenshot(form, QStringLiteral("demowindows-toolbar-list"));
    // Closed so that "Авторы" is not open when a later test starts.
    authors->close();
    settle();
}

TEST_F(DemoWindows, TheContentEditorFillsTheScreenAndANewTableShowsWithTheCaretInIt)
{
    TfrmInstanceCard *card = openArticleCard();
    ASSERT_NE(card, nullptr);
    auto *text = dynamic_cast<TZRRVXMLControl *>(card->FindAttribControl(QStringLiteral("Article.Body"), false));
    ASSERT_NE(text, nullptr);
    // The results are recorded inside the callback and checked after the click returns. An ASSERT
    // inside the lambda only leaves the lambda.
    bool shown = false, maximised = false, dialogShown = false, caretInTable = false;
    QRect geometry, normal, available;
    qreal tableWidth = 0;
    QSize tableSize;
    qvtest::whenModalShown([&](QWidget *modal) {
        auto *editor = qobject_cast<TfmQELRVXMLEdit *>(modal);
        // If this fails, shown stays false, and ASSERT_TRUE(shown) below then stops the test.
        ASSERT_NE(editor, nullptr);
        shown = true;
        settle();
        maximised = editor->isMaximized();
        geometry = editor->frameGeometry();
        // Where the platform leaves the maximised state to a window manager that is not there, the window
        // still has the screen's size of its own.
        normal = editor->normalGeometry();
        available = editor->screen()->availableGeometry();
        qvtest::saveScreenshot(editor, QStringLiteral("demowindows-content-editor"));

        // A table of the dialog's defaults (two by two, the width by its content) at the end of the text.
        RvEdit *edit = editor->Editor();
        edit->setFocus();
        // The caret goes to the end of the text, so the table is inserted there.
        edit->moveCursor(QTextCursor::End);
        // A second callback answers the table dialog that TableInsert opens, accepting its
        // defaults.
        qvtest::whenModalShown([&](QWidget *tableDialog) {
            dialogShown = true;
            qvtest::clickButton(tableDialog, QStringLiteral("ОК"));
        });
        editor->Commands()->action(RvfCommands::TableInsert)->trigger();
        settle();
        caretInTable = edit->textCursor().currentTable() != nullptr;
        // The new table: the last one of the text.
        QTextTable *table = nullptr;
        // Child frames come in document order. The table inserted at the end is therefore the last
        // QTextTable found.
        for (QTextFrame *frame : edit->document()->rootFrame()->childFrames())
            if (auto *t = qobject_cast<QTextTable *>(frame))
                table = t;
        if (table != nullptr) {
            tableSize = QSize(table->columns(), table->rows());
            // The width is taken from the layout's bounding rectangle of the table frame.
            tableWidth = edit->document()->documentLayout()->frameBoundingRect(table).width();
        }
        qvtest::saveScreenshot(editor, QStringLiteral("demowindows-content-editor-table"));
        // Clearing the modified flag keeps the close from asking whether to save. The fixture's
        // handler would report such a question as a failure.
        edit->document()->setModified(false);
        editor->close();
    });
    QTest::mouseDClick(text->View()->viewport(), Qt::LeftButton);
    settle();
    ASSERT_TRUE(shown);
    EXPECT_TRUE(maximised);
    // Both the frame and the normal geometry must equal the screen's available area.
    EXPECT_EQ(geometry, available);
    EXPECT_EQ(normal, available);
    EXPECT_TRUE(dialogShown);
    EXPECT_TRUE(caretInTable);
    // The size is stored as columns by rows, so the default is (2, 2).
    EXPECT_EQ(tableSize, QSize(2, 2));
    // Two empty columns wide enough to click into and to see.
    EXPECT_GE(tableWidth, 100) << tableWidth;
    card->aCancel->trigger();
    settle();
}

TEST_F(DemoWindows, EveryButtonOfTheContentEditorsBarsShowsAPicture)
{
    TfrmInstanceCard *card = openArticleCard();
    ASSERT_NE(card, nullptr);
    auto *text = dynamic_cast<TZRRVXMLControl *>(card->FindAttribControl(QStringLiteral("Article.Body"), false));
    ASSERT_NE(text, nullptr);
    bool shown = false;
    qvtest::ToolBarPictures pictures;
    QStringList menuWithoutPicture;
    qvtest::whenModalShown([&](QWidget *modal) {
        auto *editor = qobject_cast<TfmQELRVXMLEdit *>(modal);
        ASSERT_NE(editor, nullptr);
        shown = true;
        settle();
        // The special characters' bar shows the characters themselves.
        pictures.look(
            editor,
            [](QToolBar *bar) {
                // SpecialBar maps to an empty name, and every other bar maps to its object name.
                return bar->objectName() == QStringLiteral("SpecialBar") ? QString() : bar->objectName();
            },
            false);
        for (QMenu *menu : editor->menuBar()->findChildren<QMenu *>())
            for (QAction *a : menu->actions()) {
                // Skipped entries are separators, submenu entries, captionless actions and actions
                // that carry a special character.
                if (a->isSeparator() || a->menu() != nullptr || a->text().isEmpty() ||
                    !TfmQELRVXMLEdit::SpecialCharOf(a).isNull())
                    continue;
                // Entries are recorded as "Menu:Action". Those with no icon go to
                // menuWithoutPicture. Those whose icon is a letter tile go to the same letterTiles
                // list the bars fill.
                if (a->icon().isNull())
                    menuWithoutPicture << menu->title() + u':' + a->text();
                else if (CommandIconOriginOf(a->icon()) == CommandIconOrigin::Letter)
                    pictures.letterTiles << menu->title() + u':' + a->text();
            }
        qvtest::saveScreenshot(editor, QStringLiteral("demowindows-content-editor-icons"));
        editor->close();
    });
    QTest::mouseDClick(text->View()->viewport(), Qt::LeftButton);
    settle();
    ASSERT_TRUE(shown);
    // More than 20 buttons are required, so editor bars that failed to build cannot pass with
    // empty lists.
    EXPECT_GT(pictures.buttons, 20);
    EXPECT_TRUE(pictures.withoutPicture.isEmpty()) << pictures.withoutPicture.join(u", ").toStdString();
    EXPECT_TRUE(menuWithoutPicture.isEmpty()) << menuWithoutPicture.join(u", ").toStdString();
    // A picture of what the command does, not the first letter of its caption on a tile.
    EXPECT_TRUE(pictures.letterTiles.isEmpty()) << pictures.letterTiles.join(u", ").toStdString();
    card->aCancel->trigger();
    settle();
}

TEST_F(DemoWindows, CancellingTheLinkChoiceOfAPasteLeavesNothingBehind)
{
    TfmMetaData *articles = maximisedArticles();
    ASSERT_NE(articles, nullptr);
    TfrmMetaData *list = articles->Data;
    int page = -1;
    // If several tabs are named "Статья", the last one is used.
    for (int i = 0; i < list->Pages->count(); ++i)
        if (list->Pages->tabText(i) == QStringLiteral("Статья"))
            page = i;
    ASSERT_GE(page, 0);
    list->Pages->setCurrentIndex(page);
    settle();
    ASSERT_TRUE(list->GetCurrentDataSet()->locate(QStringLiteral("IdInstance"), 7));
    QWidget *grid = list->GetCurrentGrid()->view();
    grid->setFocus();
    const QString count = QStringLiteral("select count(*) from MD_Instances");
    // The count and the highest id are read before copying. A paste that added one instance and
    // removed another would keep the count, but it would still leave an id above newest.
    const int before = DemoValue(*form->MainConn, count).toInt();
    const int newest = DemoValue(*form->MainConn, QStringLiteral("select max(IdInstance) from MD_Instances")).toInt();

    // Ctrl+C copies the current row, article 7.
    QTest::keyClick(grid, Qt::Key_C, Qt::ControlModifier);
    settle();
    // The article's rubric is a link to an instance the paste has to ask for; the user cancels the choice.
    // Any further choice the paste asks for is cancelled too (and counted), so a failure cannot hang.
    int asked = 0;
    // A polling timer is used instead of whenModalShown because the number of dialogs is not known
    // in advance. Every visible QDialog is cancelled within about 20 ms.
    QTimer answer;
    answer.setInterval(20);
    QObject::connect(&answer, &QTimer::timeout, [&] {
        QWidget *modal = QApplication::activeModalWidget();
        // Non-dialog modals and a dialog that is already hidden are left alone.
        if (qobject_cast<QDialog *>(modal) == nullptr || !modal->isVisible())
            return;
        if (++asked == 1)
            qvtest::saveScreenshot(modal, QStringLiteral("demowindows-paste-relink"));
        qvtest::clickButton(modal, QStringLiteral("Отмена"));
    });
    answer.start();
    QTest::keyClick(grid, Qt::Key_V, Qt::ControlModifier);
    settle();
    answer.stop();
    // Exactly one choice must have been asked for. Zero means the link was never asked about, and
    // more means the cancel did not end the paste.
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(DemoValue(*form->MainConn, count).toInt(), before);
    EXPECT_EQ(DemoValue(*form->MainConn, QStringLiteral("select count(*) from MD_Instances where IdInstance > :newest"), {newest}).toInt(), 0);
}

TEST_F(DemoWindows, ClosingACardReturnsToTheListItWasOpenedFrom)
{
    ASSERT_NE(maximisedArticles(), nullptr);
    QWidget *toolButton = nullptr;
    // Only a tool button is wanted here. If several match, the last one found wins.
    for (QToolBar *bar : form->findChildren<QToolBar *>())
        for (QAction *a : bar->actions())
            if (a->text() == QStringLiteral("Авторы") && bar->widgetForAction(a) != nullptr)
                toolButton = bar->widgetForAction(a);
    ASSERT_NE(toolButton, nullptr);
    QTest::mouseClick(toolButton, Qt::LeftButton);
    settle();
    TfmMetaData *authors = window(QStringLiteral("Авторы"));
    ASSERT_NE(authors, nullptr);
    // The card is opened for author 4 from the "Авторы" list, not from the maximised "Статьи".
    ASSERT_TRUE(authors->Data->spRight->locate(QStringLiteral("IdInstance"), 4));
    authors->Data->aProp->trigger();
    settle();
    TfrmInstanceCard *card = authors->Data->EditCard;
    ASSERT_NE(card, nullptr);
    auto *host = qobject_cast<QMdiSubWindow *>(card->HostWindow());
    ASSERT_NE(host, nullptr);
    EXPECT_EQ(title(form->MdiArea->activeSubWindow()), title(host));

    // Closed by its "Отмена", as the user closes it: the authors' list is where the user was.
    QAbstractButton *cancel = button(host, QStringLiteral("Отмена"));
    ASSERT_NE(cancel, nullptr);
    QTest::mouseClick(cancel, Qt::LeftButton);
    settle();
    // Although "Статьи" is maximised behind it, the list the card came from must become active and
    // front.
    EXPECT_EQ(title(form->MdiArea->activeSubWindow()), title(authors));
    EXPECT_EQ(title(front()), title(authors));
    qvtest::saveScreenshot(form, QStringLiteral("demowindows-after-card-closed"));
    authors->close();
    settle();
}
