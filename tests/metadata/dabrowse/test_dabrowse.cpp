// The browse setup of related attributes on the demo article card: a row with only the attribute chosen
// stores the attribute's target type, a root chosen first is kept, stored rows refuse edits, a read-only
// dialog has no new-item row and refuses changes, the close question, and a screenshot.

#include "metadata/basetypes/tfmdabrowse.h"
#include "platform/core/exception.h"
#include "platform/data/connection/connection.h"
#include "platform/data/datasets/field.h"
#include "platform/grid/dbgrid/dbgrid.h"
#include "qel_common/data/tqeladoquery.h"
#include "qel_common/ui/messageboxes.h"
#include "shell/datamodule/tdm.h"

#include "demologin.h"
#include "qvtest.h"
#include "shelldbtest.h"
#include "qstringprint.h"

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <memory>

namespace {

// The demo article card and its related attributes.
constexpr int DABrowseCard = 3;
constexpr int DABrowseAuthors = 3; // links to authors (type 2)
constexpr int DABrowseRubric = 2;  // links to rubrics (type 1)

// Fixture sharing one demo database for the whole suite: the connection, the demo script and the
// data module are made once, while each test starts with an empty APP_BTforDABrowse table.
class DABrowse : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        registryDir = std::make_unique<QTemporaryDir>();
        // QV_REGISTRY_FILE is pointed at a file in a temporary directory before the connection or
        // data module is created; the directory lives until the suite tears down.
        qputenv("QV_REGISTRY_FILE", registryDir->filePath(QStringLiteral("registry.ini")).toLocal8Bit());
        admin = std::make_unique<qv::data::Connection>();
        shelltest::connect(*admin);
        admin->execute(DemoScript());
        // The data module is built on the admin connection only after the demo script has run.
        data = std::make_unique<Tdm>(*admin);
    }
    static void TearDownTestSuite()
    {
        // Members are released in reverse order of creation, because the data module was built on
        // *admin.
        data.reset();
        admin.reset();
        registryDir.reset();
    }
    // Clearing the table before each test means storedRoot sees only rows the current test wrote.
    void SetUp() override { admin->execute(QStringLiteral("delete from APP_BTforDABrowse")); }

    // Returns IdBaseTypeRoot of the stored row for the demo card and the given attribute, or an
    // invalid QVariant when no such row exists; the deletion test relies on that.
    static QVariant storedRoot(int idDerived)
    {
        return shelltest::sqlValue(
            *admin,
            QStringLiteral("select IdBaseTypeRoot from vw_APP_BTforDABrowse where IdInstanceCard "
                           "= :c and IdDerivedAttrib = :d"),
            {DABrowseCard, idDerived});
    }

    // Static inline members are shared by every test in the suite and live between SetUpTestSuite
    // and TearDownTestSuite.
    static inline std::unique_ptr<QTemporaryDir> registryDir;
    static inline std::unique_ptr<qv::data::Connection> admin;
    static inline std::unique_ptr<Tdm> data;
};

TEST_F(DABrowse, TheAttributeAloneGivesItsTargetTypeAndAChosenRootIsKept)
{
    TfmDABrowse form(DABrowseCard, false);
    form.OpenDataSets();
    // At least the rubric (2) and authors (3) attributes must be offered as choices.
    EXPECT_GE(form.spDer->recordCount(), 2);
    // Only the attribute: the root becomes its target type; the new row carries the card.
    form.spDABrowse->insert();
    EXPECT_EQ(form.spDABrowse->fieldByName(u"IdInstanceCard")->asInteger(), DABrowseCard);
    form.spDABrowse->fieldByName(u"IdDerivedAttrib")->setValue(DABrowseRubric);
    // The rubric attribute links to type 1, so setting only the attribute fills the root with 1.
    EXPECT_EQ(form.spDABrowse->fieldByName(u"IdBaseTypeRoot")->asInteger(), 1);
    EXPECT_EQ(form.spDABrowse->fieldByName(u"DerivedAttribName")->asString(), QStringLiteral("Рубрика"));
    form.spDABrowse->post();
    EXPECT_EQ(storedRoot(DABrowseRubric).toInt(), 1);
    // The root first (through the chooser), then the attribute: the chosen root stays.
    form.ChooseType = [] { return 3; };
    form.spDABrowse->insert();
    form.ChooseRootType();
    form.spDABrowse->fieldByName(u"IdDerivedAttrib")->setValue(DABrowseAuthors);
    EXPECT_EQ(form.spDABrowse->fieldByName(u"IdBaseTypeRoot")->asInteger(), 3);
    form.spDABrowse->post();
    EXPECT_EQ(storedRoot(DABrowseAuthors).toInt(), 3);
    // A cancelled chooser changes nothing.
    form.ChooseType = [] { return 0; };
    form.ChooseRootType();
    // Right after the post the dataset is in Browse, and a cancelled choice must not put it into
    // edit.
    EXPECT_EQ(form.spDABrowse->state(), qv::data::DataSetState::Browse);
}

TEST_F(DABrowse, StoredRowsRefuseEditsAndCanBeDeleted)
{
    TfmDABrowse form(DABrowseCard, false);
    form.OpenDataSets();
    form.spDABrowse->insert();
    form.spDABrowse->fieldByName(u"IdDerivedAttrib")->setValue(DABrowseRubric);
    form.spDABrowse->post();
    // A stored row may only be deleted; edit() must throw a qv::Exception carrying the message
    // checked below.
    try {
        form.spDABrowse->edit();
        FAIL() << "an edit of a stored row was accepted";
    } catch (const qv::Exception &e) {
        EXPECT_EQ(e.message(), QStringLiteral("Возможны только операции добавления и удаления записей"));
    }
    // Choosing a root for a stored row is the same edit.
    form.ChooseType = [] { return 2; };
    // Choosing a root also edits the row, so it throws and the stored root stays 1.
    EXPECT_THROW(form.ChooseRootType(), qv::Exception);
    EXPECT_EQ(storedRoot(DABrowseRubric).toInt(), 1);
    form.spDABrowse->deleteRecord();
    // After deleteRecord no row matches, so storedRoot gives an invalid value.
    EXPECT_FALSE(storedRoot(DABrowseRubric).isValid());
}

TEST_F(DABrowse, AReadOnlyDialogHasNoNewItemRowAndChangesNothing)
{
    // Pre-stored row: card 3, rubric attribute 2, root type 1.
    admin->execute(QStringLiteral("insert into APP_BTforDABrowse (IdInstanceCard, IdDerivedAttrib, IdBaseTypeRoot) "
                                  "values (3, 2, 1)"));
    // Passing true as the second constructor argument opens the dialog read-only.
    TfmDABrowse form(DABrowseCard, true);
    form.OpenDataSets();
    EXPECT_FALSE(form.dxDBGrid->showNewItemRow());
    EXPECT_EQ(form.spDABrowse->recordCount(), 1);
    EXPECT_EQ(form.spDABrowse->fieldByName(u"BaseTypeName")->asString(), data->GetBaseTypeName(1));
    EXPECT_ANY_THROW(form.spDABrowse->insert());
    EXPECT_ANY_THROW(form.spDABrowse->deleteRecord());
    int opened = 0;
    bool openedReadOnly = false;
    // The stub records the type id and read-only flag OpenRootType passes on, so no real card
    // window opens.
    form.OpenType = [&](int id, bool readOnly) {
        opened = id;
        openedReadOnly = readOnly;
    };
    form.OpenRootType();
    EXPECT_EQ(opened, 1);
    EXPECT_TRUE(openedReadOnly);
    EXPECT_EQ(storedRoot(DABrowseRubric).toInt(), 1);
}

TEST_F(DABrowse, ClosingAsksAboutAPendingRow)
{
    TfmDABrowse form(DABrowseCard, false);
    form.OpenDataSets();
    form.show();
    QStringList asked;
    // The handler reads answer by reference, so setting it to mrYes or mrNo later steers the next
    // CanClose.
    int answer = mrCancel;
    form.AskQuestion = [&](const QString &text) {
        asked << text;
        return answer;
    };
    // With no pending row, closing is allowed without asking.
    EXPECT_TRUE(form.CanClose());
    EXPECT_TRUE(asked.isEmpty());
    form.spDABrowse->insert();
    form.spDABrowse->fieldByName(u"IdDerivedAttrib")->setValue(DABrowseRubric);
    // A pending insert with mrCancel keeps the dialog open.
    EXPECT_FALSE(form.CanClose());
    EXPECT_EQ(asked, QStringList{QStringLiteral("Сохранить сделанные изменения?")});
    answer = mrYes;
    // With mrYes the row is posted before closing, so it is stored with root 1.
    EXPECT_TRUE(form.CanClose());
    EXPECT_EQ(storedRoot(DABrowseRubric).toInt(), 1);
    // A refused save (the attribute has a row already) keeps the dialog and the row.
    form.spDABrowse->insert();
    // A second row for the same card and attribute, which the save refuses because that attribute
    // already has a row.
    form.spDABrowse->fieldByName(u"IdDerivedAttrib")->setValue(DABrowseRubric);
    {
        // The recorder catches the error box raised by the refused save; it is scoped so that
        // later boxes are not recorded.
        shelltest::BoxRecorder boxes;
        EXPECT_FALSE(form.CanClose());
        ASSERT_EQ(boxes.boxes.size(), 1u);
        EXPECT_TRUE(boxes.boxes[0].text.contains(QStringLiteral("уже задан"))) << boxes.boxes[0].text.toStdString();
    }
    EXPECT_EQ(form.spDABrowse->state(), qv::data::DataSetState::Insert);
    answer = mrNo;
    // With mrNo the pending row is dropped, leaving the dataset in Browse.
    EXPECT_TRUE(form.CanClose());
    EXPECT_EQ(form.spDABrowse->state(), qv::data::DataSetState::Browse);
}

TEST_F(DABrowse, Screenshot)
{
    admin->execute(QStringLiteral("insert into APP_BTforDABrowse (IdInstanceCard, IdDerivedAttrib, IdBaseTypeRoot) "
                                  "values (3, 2, 1), (3, 3, 2)"));
    TfmDABrowse form(DABrowseCard, false);
    form.OpenDataSets();
    form.show();
    // Pending events are processed so the grid is laid out and painted before grab().
    QApplication::processEvents();
    // Screenshots go to QV_SCREENSHOTS when it is set, else to the system temp directory.
    const QString dir = qEnvironmentVariable("QV_SCREENSHOTS", QDir::tempPath());
    QDir().mkpath(dir);
    EXPECT_TRUE(form.grab().save(dir + QStringLiteral("/dabrowse-article.png")));
}

} // namespace
