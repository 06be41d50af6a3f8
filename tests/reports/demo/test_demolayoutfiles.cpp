// The demo's report files as an administrator meets them in the report setup window ("Отчёты"), with
// the report folder copied to a folder of the test's own: a double click on a report's file opens its
// template in the code editor, and a template that cannot be written whole (a full disk) stays as it
// was, with a message; an Excel report whose layout is no spreadsheet (cut short, a text, random bytes), and
// a Word report whose layout or template is no regular file or is too large, is refused with a message that
// names the file, and no document is opened.

#include "platform/office/calcspreadsheet.h"
#include "platform/registry/registry.h"
#include "qel_common/reportparams/tfmcrwparams.h"
#include "reports/tfmrepset.h"
#include "reports/txmlengine.h"
#include "shell/datamodule/tdm.h"
#include "shell/main/tmainform.h"

#include "boxanswers.h"
#include "demologin.h"
#include "demoreportwindow.h"
#include "hostilefiles.h"
#include "qvtest.h"
#include "watchdog.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeView>
#include <gtest/gtest.h>

#include <csignal>
#include <optional>

#include <sys/resource.h>

namespace {

void writeLayoutBytes(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

// Double-clicks the cell of the report of that id in the column, as the user does.
void doubleClickCell(TfmRepset *repset, int id, qv::grid::GridColumn *column)
{
    ASSERT_TRUE(repset->spMenu->locate(QStringLiteral("IdReport"), id)) << id;
    repset->Tree->syncFocusFromDataSet();
    repset->Tree->setFocusedColumn(column);
    QTreeView *view = repset->Tree->view();
    const QModelIndex index = view->currentIndex();
    ASSERT_TRUE(index.isValid());
    view->scrollTo(index);
    QTest::mouseDClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, view->visualRect(index).center());
}

class DemoLayoutFiles : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(folder.isValid());
        const QDir source(QStringLiteral(QV_DEMO_DIR) + QStringLiteral("/reports"));
        for (const QString &name : source.entryList(QDir::Files))
            ASSERT_TRUE(QFile::copy(source.filePath(name), folder.filePath(name))) << name.toStdString();
        qv::Registry reg;
        ASSERT_TRUE(reg.openKey(QStringLiteral("\\Software\\Quorvane\\2.0\\Application"), true));
        reg.writeString(QStringLiteral("ReportsFolder"), folder.path());
        qv::CalcSpreadsheet::setDesktopOpener([this](const QString &path) { opened << path; });
        demo.emplace();
        form = demo->form;
        repset = demo->repset;
    }
    void TearDown() override { qv::CalcSpreadsheet::setDesktopOpener({}); }

    DemoReportsFolder reportsFolder; // registers the library; the folder is set to the copy above
    QTemporaryDir folder;
    QStringList opened;
    std::optional<DemoReportMainWindow> demo;
    TMainForm *form = nullptr;
    TfmRepset *repset = nullptr;
};

} // namespace

TEST_F(DemoLayoutFiles, ATemplateThatCannotBeWrittenWholeStaysAsItWas)
{
    ASSERT_NE(repset, nullptr);
    const QString path = folder.filePath(QStringLiteral("articles_export.xml"));
    const QByteArray before = DemoReportFileBytes(path);
    ASSERT_GT(before.size(), 200);
    BoxAnswers boxes;

    // The disk fills up after the first 100 bytes of any file this program writes, from the moment the
    // editor closes.
    const auto previousSignal = std::signal(SIGXFSZ, SIG_IGN);
    rlimit previous{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &previous), 0);
    // The code editor's step: a line added at the end, the disk full when it is saved.
    const TXmlTemplateEditor previousEditor = SetXmlTemplateEditor([&](QStringList &lines, const QString &caption) {
        EXPECT_EQ(caption, QStringLiteral("articles_export.xml"));
        lines << QStringLiteral("<!-- checked -->");
        rlimit full = previous;
        full.rlim_cur = 100;
        EXPECT_EQ(setrlimit(RLIMIT_FSIZE, &full), 0);
        return true;
    });
    doubleClickCell(repset, 190, repset->TreeReportFile);
    setrlimit(RLIMIT_FSIZE, &previous);
    std::signal(SIGXFSZ, previousSignal);

    EXPECT_EQ(DemoReportFileBytes(path), before) << "the template was cut: " << DemoReportFileBytes(path).toStdString();
    ASSERT_EQ(boxes.texts.size(), 1);
    EXPECT_TRUE(boxes.texts[0].contains(QDir::toNativeSeparators(path))) << boxes.texts[0].toStdString();
    EXPECT_TRUE(boxes.texts[0].contains(QStringLiteral("Шаблон остался прежним"))) << boxes.texts[0].toStdString();

    // With room on the disk the edit is saved.
    SetXmlTemplateEditor([](QStringList &lines, const QString &) {
        lines << QStringLiteral("<!-- checked -->");
        return true;
    });
    doubleClickCell(repset, 190, repset->TreeReportFile);
    EXPECT_TRUE(DemoReportFileBytes(path).contains("<!-- checked -->"))
        << DemoReportFileBytes(path).right(300).toStdString();
    EXPECT_TRUE(DemoReportFileBytes(path).startsWith(before.left(100)));
    SetXmlTemplateEditor(previousEditor);
}

TEST_F(DemoLayoutFiles, ALayoutThatIsNoSpreadsheetIsRefusedWithItsName)
{
    ASSERT_NE(repset, nullptr);
    const QString layout = folder.filePath(QStringLiteral("rubrics_summary.xls"));
    const QByteArray good = DemoReportFileBytes(layout);
    ASSERT_GT(good.size(), 4096);
    QByteArray random(8192, '\0');
    for (char &c : random)
        c = char(QRandomGenerator::global()->bounded(256));
    QByteArray brokenContainer = good;
    // The compound file's sector table points nowhere: the container cannot be read.
    for (int i = 0x4C; i < 0x200; ++i)
        brokenContainer[i] = char(0xFE);
    const struct {
        const char *name;
        QByteArray bytes;
    } cases[] = {
        {"cut short", good.left(good.size() / 3)},
        {"random bytes", random},
        {"a text", QByteArrayLiteral("Rubric;Articles\r\nКосмос;2\r\n")},
        {"a broken container", brokenContainer},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        writeLayoutBytes(layout, c.bytes);
        opened.clear();
        BoxAnswers boxes;
        qvtest::whenModalShown([](QWidget *dialog) {
            QTest::mouseClick(qobject_cast<TfmCrwParams *>(dialog)->BitBtn1, Qt::LeftButton);
        });
        doubleClickCell(repset, 300, repset->TreeReportName);
        EXPECT_TRUE(opened.isEmpty()) << opened.join(u' ').toStdString();
        ASSERT_EQ(boxes.texts.size(), 1);
        EXPECT_EQ(boxes.texts[0], QStringLiteral("Файл %1 не является книгой электронной таблицы").arg(QDir::toNativeSeparators(layout)))
            << boxes.texts[0].toStdString();
    }

    // The layout itself still gives its document, without a word.
    writeLayoutBytes(layout, good);
    opened.clear();
    BoxAnswers boxes;
    qvtest::whenModalShown([](QWidget *dialog) {
        QTest::mouseClick(qobject_cast<TfmCrwParams *>(dialog)->BitBtn1, Qt::LeftButton);
    });
    doubleClickCell(repset, 300, repset->TreeReportName);
    EXPECT_EQ(opened.size(), 1);
    EXPECT_EQ(boxes.texts, QStringList()) << boxes.texts.join(u'\n').toStdString();
}

// "Статьи по рубрикам" run with a double click, given a FIFO, a link to /dev/zero and a file past the limit
// first as the Word layout its template names (TemplateName) and then as its template: each is refused at
// once with one message that names the file and says why, the FIFO is never opened and no document is
// opened.
TEST_F(DemoLayoutFiles, AWordReportRefusesALayoutOrATemplateThatIsAFifoADeviceOrTooLarge)
{
    qvtest::Watchdog watchdog(180);
    ASSERT_NE(repset, nullptr);
    const QString templatePath = folder.filePath(QStringLiteral("articles_by_rubric.xml"));
    const QByteArray templateBytes = DemoReportFileBytes(templatePath);
    ASSERT_TRUE(templateBytes.contains("<report>"));
    BoxAnswers boxes;
    const auto run = [&] {
        boxes.texts.clear();
        RunDemoReport(repset, 360);
        QApplication::processEvents();
        return boxes.texts.join(u'\n');
    };
    const auto nothingOpened = [&] { EXPECT_TRUE(opened.isEmpty()) << opened.join(u'\n').toStdString(); };
    {
        SCOPED_TRACE("the layout the template names");
        QTemporaryDir files;
        const qvtest::HostileFiles hostile(files.path(), QStringLiteral(".rtf"), 64 * 1024 * 1024);
        qvtest::expectEachRefused(
            hostile,
            [&](const QString &path) {
                writeLayoutBytes(templatePath, QByteArray(templateBytes)
                                                   .replace("<report>", "<report TemplateName=\"" + path.toUtf8() + "\">"));
                return run();
            },
            nothingOpened);
        writeLayoutBytes(templatePath, templateBytes);
    }
    {
        SCOPED_TRACE("the template");
        QTemporaryDir files;
        const qvtest::HostileFiles hostile(files.path(), QStringLiteral(".xml"), 64 * 1024 * 1024,
                                           QStringLiteral("Документ XML больше 64 МБ"));
        const auto reportFile = [&](const QString &file) {
            DemoValue(*form->MainConn, QStringLiteral("update APP_Reports set ReportFile = :f where IdReport = 360 returning 1"),
                      {file});
            repset->spMenu->refresh();
        };
        qvtest::expectEachRefused(
            hostile,
            [&](const QString &path) {
                reportFile(path);
                return run();
            },
            nothingOpened);
        reportFile(QStringLiteral("articles_by_rubric.xml"));
    }
}
