// The demo's "Выгрузка статей" and "Статьи по рубрикам (OEM)": after a login to the demo information
// space, "Отчёты" opens the report setup window, and running the two reports there (the parameter dialog
// and the output choice answered by the test) writes the articles with their authors into one file, and
// the articles of each rubric into a file of its own in the console code page; the demo's Crystal Reports
// entry only says that it cannot run.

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

#include "demologin.h"
#include "demoreportwindow.h"
#include "qvtest.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QMdiSubWindow>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

QByteArray demoReportBytes(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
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

    TMainForm form;
    Tdm data(*form.MainConn);
    form.resize(1000, 700);
    form.show();
    LogInToDemo(form);
    TfmRepset *repset = OpenDemoReportWindow(form);
    ASSERT_NE(repset, nullptr);
    const auto run = [repset](int id) { RunDemoReport(repset, id); };

    run(190);
    EXPECT_EQ(asked, QStringList{QStringLiteral("Рубрика|atCombo")});
    EXPECT_EQ(qv::fromCp1251(demoReportBytes(dir.path() + QStringLiteral("/articles.txt"))),
              QStringLiteral("Выгрузка статей\r\n"
                             "001;Запуск нового спутника связи  ;Космос  ;03.02.2024 10:00;   12 500,00\r\n"
                             "\"   автор\",\"1\",\"Иванова Мария Петровна\",\"12.04.1975\"\r\n"
                             "\"   автор\",\"2\",\"Петров Сергей Николаевич\",\"30.11.1982\"\r\n"
                             "002;Черновик: обзор телескопов    ;Космос  ;                ;            \r\n")
                  .replace(QStringLiteral(" 500"), QString(QChar(0x00A0)) + QStringLiteral("500")));

    run(191);
    const QString folder = dir.path() + QStringLiteral("/rubrics/");
    EXPECT_EQ(QDir(folder).entryList(QDir::Files, QDir::Name),
              (QStringList{QStringLiteral("rubric_1.txt"), QStringLiteral("rubric_2.txt"), QStringLiteral("rubric_3.txt")}));
    EXPECT_EQ(demoReportBytes(folder + QStringLiteral("rubric_1.txt")),
              TextToOem(QStringLiteral("№|Заголовок|Дата публикации\r\n1|Городские новости недели|08.02.2024\r\n")));
    EXPECT_EQ(demoReportBytes(folder + QStringLiteral("rubric_3.txt")),
              TextToOem(QStringLiteral("№|Заголовок|Дата публикации\r\n1|Запуск нового спутника связи|03.02.2024\r\n"
                                       "2|Черновик: обзор телескопов|\r\n")));

    // "Статьи в текстовый файл": every article on a line of its own, with its rubric and publication date.
    run(31);
    const QStringList lines = qv::fromCp1251(demoReportBytes(dir.path() + QStringLiteral("/articles.txt")))
                                  .split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    ASSERT_FALSE(lines.isEmpty());
    EXPECT_EQ(lines.first(), QStringLiteral("Статьи"));
    EXPECT_EQ(lines.size() - 1,
              DemoValue(*form.MainConn, QStringLiteral("select count(*) from MD_Instances where IdBaseType = 3")).toInt());
    EXPECT_TRUE(lines.contains(QStringLiteral("7;Запуск нового спутника связи;Космос;03.02.2024"))) << lines.join(u'|').toStdString();
    qvtest::saveScreenshot(&form, QStringLiteral("reports_demo_text_exports"));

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
