// The demo's "Управление базовыми типами": after a login to the demo information space the menu entry
// opens the base-type list with the demo's groups, the empty group without an expand button and the
// type "Автор", held by the demo editor, in red; "Свойства" on "Статья" opens its card, where
// "П&рименить" stores a change.

#include "metadata/basetypes/tfmbasetypes.h"
#include "metadata/basetypes/tfmtypecard.h"
#include "metadata/metadatalibrary.h"
#include "metadata/trees/tfrmtypestree.h"
#include "metadata/trees/ttypenodeinfo.h"
#include "platform/com/comruntime.h"
#include "platform/data/connection/connection.h"
#include "platform/data/datasets/field.h"
#include "platform/data/datasets/query.h"
#include "platform/grid/dbgrid/dbgrid.h"
#include "platform/grid/treelist/treelistnode.h"
#include "qel_common/connect/connectionconfigs.h"
#include "qel_common/connect/tconnectconfiglist.h"
#include "qel_common/connect/tfmsqllogin.h"
#include "qel_common/datasetactions/tadoinsertdataset.h"
#include "qel_common/ui/messageboxes.h"
#include "shell/datamodule/tdm.h"
#include "shell/main/shelltexts.h"
#include "shell/main/tmainform.h"
#include "platform/grid/dbgrid/dbtreelist.h"
#include "qel_common/data/tqeladoquery.h"
#include "shell/admin/tfmiconset.h"

#include "boxanswers.h"
#include "demologin.h"
#include "qvtest.h"
#include "qel_common/gridactions/view/tdxdbgridautosearch.h"
#include "shell/main/tmainactions.h"
#include "qstringprint.h"
#include "typestree.h"
#include "typetext.h"
#include "watchdog.h"

#include <QApplication>
#include <QCheckBox>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QGuiApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QTreeView>
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

namespace {

QString demoValue(qv::data::Connection &connection, const QString &sql)
{
    qv::data::Query query;
    query.setConnection(&connection);
    query.setSqlText(sql);
    query.open();
    return query.isEmpty() ? QString() : query.field(0)->value().toString();
}

// The valdrin library registered in a class registry of the test's own (a file in classes), and the
// metadata library.
void registerLibraries(const QTemporaryDir &classes)
{
    qputenv("QV_CLASS_REGISTRY_FILE", classes.filePath(QStringLiteral("classes.reg")).toLocal8Bit());
    ASSERT_EQ(qv::com::RegisterServerLibrary(QStringLiteral(QV_VALDRIN_LIBRARY)), qv::com::S_OK);
    RegisterMetadataLibrary();
}

// The main window shown and logged in to the demo, and its "Управление базовыми типами" opened from the
// menu (list: nullptr for none).
struct BaseTypesWindow {
    BaseTypesWindow()
    {
        form.resize(1280, 800);
        form.show();
        LogInToDemo(form);
        list = qobject_cast<TfmBaseTypes *>(
            OpenFromDemoMenu(form, QStringLiteral("Управление базовыми типами"), TfmBaseTypes::staticMetaObject));
    }

    TMainForm form;
    Tdm data{*form.MainConn};
    TfmBaseTypes *list = nullptr;
};

// The type with that name made the list's focused node, the list's actions updated.
void focusType(TfmBaseTypes *list, const QString &name)
{
    qv::grid::TreeListNode *node = qvtest::typeNode(list->Tree, name);
    ASSERT_NE(node, nullptr);
    list->Tree->setFocusedTreeNode(node);
    list->UpdateActions();
}

// "Свойства" on the list's focused type, body run in its card as the card shows, and the card closed once
// its loop runs again; whether the card showed.
bool inTypeCard(TfmBaseTypes *list, const std::function<void(TfmTypeCard &)> &body)
{
    bool shown = false;
    OnTypeCardShown = [&](TfmTypeCard &card) {
        shown = true;
        body(card);
        QTimer::singleShot(0, &card, &QDialog::reject);
    };
    list->aProp->trigger();
    OnTypeCardShown = nullptr;
    return shown;
}

// "Свойства" on a type of the list opens its card, and "П&рименить" stores a change through the
// controller.
void applyFromTheCard(TMainForm &form, TfmBaseTypes *list)
{
    ASSERT_NO_FATAL_FAILURE(focusType(list, QStringLiteral("Статья")));
    ASSERT_TRUE(list->aProp->isEnabled());

    const QString text = QStringLiteral("Статья с текстом, вложением и авторами (изменено)");
    EXPECT_TRUE(inTypeCard(list, [&](TfmTypeCard &card) {
        EXPECT_EQ(card.IdBaseType, 3);
        EXPECT_FALSE(card.ReadOnly);
        card.edDescr->setPlainText(text);
        EXPECT_TRUE(card.btnApply->isEnabled());
        card.btnApply->click();
        EXPECT_EQ(card.Changes, 0);
    }));
    EXPECT_EQ(demoValue(*form.MainConn, QStringLiteral("select BaseTypeDescript from MD_BaseTypes where IdBaseType = 3")),
              text);
}

// On the card's "Доступ пользователей", the roles' "+" and "−" (the program's data commands, which
// follow the focused grid) stay usable after "Применить": they were grey until the grid was clicked.
void theRoleCommandsStayAfterApply(TMainForm &form, TfmBaseTypes *list)
{
    ASSERT_NO_FATAL_FAILURE(focusType(list, QStringLiteral("Статья")));
    QAction *add = form.Actions->ADOInsertDataset1;
    bool before = false, after = false;
    EXPECT_TRUE(inTypeCard(list, [&](TfmTypeCard &card) {
        card.edDescr->setPlainText(card.edDescr->toPlainText() + QStringLiteral(" "));
        card.activateWindow();
        QApplication::setActiveWindow(&card);
        // Offscreen a modal dialog may not report itself active; the clicks below focus the grid either way.
        (void)QTest::qWaitForWindowActive(&card);
        card.PageControl->setCurrentWidget(card.tsUsers);
        QApplication::processEvents();
        QTreeView *roles = card.RoleGrid->view();
        QTest::mouseClick(roles->viewport(), Qt::LeftButton, {}, QPoint(20, 8));
        QApplication::processEvents();
        before = add->isEnabled();
        QTest::mouseClick(card.btnApply, Qt::LeftButton);
        QApplication::processEvents();
        after = add->isEnabled();
        qvtest::saveScreenshot(&card, QStringLiteral("metadata_demo_typecard_roles_after_apply"));
    }));
    EXPECT_TRUE(before) << "\"+\" is usable with the roles' grid focused";
    EXPECT_TRUE(after) << "\"+\" turned grey after \"Применить\"";
}

// "Стандартная карточка" unticked on a type without a card layout, and "Применить": the card stays
// standard (a card without a layout is the standard card), the tick comes back, and the user is told why
// and what to do instead of seeing the tick come back without a word.
void anUntickedStandardCardWithoutALayoutIsExplained(TMainForm &form, TfmBaseTypes *list)
{
    ASSERT_NO_FATAL_FAILURE(focusType(list, QStringLiteral("Фото")));
    ASSERT_TRUE(list->aProp->isEnabled());
    bool tickedBefore = false, tickedAfter = false;
    QStringList told;
    ASSERT_TRUE(inTypeCard(list, [&](TfmTypeCard &card) {
        BoxAnswers boxes;
        tickedBefore = card.edCard->isChecked();
        card.PageControl->setCurrentWidget(card.tsGeneral);
        QApplication::processEvents();
        QTest::mouseClick(card.edCard, Qt::LeftButton, {}, QPoint(6, card.edCard->height() / 2));
        QApplication::processEvents();
        EXPECT_FALSE(card.edCard->isChecked());
        EXPECT_TRUE(card.BtnDesign->isEnabled());
        QTest::mouseClick(card.btnApply, Qt::LeftButton);
        QApplication::processEvents();
        tickedAfter = card.edCard->isChecked();
        told = boxes.texts;
        qvtest::saveScreenshot(&card, QStringLiteral("metadata_demo_typecard_standard_card"));
    }));
    EXPECT_TRUE(tickedBefore) << "the type has no card layout";
    EXPECT_TRUE(tickedAfter) << "a card without a layout is the standard card";
    ASSERT_EQ(told.size(), 1) << "the tick came back without a word";
    EXPECT_TRUE(told.first().contains(QStringLiteral("\"Стандартная карточка\""))) << told.first().toStdString();
    EXPECT_TRUE(told.first().contains(QStringLiteral("\"Дизайнер ...\""))) << told.first().toStdString();
    EXPECT_EQ(demoValue(*form.MainConn, QStringLiteral("select count(*) from APP_InstanceCards c join MD_BaseTypes b "
                                                       "on b.IdBaseType = c.IdBaseType where b.BaseTypeName = 'Фото' "
                                                       "and c.CardControls is not null")),
              QStringLiteral("0"));
}

// "Управление иконками" opened as the card's icon chooser belongs to the card: the window system keeps it
// over the card and the card over the main window (owned by the main window, the chooser took the main
// window over the card, and the card vanished from the screen).
void theIconChooserBelongsToTheCard(TfmBaseTypes *list)
{
    bool shown = false;
    QWidget *owner = nullptr;
    bool cardVisible = false;
    OnTypeCardShown = [&](TfmTypeCard &card) {
        // Once the card is up, as the user sees it: "Выбрать иконку…".
        QTimer::singleShot(0, &card, [&] {
            qvtest::whenModalShown([&](QWidget *modal) {
                shown = true;
                owner = modal->parentWidget();
                cardVisible = card.isVisible();
                qvtest::saveScreenshot(modal, QStringLiteral("metadata_demo_icon_chooser"));
                // Under a window system, the screen as the user sees it: the chooser over the card.
                if (QGuiApplication::platformName() == QLatin1String("xcb"))
                    modal->screen()->grabWindow(0).save(
                        QFileInfo(qvtest::saveScreenshot(modal, QStringLiteral("metadata_demo_icon_chooser")))
                            .absolutePath() +
                        QStringLiteral("/metadata_demo_icon_chooser_screen.png"));
                modal->close();
            });
            EXPECT_TRUE(card.btnSelectOpen->isEnabled());
            card.btnSelectOpen->click();
            EXPECT_EQ(owner, &card);
            EXPECT_TRUE(cardVisible);
            card.reject();
        });
    };
    list->aProp->trigger();
    OnTypeCardShown = nullptr;
    EXPECT_TRUE(shown);
}

TEST(DemoBaseTypes, TheMenuEntryOpensTheListWhosePropertiesOpenTheCard)
{
    QTemporaryDir classes;
    ASSERT_NO_FATAL_FAILURE(registerLibraries(classes));
    SetMessageBoxHandler([](MessageBoxKind, const QString &text, const QString &) {
        ADD_FAILURE() << text.toStdString();
        return int(mrYes);
    });
    TMainForm form;
    Tdm data(*form.MainConn);
    form.resize(1280, 800);
    form.show();
    LogInToDemo(form);
    ASSERT_TRUE(form.MainConn->connected());

    QAction *entry = FindMenuEntry(form.menuBar()->actions(), QStringLiteral("Управление базовыми типами"));
    ASSERT_NE(entry, nullptr);
    EXPECT_TRUE(entry->isEnabled());
    entry->trigger();
    QCoreApplication::processEvents();
    TfmBaseTypes *list = nullptr;
    for (QMdiSubWindow *w : form.MdiArea->subWindowList()) {
        if (auto *b = qobject_cast<TfmBaseTypes *>(w))
            list = b;
    }
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->windowTitle(), QStringLiteral("Управление базовыми типами"));

    TfrmTypesTree *tree = list->Tree;
    QStringList groups;
    qv::grid::TreeListNode *references = nullptr;
    for (int i = 0; i < tree->count(); ++i) {
        groups << tree->item(i)->text(0);
        if (tree->item(i)->text(0) == QStringLiteral("Справочники"))
            references = tree->item(i);
        if (tree->item(i)->text(0) == QStringLiteral("Архив")) {
            EXPECT_EQ(tree->item(i)->count(), 0) << "the empty group has no expand button";
        }
    }
    EXPECT_EQ(groups, (QStringList{QStringLiteral("Публикации"), QStringLiteral("Справочники"), QStringLiteral("Архив"),
                                   QStringLiteral("Элементы карточек")}));
    ASSERT_NE(references, nullptr);
    tree->expandNode(references, false);
    qv::grid::TreeListNode *author = nullptr;
    for (int i = 0; i < references->count(); ++i) {
        if (references->item(i)->text(0) == QStringLiteral("Автор"))
            author = references->item(i);
    }
    ASSERT_NE(author, nullptr);
    EXPECT_TRUE(tree->GetNodeInfo(author)->IsCheckedOut);
    tree->setFocusedTreeNode(author);
    list->UpdateActions();
    EXPECT_TRUE(list->aUnlock->isEnabled());
    tree->expandNode(author, false);
    tree->setFocusedTreeNode(references);
    QCoreApplication::processEvents();
    qvtest::saveScreenshot(&form, QStringLiteral("metadata_demo_basetypes"));
    applyFromTheCard(form, list);
    theRoleCommandsStayAfterApply(form, list);
    anUntickedStandardCardWithoutALayoutIsExplained(form, list);
    theIconChooserBelongsToTheCard(list);
    SetMessageBoxHandler({});
}

} // namespace

namespace {

// Ends the test program when the work it watches has not come back in time: a hang fails the run instead
// of blocking it.
class Watchdog {
public:
    Watchdog(int ms, std::string what) : m_what(std::move(what))
    {
        m_thread = std::thread([this, ms] {
            std::unique_lock lock(m_mutex);
            if (!m_done.wait_for(lock, std::chrono::milliseconds(ms), [this] { return m_finished; })) {
                std::fprintf(stderr, "%s did not come back within %d ms\n", m_what.c_str(), ms);
                std::fflush(stderr);
                std::_Exit(1);
            }
        });
    }
    ~Watchdog()
    {
        {
            std::lock_guard lock(m_mutex);
            m_finished = true;
        }
        m_done.notify_all();
        m_thread.join();
    }

private:
    std::string m_what;
    std::mutex m_mutex;
    std::condition_variable m_done;
    bool m_finished = false;
    std::thread m_thread;
};

int nodesBelow(const qv::grid::TreeListNode *node)
{
    int count = 0;
    for (int i = 0; i < node->count(); ++i)
        count += 1 + nodesBelow(node->item(i));
    return count;
}

// "*" on "Рубрика" (its attribute "Родительская рубрика" leads back to the type itself) with the search
// mode switched off by its tool button: the expansion stops after ten nodes and the key comes back at once.
void starOnTheRubric(TfmBaseTypes *list, const char *where, bool searchButton)
{
    SCOPED_TRACE(where);
    TfrmTypesTree *tree = list->Tree;
    qv::grid::TreeListNode *node = qvtest::typeNode(tree, QStringLiteral("Рубрика"));
    ASSERT_NE(node, nullptr);
    tree->window()->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(tree->window()));
    tree->view()->setFocus();
    tree->setFocusedTreeNode(node);
    ASSERT_TRUE(tree->testOption(qv::grid::TreeListOption::AutoSearch));
    auto *search = qobject_cast<QToolButton *>(list->ToolBar->widgetForAction(MainForm->Actions->dxDBGridAutoSearch1));
    ASSERT_NE(search, nullptr);
    MainForm->Actions->dxDBGridAutoSearch1->Update();
    if (searchButton)
        search->click();
    else
        tree->setOption(qv::grid::TreeListOption::AutoSearch, false);
    ASSERT_FALSE(tree->testOption(qv::grid::TreeListOption::AutoSearch)) << "the search mode is off";
    tree->view()->setFocus();

    QElapsedTimer timer;
    timer.start();
    {
        Watchdog watchdog(20000, std::string("\"*\" on \"Рубрика\" in ") + where);
        QTest::keyClick(tree->view(), Qt::Key_Asterisk);
    }
    EXPECT_LT(timer.elapsed(), 1000);
    EXPECT_TRUE(node->expanded());
    const int below = nodesBelow(node);
    EXPECT_GT(below, 3) << "the attributes and the related type are open";
    EXPECT_LT(below, 200) << "at most ten expansions";
    if (searchButton)
        search->click();
}

TEST(DemoBaseTypes, StarOnASelfRelatedTypeStopsInTheListAndTheChooser)
{
    QTemporaryDir classes;
    ASSERT_NO_FATAL_FAILURE(registerLibraries(classes));
    BoxAnswers boxes;
    TMainForm form;
    Tdm data(*form.MainConn);
    form.resize(1280, 800);
    form.show();
    LogInToDemo(form);
    ASSERT_TRUE(form.MainConn->connected());

    auto *list = qobject_cast<TfmBaseTypes *>(
        OpenFromDemoMenu(form, QStringLiteral("Управление базовыми типами"), TfmBaseTypes::staticMetaObject));
    ASSERT_NE(list, nullptr);
    starOnTheRubric(list, "the list", true);

    // "Развернуть все" of the main window (Ctrl+*) on the same tree: each group stops after ten nodes.
    list->Tree->Reload();
    list->Tree->view()->setFocus();
    list->Tree->setFocusedTreeNode(list->Tree->item(0));
    QElapsedTimer timer;
    timer.start();
    {
        Watchdog watchdog(20000, "\"Развернуть все\" in the list");
        QTest::keyClick(list->Tree->view(), Qt::Key_Asterisk, Qt::ControlModifier | Qt::KeypadModifier);
    }
    EXPECT_LT(timer.elapsed(), 1000);
    EXPECT_TRUE(list->Tree->item(0)->expanded());

    bool chosen = false;
    TfmBaseTypes *chooser = nullptr;
    OnBaseTypeChooserShown = [&](TfmBaseTypes &form) { chooser = &form; };
    qvtest::whenModalShown([&](QWidget *modal) {
        chosen = true;
        EXPECT_NE(chooser, nullptr);
        if (chooser)
            starOnTheRubric(chooser, "the chooser", false);
        qvtest::clickButton(modal, QStringLiteral("Отмена"));
    });
    EXPECT_EQ(SelectBaseTypeItem(u'T'), 0);
    OnBaseTypeChooserShown = nullptr;
    EXPECT_TRUE(chosen);
    EXPECT_TRUE(boxes.texts.isEmpty()) << boxes.texts.join(u'\n').toStdString();
}

} // namespace

namespace {

// "Автор" is held by the demo editor: "Свойства" asks to unlock it, "Нет" opens the card view-only, where
// "Стандартная карточка", "Ширина" and "Высота" take no change by mouse or keyboard.
TEST(DemoBaseTypes, AViewOnlyCardKeepsItsCardLayoutSettings)
{
    QTemporaryDir classes;
    ASSERT_NO_FATAL_FAILURE(registerLibraries(classes));
    BoxAnswers boxes({}, mrNo);
    BaseTypesWindow window;
    TfmBaseTypes *list = window.list;
    ASSERT_NE(list, nullptr);
    ASSERT_NO_FATAL_FAILURE(focusType(list, QStringLiteral("Автор")));

    bool shown = false;
    qvtest::whenModalShown([&](QWidget *modal) {
        auto *card = qobject_cast<TfmTypeCard *>(modal);
        shown = card != nullptr;
        if (!card)
            return;
        EXPECT_TRUE(card->ReadOnly);
        const bool standard = card->edCard->isChecked();
        const int width = card->edWidth->value(), height = card->edHeight->value();
        QTest::mouseClick(card->edCard, Qt::LeftButton, {}, QPoint(6, card->edCard->height() / 2));
        card->edCard->setFocus();
        QTest::keyClick(card->edCard, Qt::Key_Space);
        EXPECT_EQ(card->edCard->isChecked(), standard);
        for (QSpinBox *size : {card->edWidth, card->edHeight}) {
            size->setFocus();
            QTest::keyClick(size, Qt::Key_Up);
            QTest::keyClicks(size, QStringLiteral("7"));
        }
        EXPECT_EQ(card->edWidth->value(), width);
        EXPECT_EQ(card->edHeight->value(), height);
        EXPECT_EQ(card->Changes, 0);
        qvtest::saveScreenshot(card, QStringLiteral("metadata_demo_typecard_viewonly"));
        card->reject();
    });
    list->aProp->trigger();
    EXPECT_TRUE(shown);
    EXPECT_FALSE(boxes.texts.isEmpty()) << "the unlock question";
}

// The icon chooser of the card ("Выбрать иконку…") asks about the library's unsaved edits as the library
// opened from the menu does: a category renamed in the chooser, then "OK": "Сохранить изменения?";
// "Отмена" keeps the chooser open with the edit, "Да" closes it and stores the new name.
TEST(DemoBaseTypes, TheCardsIconChooserAsksBeforeDroppingARenamedCategory)
{
    QTemporaryDir classes;
    ASSERT_NO_FATAL_FAILURE(registerLibraries(classes));
    qvtest::Watchdog watchdog(180);
    BoxAnswers boxes({mrCancel, mrYes}, mrNo);
    BaseTypesWindow window;
    TfmBaseTypes *list = window.list;
    ASSERT_NE(list, nullptr);
    ASSERT_NO_FATAL_FAILURE(focusType(list, QStringLiteral("Статья")));

    const QString renamed = QStringLiteral("Категория из выбора иконки");
    int group = 0;
    TfmIconSet *library = nullptr;
    OnIconChooserShown = [&](TfmIconSet &chooser) { library = &chooser; };
    bool cardShown = false, chooserShown = false, stayedAfterCancel = false, closedAfterYes = false;
    qvtest::whenModalShown([&](QWidget *modal) {
        auto *card = qobject_cast<TfmTypeCard *>(modal);
        cardShown = card != nullptr;
        if (!card)
            return;
        qvtest::whenModalShown([&](QWidget *chooser) {
            chooserShown = library != nullptr && chooser->isAncestorOf(library->Tree);
            if (!chooserShown) {
                chooser->close();
                return;
            }
            group = library->spGroups->fieldByName(u"IdGroup")->asInteger();
            // The current category renamed in the tree with the keys.
            QTreeView *categories = library->Tree->view();
            categories->setFocus();
            QTest::keyClick(categories, Qt::Key_F2);
            QWidget *editor = categories->indexWidget(categories->currentIndex());
            if (auto *line = editor != nullptr ? editor->findChild<QLineEdit *>() : nullptr)
                editor = line;
            if (editor == nullptr) {
                ADD_FAILURE() << "F2 opened no editor on the category";
                chooser->close();
                return;
            }
            QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
            qvtest::typeText(editor, renamed);
            QTest::keyClick(editor, Qt::Key_Return);
            QPushButton *ok = chooser->findChild<QPushButton *>();
            for (QPushButton *b : chooser->findChildren<QPushButton *>())
                if (b->text() == QStringLiteral("OK") && b->isVisible())
                    ok = b;
            QTest::mouseClick(ok, Qt::LeftButton);
            QCoreApplication::processEvents();
            stayedAfterCancel = chooser->isVisible();
            QTest::mouseClick(ok, Qt::LeftButton);
            QCoreApplication::processEvents();
            closedAfterYes = !chooser->isVisible();
        }, 60000);
        QTest::mouseClick(card->btnSelectOpen, Qt::LeftButton);
        card->reject();
    }, 60000);
    list->aProp->trigger();
    OnIconChooserShown = nullptr;
    EXPECT_TRUE(cardShown);
    EXPECT_TRUE(chooserShown);
    EXPECT_EQ(boxes.texts, QStringList(2, QStringLiteral("Сохранить изменения?")));
    EXPECT_TRUE(stayedAfterCancel) << "\"Отмена\" closed the chooser";
    EXPECT_TRUE(closedAfterYes);
    ASSERT_GT(group, 0);
    EXPECT_EQ(DemoValue(*window.form.MainConn, QStringLiteral("select GroupName from vw_APP_IconGroups where IdGroup = :g"),
                        {group})
                  .toString(),
              renamed);
}

} // namespace
