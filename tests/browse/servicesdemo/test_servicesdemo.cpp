// "Службы" and the service card on the demo information space: the dock panel arithmetic, the step
// colours, the refresh timer, start and stop (also refused for a login without the right), the card's
// statements with their returned keys, the instance picker, and the closing question.

#include "browse/browselibrary.h"
#include "browse/tfmservicecard.h"
#include "browse/tfmservices.h"
#include "browse/tfmstatus.h"
#include "platform/data/connection/connection.h"
#include "platform/data/datasets/field.h"
#include "platform/data/datasets/storedproc.h"
#include "platform/grid/editors/dbedit.h"
#include "platform/grid/dbgrid/dbgrid.h"
#include "platform/grid/dbgrid/dbtreelist.h"
#include "platform/grid/treelist/gridcolumn.h"
#include "platform/grid/treelist/treelist.h"
#include "qel_common/data/datasetroutines.h"
#include "qel_common/data/tqeladoquery.h"
#include "qel_common/ui/messageboxes.h"
#include "shell/main/shelltexts.h"
#include "shell/datamodule/tdm.h"
#include "shell/main/tmainform.h"
#include "shell/ui/tregistryinifile.h"

#include "demologin.h"
#include "qvtest.h"
#include "shelldbtest.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QHeaderView>
#include <QDockWidget>
#include <QKeyEvent>
#include <QMainWindow>
#include <QMdiArea>
#include <QStyleOptionViewItem>
#include <QTabWidget>
#include <QToolButton>
#include <QTest>
#include <QTimer>
#include <QTreeView>
#include <gtest/gtest.h>

#include <vector>

namespace {

using shelltest::sqlValue;

// DockPanelExtent divides before it multiplies, as these rows show. A left panel takes width / 3,
// so 901 gives 300 and 2 gives 0. A bottom panel takes (height / 4) * 3, so 603 gives 150 * 3 =
// 450 and 7 gives 1 * 3 = 3. A panel that is not shown is 0 whatever the client size.
TEST(ServicesArithmetic, DockPanelSizes)
{
    using P = TfmServices::TDockPanel;
    // One row of the table: which panel, whether it is shown, the client size it is measured
    // against, and the extent expected back.
    struct Case {
        P panel;
        bool show;
        QSize client;
        int extent;
    };
    const Case cases[] = {
        {P::Left, true, {900, 600}, 300},   {P::Left, true, {901, 600}, 300},  {P::Left, true, {2, 600}, 0},
        {P::Bottom, true, {900, 600}, 450}, {P::Bottom, true, {900, 603}, 450}, {P::Bottom, true, {900, 7}, 3},
        {P::Left, false, {900, 600}, 0},    {P::Bottom, false, {900, 600}, 0},
    };
    for (const Case &c : cases) {
        // The panel is printed as its integer value, so a failing row can be found in the table by
        // its panel, flag and size.
        SCOPED_TRACE(testing::Message() << int(c.panel) << ' ' << c.show << ' ' << c.client.width() << 'x'
                                        << c.client.height());
        EXPECT_EQ(TfmServices::DockPanelExtent(c.panel, c.show, c.client), c.extent);
    }
    // Hiding a panel that still holds more than one visible docked window does nothing.
    EXPECT_TRUE(TfmServices::DockPanelChanges(false, 0));
    EXPECT_TRUE(TfmServices::DockPanelChanges(false, 1));
    // Two visible windows is the first count at which hiding is refused. When showing, the count
    // plays no part, as the last check shows.
    EXPECT_FALSE(TfmServices::DockPanelChanges(false, 2));
    EXPECT_TRUE(TfmServices::DockPanelChanges(true, 2));
}

// StepFontColor returns whether the text names a colour and writes it only then. Names match
// whatever their case ("CLBLUE"). "$" hex and plain decimal are read in $00BBGGRR order, so 255 is
// red. A selected cell gets each channel as 255 minus its value. Green (0, 128, 0) becomes (255,
// 127, 255), yellow (255, 255, 0) becomes (0, 0, 255), and 16777215, all channels full, becomes
// black.
TEST(ServicesArithmetic, StepColoursAreReadAndInvertedInSelectedCells)
{
    struct Case {
        const char *text;
        bool selected;
        bool colour;
        QRgb rgb;
    };
    // Blank, non-Latin, unknown-name and partly numeric texts are all rejected; none of them may
    // touch the colour passed in.
    const Case cases[] = {
        {"clGreen", false, true, qRgb(0, 0x80, 0)},
        {"clGreen", true, true, qRgb(0xFF, 0x7F, 0xFF)},
        {"CLBLUE", false, true, qRgb(0, 0, 0xFF)},
        {"clYellow", true, true, qRgb(0, 0, 0xFF)},
        {"$0000FF", false, true, qRgb(0xFF, 0, 0)},   // $00BBGGRR: red
        {"$0000FF", true, true, qRgb(0, 0xFF, 0xFF)},
        {"255", false, true, qRgb(0xFF, 0, 0)},
        {"16777215", true, true, qRgb(0, 0, 0)},
        {"", false, false, 0},
        {"   ", true, false, 0},
        {"зелёный", false, false, 0},
        {"clNoSuch", true, false, 0},
        {"12abc", false, false, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.text << (c.selected ? " selected" : ""));
        // A colour no rule produces, so an unchanged value proves the call left it alone.
        QColor colour(1, 2, 3);
        EXPECT_EQ(TfmServices::StepFontColor(QString::fromUtf8(c.text), c.selected, colour), c.colour);
        if (c.colour)
            EXPECT_EQ(colour.rgb(), c.rgb);
        else
            EXPECT_EQ(colour, QColor(1, 2, 3)) << "a text that is no colour changes nothing";
    }
}

// The interval is in milliseconds, and the hint shows whole seconds with the remainder dropped:
// 2500 shows as 2, not 3.
TEST(ServicesArithmetic, RefreshHint)
{
    EXPECT_EQ(TfmServices::RefreshHint(0), QStringLiteral("Автообновление каждые 0 сек."));
    EXPECT_EQ(TfmServices::RefreshHint(10000), QStringLiteral("Автообновление каждые 10 сек."));
    EXPECT_EQ(TfmServices::RefreshHint(2500), QStringLiteral("Автообновление каждые 2 сек."));
}

// The main window logged in to the demo, with boxes recorded (questions answered from a list).
class DemoServices : public ::testing::Test {
protected:
    // The box handler is installed before the window is built and logged in, so any box shown
    // during login is recorded too. Questions take their answers from the front of answers, and No
    // once the list is empty.
    void SetUp() override
    {
        RegisterBrowseLibrary();
        SetMessageBoxHandler([this](MessageBoxKind kind, const QString &text, const QString &) {
            boxes << qMakePair(kind, text);
            return answers.isEmpty() ? int(mrNo) : answers.takeFirst();
        });
        form = std::make_unique<TMainForm>();
        data = std::make_unique<Tdm>(*form->MainConn);
        form->resize(1280, 860);
        form->show();
        LogInToDemo(*form);
        ASSERT_TRUE(form->MainConn->connected());
        // A second connection of its own, used to read and change the tables directly, apart from
        // the form's connection.
        shelltest::connect(admin);
    }
    // Sub-windows are deleted while the data module and form still exist; the box handler is
    // cleared last.
    void TearDown() override
    {
        for (QMdiSubWindow *w : form->findChildren<QMdiSubWindow *>())
            delete w;
        data.reset();
        form.reset();
        SetMessageBoxHandler({});
    }
    // The window reads this setting when it is constructed (RefreshInterval equals the stored
    // value), so it has to be written before the window is opened.
    static void storeRefresh(int interval)
    {
        TRegistryIniFile(ShellText::RegistryRoot()).WriteInteger(QStringLiteral("Options"), QStringLiteral("ServiceRefresh"), interval);
    }
    // Returns null if the menu entry opened nothing or something other than TfmServices; the short
    // wait runs only for a real window, to let pending events finish.
    TfmServices *openServices()
    {
        auto *w = qobject_cast<TfmServices *>(OpenFromDemoMenu(*form, QStringLiteral("Службы"), TfmServices::staticMetaObject));
        if (w)
            QTest::qWait(50);
        return w;
    }
    // Locating alone moves the row. UpdateActions then brings the enabled state of Start, Stop and
    // Properties in line with it. Step rows have negative ids.
    static bool focus(TfmServices *w, int idService)
    {
        const bool found = w->serv->locate(QStringLiteral("idService"), idService);
        w->UpdateActions();
        return found;
    }
    // Read through the admin connection, so it shows what the server stored, not what the window's
    // dataset holds.
    QString queueStatus(int idQueue)
    {
        return sqlValue(admin, "select StatusText from CFG_ServiceQueue where IdQueue = :q", {idQueue}).toString();
    }
    // Keeps the order in which the boxes were shown.
    QStringList boxTexts(MessageBoxKind kind) const
    {
        QStringList texts;
        for (const auto &b : boxes)
            if (b.first == kind)
                texts << b.second;
        return texts;
    }

    std::unique_ptr<TMainForm> form;
    std::unique_ptr<Tdm> data;
    qv::data::Connection admin;
    // Every box shown, in order, as its kind and text.
    QList<QPair<MessageBoxKind, QString>> boxes;
    // Answers for questions, taken from the front one per box.
    QList<int> answers;
};

TEST_F(DemoServices, TheMenuEntryShowsServicesStepsAndTheDockedMonitor)
{
    // A non-zero interval keeps the refresh timer running while the window is checked.
    storeRefresh(10000);
    TfmServices *w = openServices();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Службы"));
    ASSERT_TRUE(w->serv->active());
    EXPECT_EQ(w->serv->recordCount(), 5) << "two queues and three steps";
    // Queues on top, their steps below, every node expanded.
    ASSERT_EQ(w->dxDBGrid1->topNodeCount(), 2);
    // Queue 1, "Публикация", is the first top node, with its two steps under it.
    const QModelIndex publishing = w->dxDBGrid1->topNode(0);
    EXPECT_EQ(w->dxDBGrid1->cellText(publishing, w->ServiceName), QStringLiteral("Публикация"));
    EXPECT_EQ(w->dxDBGrid1->childCount(publishing), 2);
    EXPECT_TRUE(w->dxDBGrid1->isExpanded(publishing));
    EXPECT_TRUE(w->dxDBGrid1->isExpanded(w->dxDBGrid1->topNode(1)));
    EXPECT_TRUE(w->iComments->isChecked()) << "the descriptions show at start";

    // Cell drawing: the step's colour, the queue's name bold, a running queue's status green.
    auto drawn = [w](const QModelIndex &node, qv::grid::GridColumn *column) {
        QStyleOptionViewItem option;
        option.palette.setColor(QPalette::Text, QColor(1, 2, 3));
        w->dxDBGrid1->OnCustomDrawCell(w->dxDBGrid1, node, column, option);
        return option;
    };
    const QModelIndex step = w->dxDBGrid1->childNode(publishing, 0);
    // Focus goes to the other queue first, so the step and the publishing queue are drawn
    // unselected.
    w->dxDBGrid1->setFocusedNode(w->dxDBGrid1->topNode(1));
    EXPECT_EQ(drawn(step, w->ServiceStatus).palette.color(QPalette::Text), QColor(0, 0x80, 0)) << "clGreen";
    EXPECT_TRUE(drawn(publishing, w->ServiceName).font.bold());
    EXPECT_FALSE(drawn(step, w->ServiceStatus).font.bold());
    EXPECT_EQ(drawn(publishing, w->ServiceStatus).palette.color(QPalette::Text), QColor(0, 0x80, 0));
    w->dxDBGrid1->setFocusedNode(publishing);
    // A selected running status turns fuchsia, (255, 0, 255). It is not the inverted green (255,
    // 127, 255) that step names get.
    EXPECT_EQ(drawn(publishing, w->ServiceStatus).palette.color(QPalette::Text), QColor(0xFF, 0, 0xFF)) << "fuchsia when selected";
    w->dxDBGrid1->setFocusedNode(step);
    EXPECT_EQ(drawn(step, w->ServiceName).palette.color(QPalette::Text), QColor(0xFF, 0x7F, 0xFF)) << "inverted when selected";
    const QModelIndex stopped = w->dxDBGrid1->topNode(1);
    // The stopped queue's status gets no colour of its own, so the preset one is left.
    EXPECT_EQ(drawn(stopped, w->ServiceStatus).palette.color(QPalette::Text), QColor(1, 2, 3));

    // The monitor is docked at the bottom, three quarters of the client area high.
    EXPECT_TRUE(w->StatusShown());
    // Filled in by StatusPanel only when the monitor is docked in a panel.
    TfmServices::TDockPanel panel;
    ASSERT_TRUE(w->StatusPanel(panel));
    EXPECT_EQ(panel, TfmServices::TDockPanel::Bottom);
    // The same rounding as the table above: a 603-pixel host would give 450.
    EXPECT_EQ(w->PanelExtent(panel), (w->DockHost->height() / 4) * 3);
    EXPECT_TRUE(w->aStatus->isChecked());
    w->dxDBGrid1->setFocusedNode(publishing);
    w->showMaximized();
    QTest::qWait(100);
    qvtest::saveScreenshot(form.get(), QStringLiteral("browse_services_demo"));

    // Closing the monitor hides its panel; "Показывать статус" docks it at the bottom again.
    w->Status->close();
    EXPECT_FALSE(w->StatusShown());
    EXPECT_FALSE(w->aStatus->isChecked());
    EXPECT_EQ(w->PanelExtent(TfmServices::TDockPanel::Bottom), 0);
    // Moving the dock to the left first makes the action's trigger prove that it docks the monitor
    // back at the bottom, not just shows it where it was.
    w->DockHost->addDockWidget(Qt::LeftDockWidgetArea, w->StatusDock);
    w->aStatus->trigger();
    EXPECT_TRUE(w->StatusShown());
    EXPECT_TRUE(w->aStatus->isChecked());
    ASSERT_TRUE(w->StatusPanel(panel));
    EXPECT_EQ(panel, TfmServices::TDockPanel::Bottom);
    // Docked on the left it takes a third of the width.
    w->ShowDockPanel(TfmServices::TDockPanel::Left, true, w->Status);
    ASSERT_TRUE(w->StatusPanel(panel));
    EXPECT_EQ(panel, TfmServices::TDockPanel::Left);
    EXPECT_EQ(w->PanelExtent(panel), w->DockHost->width() / 3);
    // The dock's close button closes the monitor the same way.
    w->StatusDock->close();
    EXPECT_FALSE(w->StatusShown());
    EXPECT_TRUE(w->Status->isHidden());

    // "Показывать комментарии" toggles the descriptions; the choice is kept with the layout.
    w->iComments->trigger();
    // The Preview option of the tree list is what shows the descriptions under each row.
    EXPECT_FALSE(w->dxDBGrid1->testOption(qv::grid::TreeListOption::Preview));
    EXPECT_FALSE(w->iComments->isChecked());
    const QString layoutKey = w->GetLayoutKey();
    w->close();
    // Deferred deletes are flushed before the registry is read, so whatever the closed window does
    // on deletion has run by then.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(TRegistryIniFile(layoutKey).ReadBool(QStringLiteral("Layout"), QStringLiteral("ShowDescription"), true));
    TfmServices *again = openServices();
    ASSERT_NE(again, nullptr);
    EXPECT_FALSE(again->iComments->isChecked());
    EXPECT_FALSE(again->dxDBGrid1->testOption(qv::grid::TreeListOption::Preview));
    // Turns the descriptions back on for whatever runs after this.
    again->iComments->trigger();
    EXPECT_TRUE(again->iComments->isChecked());
    // No box of any kind may appear during this test; the first one's text is printed if one does.
    EXPECT_TRUE(boxes.isEmpty()) << boxes.value(0).second.toStdString();
}

// A message the generator marks bold ("<B>...</B>") shows in the monitor's message grid in bold, without
// the mark (a screenshot, "browse_services_bold_message"); a plain message stays plain.
TEST_F(DemoServices, TheMonitorShowsABoldMessageBoldWithoutItsMark)
{
    // Added through the admin connection for queue 1. The "returning 1" gives sqlValue a value to
    // read back from the insert.
    sqlValue(admin, "insert into SRV_MessageLog (CDate, MessageString, ErrorCode, IdQueue) values "
                    "(now(), '<B>Сгенерировано страниц: 7</B>', 0, 1) returning 1");
    storeRefresh(10000);
    TfmServices *w = openServices();
    ASSERT_NE(w, nullptr);
    qv::grid::DBGrid *messages = w->Status->dxDBGrid1;
    qv::grid::GridColumn *text = messages->columnByFieldName(QStringLiteral("MessageString"));
    ASSERT_NE(text, nullptr);
    // What the grid's delegate draws in the message cell.
    const auto drawn = [messages, text](const QModelIndex &node) {
        QStyleOptionViewItem option;
        option.text = messages->cellText(node, text);
        messages->OnCustomDrawCell(messages, node, text, option);
        return option;
    };
    QModelIndex bold, plain;
    // Polls, processing events, until the message grid has rows or 30000 ms pass.
    QTRY_VERIFY_WITH_TIMEOUT(messages->topNodeCount() > 0, 30000);
    // Finds the inserted bold message and the first message without the mark. A plain one may not
    // exist, so its checks below are optional.
    for (int i = 0; i < messages->topNodeCount(); ++i) {
        const QModelIndex node = messages->topNode(i);
        const QString cell = messages->cellText(node, text);
        if (cell == QStringLiteral("<B>Сгенерировано страниц: 7</B>"))
            bold = node;
        else if (!cell.contains(QStringLiteral("<B>")) && !plain.isValid())
            plain = node;
    }
    ASSERT_TRUE(bold.isValid()) << "the new message is not in the monitor";
    EXPECT_EQ(drawn(bold).text, QStringLiteral("Сгенерировано страниц: 7"));
    EXPECT_TRUE(drawn(bold).font.bold());
    if (plain.isValid()) {
        EXPECT_EQ(drawn(plain).text, messages->cellText(plain, text));
        EXPECT_FALSE(drawn(plain).font.bold());
    }
    w->showMaximized();
    QTest::qWait(100);
    qvtest::saveScreenshot(form.get(), QStringLiteral("browse_services_bold_message"));
}

// The interval is read when the window is constructed. Zero leaves the timer stopped and the
// refresh action disabled and unchecked. 10000 starts the timer, and the action then toggles it
// off and on.
TEST_F(DemoServices, RefreshTimerFollowsTheSettingAndSkipsBusyTicks)
{
    struct Case {
        int stored;
        bool running;
        const char *hint;
    };
    const Case cases[] = {{0, false, "Автообновление каждые 0 сек."}, {10000, true, "Автообновление каждые 10 сек."}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.stored);
        storeRefresh(c.stored);
        TfmServices w;
        EXPECT_EQ(w.RefreshInterval, c.stored);
        EXPECT_EQ(w.Timer1->isActive(), c.running);
        EXPECT_EQ(w.aRefresh->toolTip(), QString::fromUtf8(c.hint));
        EXPECT_EQ(w.aRefresh->isEnabled(), c.running);
        EXPECT_EQ(w.aRefresh->isChecked(), c.running);
        if (c.running) {
            EXPECT_EQ(w.Timer1->interval(), 10000);
            w.aRefresh->trigger();
            EXPECT_FALSE(w.Timer1->isActive());
            EXPECT_FALSE(w.aRefresh->isChecked());
            w.aRefresh->trigger();
            EXPECT_TRUE(w.Timer1->isActive());
        }
    }

    // A window built directly, not through the menu; its timer runs with the 10-second interval.
    storeRefresh(10000);
    TfmServices w;
    ASSERT_TRUE(w.serv->active());
    // A status the window has not loaded yet, so a refresh that reads the server shows it.
    sqlValue(admin, "update CFG_ServiceQueue set StatusText = 'Тик' where IdQueue = 2");
    // Relocates queue 2 each time, because a refresh may move the current row. The displayed
    // status begins with the stored text followed by " (".
    auto status2 = [&w] {
        EXPECT_TRUE(w.serv->locate(QStringLiteral("idService"), 2));
        return w.serv->fieldByName(u"ServiceStatus")->asString();
    };
    {
        // While this scope lives the shared connection counts as busy. A tick then skips its read
        // but keeps the timer active.
        qv::data::Connection::BusyScope busy(dm->Connection());
        w.Timer1Timer();
        EXPECT_TRUE(w.Timer1->isActive());
    }
    EXPECT_FALSE(status2().startsWith(QStringLiteral("Тик"))) << "a tick while the connection is busy reads nothing";
    w.Timer1Timer();
    EXPECT_TRUE(status2().startsWith(QStringLiteral("Тик (")));
    EXPECT_TRUE(w.Timer1->isActive()) << "the timer runs again after its refresh";
    ASSERT_EQ(w.dxDBGrid1->topNodeCount(), 2);
    for (int i = 0; i < 2; ++i)
        EXPECT_TRUE(w.dxDBGrid1->isExpanded(w.dxDBGrid1->topNode(i))) << "the steps stay shown after a refresh";
    // Puts queue 2 back in its stopped state for the tests that follow.
    sqlValue(admin, "update CFG_ServiceQueue set StatusText = 'Остановлена' where IdQueue = 2");
}

TEST_F(DemoServices, StartAndStopChangeTheQueueAndLogAMessage)
{
    // Zero stops the timer, so only the start and stop themselves refresh the list here.
    storeRefresh(0);
    TfmServices *w = openServices();
    ASSERT_NE(w, nullptr);
    // Step -3 belongs to queue 2; step rows cannot be started or stopped.
    ASSERT_TRUE(focus(w, -3));
    EXPECT_FALSE(w->aStart->isEnabled()) << "steps cannot be started";
    EXPECT_FALSE(w->aStop->isEnabled());
    ASSERT_TRUE(focus(w, 2));
    ASSERT_TRUE(w->aStart->isEnabled());
    // Counted before the start, so each of start and stop must add exactly one message.
    const int before = sqlValue(admin, "select count(*) from SRV_MessageLog where IdQueue = 2").toInt();
    w->aStart->trigger();
    EXPECT_EQ(queueStatus(2), QStringLiteral("Запущена"));
    EXPECT_TRUE(sqlValue(admin, "select IsRunning from CFG_ServiceQueue where IdQueue = 2").toBool());
    EXPECT_EQ(sqlValue(admin, "select count(*) from SRV_MessageLog where IdQueue = 2").toInt(), before + 1);
    EXPECT_TRUE(sqlValue(admin, "select MessageString from SRV_MessageLog where IdQueue = 2 order by IdMessage desc limit 1")
                    .toString()
                    .contains(QStringLiteral("запущена")));
    // The list shows it at once, on the same row.
    EXPECT_EQ(w->CurrentServiceId(), 2);
    EXPECT_TRUE(w->serv->fieldByName(u"ServiceStatus")->asString().startsWith(QStringLiteral("Запущена (")));
    EXPECT_EQ(w->serv->fieldByName(u"StatusFlag")->value().toInt(), 1);

    w->aStop->trigger();
    EXPECT_EQ(queueStatus(2), QStringLiteral("Остановлена"));
    EXPECT_EQ(sqlValue(admin, "select count(*) from SRV_MessageLog where IdQueue = 2").toInt(), before + 2);
    EXPECT_TRUE(w->serv->fieldByName(u"ServiceStatus")->asString().startsWith(QStringLiteral("Остановлена (")));
    EXPECT_TRUE(boxes.isEmpty()) << boxes.value(0).second.toStdString();

    // A login without the right is refused by the server: an error box, the list refreshed anyway.
    shelltest::TestLogin login(admin, QStringLiteral("services"));
    qv::data::Connection restricted;
    shelltest::connect(restricted, login.name(), shelltest::TestLogin::password());
    // Only the start/stop statement is switched to the restricted login, so the server refuses it
    // while the list still reads through the normal connection.
    w->spServ->setConnection(&restricted);
    // A marker status: if it survives, nothing was started, and seeing it in the list shows the
    // list was refreshed after the error.
    sqlValue(admin, "update CFG_ServiceQueue set StatusText = 'Изменено' where IdQueue = 2");
    w->aStart->trigger();
    EXPECT_EQ(queueStatus(2), QStringLiteral("Изменено")) << "nothing started";
    ASSERT_EQ(boxTexts(MessageBoxKind::Error).size(), 1);
    EXPECT_TRUE(boxTexts(MessageBoxKind::Error).value(0).contains(QStringLiteral("запускать и останавливать службы")))
        << boxTexts(MessageBoxKind::Error).value(0).toStdString();
    EXPECT_TRUE(boxTexts(MessageBoxKind::Information).isEmpty());
    EXPECT_TRUE(w->serv->fieldByName(u"ServiceStatus")->asString().startsWith(QStringLiteral("Изменено")));
    // Restores the statement's connection and the queue's status so later tests see the usual
    // state.
    w->spServ->setConnection(&dm->Connection());
    sqlValue(admin, "update CFG_ServiceQueue set StatusText = 'Остановлена' where IdQueue = 2");
}

// Each row opens the card of its queue: queue 1 and its steps -1 and -2 open card 1, step -3 and
// queue 2 open card 2.
TEST_F(DemoServices, StepRowsOpenTheirServicesCard)
{
    storeRefresh(0);
    TfmServices *w = openServices();
    ASSERT_NE(w, nullptr);
    QList<int> opened;
    // Replaces the shell's card with a recorder of the requested id.
    w->OpenServiceCard = [&opened](int id) { opened << id; };
    struct Case {
        int row, card;
    };
    for (const Case &c : {Case{1, 1}, Case{-1, 1}, Case{-2, 1}, Case{-3, 2}, Case{2, 2}}) {
        SCOPED_TRACE(c.row);
        ASSERT_TRUE(focus(w, c.row));
        ASSERT_TRUE(w->aProp->isEnabled());
        opened.clear();
        w->aProp->trigger();
        EXPECT_EQ(opened, QList<int>{c.card});
    }
    // A double click opens the card too.
    ASSERT_TRUE(focus(w, -3));
    opened.clear();
    // The double-click signal is sent directly for the focused node, without mouse events.
    emit w->dxDBGrid1->nodeDoubleClicked(w->dxDBGrid1->focusedNode());
    EXPECT_EQ(opened, QList<int>{2});
}

// The card works on the data module's shared datasets (dm->spQueue, dm->spSched) together with its
// own steps and instances sets. Steps follow the current queue, and instances follow the current
// schedule.
TEST_F(DemoServices, TheCardWritesQueuesStepsSchedulesAndInstancesWithTheirKeys)
{
    TfmServiceCard card;
    card.OpenService(1);
    EXPECT_EQ(dm->spQueue->fieldByName(u"QueueName")->asString(), QStringLiteral("Публикация"));
    EXPECT_EQ(card.edQueueName->text(), QStringLiteral("Публикация"));
    // The navigation buttons move through the queues (the first one is current).
    EXPECT_FALSE(card.aFirst->isEnabled());
    EXPECT_FALSE(card.aPrior->isEnabled());
    ASSERT_TRUE(card.aNext->isEnabled());
    card.aNext->trigger();
    EXPECT_EQ(card.edQueueName->text(), QStringLiteral("Репликация"));
    EXPECT_EQ(card.spSteps->recordCount(), 1) << "the steps follow the queue";
    EXPECT_TRUE(card.aFirst->isEnabled());
    EXPECT_FALSE(card.aLast->isEnabled());
    card.aFirst->trigger();
    // Queue 1 has two steps and queue 2 has one, so the count shows which queue the steps follow.
    ASSERT_EQ(card.spSteps->recordCount(), 2);
    card.spSteps->first();
    EXPECT_EQ(card.spSteps->fieldByName(u"SiteCompName")->asString(), QStringLiteral("Публикатор основного сайта"));
    // Instances follow this schedule: two are scheduled, and the current one is "Готов к
    // публикации".
    ASSERT_TRUE(dm->spSched->locate(QStringLiteral("ScheduleName"), QStringLiteral("Праздничный выпуск")));
    EXPECT_EQ(card.Inst->recordCount(), 2);
    EXPECT_EQ(card.Inst->fieldByName(u"StatusName")->asString(), QStringLiteral("Готов к публикации"));
    card.resize(900, 560);
    card.show();
    QTest::qWait(50);
    qvtest::saveScreenshot(&card, QStringLiteral("browse_servicecard_steps"));
    card.PageControl->setCurrentWidget(card.tsSched);
    card.UpdateActions();
    EXPECT_TRUE(card.aInstAdd->isEnabled());
    QTest::qWait(50);
    qvtest::saveScreenshot(&card, QStringLiteral("browse_servicecard_schedule"));

    // A new queue gets its key from the insert statement; a step, a schedule, an instance follow.
    dm->spQueue->insert();
    dm->spQueue->fieldByName(u"QueueName")->setValue(QStringLiteral("Проверка"));
    dm->spQueue->fieldByName(u"QueueDesc")->setValue(QStringLiteral("Служба теста"));
    card.spSteps->insert(); // posts the queue first
    // The key comes back from the insert once the queue is posted. It is above 2 because queues 1
    // and 2 already exist.
    const int queue = dm->spQueue->fieldByName(u"IdQueue")->value().toInt();
    ASSERT_GT(queue, 2);
    EXPECT_EQ(sqlValue(admin, "select QueueDesc from CFG_ServiceQueue where IdQueue = :q", {queue}).toString(),
              QStringLiteral("Служба теста"));
    EXPECT_EQ(card.spSteps->fieldByName(u"IdQueue")->value().toInt(), queue);
    card.spSteps->fieldByName(u"IdSiteComp")->setValue(2);
    card.spSteps->fieldByName(u"Ordinal")->setValue(1);
    card.spSteps->post();
    // The step's key is also filled in by its insert, and SiteCompName is looked up after the
    // post.
    const int step = card.spSteps->fieldByName(u"IdStep")->value().toInt();
    ASSERT_GT(step, 0);
    EXPECT_EQ(card.spSteps->fieldByName(u"SiteCompName")->asString(), QStringLiteral("Публикатор зеркала"));
    EXPECT_EQ(sqlValue(admin, "select IdQueue from CFG_QueueSteps where IdStep = :s", {step}).toInt(), queue);
    // An edit of a saved step goes through the update statement, checked on the server through the
    // admin connection.
    card.spSteps->edit();
    card.spSteps->fieldByName(u"Ordinal")->setValue(5);
    card.spSteps->post();
    EXPECT_EQ(sqlValue(admin, "select Ordinal from CFG_QueueSteps where IdStep = :s", {step}).toInt(), 5);

    // The instance grid refuses an insert without a saved schedule, silently.
    ASSERT_TRUE(dm->spSched->isEmpty());
    int pickers = 0;
    // A picker that records each call and cancels. It must not be called while no schedule is
    // saved.
    card.SelectInstances = [&pickers](TSelectedInstances &) {
        ++pickers;
        return false;
    };
    EXPECT_ANY_THROW(card.Inst->insert());
    EXPECT_EQ(pickers, 0);
    EXPECT_EQ(card.Inst->state(), qv::data::DataSetState::Browse);

    // A schedule posted while the new queue is current takes that queue's id.
    dm->spSched->insert();
    dm->spSched->fieldByName(u"ScheduleName")->setValue(QStringLiteral("Тестовый запуск"));
    dm->spSched->post();
    const int schedule = dm->spSched->fieldByName(u"IdSchedule")->value().toInt();
    ASSERT_GT(schedule, 0);
    EXPECT_EQ(sqlValue(admin, "select IdQueue from CFG_QueueSchedules where IdSchedule = :s", {schedule}).toInt(), queue);
    dm->spSched->edit();
    dm->spSched->fieldByName(u"Enabled")->setValue(0);
    dm->spSched->post();
    EXPECT_EQ(sqlValue(admin, "select Enabled from CFG_QueueSchedules where IdSchedule = :s", {schedule}).toInt(), 0);

    // Insert in the instance grid opens the picker instead of an empty row.
    card.UpdateActions();
    ASSERT_TRUE(card.aInstAdd->isEnabled());
    QKeyEvent insertKey(QEvent::KeyPress, Qt::Key_Insert, Qt::NoModifier);
    card.dxDBGrid3->setFocus();
    // The key goes to the grid's view as a real key event. It opens the picker, which cancels
    // here, so the set stays in browse mode with no row added.
    QCoreApplication::sendEvent(card.dxDBGrid3->view(), &insertKey);
    EXPECT_EQ(pickers, 1);
    EXPECT_EQ(card.Inst->state(), qv::data::DataSetState::Browse);
    EXPECT_TRUE(card.Inst->isEmpty());

    // Adding instances: the chosen ones with the chosen state, none twice.
    // The ids are copied into the chooser: a list written in braces lives only as long as the call.
    auto choose = [](std::vector<const char *> ids) {
        return [ids](TSelectedInstances &list) {
            for (const char *id : ids)
                list.push_back(TSelectedInstance{QString::fromLatin1(id), nullptr});
            return true;
        };
    };
    QStringList captions;
    card.SelectStatus = [&captions](qv::data::DataSet *states, const QString &caption) {
        captions << caption;
        return states->locate(QStringLiteral("InstanceStatus"), 4);
    };
    // 7 is given twice and "0" once. Only 7 and 8 are stored, both with status 4 from the status
    // chooser, which shows as "Снят с публикации".
    card.SelectInstances = choose({"7", "8", "7", "0"});
    card.aInstAdd->trigger();
    EXPECT_EQ(captions, QStringList{QStringLiteral("Выберите статус для новых экземпляров")});
    EXPECT_EQ(card.Inst->recordCount(), 2);
    EXPECT_EQ(sqlValue(admin, "select string_agg(IdInstance || ':' || GeneratorStatus, ',' order by IdInstance) "
                              "from CFG_ScheduleInstances where IdSchedule = :s",
                       {schedule})
                  .toString(),
              QStringLiteral("7:4,8:4"));
    ASSERT_TRUE(card.Inst->locate(QStringLiteral("IdInstance"), 7));
    EXPECT_EQ(card.Inst->fieldByName(u"InstanceName")->asString(), QStringLiteral("Запуск нового спутника связи"));
    EXPECT_EQ(card.Inst->fieldByName(u"StatusName")->asString(), QStringLiteral("Снят с публикации"));
    // 8 is already scheduled and is skipped, so only 9 is added and the count reaches 3.
    card.SelectInstances = choose({"8", "9"});
    card.aInstAdd->trigger();
    EXPECT_EQ(card.Inst->recordCount(), 3) << "instance 8 was scheduled already";
    EXPECT_EQ(sqlValue(admin, "select count(*) from CFG_ScheduleInstances where IdSchedule = :s", {schedule}).toInt(), 3);
    // An empty choice warns; the instance grid's update and delete reach the table.
    card.SelectInstances = choose({});
    card.aInstAdd->trigger();
    EXPECT_EQ(boxTexts(MessageBoxKind::Warning), QStringList{QStringLiteral("Не выбрано ни одного экземпляра для добавления")});
    ASSERT_TRUE(card.Inst->locate(QStringLiteral("IdInstance"), 9));
    // An edit of an instance row writes its GeneratorStatus to the schedule's instance table; the
    // delete that follows removes the row there too.
    card.Inst->edit();
    card.Inst->fieldByName(u"GeneratorStatus")->setValue(3);
    card.Inst->post();
    EXPECT_EQ(sqlValue(admin, "select GeneratorStatus from CFG_ScheduleInstances where IdSchedule = :s and IdInstance = 9",
                       {schedule})
                  .toInt(),
              3);
    card.Inst->deleteRecord();
    EXPECT_EQ(sqlValue(admin, "select count(*) from CFG_ScheduleInstances where IdSchedule = :s", {schedule}).toInt(), 2);

    // A double click on an instance opens its card view-only.
    QList<QPair<int, int>> shown;
    // Records the id and type of the instance card requested instead of opening one; 3 is the
    // article's base type.
    card.OpenInstance = [&shown](int id, int type) { shown << qMakePair(id, type); };
    ASSERT_TRUE(card.Inst->locate(QStringLiteral("IdInstance"), 7));
    card.dxDBGrid3DblClick();
    EXPECT_EQ(shown, (QList<QPair<int, int>>{{7, 3}}));

    // Deleting goes through the delete statements.
    card.spSteps->deleteRecord();
    EXPECT_EQ(sqlValue(admin, "select count(*) from CFG_QueueSteps where IdStep = :s", {step}).toInt(), 0);
    dm->spSched->deleteRecord();
    EXPECT_EQ(sqlValue(admin, "select count(*) from CFG_QueueSchedules where IdSchedule = :s", {schedule}).toInt(), 0);
    dm->spQueue->deleteRecord();
    EXPECT_EQ(sqlValue(admin, "select count(*) from CFG_ServiceQueue where IdQueue = :q", {queue}).toInt(), 0);
    // No error box may have appeared anywhere in the card's statements.
    EXPECT_TRUE(boxTexts(MessageBoxKind::Error).isEmpty()) << boxTexts(MessageBoxKind::Error).join(u'\n').toStdString();
}

// Closing with edits pending asks one Yes/No/Cancel question. Cancel keeps the card open with the
// edits in place. No closes without saving, and Yes posts the queue and then the schedule. Either
// way, a closing card closes the data module's sets.
TEST_F(DemoServices, TheClosingQuestionPostsDiscardsOrStays)
{
    const QString question = QStringLiteral("Были сделаны изменения. Хотите их сохранить?");
    const QString name = sqlValue(admin, "select QueueName from CFG_ServiceQueue where IdQueue = 2").toString();
    struct Case {
        int answer;
        bool closes;
        const char *stored;
    };
    // stored is null where nothing may reach the server.
    const Case cases[] = {{mrCancel, false, nullptr}, {mrNo, true, nullptr}, {mrYes, true, "Репликация (изменено)"}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.answer);
        boxes.clear();
        TfmServiceCard card;
        card.OpenService(2);
        card.show();
        // The queue's name and a schedule are being edited; Yes posts them in order.
        dm->spQueue->edit();
        dm->spQueue->fieldByName(u"QueueName")->setValue(QStringLiteral("Репликация (изменено)"));
        dm->spSched->edit();
        dm->spSched->fieldByName(u"ScheduleName")->setValue(QStringLiteral("Ночью"));
        // A single answer: any further question would get the default No.
        answers = {c.answer};
        card.reject();
        ASSERT_EQ(boxTexts(MessageBoxKind::YesNoCancel), QStringList{question});
        EXPECT_EQ(card.isVisible(), !c.closes);
        EXPECT_EQ(sqlValue(admin, "select QueueName from CFG_ServiceQueue where IdQueue = 2").toString(),
                  c.stored ? QString::fromUtf8(c.stored) : name);
        // Schedule 3 belongs to queue 2, so it is current after OpenService(2); its stored name
        // changes only on Yes.
        EXPECT_EQ(sqlValue(admin, "select ScheduleName from CFG_QueueSchedules where IdSchedule = 3").toString(),
                  c.stored ? QStringLiteral("Ночью") : QStringLiteral("Ночная репликация"));
        // After Cancel the queue is still being edited; a second close answered No ends the case.
        if (!c.closes) {
            EXPECT_EQ(dm->spQueue->state(), qv::data::DataSetState::Edit);
            answers = {mrNo};
            card.reject();
            EXPECT_FALSE(card.isVisible());
        }
        EXPECT_FALSE(dm->spQueue->active()) << "the card closes the data module's sets";
    }
    // The Yes case wrote both names, so they are put back before the check without edits.
    sqlValue(admin, "update CFG_ServiceQueue set QueueName = :n where IdQueue = 2", {name});
    sqlValue(admin, "update CFG_QueueSchedules set ScheduleName = 'Ночная репликация' where IdSchedule = 3");
    // Nothing edited: no question.
    boxes.clear();
    TfmServiceCard card;
    card.OpenService(1);
    card.show();
    card.reject();
    EXPECT_FALSE(card.isVisible());
    EXPECT_TRUE(boxes.isEmpty());
}

} // namespace

TEST_F(DemoServices, TheStatisticsTreeSortsTracksTheMouseAndCopiesItsSelection)
{
    storeRefresh(10000);
    TfmServices *w = openServices();
    ASSERT_NE(w, nullptr);
    TfmStatus *status = w->Status;
    ASSERT_NE(status, nullptr);
    // The statistics page; the button fills the tree with its two top rows.
    status->PageControl1->setCurrentIndex(1);
    QTest::mouseClick(status->BitBtn1, Qt::LeftButton);
    QApplication::processEvents();
    qv::grid::TreeList *tree = status->StatTree;
    ASSERT_EQ(tree->topNodeCount(), 2);
    auto topNames = [tree] {
        QStringList names;
        for (int i = 0; i < tree->topNodeCount(); ++i)
            names << tree->cellText(tree->topNode(i), tree->visibleColumn(0));
        return names;
    };
    ASSERT_EQ(topNames(), (QStringList{QStringLiteral("Объекты"), QStringLiteral("Дисковые файлы")}));
    // A click on the header of "Состояние" sorts by the name, a second click the other way round.
    QHeaderView *header = tree->view()->header();
    // 20 pixels into the first header section, halfway down the header, so the click lands on the
    // "Состояние" column.
    const QPoint onState(header->sectionViewportPosition(0) + 20, header->height() / 2);
    // The first click sorts ascending: "Дисковые файлы" comes before "Объекты" alphabetically. The
    // second click reverses the order.
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, onState);
    QApplication::processEvents();
    EXPECT_EQ(topNames(), (QStringList{QStringLiteral("Дисковые файлы"), QStringLiteral("Объекты")}));
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, onState);
    QApplication::processEvents();
    EXPECT_EQ(topNames(), (QStringList{QStringLiteral("Объекты"), QStringLiteral("Дисковые файлы")}));
    // The mouse over a row makes its cell the hot one.
    QWidget *viewport = tree->view()->viewport();
    const QModelIndex second = tree->topNode(1);
    // The row's rectangle in viewport coordinates, used both for the mouse move and for the click
    // below.
    const QRect rect = tree->view()->visualRect(second);
    QTest::mouseMove(viewport, rect.center());
    QApplication::processEvents();
    EXPECT_EQ(tree->hotNode(), second);
    // A click on a row and Ctrl+C put its cells on the clipboard, separated by a tab.
    QApplication::clipboard()->clear();
    QTest::mouseClick(viewport, Qt::LeftButton, {}, rect.center());
    QTest::keyClick(tree->view(), Qt::Key_C, Qt::ControlModifier);
    // The first two visible columns of the clicked row, joined by one tab.
    EXPECT_EQ(QApplication::clipboard()->text(), tree->cellText(second, tree->visibleColumn(0)) + u'\t' +
                                                     tree->cellText(second, tree->visibleColumn(1)));
    qvtest::saveScreenshot(status, QStringLiteral("services-statistics"));
}
