// The browser window lives in a module that the program loads when the first browser window opens: the
// demo's "Справка" entries open it from the menu, the web engine is loaded only then, and the module
// works with the program's own shell (its services and data module), not with copies of them.

#include "app/browserondemand.h"
#include "qel_common/ui/messageboxes.h"
#include "shell/datamodule/tdm.h"
#include "shell/main/tmainform.h"

#include "demologin.h"
#include "demosession.h"
#include "qvtest.h"

#include <QCoreApplication>
#include <QFile>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QTest>
#include <QUrl>
#include <gtest/gtest.h>

#include <unistd.h>

namespace {

// What the program does before its application object exists (the test program's main makes it); as
// root the engine's sandbox cannot start.
const bool g_prepared = [] {
    if (geteuid() == 0)
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    PrepareBrowserOnDemand();
    return true;
}();

bool engineLoaded()
{
    QFile maps(QStringLiteral("/proc/self/maps"));
    return maps.open(QIODevice::ReadOnly) && maps.readAll().contains("libQt6WebEngineCore");
}

// The browser's class lives in the module, so the window is found as any MDI child the entry opened.
QMdiSubWindow *openFromMenu(TMainForm &form, const QString &entryText)
{
    return OpenFromDemoMenu(form, entryText, QMdiSubWindow::staticMetaObject);
}

TEST(BrowserOnDemand, TheHelpEntriesLoadTheEngineOnlyWhenTheBrowserOpens)
{
    ASSERT_TRUE(g_prepared);
    RegisterBrowserOnDemand();
    SetMessageBoxHandler([](MessageBoxKind, const QString &text, const QString &) {
        ADD_FAILURE() << text.toStdString();
        return 0;
    });
    qvtest::DemoSession demo;
    TMainForm &form = demo.form;
    const QList<QPair<int, int>> &cards = demo.recorder.cards;
    ASSERT_TRUE(form.MainConn->connected());
    EXPECT_FALSE(engineLoaded()) << "the web engine was loaded before a browser window opened";

    QMdiSubWindow *help = openFromMenu(form, QStringLiteral("Справочная система"));
    ASSERT_NE(help, nullptr);
    EXPECT_STREQ(help->metaObject()->className(), "TfmBrowser");
    EXPECT_TRUE(engineLoaded());
    QMdiSubWindow *home = openFromMenu(form, QStringLiteral("Домашняя страница"));
    ASSERT_NE(home, nullptr);
    EXPECT_STREQ(home->metaObject()->className(), "TfmBrowser");

    // An "id:" address is the program's: the module hands it to the card service that the program filled,
    // and the base type comes from the program's data module.
    QWidget *view = nullptr;
    for (QWidget *w : home->findChildren<QWidget *>()) {
        if (w->inherits("QWebEngineView"))
            view = w;
    }
    ASSERT_NE(view, nullptr);
    view->setProperty("url", QUrl(QStringLiteral("id:7")));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !cards.isEmpty(); }, qvtest::HangLimitMs));
    EXPECT_EQ(cards.front(), (QPair<int, int>{7, 3})); // "Запуск нового спутника", a news item
    qvtest::saveScreenshot(&form, QStringLiteral("browserondemand-help"));
    SetMessageBoxHandler(nullptr);
}

} // namespace
