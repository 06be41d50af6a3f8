// The demo's "Настройка меню" and "Параметры меню": after a login to the demo information space the
// entries of the "Администрирование" menu open the menu tree (the demo menu with its icons and the roles
// of the current entry) and the list of menu parameters; screenshots of the main window with each.

#include "platform/data/connection/connection.h"
#include "platform/data/datasets/field.h"
#include "platform/grid/dbgrid/dbgrid.h"
#include "platform/grid/dbgrid/dbtreelist.h"
#include "qel_common/data/datasetroutines.h"
#include "qel_common/data/tqeladoquery.h"
#include "qel_common/ui/messageboxes.h"
#include "shell/datamodule/tdm.h"
#include "shell/admin/tfmdict.h"
#include "shell/admin/tfmiconset.h"
#include "shell/admin/tfmmenuparams.h"
#include "shell/admin/tfmmenuset.h"
#include "shell/main/tmainform.h"

#include "demologin.h"
#include "qvtest.h"

#include <QCoreApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QTreeView>
#include <QPushButton>
#include <gtest/gtest.h>

TEST(DemoMenu, TheAdministrationMenuOpensTheMenuSetupAndTheMenuParameters)
{
    RegisterMenuForms();
    RegisterDictionaryForms();
    RegisterIconLibrary();
    SetMessageBoxHandler([](MessageBoxKind, const QString &text, const QString &) {
        ADD_FAILURE() << text.toStdString();
        return int(mrYes);
    });
    TMainForm form;
    Tdm data(*form.MainConn);
    form.resize(1200, 720);
    form.show();
    LogInToDemo(form);
    ASSERT_TRUE(form.MainConn->connected());

    TfmMenuSet *setup = qobject_cast<TfmMenuSet *>(
        OpenFromDemoMenu(form, QStringLiteral("Настройка меню"), TfmMenuSet::staticMetaObject));
    ASSERT_NE(setup, nullptr);
    EXPECT_EQ(setup->windowTitle(), QStringLiteral("Настройка меню"));
    // The demo menu (and the entries other demo files add).
    EXPECT_GE(setup->spMenu->recordCount(), 22);
    // "Статьи": its base type, browse type, shortcut and the three roles that see it.
    ASSERT_TRUE(LocateFieldValue(setup->spMenu, QStringLiteral("IdMenuEntry"), 2));
    setup->Tree->syncFocusFromDataSet();
    QCoreApplication::processEvents();
    EXPECT_EQ(setup->spMenu->fieldByName(u"BaseTypeName")->displayText(), QStringLiteral("Статья"));
    EXPECT_EQ(setup->spMenu->fieldByName(u"BrowseTypeName")->displayText(), QStringLiteral("Рубрика"));
    EXPECT_EQ(setup->Tree->cellText(setup->Tree->focusedNode(), setup->colShortCut), QStringLiteral("Ctrl+1"));
    EXPECT_EQ(setup->UserGroups->recordCount(), 3);
    EXPECT_TRUE(setup->btnDeleteRole->isEnabled());
    // A browser entry names its menu parameter.
    ASSERT_TRUE(LocateFieldValue(setup->spMenu, QStringLiteral("IdMenuEntry"), 22));
    EXPECT_EQ(setup->spMenu->fieldByName(u"BaseTypeName")->displayText(), QStringLiteral("Справочная система"));
    ASSERT_TRUE(LocateFieldValue(setup->spMenu, QStringLiteral("IdMenuEntry"), 2));
    setup->Tree->syncFocusFromDataSet();
    setup->showMaximized();
    QCoreApplication::processEvents();
    EXPECT_FALSE(qvtest::saveScreenshot(&form, QStringLiteral("demo_menuset")).isEmpty());

    TfmMenuParams *params = qobject_cast<TfmMenuParams *>(
        OpenFromDemoMenu(form, QStringLiteral("Параметры меню"), TfmMenuParams::staticMetaObject));
    ASSERT_NE(params, nullptr);
    EXPECT_EQ(params->windowTitle(), QStringLiteral("Параметры меню"));
    EXPECT_EQ(params->spData->recordCount(), 3);
    // The long address of the third parameter makes its row higher than the others.
    params->Grid->setFocus();
    QCoreApplication::processEvents();
    const QModelIndex first = params->Grid->topNode(0);
    const QModelIndex third = params->Grid->topNode(2);
    EXPECT_GT(params->Grid->view()->visualRect(third).height(), params->Grid->view()->visualRect(first).height());
    params->showMaximized();
    QCoreApplication::processEvents();
    EXPECT_FALSE(qvtest::saveScreenshot(&form, QStringLiteral("demo_menuparams")).isEmpty());
    SetMessageBoxHandler(nullptr);
}
