// The demo's "Статьи по рубрикам" of the group "Документы": run from the report setup window after a login
// to the demo information space, it fills its RTF layout from the demo database and hands the written
// document to the desktop's word processor once; the office's command line turns that document into
// plain text, which holds the rubrics, their numbered articles and the authors in order. Not shown, the
// same report prints through the office (here into a file).

#include "../../platform/office/officefixture.h"

#include "reports/tcmprintengine.h"
#include "reports/tfmrepset.h"
#include "reports/twordengine.h"
#include "shell/tdm.h"
#include "shell/tmainform.h"

#include "demologin.h"
#include "demoreportwindow.h"
#include "qvtest.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QUrl>
#include <gtest/gtest.h>

namespace {

// The document as plain text, converted by the office's command line with a profile of its own.
QStringList demoWordPlainLines(const QString &document)
{
    QTemporaryDir dir;
    const QString profile = dir.filePath(QStringLiteral("profile"));
    qv::CalcSpreadsheet::prepareProfile(profile);
    QProcess office;
    office.start(QStringLiteral("/usr/lib/libreoffice/program/soffice"),
                 {QStringLiteral("-env:UserInstallation=") + QUrl::fromLocalFile(profile).toString(),
                  QStringLiteral("--headless"), QStringLiteral("--convert-to"), QStringLiteral("txt:Text (encoded):UTF8"),
                  QStringLiteral("--outdir"), dir.path(), document});
    EXPECT_TRUE(office.waitForFinished(120000)) << "the office did not convert in time";
    QFile text(dir.filePath(QFileInfo(document).completeBaseName() + QStringLiteral(".txt")));
    if (!text.open(QIODevice::ReadOnly)) {
        ADD_FAILURE() << "no text file: " << office.readAllStandardError().toStdString();
        return {};
    }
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

} // namespace

TEST(DemoReports, TheWordArticlesByRubricOpenInTheDesktopWordProcessor)
{
    DemoReportsFolder reportsFolder;
    QStringList opened;
    qv::CalcSpreadsheet::setDesktopOpener([&opened](const QString &path) { opened << path; });

    TMainForm form;
    Tdm data(*form.MainConn);
    form.resize(1000, 700);
    form.show();
    LogInToDemo(form);
    TfmRepset *repset = OpenDemoReportWindow(form);
    ASSERT_NE(repset, nullptr);
    RunDemoReport(repset, 360);
    qvtest::saveScreenshot(&form, QStringLiteral("demo_word_report_window"));
    EXPECT_EQ(repset->spMenu->fieldByName(u"ReportName")->asString(), QStringLiteral("Статьи по рубрикам"));
    ASSERT_EQ(opened.size(), 1);
    EXPECT_EQ(QFileInfo(opened[0]).suffix(), QStringLiteral("rtf"));
    EXPECT_TRUE(ReportOutputFiles().contains(opened[0]));

    const QStringList lines = demoWordPlainLines(opened[0]);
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

    // The group's other Word report: a layout without data.
    RunDemoReport(repset, 41);
    ASSERT_EQ(opened.size(), 2);
    EXPECT_EQ(demoWordPlainLines(opened[1]).value(0), QStringLiteral("Справка о публикации"));

    // Not shown: printed through the office, here into a file.
    const QString pdf = officetest::OfficeEnvironment::scratch(QStringLiteral("articles.prn"));
    const TWordEngine::TDocumentPrinter previous = TWordEngine::SetDocumentPrinter([&pdf](const QString &path) {
        officetest::OfficeEnvironment::office().printTextDocument(path, QString(), pdf);
    });
    TCMPrintEngine *engine = FindReportEngine(QStringLiteral("TWordEngine"));
    ASSERT_NE(engine, nullptr);
    QVariant result;
    engine->Execute(QStringLiteral("articles_by_rubric.xml"), QStringLiteral("Статьи"), false, {}, nullptr, 0, result);
    TWordEngine::SetDocumentPrinter(previous);
    EXPECT_EQ(opened.size(), 2);
    QFile printed(pdf);
    ASSERT_TRUE(printed.open(QIODevice::ReadOnly)) << "nothing printed";
    EXPECT_GT(printed.size(), 1000);
}
