#pragma once

// A test with a main window of its own, logged in to the demo before the test and closed after it
// (OpenDemoMainWindow of the shell's demo tests). Header only, for the test programs that link the shell
// and the shell's demo login (demologin.h in their include path).

#include "platform/data/connection/connection.h"
#include "qel_common/ui/messageboxes.h"
#include "shell/datamodule/tdm.h"
#include "shell/main/tmainform.h"

#include "boxanswers.h"
#include "demologin.h"

#include <QSize>

#include <gtest/gtest.h>

namespace qvtest {

// The main window shown at size and logged in before the test (a test that needs forms registered before
// the login registers them in its SetUp, then calls this one's). The boxes of the whole test, the login's
// among them, are recorded in boxes and a question is answered with answer; with noBoxes a test that
// showed any box fails (checked once the window is closed, so that its closing counts too).
class DemoMainWindowTest : public ::testing::Test {
protected:
    explicit DemoMainWindowTest(QSize size = QSize(1280, 800), int answer = mrNo, bool noBoxes = false)
        : boxes({}, answer), m_size(size), m_noBoxes(noBoxes)
    {
    }

    void SetUp() override
    {
        OpenDemoMainWindow(form, data, m_size);
        ASSERT_TRUE(form->MainConn->connected());
    }
    void TearDown() override
    {
        CloseDemoMainWindow(form, data);
        if (m_noBoxes) {
            EXPECT_TRUE(boxes.texts.isEmpty()) << boxes.texts.join(u'\n').toStdString();
        }
    }

    BoxAnswers boxes;
    TMainForm *form = nullptr;
    Tdm *data = nullptr;

private:
    QSize m_size;
    bool m_noBoxes;
};

} // namespace qvtest
