// What the start-up leaves for later or does aside: after the login to the demo the menu shows the icons
// stored in the database. These tests run first in the program, before any other test has loaded a library.

#include "qel_common/ui/messageboxes.h"
#include "shell/datamodule/tdm.h"
#include "shell/main/tmainform.h"

#include "demologin.h"
#include "qvtest.h"

#include <QAction>
#include <QImage>
#include <QMenuBar>
#include <gtest/gtest.h>

namespace {

TEST(StartUpOnDemand, TheDemoMenuShowsTheIconsStoredInTheDatabase)
{
    SetMessageBoxHandler([](MessageBoxKind, const QString &text, const QString &) {
        ADD_FAILURE() << text.toStdString();
        return 0;
    });
    TMainForm form;
    Tdm data(*form.MainConn);
    form.resize(1000, 700);
    form.show();
    LogInToDemo(form);
    ASSERT_TRUE(form.MainConn->connected());

    // "Авторы" (under "Информационное пространство") shows the stored icon 3, a Windows bitmap.
    const QByteArray stored =
        DemoValue(*form.MainConn, QStringLiteral("select IconValue from vw_APP_Icons where IdIcon = 3")).toByteArray();
    ASSERT_TRUE(stored.startsWith("BM"));
    const QImage expected = QImage::fromData(stored, "BMP");
    ASSERT_FALSE(expected.isNull());
    QAction *authors = FindMenuEntry(form.menuBar()->actions(), QStringLiteral("Авторы"));
    ASSERT_NE(authors, nullptr);
    // The menu shows it at 16 x 16: the middle of the picture in its colour, the corner transparent.
    const QImage shown = authors->icon().pixmap(16, 16).toImage();
    ASSERT_EQ(shown.size(), QSize(16, 16));
    const QColor middle = shown.pixelColor(8, 8);
    const QColor storedMiddle = expected.scaled(16, 16, Qt::IgnoreAspectRatio, Qt::SmoothTransformation).pixelColor(8, 8);
    EXPECT_EQ(middle.alpha(), 255);
    EXPECT_NEAR(middle.red(), storedMiddle.red(), 8);
    EXPECT_NEAR(middle.green(), storedMiddle.green(), 8);
    EXPECT_NEAR(middle.blue(), storedMiddle.blue(), 8);
    // The bitmap's bottom-left colour is its transparent colour.
    EXPECT_EQ(shown.pixelColor(0, 15).alpha(), 0);
    qvtest::saveScreenshot(&form, QStringLiteral("startupondemand-menu"));
    SetMessageBoxHandler(nullptr);
}

} // namespace
