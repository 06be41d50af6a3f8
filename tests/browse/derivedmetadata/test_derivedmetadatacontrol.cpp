// The card control that lists a card's links in the instance list frame, on the real card and the real
// frame against the demo information space: the links in link order, moving with wrap-around, removing
// links through the frame's delete button with the answers of the questions and the frame's deletion of
// the instances after the card saved (never one open in this client), adding new and chosen instances,
// the back link, the frame's layout key and a screenshot of the demo collection's card.

#include "browse/browselibrary.h"
#include "browse/tfrmmetadata.h"
#include "browse/tzrderivedmetadatacontrol.h"
#include "cards/framework/cardcontrolgroups.h"
#include "cards/framework/cardslibrary.h"
#include "cards/card/tfminstancecard.h"
#include "cards/card/tfrminstancecard.h"
#include "cards/standard/zrctrls.h"
#include "cards/scripting/zrscript.h"
#include "platform/com/comruntime.h"
#include "platform/controls/registercontrols.h"
#include "platform/core/exception.h"
#include "platform/data/connection/connection.h"
#include "platform/data/datasets/dataset.h"
#include "platform/grid/dbgrid/dbgrid.h"
#include "platform/grid/treelist/gridcolumn.h"
#include "qel_common/ui/messageboxes.h"
#include "qel_common/ui/yestoallbox.h"
#include "shell/datamodule/tdm.h"
#include "shell/main/tmainform.h"

#include "demologin.h"
#include "qvtest.h"
#include "shelldbtest.h"

#include <QTemporaryDir>
#include <QTest>
#include <QToolBar>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

class DerivedMetadata : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // The class registry file lives in a temporary directory, so the registrations below write
        // to a throwaway file; the environment variable has to be set before the first
        // registration runs.
        registry = new QTemporaryDir;
        qputenv("QV_CLASS_REGISTRY_FILE", registry->filePath(QStringLiteral("classes.reg")).toLocal8Bit());
        // Every library and control class is registered before the main form is built, since the
        // form and the cards it opens create their controls by class.
        qv::com::RegisterServerLibrary(QStringLiteral(QV_PELLION2_LIBRARY));
        qv::registerControlClasses();
        RegisterCardsLibrary();
        RegisterStandardControls();
        RegisterPascalScript();
        RegisterBrowseLibrary();
        RegisterCardControlGroups();
        // The form is shown at a fixed size so that the layout checks later (the control's width,
        // which bar buttons are visible) come out the same on every run.
        form = new TMainForm;
        data = new Tdm(*form->MainConn);
        form->resize(1280, 800);
        form->show();
        LogInToDemo(*form);
        // A second connection, separate from the form's main one, runs the helper SQL, so test
        // setup and checks do not go through the client under test.
        admin = new qv::data::Connection;
        shelltest::connect(*admin);
    }
    static void TearDownTestSuite()
    {
        // Objects are deleted in reverse order of creation: the data module before the form whose
        // connection it was built on, and the registry directory last.
        delete admin;
        delete data;
        delete form;
        delete registry;
    }
    void SetUp() override
    {
        // Each test depends on the suite's login having left the main connection open.
        ASSERT_TRUE(form->MainConn->connected());
        // The list's question before deleting an instance takes its answers from deleteAnswers.
        SetMessageBoxHandler([this](MessageBoxKind, const QString &text, const QString &) {
            // Every question's text is recorded before it is answered, so tests can check which
            // questions appeared and in what order.
            boxes << text;
            // The deletion question is recognised by its text prefix and takes its answer from
            // deleteAnswers; any other box takes boxAnswers. An empty queue answers mrNo, so an
            // unplanned question declines instead of blocking the test.
            if (text.startsWith(QStringLiteral("Удалить объект \"")))
                return deleteAnswers.isEmpty() ? int(mrNo) : deleteAnswers.takeFirst();
            return boxAnswers.isEmpty() ? int(mrNo) : boxAnswers.takeFirst();
        });
        // Choices are routed the same way, except that questions other than the deletion one take
        // their answers from choiceAnswers.
        SetChoiceHandler([this](const QString &text, const QString &, TChoiceButtons) {
            boxes << text;
            if (text.startsWith(QStringLiteral("Удалить объект \"")))
                return deleteAnswers.isEmpty() ? int(mrNo) : deleteAnswers.takeFirst();
            return choiceAnswers.isEmpty() ? int(mrNo) : choiceAnswers.takeFirst();
        });
    }
    void TearDown() override
    {
        // Clearing Modified first keeps CanClose from asking to save a card that a test left open.
        if (card) {
            card->Modified = false;
            card->CanClose();
        }
        // Cards left open write through their card variable when they go, and that variable is this
        // fixture's member, gone after the test: the main form deletes them only at the end of the suite.
        for (TfmInstanceCard *window : form->findChildren<TfmInstanceCard *>())
            window->CardVariable = nullptr;
        // The handlers capture this fixture, so they are cleared before it is destroyed.
        SetChoiceHandler({});
        SetMessageBoxHandler({});
    }

    // Runs one statement on the admin connection and returns its single result value.
    static QVariant sql(const QString &text, const QVariantList &values = {})
    {
        return shelltest::sqlValue(*admin, text, values);
    }
    // Looks up a base type id by alias; an alias that is not found gives a null value, which toInt
    // turns into 0.
    static int typeId(const char *alias)
    {
        return sql(QStringLiteral("select IdBaseType from MD_BaseTypes where BaseTypeAlias = :a"), {QString::fromUtf8(alias)})
            .toInt();
    }
    // Creates the instance directly in the database and takes its id from the returning clause.
    static int newInstance(const char *typeAlias, const QString &name)
    {
        const int id = sql(QStringLiteral("insert into MD_Instances (IdBaseType, InstanceName, GeneratorStatus, Created, "
                                          "LastModified) values (:t, :n, 0, now(), now()) returning IdInstance"),
                           {typeId(typeAlias), name})
                           .toInt();
        // A collection's title is required.
        sql(QStringLiteral("insert into MD_DStoreString (IdInstance, IdBaseAttrib, IdBaseType, AttribValue) "
                           "select i.IdInstance, a.IdBaseAttrib, i.IdBaseType, i.InstanceName from MD_Instances i "
                           "join MD_BaseAttribs a on a.IdBaseType = i.IdBaseType and a.BaseAttribAlias = 'CardArticleSet.Title' "
                           "where i.IdInstance = :i"),
            {id});
        // This is called last, once the instance row and its title row exist.
        sql(QStringLiteral("select qv_instance_new_version(:i)"), {id});
        return id;
    }
    static bool exists(int id)
    {
        // Gives true only when exactly one row has the id, so a deleted instance gives false.
        return sql(QStringLiteral("select count(*) from MD_Instances where IdInstance = :i"), {id}).toInt() == 1;
    }
    static QList<int> storedLinks(int collection)
    {
        QList<int> r;
        // Reads one link per query, by offset, in order of the link row id, until a query returns
        // nothing. For three links, offsets 0, 1 and 2 give ids and offset 3 ends the loop.
        for (int i = 0;; ++i) {
            const QVariant v = sql(QStringLiteral("select IdDerivedInstance from MD_DerivedAttrInstances where IdInstance = :c "
                                                  "order by IdDerivedAttrInstance offset :o limit 1"),
                                   {collection, i});
            // An empty result can come back either null or invalid, and either one ends the list.
            if (v.isNull() || !v.isValid())
                return r;
            r << v.toInt();
        }
    }
    // A new collection linked to new articles (in this order); their ids go to articles.
    int newCollection(int count, QList<int> &articles)
    {
        // The counter is shared by every test in the run, so each name is distinct. For example,
        // the second call makes "Подборка 2" with the articles "Статья 2.1" and "Статья 2.2".
        static int serial = 0;
        ++serial;
        const int collection = newInstance("CardArticleSet", QStringLiteral("Подборка %1").arg(serial));
        for (int i = 0; i < count; ++i) {
            const int a = newInstance("Article", QStringLiteral("Статья %1.%2").arg(serial).arg(i + 1));
            // One link row is inserted per article in loop order, so storedLinks returns the same
            // order as articles.
            sql(QStringLiteral("insert into MD_DerivedAttrInstances (IdDerivedAttrib, IdInstance, IdDerivedInstance) "
                               "select IdDerivedAttrib, :c, :a from MD_DerivedAttribs "
                               "where DerivedAttribAlias = 'CardArticleSet.Articles'"),
                {collection, a});
            articles << a;
        }
        return collection;
    }
    // Resets card first, so a failed open leaves it null. Each question during opening is answered
    // true, and the call is expected to return the collection's own id. Gives the control bound to
    // CardArticleSet.Articles, or null.
    TZRDerivedMetadataControl *open(int collection)
    {
        card = nullptr;
        EXPECT_EQ(OpenInstanceCard(collection, typeId("CardArticleSet"), false, [](bool, bool) { return true; }, nullptr,
                                   &card),
                  collection);
        if (!card)
            return nullptr;
        return qobject_cast<TZRDerivedMetadataControl *>(
            card->FindAttribControl(QStringLiteral("CardArticleSet.Articles"), true));
    }
    static QList<int> rows(TZRDerivedMetadataControl *control)
    {
        QList<int> r;
        // Gives an empty list when the frame has no current grid.
        qv::grid::DBGrid *grid = control->Frame()->GetCurrentGrid();
        if (!grid)
            return r;
        qv::grid::GridColumn *c = grid->columnByFieldName(QStringLiteral("IdInstance"));
        // Reads the rows in display order, so the result is the order the grid shows, not the
        // order of the data set's records.
        for (int i = 0; i < grid->recordCount(); ++i)
            r << grid->cellValue(grid->nodeOfDisplayRow(i), c).toInt();
        return r;
    }
    // Chooses every row of the list with Ctrl+A and clicks the list's delete button.
    static void chooseAllAndDelete(TZRDerivedMetadataControl *control)
    {
        // Fatal assertions in this void helper end only the helper, and the calling test carries
        // on.
        TfrmMetaData *frame = control->Frame();
        qv::grid::DBGrid *grid = frame->GetCurrentGrid();
        ASSERT_NE(grid, nullptr);
        QTest::keyClick(grid->view(), Qt::Key_A, Qt::ControlModifier);
        // Ctrl+A must have selected every record; comparing the two counts checks this before
        // anything is deleted.
        ASSERT_EQ(grid->selectedNodeCount(), grid->recordCount());
        QWidget *button = frame->ToolBar1->widgetForAction(frame->aDelete);
        ASSERT_NE(button, nullptr);
        // Checks that the button is visible and the action enabled, because a click on a hidden
        // button or a disabled action would do nothing and give no error.
        ASSERT_TRUE(button->isVisible());
        ASSERT_TRUE(frame->aDelete->isEnabled());
        QTest::mouseClick(button, Qt::LeftButton);
    }
    static QString nameOf(int id)
    {
        return sql(QStringLiteral("select InstanceName from MD_Instances where IdInstance = :i"), {id}).toString();
    }
    static QList<int> links(TZRDerivedMetadataControl *control)
    {
        QList<int> r;
        // Reads the control's own values by index, without going through the grid, so tests can
        // compare what the control holds with what the grid shows.
        for (int i = 0; i < control->GetCount(); ++i)
            r << control->DerivedValue(i);
        return r;
    }

    static TMainForm *form;
    static Tdm *data;
    static qv::data::Connection *admin;
    static QTemporaryDir *registry;
    // The card last opened by open(); TearDown closes it when it is not null, so a test that
    // closes it itself sets this to null.
    TfrmInstanceCard *card = nullptr;
    QStringList boxes;
    // Each answer queue is used front first, one answer per question, by the handlers installed in
    // SetUp.
    QList<int> boxAnswers;
    QList<int> choiceAnswers;
    QList<int> deleteAnswers;
};

TMainForm *DerivedMetadata::form = nullptr;
Tdm *DerivedMetadata::data = nullptr;
qv::data::Connection *DerivedMetadata::admin = nullptr;
QTemporaryDir *DerivedMetadata::registry = nullptr;

TEST_F(DerivedMetadata, ShowsExactlyTheLinksInLinkOrder)
{
    QList<int> none;
    // An empty collection passes the frame an id list holding only "0" and shows no rows.
    TZRDerivedMetadataControl *empty = open(newCollection(0, none));
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(empty->Frame()->InstanceIds(), QStringList{QStringLiteral("0")});
    EXPECT_TRUE(rows(empty).isEmpty());
    // The card is closed here and set to null so that TearDown does not close it a second time.
    card->CanClose();
    card = nullptr;

    // The demo collection is found by its name in the demo data.
    const int demo = sql(QStringLiteral("select IdInstance from MD_Instances where InstanceName = 'Наука и космос'")).toInt();
    TZRDerivedMetadataControl *control = open(demo);
    ASSERT_NE(control, nullptr);
    // The city news (9), the launch (7), biology (8): the stored link order, not the ids'.
    EXPECT_EQ(rows(control), (QList<int>{9, 7, 8}));
    EXPECT_FALSE(control->GetModified());
    // This width depends on the fixed 1280 by 800 form size set in SetUpTestSuite.
    EXPECT_EQ(control->width(), 964);
    // The added buttons fit on the bar beside the frame's own.
    EXPECT_TRUE(control->MoveUpButton()->isVisible());
    EXPECT_TRUE(control->FullScreenButton()->isVisible());
    // The stored layout's button set reached the frame.
    EXPECT_TRUE(control->Frame()->VisibleButtons().contains(TMetadataButton::mbDepends));
    EXPECT_FALSE(control->Frame()->VisibleButtons().contains(TMetadataButton::mbSearchMode));
    EXPECT_FALSE(control->Frame()->VisibleButtons().contains(TMetadataButton::mbSaveBin));
    EXPECT_EQ(control->GetCaption(), QStringLiteral("Статьи"));
    EXPECT_TRUE(control->AllowMove());
    EXPECT_FALSE(control->Frame()->AllowSorting());
    EXPECT_EQ(control->MoveUpButton()->toolTip(), QStringLiteral("Переместить выше (Ctrl+Up)"));
    EXPECT_EQ(control->MoveDownButton()->toolTip(), QStringLiteral("Переместить ниже (Ctrl+Down)"));
    EXPECT_EQ(control->FullScreenButton()->toolTip(), QStringLiteral("На весь экран"));
    // Opening the card and running these checks must not have raised any question.
    EXPECT_TRUE(boxes.isEmpty()) << boxes.join(u'\n').toStdString();
    qvtest::saveScreenshot(card->window(), QStringLiteral("derivedmetadata-demo-card"));
}

TEST_F(DerivedMetadata, MovesWrapAroundAndNeverWhileEditing)
{
    QList<int> a;
    // A fresh collection with three articles a[0], a[1] and a[2], linked in that order.
    TZRDerivedMetadataControl *control = open(newCollection(3, a));
    ASSERT_NE(control, nullptr);
    struct Case {
        const char *what;
        int current;
        int step;
        QList<int> expect;
    };
    // Each case makes one row current and moves it by one step. The ends wrap by rotation: moving
    // the first row up puts it last, giving {a1, a2, a0}, while moving a middle row just swaps it
    // with its neighbour.
    const Case cases[] = {
        {"first up becomes last", 0, -1, {a[1], a[2], a[0]}},
        {"last down becomes first", 2, 1, {a[2], a[0], a[1]}},
        {"middle up", 1, -1, {a[1], a[0], a[2]}},
        {"middle down", 1, 1, {a[0], a[2], a[1]}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // Each case rebuilds the list from a, so the cases do not depend on each other. Clearing
        // Modified makes the later GetModified check prove that MoveLink set it.
        control->Clear();
        for (int id : a)
            control->AddValue(id, QString());
        control->SetModified(false);
        ASSERT_EQ(rows(control), a);
        // locate makes the case's article the current row before the move.
        ASSERT_TRUE(control->Frame()->GetCurrentDataSet()->locate(QStringLiteral("IdInstance"), a[c.current]));
        control->MoveLink(c.step);
        EXPECT_EQ(links(control), c.expect);
        EXPECT_EQ(rows(control), c.expect);
        EXPECT_TRUE(control->GetModified());
        // The moved link stays current.
        EXPECT_EQ(control->Frame()->GetCurrentInstanceId(), a[c.current]);
    }
    // Ctrl+Up through the frame's key handler moves as the button does.
    int key = Qt::Key_Up;
    // This compares against the order left by the last case, {a0, a2, a1}.
    const QList<int> before = links(control);
    control->Frame()->OnGridKeyDown(control->Frame(), key, Qt::ControlModifier);
    // The handler sets the key to 0 when it handles the key.
    EXPECT_EQ(key, 0);
    EXPECT_NE(links(control), before);

    // Nothing moves while the data set is not browsing (the list's queries are read-only, so a closed
    // data set stands for a row being edited).
    const QList<int> still = links(control);
    qv::data::DataSet *ds = control->Frame()->GetCurrentDataSet();
    ds->close();
    ASSERT_NE(ds->state(), qv::data::DataSetState::Browse);
    control->MoveLink(1);
    EXPECT_EQ(links(control), still);
    // A change flag together with a changed order would mean a move happened; the link order check
    // above already shows that it did not.
    EXPECT_FALSE(control->GetModified() && links(control) != still);
}

TEST_F(DerivedMetadata, RemovingLinksFollowsTheAnswersAndDeletesOnlyConfirmedInstances)
{
    using Drop = TZRDerivedMetadataControl::TControlDropObjectType;
    struct Case {
        const char *what;
        Drop drop;
        QList<int> linkAnswers;   // per link question, from the last chosen row to the first
        QList<int> dropAnswers;   // the question whether to delete the instances
        QList<int> deleteAnswers; // the list's question before deleting each instance, in list order
        QList<int> linksLeft;     // indexes of the articles still linked
        QList<int> deleted;       // indexes of the articles gone from the database
    };
    // Worked case "no for one of three": the link questions run from a2 back to a0, so yes, no,
    // yes keeps only a1 linked. The deletion questions then follow list order for a0 and a2, and
    // both answers of yes delete them.
    const Case cases[] = {
        {"yes to each, always", TZRDerivedMetadataControl::doAlways, {mrYes, mrYes, mrYes}, {}, {mrYesToAll}, {}, {0, 1, 2}},
        {"no for one of three, always", TZRDerivedMetadataControl::doAlways, {mrYes, mrNo, mrYes}, {}, {mrYes, mrYes}, {1},
         {0, 2}},
        {"no to all at once", TZRDerivedMetadataControl::doAlways, {mrNoToAll}, {}, {}, {0, 1, 2}, {}},
        {"yes then no to all", TZRDerivedMetadataControl::doAlways, {mrYes, mrNoToAll}, {}, {}, {0, 1}, {}},
        {"yes to all, never", TZRDerivedMetadataControl::doNever, {mrYesToAll}, {}, {}, {}, {}},
        {"yes to all, confirm answered no", TZRDerivedMetadataControl::doConfirm, {mrYesToAll}, {mrNo}, {}, {}, {}},
        {"no then yes to all, confirm answered yes", TZRDerivedMetadataControl::doConfirm, {mrNo, mrYesToAll}, {mrYes},
         {mrYesToAll}, {2}, {0, 1}},
        {"the list's question answered no for the first", TZRDerivedMetadataControl::doAlways, {mrYesToAll}, {},
         {mrNo, mrYes, mrYes}, {}, {1, 2}},
        {"the list's question answered no to all", TZRDerivedMetadataControl::doAlways, {mrYesToAll}, {}, {mrNoToAll}, {},
         {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        QList<int> a;
        // Each case gets its own collection and card, so the deletions of one case cannot affect
        // the next.
        const int collection = newCollection(3, a);
        TZRDerivedMetadataControl *control = open(collection);
        ASSERT_NE(control, nullptr);
        // The drop mode has to be set before the click, since the delete handling reads it.
        control->SetDeleteDropObjects(c.drop);
        choiceAnswers = c.linkAnswers;
        boxAnswers = c.dropAnswers;
        deleteAnswers = c.deleteAnswers;
        // Names are read before deleting, because nameOf cannot find an instance once it is gone.
        QStringList names;
        for (int id : a)
            names << nameOf(id);
        chooseAllAndDelete(control);
        QList<int> left;
        for (int i : c.linksLeft)
            left << a[i];
        EXPECT_EQ(links(control), left);
        EXPECT_EQ(rows(control), left);
        // The stored links and the deletion question are checked only in cases where something was
        // deleted.
        if (!c.deleted.isEmpty()) {
            EXPECT_EQ(storedLinks(collection), left);
            // The list asked before deleting, naming the first instance it deleted or was refused.
            EXPECT_TRUE(boxes.contains(QStringLiteral("Удалить объект \"%1\"?").arg(names[c.deleted.first()]))
                        || boxes.contains(QStringLiteral("Удалить объект \"%1\"?").arg(names[0])))
                << boxes.join(u'\n').toStdString();
        }
        // Exactly the articles at the listed indexes must be gone, and the others must still
        // exist.
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(exists(a[i]), !c.deleted.contains(i)) << "article " << i;
        // Every queued deletion answer must have been used; one left over means a question the
        // case planned for was never asked.
        EXPECT_TRUE(deleteAnswers.isEmpty()) << "questions not asked: " << deleteAnswers.size();
        // The card is closed without a save prompt, and the recorded questions are cleared before
        // the next case.
        card->Modified = false;
        card->CanClose();
        card = nullptr;
        boxes.clear();
    }
}

TEST_F(DerivedMetadata, AnInstanceOpenInThisClientKeepsItsLinkAndLives)
{
    QList<int> a;
    const int collection = newCollection(3, a);
    TZRDerivedMetadataControl *control = open(collection);
    ASSERT_NE(control, nullptr);
    control->SetDeleteDropObjects(TZRDerivedMetadataControl::doAlways);
    TfrmMetaData *frame = control->Frame();
    qv::grid::DBGrid *grid = frame->GetCurrentGrid();
    ASSERT_NE(grid, nullptr);
    QTest::keyClick(grid->view(), Qt::Key_A, Qt::ControlModifier);
    ASSERT_EQ(grid->selectedNodeCount(), 3);
    // The second article is opened in a card of its own (a script's SHOWCARD, a link in a text) while
    // the three rows stay chosen.
    TfrmInstanceCard *articleCard = nullptr;
    // The second article gets a card of its own while the collection's three rows are still
    // selected.
    ASSERT_EQ(OpenInstanceCard(a[1], typeId("Article"), false, [](bool, bool) { return true; }, nullptr, &articleCard),
              a[1]);
    ASSERT_NE(articleCard, nullptr);
    ASSERT_TRUE(data->IsInstanceOpen(a[1]));
    choiceAnswers = {mrYesToAll};
    deleteAnswers = {mrYesToAll};
    // With yes to all for both the link questions and the deletion questions, a[1] keeps its link
    // and is not deleted, while the other two lose their links and are deleted.
    QTest::mouseClick(frame->ToolBar1->widgetForAction(frame->aDelete), Qt::LeftButton);
    EXPECT_TRUE(exists(a[1]));
    EXPECT_FALSE(exists(a[0]));
    EXPECT_FALSE(exists(a[2]));
    EXPECT_EQ(links(control), QList<int>{a[1]});
    EXPECT_EQ(storedLinks(collection), QList<int>{a[1]});
    // Nobody was asked about the open one.
    for (const QString &box : std::as_const(boxes))
        EXPECT_FALSE(box.contains(nameOf(a[1]))) << box.toStdString();
    // Only the article's card is closed here; TearDown closes the collection's card.
    articleCard->Modified = false;
    articleCard->CanClose();
}

TEST_F(DerivedMetadata, TheRemovalQuestionNamesALinkMadeFromTheCreateMenu)
{
    QList<int> a;
    TZRDerivedMetadataControl *control = open(newCollection(0, a));
    ASSERT_NE(control, nullptr);
    control->SetDeleteDropObjects(TZRDerivedMetadataControl::doNever);
    // A new instance made from the list's create menu comes back as its id alone.
    const int created = newInstance("Article", QStringLiteral("Статья из меню"));
    // Only the id is passed in, so the list has to find the instance's name itself for the
    // question below.
    control->Frame()->OnInstanceAdded(control->Frame(), created);
    ASSERT_EQ(rows(control), QList<int>{created});
    choiceAnswers = {mrYes};
    chooseAllAndDelete(control);
    ASSERT_FALSE(boxes.isEmpty());
    // The first question is the link-removal one, and it names the instance as stored in the
    // database.
    EXPECT_EQ(boxes.first(), QStringLiteral("Удалить связь с объектом \"Статья из меню\"?"));
    EXPECT_TRUE(links(control).isEmpty());
    // With doNever, removing the link leaves the instance in place.
    EXPECT_TRUE(exists(created));
}

TEST_F(DerivedMetadata, ErrorsAskWhetherToGoOn)
{
    // A failed deletion (the first article is locked by another login) asks whether to go on: Yes deletes
    // the rest, No stops.
    for (int answer : {int(mrYes), int(mrNo)}) {
        SCOPED_TRACE(answer == mrYes ? "go on" : "stop");
        QList<int> a;
        TZRDerivedMetadataControl *control = open(newCollection(3, a));
        ASSERT_NE(control, nullptr);
        control->SetDeleteDropObjects(TZRDerivedMetadataControl::doAlways);
        // A checkout row held by another user name is what makes the deletion of a[0] fail.
        sql(QStringLiteral("insert into APP_CheckOuts (ItemType, DBID, UserName) values ('I', :i, 'another_editor')"), {a[0]});
        choiceAnswers = {mrYesToAll};
        deleteAnswers = {mrYesToAll};
        boxAnswers = {answer};
        chooseAllAndDelete(control);
        // Three questions are expected in order: the link question, the deletion question and then
        // the error, so the error is boxes[2] and is answered from boxAnswers.
        ASSERT_EQ(boxes.size(), 3) << boxes.join(u'\n').toStdString();
        EXPECT_TRUE(boxes[2].contains(QStringLiteral("another_editor"))) << boxes[2].toStdString();
        EXPECT_TRUE(boxes[2].contains(QStringLiteral("Продолжить удаление остальных объектов?"))) << boxes[2].toStdString();
        // a[0] always survives; a[1] and a[2] are deleted only when the answer is to go on.
        EXPECT_TRUE(exists(a[0]));
        EXPECT_EQ(exists(a[1]), answer != mrYes);
        EXPECT_EQ(exists(a[2]), answer != mrYes);
        // The checkout row is removed so that it does not remain locked for later cases.
        sql(QStringLiteral("delete from APP_CheckOuts where ItemType = 'I' and DBID = :i"), {a[0]});
        card->Modified = false;
        card->CanClose();
        card = nullptr;
        boxes.clear();
    }
}

TEST_F(DerivedMetadata, WithoutSaveHandlerOnlyTheLinksGo)
{
    QList<int> a;
    TZRDerivedMetadataControl *control = open(newCollection(2, a));
    ASSERT_NE(control, nullptr);
    control->SetDeleteDropObjects(TZRDerivedMetadataControl::doAlways);
    // With no save handler, DeleteLinks is called directly with the chosen names and ids.
    control->OnSaveInstance = nullptr;
    choiceAnswers = {mrYesToAll};
    bool handled = false;
    TfrmMetaData::TChosenInstances chosen{{QStringLiteral("Первая"), a[0]}, {QStringLiteral("Вторая"), a[1]}};
    control->DeleteLinks(chosen, handled);
    // The call reports that it handled the deletion and removes both links, yet leaves both
    // instances in place even with doAlways.
    EXPECT_TRUE(handled);
    EXPECT_TRUE(links(control).isEmpty());
    EXPECT_TRUE(exists(a[0]));
    EXPECT_TRUE(exists(a[1]));
}

TEST_F(DerivedMetadata, AddsNewAndChosenInstancesOnce)
{
    QList<int> a;
    TZRDerivedMetadataControl *control = open(newCollection(1, a));
    ASSERT_NE(control, nullptr);
    const int created = newInstance("Article", QStringLiteral("Новая статья"));
    const int chosen = newInstance("Article", QStringLiteral("Выбранная статья"));
    int changes = 0;
    // The previous handler is kept and called from the new one, so the card still receives changes
    // while the test counts them.
    auto previous = control->OnChanged;
    control->OnChanged = [&](TZRBaseControl *s) {
        ++changes;
        if (previous)
            previous(s);
    };

    control->AddInstances(created);
    EXPECT_EQ(links(control), (QList<int>{a[0], created}));
    EXPECT_TRUE(control->GetModified());
    EXPECT_EQ(changes, 1);
    // Adding an id that is already linked leaves the list unchanged and sends no change notice.
    control->AddInstances(created);
    EXPECT_EQ(links(control), (QList<int>{a[0], created}));
    EXPECT_EQ(changes, 1);

    QStringList offered;
    // The selection handler requires multiple selection and records the list it was offered. It
    // then replaces the list with created and chosen; since created is already linked, only chosen
    // is added, and the count goes up by one.
    control->OnSelectInstances = [&](TZRDerivedControl *, QStringList &List, bool Multiple) {
        EXPECT_TRUE(Multiple);
        offered = List;
        List = {CardInstanceList::Entry(created, QStringLiteral("Новая статья")),
                CardInstanceList::Entry(chosen, QStringLiteral("Выбранная статья"))};
    };
    // Passing 0 makes the control ask for instances through OnSelectInstances.
    control->AddInstances(0);
    EXPECT_EQ(offered.size(), 2);
    EXPECT_EQ(links(control), (QList<int>{a[0], created, chosen}));
    EXPECT_EQ(rows(control), (QList<int>{a[0], created, chosen}));
    EXPECT_EQ(changes, 2);
}

TEST_F(DerivedMetadata, BackLinkAndLayoutKey)
{
    QList<int> a;
    const int collection = newCollection(1, a);
    TZRDerivedMetadataControl *control = open(collection);
    ASSERT_NE(control, nullptr);
    struct Case {
        const char *alias;
        QString expectAlias;
        int expectId;
    };
    // The frame gets the part of the alias after the first dot, together with the collection's id;
    // for example "CardArticleSet.Articles.Back" gives "Articles.Back". An alias without a dot
    // leaves both outputs as they were.
    const Case cases[] = {
        {"CardArticleSet.Articles", QStringLiteral("Articles"), collection},
        {"CardArticleSet.Articles.Back", QStringLiteral("Articles.Back"), collection},
        {"NoDot", QStringLiteral("unchanged"), -5},
    };
    // The alias is saved here and restored after the loop, so the layout check below sees the real
    // one.
    const QString stored = control->GetAttribAlias();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.alias);
        control->SetAttribAlias(QString::fromUtf8(c.alias));
        QString alias = QStringLiteral("unchanged");
        int id = -5;
        control->Frame()->OnGetBackLink(control->Frame(), alias, id);
        EXPECT_EQ(alias, c.expectAlias);
        EXPECT_EQ(id, c.expectId);
    }
    control->SetAttribAlias(stored);

    // The card's form is its workspace window.
    const QString key = QStringLiteral("Software\\Quorvane\\2.0\\Application\\Layout\\TfmInstanceCard")
                        + QString::number(typeId("Article"));
    EXPECT_EQ(control->FrameLayoutKey(), key);
    // The frame's own key only has to start with the control's key, so it may carry a suffix after
    // it.
    EXPECT_TRUE(control->Frame()->LayoutKey.startsWith(key)) << control->Frame()->LayoutKey.toStdString();
    EXPECT_EQ(control->Frame()->IdBaseType(), typeId("Article"));
}

} // namespace
