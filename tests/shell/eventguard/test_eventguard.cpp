// The application object is the event loop's guard: an exception thrown from a slot, a timer, an event
// handler or a queued call (of the system's own kind, a standard one or any other) is written to the
// debug log and shown in an error box, and the program goes on. The demo's forum card, refreshed while
// its server cannot be reached, says so and stays open. A base-type controller that does not load is
// reported with its file and the reason. The debug files are private to the user.

#include "cards/framework/cardcontrolgroups.h"
#include "cards/card/tfminstancecard.h"
#include "cards/card/tfrminstancecard.h"
#include "cards/moderation/tzrxmlrpccontrol.h"
#include "cards/moderation/zrforumtree.h"
#include "platform/com/classregistry.h"
#include "platform/core/exception.h"
#include "platform/data/connection/connection.h"
#include "shell/main/tapplication.h"
#include "shell/datamodule/tdm.h"
#include "shell/main/tmainform.h"
#include "valdrin/ivaldrin.h"

#include "democards.h"
#include "demologin.h"
#include "localserver.h"
#include "qvtest.h"

#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>

namespace qvtest {

// The program's own application object, with its guard.
std::unique_ptr<QApplication> makeApplication(int &argc, char **argv)
{
    // Builds TApplication so every test in this program runs under its guard. The first test
    // checks that qApp is one.
    return std::make_unique<TApplication>(argc, argv);
}

} // namespace qvtest

namespace {

// Closes every modal box that shows, as a user would after reading it, and keeps its text.
class BoxCloser : public QObject {
public:
    // Every 20 ms the timer looks at the active modal widget. Only a QMessageBox is closed, by
    // reject, and its text is kept. The timer fires only while the event loop runs, as it does in
    // waitFor.
    BoxCloser()
    {
        m_timer.setInterval(20);
        connect(&m_timer, &QTimer::timeout, this, [this] {
            if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget())) {
                texts << box->text();
                box->reject();
            }
        });
        m_timer.start();
    }
    QStringList texts;

private:
    // Owned by the closer, so polling ends when the closer is destroyed.
    QTimer m_timer;
};

// Records what the guard writes to the debug log.
struct LogRecorder {
    LogRecorder()
    {
        // Replaces the guard's log writer with one that keeps "name<TAB>text" lines. The previous
        // writer is saved.
        previous = TApplication::SetDebugLog([this](const QString &name, const QString &text) { lines << name + u'\t' + text; });
    }
    // Puts the previous writer back so later tests log as before.
    ~LogRecorder() { TApplication::SetDebugLog(previous); }
    QStringList lines;
    TApplication::DebugLogWriter previous;
};

class TimerThrower : public QObject {
public:
    void timerEvent(QTimerEvent *event) override
    {
        // The timer is killed before the throw, so startTimer(0) fires only once instead of on
        // every pass of the loop.
        killTimer(event->timerId());
        throw qv::Exception(QStringLiteral("Сбой в таймере"));
    }
};

class KeyThrower : public QWidget {
public:
    // Throws a std::runtime_error rather than a qv::Exception, so this case covers a standard
    // exception.
    void keyPressEvent(QKeyEvent *) override { throw std::runtime_error("key handler failed"); }
};

// Polls done every 10 ms while processing events, for up to ms milliseconds (5000 by default). On
// a timeout it returns silently, and the caller's checks then fail.
void waitFor(const std::function<bool()> &done, int ms = 5000)
{
    QElapsedTimer t;
    t.start();
    while (!done() && t.elapsed() < ms)
        QTest::qWait(10);
}

} // namespace

TEST(EventGuard, AnExceptionFromAnyKindOfHandlerIsLoggedAndShownAndTheProgramGoesOn)
{
    // The guard exists only in TApplication, so without it every case below would mean nothing.
    ASSERT_NE(qobject_cast<TApplication *>(qApp), nullptr);
    BoxCloser boxes;
    LogRecorder log;
    QWidget window;
    auto *button = new QPushButton(QStringLiteral("Нажми"), &window);
    auto *keys = new KeyThrower;
    keys->setParent(&window);
    keys->setGeometry(0, 40, 100, 30);
    // StrongFocus lets setFocus succeed, so keyClick reaches keyPressEvent.
    keys->setFocusPolicy(Qt::StrongFocus);
    window.resize(200, 100);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window, qvtest::HangLimitMs));
    QObject::connect(button, &QPushButton::clicked, [] { throw qv::Exception(QStringLiteral("Сбой в слоте")); });
    TimerThrower timer;

    // Each case has a name for the trace, a call that makes the throw happen inside the event
    // loop, and the box text expected for it.
    const struct {
        const char *kind;
        std::function<void()> raise;
        QString shown;
    } cases[] = {
        {"slot", [&] { QTest::mouseClick(button, Qt::LeftButton); }, QStringLiteral("Сбой в слоте")},
        {"timer", [&] { timer.startTimer(0); }, QStringLiteral("Сбой в таймере")},
        {"event handler",
         [&] {
             keys->setFocus();
             QTest::keyClick(keys, Qt::Key_A);
         },
         QStringLiteral("key handler failed")},
        {"queued call",
         [&] {
             QMetaObject::invokeMethod(&window, [] { throw qv::Exception(QStringLiteral("Сбой в отложенном вызове")); },
                                       Qt::QueuedConnection);
         },
         QStringLiteral("Сбой в отложенном вызове")},
        {"not a standard exception", [&] { QTimer::singleShot(0, &window, [] { throw 42; }); },
         QStringLiteral("Неизвестная ошибка")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.kind);
        boxes.texts.clear();
        log.lines.clear();
        c.raise();
        // The throws happen while waitFor runs the event loop. The case ends once the first box is
        // closed.
        waitFor([&] { return !boxes.texts.isEmpty(); });
        EXPECT_EQ(boxes.texts, QStringList{c.shown});
        // Exactly one log line per exception. The writer's name part must be "Exception", and the
        // text must contain the box text.
        ASSERT_EQ(log.lines.size(), 1);
        EXPECT_TRUE(log.lines.front().startsWith(QStringLiteral("Exception\t"))) << log.lines.front().toStdString();
        EXPECT_TRUE(log.lines.front().contains(c.shown)) << log.lines.front().toStdString();
        // The program goes on: the window still takes events.
        EXPECT_TRUE(window.isVisible());
    }
}

TEST(EventGuard, AFailingExceptionHandlerStillShowsTheErrorAndNothingLeavesTheGuard)
{
    BoxCloser boxes;
    const TApplication::ExceptionHandler previous =
        TApplication::SetExceptionHandler([](const std::exception &) { throw qv::Exception(QStringLiteral("Сбой обработчика")); });
    QWidget window;
    window.show();
    QMetaObject::invokeMethod(&window, [] { throw qv::Exception(QStringLiteral("Исходная ошибка")); }, Qt::QueuedConnection);
    waitFor([&] { return boxes.texts.size() >= 2; });
    // Restored even if waitFor timed out, so the following tests get the normal handler.
    TApplication::SetExceptionHandler(previous);
    EXPECT_EQ(boxes.texts, (QStringList{QStringLiteral("Исходная ошибка"), QStringLiteral("Сбой обработчика")}));
}

TEST(EventGuard, TheForumCardRefreshedWhileItsServerIsDownSaysSoAndStaysOpen)
{
    QTemporaryDir dir;
    ASSERT_NO_FATAL_FAILURE(PrepareDemoCards(dir));
    RegisterCardControlGroups();
    TMainForm form;
    Tdm data(*form.MainConn);
    form.resize(1000, 700);
    form.show();
    LogInToDemo(form);
    ASSERT_TRUE(form.MainConn->connected());
    qv::data::Connection &db = *form.MainConn;

    // The demo's forum server, its address written into the card's layout as scripts/demo does.
    QTemporaryDir logs;
    // A port of 0 means the server did not start.
    auto server = std::make_unique<qvtest::LocalServer>(QStringLiteral(QVTEST_CARDS_DIR "/forum_server.py"),
                                                        QStringList{QStringLiteral("--demo"), logs.path()});
    ASSERT_NE(server->port, 0);
    DemoValue(db, QStringLiteral("update APP_InstanceCards set CardControls = regexp_replace(CardControls, "
                                 "'http://127\\.0\\.0\\.1:[0-9]+/xmlrpc', 'http://127.0.0.1:%1/xmlrpc', 'g') "
                                 "where CardControls like '%%/xmlrpc%%' returning 1")
                      .arg(server->port));
    const int id = DemoValue(db, "select IdInstance from MD_Instances where InstanceName = 'Форум читателей'").toInt();
    const int type = DemoValue(db, "select IdBaseType from MD_BaseTypes where BaseTypeAlias = 'ForumModeration'").toInt();
    ASSERT_GT(id, 0);

    BoxCloser boxes;
    TfrmInstanceCard *card = nullptr;
    ASSERT_EQ(OpenInstanceCard(id, type, false, [](bool, bool) { return true; }, nullptr, &card), id);
    ASSERT_NE(card, nullptr);
    // The QPointer turns null if the card is deleted, so the checks below notice a card that the
    // error closed.
    const QPointer<TfrmInstanceCard> alive(card);
    // The card's forum component among its eight forum components.
    TfrmZRForumTree *tree = nullptr;
    int forumControls = 0;
    // Counts the XML-RPC controls. If several are forum trees, the last one found is kept.
    for (TZRBaseControl *control : card->Controls) {
        if (auto *xmlrpc = qobject_cast<TZRXMLRPCControl *>(control)) {
            ++forumControls;
            if (auto *forum = dynamic_cast<TfrmZRForumTree *>(xmlrpc->Frame()))
                tree = forum;
        }
    }
    EXPECT_EQ(forumControls, 8);
    ASSERT_NE(tree, nullptr);
    // Two categories loaded while the server was up.
    EXPECT_EQ(tree->Categories.recordCount(), 2);
    EXPECT_TRUE(boxes.texts.isEmpty()) << boxes.texts.join(u'\n').toStdString();

    // The server goes away; the card's refresh button is pressed, then again.
    server.reset();
    // The refresh is pressed twice, showing that the card still handles a refresh after the first
    // failure.
    for (int press = 0; press < 2; ++press) {
        SCOPED_TRACE(press);
        boxes.texts.clear();
        ASSERT_FALSE(alive.isNull());
        card->aRefresh->trigger();
        waitFor([&] { return !boxes.texts.isEmpty(); });
        // The extra 200 ms collects any further boxes from the same refresh. Each box must name
        // the address.
        QTest::qWait(200);
        ASSERT_FALSE(boxes.texts.isEmpty());
        for (const QString &text : boxes.texts) {
            EXPECT_TRUE(text.contains(QStringLiteral("127.0.0.1"))) << text.toStdString();
        }
    }
    ASSERT_FALSE(alive.isNull());
    // The card must still be visible or still sit in a parent window.
    EXPECT_TRUE(card->isVisible() || card->parentWidget() != nullptr);
    qvtest::saveScreenshot(&form, QStringLiteral("eventguard-forum-card-server-down"));
    card->aCancel->trigger();
    QCoreApplication::processEvents();
}

TEST(ClassFailures, ABaseTypeControllerThatDoesNotLoadIsNamedWithItsFileAndTheReason)
{
    // The class registry names a file that is no library for the base-type controller.
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // The variable's previous value is kept and put back at the end.
    const QByteArray previous = qgetenv("QV_CLASS_REGISTRY_FILE");
    qputenv("QV_CLASS_REGISTRY_FILE", dir.filePath(QStringLiteral("classes.reg")).toLocal8Bit());
    const QString library = dir.filePath(QStringLiteral("libvaldrin.so"));
    {
        QFile file(library);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // The file exists but holds text, so loading it as a library must fail.
        file.write("no library at all");
    }
    // Points the controller's InprocServer32 entry at that file.
    qv::com::ClassRegistry::update([&](qv::com::ClassRegistry &r) {
        r.setValue(QStringLiteral("CLSID\\") + qv::com::ClassRegistry::guidText(valdrin::CLSID_Valdrin) +
                       QStringLiteral("\\InprocServer32"),
                   QString(), library);
    });
    qv::data::Connection connection;
    Tdm data(connection);
    QString xml;
    try {
        data.GetBaseTypeXML(1, xml);
        // This line runs only if no exception was thrown.
        ADD_FAILURE() << "the controller was created";
    } catch (const qv::Exception &e) {
        // What the base-type windows show: the system's text, the file and why it did not load.
        EXPECT_TRUE(e.message().startsWith(QStringLiteral("Класс не зарегистрирован"))) << e.message().toStdString();
        EXPECT_TRUE(e.message().contains(library)) << e.message().toStdString();
        EXPECT_TRUE(e.message().contains(QStringLiteral("не загружена"))) << e.message().toStdString();
    }
    qputenv("QV_CLASS_REGISTRY_FILE", previous);
}

TEST(DebugFiles, TheDebugLogAndDocumentsAreReadableByTheUserAlone)
{
    qv::data::Connection connection;
    Tdm data(connection);
    // The command line reports a DEBUG argument to Tdm.
    data.CommandLine = [] { return QStringList{QStringLiteral("qvclient"), QStringLiteral("DEBUG")}; };
    const QDir folder(Tdm::DebugFolder());
    const QString program = QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName();
    const QString log = folder.filePath(program + QStringLiteral(".log"));
    const QStringList documents = {folder.filePath(QStringLiteral("xml_src.xml")), folder.filePath(QStringLiteral("xml_dbg.xml")),
                                   folder.filePath(QStringLiteral("http_recv.xml"))};
    // Removed so that the log checked below is one this test's write created.
    QFile::remove(log);
    // Documents left readable by everyone by an earlier run.
    for (const QString &path : documents) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write("<Instance/>");
        file.close();
        // Each document is left readable by group and others.
        ASSERT_TRUE(QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup |
                                                    QFileDevice::ReadOther));
    }
    // After this single write, the test expects the log and the three documents to carry
    // owner-only permissions.
    data.WriteDebugLog(QStringLiteral("Serialize"), QStringLiteral("<BaseTypes/>"));
    // The group and other bits. None of them may remain on any checked file.
    const QFileDevice::Permissions others = QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ReadOther |
                                            QFileDevice::WriteOther;
    // The card's HTML of a saved rich text, written as the card writes it into a file it truncates.
    const QString html = folder.filePath(QStringLiteral("rv_html.htm"));
    QFile::remove(html);
    {
        QFile file(QDir(Tdm::DebugFolder()).filePath(QStringLiteral("rv_html.htm")));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write("<html/>");
    }
    for (const QString &path : QStringList{log, html} + documents) {
        SCOPED_TRACE(path.toStdString());
        ASSERT_TRUE(QFile::exists(path));
        EXPECT_FALSE(QFileInfo(path).permissions() & others);
        EXPECT_TRUE(QFileInfo(path).permissions() & QFileDevice::ReadOwner);
    }
    // Removes every debug file, including rv_xml.xml and http_send.xml, which this test does not
    // create, so nothing carries over to the next run.
    for (const QString &name : {program + QStringLiteral(".log"), QStringLiteral("xml_src.xml"), QStringLiteral("xml_dbg.xml"),
                                QStringLiteral("rv_xml.xml"), QStringLiteral("rv_html.htm"), QStringLiteral("http_send.xml"),
                                QStringLiteral("http_recv.xml")})
        QFile::remove(folder.filePath(name));
}
