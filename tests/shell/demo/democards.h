#pragma once

// Support of the tests that open demo cards in the main window: the class registry, the instance controller
// library and the card control classes every card uses, and message boxes that answer Yes. Header only, so
// that the programs which open no card (this folder's own test among them) need not link the cards library.

#include "cards/framework/cardslibrary.h"
#include "cards/standard/zrctrls.h"
#include "cards/scripting/zrscript.h"
#include "platform/com/comruntime.h"
#include "platform/controls/registercontrols.h"
#include "qel_common/ui/messageboxes.h"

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
