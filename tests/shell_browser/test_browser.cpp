/*
 * Drives the browser MDI window and its frame against pages from a local HTTP server: home and
 * history actions, the progress bar, "id:" links that open instance cards, windows that pages
 * open, script errors and window placement. Each test builds its own BrowserFixture. The fixture
 * puts a recording hook in NeighbourServices for card opening, stubs the window's base-type lookup
 * and registers a spy for desktop URL handlers. Its destructor restores the hook, so no test sees
 * another test's hook. Engine preparation happens once, at static initialisation, before any test.
 * Every wait is bounded by qvtest::HangLimitMs, so a hang fails the test instead of stalling the
 * run.
 */
#include "localhttpserver.h"
#include "qvtest.h"
#include "webclick.h"

#include "shell/datamodule/neighbourservices.h"
#include "shell/main/tapplication.h"
#include "shell_browser/tfmbrowser.h"
#include "shell_browser/tfrmwebbrowser.h"
#include "shell_browser/tqelwebbrowser.h"

#include <QAction>
#include <QApplication>
#include <QDesktopServices>
#include <QFile>
#include <QLabel>
#include <QMdiSubWindow>
#include <QPointer>
#include <QProgressBar>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QToolBar>
#include <QWebEnginePage>

#include <gtest/gtest.h>

#include <unistd.h>

namespace {

// The engine learns the "id" scheme before the application exists; as root its sandbox cannot start.
// The offscreen platform's remarks on window hints the engine gives are left out of the output.
QtMessageHandler g_browserTestPreviousHandler = nullptr;
// Drops only messages that start with that prefix and passes every other message on to the handler
// installed before, if there is one.
void browserTestMessages(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (message.startsWith(QLatin1String("This plugin does not support")))
        return;
    if (g_browserTestPreviousHandler)
        g_browserTestPreviousHandler(type, context, message);
}

// A namespace-scope constant initialised by an immediately called lambda runs these steps once,
// before main creates the application; the returned value only forces the call.
const bool kBrowserEngineReady = [] {
    g_browserTestPreviousHandler = qInstallMessageHandler(browserTestMessages);
    if (geteuid() == 0)
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    PrepareBrowserEngine();
    return true;
}();

// Records what the desktop would have been asked to open.
class DesktopOpenSpy : public QObject {
    Q_OBJECT
public:
    // While the spy lives, QDesktopServices::openUrl for these three schemes calls open instead of
    // a desktop program. The destructor unregisters the same list, so the two lists must stay the
    // same.
    DesktopOpenSpy()
    {
        for (const char *scheme : {"id", "mailto", "quorvanetest"})
            QDesktopServices::setUrlHandler(QString::fromLatin1(scheme), this, "open");
    }
    ~DesktopOpenSpy() override
    {
        for (const char *scheme : {"id", "mailto", "quorvanetest"})
            QDesktopServices::unsetUrlHandler(QString::fromLatin1(scheme));
    }
    // Every URL handed to the desktop, in call order; the tests expect it to stay empty.
    QList<QUrl> opened;
public slots:
    void open(const QUrl &url) { opened.append(url); }
};

// The card link writes the scheme in capitals. URL schemes are case-insensitive, and the test
// expects "ID:15" to open card 15 like "id:15".
const char *const kHome = R"(<!DOCTYPE html><html><head><meta charset="utf-8"><title>Главная</title></head><body>
<p><a id="card" href="ID:15">карточка</a> <a id="next" href="/second.html">дальше</a></p>
</body></html>)";
const char *const kSecond = R"(<!DOCTYPE html><html><head><meta charset="utf-8"><title>Вторая</title></head><body>
<p>вторая</p></body></html>)";
// IdLinks and NewWindows tests use these titles; the popup's resizeTo(400, 300) is the size that
// NewWindowsFollowTheChildWindowMode checks on the holding form.
const char *const kPopup = R"(<!DOCTYPE html><html><head><meta charset="utf-8"><title>Окно</title></head><body>
<p>окно</p><script>window.resizeTo(400, 300);</script></body></html>)";
// The page closes its own window 50 ms after loading; the test waits for the MDI window to be
// deleted.
const char *const kCloser = R"(<!DOCTYPE html><html><head><meta charset="utf-8"><title>Закрыть</title></head><body>
<script>setTimeout(function () { window.close(); }, 50);</script></body></html>)";
// Calls an undefined function, so the script fails before the paragraph; the test expects the
// paragraph to appear and no dialog to open.
const char *const kBroken = R"(<!DOCTYPE html><html><head><meta charset="utf-8"><title>Ошибка</title></head><body>
<script>noSuchFunction();</script><p>после ошибки</p></body></html>)";

// Members are built in declaration order: the server and the window come before the constructor
// body adds files and shows the window. window is a QPointer so it becomes null when a page closes
// the window; delete on that null pointer in the destructor does nothing.
struct BrowserFixture {
    LocalHttpServer server;
    QPointer<TfmBrowser> window = new TfmBrowser;
    QList<QPair<int, int>> cards; // (IdInstance, IdBaseType) the card hook was called with
    std::function<int(int, int, const QList<TDefaultValue *> *, bool)> savedHook;
    DesktopOpenSpy desktop;

    BrowserFixture()
    {
        server.addFile("/index.html", kHome);
        server.addFile("/second.html", kSecond);
        server.addFile("/popup.html", kPopup);
        server.addFile("/closer.html", kCloser);
        server.addFile("/broken.html", kBroken);
        // Saves the current hook before replacing it, because the destructor puts it back.
        savedHook = NeighbourServices().ShowInstanceCardModal;
        // Records each call and returns the id it was given. It fails the test if a link asks for
        // presets or view-only mode.
        NeighbourServices().ShowInstanceCardModal = [this](int id, int bt, const QList<TDefaultValue *> *presets,
                                                           bool viewOnly) {
            EXPECT_EQ(presets, nullptr);
            EXPECT_FALSE(viewOnly);
            cards.append({id, bt});
            return id;
        };
        // Base type is 1000 + id, so a click on "id:15" is recorded as (15, 1015), which tells the
        // hook's two arguments apart.
        window->InstanceBaseType = [](int id) { return 1000 + id; };
        window->resize(800, 600);
        window->show();
    }
    ~BrowserFixture()
    {
        NeighbourServices().ShowInstanceCardModal = savedHook;
        delete window.data();
    }

    TfrmWebBrowser *frame() const { return window->Frame; }
    QWebEnginePage *page() const { return frame()->Browser->page(); }

    // The spy is created before Navigate, so a load that finishes quickly is not missed. The
    // result is true only when loadFinished arrives in time and its ok argument is true.
    bool load(const QString &path)
    {
        QSignalSpy finished(page(), &QWebEnginePage::loadFinished);
        frame()->Navigate(server.url(path));
        return finished.wait(qvtest::HangLimitMs) && finished.last().value(0).toBool();
    }
    // runJavaScript answers asynchronously. qWaitFor spins the event loop until the callback sets
    // done. On timeout the test fails and an invalid QVariant is returned.
    QVariant run(const QString &script)
    {
        QVariant result;
        bool done = false;
        page()->runJavaScript(script, [&](const QVariant &v) {
            result = v;
            done = true;
        });
        EXPECT_TRUE(QTest::qWaitFor([&] { return done; }, qvtest::HangLimitMs));
        return result;
    }
    // Follows a link of the page with the user's click: the link is put first on the page and clicked.
    // The page that an earlier link navigated to may take the place of the document only after the link
    // was put in (a busy machine); then the link is put in again, so that it is clicked once.
    void follow(const QString &href)
    {
        // Up to five attempts, 200 ms apart. Any earlier "follow" link is removed first, so the
        // page has one such link at most. href goes between single quotes into the script
        // unchanged, so it must contain no quote or backslash.
        bool clicked = false;
        for (int attempt = 0; attempt < 5 && !clicked; ++attempt) {
            run(QStringLiteral("(function(){var o=document.getElementById('follow');if(o)o.remove();"
                               "var a=document.createElement('a');a.id='follow';a.href=%1;a.textContent='link';"
                               "document.body.insertBefore(a,document.body.firstChild);})()")
                    .arg(QStringLiteral("'") + href + QStringLiteral("'")));
            clicked = qvtest::clickPageElement(frame()->Browser, QStringLiteral("#follow"));
            if (!clicked)
                QTest::qWait(200);
        }
        EXPECT_TRUE(clicked) << "no link to click for " << href.toStdString();
    }

};

// Without a home, Home and Refresh are disabled. SetHome navigates and enables both. The caption
// follows the page title. Setting the same home again sends no second request, counted through
// server.paths.
TEST(Browser, HomeNavigatesAndTheCaptionFollowsTheTitle)
{
    BrowserFixture f;
    EXPECT_FALSE(f.frame()->aHome->isEnabled());
    EXPECT_FALSE(f.frame()->aRefresh->isEnabled());
    QSignalSpy finished(f.page(), &QWebEnginePage::loadFinished);
    f.frame()->SetHome(f.server.url(QStringLiteral("/index.html")));
    ASSERT_TRUE(finished.wait(qvtest::HangLimitMs));
    EXPECT_TRUE(f.frame()->aHome->isEnabled());
    EXPECT_TRUE(f.frame()->aRefresh->isEnabled());
    EXPECT_TRUE(QTest::qWaitFor([&] { return f.window->windowTitle() == QStringLiteral("Главная"); }, qvtest::HangLimitMs))
        << f.window->windowTitle().toStdString();
    // The same home again does not navigate.
    const int asked = f.server.paths.count("/index.html");
    f.frame()->SetHome(f.server.url(QStringLiteral("/index.html")));
    QTest::qWait(200);
    EXPECT_EQ(f.server.paths.count("/index.html"), asked);
}

TEST(Browser, HistoryDrivesBackAndForwardAndTheProgressBarHidesAfterTheLoad)
{
    BrowserFixture f;
    QList<int> progress;
    // The window is the connection's context, so the connection ends when the fixture deletes the
    // window.
    QObject::connect(f.page(), &QWebEnginePage::loadProgress, f.window, [&](int p) { progress.append(p); });
    ASSERT_TRUE(f.load(QStringLiteral("/index.html")));
    EXPECT_FALSE(f.frame()->aBack->isEnabled());
    EXPECT_FALSE(f.frame()->aStop->isEnabled());
    ASSERT_TRUE(f.load(QStringLiteral("/second.html")));
    EXPECT_TRUE(QTest::qWaitFor([&] { return f.frame()->aBack->isEnabled(); }, qvtest::HangLimitMs));
    EXPECT_FALSE(f.frame()->aForward->isEnabled());
    ASSERT_FALSE(progress.isEmpty());
    EXPECT_EQ(progress.last(), 100);
    EXPECT_TRUE(f.frame()->pb->isHidden());

    // After one step back on the two-page history, Forward becomes enabled and Back is disabled
    // again.
    QSignalSpy finished(f.page(), &QWebEnginePage::loadFinished);
    f.frame()->aBack->trigger();
    ASSERT_TRUE(finished.wait(qvtest::HangLimitMs));
    EXPECT_TRUE(QTest::qWaitFor([&] { return f.frame()->aForward->isEnabled(); }, qvtest::HangLimitMs));
    EXPECT_FALSE(f.frame()->aBack->isEnabled());

    // The control's progress as the frame shows it: rounded percent, hidden without a maximum.
    f.frame()->ProgressChange(1, 3);
    EXPECT_TRUE(f.frame()->pb->isVisibleTo(f.frame()));
    EXPECT_EQ(f.frame()->pb->value(), 33);
    f.frame()->ProgressChange(5, 0);
    EXPECT_TRUE(f.frame()->pb->isHidden());
    EXPECT_EQ(f.frame()->pb->value(), 0);
}

// The click calls the card hook with (15, 1015). The page stays where it was, because an "id:"
// link opens a card and does not navigate.
TEST(Browser, IdLinksOpenTheCardAndNeverLeaveTheProgram)
{
    BrowserFixture f;
    ASSERT_TRUE(f.load(QStringLiteral("/index.html")));
    const QUrl before = f.page()->url();

    ASSERT_TRUE(qvtest::clickPageElement(f.frame()->Browser, QStringLiteral("#card")));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !f.cards.isEmpty(); }, qvtest::HangLimitMs));
    EXPECT_EQ(f.cards, (QList<QPair<int, int>>{{15, 1015}}));
    EXPECT_EQ(f.page()->url(), before);

    // Addresses that are no instance: no card, no desktop program; the engine refuses them itself.
    const int refusedBefore = TQELWebBrowser::IdSchemeRequests();
    const QString digits101(101, QLatin1Char('7'));
    for (const QString &href : {QStringLiteral("id:0"), QStringLiteral("id:abc"), QStringLiteral("id:") + digits101,
                                QStringLiteral("quorvanetest:run")}) {
        // Each of them ends in a load that fails: the engine refuses the address or shows its error page.
        QSignalSpy finished(f.page(), &QWebEnginePage::loadFinished);
        f.follow(href);
        EXPECT_TRUE(finished.wait(qvtest::HangLimitMs)) << href.toStdString();
        // Gives a late hook call or desktop open time to happen before the counts are checked.
        QTest::qWait(300);
    }
    EXPECT_EQ(f.cards.size(), 1);
    EXPECT_TRUE(f.desktop.opened.isEmpty()) << f.desktop.opened.value(0).toString().toStdString();
    EXPECT_GE(TQELWebBrowser::IdSchemeRequests(), refusedBefore + 1);

    // An address the program itself loads into the view opens its card as well.
    f.frame()->Browser->setUrl(QUrl(QStringLiteral("id:16")));
    ASSERT_TRUE(QTest::qWaitFor([&] { return f.cards.size() == 2; }, qvtest::HangLimitMs));
    EXPECT_EQ(f.cards.last(), (QPair<int, int>{16, 1016}));
}

// A page opened from a file reads no other file, and neither its script, its frame nor its redirect
// opens a card; the user's click on an "id:" link of the same page still does.
TEST(Browser, ALocalPageReadsNoFileAndOpensNoCardByItself)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString secret = folder.filePath(QStringLiteral("secret.txt"));
    {
        QFile file(secret);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("TOPSECRET");
    }
    const QString page = folder.filePath(QStringLiteral("evil.html"));
    {
        QFile file(page);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(
            QStringLiteral(R"(<!DOCTYPE html><html><head><meta charset="utf-8"><title>Загрузка</title></head><body>
<p><a id="card" href="id:15">карточка</a></p>
<script>
var got = 'BLOCKED';
try {
  var x = new XMLHttpRequest();
  x.open('GET', '%1', false);
  x.send();
  got = 'READ ' + x.responseText;
} catch (e) {}
fetch('%1').then(function (r) { return r.text(); }).then(function (t) { document.title = 'FETCHED ' + t; },
                                                         function () {});
document.title = got;
var frame = document.createElement('iframe');
frame.src = 'id:8';
document.body.appendChild(frame);
setTimeout(function () { location.href = 'id:9'; }, 200);
</script></body></html>)")
                .arg(QUrl::fromLocalFile(secret).toString())
                .toUtf8());
    }
    BrowserFixture f;
    // The two counters are summed because the iframe's "id:8" and the timed redirect to "id:9" may
    // each be stopped as a navigation or by the scheme handler; hence at least two more below.
    const auto refused = [] { return TQELWebPage::RefusedIdNavigations() + TQELWebBrowser::IdSchemeRequests(); };
    const int refusedBefore = refused();
    QSignalSpy finished(f.page(), &QWebEnginePage::loadFinished);
    f.frame()->Navigate(QUrl::fromLocalFile(page).toString());
    ASSERT_TRUE(finished.wait(qvtest::HangLimitMs));
    // The frame and the script's navigation are refused (as navigations, or by the scheme's handler).
    ASSERT_TRUE(QTest::qWaitFor([&] { return refused() >= refusedBefore + 2; }, qvtest::HangLimitMs));
    QTest::qWait(500);
    // The title stays "BLOCKED" only if the synchronous request threw and the fetch did not
    // succeed, since either would overwrite it. The 500 ms wait gives the fetch time to finish.
    EXPECT_EQ(f.page()->title(), QStringLiteral("BLOCKED"));
    EXPECT_FALSE(f.window->windowTitle().contains(QStringLiteral("TOPSECRET")));
    EXPECT_TRUE(f.cards.isEmpty()) << f.cards.value(0).first;
    // An unchanged address shows that the redirect to "id:9" did not happen.
    EXPECT_EQ(f.page()->url(), QUrl::fromLocalFile(page));
    qvtest::saveScreenshot(f.window, QStringLiteral("browser-local-page"));

    // The same page's link, clicked by the user, still opens card 15.
    ASSERT_TRUE(qvtest::clickPageElement(f.frame()->Browser, QStringLiteral("#card")));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !f.cards.isEmpty(); }, qvtest::HangLimitMs));
    EXPECT_EQ(f.cards, (QList<QPair<int, int>>{{15, 1015}}));
}

TEST(Browser, NewWindowsFollowTheChildWindowMode)
{
    BrowserFixture f;
    ASSERT_TRUE(f.load(QStringLiteral("/index.html")));

    // With cwmNone, window.open must return null and no child frame appears. With cwmNormal, a
    // child frame opens in a Tool window that does not stay on top.
    f.frame()->ChildWindowMode = cwmNone;
    f.run(QStringLiteral("window.open('/popup.html', 'w1') === null"));
    QTest::qWait(300);
    EXPECT_TRUE(f.frame()->findChildren<TfrmWebBrowser *>().isEmpty());

    f.frame()->ChildWindowMode = cwmNormal;
    f.run(QStringLiteral("window.open('/popup.html', 'w2'); true"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !f.frame()->findChildren<TfrmWebBrowser *>().isEmpty(); }, qvtest::HangLimitMs));
    TfrmWebBrowser *child = f.frame()->findChildren<TfrmWebBrowser *>().front();
    EXPECT_TRUE(child->IsChildWindow);
    EXPECT_EQ(child->ChildWindowMode, cwmNormal);
    QWidget *form = child->HoldingForm();
    ASSERT_NE(form, nullptr);
    EXPECT_TRUE(form->windowFlags().testFlag(Qt::Tool));
    EXPECT_FALSE(form->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    EXPECT_TRUE(QTest::qWaitFor([&] { return form->windowTitle() == QStringLiteral("Окно"); }, qvtest::HangLimitMs))
        << form->windowTitle().toStdString();
    // The page's resizeTo gave the client width and the client height plus the bars.
    const int bars = child->CoolBar->height() + child->StatusPanel->height();
    EXPECT_TRUE(QTest::qWaitFor([&] { return form->size() == QSize(400, 300 + bars); }, qvtest::HangLimitMs))
        << form->width() << "x" << form->height() << " bars " << bars;
    // The child's "id:" links open cards too, clicked by the user.
    child->Browser->page()->runJavaScript(
        QStringLiteral("var a = document.createElement('a'); a.id = 'card21'; a.href = 'id:21'; a.textContent = 'x';"
                       "document.body.insertBefore(a, document.body.firstChild);"));
    // The click is retried inside qWaitFor because the script that inserts the link runs
    // asynchronously.
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return qvtest::clickPageElement(child->Browser, QStringLiteral("#card21")); }, qvtest::HangLimitMs));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !f.cards.isEmpty(); }, qvtest::HangLimitMs));
    EXPECT_EQ(f.cards.front().first, 21);
}

// window.close runs 50 ms after the load. Deleting the TfmBrowser turns the fixture's QPointer
// null.
TEST(Browser, APageThatClosesItsWindowClosesTheMdiWindow)
{
    BrowserFixture f;
    f.frame()->SetHome(f.server.url(QStringLiteral("/closer.html")));
    EXPECT_TRUE(QTest::qWaitFor([&] { return f.window.isNull(); }, qvtest::HangLimitMs));
}

// The paragraph after the failing script must still be in the page, and no modal widget may be
// open.
TEST(Browser, AScriptErrorShowsNoDialog)
{
    BrowserFixture f;
    ASSERT_TRUE(f.load(QStringLiteral("/broken.html")));
    EXPECT_EQ(f.run(QStringLiteral("document.body.innerText.indexOf('после ошибки') >= 0")).toBool(), true);
    QTest::qWait(200);
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

// An empty menu parameter leaves Home disabled and the view empty, and sends no request to the
// server.
TEST(Browser, AnEmptyMenuParameterGivesAnEmptyWindow)
{
    BrowserFixture f;
    f.window->InitFromMenu(0, 0, QStringLiteral("Справка"), 0, QString());
    QTest::qWait(200);
    EXPECT_FALSE(f.frame()->aHome->isEnabled());
    EXPECT_TRUE(f.frame()->Browser->url().isEmpty());
    EXPECT_TRUE(f.server.paths.isEmpty());
}

// The frame sits in a plain QWidget, not in a TfmBrowser. WindowSetBounds(30, 40, 320, 200) gives
// the holding form 320 wide and 200 plus the visible bars high; a status panel of 20 and a cool
// bar of 30 would give 320 x 250. A hidden status panel no longer counts.
TEST(Browser, WindowPlacementAppliesToTheHoldingForm)
{
    BrowserFixture f;
    QWidget form;
    auto *frame = new TfrmWebBrowser(&form);
    frame->resize(500, 400);
    form.show();
    QApplication::processEvents();
    const int bars = frame->CoolBar->height() + frame->StatusPanel->height();
    frame->WindowSetBounds(30, 40, 320, 200);
    EXPECT_EQ(form.size(), QSize(320, 200 + bars));
    frame->StatusPanel->hide();
    frame->WindowSetBounds(30, 40, 320, 200);
    EXPECT_EQ(form.size(), QSize(320, 200 + frame->CoolBar->height()));
}

// StatusTextChange puts the second page's address in the status bar. The 500 ms wait lets the page
// paint before the screenshot.
TEST(Browser, Screenshot)
{
    BrowserFixture f;
    ASSERT_TRUE(f.load(QStringLiteral("/index.html")));
    f.frame()->StatusTextChange(f.server.url(QStringLiteral("/second.html")));
    QTest::qWait(500);
    qvtest::saveScreenshot(f.window, QStringLiteral("browser"));
}

} // namespace

#include "test_browser.moc"
