// The demo's "Экспорт данных": after a login to the demo information space the entry of the
// "Администрирование" menu opens the window with the demo's base types to choose from; exporting all of
// them writes every demo instance with its base type and pictures.

#include "browse/tfmexport.h"
#include "metadata/trees/tfrmselectinstance.h"
#include "platform/data/connection/command.h"
#include "platform/data/connection/connection.h"
#include "shell/datamodule/tdm.h"

#include "browsedemo.h"
#include "qvtest.h"

#include <QDir>
#include <QDirIterator>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using DemoExport = BrowseDemoTest;

TEST_F(DemoExport, TheMenuEntryOpensTheWindowAndExportsTheDemoContent)
{
    auto *window = qobject_cast<TfmExport *>(OpenFromAdminMenu(form(), QStringLiteral("Экспорт данных"), TfmExport::staticMetaObject));
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Экспорт данных"));
    TSelectInstanceModel &model = window->SelTree->Model();
    ASSERT_GT(model.count(), 0);
    EXPECT_GT(model.TotalCount(), 0);
    qvtest::saveScreenshot(&form(), QStringLiteral("browse_export_demo"));

    for (int i = 0; i < model.count(); ++i)
        model.SetMark(model.group(i), SelectMark::Checked);
    window->edDir->setText(dir.filePath(QStringLiteral("out")));
    window->StartExport();
    ASSERT_EQ(infos.size(), 1);
    EXPECT_TRUE(infos[0].startsWith(QStringLiteral("Экспорт данных завершен. Экспортировано объектов: "))) << infos[0].toStdString();
    int dat = 0;
    int xml = 0;
    QDirIterator it(dir.filePath(QStringLiteral("out")), QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString file = it.next();
        dat += file.endsWith(QStringLiteral(".dat"));
        xml += file.endsWith(QStringLiteral(".xml"));
    }
    // One document per instance and per base type written, as the final message counts them.
    const QRegularExpressionMatch counts =
        QRegularExpression(QStringLiteral("объектов: (\\d+), типов: (\\d+)$")).match(infos[0]);
    ASSERT_TRUE(counts.hasMatch());
    EXPECT_EQ(xml, counts.captured(1).toInt() + counts.captured(2).toInt());
    EXPECT_GE(counts.captured(1).toInt(), model.TotalCount());
    EXPECT_GT(dat, 0);
}
