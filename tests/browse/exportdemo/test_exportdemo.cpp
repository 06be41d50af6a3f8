// The demo's "Экспорт данных": after a login to the demo information space the entry of the
// "Администрирование" menu opens the window with the demo's base types to choose from; exporting all of
// them writes every demo instance with its base type and pictures.

#include "browse/tfmexport.h"
#include "platform/core/exception.h"
#include "metadata/trees/tfrmselectinstance.h"
#include "platform/data/connection/command.h"
#include "platform/data/connection/connection.h"
#include "shell/datamodule/tdebuglog.h"
#include "shell/datamodule/tdm.h"

#include "browsedemo.h"
#include "fulldisk.h"
#include "qstringprint.h"
#include "qvtest.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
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

namespace {

// Every box of the run as "kind: text" (the fixture's handler fails on any box but information).
QStringList &recordBoxes(QStringList &boxes)
{
    SetMessageBoxHandler([&boxes](MessageBoxKind kind, const QString &text, const QString &) {
        boxes << (kind == MessageBoxKind::Information ? QStringLiteral("info: ")
                  : kind == MessageBoxKind::Warning   ? QStringLiteral("warning: ")
                                                      : QStringLiteral("other: ")) +
                     text;
        return int(mrYes);
    });
    return boxes;
}

// Runs the export of every demo type into folder as the window's start does; the message of a failure
// that leaves it, empty when none does.
QString exportEverything(TfmExport &window, const QString &folder)
{
    TSelectInstanceModel &model = window.SelTree->Model();
    for (int i = 0; i < model.count(); ++i)
        model.SetMark(model.group(i), SelectMark::Checked);
    window.edDir->setText(folder);
    try {
        window.StartExport();
    } catch (const qv::Exception &e) {
        return e.message();
    }
    QCoreApplication::processEvents();
    return QString();
}

} // namespace

// With the debug log on a full disk the export still runs to its end; the log stops and says so once.
TEST_F(DemoExport, ADebugLogThatCannotBeWrittenDoesNotStopTheExport)
{
    FullDisk disk;
    if (!disk.valid())
        GTEST_SKIP() << "no small disk of its own can be mounted here";
    auto *window = qobject_cast<TfmExport *>(OpenFromAdminMenu(form(), QStringLiteral("Экспорт данных"), TfmExport::staticMetaObject));
    ASSERT_NE(window, nullptr);
    const QString log = disk.path() + QStringLiteral("/qvclient.log");
    data().CommandLine = [] { return QStringList{QStringLiteral("qvclient"), QStringLiteral("DEBUG")}; };
    data().DebugLog = std::make_unique<TDebugLog>(log);
    data().WriteDebugLog(QStringLiteral("Test"), QStringLiteral("before the disk filled"));
    disk.fill();

    QStringList boxes;
    recordBoxes(boxes);
    EXPECT_EQ(exportEverything(*window, dir.filePath(QStringLiteral("out"))), QString());
    ASSERT_EQ(boxes.size(), 2) << boxes.join(u'\n').toStdString();
    EXPECT_TRUE(boxes.filter(QStringLiteral("info: Экспорт данных завершен. Экспортировано объектов: ")).size() == 1)
        << boxes.join(u'\n').toStdString();
    EXPECT_EQ(boxes.filter(QStringLiteral("warning: Не удалось записать файл %1: на диске нет места\n\nОтладочный журнал "
                                          "больше не ведётся; работа программы продолжается.")
                               .arg(log))
                  .size(),
              1)
        << boxes.join(u'\n').toStdString();
    // The log kept what it held before the disk filled.
    QFile file(log);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_TRUE(file.readAll().contains("before the disk filled"));
    data().CommandLine = nullptr;
}

// An export that fails on a full disk says which file it could not write and removes the folders it
// made and left empty.
TEST_F(DemoExport, AnExportThatFailsOnAFullDiskLeavesNoEmptyFoldersBehind)
{
    FullDisk disk;
    if (!disk.valid())
        GTEST_SKIP() << "no small disk of its own can be mounted here";
    auto *window = qobject_cast<TfmExport *>(OpenFromAdminMenu(form(), QStringLiteral("Экспорт данных"), TfmExport::staticMetaObject));
    ASSERT_NE(window, nullptr);
    disk.fill();
    QStringList boxes;
    recordBoxes(boxes);
    const QString folder = disk.path() + QStringLiteral("/out");
    const QString failure = exportEverything(*window, folder);
    EXPECT_TRUE(failure.startsWith(QStringLiteral("Не удалось записать файл ") + folder + QStringLiteral("/ZR2DATA")))
        << failure.toStdString();
    EXPECT_TRUE(failure.endsWith(QStringLiteral(": на диске нет места"))) << failure.toStdString();
    QStringList left;
    QDirIterator it(disk.path(), QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext())
        left << it.next();
    EXPECT_EQ(left, QStringList(disk.path() + QStringLiteral("/.filler")));
}
