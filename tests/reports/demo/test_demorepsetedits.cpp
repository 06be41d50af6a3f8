// Edits in the demo's report setup window, made as a user makes them: a new report under "Выгрузки"
// named in its cell and left with Tab, its engine chosen in the engine cell (twice), a new template name
// typed in "Имя файла" and designed with a double click. Each edit is stored (read back from the database)
// or refused with a message that says why.

#include "platform/grid/dbgrid/dbtreelist.h"
#include "platform/grid/treelist/editcolumns.h"
#include "qel_common/data/tqeladoquery.h"
#include "qel_common/datasetactions/tpostdataset.h"
#include "reports/tcmprintengine.h"
#include "reports/tfmrepset.h"
#include "shell/main/tmainactions.h"
#include "shell/main/tmainform.h"

#include "boxanswers.h"
#include "connectionloss.h"
#include "demologin.h"
#include "demoreportwindow.h"
#include "qvtest.h"
#include "typetext.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QTest>
#include <QTreeView>
#include <gtest/gtest.h>

namespace {

const QString NewReportName = QStringLiteral("Вакансии в текстовый файл (тест)");

QVariant reportValue(TMainForm &form, const char *column)
{
    return DemoValue(*form.MainConn,
                     QStringLiteral("select %1 from APP_Reports where ReportName = :Name").arg(QLatin1String(column)),
                     {NewReportName});
}

QString engineClass(const QString &engineName)
{
    for (int i = 0; i < GetReportEngineCount(); ++i)
        if (GetReportEngine(i)->EngineName() == engineName)
            return GetReportEngine(i)->ClassName();
    return QString();
}

// The focused cell of the report tree opened with Enter (or already open), as the user opens it: its
// editor.
QWidget *openFocusedCell(TfmRepset *repset)
{
    QTreeView *view = repset->Tree->view();
    if (QWidget *editor = view->indexWidget(view->currentIndex()))
        return editor;
    view->setFocus();
    QTest::keyClick(view, Qt::Key_Return);
    QApplication::processEvents();
    QWidget *editor = QApplication::focusWidget();
    return editor && editor != view && editor != view->viewport() && editor->window() == view->window() ? editor : nullptr;
}

// Leaves the cell and saves the row with the program's "Сохранить изменения", as the user does.
void saveRow(TfmRepset *repset)
{
    repset->Tree->view()->setFocus();
    MainForm->Actions->PostDataSet1->Update();
    if (MainForm->Actions->PostDataSet1->isEnabled())
        MainForm->Actions->PostDataSet1->trigger();
    QApplication::processEvents();
}

// Chooses an engine by name in the engine cell with the arrow keys and Return, then saves the row with the
// program's "Сохранить изменения".
void chooseEngine(TfmRepset *repset, const QString &engineName)
{
    repset->Tree->setFocusedColumn(repset->TreeEngineName);
    QApplication::processEvents();
    auto *combo = qobject_cast<QComboBox *>(openFocusedCell(repset));
    ASSERT_NE(combo, nullptr) << "the engine cell opens no list";
    const int wanted = combo->findText(engineName);
    ASSERT_GE(wanted, 0) << engineName.toStdString();
    while (combo->currentIndex() < wanted)
        QTest::keyClick(combo, Qt::Key_Down);
    while (combo->currentIndex() > wanted)
        QTest::keyClick(combo, Qt::Key_Up);
    ASSERT_EQ(combo->currentText(), engineName);
    QTest::keyClick(combo, Qt::Key_Return);
    QApplication::processEvents();
    saveRow(repset);
}

// The demo's report window (maximized) with a new report made by F6 under "Выгрузки" and the name typed
// into its open name cell (the editor still open); the report goes when the test ends.
class DemoReportSetup : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_NE(repset, nullptr);
        ASSERT_NE(name, nullptr);
    }

    DemoReportsFolder reportsFolder;
    BoxAnswers boxes;
    DemoReportMainWindow demo;
    TfmRepset *repset = demo.repset;
    TMainForm &form = *demo.form;
    QTreeView *view = repset ? repset->Tree->view() : nullptr;
    int folder = 0;  // "Выгрузки", which newReport finds
    QLineEdit *name = newReport();

private:
    QLineEdit *newReport()
    {
        if (!repset)
            return nullptr;
        repset->showMaximized();
        QApplication::processEvents();
        folder = DemoValue(*demo.form->MainConn, QStringLiteral("select IdReport from APP_Reports where ReportName = 'Выгрузки'"))
                     .toInt();
        EXPECT_TRUE(repset->spMenu->locate(QStringLiteral("IdReport"), folder));
        repset->Tree->syncFocusFromDataSet();
        QTreeView *view = repset->Tree->view();
        view->expand(view->currentIndex().siblingAtColumn(0));
        view->setFocus();
        QTest::keyClick(view, Qt::Key_F6);
        QApplication::processEvents();
        auto *edit = qobject_cast<QLineEdit *>(QApplication::focusWidget());
        EXPECT_NE(edit, nullptr) << "the new report's name cell is not open";
        if (!edit)
            return nullptr;
        edit->selectAll();
        qvtest::typeText(edit, NewReportName);
        return edit;
    }
    void TearDown() override
    {
        qvtest::adminValue(QStringLiteral("delete from APP_Reports where ReportName = :Name"), {NewReportName});
    }
};

} // namespace

// Tab after the new report's name goes to its engine cell: the row stays focused, "Выгрузки" stays open,
// and the name is kept (it collapsed the tree and went to "Документы").
TEST_F(DemoReportSetup, TabAfterANewReportsNameGoesToItsEngineCell)
{
    QTest::keyClick(name, Qt::Key_Tab);
    QApplication::processEvents();
    EXPECT_EQ(repset->spMenu->fieldByName(u"ReportName")->asString(), NewReportName) << "Tab left the new report's row";
    EXPECT_EQ(repset->Tree->focusedColumn(), repset->TreeEngineName) << "Tab did not go to the next cell";
    const QModelIndex current = view->currentIndex();
    ASSERT_TRUE(current.isValid());
    EXPECT_TRUE(view->isExpanded(current.parent().siblingAtColumn(0))) << "the tree collapsed";
    EXPECT_EQ(current.siblingAtColumn(repset->TreeReportName->index()).data().toString(), NewReportName);
    qvtest::saveScreenshot(&form, QStringLiteral("reports_demo_repset_after_tab"));
    saveRow(repset);
    EXPECT_EQ(reportValue(form, "IdParent").toInt(), folder);
    EXPECT_TRUE(boxes.texts.isEmpty()) << boxes.texts.join(u'|').toStdString();
}

// The engine chosen in its cell and chosen again, each time saved: each choice is stored. A new template
// name typed in "Имя файла" is stored; a double click on it (design) says that the template is not there
// instead of doing nothing.
TEST_F(DemoReportSetup, ANewReportsEngineAndTemplateAreKeptOrRefusedWithAReason)
{
    QTest::keyClick(name, Qt::Key_Return);
    QApplication::processEvents();
    saveRow(repset);
    ASSERT_EQ(reportValue(form, "IdParent").toInt(), folder);

    for (const QString &engine : {QStringLiteral("Экспорт в текстовый файл"), QStringLiteral("SQL запрос"),
                                  QStringLiteral("Экспорт в текстовый файл")}) {
        SCOPED_TRACE(engine.toStdString());
        ASSERT_NO_FATAL_FAILURE(chooseEngine(repset, engine));
        EXPECT_EQ(reportValue(form, "ReportEngine").toString(), engineClass(engine));
    }

    repset->Tree->setFocusedColumn(repset->TreeReportFile);
    QApplication::processEvents();
    QWidget *file = openFocusedCell(repset);
    ASSERT_NE(file, nullptr) << "the file cell does not open";
    auto *fileEdit = qobject_cast<QLineEdit *>(file);
    if (auto *combo = qobject_cast<QComboBox *>(file); !fileEdit && combo) {
        fileEdit = combo->lineEdit();
    }
    ASSERT_NE(fileEdit, nullptr);
    fileEdit->selectAll();
    qvtest::typeText(fileEdit, QStringLiteral("vacancies_list_test.xml"));
    QTest::keyClick(fileEdit, Qt::Key_Return);
    QApplication::processEvents();
    saveRow(repset);
    EXPECT_EQ(reportValue(form, "ReportFile").toString(), QStringLiteral("vacancies_list_test.xml"));
    boxes.texts.clear();
    const QRect cell = view->visualRect(view->currentIndex().siblingAtColumn(repset->TreeReportFile->index()));
    ASSERT_TRUE(cell.isValid());
    QTest::mouseDClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, cell.center());
    QApplication::processEvents();
    ASSERT_EQ(boxes.texts.size(), 1) << "the design of a missing template did nothing and said nothing";
    EXPECT_TRUE(boxes.texts.first().contains(QStringLiteral("\"vacancies_list_test.xml\"")))
        << boxes.texts.first().toStdString();
    qvtest::saveScreenshot(&form, QStringLiteral("reports_demo_repset_edits"));
}
