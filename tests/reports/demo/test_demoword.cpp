// The demo's "Статьи по рубрикам" of the group "Документы": run from the report setup window after a login
// to the demo information space, it fills its RTF layout from the demo database and hands the written
// document to the desktop's word processor once; the office's command line turns that document into
// plain text, which holds the rubrics, their numbered articles and the authors in order. Not shown, the
// same report prints through the office (here into a file).

#include "../../platform/office/officefixture.h"

#include "qel_common/reportparams/tfmcrwparams.h"
#include "qel_common/ui/messageboxes.h"
#include "reports/reportfiles.h"
#include "reports/tcmprintengine.h"
#include "reports/tfmrepset.h"
#include "reports/twordengine.h"
#include "shell/datamodule/tdm.h"
#include "shell/main/tmainform.h"

#include "boxanswers.h"
#include "demologin.h"
#include "demoreportwindow.h"
#include "fulldisk.h"
#include "qvtest.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>
#include <gtest/gtest.h>

namespace {

// The document as plain text, one line per paragraph or table cell.
QStringList demoWordPlainLines(const QString &document)
{
    QTemporaryDir dir;
    QFile text(DemoOfficeConvert(document, QStringLiteral("txt:Text (encoded):UTF8"), QStringLiteral(".txt"), dir.path()));
    if (!text.open(QIODevice::ReadOnly))
        return {};
    QString all = QString::fromUtf8(text.readAll());
    if (all.startsWith(QChar(0xFEFF)))
        all.remove(0, 1);
    QStringList lines;
    for (const QString &line : all.split(QRegularExpression(QStringLiteral("[\r\n\t]+")), Qt::SkipEmptyParts)) {
        if (!line.trimmed().isEmpty())
            lines << line.trimmed();
    }
    return lines;
}

// Every expected line is found in Lines, in order.
void expectDemoWordLines(const QStringList &lines)
{
    const QStringList expected{
        "Статьи по рубрикам",
        "Рубрика: Космос",
        "№", "Статья", "Дата публикации", "Авторы",
        "1", "Запуск нового спутника связи", "03.02.2024", "Иванова Мария Петровна, Петров Сергей Николаевич",
        "2", "Черновик: обзор телескопов",
        "Рубрика: Наука",
        "№", "Статья", "Дата публикации", "Авторы",
        "3", "Открытие года в биологии", "06.02.2024", "Иванова Мария Петровна",
        "Рубрика: Новости",
        "№", "Статья", "Дата публикации", "Авторы",
        "4", "Городские новости недели", "08.02.2024", "Петров Сергей Николаевич",
        "Сформировано программой Quorvane"};
    qsizetype at = 0;
    for (const QString &line : expected) {
        const qsizetype found = lines.indexOf(line, at);
        ASSERT_GE(found, 0) << "missing in order: " << line.toStdString() << "\nthe text:\n"
                            << lines.join(u'\n').toStdString();
        at = found + 1;
    }
}

} // namespace

TEST(DemoReports, TheWordArticlesByRubricOpenInTheDesktopWordProcessor)
{
    DemoReportsFolder reportsFolder;
    QStringList opened;
    qv::CalcSpreadsheet::setDesktopOpener([&opened](const QString &path) { opened << path; });
    QStringList messages;
    const MessageBoxHandler previousBoxes = SetMessageBoxHandler([&messages](MessageBoxKind, const QString &text,
                                                                             const QString &) {
        messages << text;
        return 0;
    });

    DemoReportMainWindow demo;
    TfmRepset *repset = demo.repset;
    ASSERT_NE(repset, nullptr);
    RunDemoReport(repset, 360);
    qvtest::saveScreenshot(demo.form, QStringLiteral("demo_word_report_window"));
    EXPECT_EQ(repset->spMenu->fieldByName(u"ReportName")->asString(), QStringLiteral("Статьи по рубрикам"));
    const QString document = OneDemoDocumentOpened(opened, QStringLiteral("rtf"));
    ASSERT_FALSE(document.isEmpty());
    EXPECT_TRUE(ReportOutputFiles().contains(document));

    expectDemoWordLines(demoWordPlainLines(document));

    // The same layout saved by the office's word processor (its own RTF: other groups, runs and table
    // markup) fills the same way.
    QTemporaryDir resaved;
    const QString layout = DemoOfficeConvert(QStringLiteral(QV_DEMO_DIR) + QStringLiteral("/reports/articles_by_rubric.rtf"),
                                           QStringLiteral("rtf:Rich Text Format"), QStringLiteral(".rtf"), resaved.path());
    QFile source(QStringLiteral(QV_DEMO_DIR) + QStringLiteral("/reports/articles_by_rubric.xml"));
    ASSERT_TRUE(source.open(QIODevice::ReadOnly));
    const QString templatePath = resaved.filePath(QStringLiteral("resaved.xml"));
    QFile copy(templatePath);
    ASSERT_TRUE(copy.open(QIODevice::WriteOnly));
    copy.write(QString::fromUtf8(source.readAll())
                   .replace(QStringLiteral("<report>"), QStringLiteral("<report TemplateName=\"%1\">").arg(layout))
                   .toUtf8());
    copy.close();
    TCMPrintEngine *engine = FindReportEngine(QStringLiteral("TWordEngine"));
    ASSERT_NE(engine, nullptr);
    QVariant result;
    engine->Execute(templatePath, QStringLiteral("Статьи"), true, {}, nullptr, 0, result);
    ASSERT_EQ(opened.size(), 2);
    expectDemoWordLines(demoWordPlainLines(opened[1]));
    opened.removeLast();

    // The group's other Word report: the certificate of the article the dialog offers first.
    qvtest::whenModalShown([](QWidget *dialog) {
        if (auto *params = qobject_cast<TfmCrwParams *>(dialog))
            QTest::mouseClick(params->BitBtn1, Qt::LeftButton);
    });
    RunDemoReport(repset, 41);
    ASSERT_EQ(opened.size(), 2);
    const QStringList certificate = demoWordPlainLines(opened[1]);
    EXPECT_EQ(certificate.value(0), QStringLiteral("Справка о публикации"));
    EXPECT_TRUE(certificate.contains(
        QStringLiteral("Настоящая справка подтверждает, что статья «Городские новости недели» не опубликована.")))
        << certificate.join(u'\n').toStdString();

    // Not shown: printed through the office, here into a file.
    const QString pdf = officetest::OfficeEnvironment::scratch(QStringLiteral("articles.prn"));
    const TWordEngine::TDocumentPrinter previous = TWordEngine::SetDocumentPrinter([&pdf](const QString &path) {
        officetest::OfficeEnvironment::office().printTextDocument(path, QString(), pdf);
    });
    engine->Execute(QStringLiteral("articles_by_rubric.xml"), QStringLiteral("Статьи"), false, {}, nullptr, 0, result);
    TWordEngine::SetDocumentPrinter(previous);
    EXPECT_EQ(opened.size(), 2);
    QFile printed(pdf);
    ASSERT_TRUE(printed.open(QIODevice::ReadOnly)) << "nothing printed";
    EXPECT_GT(printed.size(), 1000);
    EXPECT_TRUE(messages.isEmpty()) << messages.join(u'\n').toStdString();
    SetMessageBoxHandler(previousBoxes);
}

// When the desktop has no program for the written document (xdg-open fails), the user hears where the file
// is and may open its folder; the folder goes to the desktop in turn.
TEST(DemoReports, AReportTheDesktopCannotOpenSaysWhereItIsAndOffersItsFolder)
{
    DemoReportsFolder reportsFolder;
    QTemporaryDir bin;
    ASSERT_TRUE(bin.isValid());
    const QString log = bin.filePath(QStringLiteral("opened.log"));
    {
        QFile script(bin.filePath(QStringLiteral("xdg-open")));
        ASSERT_TRUE(script.open(QIODevice::WriteOnly));
        script.write(QStringLiteral("#!/bin/sh\necho \"$1\" >> '%1'\ncase \"$1\" in *.rtf) exit 3;; esac\nexit 0\n")
                         .arg(log)
                         .toUtf8());
        script.close();
        script.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }
    const QByteArray path = qgetenv("PATH");
    qputenv("PATH", bin.path().toLocal8Bit() + ':' + path);
    qv::CalcSpreadsheet::setDesktopOpener(nullptr); // the desktop's own
    QStringList messages;
    const MessageBoxHandler previousBoxes = SetMessageBoxHandler([&messages](MessageBoxKind, const QString &text,
                                                                             const QString &) {
        messages << text;
        return int(mrYes);
    });

    DemoReportMainWindow demo;
    TfmRepset *repset = demo.repset;
    ASSERT_NE(repset, nullptr);
    qvtest::whenModalShown([](QWidget *dialog) {
        if (auto *params = qobject_cast<TfmCrwParams *>(dialog))
            QTest::mouseClick(params->BitBtn1, Qt::LeftButton);
    });
    RunDemoReport(repset, 41);
    const auto openedLines = [&log] {
        QFile opened(log);
        return opened.open(QIODevice::ReadOnly) ? QString::fromUtf8(opened.readAll()).split(u'\n', Qt::SkipEmptyParts)
                                                : QStringList();
    };
    const bool asked = QTest::qWaitFor([&] { return !messages.isEmpty(); }, qvtest::HangLimitMs);
    // The folder goes to the desktop in turn, by a program started apart.
    if (asked)
        (void)QTest::qWaitFor([&] { return openedLines().size() >= 2; }, qvtest::HangLimitMs);
    qputenv("PATH", path);
    SetMessageBoxHandler(previousBoxes);
    qv::CalcSpreadsheet::setDesktopOpener([](const QString &) {}); // the later tests open nothing
    ASSERT_TRUE(asked) << "nothing said after the desktop failed";
    ASSERT_TRUE(QFileInfo::exists(log));
    const QStringList lines = openedLines();
    ASSERT_EQ(lines.size(), 2) << lines.join(u'\n').toStdString();
    EXPECT_TRUE(lines[0].endsWith(QStringLiteral(".rtf")));
    EXPECT_EQ(lines[1], QFileInfo(lines[0]).absolutePath());
    ASSERT_EQ(messages.size(), 1) << messages.join(u'\n').toStdString();
    EXPECT_TRUE(messages[0].contains(lines[0])) << messages[0].toStdString();
    EXPECT_TRUE(messages[0].endsWith(QStringLiteral("Открыть папку с файлом?"))) << messages[0].toStdString();
    qvtest::saveScreenshot(demo.form, QStringLiteral("demo_word_report_not_opened"));
}

// With the disk of the output folder full, the report says that its file could not be written and why,
// hands nothing to the desktop and leaves no empty file behind; once there is room again it runs as
// before.
TEST(DemoReports, AWordReportOnAFullDiskSaysSoAndLeavesNothing)
{
    FullDisk disk;
    if (!disk.valid())
        GTEST_SKIP() << "a full disk needs the right to mount a small file system";
    const QByteArray cache = qgetenv("XDG_CACHE_HOME");
    qputenv("XDG_CACHE_HOME", QFile::encodeName(disk.path()));
    const auto restoreCache = qScopeGuard([&cache] {
        if (cache.isNull())
            qunsetenv("XDG_CACHE_HOME");
        else
            qputenv("XDG_CACHE_HOME", cache);
    });
    DemoReportsFolder reportsFolder;
    QStringList opened;
    qv::CalcSpreadsheet::setDesktopOpener([&opened](const QString &path) { opened << path; });
    const auto openNothing = qScopeGuard([] { qv::CalcSpreadsheet::setDesktopOpener([](const QString &) {}); });
    BoxAnswers boxes;

    DemoReportMainWindow demo;
    TfmRepset *repset = demo.repset;
    ASSERT_NE(repset, nullptr);
    const QString folder = ReportOutputFolder();
    ASSERT_TRUE(folder.startsWith(disk.path())) << folder.toStdString();
    disk.fill();
    RunDemoReport(repset, 360);

    EXPECT_TRUE(opened.isEmpty()) << opened.join(u'\n').toStdString();
    ASSERT_EQ(boxes.texts.size(), 1) << boxes.texts.join(u'\n').toStdString();
    EXPECT_TRUE(boxes.texts[0].startsWith(QStringLiteral("Не удалось записать файл \"") + folder)) << boxes.texts[0].toStdString();
    EXPECT_TRUE(boxes.texts[0].endsWith(QStringLiteral("на диске нет места"))) << boxes.texts[0].toStdString();
    EXPECT_EQ(QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList())
        << "an empty or half-written file stayed";

    disk.release();
    RunDemoReport(repset, 360);
    ASSERT_EQ(opened.size(), 1);
    EXPECT_GT(QFileInfo(opened[0]).size(), 1000);
    EXPECT_EQ(boxes.texts.size(), 1) << boxes.texts.join(u'\n').toStdString();
}
