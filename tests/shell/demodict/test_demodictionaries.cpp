// The demo's dictionaries: after a login to the demo information space "Редактирование справочников"
// opens the editor, whose "Города" shows each city's region by name and writes an edit through the
// dictionary's procedure, and "Справочники" opens the setup with the demo's three dictionaries.

#include "platform/data/connection/connection.h"
#include "platform/data/connection/servererror.h"
#include "platform/data/datasets/field.h"
#include "platform/data/datasets/query.h"
#include "platform/grid/dbgrid/dbgrid.h"
#include "platform/grid/treelist/gridcolumn.h"
#include "qel_common/data/tqeladoquery.h"
#include "qel_common/ui/messageboxes.h"
#include "shell/datamodule/tdm.h"
#include "shell/admin/tfmdict.h"
#include "shell/admin/tfmdictset.h"
#include "qel_common/datasetactions/tadoinsertdataset.h"
#include "qel_common/datasetactions/tpostdataset.h"
#include "shell/main/tmainactions.h"
#include "shell/main/tmainform.h"

#include "boxanswers.h"
#include "demologin.h"
#include "demomainwindow.h"
#include "gridcell.h"
#include "qstringprint.h"
#include "qvtest.h"

#include <QCoreApplication>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QTest>
#include <QTreeView>
#include <gtest/gtest.h>

namespace {

// Every test has a main window of its own, logged in to the demo, and "Редактирование справочников" opened
// from its menu; the boxes of the whole test (the login's among them) are answered and recorded.
class DemoDictionaries : public qvtest::DemoMainWindowTest {
protected:
    DemoDictionaries() : DemoMainWindowTest(QSize(1100, 700)) {}
    void SetUp() override
    {
        RegisterDictionaryForms();
        ASSERT_NO_FATAL_FAILURE(DemoMainWindowTest::SetUp());
        editor = qobject_cast<TfmDict *>(
            OpenFromDemoMenu(*form, QStringLiteral("Редактирование справочников"), TfmDict::staticMetaObject));
        ASSERT_NE(editor, nullptr);
    }

    // The dictionary chosen in the editor's list of dictionaries and its table built.
    void buildDictionary(const QString &name)
    {
        ASSERT_TRUE(editor->qDicts->locate(QStringLiteral("DictName"), name));
        editor->BuildDictionary();
        ASSERT_TRUE(editor->Table->active());
    }

    TfmDict *editor = nullptr;
};

TEST_F(DemoDictionaries, TheMenuEntriesOpenTheEditorAndTheSetup)
{
    EXPECT_EQ(editor->windowTitle(), QStringLiteral("Редактирование справочников"));
    ASSERT_NO_FATAL_FAILURE(buildDictionary(QStringLiteral("Города")));
    EXPECT_EQ(editor->lbCaption->text(), QStringLiteral("Города"));
    qv::data::Field *region = editor->Table->findField(u"lookup_RegionName");
    ASSERT_NE(region, nullptr);
    ASSERT_TRUE(editor->Table->locate(QStringLiteral("CityName"), QStringLiteral("Казань")));
    EXPECT_EQ(region->displayText(), QStringLiteral("Приволжский"));

    // An edit goes through the dictionary's procedure.
    editor->Table->edit();
    editor->Table->fieldByName(u"Population")->setValue(1308661);
    editor->Table->post();
    qv::data::Connection check;
    check.setConnectionString(qvtest::database().connectionString());
    check.open();
    qv::data::Query population;
    population.setConnection(&check);
    population.setSqlText(QStringLiteral("select Population from demo_Cities where CityName = 'Казань'"));
    population.open();
    EXPECT_EQ(population.field(0)->asInteger(), 1308661);
    editor->setWindowState(Qt::WindowMaximized);
    QCoreApplication::processEvents();
    qvtest::saveScreenshot(form, QStringLiteral("demo_dictionary_editor"));
    // Another dictionary replaces it, with the main window's actions watching the grids.
    editor->ItemGrid->setFocus();
    QCoreApplication::processEvents();
    ASSERT_TRUE(editor->qDicts->locate(QStringLiteral("DictName"), QStringLiteral("Типы связей")));
    editor->BuildDictionary();
    QCoreApplication::processEvents();
    EXPECT_EQ(editor->lbCaption->text(), QStringLiteral("Типы связей"));

    TfmDictSet *setup = qobject_cast<TfmDictSet *>(
        OpenFromDemoMenu(*form, QStringLiteral("Справочники"), TfmDictSet::staticMetaObject));
    ASSERT_NE(setup, nullptr);
    // The window takes the caption of its menu entry.
    EXPECT_EQ(setup->windowTitle(), QStringLiteral("Справочники"));
    EXPECT_EQ(setup->spDict->recordCount(), 3);
    ASSERT_TRUE(setup->spDict->locate(QStringLiteral("DictName"), QStringLiteral("Города")));
    EXPECT_EQ(setup->spFields->recordCount(), 5);
    setup->setWindowState(Qt::WindowMaximized);
    QCoreApplication::processEvents();
    qvtest::saveScreenshot(form, QStringLiteral("demo_dictionary_setup"));
    EXPECT_TRUE(boxes.texts.isEmpty()) << boxes.texts.join(u'\n').toStdString();
}

// A new city started with "Добавить запись" has its required "Столица" off, not undetermined: a name is
// all the row needs to be saved.
TEST_F(DemoDictionaries, ANewRowsRequiredYesNoColumnStartsOff)
{
    ASSERT_NO_FATAL_FAILURE(buildDictionary(QStringLiteral("Города")));
    editor->setWindowState(Qt::WindowMaximized);
    editor->ItemGrid->setFocus();
    QCoreApplication::processEvents();

    form->Actions->ADOInsertDataset1->Update();
    ASSERT_TRUE(form->Actions->ADOInsertDataset1->isEnabled());
    form->Actions->ADOInsertDataset1->trigger();
    ASSERT_EQ(editor->Table->state(), qv::data::DataSetState::Insert);
    qv::data::Field *capital = editor->Table->fieldByName(u"IsCapital");
    EXPECT_FALSE(capital->isNull()) << "the required yes/no column starts undetermined";
    EXPECT_FALSE(capital->asBoolean());
    editor->Table->fieldByName(u"CityName")->setValue(QStringLiteral("Владимир"));
    QCoreApplication::processEvents();
    qvtest::saveScreenshot(form, QStringLiteral("demo_dictionary_new_row"));
    form->Actions->PostDataSet1->Update();
    form->Actions->PostDataSet1->trigger();
    EXPECT_TRUE(boxes.texts.isEmpty()) << boxes.texts.join(u'\n').toStdString();
    EXPECT_EQ(editor->Table->state(), qv::data::DataSetState::Browse);
    EXPECT_EQ(DemoValue(*form->MainConn,
                        QStringLiteral("select IsCapital::text from vw_DEMO_Cities where CityName = 'Владимир'"))
                  .toString(),
              QStringLiteral("false"));
}

// "Томск" changed to "ТомскX" in the grid of "Города" and Return: the row is in edit, not yet saved. F5 asks
// "Сохранить изменения?" before the dictionary is read again: "Отмена" keeps the row in edit with the new
// name and reads nothing; "Да" saves it through the dictionary's procedure and the grid shows it read back.
TEST_F(DemoDictionaries, F5AsksBeforeAnEditedRowIsReadAgain)
{
    boxes.answer({mrCancel, mrYes});
    editor->setWindowState(Qt::WindowMaximized);
    form->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(form, qvtest::HangLimitMs));
    // "Города" opened with a double click in the list of dictionaries.
    ASSERT_TRUE(editor->qDicts->locate(QStringLiteral("DictName"), QStringLiteral("Города")));
    QCoreApplication::processEvents();
    QTreeView *dicts = editor->DictList->view();
    QTest::mouseDClick(dicts->viewport(), Qt::LeftButton, {}, dicts->visualRect(editor->DictList->focusedNode()).center());
    QCoreApplication::processEvents();
    ASSERT_EQ(editor->lbCaption->text(), QStringLiteral("Города"));
    ASSERT_TRUE(editor->Table->active());
    auto storedTomsk = [this] {
        return DemoValue(*form->MainConn,
                         QStringLiteral("select count(*) from vw_DEMO_Cities where CityName = 'ТомскX'"))
            .toInt();
    };

    ASSERT_TRUE(editor->Table->locate(QStringLiteral("CityName"), QStringLiteral("Томск")));
    QCoreApplication::processEvents();
    const int row = editor->ItemGrid->focusedNode().row();
    ASSERT_NO_FATAL_FAILURE(qvtest::editGridCell(editor->ItemGrid, row, QStringLiteral("CityName"), QStringLiteral("ТомскX")));
    ASSERT_EQ(editor->Table->state(), qv::data::DataSetState::Edit) << "Return leaves the row in edit";
    QTreeView *view = editor->ItemGrid->view();
    view->setFocus();
    QTest::keyClick(view, Qt::Key_F5);
    QCoreApplication::processEvents();
    EXPECT_EQ(boxes.texts, QStringList{QStringLiteral("Сохранить изменения?")});
    EXPECT_EQ(editor->Table->state(), qv::data::DataSetState::Edit) << "\"Отмена\" keeps the row in edit";
    EXPECT_EQ(editor->Table->fieldByName(u"CityName")->asString(), QStringLiteral("ТомскX"));
    EXPECT_EQ(storedTomsk(), 0);

    QTest::keyClick(view, Qt::Key_F5);
    QCoreApplication::processEvents();
    EXPECT_EQ(boxes.texts.size(), 2);
    EXPECT_EQ(editor->Table->state(), qv::data::DataSetState::Browse);
    EXPECT_EQ(storedTomsk(), 1) << "the edit was not saved";
    EXPECT_TRUE(editor->Table->locate(QStringLiteral("CityName"), QStringLiteral("ТомскX"))) << "the grid lost the edit";
    qvtest::saveScreenshot(form, QStringLiteral("demo_dictionary_after_f5"));
}

// The cities' procedure refuses what is no city in the program's words (SQLSTATE 22023), never with the
// server's own texts that name its tables and constraints, and writes nothing.
TEST_F(DemoDictionaries, TheCitiesProcedureRefusesWhatIsNoCityInTheProgramsWords)
{
    const struct {
        const char *what;
        QString call;
        QString message;
    } cases[] = {
        {"a name longer than its column", "select * from sp_DEMO_Cities(null, repeat('Я', 101), 1, 1, false, 0)",
         "Название города длиннее 100 символов"},
        {"no name", "select * from sp_DEMO_Cities(1, null, 1, 1, false, 1)", "Не задано название города"},
        {"a region that does not exist", "select * from sp_DEMO_Cities(7, 'x', 2147483647, 7, false, 1)",
         "Регион с кодом 2147483647 не найден"},
    };
    const QString cities = "select string_agg(concat_ws(',', IdCity, CityName, IdRegion, Population), ';' order by IdCity) "
                           "from vw_DEMO_Cities";
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        const QString before = DemoValue(*form->MainConn, cities).toString();
        try {
            DemoValue(*form->MainConn, c.call);
            ADD_FAILURE() << "not refused";
        } catch (const qv::data::ServerError &e) {
            EXPECT_EQ(e.sqlState(), QStringLiteral("22023")) << e.message().toStdString();
            EXPECT_TRUE(e.message().startsWith(c.message)) << e.message().toStdString();
        }
        EXPECT_EQ(DemoValue(*form->MainConn, cities).toString(), before);
    }
}

} // namespace
