// What the start-up leaves for later or does aside: the start and the login load none of the libraries
// that only later work needs; after the login to the demo the menu shows the icons stored in the
// database; libcurl is loaded only when an error report goes out by FTP, set up in the window "Отчеты об
// ошибках..." of the menu. These tests run first in the program, before any other test
// has loaded a library.

#include "platform/core/exception.h"
#include "qel_common/ui/messageboxes.h"
#include "shell/errors/texceptionmanager.h"
#include "shell/main/tmainactions.h"
#include "shell/datamodule/tdm.h"
#include "shell/main/tmainform.h"

#include "demologin.h"
#include "loadedlibraries.h"
#include "localserver.h"
#include "qvtest.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QSpinBox>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QImage>
#include <QMenuBar>
#include <gtest/gtest.h>

namespace {

// The program's main window with its data module, logged in to the demo through the login dialog as a
// user does; any message box that comes up meanwhile fails the test.
struct DemoSession {
    DemoSession()
    {
        SetMessageBoxHandler([](MessageBoxKind, const QString &text, const QString &) {
            ADD_FAILURE() << text.toStdString();
            return 0;
        });
        OpenDemoMainWindow(form, data, QSize(1000, 700));
    }
    ~DemoSession()
    {
        CloseDemoMainWindow(form, data);
        SetMessageBoxHandler(nullptr);
    }
    DemoSession(const DemoSession &) = delete;
    DemoSession &operator=(const DemoSession &) = delete;

    TMainForm *form = nullptr;
    Tdm *data = nullptr;
};

// The libraries that only later work needs, each loaded when that work first comes: Qt Network with
// the proxy and Kerberos libraries behind it (the network module, at the first HTTP exchange), the ODBC
// driver manager (the first ODBC connection), the workbook writer (the first XLSX export), giflib (the
// first GIF written) and libcurl (the first error report by mail or FTP).
const char *const LoadedLater[] = {"libQt6Network.so", "libqvnet.so", "libproxy.so", "libodbc.so",
                                   "libxlsxwriter.so", "libgif.so", "libcurl"};

TEST(StartUpOnDemand, TheStartAndTheLoginToTheDemoLoadNoLibraryThatOnlyLaterWorkNeeds)
{
    for (const char *library : LoadedLater)
        EXPECT_FALSE(qvtest::libraryLoaded(library)) << library << " was loaded with the program";
    DemoSession demo;
    TMainForm &form = *demo.form;
    ASSERT_TRUE(form.MainConn->connected());
    ASSERT_NE(FindMenuEntry(form.menuBar()->actions(), QStringLiteral("Авторы")), nullptr);
    QApplication::processEvents();
    for (const char *library : LoadedLater)
        EXPECT_FALSE(qvtest::libraryLoaded(library)) << library << " was loaded by the login";
}

TEST(StartUpOnDemand, TheDemoMenuShowsTheIconsStoredInTheDatabase)
{
    DemoSession demo;
    TMainForm &form = *demo.form;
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
}

TEST(StartUpOnDemand, AnErrorReportSentByFtpLoadsLibcurlOnlyWhenItGoesOut)
{
    EXPECT_FALSE(qvtest::libraryLoaded("libcurl")) << "libcurl was loaded with the program";
    DemoSession demo;
    TMainForm &form = *demo.form;
    ASSERT_TRUE(form.MainConn->connected());
    EXPECT_FALSE(qvtest::libraryLoaded("libcurl")) << "the login loaded libcurl";

    QTemporaryDir folder;
    qvtest::LocalServer server(QStringLiteral(QVTEST_NET_DIR "/ftp_server.py"),
                               {folder.path(), QStringLiteral("reporter"), QStringLiteral("s3cret")});
    ASSERT_GT(server.port, 0);
    // The FTP destination set in the options window, opened from the menu.
    qvtest::whenModalShown([&](QWidget *options) {
        options->findChild<QCheckBox *>(QStringLiteral("aFtp"))->setChecked(true);
        options->findChild<QLineEdit *>(QStringLiteral("FtpHost"))->setText(QStringLiteral("127.0.0.1"));
        options->findChild<QSpinBox *>(QStringLiteral("FtpPort"))->setValue(server.port);
        options->findChild<QLineEdit *>(QStringLiteral("FtpUser"))->setText(QStringLiteral("reporter"));
        options->findChild<QLineEdit *>(QStringLiteral("FtpPassword"))->setText(QStringLiteral("s3cret"));
        options->findChild<QCheckBox *>(QStringLiteral("aFile"))->setChecked(false);
        options->findChild<QCheckBox *>(QStringLiteral("PromptComments"))->setChecked(false);
        options->findChild<QTabWidget *>(QStringLiteral("PageControl1"))->setCurrentIndex(2);
        qvtest::saveScreenshot(options, QStringLiteral("startupondemand-ftp-options"));
        qvtest::clickButton(options, QStringLiteral("OK"));
    });
    form.Actions->aErrorReports->trigger();
    ASSERT_TRUE(form.ExceptionManager1->SaveToFtp().Active);
    EXPECT_FALSE(qvtest::libraryLoaded("libcurl")) << "setting the destination loaded libcurl";

    // The report the manager sends when the user sends one from the error dialog.
    form.ExceptionManager1->BuildAndSendReport(
        &form, qv::Exception(QStringLiteral("Проверка отправки отчета")), QByteArray());
    EXPECT_TRUE(qvtest::libraryLoaded("libcurl"));
    const QStringList written = QDir(folder.path()).entryList(QDir::Files);
    ASSERT_EQ(written.size(), 1);
    QFile report(folder.filePath(written.first()));
    ASSERT_TRUE(report.open(QIODevice::ReadOnly));
    const QByteArray text = report.readAll();
    EXPECT_TRUE(text.startsWith("<?xml")) << text.left(200).toStdString();
}

} // namespace
