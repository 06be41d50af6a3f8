// The demo's "Импорт данных": after a login to the demo information space the entry of the
// "Администрирование" menu opens the window; a folder that the export wrote of the demo's content is
// listed and every type matches the database's own.

#include "browse/tfmimport.h"
#include "browse/tinstanceexport.h"
#include "browse/tinstanceimport.h"
#include "platform/data/connection/command.h"
#include "shell/datamodule/tdm.h"

#include "browsedemo.h"
#include "qvtest.h"

#include <QLineEdit>
#include <QTreeWidget>
#include <gtest/gtest.h>

using DemoImport = BrowseDemoTest;

TEST_F(DemoImport, TheMenuEntryOpensTheWindowThatListsAnExportedFolder)
{
    auto *window = qobject_cast<TfmImport *>(OpenFromAdminMenu(form(), QStringLiteral("Импорт данных"), TfmImport::staticMetaObject));
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Импорт данных"));

    // A folder of the demo's articles with what they link to.
    const int articleType = data().GetBaseTypeIdByAlias(QStringLiteral("Article"));
    ASSERT_GT(articleType, 0);
    qv::data::Command first;
    first.setConnection(&data().Connection());
    first.setCommandText(QStringLiteral("select min(IdInstance) from vw_APP_InterfaceInstances where IdBaseType = %1").arg(articleType));
    const int article = first.open().valueAt(0, 0).toInt();
    ASSERT_GT(article, 0);
    TInstanceInfo info(article, articleType, QStringLiteral("Статья"), QStringLiteral("Article"), QStringLiteral("Статья"));
    TInstanceExport exporter(data());
    ASSERT_EQ(exporter.Run(dir.filePath(QStringLiteral("out")), {&info}), TInstanceExport::TResult::Completed);

    window->edDir->setText(exporter.Root);
    window->UpdateActions();
    ASSERT_TRUE(window->aScan->isEnabled());
    window->aScanExecute();
    ASSERT_GT(window->Tree->topLevelItemCount(), 0);
    window->aCheckExecute();
    for (int i = 0; i < window->Tree->topLevelItemCount(); ++i)
        EXPECT_EQ(window->Tree->topLevelItem(i)->data(TfmImport::TreeImage, Qt::UserRole).toInt(), 2)
            << window->Tree->topLevelItem(i)->text(TfmImport::TreeName).toStdString();
    EXPECT_TRUE(window->aStart->isEnabled());
    qvtest::saveScreenshot(&form(), QStringLiteral("browse_import_demo"));
}
