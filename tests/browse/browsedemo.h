#pragma once

// Support of the tests that open a window of the browse library from the demo's "Администрирование"
// menu: the class registry with both server libraries, the browse library, message boxes that answer Yes
// (an information box is collected, any other fails the test), the main window logged in to the demo
// and the window opened from its menu entry.

#include "browse/browselibrary.h"
#include "platform/com/comruntime.h"
#include "qel_common/ui/messageboxes.h"
#include "qel_common/ui/yestoallbox.h"
#include "shell/datamodule/tdm.h"
#include "shell/main/tmainform.h"

#include "demologin.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QStringList>
#include <QTemporaryDir>

#include <memory>

#include <gtest/gtest.h>

// Points the class registry into registryDir, registers both server libraries and the browse library,
// and answers every message box Yes: information texts are appended to infos (which must outlive the
// handlers), any other box is a test failure.
inline void PrepareBrowseDemo(const QTemporaryDir &registryDir, QStringList &infos)
{
    ASSERT_TRUE(registryDir.isValid());
    qputenv("QV_CLASS_REGISTRY_FILE", registryDir.filePath(QStringLiteral("classes.reg")).toLocal8Bit());
    ASSERT_EQ(qv::com::RegisterServerLibrary(QStringLiteral(QV_PELLION2_LIBRARY)), qv::com::S_OK);
    ASSERT_EQ(qv::com::RegisterServerLibrary(QStringLiteral(QV_VALDRIN_LIBRARY)), qv::com::S_OK);
    RegisterBrowseLibrary();
    SetMessageBoxHandler([&infos](MessageBoxKind kind, const QString &text, const QString &) {
        if (kind == MessageBoxKind::Information)
            infos << text;
        else
            ADD_FAILURE() << text.toStdString();
        return int(mrYes);
    });
    SetYesToAllHandler([](const QString &, const QString &) { return mrYesToAll; });
}

// The entry `text` of the "Администрирование" menu is there and enabled; opens its window (null, with a
// failure, when it is missing).
inline QMdiSubWindow *OpenFromAdminMenu(TMainForm &form, const QString &text, const QMetaObject &windowClass)
{
    QAction *admin = FindMenuEntry(form.menuBar()->actions(), QStringLiteral("Администрирование"));
    if (admin == nullptr || admin->menu() == nullptr) {
        ADD_FAILURE() << "no menu Администрирование";
        return nullptr;
    }
    QAction *entry = FindMenuEntry(admin->menu()->actions(), text);
    if (entry == nullptr) {
        ADD_FAILURE() << "no menu entry " << text.toStdString();
        return nullptr;
    }
    EXPECT_TRUE(entry->isEnabled());
    return OpenFromDemoMenu(form, text, windowClass);
}

// The main window with its data module, logged in to the demo after PrepareBrowseDemo; the message box
// handlers go at the end.
class BrowseDemoTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(PrepareBrowseDemo(dir, infos));
        m_form = std::make_unique<TMainForm>();
        m_data = std::make_unique<Tdm>(*m_form->MainConn);
        m_form->resize(1280, 800);
        m_form->show();
        LogInToDemo(*m_form);
        ASSERT_TRUE(m_form->MainConn->connected());
    }
    void TearDown() override
    {
        SetYesToAllHandler({});
        SetMessageBoxHandler({});
        m_data.reset();
        m_form.reset();
    }
    TMainForm &form() { return *m_form; }
    Tdm &data() { return *m_data; }

    QTemporaryDir dir;
    QStringList infos; // the texts of the information boxes

private:
    std::unique_ptr<TMainForm> m_form;
    std::unique_ptr<Tdm> m_data;
};
