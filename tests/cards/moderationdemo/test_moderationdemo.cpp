// The demo's forum moderation card ("Форум читателей") in the main window, its components talking to the
// tests' forum server with the demo's content: an edit made on a component's edit page survives the main
// window's "Обновить" (F5) in the component's grid and reaches the server when the card is applied. With
// the components pointed at a server that never answers, the card waits for it once.

#include "cards/card/tfminstancecard.h"
#include "cards/card/tfrminstancecard.h"
#include "cards/framework/cardslibrary.h"
#include "cards/moderation/tfrmzrxmlbasetree.h"
#include "cards/moderation/tzrxmlrpccontrol.h"
#include "cards/moderation/zrforumtree.h"
#include "cards/moderation/zrpagetree.h"
#include "cards/scripting/zrscript.h"
#include "cards/standard/zrctrls.h"
#include "platform/com/comruntime.h"
#include "platform/controls/panel.h"
#include "platform/controls/registercontrols.h"
#include "platform/data/connection/connection.h"
#include "platform/data/datasets/field.h"
#include "platform/grid/dbgrid/dbgrid.h"
#include "platform/grid/dbgrid/gridlevels.h"
#include "platform/grid/editors/dbedit.h"
#include "platform/grid/treelist/gridcolumn.h"
#include "qel_common/datasetactions/trefreshdataset.h"
#include "qel_common/ui/messageboxes.h"
#include "shell/datamodule/tdm.h"
#include "shell/main/tmainactions.h"
#include "shell/main/tmainform.h"
#include "shell/ui/httpwaitprogress.h"

#include "cardvariable.h"
#include "demologin.h"
#include "localserver.h"
#include "qstringprint.h"
#include "qvtest.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QProgressDialog>
#include <QPushButton>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

// The main window logged in to the demo (OpenDemoMainWindow) with the libraries the card needs, and the
// steps of the tests: the card's components pointed at a forum server, the card opened as the instance
// lists open it, a component's tab shown.
class ModerationDemo : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        registry = new QTemporaryDir;
        qputenv("QV_CLASS_REGISTRY_FILE", registry->filePath(QStringLiteral("classes.reg")).toLocal8Bit());
        qv::com::RegisterServerLibrary(QStringLiteral(QV_PELLION2_LIBRARY));
        qv::registerControlClasses();
        RegisterCardsLibrary();
        RegisterStandardControls();
        RegisterPascalScript();
        OpenDemoMainWindow(form, data);
    }
    static void TearDownTestSuite()
    {
        CloseDemoMainWindow(form, data);
        delete registry;
        registry = nullptr;
    }
    void SetUp() override
    {
        ASSERT_TRUE(form->MainConn->connected());
        SetMessageBoxHandler([this](MessageBoxKind, const QString &text, const QString &) {
            boxes << text;
            return int(mrNo);
        });
    }
    void TearDown() override { SetMessageBoxHandler({}); }

    // Points the card's components at the forum server on that port, as the demo's start script does, and
    // drops the card layouts read before, which name the server of the test before.
    static void pointForumAt(quint16 port)
    {
        DemoValue(*form->MainConn,
                  QStringLiteral("update APP_InstanceCards set CardControls = regexp_replace(CardControls, "
                                 "'http://127\\.0\\.0\\.1:[0-9]+/xmlrpc', :u, 'g') "
                                 "where CardControls like '%127.0.0.1:%/xmlrpc%' returning IdBaseType"),
                  {QStringLiteral("http://127.0.0.1:%1/xmlrpc").arg(port)});
        data->DropCaches();
    }
    // The base type and the instance of "Форум читателей".
    static int forumType()
    {
        return DemoValue(*form->MainConn,
                         QStringLiteral("select IdBaseType from MD_BaseTypes where BaseTypeAlias = 'ForumModeration'"))
            .toInt();
    }
    static int forumInstance()
    {
        return DemoValue(*form->MainConn,
                         QStringLiteral("select IdInstance from MD_Instances where InstanceName = 'Форум читателей'"))
            .toInt();
    }
    // Opens the forum card as the instance lists open a card (a failure when it does not open).
    static void openForumCard(TfrmInstanceCard *&card)
    {
        card = nullptr;
        const int id = forumInstance();
        ASSERT_GT(id, 0);
        ASSERT_EQ(OpenInstanceCard(
                      id, forumType(), false, [](bool, bool) { return true; }, nullptr, &card),
                  id);
        ASSERT_NE(card, nullptr);
        // The card windows outlive the test that opened them (the next test closes them).
        qvtest::forgetCardVariable(&card);
    }
    // Opens the forum card with its forum component on the topic "Открытие форума" of "Новости сайта", as
    // the user picks it, the component's tab shown.
    static void openForumTopic(TfrmInstanceCard *&card, TfrmZRForumTree *&frame)
    {
        ASSERT_NO_FATAL_FAILURE(openForumCard(card));
        auto *control = qobject_cast<TZRXMLRPCControl *>(card->pRoot->findComponent(QStringLiteral("zrForum")));
        ASSERT_NE(control, nullptr);
        frame = qobject_cast<TfrmZRForumTree *>(control->Frame());
        ASSERT_NE(frame, nullptr);
        showTabOf(frame);
        ASSERT_TRUE(frame->Sections.locate(QStringLiteral("id"), 11));
        ASSERT_TRUE(frame->Topics.locate(QStringLiteral("id"), 101));
    }
    // Shows the tab of the card's page control that holds the widget, as the user does.
    static void showTabOf(QWidget *inside)
    {
        for (QWidget *w = inside; w && w->parentWidget(); w = w->parentWidget())
            if (auto *stack = qobject_cast<QStackedWidget *>(w->parentWidget()))
                if (auto *tabs = qobject_cast<QTabWidget *>(stack->parentWidget()))
                    tabs->setCurrentWidget(w);
        QApplication::processEvents();
    }

    static inline TMainForm *form = nullptr;
    static inline Tdm *data = nullptr;
    static inline QTemporaryDir *registry = nullptr;
    QStringList boxes;
};

// The tests' forum server with the demo's content, started for one test; it logs the request bodies into
// logs (read with sentBody).
struct DemoForum {
    QTemporaryDir logs;
    qvtest::LocalServer server{QStringLiteral(QVTEST_CARDS_DIR "/forum_server.py"), {QStringLiteral("--demo"), logs.path()}};
};

// The first request body the forum server logged for a method ("" for none).
QString sentBody(const QString &logs, const QString &method)
{
    for (int i = 1;; ++i) {
        QFile f(QDir(logs).filePath(QStringLiteral("req%1.body").arg(i)));
        if (!f.open(QIODevice::ReadOnly))
            return QString();
        const QString b = QString::fromUtf8(f.readAll());
        if (b.contains(QStringLiteral("<methodName>%1</methodName>").arg(method)))
            return b;
    }
}

TEST_F(ModerationDemo, RefreshInAComponentGridKeepsUnsentEdits)
{
    const DemoForum forum;
    ASSERT_NE(forum.server.port, 0);
    pointForumAt(forum.server.port);
    TfrmInstanceCard *card = nullptr;
    ASSERT_NO_FATAL_FAILURE(openForumCard(card));
    auto *pages = qobject_cast<TZRXMLRPCControl *>(card->pRoot->findComponent(QStringLiteral("zrPages")));
    ASSERT_NE(pages, nullptr);
    auto *frame = qobject_cast<TfrmZRPageTree *>(pages->Frame());
    ASSERT_NE(frame, nullptr);
    ASSERT_EQ(frame->md.recordCount(), 2);
    ASSERT_TRUE(frame->md.locate(QStringLiteral("id"), QStringLiteral("about")));
    qv::grid::DBGrid *grid = nullptr;
    for (qv::grid::DBGrid *g : frame->findChildren<qv::grid::DBGrid *>())
        if (g->dataSet() == &frame->md)
            grid = g;
    ASSERT_NE(grid, nullptr);
    qv::grid::DBEdit *title = nullptr;
    for (qv::grid::DBEdit *e : frame->findChildren<qv::grid::DBEdit *>())
        if (e->dataField() == QLatin1String("title"))
            title = e;
    ASSERT_NE(title, nullptr);
    // Show the component's tab, as the user does.
    showTabOf(frame);

    form->activateWindow();
    QApplication::setActiveWindow(form);
    ASSERT_TRUE(QTest::qWaitForWindowActive(form));
    // The user edits the page's title on the edit page and goes back to the grid.
    title->setFocus();
    title->selectAll();
    // Typed key by key (letters outside ASCII go as key events with their text).
    for (const QChar ch : QStringLiteral("О редакции")) {
        QTest::sendKeyEvent(QTest::Press, title, Qt::Key_unknown, QString(ch), Qt::NoModifier);
        QTest::sendKeyEvent(QTest::Release, title, Qt::Key_unknown, QString(ch), Qt::NoModifier);
    }
    grid->view()->setFocus();
    QApplication::processEvents();
    // F5 in the grid: the main window's "Обновить" on the focused grid's data.
    TMainActions *actions = form->Actions;
    ASSERT_NE(actions, nullptr);
    EXPECT_EQ(actions->RefreshDataSet1->shortcut(), QKeySequence(Qt::Key_F5));
    QTest::keyClick(grid->view(), Qt::Key_F5);
    QApplication::processEvents();

    EXPECT_EQ(frame->md.recordCount(), 2);
    EXPECT_TRUE(frame->md.UpdatesPending());
    ASSERT_TRUE(frame->md.locate(QStringLiteral("id"), QStringLiteral("about")));
    EXPECT_EQ(frame->md.fieldByName(u"title")->asString(), QStringLiteral("О редакции"));
    EXPECT_EQ(grid->cellValue(grid->focusedNode(), grid->columnByFieldName(QStringLiteral("title"))).toString(),
              QStringLiteral("О редакции"));
    qvtest::saveScreenshot(form, QStringLiteral("moderationdemo-after-refresh"));

    // "Применить" sends it.
    card->aApply->trigger();
    const QString update = sentBody(forum.logs.path(), QStringLiteral("updateStaticPage"));
    EXPECT_TRUE(update.contains(QStringLiteral("<string>about</string>"))) << update.toStdString();
    EXPECT_TRUE(update.contains(QStringLiteral("О редакции"))) << update.toStdString();
    EXPECT_TRUE(boxes.isEmpty()) << boxes.join(u'\n').toStdString();
    card->Modified = false;
    card->CanClose();
}

TEST_F(ModerationDemo, YesNoColumnsShowCheckBoxes)
{
    const DemoForum forum;
    ASSERT_NE(forum.server.port, 0);
    pointForumAt(forum.server.port);
    TfrmInstanceCard *card = nullptr;
    ASSERT_NO_FATAL_FAILURE(openForumCard(card));
    // Every grid of the components: a column of a yes/no field shows check boxes, never "True"/"False".
    int cells = 0;
    qv::grid::DBGrid *shown = nullptr;
    for (qv::grid::DBGrid *grid : card->findChildren<qv::grid::DBGrid *>()) {
        if (!grid->dataActive())
            continue;
        for (int c = 0; c < grid->visibleColumnCount(); ++c) {
            qv::grid::GridColumn *column = grid->visibleColumn(c);
            if (!column->field() || column->field()->dataType() != qv::data::FieldType::Boolean)
                continue;
            SCOPED_TRACE((grid->objectName() + u' ' + column->fieldName()).toStdString());
            EXPECT_EQ(column->kind(), qv::grid::GridColumn::Kind::Check);
            for (int row = 0; row < grid->recordCount(); ++row) {
                const QModelIndex node = grid->nodeOfDisplayRow(row);
                const QString text = grid->cellText(node, column);
                EXPECT_NE(text, QStringLiteral("True"));
                EXPECT_NE(text, QStringLiteral("False"));
                EXPECT_TRUE(grid->cell(node, column).data(Qt::CheckStateRole).isValid());
                ++cells;
                if (!shown && grid->recordCount() > 1)
                    shown = grid;
            }
        }
    }
    EXPECT_GT(cells, 0);
    ASSERT_NE(shown, nullptr);
    // The component's tab shown, as the user sees it.
    showTabOf(shown);
    qvtest::saveScreenshot(form, QStringLiteral("moderationdemo-check-boxes"));
    EXPECT_TRUE(boxes.isEmpty()) << boxes.join(u'\n').toStdString();
    card->Modified = false;
    card->CanClose();
}

// The card views of the conference and forum components ("Карточки" over a level) say yes/no values in
// words; the user page's "Дата рождения" is a date editor that takes a date as dates are typed.
TEST_F(ModerationDemo, CardViewsSayYesOrNoAndTheBirthDateIsADate)
{
    const DemoForum forum;
    ASSERT_NE(forum.server.port, 0);
    pointForumAt(forum.server.port);
    TfrmInstanceCard *card = nullptr;
    ASSERT_NO_FATAL_FAILURE(openForumCard(card));

    QStringList cards;
    for (const char *component : {"zrConference", "zrForum"}) {
        auto *control = qobject_cast<TZRXMLRPCControl *>(card->pRoot->findComponent(QString::fromLatin1(component)));
        ASSERT_NE(control, nullptr) << component;
        auto *levels = control->Frame()->findChild<qv::grid::GridLevels *>();
        ASSERT_NE(levels, nullptr) << component;
        showTabOf(levels);
        for (QToolButton *button : levels->findChildren<QToolButton *>()) {
            if (button->text() != QStringLiteral("Карточки"))
                continue;
            QTest::mouseClick(button, Qt::LeftButton);
            QApplication::processEvents();
        }
        qvtest::saveScreenshot(form, QStringLiteral("moderationdemo-cards-") + QString::fromLatin1(component));
        for (QListWidget *list : levels->findChildren<QListWidget *>())
            for (int i = 0; i < list->count(); ++i)
                cards << list->item(i)->text();
    }
    const QString all = cards.join(QStringLiteral("\n--\n"));
    EXPECT_FALSE(all.contains(QStringLiteral(": True")) || all.contains(QStringLiteral(": False")))
        << all.toStdString();
    EXPECT_TRUE(all.contains(QStringLiteral("Опубликована: Да"))) << all.toStdString();

    // The users' page: the birth date typed as a user types it, kept as a date's text.
    auto *users = qobject_cast<TZRXMLRPCControl *>(card->pRoot->findComponent(QStringLiteral("zrUsers")));
    ASSERT_NE(users, nullptr);
    qv::grid::DBDateEdit *birth = nullptr;
    for (auto *e : users->Frame()->findChildren<qv::grid::DBDateEdit *>())
        if (e->dataField() == QLatin1String("bith_date"))
            birth = e;
    ASSERT_NE(birth, nullptr) << "\"Дата рождения\" is a date editor";
    EXPECT_EQ(birth->kind(), qv::grid::DBDateEdit::Kind::Date);
    showTabOf(birth);
    form->activateWindow();
    QApplication::setActiveWindow(form);
    ASSERT_TRUE(QTest::qWaitForWindowActive(form));
    birth->setFocus();
    birth->selectAll();
    QTest::keyClicks(birth, QStringLiteral("17.5.1980"));
    QTest::keyClick(birth, Qt::Key_Tab);
    QApplication::processEvents();
    qv::data::Field *field = birth->link().field();
    ASSERT_NE(field, nullptr);
    EXPECT_EQ(field->asString(), QStringLiteral("17.05.1980"));
    EXPECT_EQ(birth->text(), QStringLiteral("17.05.1980"));
    qvtest::saveScreenshot(form, QStringLiteral("moderationdemo-birth-date"));
    EXPECT_TRUE(boxes.isEmpty()) << boxes.join(u'\n').toStdString();
    card->Modified = false;
    card->CanClose();
}

// A forum server that takes the connection and never answers: opening the forum card waits for it once,
// with a box that says so and can be cancelled; after the cancel no other call is tried, and the main
// window's close request made during the wait is answered afterwards (here with Нет).
TEST_F(ModerationDemo, ASilentServerIsWaitedForOnceWithACancelAndACloseRequestIsAnswered)
{
    // The card opens afresh (an open one would only be brought to the front).
    for (QWidget *w : QApplication::allWidgets()) {
        if (auto *open = qobject_cast<TfrmInstanceCard *>(w)) {
            open->Modified = false;
            if (open->HostWindow())
                open->HostWindow()->close();
        }
    }
    for (QMdiSubWindow *w : form->MdiArea->subWindowList())
        w->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    for (QWidget *w : QApplication::allWidgets())
        ASSERT_EQ(qobject_cast<TfrmInstanceCard *>(w), nullptr) << "a card of an earlier test is still open";
    QTcpServer silent;
    ASSERT_TRUE(silent.listen(QHostAddress::LocalHost, 0));
    int connections = 0;
    QList<QTcpSocket *> held;
    QObject::connect(&silent, &QTcpServer::newConnection, &silent, [&] {
        while (QTcpSocket *s = silent.nextPendingConnection()) {
            ++connections;
            held << s;
        }
    });
    pointForumAt(silent.serverPort());
    const int type = forumType();
    const int id = forumInstance();
    ASSERT_GT(id, 0);

    // While the box shows: the window manager's close button of the main window, then "Отмена".
    QString waitText;
    QTimer watch;
    watch.setInterval(50);
    QObject::connect(&watch, &QTimer::timeout, &watch, [&] {
        QProgressDialog *box = HttpWaitProgress::Current();
        if (!box || !waitText.isEmpty())
            return;
        waitText = box->labelText();
        qvtest::saveScreenshot(box, QStringLiteral("moderationdemo-silent-server-wait"));
        QCoreApplication::postEvent(form, new QCloseEvent);
        QTimer::singleShot(200, box, [box] {
            for (QPushButton *button : box->findChildren<QPushButton *>())
                if (button->text() == QStringLiteral("Отмена"))
                    QTest::mouseClick(button, Qt::LeftButton);
        });
    });
    watch.start();
    QElapsedTimer clock;
    clock.start();
    TfrmInstanceCard *card = nullptr;
    try {
        OpenInstanceCard(
            id, type, false, [](bool, bool) { return true; }, nullptr, &card);
    } catch (const std::exception &) {
        // The cancelled load may end the opening; what counts is below.
    }
    watch.stop();
    qvtest::forgetCardVariable(&card);
    const qint64 waited = clock.elapsed();

    EXPECT_EQ(waitText, QStringLiteral("Ожидание ответа от http://127.0.0.1:%1/xmlrpc...").arg(silent.serverPort()));
    EXPECT_LT(waited, 20000) << "the wait was not cut short by the cancel";
    EXPECT_EQ(connections, 1) << "another call was tried after the first failed: " << boxes.join(u'|').toStdString();
    EXPECT_EQ(HttpWaitProgress::Current(), nullptr);
    // The close request is answered once the wait is over.
    QTest::qWait(500);
    EXPECT_TRUE(boxes.contains(QStringLiteral("Вы действительно хотите завершить работу с программой?")))
        << boxes.join(u'|').toStdString();
    EXPECT_TRUE(form->isVisible());
    if (card) {
        card->Modified = false;
        card->CanClose();
    }
}

// A forum message edited on the forum component's page "Сообщение" (the only message of its topic, so no
// other row of the list takes the focus): the card counts it as a change at once, "OK" sends it to the
// server, and a card closed with such an edit asks first.
TEST_F(ModerationDemo, AMessageEditedOnItsPageIsAChangeAndReachesTheServer)
{
    const DemoForum forum;
    ASSERT_NE(forum.server.port, 0);
    pointForumAt(forum.server.port);
    for (const bool closeWithOk : {false, true}) {
        SCOPED_TRACE(closeWithOk ? "OK" : "the window's close button");
        boxes.clear();
        TfrmInstanceCard *card = nullptr;
        TfrmZRForumTree *frame = nullptr;
        ASSERT_NO_FATAL_FAILURE(openForumTopic(card, frame));
        // The topic's message, as the user picks it.
        ASSERT_EQ(frame->Messages.recordCount(), 1);
        frame->Grid->setFocusedLevel(3);
        QApplication::processEvents();
        qv::grid::DBMemo *text = nullptr;
        for (qv::grid::DBMemo *m : frame->findChildren<qv::grid::DBMemo *>())
            if (m->dataSource() && m->dataSource()->dataSet() == &frame->Messages && m->dataField() == u"body")
                text = m;
        ASSERT_NE(text, nullptr);
        ASSERT_TRUE(text->isVisible());
        QWidget *window = card->window();
        window->activateWindow();
        QApplication::setActiveWindow(window);
        ASSERT_TRUE(QTest::qWaitForWindowActive(window));
        text->setFocus();
        text->moveCursor(QTextCursor::End);
        const QString added = closeWithOk ? QStringLiteral(" Исправлено.") : QStringLiteral(" Черновик.");
        for (const QChar ch : added) {
            QTest::sendKeyEvent(QTest::Press, text, Qt::Key_unknown, QString(ch), Qt::NoModifier);
            QTest::sendKeyEvent(QTest::Release, text, Qt::Key_unknown, QString(ch), Qt::NoModifier);
        }
        // The user goes back to the list of messages: the grid shows the new text.
        frame->Grid->view(3)->view()->setFocus();
        QApplication::processEvents();
        EXPECT_EQ(frame->Messages.fieldByName(u"body")->asString(), QStringLiteral("Поздравляю с открытием!") + added);
        EXPECT_TRUE(card->aApply->isEnabled()) << "the edit is not counted as a change";
        if (closeWithOk) {
            QTest::mouseClick(card->BitBtn1, Qt::LeftButton);
            QApplication::processEvents();
            const QString update = sentBody(forum.logs.path(), QStringLiteral("updateMessage"));
            EXPECT_TRUE(update.contains(QStringLiteral("<int>1001</int>"))) << update.toStdString();
            EXPECT_TRUE(update.contains(QStringLiteral("Поздравляю с открытием!") + added)) << update.toStdString();
        } else {
            // The window's close button: the card asks (answered "Нет" by the fixture) and sends nothing.
            ASSERT_NE(card->HostWindow(), nullptr);
            card->HostWindow()->close();
            QApplication::processEvents();
            EXPECT_TRUE(boxes.filter(QStringLiteral("изменения")).size() == 1) << boxes.join(u'|').toStdString();
            EXPECT_TRUE(sentBody(forum.logs.path(), QStringLiteral("updateMessage")).isEmpty());
        }
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        for (QWidget *w : QApplication::allWidgets())
            if (auto *open = qobject_cast<TfrmInstanceCard *>(w)) {
                ADD_FAILURE() << "the card is still open";
                open->Modified = false;
                open->CanClose();
            }
    }
}

// A message that another moderator (or another page of the card) has deleted meanwhile, deleted again on
// the card with Ctrl+Delete: "OK" says in the program's words that it is gone, shows no fault of the
// server, and the card stays open; the next "OK" closes it. A change the server refuses is shown with the
// server's fault and the card stays open with the values it could not send.
TEST_F(ModerationDemo, AMessageGoneOrAChangeRefusedByTheServerKeepsTheCardOpenAndIsSaidInOurWords)
{
    const DemoForum forum;
    ASSERT_NE(forum.server.port, 0);
    pointForumAt(forum.server.port);
    const auto call = [&](const QString &method, const QList<qv::XmlRpcValue> &params) {
        qv::XmlRpcCall c;
        c.url = QStringLiteral("http://127.0.0.1:%1/xmlrpc").arg(forum.server.port);
        c.methodName = method;
        c.params = params;
        return c.Execute();
    };
    SetMessageBoxHandler([this](MessageBoxKind, const QString &text, const QString &) {
        boxes << text;
        return int(text.contains(QStringLiteral("Удалить")) ? mrYes : mrNo);
    });
    const auto openCards = [] {
        int open = 0;
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        for (QWidget *w : QApplication::allWidgets())
            open += qobject_cast<TfrmInstanceCard *>(w) != nullptr ? 1 : 0;
        return open;
    };
    TfrmInstanceCard *card = nullptr;
    TfrmZRForumTree *frame = nullptr;
    ASSERT_NO_FATAL_FAILURE(openForumTopic(card, frame));
    ASSERT_EQ(frame->Messages.recordCount(), 1);
    ASSERT_FALSE(call(QStringLiteral("deleteMessage"), {qv::XmlRpcValue::fromInt(1001)}).isFault);

    frame->Grid->setFocusedLevel(3);
    QWidget *window = card->window();
    window->activateWindow();
    QApplication::setActiveWindow(window);
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));
    QWidget *messages = frame->Grid->view(3)->view();
    messages->setFocus();
    QTest::keyClick(messages, Qt::Key_Delete, Qt::ControlModifier);
    ASSERT_EQ(frame->Messages.recordCount(), 0) << boxes.join(u'|').toStdString();
    boxes.clear();
    QTest::mouseClick(card->BitBtn1, Qt::LeftButton);
    QApplication::processEvents();
    EXPECT_EQ(boxes.filter(QStringLiteral("1001 уже удалена")).size(), 1) << boxes.join(u'|').toStdString();
    EXPECT_TRUE(boxes.filter(QStringLiteral("fault")).isEmpty()) << boxes.join(u'|').toStdString();
    ASSERT_EQ(openCards(), 1) << "the card closed";
    boxes.clear();
    QTest::mouseClick(card->BitBtn1, Qt::LeftButton);
    EXPECT_EQ(openCards(), 0) << boxes.join(u'|').toStdString();

    // The server refuses the next change of a topic's title: the card stays open with it, and sends it again.
    ASSERT_NO_FATAL_FAILURE(openForumTopic(card, frame));
    frame->Topics.edit();
    frame->Topics.fieldByName(u"title")->setValue(QStringLiteral("Открытие форума!"));
    frame->Topics.post();
    card->Modified = true;
    ASSERT_FALSE(call(QStringLiteral("test.setFault"), {qv::XmlRpcValue::fromString(QStringLiteral("updateTopic")),
                                                          qv::XmlRpcValue::fromInt(500),
                                                          qv::XmlRpcValue::fromString(QStringLiteral("busy"))})
                     .isFault);
    boxes.clear();
    QTest::mouseClick(card->BitBtn1, Qt::LeftButton);
    QApplication::processEvents();
    EXPECT_EQ(boxes.filter(QStringLiteral("При сохранении данных возникли ошибки")).size(), 1)
        << boxes.join(u'|').toStdString();
    ASSERT_EQ(openCards(), 1) << "the card closed";
    EXPECT_EQ(frame->Topics.fieldByName(u"title")->asString(), QStringLiteral("Открытие форума!"));
    card->Modified = false;
    QTest::mouseClick(card->BitBtn1, Qt::LeftButton);
    EXPECT_EQ(openCards(), 0) << boxes.join(u'|').toStdString();
}

} // namespace
