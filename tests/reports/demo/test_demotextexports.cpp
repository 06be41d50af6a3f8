// The demo's "Выгрузка статей" and "Статьи по рубрикам (OEM)": after a login to the demo information
// space, "Отчёты" opens the report setup window, and running the two reports there (the parameter dialog
// and the output choice answered by the test) writes the articles with their authors into one file, and
// the articles of each rubric into a file of its own in the console code page, and each run ends with
// "Действие завершено"; the demo's Crystal Reports entry only says that it cannot run. The last test runs
// every text export as the user does: the parameter dialog answered with the keys, the path typed into
// the save or folder dialog.

#include "platform/core/codepage.h"
#include "platform/grid/dbgrid/dbtreelist.h"
#include "platform/grid/treelist/editcolumns.h"
#include "platform/registry/registry.h"
#include "qel_common/data/tqeladoquery.h"
#include "qel_common/reportparams/tparamrec.h"
#include "qel_common/util/utils.h"
#include "reports/reportrunner.h"
#include "reports/tcmprintengine.h"
#include "reports/tfmrepset.h"
#include "reports/ttextengine.h"
#include "shell/datamodule/tdm.h"
#include "shell/main/tmainform.h"

#include "qel_common/reportparams/tfmcrwparams.h"

#include "boxanswers.h"
#include "demologin.h"
#include "demoreportwindow.h"
#include "qvtest.h"
#include "typetext.h"

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QPointer>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// "Выгрузка статей" of the rubric "Космос": the heading, then each article in fields of 3, 30, 8, 16 and
// 12 characters separated by ";", each followed by its authors, quoted and separated by ",".
QString spaceArticlesExport()
{
    return QStringLiteral("Выгрузка статей\r\n"
                          "001;Запуск нового спутника связи  ;Космос  ;03.02.2024 10:00;   12 500,00\r\n"
                          "\"   автор\",\"1\",\"Иванова Мария Петровна\",\"12.04.1975\"\r\n"
                          "\"   автор\",\"2\",\"Петров Сергей Николаевич\",\"30.11.1982\"\r\n"
                          "002;Черновик: обзор телескопов    ;Космос  ;                ;            \r\n")
        .replace(QStringLiteral(" 500"), QString(QChar(0x00A0)) + QStringLiteral("500"));
}

// The box that ends a run of the report file from the report tree.
QString doneText(const QString &reportFile)
{
    return reportFile + QStringLiteral("\r\nДействие завершено");
}

// Closes a modal window still open when a test's answer to it ends early.
auto closeUnanswered(QWidget *modal)
{
    return qScopeGuard([modal = QPointer<QWidget>(modal)] {
        if (auto *dialog = qobject_cast<QDialog *>(modal.data()); dialog && dialog->isVisible())
            dialog->reject();
    });
}

// Answers the save or folder dialog that shows next as the user does: the path typed into its name
// field over what it offers, then Enter.
void typePathWhenShown(const QString &title, const QString &path)
{
    qvtest::whenModalShown([title, path](QWidget *modal) {
        const auto closeOnFailure = closeUnanswered(modal);
        auto *dialog = qobject_cast<QFileDialog *>(modal);
        ASSERT_NE(dialog, nullptr) << modal->metaObject()->className();
        EXPECT_EQ(dialog->windowTitle(), title);
        auto *name = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
        ASSERT_NE(name, nullptr);
        // The dialog is the active window, as the user meets it.
        dialog->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(dialog));
        name->setFocus(Qt::MouseFocusReason);
        QTest::keyClick(name, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(name, path);
        QTest::keyClick(name, Qt::Key_Return);
        EXPECT_FALSE(dialog->isVisible()) << "the dialog did not take " << path.toStdString();
    });
}

} // namespace

TEST(DemoReports, TheTextExportsRunFromTheReportMenu)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    DemoReportsFolder reportsFolder;
    QStringList asked;
    const TShowReportParamsHandler previousDialog = SetShowReportParamsHandler(
        [&asked](const QList<TParamRec *> &list, qv::data::Connection *, const QString &, const QString &,
                 const TParamCallback &, void *) {
            for (TParamRec *rec : list) {
                asked << rec->DisplayName + u'|' + (rec->Advanced ? AdvancedTypeName(rec->Advanced->Kind) : QString());
                rec->SetValue(3); // "Космос"
            }
            return true;
        });
    const TTextEngine::TOutputChoice previousChoice = TTextEngine::ChooseOutput;
    TTextEngine::ChooseOutput = [&dir](bool folder, const QString &, QString &path) {
        path = dir.path() + (folder ? QStringLiteral("/rubrics") : QStringLiteral("/articles.txt"));
        if (folder)
            QDir().mkpath(path);
        return true;
    };

    BoxAnswers boxes;
    DemoReportMainWindow demo;
    TfmRepset *repset = demo.repset;
    ASSERT_NE(repset, nullptr);
    const auto run = [repset](int id) { RunDemoReport(repset, id); };

    run(190);
    EXPECT_EQ(asked, QStringList{QStringLiteral("Рубрика|atCombo")});
    EXPECT_EQ(qv::fromCp1251(DemoReportFileBytes(dir.path() + QStringLiteral("/articles.txt"))), spaceArticlesExport());

    run(191);
    const QString folder = dir.path() + QStringLiteral("/rubrics/");
    EXPECT_EQ(QDir(folder).entryList(QDir::Files, QDir::Name),
              (QStringList{QStringLiteral("rubric_1.txt"), QStringLiteral("rubric_2.txt"), QStringLiteral("rubric_3.txt")}));
    EXPECT_EQ(DemoReportFileBytes(folder + QStringLiteral("rubric_1.txt")),
              TextToOem(QStringLiteral("№|Заголовок|Дата публикации\r\n1|Городские новости недели|08.02.2024\r\n")));
    EXPECT_EQ(DemoReportFileBytes(folder + QStringLiteral("rubric_3.txt")),
              TextToOem(QStringLiteral("№|Заголовок|Дата публикации\r\n1|Запуск нового спутника связи|03.02.2024\r\n"
                                       "2|Черновик: обзор телескопов|\r\n")));

    // "Статьи в текстовый файл": every article on a line of its own, with its rubric and publication date.
    run(31);
    const QStringList lines = qv::fromCp1251(DemoReportFileBytes(dir.path() + QStringLiteral("/articles.txt")))
                                  .split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    ASSERT_FALSE(lines.isEmpty());
    EXPECT_EQ(lines.first(), QStringLiteral("Статьи"));
    EXPECT_EQ(lines.size() - 1, demo.articleCount());
    EXPECT_TRUE(lines.contains(QStringLiteral("7;Запуск нового спутника связи;Космос;03.02.2024"))) << lines.join(u'|').toStdString();
    qvtest::saveScreenshot(demo.form, QStringLiteral("reports_demo_text_exports"));
    EXPECT_EQ(boxes.texts, (QStringList{doneText(QStringLiteral("articles_export.xml")),
                                        doneText(QStringLiteral("articles_rubrics.xml")),
                                        doneText(QStringLiteral("articles_list.xml"))}));

    // "Сводка (Crystal Reports)", run on its name or designed on its file, only says that such reports
    // cannot run here: no dialog stays open and the cursor is the normal one.
    ASSERT_TRUE(repset->spMenu->locate(QStringLiteral("ReportName"), QStringLiteral("Сводка (Crystal Reports)")));
    repset->Tree->syncFocusFromDataSet();
    for (auto *column : std::initializer_list<qv::grid::GridColumn *>{repset->TreeReportName, repset->TreeReportFile}) {
        repset->Tree->setFocusedColumn(column);
        try {
            repset->TreeDblClick();
            ADD_FAILURE() << "no message";
        } catch (const std::exception &e) {
            EXPECT_EQ(QString::fromUtf8(e.what()), ReportRunnerUnavailableText());
        }
        EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
        EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
    }

    TTextEngine::ChooseOutput = previousChoice;
    SetShowReportParamsHandler(previousDialog);
}

// The three text exports of the demo as the user runs them from "Отчёты": a double click on the report's
// name, the parameter dialog answered with the keys, the file or folder typed into the dialog that asks
// for it. Each run writes what its report says and ends with "Действие завершено", so the user learns
// that the export is done.
TEST(DemoReports, EachTextExportRunByTheUserWritesItsFilesAndSaysItIsDone)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    DemoReportsFolder reportsFolder;
    BoxAnswers boxes;
    DemoReportMainWindow demo;
    TfmRepset *repset = demo.repset;
    ASSERT_NE(repset, nullptr);

    // "Статьи в текстовый файл" has no parameters: the save dialog comes at once.
    const QString list = dir.path() + QStringLiteral("/list.txt");
    typePathWhenShown(QStringLiteral("Сохранение файла"), list);
    RunDemoReport(repset, 31);
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    EXPECT_EQ(boxes.texts, QStringList{doneText(QStringLiteral("articles_list.xml"))});
    const QStringList lines = qv::fromCp1251(DemoReportFileBytes(list)).split(QStringLiteral("\r\n"));
    ASSERT_GT(lines.size(), 2);
    EXPECT_EQ(lines.first(), QStringLiteral("Статьи"));
    EXPECT_EQ(lines.last(), QString()) << "the last line ends with CR LF";
    EXPECT_EQ(lines.size() - 2, demo.articleCount());
    EXPECT_TRUE(lines.contains(QStringLiteral("7;Запуск нового спутника связи;Космос;03.02.2024")))
        << lines.join(u'|').toStdString();
    for (const QString &line : lines.mid(1, lines.size() - 2))
        EXPECT_EQ(line.count(u';'), 3) << line.toStdString();

    // "Выгрузка статей": the dialog offers the first rubric, "Космос"; "Наука" is chosen by its first
    // letter, OK with Enter.
    const QString exported = dir.path() + QStringLiteral("/export.txt");
    qvtest::whenModalShown([&](QWidget *modal) {
        const auto closeOnFailure = closeUnanswered(modal);
        auto *dialog = qobject_cast<TfmCrwParams *>(modal);
        ASSERT_NE(dialog, nullptr) << modal->metaObject()->className();
        auto *rubric = qobject_cast<QComboBox *>(dialog->ParamEditor(0));
        ASSERT_NE(rubric, nullptr);
        EXPECT_EQ(rubric->currentText(), QStringLiteral("Космос"));
        rubric->setFocus(Qt::TabFocusReason);
        qvtest::typeText(rubric, QStringLiteral("Н"));
        EXPECT_EQ(rubric->currentText(), QStringLiteral("Наука"));
        qvtest::saveScreenshot(dialog, QStringLiteral("reports_demo_text_export_rubric"));
        typePathWhenShown(QStringLiteral("Сохранение файла"), exported);
        QTest::keyClick(rubric, Qt::Key_Return);
        EXPECT_FALSE(dialog->isVisible()) << "Enter did not take the rubric";
    });
    RunDemoReport(repset, 190);
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    EXPECT_EQ(boxes.texts.value(1), doneText(QStringLiteral("articles_export.xml")));
    const QString text = qv::fromCp1251(DemoReportFileBytes(exported));
    EXPECT_EQ(text, QStringLiteral("Выгрузка статей\r\n"
                                   "001;Открытие года в биологии      ;Наука   ;06.02.2024 09:30;    9 800,50\r\n"
                                   "\"   автор\",\"1\",\"Иванова Мария Петровна\",\"12.04.1975\"\r\n")
                        .replace(QStringLiteral(" 800"), QString(QChar(0x00A0)) + QStringLiteral("800")));
    for (const QString &line : text.split(QStringLiteral("\r\n"), Qt::SkipEmptyParts)) {
        if (line.startsWith(u'0')) {
            QList<qsizetype> widths;
            for (const QString &field : line.split(u';'))
                widths << field.size();
            EXPECT_EQ(widths, (QList<qsizetype>{3, 30, 8, 16, 12})) << line.toStdString();
        }
    }

    // "Статьи по рубрикам (OEM)": a folder typed into the folder dialog gets a file for each rubric.
    const QString folder = dir.path() + QStringLiteral("/rubrics");
    ASSERT_TRUE(QDir().mkpath(folder));
    typePathWhenShown(QStringLiteral("Выберите каталог для сохранения файла"), folder);
    RunDemoReport(repset, 191);
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    EXPECT_EQ(boxes.texts.value(2), doneText(QStringLiteral("articles_rubrics.xml")));
    EXPECT_EQ(
        QDir(folder).entryList(QDir::Files, QDir::Name),
        (QStringList{QStringLiteral("rubric_1.txt"), QStringLiteral("rubric_2.txt"), QStringLiteral("rubric_3.txt")}));
    EXPECT_EQ(DemoReportFileBytes(folder + QStringLiteral("/rubric_3.txt")),
              TextToOem(QStringLiteral("№|Заголовок|Дата публикации\r\n1|Запуск нового спутника связи|03.02.2024\r\n"
                                       "2|Черновик: обзор телескопов|\r\n")));
    EXPECT_EQ(boxes.texts.size(), 3) << boxes.texts.join(u'\n').toStdString();
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
    qvtest::saveScreenshot(demo.form, QStringLiteral("reports_demo_text_exports_done"));

    // A link in the chosen folder with the name of one of the files, pointing out of the folder: the
    // export refuses it before it writes anything, and the file the link names stays as it was.
    QTemporaryDir outside;
    const QString victim = outside.filePath(QStringLiteral("victim.txt"));
    {
        QFile file(victim);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("kept");
    }
    const QString linked = dir.path() + QStringLiteral("/linked");
    ASSERT_TRUE(QDir().mkpath(linked));
    ASSERT_TRUE(QFile::link(victim, linked + QStringLiteral("/rubric_2.txt")));
    typePathWhenShown(QStringLiteral("Выберите каталог для сохранения файла"), linked);
    RunDemoReport(repset, 191);
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    ASSERT_EQ(boxes.texts.size(), 4) << boxes.texts.join(u'\n').toStdString();
    EXPECT_EQ(boxes.texts[3],
              QStringLiteral("Недопустимое имя файла \"rubric_2.txt\": файл должен лежать в выбранном каталоге"));
    EXPECT_EQ(DemoReportFileBytes(victim), QByteArray("kept"));
    EXPECT_EQ(QDir(linked).entryList(QDir::Files | QDir::Hidden, QDir::Name), QStringList{QStringLiteral("rubric_2.txt")});
}
