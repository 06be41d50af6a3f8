// The windows of the demo menu in a main window of the size it has without a window manager (915 x 590):
// each opens wholly inside the MDI area, in front of the others and active, also over a maximised list and
// when a card replaces the list's open card; a stored layout larger than the area is shrunk into it. The
// titles are the windows' own captions, with nothing appended, and no dialog goes without a caption.

#include "app/programparts.h"
#include "browse/tfmmetadata.h"
#include "browse/tfrmmetadata.h"
#include "cards/card/tfrminstancecard.h"
#include "cards/framework/tzrattributecontrol.h"
#include "platform/com/comruntime.h"
#include "platform/data/datasets/field.h"
#include "platform/grid/dbgrid/dbgrid.h"
#include "platform/grid/treelist/gridcolumn.h"
#include "qel_common/data/tqeladoquery.h"
#include "qel_common/ui/commandicons.h"
#include "qel_common/ui/messageboxes.h"
#include "shell/datamodule/tdm.h"
#include "shell/main/tfmmdiowner.h"
#include "shell/main/tmainactions.h"
#include "shell/main/tmainform.h"
#include "shell/main/tprogram.h"
#include "shell/ui/tregistryinifile.h"

#include "boxanswers.h"
#include "demologin.h"
#include "gridcell.h"
#include "qstringprint.h"
#include "qvtest.h"
#include "toolbarpictures.h"
#include "watchdog.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QGuiApplication>
#include <QHeaderView>
#include <QImage>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QTreeView>

#include <gtest/gtest.h>

#include <iostream>

#include <unistd.h>

namespace {

// What the program does before its application object exists (the test program's main makes it): the
// demo's "Справка" entries open the browser. As root the web engine's sandbox cannot start.
const bool g_prepared = [] {
    if (geteuid() == 0)
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    PrepareProgram();
    return true;
}();

class DemoMenuWindows : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        ASSERT_TRUE(g_prepared);
        const qvtest::Watchdog watchdog(120);
        static QTemporaryDir classes;
        qputenv("QV_CLASS_REGISTRY_FILE", classes.filePath(QStringLiteral("classes.reg")).toLocal8Bit());
        ASSERT_EQ(qv::com::RegisterServerLibrary(QStringLiteral(QV_PELLION2_LIBRARY)), qv::com::S_OK);
        RegisterProgramParts();
        SetMessageBoxHandler([](MessageBoxKind, const QString &text, const QString &) {
            ADD_FAILURE() << text.toStdString();
            return int(mrNo);
        });
        openMainWindow();
        SetMessageBoxHandler({});
    }
    // The main window as the program makes it (its hidden SQL console joined), at the size it has without a
    // window manager, logged in to the demo.
    static void openMainWindow()
    {
        form = new TMainForm;
        data = new Tdm(*form->MainConn);
        JoinProgramParts(*form);
        form->resize(915, 590);
        form->show();
        LogInToDemo(*form);
    }
    static void TearDownTestSuite() { CloseDemoMainWindow(form, data); }
    void SetUp() override
    {
        ASSERT_TRUE(form->MainConn->connected());
        SetMessageBoxHandler([](MessageBoxKind, const QString &text, const QString &) {
            ADD_FAILURE() << text.toStdString();
            return int(mrNo);
        });
    }
    void TearDown() override
    {
        // Every window a test opened goes, so that the next one starts from an empty area.
        for (QMdiSubWindow *w : form->MdiArea->subWindowList())
            w->close();
        settle();
        SetMessageBoxHandler({});
    }

    static void settle()
    {
        for (int i = 0; i < 5; ++i) {
            QApplication::processEvents();
            QTest::qWait(10);
        }
    }
    // The window that the menu entry opens. "Просмотр событий" asks for the period of the events first,
    // and the test takes the one it offers.
    static QMdiSubWindow *openFromMenu(const QString &entry,
                                       const QMetaObject &windowClass = QMdiSubWindow::staticMetaObject)
    {
        if (entry == QStringLiteral("Просмотр событий"))
            qvtest::whenModalShown([](QWidget *modal) {
                EXPECT_EQ(modal->windowTitle().toStdString(), "Выбор периода");
                qvtest::clickButton(modal, QStringLiteral("OK"));
            });
        return OpenFromDemoMenu(*form, entry, windowClass);
    }
    static QRect client() { return form->MdiArea->viewport()->rect(); }
    // A double click on the row of the list that shows the title, as the mouse makes it: a click, then the
    // double click.
    static void doubleClickRow(qv::grid::DBGrid *grid, const QString &instanceName)
    {
        const int row = qvtest::gridRowOf(grid, QStringLiteral("InstanceName"), instanceName);
        ASSERT_GE(row, 0) << instanceName.toStdString();
        QTreeView *view = grid->view();
        const QPoint at = view->visualRect(qvtest::gridCell(grid, row, QStringLiteral("InstanceName"))).center();
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, at);
    }
    // The MDI child painted over the others.
    static QMdiSubWindow *front()
    {
        const QList<QMdiSubWindow *> order = form->MdiArea->subWindowList(QMdiArea::StackingOrder);
        return order.isEmpty() ? nullptr : order.last();
    }
    static std::string title(const QWidget *w)
    {
        return w != nullptr ? w->windowTitle().toStdString() : std::string("<none>");
    }
    static TfmMetaData *open(const QString &text)
    {
        return qobject_cast<TfmMetaData *>(OpenFromDemoMenu(*form, text, TfmMetaData::staticMetaObject));
    }
    // The title as the window system shows it: Qt appends the application's display name, where one was
    // set, to the title of every top-level window.
    static QString shownTitle(const QWidget *w)
    {
        const QString display = QGuiApplication::applicationDisplayName();
        if (display != QCoreApplication::applicationName() && !w->windowTitle().endsWith(display))
            return w->windowTitle() + QStringLiteral(" \u2014 ") + display;
        return w->windowTitle();
    }
    static void expectInsideAndInFront(QMdiSubWindow *w, const QString &what)
    {
        ASSERT_NE(w, nullptr) << what.toStdString();
        EXPECT_TRUE(client().contains(w->geometry()))
            << what.toStdString() << ": " << w->geometry().x() << ',' << w->geometry().y() << ' ' << w->width() << 'x'
            << w->height() << " in " << client().width() << 'x' << client().height();
        EXPECT_EQ(title(form->MdiArea->activeSubWindow()), title(w)) << what.toStdString();
        EXPECT_EQ(title(front()), title(w)) << what.toStdString();
    }

    static TMainForm *form;
    static Tdm *data;

private:
    // From set-up to tear-down: a window that waits for an answer nobody gives fails the test.
    const qvtest::Watchdog m_watchdog{90};
};

TMainForm *DemoMenuWindows::form = nullptr;
Tdm *DemoMenuWindows::data = nullptr;

} // namespace

TEST_F(DemoMenuWindows, EveryWindowOfTheMenuOpensWhollyInsideTheAreaInFrontAndActive)
{
    // "Статьи" takes the area's top left corner first, so that the area places the next ones beside it.
    ASSERT_NE(open(QStringLiteral("Статьи")), nullptr);
    settle();
    int n = 0;
    for (const char *text : {"Отчёты", "Просмотр событий", "Управление иконками", "Службы", "Календарь публикаций",
                             "Форум (модерация)", "Экспорт данных", "Управление базовыми типами"}) {
        const QString entry = QString::fromUtf8(text);
        ++n;
        QMdiSubWindow *w = openFromMenu(entry);
        settle();
        expectInsideAndInFront(w, entry);
        qvtest::saveScreenshot(form, QStringLiteral("demomenu-%1").arg(n, 2, 10, QLatin1Char('0')));
    }
}

// Every tool button of the windows that the demo's menu opens shows a picture of what it does: none without
// one, none with only the first letter of its caption on a tile (what stands in where neither the icon theme
// nor the program's own drawings have the command's picture). Every entry of the menu is opened in turn; an
// entry that asks something in a dialog first gets the answer the dialog offers ("Просмотр событий" its
// period), any other dialog is closed unanswered.
TEST_F(DemoMenuWindows, EveryToolButtonOfTheMenuWindowsShowsAPicture)
{
    qvtest::ToolBarPictures pictures;
    const auto look = [&](QWidget *window, const QString &entry) {
        pictures.look(
            window, [&entry](QToolBar *) { return entry; }, true);
    };
    const QList<QAction *> entries = DemoMenuEntries(*form);
    ASSERT_GT(entries.size(), 15);
    // Dialogs that show while an entry opens its window.
    QStringList dialogs;
    QTimer answer;
    answer.setInterval(10);
    QObject::connect(&answer, &QTimer::timeout, [&dialogs] {
        QWidget *modal = QApplication::activeModalWidget();
        if (modal == nullptr || !modal->isVisible())
            return;
        if (modal->windowTitle() == QStringLiteral("Выбор периода")) {
            qvtest::clickButton(modal, QStringLiteral("OK"));
            return;
        }
        dialogs << modal->windowTitle();
        if (auto *dialog = qobject_cast<QDialog *>(modal))
            dialog->reject();
        else
            modal->close();
    });
    // The windows that open at the login ("Статьи") go, so that their entries open them again.
    for (QMdiSubWindow *w : form->MdiArea->subWindowList())
        w->close();
    settle();
    int windows = 0;
    QStringList withoutWindow;
    for (QAction *entry : std::as_const(entries)) {
        const QString text = entry->text();
        const QList<QMdiSubWindow *> before = form->MdiArea->subWindowList();
        answer.start();
        entry->trigger();
        settle();
        answer.stop();
        for (QMdiSubWindow *w : form->MdiArea->subWindowList()) {
            if (before.contains(w))
                continue;
            ++windows;
            look(w, text);
            for (const auto &[caption, file] : {std::pair{"Элементы презентации", "demomenu-pictures-slots"},
                                                std::pair{"Управление операциями", "demomenu-pictures-actions"}}) {
                if (text == QString::fromUtf8(caption)) {
                    w->showMaximized();
                    settle();
                    qvtest::saveScreenshot(form, QString::fromLatin1(file));
                }
            }
            if (text == QStringLiteral("Просмотр событий"))
                qvtest::saveScreenshot(w, QStringLiteral("demomenu-pictures-events"));
            if (text == QStringLiteral("Управление базовыми типами"))
                qvtest::saveScreenshot(w, QStringLiteral("demomenu-pictures-basetypes"));
        }
        if (form->MdiArea->subWindowList().size() == before.size())
            withoutWindow << text;
        for (QMdiSubWindow *w : form->MdiArea->subWindowList())
            w->close();
        settle();
    }
    std::cout << "menu entries " << entries.size() << ", windows " << windows << ", tool buttons " << pictures.buttons
              << "; without a window: " << withoutWindow.join(u", ").toStdString()
              << "; dialogs closed: " << dialogs.join(u", ").toStdString() << std::endl;
    EXPECT_TRUE(withoutWindow.isEmpty()) << withoutWindow.join(u", ").toStdString();
    EXPECT_GT(windows, 15);
    EXPECT_GT(pictures.buttons, 100);
    EXPECT_TRUE(pictures.withoutPicture.isEmpty()) << pictures.withoutPicture.join(u", ").toStdString();
    EXPECT_TRUE(pictures.letterTiles.isEmpty()) << pictures.letterTiles.join(u", ").toStdString();
}

TEST_F(DemoMenuWindows, AStoredLayoutLargerThanTheAreaIsShrunkIntoIt)
{
    auto *events =
        qobject_cast<TfmMDIOwner *>(openFromMenu(QStringLiteral("Просмотр событий"), TfmMDIOwner::staticMetaObject));
    ASSERT_NE(events, nullptr);
    const QString key = events->GetLayoutKey();
    events->close();
    settle();
    {
        TRegistryIniFile ini(key);
        ini.WriteInteger(QStringLiteral("Layout"), QStringLiteral("Width"), 3000);
        ini.WriteInteger(QStringLiteral("Layout"), QStringLiteral("Height"), 2000);
    }
    QMdiSubWindow *again = openFromMenu(QStringLiteral("Просмотр событий"), TfmMDIOwner::staticMetaObject);
    settle();
    expectInsideAndInFront(again, QStringLiteral("stored 3000 x 2000"));
    qvtest::saveScreenshot(form, QStringLiteral("demomenu-stored-layout"));
}

TEST_F(DemoMenuWindows, WindowsOpenInFrontOfAMaximisedList)
{
    TfmMetaData *articles = open(QStringLiteral("Статьи"));
    ASSERT_NE(articles, nullptr);
    articles->showMaximized();
    settle();

    // A card, then a second one that replaces it as the list's open card.
    ASSERT_TRUE(articles->Data->spRight->locate(QStringLiteral("IdInstance"), 8));
    articles->Data->aProp->trigger();
    settle();
    ASSERT_NE(articles->Data->EditCard, nullptr);
    expectInsideAndInFront(qobject_cast<QMdiSubWindow *>(articles->Data->EditCard->HostWindow()),
                           QStringLiteral("card 8"));
    // A click on the list brings it forward over the card; a double click on another row opens that one
    // in the card.
    QWidget *rowsView = articles->Data->dxDBGrid1->view()->viewport();
    QTest::mouseClick(rowsView, Qt::LeftButton, Qt::NoModifier,
                      QPoint(rowsView->width() - 20, rowsView->height() - 20));
    settle();
    EXPECT_EQ(title(form->MdiArea->activeSubWindow()), title(articles));
    doubleClickRow(articles->Data->dxDBGrid1, QStringLiteral("Запуск нового спутника связи"));
    settle();
    ASSERT_NE(articles->Data->EditCard, nullptr);
    auto *card = qobject_cast<QMdiSubWindow *>(articles->Data->EditCard->HostWindow());
    expectInsideAndInFront(card, QStringLiteral("card 7 replacing card 8"));
    EXPECT_EQ(articles->Data->EditCard->IdInstance, 7);
    qvtest::saveScreenshot(form, QStringLiteral("demomenu-replacing-card"));

    // A window of the menu over the maximised list.
    form->MdiArea->setActiveSubWindow(articles);
    settle();
    expectInsideAndInFront(
        OpenFromDemoMenu(*form, QStringLiteral("Управление базовыми типами"), QMdiSubWindow::staticMetaObject),
        QStringLiteral("Управление базовыми типами"));
}

// With a card open behind the maximised list, a click on another row shows that row in the card and leaves
// the list in front and focused, so that the next click (the second of a double click) or key goes to the
// list; the double click brings the card forward. The card gives its instance back as it follows the row and
// the list reads its rows again: the row shown is the one clicked, also where the new reading orders them
// otherwise.
TEST_F(DemoMenuWindows, ARowClickedWithTheCardBehindTheListShowsInTheCardAndTheListStaysInFront)
{
    TfmMetaData *articles = open(QStringLiteral("Статьи"));
    ASSERT_NE(articles, nullptr);
    articles->showMaximized();
    settle();
    qv::grid::DBGrid *grid = articles->Data->dxDBGrid1;
    QTreeView *view = grid->view();
    // A card of "Городские новости недели", opened with a double click on its row.
    doubleClickRow(grid, QStringLiteral("Городские новости недели"));
    settle();
    ASSERT_NE(articles->Data->EditCard, nullptr);
    auto *card = qobject_cast<QMdiSubWindow *>(articles->Data->EditCard->HostWindow());
    expectInsideAndInFront(card, QStringLiteral("card 9"));
    EXPECT_EQ(articles->Data->EditCard->IdInstance, 9);

    // The list brought forward with a click on it, then a click on the row of another article.
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {},
                      QPoint(view->viewport()->width() - 20, view->viewport()->height() - 20));
    settle();
    ASSERT_EQ(title(form->MdiArea->activeSubWindow()), title(articles));
    const int launch =
        qvtest::gridRowOf(grid, QStringLiteral("InstanceName"), QStringLiteral("Запуск нового спутника связи"));
    ASSERT_GE(launch, 0);
    qvtest::clickGridCell(grid, launch, QStringLiteral("InstanceName"));
    settle();
    EXPECT_EQ(articles->Data->EditCard->IdInstance, 7) << "the card shows another row than the one clicked";
    EXPECT_EQ(articles->Data->GetCurrentInstanceId(), 7) << "the list stands on another row than the one clicked";
    EXPECT_EQ(title(form->MdiArea->activeSubWindow()), title(articles)) << "a click on a row activated the card";
    EXPECT_EQ(title(front()), title(articles)) << "a click on a row brought the card over the list";
    EXPECT_TRUE(view->hasFocus()) << "a click on a row took the focus from the list";
    const QModelIndexList selected = view->selectionModel()->selectedRows();
    ASSERT_EQ(selected.size(), 1);
    EXPECT_EQ(qvtest::gridCellText(grid, selected.first().row(), QStringLiteral("InstanceName")).toStdString(),
              "Запуск нового спутника связи")
        << "the row marked selected is not the row clicked";
    qvtest::saveScreenshot(form, QStringLiteral("demomenu-row-clicked"));

    // A double click on that row brings the card forward with it.
    doubleClickRow(grid, QStringLiteral("Запуск нового спутника связи"));
    settle();
    expectInsideAndInFront(card, QStringLiteral("card 7 by double click"));
    EXPECT_EQ(articles->Data->EditCard->IdInstance, 7);
}

TEST_F(DemoMenuWindows, TitlesAreTheWindowsOwnCaptions)
{
    const QString caption = data->GetPublisherSetting(QStringLiteral("Application_Title"));
    ASSERT_FALSE(caption.isEmpty());
    EXPECT_EQ(shownTitle(form).toStdString(), caption.toStdString());

    // The hidden SQL console's code prompt: a dialog with a caption of its own and nothing appended.
    QString prompt;
    qvtest::whenModalShown([&](QWidget *modal) {
        prompt = shownTitle(modal);
        static_cast<QDialog *>(modal)->reject();
    });
    ASSERT_TRUE(form->Actions->aWindow->isEnabled());
    form->Actions->aWindow->trigger();
    settle();
    EXPECT_EQ(prompt.toStdString(), "Код доступа");

    // The card of a new article, from the list's "Создать объект" menu.
    TfmMetaData *articles = open(QStringLiteral("Статьи"));
    ASSERT_NE(articles, nullptr);
    settle();
    articles->Data->aInsert->trigger();
    settle();
    QAction *newArticle = nullptr;
    for (QAction *a : articles->Data->pmNew->actions())
        if (a->text() == QStringLiteral("Статья"))
            newArticle = a;
    articles->Data->pmNew->hide();
    ASSERT_NE(newArticle, nullptr);
    // The card opens as a dialog: its title read, it is cancelled (the presets it got are no change to keep).
    QString cardTitle;
    BoxAnswers answers({}, mrNo);
    qvtest::whenModalShown([&](QWidget *modal) {
        cardTitle = shownTitle(modal);
        auto *card = modal->findChild<TfrmInstanceCard *>();
        ASSERT_NE(card, nullptr);
        card->aCancel->trigger();
    });
    newArticle->trigger();
    settle();
    EXPECT_EQ(cardTitle.toStdString(), "Статья - Новый объект");
}

TEST_F(DemoMenuWindows, TheSortedColumnShowsItsDirectionInTheHeader)
{
    TfmMetaData *articles = open(QStringLiteral("Статьи"));
    ASSERT_NE(articles, nullptr);
    articles->showMaximized();
    settle();
    qv::grid::DBGrid *grid = articles->Data->dxDBGrid1;
    qv::grid::GridColumn *title = grid->columnByFieldName(QStringLiteral("InstanceName"));
    qv::grid::GridColumn *type = nullptr;
    for (qv::grid::GridColumn *c : grid->columns())
        if (c->caption() == QStringLiteral("Тип") && c->visible())
            type = c;
    ASSERT_NE(title, nullptr);
    ASSERT_NE(type, nullptr);
    QHeaderView *header = grid->view()->header();
    // The darkest pixel at a section's right end, where the mark stands, away from the caption and from
    // the line between the sections.
    auto darkestAtTheEnd = [header](const QImage &image, int section) {
        const int right = header->sectionViewportPosition(section) + header->sectionSize(section) - 1;
        int darkest = 255;
        for (int x = right - 16; x < right - 2; ++x)
            for (int y = 2; y < header->height() - 2; ++y)
                darkest = std::min(darkest, qGray(image.pixel(x, y)));
        return darkest;
    };
    const int point = title->index();
    for (int click = 0; click < 2; ++click) {
        const qv::grid::SortOrder before = title->sorted();
        // A click on the caption, as the user sorts: the other direction, or ascending the first time.
        QTest::mouseClick(header->viewport(), Qt::LeftButton, Qt::NoModifier,
                          QPoint(header->sectionViewportPosition(point) + 20, header->height() / 2));
        settle();
        EXPECT_EQ(title->sorted(), before == qv::grid::SortOrder::Ascending ? qv::grid::SortOrder::Descending
                                                                            : qv::grid::SortOrder::Ascending);
        const QImage image = header->grab().toImage();
        qvtest::saveScreenshot(header, QStringLiteral("demomenu-sorted-%1").arg(click));
        EXPECT_LT(darkestAtTheEnd(image, point), 190) << "no mark at the sorted column's end, click " << click;
        EXPECT_GT(darkestAtTheEnd(image, type->index()), 190) << "a mark at an unsorted column, click " << click;
    }
}

TEST_F(DemoMenuWindows, ACardSavedWithOkLeavesItsRowFreeInTheList)
{
    TfmMetaData *articles = open(QStringLiteral("Статьи"));
    ASSERT_NE(articles, nullptr);
    settle();
    TQELADOQuery *rows = articles->Data->spRight;
    ASSERT_TRUE(rows->locate(QStringLiteral("IdInstance"), 8));
    articles->Data->aProp->trigger();
    settle();
    TfrmInstanceCard *card = articles->Data->EditCard;
    ASSERT_NE(card, nullptr);
    auto *lead = qobject_cast<TZRAttributeControl *>(card->FindAttribControl(QStringLiteral("Article.Lead"), false));
    ASSERT_NE(lead, nullptr);
    lead->SetNewValue(lead->GetStringValue() + QStringLiteral(" (дополнено)"));
    // OK saves and closes the card, which gives the instance back.
    card->aOk->trigger();
    settle();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    settle();
    EXPECT_EQ(DemoValue(*form->MainConn,
                        QStringLiteral("select count(*) from APP_CheckOuts where ItemType = 'I' and DBID = 8"))
                  .toInt(),
              0);
    ASSERT_TRUE(rows->locate(QStringLiteral("IdInstance"), 8));
    EXPECT_EQ(rows->fieldByName(u"IsCheckedOut")->asInteger(), 0) << "the list shows a lock on a row that nobody holds";
    qvtest::saveScreenshot(articles, QStringLiteral("demomenu-after-save"));
}

// Two cards changed, each opened from its list ("Статьи", "Авторы"), and the program left with
// "Подключение" → "Выход" → "Да": the last card asks about its changes, and "Отмена" there stops the exit.
// No other card is asked, every window stays open, both cards keep their edits and their instances.
TEST_F(DemoMenuWindows, CancelOnACardsQuestionWhileLeavingTheProgramStopsTheExit)
{
    struct Opened {
        TfmMetaData *list = nullptr;
        QPointer<TfrmInstanceCard> card;
        int id = 0;
    };
    const auto openCard = [](const QString &entry, int id, const QString &alias) {
        Opened opened;
        opened.id = id;
        opened.list = open(entry);
        if (opened.list == nullptr) {
            ADD_FAILURE() << "no list " << entry.toStdString();
            return opened;
        }
        settle();
        const QString name =
            DemoValue(*form->MainConn, QStringLiteral("select InstanceName from MD_Instances where IdInstance = :i"),
                      {id})
                .toString();
        doubleClickRow(opened.list->Data->dxDBGrid1, name);
        settle();
        opened.card = opened.list->Data->EditCard;
        if (!opened.card) {
            ADD_FAILURE() << "no card of " << name.toStdString();
            return opened;
        }
        auto *control = qobject_cast<TZRAttributeControl *>(opened.card->FindAttribControl(alias, false));
        if (control == nullptr || control->Control() == nullptr) {
            ADD_FAILURE() << "no control " << alias.toStdString();
            return opened;
        }
        control->Control()->setFocus(Qt::MouseFocusReason);
        QTest::keyClick(control->Control(), Qt::Key_End);
        QTest::keyClicks(control->Control(), QStringLiteral(" x"));
        settle();
        EXPECT_TRUE(opened.card->Modified) << alias.toStdString();
        return opened;
    };
    const Opened article = openCard(QStringLiteral("Статьи"), 8, QStringLiteral("Article.Title"));
    const Opened author = openCard(QStringLiteral("Авторы"), 4, QStringLiteral("Author.FullName"));
    // The cards' edits are dropped at the end, so that the tear-down closes the windows without a question.
    const auto dropEdits = qScopeGuard([&] {
        for (const Opened *opened : {&article, &author})
            if (opened->card)
                opened->card->Modified = false;
    });
    ASSERT_TRUE(article.card && author.card);
    const QString held = QStringLiteral("select count(*) from APP_CheckOuts where ItemType = 'I' and DBID = :i");
    QList<QPointer<QMdiSubWindow>> windows;
    for (QMdiSubWindow *w : form->MdiArea->subWindowList())
        windows << w;
    ASSERT_EQ(windows.size(), 4);

    BoxAnswers boxes({mrYes, mrCancel}, mrCancel);
    QMenuBar *bar = form->menuBar();
    QAction *connection = nullptr;
    for (QAction *a : bar->actions())
        if (a->text().remove(u'&') == QStringLiteral("Подключение"))
            connection = a;
    ASSERT_NE(connection, nullptr);
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(connection).center());
    QMenu *menu = connection->menu();
    ASSERT_TRUE(QTest::qWaitFor([menu] { return menu->isVisible(); }));
    QAction *exit = nullptr;
    for (QAction *a : menu->actions())
        if (a->text().remove(u'&') == QStringLiteral("Выход"))
            exit = a;
    ASSERT_NE(exit, nullptr);
    QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(exit).center());
    settle();

    EXPECT_EQ(boxes.texts, (QStringList{QStringLiteral("Вы действительно хотите завершить работу с программой?"),
                                        QStringLiteral("Были сделаны изменения. Хотите их сохранить?")}));
    EXPECT_TRUE(form->isVisible());
    for (const QPointer<QMdiSubWindow> &w : windows) {
        ASSERT_FALSE(w.isNull()) << "a window closed";
        EXPECT_TRUE(w->isVisible()) << title(w);
    }
    for (const Opened *opened : {&article, &author}) {
        ASSERT_TRUE(opened->card);
        EXPECT_TRUE(opened->card->Modified);
        EXPECT_EQ(opened->card->IdInstance, opened->id);
        EXPECT_EQ(DemoValue(*form->MainConn, held, {opened->id}).toInt(), 1);
    }
    qvtest::saveScreenshot(form, QStringLiteral("demomenu-exit-cancelled"));
}

// Leaving the program with an article's card open: once the question is answered, the card closes while
// the connection is still open and gives the article back, with no error shown.
TEST_F(DemoMenuWindows, LeavingTheProgramWithACardOpenGivesTheInstanceBack)
{
    TfmMetaData *articles = open(QStringLiteral("Статьи"));
    ASSERT_NE(articles, nullptr);
    settle();
    doubleClickRow(articles->Data->dxDBGrid1, QStringLiteral("Открытие года в биологии"));
    settle();
    ASSERT_NE(articles->Data->EditCard, nullptr);
    const QString held = QStringLiteral("select count(*) from APP_CheckOuts where ItemType = 'I' and DBID = 8");
    ASSERT_EQ(DemoValue(*form->MainConn, held).toInt(), 1);
    // The question to leave answered yes; any other box fails the test.
    QStringList asked;
    SetMessageBoxHandler([&asked](MessageBoxKind, const QString &text, const QString &) {
        asked << text;
        return int(text == QStringLiteral("Вы действительно хотите завершить работу с программой?") ? mrYes : mrNo);
    });
    EXPECT_TRUE(form->close());
    settle();
    EXPECT_EQ(asked, QStringList{QStringLiteral("Вы действительно хотите завершить работу с программой?")});
    EXPECT_TRUE(form->MdiArea->subWindowList().isEmpty() || !form->MdiArea->subWindowList().first()->isVisible());
    EXPECT_EQ(DemoValue(*form->MainConn, held).toInt(), 0) << "the article stays checked out after the program ended";
    // A new main window for the tests that follow.
    SetMessageBoxHandler({});
    CloseDemoMainWindow(form, data);
    openMainWindow();
}
