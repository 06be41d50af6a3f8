// The demo's "Справка" entries: after a login to the demo information space both open the browser
// window on their menu parameter, and an "id:" link of the demo pages opens the card of that instance
// with its base type read from the database.

#include "localhttpserver.h"
#include "qel_common/ui/messageboxes.h"
#include "shell/datamodule/tdm.h"
#include "shell/main/tmainform.h"
#include "shell_browser/tfmbrowser.h"
#include "shell_browser/tfrmwebbrowser.h"
#include "shell_browser/tqelwebbrowser.h"

#include "demologin.h"
#include "demosession.h"
#include "qvtest.h"
#include "webclick.h"

#include <QApplication>
#include <QCoreApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QPointer>
#include <QTest>
#include <gtest/gtest.h>

namespace {

TfmBrowser *openBrowserFromMenu(TMainForm &form, const QString &entryText)
{
    return qobject_cast<TfmBrowser *>(OpenFromDemoMenu(form, entryText, TfmBrowser::staticMetaObject));
}

// The demo pages, served by server the way the information space's server would, made the browser's home
// page; returns once the browser shows the portal.
void showDemoPortal(TfmBrowser *browser, LocalHttpServer &server)
{
    server.serveFolder(QStringLiteral(QV_DEMO_DIR "/www"));
    browser->Frame->SetHome(server.url(QStringLiteral("/index.html")));
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return browser->windowTitle() == QStringLiteral("Демонстрационный портал"); }, qvtest::HangLimitMs))
        << browser->windowTitle().toStdString();
}

TEST(DemoBrowser, TheHelpEntriesOpenTheBrowserAndIdLinksOpenCards)
{
    RegisterBrowserLibrary();
    SetMessageBoxHandler([](MessageBoxKind, const QString &text, const QString &) {
        ADD_FAILURE() << text.toStdString();
        return 0;
    });
    qvtest::DemoSession demo;
    TMainForm &form = demo.form;
    const QList<QPair<int, int>> &cards = demo.recorder.cards;
    ASSERT_TRUE(form.MainConn->connected());

    TfmBrowser *help = openBrowserFromMenu(form, QStringLiteral("Справочная система"));
    ASSERT_NE(help, nullptr);
    EXPECT_EQ(help->Frame->Home(), QStringLiteral("http://127.0.0.1/help/"));
    EXPECT_TRUE(help->Frame->aHome->isEnabled());

    TfmBrowser *home = openBrowserFromMenu(form, QStringLiteral("Домашняя страница"));
    ASSERT_NE(home, nullptr);
    EXPECT_EQ(home->Frame->Home(), QStringLiteral("http://127.0.0.1/"));

    // The demo pages, served the way the information space's server would.
    LocalHttpServer server;
    ASSERT_NO_FATAL_FAILURE(showDemoPortal(home, server));
    ASSERT_TRUE(qvtest::clickPageElement(home->Frame->Browser, QStringLiteral("a[href=\"id:7\"]")));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !cards.isEmpty(); }, qvtest::HangLimitMs));
    EXPECT_EQ(cards.front(), (QPair<int, int>{7, 3})); // "Запуск нового спутника", a news item
}

// A link to an instance that no longer exists (or that the user may not see) says so, instead of opening
// an empty card that complains about its missing controls.
TEST(DemoBrowser, ALinkToADeletedInstanceSaysTheObjectIsNotFound)
{
    RegisterBrowserLibrary();
    QStringList boxes;
    SetMessageBoxHandler([&boxes](MessageBoxKind, const QString &text, const QString &) {
        boxes << text;
        return 0;
    });
    qvtest::DemoSession demo;
    TMainForm &form = demo.form;
    const QList<QPair<int, int>> &cards = demo.recorder.cards;
    ASSERT_TRUE(form.MainConn->connected());
    const int gone =
        DemoValue(*form.MainConn, QStringLiteral("select max(IdInstance) + 100 from MD_Instances")).toInt();
    ASSERT_GT(gone, 100);

    TfmBrowser *home = openBrowserFromMenu(form, QStringLiteral("Домашняя страница"));
    ASSERT_NE(home, nullptr);
    LocalHttpServer server;
    ASSERT_NO_FATAL_FAILURE(showDemoPortal(home, server));
    home->Frame->Browser->page()->runJavaScript(
        QStringLiteral("var a = document.createElement('a'); a.id = 'gone'; a.href = 'id:%1'; a.textContent = 'x';"
                       "document.body.insertBefore(a, document.body.firstChild);")
            .arg(gone));
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return qvtest::clickPageElement(home->Frame->Browser, QStringLiteral("#gone")); }, qvtest::HangLimitMs));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !boxes.isEmpty() || !cards.isEmpty(); }, qvtest::HangLimitMs));
    EXPECT_TRUE(cards.isEmpty()) << "a card was opened for base type " << (cards.isEmpty() ? 0 : cards.front().second);
    EXPECT_EQ(boxes, QStringList{QStringLiteral("Объект с кодом %1 не найден: он удалён или недоступен").arg(gone)});
    qvtest::saveScreenshot(&form, QStringLiteral("demobrowser-deleted-link"));
    SetMessageBoxHandler(nullptr);
}

// A window that a page of the browser opened (a link with target="_blank") goes with the browser: once
// "Интернет навигатор" is closed, nothing is left that would call the closed window when its page
// navigates (an "id:" link clicked in it opens no card).
TEST(DemoBrowser, AWindowAPageOpenedClosesWithTheBrowser)
{
    RegisterBrowserLibrary();
    SetMessageBoxHandler([](MessageBoxKind, const QString &text, const QString &) {
        ADD_FAILURE() << text.toStdString();
        return 0;
    });
    qvtest::DemoSession demo;
    TMainForm &form = demo.form;
    const QList<QPair<int, int>> &cards = demo.recorder.cards;
    ASSERT_TRUE(form.MainConn->connected());

    QPointer<TfmBrowser> home = openBrowserFromMenu(form, QStringLiteral("Домашняя страница"));
    ASSERT_FALSE(home.isNull());
    LocalHttpServer server;
    ASSERT_NO_FATAL_FAILURE(showDemoPortal(home, server));
    EXPECT_EQ(home->Frame->ChildWindowMode, cwmDefault);

    const auto childFrames = [] {
        QList<TfrmWebBrowser *> frames;
        for (QWidget *top : QApplication::topLevelWidgets())
            for (TfrmWebBrowser *frame : top->findChildren<TfrmWebBrowser *>())
                if (frame->IsChildWindow && !frames.contains(frame))
                    frames << frame;
        return frames;
    };
    home->Frame->Browser->page()->runJavaScript(
        QStringLiteral("var a = document.createElement('a'); a.id = 'pop'; a.href = '/index.html'; a.target = '_blank';"
                       "a.textContent = 'окно'; document.body.insertBefore(a, document.body.firstChild);"));
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return qvtest::clickPageElement(home->Frame->Browser, QStringLiteral("#pop")); }, qvtest::HangLimitMs));
    ASSERT_TRUE(QTest::qWaitFor([&] { return childFrames().size() == 1; }, qvtest::HangLimitMs));
    QPointer<TfrmWebBrowser> child = childFrames().front();
    QPointer<QWidget> childWindow = child->window();
    EXPECT_TRUE(childWindow->isWindow());
    EXPECT_TRUE(childWindow->isVisible());
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return childWindow->windowTitle() == QStringLiteral("Демонстрационный портал"); }, qvtest::HangLimitMs))
        << childWindow->windowTitle().toStdString();
    qvtest::saveScreenshot(childWindow, QStringLiteral("demobrowser-child-window"));

    // The user closes "Интернет навигатор".
    QMdiSubWindow *sub = nullptr;
    for (QMdiSubWindow *w : form.MdiArea->subWindowList())
        if (w->isAncestorOf(home))
            sub = w;
    ASSERT_NE(sub, nullptr);
    sub->close();
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            return home.isNull();
        },
        10000));
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            return child.isNull() && childWindow.isNull();
        },
        10000))
        << "the window the page opened outlived the browser";
    if (child) {
        // What the user may still do in that window: a link to an instance.
        child->Browser->page()->runJavaScript(
            QStringLiteral("var a = document.createElement('a'); a.id = 'card'; a.href = 'id:7'; a.textContent = 'x';"
                           "document.body.insertBefore(a, document.body.firstChild);"));
        ASSERT_TRUE(
            QTest::qWaitFor([&] { return qvtest::clickPageElement(child->Browser, QStringLiteral("#card")); }, qvtest::HangLimitMs));
        QTest::qWait(1000);
        delete childWindow.data();
    }
    EXPECT_TRUE(cards.isEmpty());
    SetMessageBoxHandler(nullptr);
}

} // namespace
