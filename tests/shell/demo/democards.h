#pragma once

// Support of the tests that open demo cards in the main window: the class registry, the instance controller
// library and the card control classes every card uses, message boxes that answer Yes, and a test with a
// main window of its own prepared for the cards. Header only, so that the programs which open no card (this
// folder's own test among them) need not link the cards library.

#include "cards/framework/cardslibrary.h"
#include "cards/standard/zrctrls.h"
#include "cards/scripting/zrscript.h"
#include "platform/com/comruntime.h"
#include "platform/controls/registercontrols.h"
#include "qel_common/ui/messageboxes.h"

#include "demomainwindow.h"

#include <QSize>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

// Points the class registry into registryDir and registers the instance controller library (a fatal test
// failure when it does not register), the card classes of the cards library, the standard controls and the
// script host. A test then registers the control groups its cards need.
inline void PrepareDemoCards(const QTemporaryDir &registryDir)
{
    ASSERT_TRUE(registryDir.isValid());
    qputenv("QV_CLASS_REGISTRY_FILE", registryDir.filePath(QStringLiteral("classes.reg")).toLocal8Bit());
    ASSERT_EQ(qv::com::RegisterServerLibrary(QStringLiteral(QV_PELLION2_LIBRARY)), qv::com::S_OK);
    qv::registerControlClasses();
    RegisterCardsLibrary();
    RegisterStandardControls();
    RegisterPascalScript();
}

// Every message box answers Yes; its text is appended to boxes, which must outlive the handler.
inline void AnswerMessageBoxesYes(QStringList &boxes)
{
    SetMessageBoxHandler([&boxes](MessageBoxKind, const QString &text, const QString &) {
        boxes << text;
        return int(mrYes);
    });
}

// A test with a main window of its own (qvtest::DemoMainWindowTest) at 1280 x 800, the demo cards prepared
// (PrepareDemoCards, its registry in a folder of the test) before the login. Every box of the test, the
// login's among them, answers Yes (AnswerMessageBoxesYes) and its text is recorded in boxes.texts. A test
// registers the control groups its cards need.
class DemoCardsTest : public qvtest::DemoMainWindowTest {
protected:
    DemoCardsTest() : DemoMainWindowTest(QSize(1280, 800), mrYes) {}

    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(PrepareDemoCards(m_registryDir));
        AnswerMessageBoxesYes(boxes.texts);
        DemoMainWindowTest::SetUp();
    }
    void TearDown() override
    {
        if (form != nullptr)
            DemoMainWindowTest::TearDown();
    }

private:
    QTemporaryDir m_registryDir;
};
