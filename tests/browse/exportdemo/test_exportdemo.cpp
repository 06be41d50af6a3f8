// The demo's "Экспорт данных": after a login to the demo information space the entry of the
// "Администрирование" menu opens the window with the demo's base types to choose from; exporting all of
// them writes every demo instance with its base type and pictures.

#include "browse/browselibrary.h"
#include "browse/tfmexport.h"
#include "metadata/tfrmselectinstance.h"
#include "platform/com/comruntime.h"
#include "platform/data/command.h"
#include "platform/data/connection.h"
#include "qel_common/ui/messageboxes.h"
#include "qel_common/ui/yestoallbox.h"
#include "shell/tdm.h"
#include "shell/tmainform.h"

#include "demologin.h"
#include "qvtest.h"

#include <QDir>
#include <QDirIterator>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

TEST(DemoExport, TheMenuEntryOpensTheWindowAndExportsTheDemoContent)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    qputenv("QV_CLASS_REGISTRY_FILE", dir.filePath(QStringLiteral("classes.reg")).toLocal8Bit());
    ASSERT_EQ(qv::com::RegisterServerLibrary(QStringLiteral(QV_PELLION2_LIBRARY)), qv::com::S_OK);
    ASSERT_EQ(qv::com::RegisterServerLibrary(QStringLiteral(QV_VALDRIN_LIBRARY)), qv::com::S_OK);
    RegisterBrowseLibrary();
    QStringList infos;
    SetMessageBoxHandler([&](MessageBoxKind kind, const QString &text, const QString &) {
        if (kind == MessageBoxKind::Information)
            infos << text;
        else
            ADD_FAILURE() << text.toStdString();
        return int(mrYes);
    });
    SetYesToAllHandler([](const QString &, const QString &) { return mrYesToAll; });
    TMainForm form;
    Tdm data(*form.MainConn);
    form.resize(1280, 800);
    form.show();
    LogInToDemo(form);
    ASSERT_TRUE(form.MainConn->connected());

    QAction *admin = FindMenuEntry(form.menuBar()->actions(), QStringLiteral("Администрирование"));
    ASSERT_NE(admin, nullptr);
    ASSERT_NE(admin->menu(), nullptr);
    QAction *entry = FindMenuEntry(admin->menu()->actions(), QStringLiteral("Экспорт данных"));
    ASSERT_NE(entry, nullptr);
    EXPECT_TRUE(entry->isEnabled());
    auto *window = qobject_cast<TfmExport *>(OpenFromDemoMenu(form, QStringLiteral("Экспорт данных"), TfmExport::staticMetaObject));
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Экспорт данных"));
    TSelectInstanceModel &model = window->SelTree->Model();
    ASSERT_GT(model.count(), 0);
    EXPECT_GT(model.TotalCount(), 0);
    qvtest::saveScreenshot(&form, QStringLiteral("browse_export_demo"));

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
    SetYesToAllHandler({});
    SetMessageBoxHandler({});
}
