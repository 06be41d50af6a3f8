#pragma once

// The program's main window on a demo database of the test program's own, with every part of the program
// registered and joined as the program does it, opened before each test and closed after it. Header only,
// for one source file of each test program: it gives the program its application object.

#include "app/programparts.h"
#include "platform/com/comruntime.h"
#include "qel_common/ui/messageboxes.h"
#include "shell/datamodule/tdm.h"
#include "shell/main/tapplication.h"
#include "shell/main/tmainform.h"
#include "shell/main/tprogram.h"

#include "demologin.h"
#include "localserver.h"
#include "qvtest.h"

#include <QApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <unistd.h>

namespace qvtest {

// The program's own application object, with its guard at the edge of the event loop: a failure that
// leaves an event handler shows as the program shows it, in an error box.
inline std::unique_ptr<QApplication> makeProgramApplication(int &argc, char **argv)
{
    return std::make_unique<TApplication>(argc, argv);
}

// The test program's application object is the program's own (this replaces the plain one of the test
// main; one source file of a test program includes this header).
std::unique_ptr<QApplication> makeApplication(int &argc, char **argv)
{
    return makeProgramApplication(argc, argv);
}

} // namespace qvtest

namespace {

// What the program does before its application object exists; as root the web engine's sandbox cannot
// start.
const bool g_prepared = [] {
    if (geteuid() == 0)
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    PrepareProgram();
    return true;
}();

} // namespace

class TfrmInstanceCard;

class ProgramTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        static const bool registered = [] {
            static QTemporaryDir classes;
            qputenv("QV_CLASS_REGISTRY_FILE", classes.filePath(QStringLiteral("classes.reg")).toLocal8Bit());
            // Recovery copies, exported files and the like go to a folder of this program's own.
            qputenv("TMPDIR", classes.path().toLocal8Bit());
            qputenv("XDG_DATA_HOME", classes.filePath(QStringLiteral("data")).toLocal8Bit());
            EXPECT_EQ(qv::com::RegisterServerLibrary(QStringLiteral(QV_PELLION2_LIBRARY)), qv::com::S_OK);
            RegisterProgramParts();
            return true;
        }();
        ASSERT_TRUE(registered);
    }

    void SetUp() override
    {
        // The login shows no box; one that shows is recorded by the test's own answers.
        form = new TMainForm;
        data = new Tdm(*form->MainConn);
        JoinProgramParts(*form);
        form->resize(1280, 800);
        form->show();
        LogInToDemo(*form);
        ASSERT_TRUE(form->MainConn->connected());
        // The forum card talks to the tests' forum server with the demo's forum, as the demo's start
        // script points it.
        ASSERT_GT(forum.port, 0);
        DemoValue(*form->MainConn,
                  QStringLiteral("update APP_InstanceCards set CardControls = regexp_replace(CardControls, "
                                 "'http://127\\.0\\.0\\.1:[0-9]+/xmlrpc', :u, 'g') "
                                 "where CardControls like '%127.0.0.1:%/xmlrpc%' returning IdBaseType"),
                  {QStringLiteral("http://127.0.0.1:%1/xmlrpc").arg(forum.port)});
        data->DropCaches();
    }
    void TearDown() override
    {
        if (form != nullptr)
            CloseDemoMainWindow(form, data);
    }

    static void settle()
    {
        for (int i = 0; i < 5; ++i) {
            QApplication::processEvents();
            QTest::qWait(10);
        }
    }

    // The card a test opened, as a list keeps its card: the card clears it when its window goes, so it lives
    // as long as the test's windows.
    TfrmInstanceCard *openedCard = nullptr;
    QTemporaryDir forumLogs;
    qvtest::LocalServer forum{QStringLiteral(QVTEST_CARDS_DIR "/forum_server.py"),
                              {QStringLiteral("--demo"), forumLogs.path()}};
    TMainForm *form = nullptr;
    Tdm *data = nullptr;
};
