// Cards opened from the demo's instance lists as a user opens them (the menu entry, the "Статья" tab, a
// double click on the row), edited with keys and saved with the card's own buttons or the close question,
// on the demo information space: the list shows what was saved without "Обновить", a second card of an
// instance open here leaves the first card's lock alone, a save that fails because the connection dropped
// keeps the card and its edits for a save after reconnecting, "Применить" follows the changes, a control
// stored without TabStop is skipped by Tab, and deleting linked instances counts up to 100 %.

#include "browse/browselibrary.h"
#include "browse/tfmmetadata.h"
#include "browse/tfmstatelist.h"
#include "browse/tfmversion.h"
#include "browse/tfrmmetadata.h"
#include "browse/tinstancelistops.h"
#include "cards/card/tfminstancecard.h"
#include "cards/card/tfrminstancecard.h"
#include "cards/card/tfrminstancepreview.h"
#include "cards/framework/cardcontrolgroups.h"
#include "cards/framework/cardslibrary.h"
#include "cards/framework/tzrattributecontrol.h"
#include "cards/framework/tzrbasecontrol.h"
#include "cards/related/tzrderivedgridcontrol.h"
#include "cards/scripting/zrscript.h"
#include "cards/standard/zrctrls.h"
#include "platform/com/comruntime.h"
#include "platform/controls/panel.h"
#include "platform/data/connection/connection.h"
#include "platform/data/datasets/dataset.h"
#include "platform/data/datasets/displayformat.h"
#include "platform/data/datasets/field.h"
#include "platform/grid/dbgrid/dbgrid.h"
#include "platform/grid/dockpanel.h"
#include "platform/grid/treelist/gridcolumn.h"
#include "platform/grid/treelist/gridheader.h"
#include "platform/grid/treelist/treelist.h"
#include "platform/grid/treelist/treelistnode.h"
#include "qel_common/data/tqeladoquery.h"
#include "qel_common/datasetactions/trefreshdataset.h"
#include "qel_common/editors/tqeldbcombosource.h"
#include "qel_common/ui/messageboxes.h"
#include "qel_common/ui/uihelpers.h"
#include "qel_common/ui/yestoallbox.h"
#include "richtext_forms/richtextpanels.h"
#include "shell/datamodule/tdm.h"
#include "shell/main/tapplication.h"
#include "shell/main/tmainactions.h"
#include "shell/main/tmainform.h"

#include "boxanswers.h"
#include "connectionloss.h"
#include "demologin.h"
#include "oversizedinstances.h"
#include "pushbutton.h"
#include "qstringprint.h"
#include "qvtest.h"
#include "typetext.h"
#include "watchdog.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QMimeData>
#include <QPointer>
#include <QPushButton>
#include <QScopeGuard>
#include <QTabBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QTreeView>

#include <gtest/gtest.h>

namespace qvtest {

// The program's own application object, with its guard at the edge of the event loop: a failure that
// leaves a window's event handler is shown as the program shows it.
std::unique_ptr<QApplication> makeApplication(int &argc, char **argv)
{
    return std::make_unique<TApplication>(argc, argv);
}

} // namespace qvtest

namespace {

class CardFromList : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        static QTemporaryDir classes;
        qputenv("QV_CLASS_REGISTRY_FILE", classes.filePath(QStringLiteral("classes.reg")).toLocal8Bit());
        ASSERT_EQ(qv::com::RegisterServerLibrary(QStringLiteral(QV_PELLION2_LIBRARY)), qv::com::S_OK);
        RegisterCardsLibrary();
        RegisterStandardControls();
        RegisterPascalScript();
        RegisterBrowseLibrary();
        RegisterRichTextPanels();
        RegisterCardControlGroups();
        RegisterInstanceCardWindows();
        form = new TMainForm;
        data = new Tdm(*form->MainConn);
        form->resize(1400, 900);
        form->show();
        {
            BoxAnswers boxes({}, mrNo);
            LogInToDemo(*form);
        }
        // The article card as a designer could have laid it out: the date out of the Tab order, and the
        // authors' list allowed to delete the authors themselves.
        admin("update APP_InstanceCards set CardControls = replace(replace(CardControls, "
              "E'AttribAlias = ''Article.PubDate''', E'AttribAlias = ''Article.PubDate''\\n    TabStop = False'), "
              "E'AttribAlias = ''Article.Authors''', E'AttribAlias = ''Article.Authors''\\n    CanDropInstance = True') "
              "where IdBaseType = 3");
        // The list opened at the login has read the card metadata already.
        data->DropCaches();
    }
    static void TearDownTestSuite()
    {
        for (QMdiSubWindow *w : form->MdiArea->subWindowList())
            delete w;
        delete data;
        delete form;
    }
    void SetUp() override { ASSERT_TRUE(form->MainConn->connected()); }
    void TearDown() override { flush(); }

    // A statement of the database's administrator on a connection of its own.
    static QVariant admin(const QString &text, const QVariantList &values = {})
    {
        return qvtest::adminValue(text, values);
    }
    static void flush()
    {
        for (int i = 0; i < 3; ++i) {
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            QApplication::processEvents();
        }
    }

    // The list of the menu entry, on the tab of the type with that name.
    static TfmMetaData *openList(const QString &entry, const QString &tab)
    {
        flush();
        QAction *item = FindMenuEntry(form->menuBar()->actions(), entry);
        if (!item) {
            ADD_FAILURE() << "no menu entry " << entry.toStdString();
            return nullptr;
        }
        item->trigger();
        QApplication::processEvents();
        TfmMetaData *w = nullptr;
        for (QMdiSubWindow *s : form->MdiArea->subWindowList()) {
            if (s->windowTitle() == entry)
                w = qobject_cast<TfmMetaData *>(s);
        }
        if (!w) {
            ADD_FAILURE() << "no list " << entry.toStdString();
            return nullptr;
        }
        w->showMaximized();
        QApplication::processEvents();
        QTabBar *tabs = w->Data->Pages->tabBar();
        for (int i = 0; i < tabs->count(); ++i) {
            if (tabs->tabText(i) == tab)
                QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(i).center());
        }
        QApplication::processEvents();
        EXPECT_EQ(tabs->tabText(w->Data->Pages->currentIndex()), tab);
        return w;
    }
    // The row of the instance on the list's current page.
    static QModelIndex rowOf(TfmMetaData *w, int id)
    {
        qv::grid::DBGrid *grid = w->Data->GetCurrentGrid();
        qv::grid::GridColumn *idColumn = grid ? grid->columnByFieldName(QStringLiteral("IdInstance")) : nullptr;
        if (!idColumn)
            return {};
        for (int r = 0; r < grid->recordCount(); ++r) {
            const QModelIndex node = grid->nodeOfDisplayRow(r);
            if (grid->cellValue(node, idColumn).toInt() == id)
                return node;
        }
        return {};
    }
    // The text the list shows in the column of that field for the instance.
    static QString shown(TfmMetaData *w, int id, const QString &field)
    {
        qv::grid::DBGrid *grid = w->Data->GetCurrentGrid();
        const QModelIndex node = rowOf(w, id);
        qv::grid::GridColumn *column = grid->columnByFieldName(field);
        if (!node.isValid() || !column)
            return QStringLiteral("<no row or column>");
        return grid->cellText(node, column);
    }
    // A click on the instance's row makes it the list's current row.
    static void clickRow(TfmMetaData *w, int id)
    {
        qv::grid::DBGrid *grid = w->Data->GetCurrentGrid();
        const QModelIndex node = rowOf(w, id);
        if (!node.isValid()) {
            ADD_FAILURE() << "no row of " << id;
            return;
        }
        grid->view()->scrollTo(node);
        QTest::mouseClick(grid->view()->viewport(), Qt::LeftButton, {}, grid->view()->visualRect(node).center());
        QApplication::processEvents();
    }
    // A click on the list's tab of that index.
    static void clickTab(TfmMetaData *w, int index)
    {
        QTabBar *tabs = w->Data->Pages->tabBar();
        QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(index).center());
        QApplication::processEvents();
    }
    // A double click on the instance's row: its card opens in an MDI window.
    static TfrmInstanceCard *openCard(TfmMetaData *w, int id)
    {
        qv::grid::DBGrid *grid = w->Data->GetCurrentGrid();
        const QModelIndex node = rowOf(w, id);
        if (!node.isValid()) {
            ADD_FAILURE() << "no row of " << id;
            return nullptr;
        }
        grid->view()->scrollTo(node);
        const QPoint at = grid->view()->visualRect(node).center();
        QTest::mouseClick(grid->view()->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseDClick(grid->view()->viewport(), Qt::LeftButton, {}, at);
        QApplication::processEvents();
        for (QMdiSubWindow *s : form->MdiArea->subWindowList()) {
            if (auto *card = qobject_cast<TfmInstanceCard *>(s); card && card->Card->IdInstance == id)
                return card->Card;
        }
        ADD_FAILURE() << "no card of " << id;
        return nullptr;
    }
    static QWidget *editorOf(TfrmInstanceCard *card, const QString &alias)
    {
        TZRBaseControl *control = card->FindAttribControl(alias, false);
        return control ? control->Control() : nullptr;
    }
    // Puts the keyboard focus into the card's editor of that attribute and types after its text.
    static void typeInto(TfrmInstanceCard *card, const QString &alias, const QString &text)
    {
        QWidget *editor = editorOf(card, alias);
        ASSERT_NE(editor, nullptr) << alias.toStdString();
        form->activateWindow();
        QApplication::setActiveWindow(form);
        editor->setFocus(Qt::MouseFocusReason);
        QTest::keyClick(editor, Qt::Key_End);
        qvtest::typeText(editor, text);
        QApplication::processEvents();
    }
    // A click on the card's button with that text (the button takes the focus, as a click gives it).
    static void clickCardButton(TfrmInstanceCard *card, const QString &text) { qvtest::clickPushButton(card, text); }
    // The stored text of an instance's string attribute.
    static QString storedString(int id, const QString &alias)
    {
        return admin("select AttribValue from MD_DStoreString s join MD_BaseAttribs a on a.IdBaseAttrib = s.IdBaseAttrib "
                     "where s.IdInstance = :i and a.BaseAttribAlias = :a",
                     {id, alias})
            .toString();
    }
    static QString storedTitle(int id) { return storedString(id, QStringLiteral("Article.Title")); }
    static int lockCount(int id)
    {
        return admin("select count(*) from APP_CheckOuts where ItemType = 'I' and DBID = :i", {id}).toInt();
    }
    // Gives the article back the title it had before the test, in its attribute and its instance name.
    static void restoreTitle(int id, const QString &title) { restoreString(id, QStringLiteral("Article.Title"), title); }
    static void restoreString(int id, const QString &alias, const QString &text)
    {
        admin("update MD_DStoreString s set AttribValue = :t from MD_BaseAttribs a where a.IdBaseAttrib = "
              "s.IdBaseAttrib and a.BaseAttribAlias = :a and s.IdInstance = :i returning 1",
              {text, alias, id});
        admin("update MD_Instances set InstanceName = :t where IdInstance = :i returning 1", {text, id});
    }
    // Closes the card, when it is still open, and then the list.
    static void closeCardAndList(TfrmInstanceCard *card, TfmMetaData *list)
    {
        if (card)
            card->HostWindow()->close();
        flush();
        list->close();
        flush();
    }

    static inline TMainForm *form = nullptr;
    static inline Tdm *data = nullptr;
};

} // namespace

// The title changed on the card of an article opened from "Статьи", the card closed with "Да": the list
// row shows the saved title at once, as the database has it.
TEST_F(CardFromList, TheListThatOpenedTheCardShowsTheSavedTitle)
{
    TfmMetaData *articles = openList(QStringLiteral("Статьи"), QStringLiteral("Статья"));
    ASSERT_NE(articles, nullptr);
    const QString before = shown(articles, 8, QStringLiteral("InstanceName"));
    ASSERT_EQ(before, QStringLiteral("Открытие года в биологии"));
    TfrmInstanceCard *card = openCard(articles, 8);
    ASSERT_NE(card, nullptr);
    typeInto(card, QStringLiteral("Article.Title"), QStringLiteral(" (дополнено)"));
    ASSERT_TRUE(card->Modified);

    BoxAnswers boxes({mrYes});
    card->HostWindow()->close();
    flush();
    EXPECT_EQ(boxes.texts, QStringList{QStringLiteral("Были сделаны изменения. Хотите их сохранить?")});
    const QString saved = QStringLiteral("Открытие года в биологии (дополнено)");
    EXPECT_EQ(storedTitle(8), saved);
    EXPECT_EQ(shown(articles, 8, QStringLiteral("InstanceName")), saved);
    qvtest::saveScreenshot(form, QStringLiteral("cardfromlist-list-after-save"));
    articles->close();
}

// The author open on a card from "Авторы", then the same author opened again from the authors' list of an
// article's card: the second card fails ("Карточка объекта уже открыта") and the first card keeps its lock
// in the database until it closes.
TEST_F(CardFromList, ASecondCardOfAnOpenInstanceLeavesTheLockAlone)
{
    const int ivanova = 4;
    TfmMetaData *authors = openList(QStringLiteral("Авторы"), QStringLiteral("Автор"));
    ASSERT_NE(authors, nullptr);
    QPointer<TfrmInstanceCard> first = openCard(authors, ivanova);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(lockCount(ivanova), 1);

    TfmMetaData *articles = openList(QStringLiteral("Статьи"), QStringLiteral("Статья"));
    ASSERT_NE(articles, nullptr);
    QPointer<TfrmInstanceCard> article = openCard(articles, 8);
    ASSERT_NE(article, nullptr);
    auto *links = qobject_cast<TZRDerivedGridControl *>(article->FindAttribControl(QStringLiteral("Article.Authors"), true));
    ASSERT_NE(links, nullptr);
    qv::grid::TreeList *tree = links->Tree();
    ASSERT_EQ(tree->count(), 1);
    ASSERT_EQ(tree->item(0)->data().toInt(), ivanova);
    {
        BoxAnswers boxes;
        const QModelIndex node = tree->view()->model()->index(0, 0);
        const QPoint at = tree->view()->visualRect(node).center();
        QTest::mouseClick(tree->view()->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseDClick(tree->view()->viewport(), Qt::LeftButton, {}, at);
        flush();
        EXPECT_EQ(boxes.texts, QStringList{QStringLiteral("Карточка объекта уже открыта")});
    }
    EXPECT_EQ(lockCount(ivanova), 1) << "the first card's lock was released";
    EXPECT_TRUE(data->IsInstanceOpen(ivanova));
    ASSERT_TRUE(first);
    EXPECT_TRUE(first->CheckedOut);

    // The cards close as usual; the first one gives its lock back.
    article->HostWindow()->close();
    first->HostWindow()->close();
    flush();
    EXPECT_EQ(lockCount(ivanova), 0);
    EXPECT_FALSE(data->IsInstanceOpen(ivanova));
    articles->close();
    authors->close();
}

// "Применить" is enabled only while the card holds a change; the date stored without TabStop is skipped
// by Tab (the title's Tab goes on to the lead).
TEST_F(CardFromList, ApplyFollowsTheChangesAndTabSkipsAControlWithoutTabStop)
{
    TfmMetaData *articles = openList(QStringLiteral("Статьи"), QStringLiteral("Статья"));
    ASSERT_NE(articles, nullptr);
    TfrmInstanceCard *card = openCard(articles, 10);
    ASSERT_NE(card, nullptr);
    EXPECT_FALSE(card->aApply->isEnabled());
    EXPECT_FALSE(card->BitBtn3->isEnabled());

    QWidget *title = editorOf(card, QStringLiteral("Article.Title"));
    QWidget *date = editorOf(card, QStringLiteral("Article.PubDate"));
    QWidget *lead = editorOf(card, QStringLiteral("Article.Lead"));
    ASSERT_TRUE(title && date && lead);
    form->activateWindow();
    QApplication::setActiveWindow(form);
    title->setFocus(Qt::MouseFocusReason);
    QApplication::processEvents();
    ASSERT_TRUE(title->hasFocus() || title->isAncestorOf(QApplication::focusWidget()));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QApplication::processEvents();
    QWidget *next = QApplication::focusWidget();
    EXPECT_FALSE(next == date || date->isAncestorOf(next)) << "Tab went into the date";
    EXPECT_TRUE(next == lead || lead->isAncestorOf(next)) << (next ? next->metaObject()->className() : "none");

    typeInto(card, QStringLiteral("Article.Title"), QStringLiteral("!"));
    EXPECT_TRUE(card->aApply->isEnabled());
    EXPECT_TRUE(card->BitBtn3->isEnabled());
    QTest::mouseClick(card->BitBtn3, Qt::LeftButton);
    flush();
    EXPECT_FALSE(card->Modified);
    EXPECT_FALSE(card->aApply->isEnabled());
    EXPECT_EQ(storedTitle(10), QStringLiteral("Черновик: обзор телескопов!"));
    card->HostWindow()->close();
    articles->close();
}

// The connection of the program ends on the server while an article's title is edited, either before
// "Применить" or under the statement that writes the instance's values (the instance controller's own call
// fails); "Применить" fails, the card stays open with the edit, the box names the lost connection, the
// program offers to reconnect ("Да", the login), and the next "Применить" saves the title.
TEST_F(CardFromList, ASaveAfterTheConnectionDroppedKeepsTheCardAndItsEdits)
{
    TfmMetaData *articles = openList(QStringLiteral("Статьи"), QStringLiteral("Статья"));
    ASSERT_NE(articles, nullptr);
    QPointer<TfrmInstanceCard> card = openCard(articles, 9);
    ASSERT_NE(card, nullptr);
    auto *title = qobject_cast<TZRAttributeControl *>(card->FindAttribControl(QStringLiteral("Article.Title"), false));
    ASSERT_NE(title, nullptr);
    const struct {
        const char *name;
        const char *statement; // the connection ends as this statement starts; nullptr: before the click
    } cases[] = {{"before the save", nullptr}, {"under the save of the values", "sp_MD_SaveInstanceXML"}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QString stored = storedTitle(9);
        typeInto(card, QStringLiteral("Article.Title"), QStringLiteral(" (вечер)"));
        const QString edited = stored + QStringLiteral(" (вечер)");
        ASSERT_EQ(title->GetValue().toString(), edited);

        const int pid = DemoValue(*form->MainConn, QStringLiteral("select pg_backend_pid()")).toInt();
        ASSERT_GT(pid, 0);
        int fired = 0;
        const auto previous = form->MainConn->OnWillExecute;
        if (c.statement) {
            form->MainConn->OnWillExecute = [&](qv::data::Connection *connection,
                                                qv::data::Connection::ExecuteInfo &info) {
                if (previous)
                    previous(connection, info);
                if (fired == 0 && info.statement.contains(QLatin1String(c.statement), Qt::CaseInsensitive)) {
                    ++fired;
                    EXPECT_TRUE(qvtest::endConnection(pid));
                }
            };
        } else {
            EXPECT_TRUE(qvtest::endConnection(pid));
        }

        // "Подключиться снова?" is answered Да and the login form takes the password.
        BoxAnswers boxes({mrYes}, mrNo);
        qvtest::logInAgainWhenAsked();
        QTest::mouseClick(card->BitBtn3, Qt::LeftButton);
        for (int i = 0; i < 20 && !form->MainConn->connected(); ++i)
            QTest::qWait(100);
        flush();
        form->MainConn->OnWillExecute = previous;
        ASSERT_TRUE(form->MainConn->connected()) << boxes.texts.join(u'|').toStdString();
        if (c.statement) {
            EXPECT_EQ(fired, 1) << "the save ran no " << c.statement;
        }
        EXPECT_TRUE(
            boxes.texts.contains(QStringLiteral("Соединение с сервером базы данных потеряно. Подключиться снова?")))
            << boxes.texts.join(u'|').toStdString();
        EXPECT_FALSE(boxes.texts.contains(QStringLiteral("Были сделаны изменения. Хотите их сохранить?")))
            << boxes.texts.join(u'|').toStdString();
        // The failed save is told as the lost connection it was, not as an unknown error.
        EXPECT_TRUE(boxes.texts.contains(QStringLiteral("Соединение с сервером базы данных потеряно")))
            << boxes.texts.join(u'|').toStdString();
        for (const QString &text : std::as_const(boxes.texts))
            EXPECT_FALSE(text.contains(QStringLiteral("Неопознанная ошибка"))) << text.toStdString();
        ASSERT_TRUE(card) << "the card closed: " << boxes.texts.join(u'|').toStdString();
        EXPECT_TRUE(card->HostWindow()->isVisible());
        EXPECT_TRUE(card->Modified);
        EXPECT_EQ(title->GetValue().toString(), edited);
        EXPECT_EQ(storedTitle(9), stored);
        qvtest::saveScreenshot(form, QStringLiteral("cardfromlist-after-reconnect"));

        QTest::mouseClick(card->BitBtn3, Qt::LeftButton);
        flush();
        EXPECT_FALSE(card->Modified);
        EXPECT_EQ(storedTitle(9), edited);
    }
    card->HostWindow()->close();
    flush();
    EXPECT_FALSE(card) << "the saved card closes";
    EXPECT_EQ(lockCount(9), 0);
    for (QMdiSubWindow *w : form->MdiArea->subWindowList())
        w->close();
}

// Both authors of an article selected in its authors' list and removed, the question to delete them from
// the database answered Да: the question of each author shows the progress of the deletion, 100 % at the
// last one (the answers are Нет, so the authors stay).
TEST_F(CardFromList, DeletingLinkedInstancesCountsUpTo100Percent)
{
    TfmMetaData *articles = openList(QStringLiteral("Статьи"), QStringLiteral("Статья"));
    ASSERT_NE(articles, nullptr);
    TfrmInstanceCard *card = openCard(articles, 7);
    ASSERT_NE(card, nullptr);
    auto *links = qobject_cast<TZRDerivedGridControl *>(card->FindAttribControl(QStringLiteral("Article.Authors"), true));
    ASSERT_NE(links, nullptr);
    ASSERT_EQ(links->GetCount(), 2);
    QTreeView *view = links->Tree()->view();
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(view->model()->index(0, 0)).center());
    QTest::keyClick(view, Qt::Key_A, Qt::ControlModifier);
    QApplication::processEvents();

    QStringList questions;
    QList<QImage> cursors;
    const ChoiceHandler previous = SetChoiceHandler([&](const QString &text, const QString &, TChoiceButtons) {
        questions << text;
        if (text.startsWith(QStringLiteral("Удалить связь")))
            return int(mrYesToAll);
        const QCursor *cursor = QApplication::overrideCursor();
        cursors << (cursor ? cursor->pixmap().toImage() : QImage());
        return int(mrNo);
    });
    BoxAnswers boxes({mrYes});
    QTest::mouseClick(links->Panel()->btnDelete, Qt::LeftButton);
    flush();
    SetChoiceHandler(previous);
    EXPECT_EQ(boxes.texts, QStringList{QStringLiteral("Удалить объекты из базы данных? Для этого нужно сохранить сделанные изменения.")})
        << questions.join(u'|').toStdString() << " count " << links->GetCount() << " can " << links->CanDropInstance()
        << " enabled " << links->Panel()->btnDelete->isEnabled() << " visible " << links->Panel()->btnDelete->isVisible();
    ASSERT_EQ(cursors.size(), 2) << questions.join(u'|').toStdString();
    EXPECT_EQ(cursors.at(0), CreatePercentCursor(0, 100, 0).pixmap().toImage());
    EXPECT_EQ(cursors.at(1), CreatePercentCursor(0, 100, 100).pixmap().toImage()) << "the last one is not 100 %";
    EXPECT_EQ(admin("select count(*) from MD_Instances where IdInstance in (4, 5)").toInt(), 2);
    card->HostWindow()->close();
    articles->close();
}

// An article held by another login, opened for viewing only ("Нет" to unlocking it): its controls are
// read-only and Tab passes over them, the lists made of several widgets too. (The rich-text editor of
// the body makes its editing widget later and is left out here.)
TEST_F(CardFromList, TabPassesOverTheControlsOfAViewOnlyCard)
{
    admin("insert into APP_CheckOuts (ItemType, DBID, UserName) values ('I', 10, 'qv_editor_elsewhere')");
    TfmMetaData *articles = openList(QStringLiteral("Статьи"), QStringLiteral("Статья"));
    ASSERT_NE(articles, nullptr);
    TfrmInstanceCard *card = nullptr;
    {
        BoxAnswers boxes({mrNo});
        card = openCard(articles, 10);
        ASSERT_NE(card, nullptr);
        ASSERT_EQ(boxes.texts.size(), 1);
        EXPECT_TRUE(boxes.texts.first().contains(QStringLiteral("Хотите разблокировать этот объект")));
    }
    ASSERT_TRUE(card->ViewOnly);
    QWidget *title = editorOf(card, QStringLiteral("Article.Title"));
    ASSERT_NE(title, nullptr);
    form->activateWindow();
    QApplication::setActiveWindow(form);
    title->setFocus(Qt::MouseFocusReason);
    QApplication::processEvents();
    QWidget *layout = card->pRoot->widget();
    QWidget *body = editorOf(card, QStringLiteral("Article.Body"));
    ASSERT_NE(body, nullptr);
    for (int i = 0; i < 8; ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QApplication::processEvents();
        QWidget *next = QApplication::focusWidget();
        ASSERT_NE(next, nullptr);
        if (!layout->isAncestorOf(next) || body->isAncestorOf(next))
            break;
        ADD_FAILURE() << "Tab " << i + 1 << " went into " << next->metaObject()->className() << " in "
                      << next->parentWidget()->metaObject()->className();
        break;
    }
    card->HostWindow()->close();
    articles->close();
    admin("delete from APP_CheckOuts where ItemType = 'I' and DBID = 10");
}

// The card of an article opened from "Статьи" by a double click: back on the list, the row of that article
// can neither be opened again nor copied to the clipboard.
TEST_F(CardFromList, AnArticleOpenOnACardCannotBeCopiedFromTheList)
{
    TfmMetaData *articles = openList(QStringLiteral("Статьи"), QStringLiteral("Статья"));
    ASSERT_NE(articles, nullptr);
    TfrmMetaData *f = articles->Data;
    qv::grid::DBGrid *grid = f->GetCurrentGrid();
    ASSERT_NE(grid, nullptr);
    const QModelIndex row = rowOf(articles, 9);
    ASSERT_TRUE(row.isValid());
    QTest::mouseClick(grid->view()->viewport(), Qt::LeftButton, {}, grid->view()->visualRect(row).center());
    QApplication::processEvents();
    EXPECT_TRUE(f->aCopy->isEnabled());
    TfrmInstanceCard *card = openCard(articles, 9);
    ASSERT_NE(card, nullptr);
    articles->setFocus();
    QTest::mouseClick(grid->view()->viewport(), Qt::LeftButton, {}, grid->view()->visualRect(rowOf(articles, 9)).center());
    QApplication::processEvents();
    ASSERT_EQ(f->GetCurrentInstanceId(), 9);
    EXPECT_FALSE(f->aProp->isEnabled());
    EXPECT_FALSE(f->aCopy->isEnabled());
    card->Modified = false;
    card->HostWindow()->close();
    flush();
    articles->close();
}

// The author "Сидоренко Ольга" copied in "Авторы" with Ctrl+C and pasted with Ctrl+V onto article 8 in
// "Статьи", while this login holds the article in another client (its lock taken on a connection of its
// own): the new author joins the article's authors, and the other client's lock stays, since the paste
// gives back only a lock that it took itself.
TEST_F(CardFromList, APasteOntoAnArticleHeldInAnotherClientLeavesThatClientsLock)
{
    const int sidorenko = 6;
    const int article = 8;
    auto authorsOf = [article] {
        return admin("select string_agg(IdDerivedInstance::text, ',' order by IdDerivedInstance) from MD_DerivedAttrInstances "
                     "where IdInstance = :i and IdDerivedAttrib = 3",
                     {article})
            .toString();
    };
    ASSERT_EQ(DemoValue(*form->MainConn, QStringLiteral("select session_user")).toString(),
              admin("select session_user").toString())
        << "the other client logs in as this one";
    TfmMetaData *authors = openList(QStringLiteral("Авторы"), QStringLiteral("Автор"));
    ASSERT_NE(authors, nullptr);
    clickRow(authors, sidorenko);
    ASSERT_EQ(authors->Data->GetCurrentInstanceId(), sidorenko);
    QTest::keyClick(authors->Data->GetCurrentGrid()->view(), Qt::Key_C, Qt::ControlModifier);
    QApplication::processEvents();
    ASSERT_TRUE(QApplication::clipboard()->mimeData()->hasFormat(Tdm::InstanceClipboardFormat()));

    TfmMetaData *articles = openList(QStringLiteral("Статьи"), QStringLiteral("Статья"));
    ASSERT_NE(articles, nullptr);
    clickRow(articles, article);
    ASSERT_EQ(articles->Data->GetCurrentInstanceId(), article);
    const QString before = authorsOf();
    const int newest = admin("select max(IdInstance) from MD_Instances").toInt();
    admin("insert into APP_CheckOuts (ItemType, DBID, UserName, CheckedOut) values ('I', :i, session_user, now())", {article});
    ASSERT_EQ(lockCount(article), 1);
    {
        BoxAnswers boxes;
        QTest::keyClick(articles->Data->GetCurrentGrid()->view(), Qt::Key_V, Qt::ControlModifier);
        flush();
        EXPECT_TRUE(boxes.texts.isEmpty()) << boxes.texts.join(u'\n').toStdString();
    }
    const int pasted = admin("select max(IdInstance) from MD_Instances where IdBaseType = 2").toInt();
    EXPECT_GT(pasted, newest) << "no author was pasted";
    EXPECT_EQ(authorsOf(), before + QStringLiteral(",%1").arg(pasted));
    EXPECT_EQ(lockCount(article), 1) << "the other client's lock was given back by the paste";
    qvtest::saveScreenshot(form, QStringLiteral("cardfromlist-paste-onto-held-article"));
    admin("delete from APP_CheckOuts where ItemType = 'I' and DBID = :i", {article});
    articles->close();
    authors->close();
}

// Documents that another program put on the clipboard declare binary sizes that no save can hold: ten
// whose plain sum goes negative and nineteen whose plain sum comes to 64 (for binary attributes the article
// type is given for the test), and sizes for aliases the type has no attribute of. Ctrl+V in "Статьи"
// refuses each with an error box that says why; nothing is stored, and a plain document pasted afterwards
// makes its article with its attachment.
TEST_F(CardFromList, APastedDocumentWhoseBinarySizesNoSaveCanHoldIsRefused)
{
    const QStringList extra = qvtest::numberedAliases(QStringLiteral("Article.Probe"), 19);
    for (int i = 0; i < extra.size(); ++i)
        admin("insert into MD_BaseAttribs (IdBaseType, IdBaseAttribType, DataKind, BaseAttribName, BaseAttribAlias, Ordinal) "
              "values (3, 4, 3, :n, :a, :o)",
              {extra.at(i), extra.at(i), 100 + i});
    const auto removeExtra = qScopeGuard([] {
        admin("delete from MD_BaseAttribs where BaseAttribAlias like 'Article.Probe%'");
        data->DropCaches();
    });
    data->DropCaches();
    const QByteArray twoMegabytes(2 * 1024 * 1024, 'A');
    const QString tooLarge = QStringLiteral("Значение атрибута \"Article.Probe00\" слишком велико: %1 байт, допускается не более 1048576000");
    struct Case {
        const char *name;
        QByteArray document;
        QString error;
    };
    const std::vector<Case> cases = {
        {"a sum that goes negative",
         qvtest::declaredSizesDocument(QStringLiteral("Article"), extra.mid(0, 10), qvtest::sizesSummingNegative(), twoMegabytes),
         tooLarge.arg(QStringLiteral("999999999999999999"))},
        {"a sum that comes to 64",
         qvtest::declaredSizesDocument(QStringLiteral("Article"), extra, qvtest::sizesSummingTo64(), twoMegabytes),
         tooLarge.arg(QStringLiteral("970881267037344825"))},
        {"aliases of no attribute",
         qvtest::declaredSizesDocument(QStringLiteral("Article"), qvtest::numberedAliases(QStringLiteral("Probe.B"), 10),
                                       qvtest::sizesSummingNegative(), twoMegabytes),
         QStringLiteral("Двоичный атрибут \"Probe.B00\" не принадлежит базовому типу \"Статья\"")},
    };
    TfmMetaData *articles = openList(QStringLiteral("Статьи"), QStringLiteral("Статья"));
    ASSERT_NE(articles, nullptr);
    clickRow(articles, 8);
    ASSERT_EQ(articles->Data->GetCurrentInstanceId(), 8);
    const QString count = QStringLiteral("select count(*) from MD_Instances");
    const int before = admin(count).toInt();
    const auto paste = [&](const QByteArray &document) {
        auto *mime = new QMimeData;
        mime->setData(Tdm::InstanceClipboardFormat(), document);
        QApplication::clipboard()->setMimeData(mime);
        QTest::keyClick(articles->Data->GetCurrentGrid()->view(), Qt::Key_V, Qt::ControlModifier);
        flush();
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        BoxAnswers boxes;
        paste(c.document);
        ASSERT_EQ(boxes.texts.size(), 1) << boxes.texts.join(u'\n').toStdString();
        EXPECT_EQ(boxes.kinds.at(0), MessageBoxKind::Error);
        EXPECT_TRUE(boxes.texts.at(0).contains(c.error)) << boxes.texts.at(0).toStdString();
        EXPECT_EQ(admin(count).toInt(), before);
    }
    // The box as the user sees it.
    QString shown;
    qvtest::whenModalShown([&shown](QWidget *box) {
        shown = qobject_cast<QMessageBox *>(box) ? qobject_cast<QMessageBox *>(box)->text() : QString();
        qvtest::saveScreenshot(box, QStringLiteral("cardfromlist-oversized-paste-refused"));
        qvtest::clickButton(box, QStringLiteral("OK"));
    });
    paste(cases.at(1).document);
    EXPECT_TRUE(shown.contains(cases.at(1).error)) << shown.toStdString();
    EXPECT_EQ(admin(count).toInt(), before);

    // The program goes on: a plain document pastes.
    BoxAnswers boxes;
    paste(qvtest::declaredSizesDocument(QStringLiteral("Article"), {QStringLiteral("Article.Attachment")},
                                        {QStringLiteral("3")}, "AAA"));
    EXPECT_TRUE(boxes.texts.isEmpty()) << boxes.texts.join(u'\n').toStdString();
    ASSERT_EQ(admin(count).toInt(), before + 1);
    EXPECT_EQ(admin("select AttribValue from MD_DStoreBlob where IdBaseAttrib = 14 and IdInstance = "
                    "(select max(IdInstance) from MD_Instances)")
                  .toByteArray(),
              QByteArray("AAA"));
    articles->close();
}

// An article's card opened from "Статьи" holds an edit of its title; a click on another tab of the list,
// whose current row is another instance, makes the card ask "Были сделаны изменения. Хотите их сохранить?".
// Answered "Отмена", or "Да" with a save the server refuses: the program goes on, the question comes once,
// a refused save is told, and the card keeps its article and the edit, unsaved.
TEST_F(CardFromList, ATabChangeTheOpenCardRefusesKeepsTheCardAndItsEdit)
{
    struct Case {
        const char *name;
        int answer;
        bool saveRefused;
    };
    for (const Case &c : {Case{"Отмена", mrCancel, false}, Case{"Да, сохранение отклонено", mrYes, true}}) {
        SCOPED_TRACE(c.name);
        TfmMetaData *articles = openList(QStringLiteral("Статьи"), QStringLiteral("Статья"));
        ASSERT_NE(articles, nullptr);
        TfrmMetaData *f = articles->Data;
        const int articleTab = f->Pages->currentIndex();
        int otherTab = -1;
        for (int i = 0; i < f->Pages->count() && otherTab < 0; ++i)
            if (i != articleTab)
                otherTab = i;
        ASSERT_GE(otherTab, 0) << "the list shows one tab only";
        // The other tab once shown: its current row is known.
        clickTab(articles, otherTab);
        const int otherRow = f->GetCurrentInstanceId();
        clickTab(articles, articleTab);
        ASSERT_EQ(f->Pages->currentIndex(), articleTab);
        int article = 0;
        for (const int id : {8, 9, 10, 7})
            if (article == 0 && id != otherRow && rowOf(articles, id).isValid())
                article = id;
        ASSERT_GT(article, 0) << "no article besides the other tab's row " << otherRow;
        const QString stored = storedTitle(article);
        QPointer<TfrmInstanceCard> card = openCard(articles, article);
        ASSERT_NE(card, nullptr);
        ASSERT_EQ(f->EditCard.data(), card.data()) << "the card is not the list's open card";
        typeInto(card, QStringLiteral("Article.Title"), QStringLiteral(" X"));
        ASSERT_TRUE(card->Modified);
        auto *title =
            qobject_cast<TZRAttributeControl *>(card->FindAttribControl(QStringLiteral("Article.Title"), false));
        ASSERT_NE(title, nullptr);
        ASSERT_EQ(title->GetValue().toString(), stored + QStringLiteral(" X"));
        if (c.saveRefused) {
            admin("create function qv_test_refuse_save() returns trigger language plpgsql as "
                  "$$ begin raise exception 'Сохранение отклонено сервером'; end $$");
            admin("create trigger qv_test_refuse_save before insert or update on MD_DStoreString "
                  "for each row execute function qv_test_refuse_save()");
        }

        BoxAnswers boxes({c.answer}, mrCancel);
        clickTab(articles, otherTab);
        flush();
        if (c.saveRefused) {
            admin("drop trigger qv_test_refuse_save on MD_DStoreString");
            admin("drop function qv_test_refuse_save()");
        }
        QStringList expected{QStringLiteral("Были сделаны изменения. Хотите их сохранить?")};
        if (c.saveRefused) {
            ASSERT_EQ(boxes.texts.size(), 2) << boxes.texts.join(u'|').toStdString();
            EXPECT_EQ(boxes.kinds.at(1), MessageBoxKind::Error);
            EXPECT_TRUE(boxes.texts.at(1).contains(QStringLiteral("Сохранение отклонено сервером")))
                << boxes.texts.at(1).toStdString();
            expected << boxes.texts.at(1);
        }
        EXPECT_EQ(boxes.texts, expected);
        ASSERT_TRUE(card) << "the card closed";
        EXPECT_TRUE(card->HostWindow()->isVisible());
        EXPECT_EQ(card->IdInstance, article);
        EXPECT_TRUE(card->Modified);
        EXPECT_EQ(title->GetValue().toString(), stored + QStringLiteral(" X"));
        EXPECT_EQ(storedTitle(article), stored);
        qvtest::saveScreenshot(form, QStringLiteral("cardfromlist-tab-change-refused"));

        card->Modified = false;
        card->HostWindow()->close();
        flush();
        articles->close();
    }
}

// "Статьи" in a window of its own size, the tab "Статья" standing on article 7. Article 10's card opened
// from "Все экземпляры" with an edit of its title; then either the tab "Статья" or the row of article 7
// clicked, and the card's question answered "Отмена": the list stays on the tab and the row of the card,
// which is the one row marked. "Применить" saves article 10, and the card still shows 10 ("Код: 10" and
// its title) and holds its lock alone; 7 is not checked out. Closed with "OK", the card leaves no lock.
TEST_F(CardFromList, CancelOnTheListsQuestionLeavesTheCardItsInstanceAndItsLock)
{
    const int edited = 10;
    const int other = 7;
    for (const bool byTab : {true, false}) {
        SCOPED_TRACE(byTab ? "the other tab" : "another row");
        TfmMetaData *articles = openList(QStringLiteral("Статьи"), QStringLiteral("Статья"));
        ASSERT_NE(articles, nullptr);
        articles->showNormal();
        articles->setGeometry(0, 0, 900, 500);
        QApplication::processEvents();
        TfrmMetaData *f = articles->Data;
        const int articleTab = f->Pages->currentIndex();
        const int commonTab = f->Pages->indexOf(f->dxTabSheet1);
        ASSERT_GE(commonTab, 0);
        ASSERT_NE(commonTab, articleTab);
        clickRow(articles, other);
        ASSERT_EQ(f->GetCurrentInstanceId(), other);
        clickTab(articles, commonTab);
        ASSERT_EQ(f->Pages->currentIndex(), commonTab);

        const QString stored = storedTitle(edited);
        QPointer<TfrmInstanceCard> card = openCard(articles, edited);
        ASSERT_NE(card, nullptr);
        ASSERT_EQ(lockCount(edited), 1);
        typeInto(card, QStringLiteral("Article.Title"), QStringLiteral(" W"));
        ASSERT_TRUE(card->Modified);

        BoxAnswers boxes({mrCancel}, mrCancel);
        if (byTab)
            clickTab(articles, articleTab);
        else
            clickRow(articles, other);
        flush();
        EXPECT_EQ(boxes.texts, QStringList{QStringLiteral("Были сделаны изменения. Хотите их сохранить?")});
        ASSERT_TRUE(card) << "the card closed";
        EXPECT_EQ(f->Pages->currentIndex(), commonTab) << "the list left the card's tab";
        EXPECT_EQ(f->GetCurrentInstanceId(), edited);
        qv::grid::DBGrid *grid = f->GetCurrentGrid();
        ASSERT_NE(grid, nullptr);
        QList<int> marked;
        for (const QModelIndex &row : grid->view()->selectionModel()->selectedRows())
            marked << grid->cellValue(row, grid->columnByFieldName(QStringLiteral("IdInstance"))).toInt();
        EXPECT_EQ(marked, QList<int>{edited}) << "the rows marked after Отмена";
        EXPECT_EQ(card->IdInstance, edited);
        EXPECT_TRUE(card->Modified);
        qvtest::saveScreenshot(form, QStringLiteral("cardfromlist-cancel-list-question"));

        boxes.texts.clear();
        clickCardButton(card, QStringLiteral("Применить"));
        flush();
        EXPECT_TRUE(boxes.texts.isEmpty()) << boxes.texts.join(u'|').toStdString();
        EXPECT_EQ(storedTitle(edited), stored + QStringLiteral(" W"));
        ASSERT_TRUE(card) << "the card closed";
        EXPECT_EQ(card->IdInstance, edited);
        EXPECT_EQ(card->iID->text(), QStringLiteral("Код: %1").arg(edited));
        EXPECT_EQ(card->HostWindow()->windowTitle(), QStringLiteral("Статья - ") + stored + QStringLiteral(" W"));
        EXPECT_FALSE(card->Modified);
        EXPECT_EQ(lockCount(edited), 1);
        EXPECT_EQ(lockCount(other), 0) << "the other article is checked out";
        qvtest::saveScreenshot(form, QStringLiteral("cardfromlist-cancel-then-apply"));

        // One more edit saved with OK: no other save stands in its way, and no lock stays.
        typeInto(card, QStringLiteral("Article.Title"), QStringLiteral("X"));
        clickCardButton(card, QStringLiteral("OK"));
        flush();
        EXPECT_TRUE(boxes.texts.isEmpty()) << boxes.texts.join(u'|').toStdString();
        EXPECT_TRUE(card.isNull()) << "the card stays open";
        EXPECT_EQ(storedTitle(edited), stored + QStringLiteral(" WX"));
        EXPECT_EQ(lockCount(edited), 0);
        EXPECT_EQ(lockCount(other), 0);

        restoreTitle(edited, stored);
        closeCardAndList(card, articles);
    }
}

// As above, the card's question on the tab "Статья" answered "Да": article 10 is saved and given back, and
// the card shows article 7 (its "Код", title and values) and holds 7's lock alone.
TEST_F(CardFromList, YesOnTheListsQuestionSavesAndMovesTheCardWithItsLock)
{
    const int edited = 10;
    const int other = 7;
    TfmMetaData *articles = openList(QStringLiteral("Статьи"), QStringLiteral("Статья"));
    ASSERT_NE(articles, nullptr);
    TfrmMetaData *f = articles->Data;
    const int articleTab = f->Pages->currentIndex();
    const int commonTab = f->Pages->indexOf(f->dxTabSheet1);
    clickRow(articles, other);
    clickTab(articles, commonTab);
    const QString stored = storedTitle(edited);
    QPointer<TfrmInstanceCard> card = openCard(articles, edited);
    ASSERT_NE(card, nullptr);
    typeInto(card, QStringLiteral("Article.Title"), QStringLiteral(" Y"));

    BoxAnswers boxes({mrYes}, mrCancel);
    clickTab(articles, articleTab);
    flush();
    EXPECT_EQ(boxes.texts, QStringList{QStringLiteral("Были сделаны изменения. Хотите их сохранить?")});
    EXPECT_EQ(storedTitle(edited), stored + QStringLiteral(" Y"));
    EXPECT_EQ(f->Pages->currentIndex(), articleTab);
    ASSERT_TRUE(card) << "the card closed";
    EXPECT_EQ(card->IdInstance, other);
    EXPECT_EQ(card->iID->text(), QStringLiteral("Код: %1").arg(other));
    EXPECT_EQ(card->HostWindow()->windowTitle(), QStringLiteral("Статья - ") + storedTitle(other));
    auto *title = qobject_cast<TZRAttributeControl *>(card->FindAttribControl(QStringLiteral("Article.Title"), false));
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(title->GetValue().toString(), storedTitle(other));
    EXPECT_FALSE(card->Modified);
    EXPECT_EQ(lockCount(edited), 0);
    EXPECT_EQ(lockCount(other), 1);

    clickCardButton(card, QStringLiteral("Отмена"));
    flush();
    EXPECT_TRUE(card.isNull()) << "the card stays open";
    EXPECT_EQ(lockCount(edited), 0);
    EXPECT_EQ(lockCount(other), 0);
    restoreTitle(edited, stored);
    closeCardAndList(card, articles);
}

// An article's status changed with the status button of "Статьи" while the list cannot be read again
// (right after the change the program's session loses its search path on the server): the program goes
// on, the list's error is shown, and the new status is stored.
TEST_F(CardFromList, AStatusChangeWhoseListFailsToReloadShowsTheErrorAndGoesOn)
{
    TfmMetaData *articles = openList(QStringLiteral("Статьи"), QStringLiteral("Статья"));
    ASSERT_NE(articles, nullptr);
    TfrmMetaData *f = articles->Data;
    // The first article, on the first tab that shows statuses, whose status may change.
    int article = 0;
    QAction *change = nullptr;
    for (int tab = 0; tab < f->Pages->count() && !change; ++tab) {
        clickTab(articles, tab);
        for (const int id : {10, 9, 8, 7}) {
            if (change || !rowOf(articles, id).isValid())
                continue;
            clickRow(articles, id);
            ASSERT_EQ(f->GetCurrentInstanceId(), id);
            const int status = admin("select GeneratorStatus from MD_Instances where IdInstance = :i", {id}).toInt();
            for (QAction *a : f->Ops->StatusActions)
                if (!change && a->isEnabled() && a->data().toInt() != status) {
                    change = a;
                    article = id;
                }
        }
    }
    ASSERT_NE(change, nullptr) << "no article whose status may change";
    QWidget *button = f->ToolBar1->widgetForAction(change);
    const QString searchPath =
        DemoValue(*form->MainConn, QStringLiteral("select current_setting('search_path')")).toString();
    admin("create function qv_test_lose_path() returns trigger language plpgsql as "
          "$$ begin perform set_config('search_path', 'pg_catalog', false); return null; end $$");
    admin("create trigger qv_test_lose_path after update of GeneratorStatus on MD_Instances "
          "for each row execute function qv_test_lose_path()");

    BoxAnswers boxes({}, mrNo);
    if (button && button->isVisible())
        QTest::mouseClick(button, Qt::LeftButton);
    else
        change->trigger();
    flush();
    admin("drop trigger qv_test_lose_path on MD_Instances");
    admin("drop function qv_test_lose_path()");
    DemoValue(*form->MainConn, QStringLiteral("select set_config('search_path', :p, false)"), {searchPath});

    EXPECT_EQ(admin("select GeneratorStatus from MD_Instances where IdInstance = :i", {article}).toInt(),
              change->data().toInt());
    ASSERT_EQ(boxes.kinds.count(MessageBoxKind::Error), 1) << boxes.texts.join(u'|').toStdString();
    EXPECT_FALSE(boxes.texts.at(boxes.kinds.indexOf(MessageBoxKind::Error)).isEmpty());
    EXPECT_TRUE(form->MainConn->connected());
    qvtest::saveScreenshot(form, QStringLiteral("cardfromlist-status-change-list-failed"));
    articles->close();
}
// The authors' picker of an article's card ("Добавить" of its authors' list) is a modal window: a double
// click on an author opens the author's card there, ">" steps to the next author's card, whose name is
// edited and saved with "OK". The picker's list shows the saved name at once.
TEST_F(CardFromList, ACardReachedByStepsFromAModalListRefreshesThatList)
{
    BoxAnswers boxes({}, mrNo);
    TfmMetaData *articles = openList(QStringLiteral("Статьи"), QStringLiteral("Статья"));
    ASSERT_NE(articles, nullptr);
    QPointer<TfrmInstanceCard> article = openCard(articles, 8);
    ASSERT_NE(article, nullptr);
    auto *links =
        qobject_cast<TZRDerivedGridControl *>(article->FindAttribControl(QStringLiteral("Article.Authors"), true));
    ASSERT_NE(links, nullptr);

    auto cardIn = [](QWidget *modal) { return modal->findChild<TfrmInstanceCard *>(); };
    auto gridRowOf = [](qv::grid::DBGrid *grid, int id) {
        qv::grid::GridColumn *idColumn = grid->columnByFieldName(QStringLiteral("IdInstance"));
        for (int r = 0; idColumn && r < grid->recordCount(); ++r) {
            const QModelIndex node = grid->nodeOfDisplayRow(r);
            if (grid->cellValue(node, idColumn).toInt() == id)
                return node;
        }
        return QModelIndex();
    };
    bool pickerShown = false;
    int stepped = 0;
    QString savedName, shownAfter;
    qvtest::whenModalShown([&](QWidget *picker) {
        auto *frame = picker->findChild<TfrmMetaData *>();
        ASSERT_NE(frame, nullptr) << picker->metaObject()->className();
        pickerShown = true;
        qv::grid::DBGrid *grid = frame->GetCurrentGrid();
        ASSERT_NE(grid, nullptr);
        const QModelIndex first = gridRowOf(grid, 4);
        ASSERT_TRUE(first.isValid()) << "the author Иванова in the picker";
        // The first card steps on with ">"; the card it steps to is edited and saved. The next card is
        // awaited once the first one has gone, so that the picker (modal again in between) is passed over.
        qvtest::whenModalShown([&](QWidget *modal) {
            TfrmInstanceCard *card = cardIn(modal);
            ASSERT_NE(card, nullptr) << modal->metaObject()->className();
            EXPECT_EQ(card->IdInstance, 4);
            QTest::mouseClick(card->BitBtn5, Qt::LeftButton);
            qvtest::whenModalShown([&](QWidget *next) {
                TfrmInstanceCard *card = cardIn(next);
                ASSERT_NE(card, nullptr) << next->metaObject()->className();
                stepped = card->IdInstance;
                QWidget *editor = editorOf(card, QStringLiteral("Author.FullName"));
                ASSERT_NE(editor, nullptr);
                editor->setFocus(Qt::MouseFocusReason);
                QTest::keyClick(editor, Qt::Key_End);
                qvtest::typeText(editor, QStringLiteral(" (ред.)"));
                QApplication::processEvents();
                qvtest::saveScreenshot(next, QStringLiteral("cardfromlist-modal-stepped-card"));
                QTest::mouseClick(card->BitBtn1, Qt::LeftButton);
            });
        });
        grid->view()->scrollTo(first);
        const QPoint at = grid->view()->visualRect(first).center();
        QTest::mouseClick(grid->view()->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseDClick(grid->view()->viewport(), Qt::LeftButton, {}, at);
        QApplication::processEvents();
        savedName = admin("select InstanceName from MD_Instances where IdInstance = :i", {stepped}).toString();
        const QModelIndex row = gridRowOf(grid, stepped);
        qv::grid::GridColumn *name = grid->columnByFieldName(QStringLiteral("InstanceName"));
        shownAfter = row.isValid() && name ? grid->cellText(row, name) : QStringLiteral("<no row or column>");
        qvtest::saveScreenshot(picker, QStringLiteral("cardfromlist-modal-list-after-save"));
        qvtest::clickButton(picker, QStringLiteral("Отмена"));
    });
    QTest::mouseClick(links->Panel()->btnAdd, Qt::LeftButton);
    flush();
    ASSERT_TRUE(pickerShown);
    ASSERT_GT(stepped, 0) << "no card was stepped to";
    EXPECT_NE(stepped, 4);
    EXPECT_TRUE(savedName.endsWith(QStringLiteral(" (ред.)"))) << savedName.toStdString();
    EXPECT_EQ(shownAfter, savedName) << "the picker's list shows the saved name";

    admin(
        "update MD_Instances set InstanceName = replace(InstanceName, ' (ред.)', '') where IdInstance = :i returning 1",
        {stepped});
    admin("update MD_DStoreString set AttribValue = replace(AttribValue, ' (ред.)', '') where IdInstance = :i "
          "returning 1",
          {stepped});
    if (article)
        article->HostWindow()->close();
    flush();
    articles->close();
}

// "Авторы" with the tab of the type "Автор" closed by its close button: an author copied with Ctrl+C and
// pasted with Ctrl+V shows on the common list, and the closed tab stays closed.
TEST_F(CardFromList, APasteLeavesTheTypePagesAsTheyAre)
{
    TfmMetaData *authors = openList(QStringLiteral("Авторы"), QStringLiteral("Автор"));
    ASSERT_NE(authors, nullptr);
    TfrmMetaData *frame = authors->Data;
    QTabBar *tabs = frame->Pages->tabBar();
    auto tabTexts = [frame] {
        QStringList texts;
        for (int i = 0; i < frame->Pages->count(); ++i)
            texts << frame->Pages->tabText(i);
        return texts;
    };
    ASSERT_TRUE(tabTexts().contains(QStringLiteral("Автор"))) << tabTexts().join(u',').toStdString();
    const int typeTab = tabTexts().indexOf(QStringLiteral("Автор"));
    QWidget *close = tabs->tabButton(typeTab, QTabBar::RightSide);
    ASSERT_NE(close, nullptr);
    QTest::mouseClick(close, Qt::LeftButton);
    flush();
    const QStringList before = tabTexts();
    ASSERT_FALSE(before.contains(QStringLiteral("Автор"))) << before.join(u',').toStdString();
    ASSERT_EQ(frame->GetCurrentGrid(), frame->dxDBGrid1);

    clickRow(authors, 4);
    ASSERT_EQ(frame->GetCurrentInstanceId(), 4);
    QTest::keyClick(frame->dxDBGrid1->view(), Qt::Key_C, Qt::ControlModifier);
    QApplication::processEvents();
    ASSERT_TRUE(QApplication::clipboard()->mimeData()->hasFormat(Tdm::InstanceClipboardFormat()));
    const int newest = admin("select max(IdInstance) from MD_Instances").toInt();
    {
        BoxAnswers boxes({}, mrYes);
        QTest::keyClick(frame->dxDBGrid1->view(), Qt::Key_V, Qt::ControlModifier);
        flush();
        EXPECT_TRUE(boxes.texts.isEmpty()) << boxes.texts.join(u'\n').toStdString();
    }
    const int pasted = admin("select max(IdInstance) from MD_Instances where IdBaseType = 2").toInt();
    ASSERT_GT(pasted, newest) << "no author was pasted";
    EXPECT_EQ(frame->GetCurrentInstanceId(), pasted) << "the list stands on the pasted author";
    EXPECT_TRUE(rowOf(authors, pasted).isValid());
    EXPECT_EQ(tabTexts(), before) << "the pages of the types were rebuilt";
    qvtest::saveScreenshot(form, QStringLiteral("cardfromlist-paste-keeps-pages"));
    authors->close();
}

namespace {

// The entries of a menu that pops up while run() runs (separators left out).
QStringList poppedUpMenu(const std::function<void()> &run)
{
    QStringList entries;
    QTimer::singleShot(0, [&entries] {
        if (auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget())) {
            for (QAction *a : menu->actions())
                if (!a->isSeparator() && a->isVisible())
                    entries << a->text();
            menu->close();
        }
    });
    run();
    QApplication::processEvents();
    return entries;
}

// The text the preview pane shows for an attribute.
QString previewText(TfmMetaData *w, const QString &alias)
{
    TZRBaseControl *control = w->PreviewCard ? w->PreviewCard->FindAttribControl(alias, false) : nullptr;
    auto *edit = control ? qobject_cast<QLineEdit *>(control->Control()) : nullptr;
    return edit ? edit->text() : QStringLiteral("<no control>");
}

} // namespace

// Article 10's title changed on its card opened from one tab of "Статьи" and saved with OK: the other tab,
// shown before the save, shows the saved title once it is clicked, both ways round.
TEST_F(CardFromList, TheOtherTabOfTheListShowsTheTitleSavedFromACard)
{
    const int article = 10;
    for (const bool fromCommon : {true, false}) {
        SCOPED_TRACE(fromCommon ? "saved from \"Все экземпляры\"" : "saved from \"Статья\"");
        TfmMetaData *articles = openList(QStringLiteral("Статьи"), QStringLiteral("Статья"));
        ASSERT_NE(articles, nullptr);
        TfrmMetaData *f = articles->Data;
        const int articleTab = f->Pages->currentIndex();
        const int commonTab = f->Pages->indexOf(f->dxTabSheet1);
        ASSERT_GE(commonTab, 0);
        const int savedOn = fromCommon ? commonTab : articleTab;
        const int otherTab = fromCommon ? articleTab : commonTab;
        clickTab(articles, otherTab);
        clickTab(articles, savedOn);
        ASSERT_EQ(f->Pages->currentIndex(), savedOn);
        const QString stored = storedTitle(article);
        QPointer<TfrmInstanceCard> card = openCard(articles, article);
        ASSERT_NE(card, nullptr);
        typeInto(card, QStringLiteral("Article.Title"), QStringLiteral(" V"));
        BoxAnswers boxes({}, mrCancel);
        clickCardButton(card, QStringLiteral("OK"));
        flush();
        EXPECT_TRUE(boxes.texts.isEmpty()) << boxes.texts.join(u'|').toStdString();
        const QString saved = stored + QStringLiteral(" V");
        EXPECT_EQ(storedTitle(article), saved);
        EXPECT_EQ(shown(articles, article, QStringLiteral("InstanceName")), saved);
        clickTab(articles, otherTab);
        flush();
        EXPECT_EQ(shown(articles, article, QStringLiteral("InstanceName")), saved) << "the other tab";

        restoreTitle(article, stored);
        closeCardAndList(card, articles);
    }
}

// "Статьи" with the preview on; article 9 is held by another login. Selecting its row shows it in the
// preview, as stored, without a question about its lock: the preview only shows, it takes no lock and
// removes none. The other login's lock stays.
TEST_F(CardFromList, ThePreviewShowsAnArticleHeldByAnotherLoginWithoutAsking)
{
    const int held = 9;
    const int other = 7;
    TfmMetaData *articles = openList(QStringLiteral("Статьи"), QStringLiteral("Статья"));
    ASSERT_NE(articles, nullptr);
    articles->aPreview->trigger();
    clickRow(articles, other);
    flush();
    ASSERT_EQ(previewText(articles, QStringLiteral("Article.Title")), storedTitle(other));
    admin("insert into APP_CheckOuts (ItemType, DBID, UserName, CheckedOut) values ('I', :i, 'qv_editor', now())",
          {held});
    const auto unlock =
        qScopeGuard([&] { admin("delete from APP_CheckOuts where ItemType = 'I' and DBID = :i", {held}); });

    BoxAnswers boxes({mrCancel}, mrCancel);
    clickRow(articles, held);
    flush();
    EXPECT_TRUE(boxes.texts.isEmpty()) << boxes.texts.join(u'|').toStdString();
    EXPECT_EQ(articles->Data->GetCurrentInstanceId(), held);
    EXPECT_EQ(previewText(articles, QStringLiteral("Article.Title")), storedTitle(held));
    EXPECT_EQ(admin("select UserName from APP_CheckOuts where ItemType = 'I' and DBID = :i", {held}).toString(),
              QStringLiteral("qv_editor"));
    qvtest::saveScreenshot(form, QStringLiteral("cardfromlist-preview-of-held-article"));
    articles->aPreview->trigger();
    flush();
    articles->close();
}

// "Статьи" with the preview on; the article's preview layout has a script run when the card closes that
// saves it. The program's session loses its search path (every read fails, as after a lost connection)
// and the preview panel is closed with its close button: the failed save is shown, and the panel stays
// open with its article. With the session back the panel closes.
TEST_F(CardFromList, APreviewPanelWhoseCloseScriptFailsStaysOpen)
{
    const QString preview = admin("select PreviewCardControls from APP_InstanceCards where IdBaseType = 3").toString();
    ASSERT_FALSE(preview.isEmpty());
    const QString script = QStringLiteral("  object zsClose: TZRPascalScript\n    Left = 490\n    Top = 40\n"
                                          "    Actions = [saFormClose]\n    Script.Strings = (\n"
                                          "      'ParentForm.SAVECHANGES')\n  end\n");
    admin("update APP_InstanceCards set PreviewCardControls = regexp_replace(PreviewCardControls, 'end\\s*$', "
          ":s || 'end') where IdBaseType = 3 returning 1",
          {script});
    data->DropCaches();
    const auto restore = qScopeGuard([&] {
        admin("update APP_InstanceCards set PreviewCardControls = :p where IdBaseType = 3 returning 1", {preview});
        data->DropCaches();
    });
    TfmMetaData *articles = openList(QStringLiteral("Статьи"), QStringLiteral("Статья"));
    ASSERT_NE(articles, nullptr);
    articles->aPreview->trigger();
    clickRow(articles, 7);
    flush();
    ASSERT_TRUE(articles->CardPanel->isVisible());
    ASSERT_NE(articles->PreviewCard->pRoot->findComponent(QStringLiteral("zsClose")), nullptr);
    QAbstractButton *close = nullptr;
    for (QAbstractButton *b : articles->CardPanel->findChildren<QAbstractButton *>())
        if (b->objectName() == QStringLiteral("qt_dockwidget_closebutton"))
            close = b;
    ASSERT_NE(close, nullptr);
    const QString searchPath =
        DemoValue(*form->MainConn, QStringLiteral("select current_setting('search_path')")).toString();

    BoxAnswers boxes({}, mrCancel);
    DemoValue(*form->MainConn, QStringLiteral("select set_config('search_path', 'pg_catalog', false)"));
    QTest::mouseClick(close, Qt::LeftButton);
    flush();
    DemoValue(*form->MainConn, QStringLiteral("select set_config('search_path', :p, false)"), {searchPath});
    ASSERT_FALSE(boxes.kinds.isEmpty()) << "the failed save was not shown";
    EXPECT_EQ(boxes.kinds.first(), MessageBoxKind::Error) << boxes.texts.join(u'|').toStdString();
    EXPECT_TRUE(articles->CardPanel->isVisible()) << "the panel closed";
    EXPECT_EQ(articles->Data->PreviewCard.data(), articles->PreviewCard);
    qvtest::saveScreenshot(form, QStringLiteral("cardfromlist-preview-close-failed"));

    boxes.texts.clear();
    QTest::mouseClick(close, Qt::LeftButton);
    flush();
    EXPECT_TRUE(boxes.texts.isEmpty()) << boxes.texts.join(u'|').toStdString();
    EXPECT_FALSE(articles->CardPanel->isVisible());
    EXPECT_EQ(articles->Data->PreviewCard.data(), nullptr);
    articles->close();
    flush();
}

// "Создать" of "Авторы" offers each thing it can make once: a manuscript made here is linked to no
// author, whichever of its two author links the menu row stands for.
TEST_F(CardFromList, TheCreateMenuOfTheAuthorsOffersTheManuscriptOnce)
{
    TfmMetaData *authors = openList(QStringLiteral("Авторы"), QStringLiteral("Автор"));
    ASSERT_NE(authors, nullptr);
    const QStringList entries = poppedUpMenu([&] { authors->Data->aInsert->trigger(); });
    EXPECT_EQ(entries.count(QStringLiteral("Рукопись")), 1) << entries.join(u'|').toStdString();
    EXPECT_TRUE(entries.contains(QStringLiteral("Автор"))) << entries.join(u'|').toStdString();
    QStringList distinct = entries;
    EXPECT_EQ(distinct.removeDuplicates(), 0) << entries.join(u'|').toStdString();
    authors->close();
}

// With "Просмотр" on, making another version of an article current in "Версии" shows that version in
// the preview as in the list; the preview writes the date as the program writes dates. "Сделать версию
// текущей" is not offered on the version that is current.
TEST_F(CardFromList, ThePreviewFollowsTheVersionMadeCurrent)
{
    const int article = 7;
    const int first =
        admin("select IdInstanceVersion from vw_APP_InstanceVersionHistory where IdInstance = :i and VersionNumber = 1",
              {article})
            .toInt();
    const int current = admin("select IdCurrentVersion from MD_Instances where IdInstance = :i", {article}).toInt();
    ASSERT_GT(first, 0);
    ASSERT_NE(first, current) << "the demo's article has a later current version";
    TfmMetaData *articles = openList(QStringLiteral("Статьи"), QStringLiteral("Статья"));
    ASSERT_NE(articles, nullptr);
    articles->aPreview->trigger();
    clickRow(articles, article);
    flush();
    const QString before = storedTitle(article);
    EXPECT_EQ(previewText(articles, QStringLiteral("Article.Title")), before);
    const QDateTime published =
        admin("select d.AttribValue from MD_DStoreDate d join MD_BaseAttribs a on a.IdBaseAttrib = d.IdBaseAttrib "
              "where d.IdInstance = :i and a.BaseAttribAlias = 'Article.PubDate'",
              {article})
            .toDateTime();
    ASSERT_TRUE(published.isValid());
    EXPECT_EQ(previewText(articles, QStringLiteral("Article.PubDate")),
              qv::data::DisplayFormat::defaultText(published, qv::data::FieldType::DateTime));

    bool currentOffered = true;
    bool firstOffered = false;
    BoxAnswers boxes({mrYes});
    qvtest::whenModalShown([&](QWidget *modal) {
        auto *versions = qobject_cast<TfmVersion *>(modal);
        ASSERT_NE(versions, nullptr);
        qv::grid::DBGrid *grid = versions->dxDBGrid1;
        qv::grid::GridColumn *number = grid->columnByFieldName(QStringLiteral("VersionNumber"));
        qv::grid::GridColumn *isCurrent = grid->columnByFieldName(QStringLiteral("IsCurrent"));
        auto clickVersion = [&](const std::function<bool(const QModelIndex &)> &wanted) {
            for (int r = 0; r < grid->recordCount(); ++r) {
                const QModelIndex node = grid->nodeOfDisplayRow(r);
                if (wanted(node)) {
                    QTest::mouseClick(grid->view()->viewport(), Qt::LeftButton, {},
                                      grid->view()->visualRect(node).center());
                    QApplication::processEvents();
                    return true;
                }
            }
            return false;
        };
        ASSERT_TRUE(clickVersion(
            [&](const QModelIndex &n) { return grid->cellValue(n, isCurrent).toString() == QStringLiteral("1"); }));
        currentOffered = versions->aCurrent->isEnabled();
        EXPECT_TRUE(versions->aRollback->isEnabled());
        ASSERT_TRUE(clickVersion([&](const QModelIndex &n) { return grid->cellValue(n, number).toInt() == 1; }));
        firstOffered = versions->aCurrent->isEnabled();
        versions->aCurrent->trigger();
        QApplication::processEvents();
        versions->close();
    });
    articles->Data->aVers->trigger();
    flush();
    EXPECT_FALSE(currentOffered) << "offered on the current version";
    EXPECT_TRUE(firstOffered);
    EXPECT_EQ(admin("select IdCurrentVersion from MD_Instances where IdInstance = :i", {article}).toInt(), first);
    const QString after = storedTitle(article);
    EXPECT_NE(after, before);
    EXPECT_EQ(shown(articles, article, QStringLiteral("InstanceName")), after);
    EXPECT_EQ(previewText(articles, QStringLiteral("Article.Title")), after);
    qvtest::saveScreenshot(form, QStringLiteral("cardfromlist-preview-after-version"));
    // "Обновить" reads the same.
    articles->Data->GetCurrentGrid()->view()->setFocus();
    MainForm->Actions->RefreshDataSet1->trigger();
    flush();
    EXPECT_EQ(previewText(articles, QStringLiteral("Article.Title")), after);
    data->SetCurrentVersion(current);
    articles->aPreview->trigger();
    articles->close();
}

// "Состояния объектов" lists the objects of the state chosen in the list of "Состояние:".
TEST_F(CardFromList, TheStateListShowsTheChosenState)
{
    auto *window = qobject_cast<TfmStateList *>(
        OpenFromDemoMenu(*form, QStringLiteral("Состояния объектов"), TfmStateList::staticMetaObject));
    ASSERT_NE(window, nullptr);
    window->showMaximized();
    flush();
    const int shownFirst = window->spRight->recordCount();
    // A state with another number of objects than the first one.
    int row = -1;
    int expected = 0;
    int status = 0;
    for (int r = 1; r < window->cbState->count() && row < 0; ++r) {
        status = window->cbState->keyOfItem(r).toInt();
        expected = admin("select count(distinct IdInstance) from vw_APP_InterfaceInstances where GeneratorStatus = :s",
                         {status})
                       .toInt();
        if (expected != shownFirst)
            row = r;
    }
    ASSERT_GE(row, 0) << "every state has as many objects as the first";
    window->cbState->setFocus();
    window->cbState->showPopup();
    QAbstractItemView *list = window->cbState->view();
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(list->model()->index(row, 0)).center());
    flush();
    EXPECT_EQ(window->spRight->recordCount(), expected);
    EXPECT_EQ(window->iCount->text(), QStringLiteral("Объектов: %1").arg(expected));
    for (window->spRight->first(); !window->spRight->eof(); window->spRight->next())
        EXPECT_EQ(window->spRight->fieldByName(u"GeneratorStatus")->asInteger(), status);
    qvtest::saveScreenshot(form, QStringLiteral("cardfromlist-statelist-chosen"));
    // A click into the list: "Обновить" of its bar is offered and reads the objects of the chosen state.
    QTreeView *view = window->dxDBGrid1->view();
    form->activateWindow();
    QApplication::setActiveWindow(form);
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(view->model()->index(0, 0)).center());
    flush();
    ASSERT_TRUE(view->hasFocus());
    auto *refresh = MainForm->Actions->RefreshDataSet1;
    refresh->Update();
    ASSERT_TRUE(refresh->isEnabled());
    refresh->trigger();
    flush();
    EXPECT_EQ(window->spRight->recordCount(), expected);
    for (window->spRight->first(); !window->spRight->eof(); window->spRight->next())
        EXPECT_EQ(window->spRight->fieldByName(u"GeneratorStatus")->asInteger(), status);
    window->close();
}

// The list layout of "Статья" as its designer stores it with "Анонс" ticked (the designer offers every
// attribute of the type; the type's list query does not read that one): the "Статья" tab of "Статьи"
// shows its rows with the leads, without an error.
TEST_F(CardFromList, AColumnTheListDesignerOffersIsReadByTheTypesList)
{
    const QString stored = admin("select ListControls from APP_InstanceCards where IdBaseType = 3").toString();
    ASSERT_FALSE(stored.contains(QStringLiteral("Lead=")));
    const QString withLead =
        QString(stored)
            .replace(QStringLiteral("[FIELDS]\r\n"), QStringLiteral("[FIELDS]\r\nLead=16\r\n"))
            .replace(QStringLiteral("[CAPTIONS]\r\n"), QStringLiteral("[CAPTIONS]\r\nLead=Анонс\r\n"));
    ASSERT_NE(withLead, stored);
    admin("update APP_InstanceCards set ListControls = :t where IdBaseType = 3", {withLead});
    data->DropCaches();
    BoxAnswers boxes({}, mrYes);
    boxes.texts.clear();
    TfmMetaData *articles = openList(QStringLiteral("Статьи"), QStringLiteral("Статья"));
    ASSERT_NE(articles, nullptr);
    flush();
    EXPECT_TRUE(boxes.texts.isEmpty()) << boxes.texts.join(u'\n').toStdString();
    qv::grid::DBGrid *grid = articles->Data->GetCurrentGrid();
    ASSERT_NE(grid, nullptr);
    EXPECT_GT(grid->recordCount(), 0);
    const QString lead =
        admin("select AttribValue from MD_DStoreText where IdInstance = 7 and IdBaseAttrib = 8").toString();
    ASSERT_FALSE(lead.isEmpty());
    qv::data::DataSet *rowsOfType = articles->Data->GetCurrentDataSet();
    ASSERT_NE(rowsOfType, nullptr);
    ASSERT_TRUE(rowsOfType->locate(QStringLiteral("IdInstance"), 7));
    ASSERT_NE(rowsOfType->findField(u"Lead"), nullptr);
    EXPECT_EQ(rowsOfType->findField(u"Lead")->asString(), lead);
    qvtest::saveScreenshot(form, QStringLiteral("cardfromlist-list-with-lead"));
    articles->close();
    flush();
    admin("update APP_InstanceCards set ListControls = :t where IdBaseType = 3", {stored});
    data->DropCaches();
}

namespace {

// The colour of the arrow of a column's filter button, as the header shows it.
QColor filterArrowColour(qv::grid::GridHeader *header, int logical)
{
    const QImage shown = header->grab().toImage();
    const QRect button = header->filterButtonRect(logical);
    return shown.pixelColor(button.center().x(), button.center().y() - 1);
}

// Two cards holding edits, author 5's from "Авторы" and then article 10's from "Статьи", with both lists open.
// "Смена пользователя" and "Выход" ask the cards first, the last opened first, and stop at the first question
// answered "Отмена": every window not closed yet stays, with its edit and its lock, the lists included, and
// the user stays logged in. "Да" to each question saves the card, and once all are saved the lists close
// and the login follows.
TEST_F(CardFromList, ChangingTheUserOrLeavingAsksTheCardsFirstAndStopsAtCancel)
{
    const qvtest::Watchdog watchdog(120);
    const QString question = QStringLiteral("Были сделаны изменения. Хотите их сохранить?");
    const QString nameAlias = QStringLiteral("Author.FullName");
    const QString name = storedString(5, nameAlias);
    const QString title = storedTitle(10);
    const auto restore = qScopeGuard([&] {
        restoreString(5, nameAlias, name);
        restoreTitle(10, title);
    });
    QPointer<TfmMetaData> authors = openList(QStringLiteral("Авторы"), QStringLiteral("Автор"));
    ASSERT_FALSE(authors.isNull());
    QPointer<TfrmInstanceCard> author = openCard(authors, 5);
    ASSERT_FALSE(author.isNull());
    typeInto(author, nameAlias, QStringLiteral(" (1)"));
    QPointer<TfmMetaData> articles = openList(QStringLiteral("Статьи"), QStringLiteral("Статья"));
    ASSERT_FALSE(articles.isNull());
    QPointer<TfrmInstanceCard> article = openCard(articles, 10);
    ASSERT_FALSE(article.isNull());
    typeInto(article, QStringLiteral("Article.Title"), QStringLiteral(" (1)"));
    ASSERT_TRUE(author->Modified && article->Modified);
    // Ctrl+U from the list of articles (a text editor takes Ctrl+U for itself).
    auto changeUser = [&] {
        articles->Data->GetCurrentGrid()->view()->setFocus();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_U, Qt::ControlModifier);
        flush();
    };
    auto listsOpen = [&] { return authors && authors->isVisible() && articles && articles->isVisible(); };

    {
        SCOPED_TRACE("Смена пользователя, Отмена on the first question");
        BoxAnswers boxes({mrCancel}, mrCancel);
        changeUser();
        EXPECT_EQ(boxes.texts, QStringList{question});
        EXPECT_TRUE(listsOpen());
        ASSERT_TRUE(author && article);
        EXPECT_TRUE(author->HostWindow()->isVisible() && article->HostWindow()->isVisible());
        EXPECT_TRUE(author->Modified && article->Modified);
        EXPECT_EQ(lockCount(5), 1);
        EXPECT_EQ(lockCount(10), 1);
        EXPECT_TRUE(form->MainConn->connected());
    }
    {
        SCOPED_TRACE("Выход, Да on the article's card, Отмена on the author's");
        BoxAnswers boxes({mrYes, mrYes, mrCancel}, mrCancel);
        form->Actions->FileExit1->trigger();
        flush();
        EXPECT_EQ(boxes.texts,
                  (QStringList{QStringLiteral("Вы действительно хотите завершить работу с программой?"), question, question}));
        EXPECT_TRUE(form->isVisible());
        EXPECT_TRUE(article.isNull());
        EXPECT_EQ(storedTitle(10), title + QStringLiteral(" (1)"));
        EXPECT_TRUE(listsOpen()) << "a list closed before the author's card said Отмена";
        ASSERT_FALSE(author.isNull());
        EXPECT_TRUE(author->Modified);
        EXPECT_EQ(lockCount(5), 1);
    }
    ASSERT_TRUE(listsOpen());
    article = openCard(articles, 10);
    ASSERT_FALSE(article.isNull());
    typeInto(article, QStringLiteral("Article.Title"), QStringLiteral(" (2)"));
    {
        SCOPED_TRACE("Смена пользователя, Да on the article's card, Отмена on the author's");
        BoxAnswers boxes({mrYes, mrCancel}, mrCancel);
        changeUser();
        EXPECT_EQ(boxes.texts, (QStringList{question, question}));
        EXPECT_TRUE(article.isNull());
        EXPECT_EQ(storedTitle(10), title + QStringLiteral(" (1) (2)"));
        EXPECT_TRUE(listsOpen()) << "a list closed before the author's card said Отмена";
        ASSERT_FALSE(author.isNull());
        EXPECT_TRUE(author->Modified);
        EXPECT_TRUE(form->MainConn->connected());
    }
    ASSERT_TRUE(listsOpen());
    {
        SCOPED_TRACE("Смена пользователя, Да");
        BoxAnswers boxes({mrYes}, mrNo);
        qvtest::logInAgainWhenAsked();
        changeUser();
        for (int i = 0; i < 100 && !form->MainConn->connected(); ++i)
            QTest::qWait(50);
        flush();
        EXPECT_EQ(boxes.texts, QStringList{question});
        EXPECT_TRUE(form->MainConn->connected());
        EXPECT_TRUE(author.isNull() && authors.isNull() && articles.isNull());
        EXPECT_EQ(storedString(5, nameAlias), name + QStringLiteral(" (1)"));
        EXPECT_EQ(lockCount(5), 0);
        EXPECT_EQ(lockCount(10), 0);
        EXPECT_NE(FindMenuEntry(form->menuBar()->actions(), QStringLiteral("Статьи")), nullptr);
    }
    for (QMdiSubWindow *w : form->MdiArea->subWindowList())
        w->close();
    flush();
}

// "Авторы" with authors 4 and 5 selected, "Сохранить на диск..." into a folder that holds author 4's file
// already. While the overwrite question is open the connection is lost under a statement of the program, and
// the question's loop runs the program's closing of its windows, the list's among them; "Нет" to the
// question. The download ends with the lost connection's error, the program goes on, and the list goes
// once the download is over. A new login brings the program back.
TEST_F(CardFromList, ALostConnectionDuringADownloadFromTheListClosesItOnceTheDownloadEnds)
{
    const qvtest::Watchdog watchdog(60);
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString existing = admin("select FileName from MD_DStoreBlob where IdInstance = 4 and IdBaseAttrib = 5").toString();
    ASSERT_FALSE(existing.isEmpty());
    QFile old(folder.filePath(existing));
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("old");
    old.close();
    const auto chooseFolder = data->ChooseFolder;
    data->ChooseFolder = [&](const QString &) { return folder.path(); };
    const int pid = DemoValue(*form->MainConn, QStringLiteral("select pg_backend_pid()")).toInt();
    bool cut = false;
    const YesToAllHandler overwrite = SetYesToAllHandler([&](const QString &, const QString &) {
        cut = qvtest::endConnection(pid);
        try {
            DemoValue(*form->MainConn, QStringLiteral("select 1"));
        } catch (const std::exception &) {
        }
        // What the question's own loop would run meanwhile.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return int(mrNo);
    });
    const auto back = qScopeGuard([&] {
        SetYesToAllHandler(overwrite);
        data->ChooseFolder = chooseFolder;
    });

    QPointer<TfmMetaData> authors = openList(QStringLiteral("Авторы"), QStringLiteral("Автор"));
    ASSERT_FALSE(authors.isNull());
    clickRow(authors, 4);
    qv::grid::DBGrid *grid = authors->Data->GetCurrentGrid();
    const QModelIndex second = rowOf(authors, 5);
    ASSERT_TRUE(second.isValid());
    QTest::mouseClick(grid->view()->viewport(), Qt::LeftButton, Qt::ControlModifier, grid->view()->visualRect(second).center());
    QApplication::processEvents();
    ASSERT_EQ(grid->selectedNodes().size(), 2);
    {
        BoxAnswers boxes({}, mrNo);
        QWidget *button = authors->Data->ToolBar1->widgetForAction(authors->Data->aSaveBinary);
        ASSERT_NE(button, nullptr);
        QTest::mouseClick(button, Qt::LeftButton);
        flush();
        EXPECT_TRUE(cut);
        EXPECT_FALSE(form->MainConn->connected());
        EXPECT_TRUE(authors.isNull()) << "the list stayed";
        EXPECT_TRUE(boxes.texts.contains(QStringLiteral("Соединение с сервером базы данных потеряно. Подключиться снова?")))
            << boxes.texts.join(u'|').toStdString();
        LogInToDemo(*form);
        flush();
    }
    EXPECT_TRUE(form->MainConn->connected());
    for (QMdiSubWindow *w : form->MdiArea->subWindowList())
        w->close();
    flush();
}

} // namespace

// "Режим фильтра" on a tab of "Статьи", its current row the one the filter keeps or another: every column
// header shows its filter button, a value chosen from a button's list leaves its rows, the button of that
// column is marked (lit, its arrow blue), and the status counts the rows shown; "(Все)" shows all again.
TEST_F(CardFromList, TheFilterModeShowsItsButtonsMarksTheFilteredColumnAndCountsTheRows)
{
    struct Case {
        const char *tab;
        const char *otherField;
        int current;
        int kept;
        bool focusElsewhere;
    };
    // The row kept is the current one at the top (the focused row stays where it was), the current one
    // further down, or another one; the value is chosen while the list has the focus or while it has not
    // (as after the popup list of a header button took it).
    const Case cases[] = {{"Статья", "Fee", 7, 7, false},
                          {"Статья", "Fee", 8, 8, false},
                          {"Статья", "Fee", 10, 8, false},
                          {"Все экземпляры", "BaseTypeName", 10, 8, false},
                          {"Все экземпляры", "BaseTypeName", 9, 8, true},
                          {"Статья", "Fee", 9, 8, true}};
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.tab) + ", current " + std::to_string(c.current) + ", kept " +
                     std::to_string(c.kept) + (c.focusElsewhere ? ", the focus elsewhere" : ""));
        TfmMetaData *articles = openList(QStringLiteral("Статьи"), QString::fromUtf8(c.tab));
        ASSERT_NE(articles, nullptr);
        qv::grid::DBGrid *grid = articles->Data->GetCurrentGrid();
        ASSERT_NE(grid, nullptr);
        const int rows = grid->recordCount();
        ASSERT_GT(rows, 1);
        clickRow(articles, c.current);
        form->activateWindow();
        QApplication::setActiveWindow(form);
        grid->view()->setFocus();
        QApplication::processEvents();
        TMainActions *main = MainForm->Actions;

        main->dxDBGridAutoFilter1->Update();
        ASSERT_TRUE(main->dxDBGridAutoFilter1->isEnabled());
        main->dxDBGridAutoFilter1->trigger();
        QApplication::processEvents();
        ASSERT_TRUE(grid->showsFilterButtons());
        qv::grid::GridColumn *name = grid->columnByFieldName(QStringLiteral("InstanceName"));
        qv::grid::GridColumn *other = grid->columnByFieldName(QString::fromLatin1(c.otherField));
        ASSERT_NE(name, nullptr);
        ASSERT_NE(other, nullptr);
        auto *header = qobject_cast<qv::grid::GridHeader *>(grid->view()->header());
        ASSERT_NE(header, nullptr);
        const QRect button = header->filterButtonRect(name->index());
        // The buttons show: a dark arrow on the header's light face.
        for (qv::grid::GridColumn *column : {name, other}) {
            const QColor arrow = filterArrowColour(header, column->index());
            EXPECT_LT(arrow.lightness(), 100) << column->fieldName().toStdString() << " " << arrow.name().toStdString();
        }
        qvtest::saveScreenshot(form, QStringLiteral("cardfromlist-filter-mode"));
        const QString title = storedTitle(c.kept);
        if (c.focusElsewhere) {
            grid->view()->clearFocus();
            QApplication::processEvents();
        }
        QStringList offered;
        QTimer::singleShot(100, [&] {
            if (auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget())) {
                for (QAction *a : menu->actions()) {
                    offered << a->text();
                    if (a->text() == title) {
                        a->trigger();
                        break;
                    }
                }
                menu->close();
            }
        });
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, button.center());
        QApplication::processEvents();
        ASSERT_TRUE(offered.contains(title)) << offered.join(u'|').toStdString();
        EXPECT_EQ(grid->recordCount(), 1);
        EXPECT_EQ(articles->Data->GetCurrentInstanceId(), c.kept);
        EXPECT_TRUE(grid->columnFiltered(name));
        const QColor marked = filterArrowColour(header, name->index());
        EXPECT_GT(marked.blue(), 150) << marked.name().toStdString();
        EXPECT_LT(marked.red(), 80) << marked.name().toStdString();
        const QColor plain = filterArrowColour(header, other->index());
        EXPECT_LT(plain.lightness(), 100) << plain.name().toStdString();
        EXPECT_LT(plain.blue(), 100) << plain.name().toStdString();
        EXPECT_EQ(articles->Data->pStatus->text(), QStringLiteral("Запись 1 из 1"));
        qvtest::saveScreenshot(form, QStringLiteral("cardfromlist-filter-chosen"));
        QTimer::singleShot(100, [] {
            if (auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget())) {
                menu->actions().first()->trigger();
                menu->close();
            }
        });
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, button.center());
        QApplication::processEvents();
        EXPECT_EQ(grid->recordCount(), rows);
        EXPECT_TRUE(articles->Data->pStatus->text().endsWith(QStringLiteral(" из %1").arg(rows)))
            << articles->Data->pStatus->text().toStdString();
        grid->view()->setFocus();
        main->dxDBGridAutoFilter1->trigger();
        EXPECT_FALSE(grid->showsFilterButtons());
        articles->close();
        flush();
    }
}

// "Режим поиска" switched on from the main window on the "Статья" tab of "Статьи": typing the first
// letters of a title moves the current row to that article, from whichever cell of a row was clicked and
// wherever the article stands in the list; Escape starts a new search.
TEST_F(CardFromList, TypingInSearchModeMovesToTheTitle)
{
    TfmMetaData *articles = openList(QStringLiteral("Статьи"), QStringLiteral("Статья"));
    ASSERT_NE(articles, nullptr);
    TfrmMetaData *f = articles->Data;
    qv::grid::DBGrid *grid = f->GetCurrentGrid();
    ASSERT_NE(grid, nullptr);
    TMainActions *main = MainForm->Actions;
    struct Case {
        const char *what;
        const char *field;
        int from;
    };
    for (const Case &c : {Case{"the title cell", "InstanceName", 7}, Case{"the date cell", "PubDate", 10}}) {
        SCOPED_TRACE(c.what);
        const QModelIndex row = rowOf(articles, c.from);
        qv::grid::GridColumn *column = grid->columnByFieldName(QString::fromLatin1(c.field));
        ASSERT_TRUE(row.isValid());
        ASSERT_NE(column, nullptr);
        form->activateWindow();
        QApplication::setActiveWindow(form);
        const QRect cell = grid->view()->visualRect(row.siblingAtColumn(column->index()));
        QTest::mouseClick(grid->view()->viewport(), Qt::LeftButton, {}, cell.center());
        QApplication::processEvents();
        ASSERT_EQ(f->GetCurrentInstanceId(), c.from);
        main->dxDBGridAutoSearch1->Update();
        ASSERT_TRUE(main->dxDBGridAutoSearch1->isEnabled());
        if (!main->dxDBGridAutoSearch1->isChecked())
            main->dxDBGridAutoSearch1->trigger();
        QApplication::processEvents();
        ASSERT_TRUE(grid->testOption(qv::grid::TreeListOption::AutoSearch));
        for (const int wanted : {9, 8}) {
            const QString title = storedTitle(wanted);
            qvtest::typeText(grid->view(), title.left(3));
            QApplication::processEvents();
            EXPECT_EQ(f->GetCurrentInstanceId(), wanted) << title.left(3).toStdString();
            QTest::keyClick(grid->view(), Qt::Key_Escape);
        }
        qvtest::saveScreenshot(form, QStringLiteral("cardfromlist-search-mode"));
    }
    main->dxDBGridAutoSearch1->trigger();
    EXPECT_FALSE(grid->testOption(qv::grid::TreeListOption::AutoSearch));
    articles->close();
}
