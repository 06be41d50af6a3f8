// The forum moderation frames against the tests' forum server on 127.0.0.1: what each frame sends for
// its rows, accepting and declining, the votes rule, the forum's order and lazy levels, the vocabulary
// editor. With QV_SCREENSHOTS set, pictures of the frames go there.

#include "cards/framework/cardslibrary.h"
#include "cards/moderation/zrchangeusertree.h"
#include "cards/moderation/zrconferencetree.h"
#include "cards/moderation/zrforumtree.h"
#include "cards/moderation/zrmessagetree.h"
#include "cards/moderation/zrpagetree.h"
#include "cards/moderation/zrquesttree.h"
#include "cards/moderation/zrtopictree.h"
#include "cards/moderation/zrusertree.h"
#include "cards/moderation/zrvoctree.h"
#include "platform/component/formtextreader.h"
#include "platform/controls/panel.h"
#include "platform/controls/registercontrols.h"
#include "platform/data/connection/dataerror.h"
#include "platform/data/datasets/field.h"
#include "platform/grid/dbgrid/dbgrid.h"
#include "platform/grid/editors/dblookupcombobox.h"
#include "platform/grid/dbgrid/gridlevels.h"
#include "qel_common/ui/messageboxes.h"

#include "forumserverfixture.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

using qv::XmlRpcValue;

namespace {

// Wraps an integer as an XML-RPC value; this helper and the next two only keep the seeded rows
// short.
XmlRpcValue mfInt(qint64 v)
{
    return XmlRpcValue::fromInt(v);
}
XmlRpcValue mfText(const QString &v)
{
    return XmlRpcValue::fromString(v);
}
XmlRpcValue mfBool(bool v)
{
    return XmlRpcValue::fromBool(v);
}
// Builds a reference struct holding "id" and, only when a title is given, "title". A reference
// without a title, such as activity_scope in the users test, must get its name from the frame's
// vocabulary instead.
XmlRpcValue mfRef(qint64 id, const QString &title = QString())
{
    XmlRpcValue s = XmlRpcValue::makeStruct();
    s.addMember(QStringLiteral("id"), mfInt(id));
    if (!title.isEmpty())
        s.addMember(QStringLiteral("title"), mfText(title));
    return s;
}

// Produces the exact member text the tests look for in request bodies, with the type tag inside
// typedValue. For example, mfMember("region", "<int>2</int>") gives
// <member><name>region</name><value><int>2</int></value></member>. A contains() check passes only
// if the body holds this text byte for byte, with no whitespace between the tags.
QString mfMember(const QString &name, const QString &typedValue)
{
    return QStringLiteral("<member><name>%1</name><value>%2</value></member>").arg(name, typedValue);
}

// Saves a picture only when QV_SCREENSHOTS names a folder, creating the folder if needed and
// naming the file after name. Callers show the widget and process events first, so the picture
// shows the finished layout.
void mfShot(QWidget &w, const QString &name)
{
    const QString folder = qEnvironmentVariable("QV_SCREENSHOTS");
    if (folder.isEmpty())
        return;
    QDir().mkpath(folder);
    w.grab().save(folder + u'/' + name + QStringLiteral(".png"));
}

// Message boxes are answered at once and their texts kept.
struct MfBoxes {
    // Declared before previous, so the list exists before the handler that appends to it is
    // installed by the next member's initializer.
    QStringList shown;
    // Installing the handler in a default member initializer swaps it in as soon as an MfBoxes is
    // built and keeps the old handler in previous. Returning 0 answers each box at once, so a test
    // never blocks on a modal box.
    MessageBoxHandler previous = SetMessageBoxHandler([this](MessageBoxKind, const QString &text, const QString &) {
        shown << text;
        return 0;
    });
    // Restores the earlier handler on destruction. The lambda captures this, so no box may be
    // shown through it after the object is gone.
    ~MfBoxes() { SetMessageBoxHandler(previous); }
};

// Seeds two users: id 3 with a second name and id 4 without one. Tests use them to check both
// forms of the full name.
void mfSeedUsers(FrameForumServer &server)
{
    server.seedRows(QStringLiteral("users"),
                    {forumRow({{"id", mfInt(3)}, {"first_name", mfText(QStringLiteral("Анна"))},
                               {"last_name", mfText(QStringLiteral("Ильина"))}, {"second_name", mfText(QStringLiteral("Петровна"))}}),
                     forumRow({{"id", mfInt(4)}, {"first_name", mfText(QStringLiteral("Олег"))},
                               {"last_name", mfText(QStringLiteral("Зуев"))}})});
}

} // namespace

TEST(ModerationFrames, UserFrameMemberNamesAndVocabularies)
{
    FrameForumServer server;
    // A zero port means the fixture's server did not start, so nothing after this line could reach
    // it.
    ASSERT_NE(server.server.port, 0);
    server.seedRows(QStringLiteral("regions"), {forumRow({{"id", mfInt(1)}, {"title", mfText(QStringLiteral("Москва"))}}),
                                                forumRow({{"id", mfInt(2)}, {"title", mfText(QStringLiteral("Тверь"))}})});
    server.seedRows(QStringLiteral("scopes"), {forumRow({{"id", mfInt(1)}, {"title", mfText(QStringLiteral("Наука"))}})});
    server.seedRows(QStringLiteral("statuses"), {forumRow({{"id", mfInt(1)}, {"title", mfText(QStringLiteral("Студент"))}})});
    // The region comes as a reference carrying its title, while activity_scope and social_status
    // carry only ids, so their names must come from the seeded vocabularies.
    server.seedRows(QStringLiteral("users"),
                    {forumRow({{"id", mfInt(10)}, {"first_name", mfText(QStringLiteral("Иван"))},
                               {"last_name", mfText(QStringLiteral("Петров"))}, {"email", mfText(QStringLiteral("ip@example.org"))},
                               {"region", mfRef(1, QStringLiteral("Москва"))}, {"activity_scope", mfRef(1)},
                               {"social_status", mfRef(1)}, {"registered", mfBool(true)}, {"banned", mfBool(false)},
                               {"reg_date", XmlRpcValue::fromDateTime(QDateTime(QDate(2026, 3, 1), QTime(9, 30)))}})});
    TfrmZRUserTree frame;
    frame.resize(900, 700);
    // Url must be set before Refresh, which issues every call listed on the next check.
    frame.Url = server.url();
    frame.Refresh();
    // Refresh sends exactly these five calls in this order: the three vocabularies first, then the
    // count, then the rows. Any extra call on load fails this check.
    EXPECT_EQ(server.methods(), (QStringList{QStringLiteral("listActivityScopes"), QStringLiteral("listRegions"),
                                             QStringLiteral("listSocialStatuses"), QStringLiteral("countUsers"),
                                             QStringLiteral("listUsers")}));
    ASSERT_EQ(frame.Users.recordCount(), 1);
    // The nested region struct is flattened into a "region.id" field of the dataset.
    EXPECT_EQ(frame.Users.fieldByName(u"region.id")->value().toInt(), 1);
    EXPECT_EQ(frame.Users.fieldByName(u"region_name")->asString(), QStringLiteral("Москва"));
    // social_name is filled from the statuses vocabulary, since the row itself carried only id 1.
    EXPECT_EQ(frame.Users.fieldByName(u"social_name")->asString(), QStringLiteral("Студент"));
    // The frame opens on page 4, the same page whose lookup combos are searched further down.
    EXPECT_EQ(frame.ActivePageIndex(), 4);
    frame.show();
    QApplication::processEvents();
    mfShot(frame, QStringLiteral("moderation_users"));

    // "region.id" goes out as "region"; a cleared region as an empty "region".
    frame.Users.edit();
    frame.Users.fieldByName(u"region.id")->setValue(2);
    frame.Users.post();
    // Each edit is applied on its own, so two updateUser bodies are expected, in the order the
    // edits were made.
    frame.ApplyAll();
    frame.Users.edit();
    frame.Users.fieldByName(u"region.id")->setValue(QVariant());
    frame.Users.post();
    frame.ApplyAll();
    const QStringList updates = server.bodies(QStringLiteral("updateUser"));
    ASSERT_EQ(updates.size(), 2);
    EXPECT_TRUE(updates[0].contains(mfMember(QStringLiteral("region"), QStringLiteral("<int>2</int>")))) << updates[0].toStdString();
    // activity_scope was not edited but is still sent as its id, so the whole record goes out, not
    // only the changed field.
    EXPECT_TRUE(updates[0].contains(mfMember(QStringLiteral("activity_scope"), QStringLiteral("<int>1</int>"))));
    // Neither flattened names nor looked-up display fields may leak into the request.
    EXPECT_FALSE(updates[0].contains(QStringLiteral(".id</name>")));
    EXPECT_FALSE(updates[0].contains(QStringLiteral("region_name")));
    EXPECT_TRUE(updates[1].contains(mfMember(QStringLiteral("region"), QStringLiteral("<int></int>")))) << updates[1].toStdString();

    // A region added in the vocabulary window is sent when the card is saved.
    bool shot = false;
    // The vocabulary window is modal, so the click on EditButtons[2] runs its own event loop. This
    // timer fires inside that loop and drives the dialog. If no modal dialog is active, it returns
    // early, shot stays false and the check after the click fails.
    QTimer::singleShot(100, &frame, [&] {
        auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget());
        if (!dialog)
            return;
        EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Регионы"));
        // The dialog edits frame.Region, so a row appended here is what addRegion later sends.
        frame.Region.append();
        frame.Region.fieldByName(u"title")->setValue(QStringLiteral("Казань"));
        frame.Region.post();
        QApplication::processEvents();
        mfShot(*dialog, QStringLiteral("moderation_vocabulary"));
        shot = true;
        // Accepting closes the dialog, which lets the blocked click return.
        dialog->accept();
    });
    int changes = 0;
    frame.OnChange = [&] { ++changes; };
    // Button 2 is the region button; the dialog title checked above confirms this.
    frame.EditButtons[2]->click();
    EXPECT_TRUE(shot);
    EXPECT_GT(changes, 0);
    // The new region is only pending until ApplyAll; closing the dialog sends nothing by itself.
    EXPECT_TRUE(frame.HasPendingChanges());
    frame.ApplyAll();
    const QString add = server.body(QStringLiteral("addRegion"));
    EXPECT_TRUE(add.contains(mfMember(QStringLiteral("title"), QStringLiteral("<string>Казань</string>")))) << add.toStdString();
    // Ctrl+Enter in a lookup combo and the buttons open the vocabulary of their Tag; Delete clears it.
    QStringList opened;
    // Replaces the default opener with a hook that records "object name=caption" in call order, so
    // the next clicks and the key press can be compared without any window appearing.
    frame.OnEditVocabulary = [&](TArrayDataSet *ds, const QString &caption) {
        opened << ds->objectName() + u'=' + caption;
        return false;
    };
    // Tags 1 and 3 open the activity and social vocabularies, matching the first two entries
    // expected below.
    for (int tag : {1, 3})
        frame.EditButtons[tag]->click();
    // Page 4 holds three lookup combos; the third is the region one, and its dataField check
    // guards that order.
    QList<qv::grid::DBLookupComboBox *> combos = frame.Pages->widget(4)->findChildren<qv::grid::DBLookupComboBox *>();
    ASSERT_EQ(combos.size(), 3);
    auto *regionCombo = combos.at(2);
    EXPECT_EQ(regionCombo->dataField(), QStringLiteral("region.id"));
    QTest::keyClick(regionCombo, Qt::Key_Return, Qt::ControlModifier);
    EXPECT_EQ(opened, (QStringList{QStringLiteral("activity=Области деятельности"),
                                   QStringLiteral("social=Социальные статусы"), QStringLiteral("region=Регионы")}));
    // Selecting key 1 puts the region's id straight into the current record's "region.id".
    regionCombo->selectKey(1);
    EXPECT_EQ(frame.Users.fieldByName(u"region.id")->value().toInt(), 1);
    // Delete leaves the field null rather than 0.
    QTest::keyClick(regionCombo, Qt::Key_Delete);
    EXPECT_TRUE(frame.Users.fieldByName(u"region.id")->value().isNull());
    // The combo put the record into edit mode; cancelling drops that edit so no change is left
    // pending when the frame is destroyed.
    frame.Users.cancel();
}

TEST(ModerationFrames, TopicQueueAcceptDeclineAndNames)
{
    FrameForumServer server;
    ASSERT_NE(server.server.port, 0);
    mfSeedUsers(server);
    // Of four topics, three are unpublished; only those appear in the queue, which the count of 3
    // below checks. Topic 0 has no server id.
    server.seedRows(QStringLiteral("topics"),
                    {forumRow({{"id", mfInt(5)}, {"published", mfBool(false)}, {"title", mfText(QStringLiteral("Новая тема"))},
                               {"section", mfRef(11, QStringLiteral("Общий"))}, {"user", mfInt(3)}}),
                     forumRow({{"id", mfInt(0)}, {"published", mfBool(false)}, {"title", mfText(QStringLiteral("Без номера"))}}),
                     forumRow({{"id", mfInt(7)}, {"published", mfBool(false)}, {"title", mfText(QStringLiteral("Спам"))},
                               {"user", mfInt(4)}}),
                     forumRow({{"id", mfInt(6)}, {"published", mfBool(true)}, {"title", mfText(QStringLiteral("Старая"))}})});
    TfrmZRTopicTree frame;
    frame.resize(800, 600);
    frame.Url = server.url();
    frame.Refresh();
    ASSERT_EQ(frame.Topics.recordCount(), 3);
    // Full names: last, first and second name.
    ASSERT_TRUE(frame.Lookups.locate(QStringLiteral("id"), 3));
    EXPECT_EQ(frame.Lookups.fieldByName(u"full_name")->asString(), QStringLiteral("Ильина Анна Петровна"));
    ASSERT_TRUE(frame.Lookups.locate(QStringLiteral("id"), 4));
    EXPECT_EQ(frame.Lookups.fieldByName(u"full_name")->asString(), QStringLiteral("Зуев Олег"));
    ASSERT_TRUE(frame.Topics.locate(QStringLiteral("id"), 5));
    // Topics gets full_name through its user id 3, and the section reference is flattened into
    // "section.title".
    EXPECT_EQ(frame.Topics.fieldByName(u"full_name")->asString(), QStringLiteral("Ильина Анна Петровна"));
    EXPECT_EQ(frame.Topics.fieldByName(u"section.title")->asString(), QStringLiteral("Общий"));
    EXPECT_EQ(frame.ActivePageIndex(), 7);
    frame.show();
    QApplication::processEvents();
    mfShot(frame, QStringLiteral("moderation_topics"));

    EXPECT_TRUE(frame.aAccept->isEnabled());
    // Accept marks the current row published, so the action is disabled right afterwards and a
    // second Accept returns false.
    EXPECT_TRUE(frame.Accept());
    // A published row is not offered for accepting again.
    EXPECT_FALSE(frame.aAccept->isEnabled());
    EXPECT_FALSE(frame.Accept());
    // A row without a server id is not offered for declining.
    ASSERT_TRUE(frame.Topics.locate(QStringLiteral("id"), 0));
    EXPECT_FALSE(frame.aDecline->isEnabled());
    // Topic 0 has no server id, so declining it is refused and no deleteTopic is made for it.
    EXPECT_FALSE(frame.Decline());
    ASSERT_TRUE(frame.Topics.locate(QStringLiteral("id"), 7));
    // Declining topic 7 removes it from the queue at once: 3 rows minus 1 leaves the 2 counted
    // below.
    EXPECT_TRUE(frame.Decline());
    // Nothing is inserted into a queue.
    EXPECT_THROW(frame.Topics.append(), qv::data::SilentAbort);
    EXPECT_EQ(frame.Topics.state(), qv::data::DataSetState::Browse);
    EXPECT_EQ(frame.Topics.recordCount(), 2);

    frame.ApplyAll();
    const QString update = server.body(QStringLiteral("updateTopic"));
    // updateTopic gets the id 5 as its first parameter, then a struct in which published is true
    // and the flattened section is sent back as its id 11.
    EXPECT_TRUE(update.contains(QStringLiteral("<param><value><int>5</int></value></param>"))) << update.toStdString();
    EXPECT_TRUE(update.contains(mfMember(QStringLiteral("published"), QStringLiteral("<boolean>1</boolean>"))));
    EXPECT_TRUE(update.contains(mfMember(QStringLiteral("section"), QStringLiteral("<int>11</int>"))));
    EXPECT_FALSE(update.contains(QStringLiteral("section.title")));
    EXPECT_FALSE(update.contains(QStringLiteral("full_name")));
    EXPECT_TRUE(server.body(QStringLiteral("deleteTopic")).contains(QStringLiteral("<int>7</int>")));
    // Only one delete goes out: the declined topic 7, and not the refused topic 0.
    EXPECT_EQ(server.methods().count(QStringLiteral("deleteTopic")), 1);
}

TEST(ModerationFrames, MessageQueueSendsTheTopicAsTopic)
{
    FrameForumServer server;
    ASSERT_NE(server.server.port, 0);
    mfSeedUsers(server);
    // The topic reference nests a section reference, so the message row has two levels of nesting.
    XmlRpcValue topic = mfRef(100, QStringLiteral("Тема"));
    topic.addMember(QStringLiteral("section"), mfRef(11, QStringLiteral("Общий")));
    server.seedRows(QStringLiteral("messages"), {forumRow({{"id", mfInt(9)}, {"published", mfBool(false)}, {"topic", topic},
                                                           {"body", mfText(QStringLiteral("Текст"))}, {"user", mfInt(4)}})});
    TfrmZRMessageTree frame;
    frame.Url = server.url();
    frame.Refresh();
    ASSERT_EQ(frame.Topics.recordCount(), 1);
    // Both levels are flattened, giving "topic.section.title".
    EXPECT_EQ(frame.Topics.fieldByName(u"topic.section.title")->asString(), QStringLiteral("Общий"));
    EXPECT_EQ(frame.Topics.fieldByName(u"full_name")->asString(), QStringLiteral("Зуев Олег"));
    EXPECT_TRUE(frame.Accept());
    frame.ApplyAll();
    const QString update = server.body(QStringLiteral("updateMessage"));
    // On save, the topic goes out as its id 100 under "topic", with no dotted names.
    EXPECT_TRUE(update.contains(mfMember(QStringLiteral("topic"), QStringLiteral("<int>100</int>")))) << update.toStdString();
    EXPECT_FALSE(update.contains(QStringLiteral("topic.")));
}

TEST(ModerationFrames, QuestionVotesShownAsResultAndSentAsCorrection)
{
    FrameForumServer server;
    ASSERT_NE(server.server.port, 0);
    server.seedRows(QStringLiteral("conferences"), {forumRow({{"id", mfInt(1)}, {"title", mfText(QStringLiteral("Весна"))}})});
    // Question 21 has both votes and a correction; question 22 has neither, which covers the empty
    // case.
    server.seedRows(QStringLiteral("questions"),
                    {forumRow({{"id", mfInt(21)}, {"conference", mfInt(1)}, {"name", mfText(QStringLiteral("Вопрос"))},
                               {"votes", mfInt(5)}, {"votes_correction", mfInt(-2)}, {"published", mfBool(false)}}),
                     forumRow({{"id", mfInt(22)}, {"conference", mfInt(1)}, {"name", mfText(QStringLiteral("Без счёта"))},
                               {"published", mfBool(false)}})});
    TfrmZRQuestTree frame;
    frame.Url = server.url();
    frame.Refresh();
    ASSERT_EQ(frame.Topics.recordCount(), 2);
    ASSERT_TRUE(frame.Topics.locate(QStringLiteral("id"), 21));
    // The field shows votes plus correction: 5 + (-2) = 3.
    EXPECT_EQ(frame.Topics.fieldByName(u"votes_correction")->value().toInt(), 3);
    EXPECT_EQ(frame.Topics.fieldByName(u"section_title")->asString(), QStringLiteral("Весна"));
    EXPECT_TRUE(frame.Accept());
    ASSERT_TRUE(frame.Topics.locate(QStringLiteral("id"), 22));
    // With no votes and no correction, the shown result is 0.
    EXPECT_EQ(frame.Topics.fieldByName(u"votes_correction")->value().toInt(), 0);
    EXPECT_TRUE(frame.Accept());
    frame.ApplyAll();
    // The method name keeps its "conference." prefix; both accepted rows give one update each, in
    // the order accepted.
    const QStringList updates = server.bodies(QStringLiteral("conference.updateQuestion"));
    ASSERT_EQ(updates.size(), 2);
    // Only the stored correction, -2, is sent back, not the shown 3, and votes is left out of the
    // request.
    EXPECT_TRUE(updates[0].contains(mfMember(QStringLiteral("votes_correction"), QStringLiteral("<int>-2</int>")))) << updates[0].toStdString();
    EXPECT_FALSE(updates[0].contains(QStringLiteral("<name>votes</name>")));
    // The row without counts sends a correction of 0.
    EXPECT_TRUE(updates[1].contains(mfMember(QStringLiteral("votes_correction"), QStringLiteral("<int>0</int>"))));
}

TEST(ModerationFrames, UserChangesConfirmedAndRejected)
{
    FrameForumServer server;
    ASSERT_NE(server.server.port, 0);
    server.seedRows(QStringLiteral("userchanges"),
                    {forumRow({{"id", mfInt(7)}, {"last_name", mfText(QStringLiteral("Новикова"))}}),
                     forumRow({{"id", mfInt(8)}, {"last_name", mfText(QStringLiteral("Смирнов"))}})});
    TfrmZRChangeUserTree frame;
    frame.Url = server.url();
    frame.Refresh();
    ASSERT_EQ(frame.Users.recordCount(), 2);
    // In this frame the post action is labelled as accepting, and the next checks show it is
    // enabled on a change row.
    EXPECT_EQ(frame.aPost->text(), QStringLiteral("Принять"));
    EXPECT_EQ(frame.ActivePageIndex(), 10);
    ASSERT_TRUE(frame.Users.locate(QStringLiteral("id"), 7));
    EXPECT_TRUE(frame.aPost->isEnabled());
    EXPECT_TRUE(frame.Accept());
    ASSERT_TRUE(frame.Users.locate(QStringLiteral("id"), 8));
    EXPECT_TRUE(frame.Decline());
    frame.ApplyAll();
    // Confirming sends the change row's fields; here last_name goes out as a string.
    EXPECT_TRUE(server.body(QStringLiteral("confirmUserChange"))
                    .contains(mfMember(QStringLiteral("last_name"), QStringLiteral("<string>Новикова</string>"))));
    // Rejecting sends only the row's id, as a single int parameter.
    EXPECT_TRUE(server.body(QStringLiteral("rejectUserChange")).contains(QStringLiteral("<param><value><int>8</int></value></param>")));
}

TEST(ModerationFrames, ForumOrderAfterMovingAndInserting)
{
    FrameForumServer server;
    ASSERT_NE(server.server.port, 0);
    // Catches the error boxes that ApplyAll shows below, so they neither block the test nor go
    // unseen.
    MfBoxes boxes;
    server.seedRows(QStringLiteral("categories"), {forumRow({{"id", mfInt(1)}, {"title", mfText(QStringLiteral("Общие"))}}),
                                                   forumRow({{"id", mfInt(2)}, {"title", mfText(QStringLiteral("Техника"))}})});
    // Sections 11 and 12 belong to category 1, and section 21 to category 2. Moves stay inside a
    // category.
    server.seedRows(QStringLiteral("sections"),
                    {forumRow({{"id", mfInt(11)}, {"category", mfInt(1)}, {"title", mfText(QStringLiteral("Новости"))}}),
                     forumRow({{"id", mfInt(12)}, {"category", mfInt(1)}, {"title", mfText(QStringLiteral("Флуд"))}}),
                     forumRow({{"id", mfInt(21)}, {"category", mfInt(2)}, {"title", mfText(QStringLiteral("Железо"))}})});
    TfrmZRForumTree frame;
    frame.Url = server.url();
    frame.Refresh();
    ASSERT_EQ(frame.Sections.recordCount(), 3);
    ASSERT_TRUE(frame.Categories.locate(QStringLiteral("id"), 1));
    // Level 1 is the sections level; focusing it makes the move actions work on Sections.
    frame.Grid->setFocusedLevel(1);
    ASSERT_TRUE(frame.Sections.locate(QStringLiteral("id"), 11));
    // Enabled states are recomputed for the current section, which is 11, the first in its
    // category, so it cannot move up.
    frame.UpdateActions();
    EXPECT_FALSE(frame.aMoveUp->isEnabled());
    EXPECT_TRUE(frame.aMoveDown->isEnabled());
    int changes = 0;
    frame.OnChange = [&] { ++changes; };
    // Positions are 1-based. Before the move, row 1 is 11 and row 2 is 12; after it, row 1 is 12
    // and row 2 is 11, with the cursor still on 11.
    frame.aMoveDown->trigger();
    EXPECT_EQ(frame.Sections.fieldByName(u"id")->value().toInt(), 11);
    EXPECT_EQ(frame.Sections.GetFieldValueAt(QStringLiteral("id"), 1).toInt(), 12);
    EXPECT_EQ(frame.Sections.GetFieldValueAt(QStringLiteral("id"), 2).toInt(), 11);
    // The last section of its category goes no further down.
    EXPECT_FALSE(frame.aMoveDown->isEnabled());
    EXPECT_FALSE(frame.MoveFocused(1));
    EXPECT_TRUE(frame.HasPendingChanges());
    EXPECT_EQ(changes, 1);
    // The edit panel is hidden on the categories' page only.
    frame.SetActivePage(0);
    EXPECT_TRUE(frame.Panel1->isHidden());
    frame.SetActivePage(1);
    EXPECT_FALSE(frame.Panel1->isHidden());

    frame.Categories.append();
    frame.Categories.fieldByName(u"title")->setValue(QStringLiteral("Разное"));
    frame.Categories.post();
    // Counts the calls made so far, so only the calls made by the next ApplyAll are compared.
    const int before = server.methods().size();
    frame.ApplyAll();
    const QStringList sent = server.methods().mid(before);
    // The insert goes first, so the new category has a server id before either order is written;
    // then categories, then sections.
    EXPECT_EQ(sent, (QStringList{QStringLiteral("addCategory"), QStringLiteral("forum.setCategoriesOrder"),
                                 QStringLiteral("forum.setSectionsOrder")}));
    // The new category sits at position 3 and has received a positive id from the server.
    const int newId = frame.Categories.GetFieldValueAt(QStringLiteral("id"), 3).toInt();
    EXPECT_GT(newId, 0);
    // The categories order lists 1, 2 and then the new id.
    EXPECT_TRUE(server.body(QStringLiteral("forum.setCategoriesOrder"))
                    .contains(QStringLiteral("<data><value><int>1</int></value><value><int>2</int></value><value><int>%1</int></value></data>")
                                  .arg(newId)));
    // The sections order carries the earlier move: 12, 11, 21.
    EXPECT_TRUE(server.body(QStringLiteral("forum.setSectionsOrder"))
                    .contains(QStringLiteral("<data><value><int>12</int></value><value><int>11</int></value><value><int>21</int></value></data>")));
    EXPECT_FALSE(frame.HasPendingChanges());

    // A category whose insert failed keeps its temporary id, which the order leaves out.
    server.call(QStringLiteral("test.setFault"), {mfText(QStringLiteral("addCategory")), mfInt(3), mfText(QStringLiteral("Нет места"))});
    frame.Categories.append();
    frame.Categories.fieldByName(u"title")->setValue(QStringLiteral("Лишняя"));
    frame.Categories.post();
    frame.ApplyAll();
    // The failed insert produces exactly one box, with the save-error heading.
    ASSERT_EQ(boxes.shown.size(), 1);
    EXPECT_TRUE(boxes.shown[0].startsWith(QStringLiteral("При сохранении данных возникли ошибки:")));
    const QStringList orders = server.bodies(QStringLiteral("forum.setCategoriesOrder"));
    ASSERT_EQ(orders.size(), 2);
    // A temporary id would appear as a negative int; the order sent after the failure has none.
    // Its last entry is still the earlier new id.
    EXPECT_FALSE(orders[1].contains(QStringLiteral("<int>-"))) << orders[1].toStdString();
    EXPECT_TRUE(orders[1].contains(QStringLiteral("<value><int>%1</int></value></data>").arg(newId)));
    // The pending flag is cleared even though the insert failed.
    EXPECT_FALSE(frame.HasPendingChanges());

    // An order fault is shown with its own text.
    server.call(QStringLiteral("test.setFault"), {mfText(QStringLiteral("forum.setSectionsOrder")), mfInt(4), mfText(QStringLiteral("Занято"))});
    ASSERT_TRUE(frame.Categories.locate(QStringLiteral("id"), 1));
    frame.Grid->setFocusedLevel(1);
    ASSERT_TRUE(frame.Sections.locate(QStringLiteral("id"), 11));
    // Moving 11 back up is allowed, because it is now second in its category.
    EXPECT_TRUE(frame.MoveFocused(-1));
    frame.ApplyAll();
    ASSERT_EQ(boxes.shown.size(), 2);
    // The box joins the heading, the fault code and the fault string with the separators shown in
    // this exact text.
    EXPECT_EQ(boxes.shown[1], QStringLiteral("При изменении данных возникли ошибки:\rfaultCode = 4\r\nfaultString = Занято"));
    EXPECT_FALSE(frame.HasPendingChanges());
}

TEST(ModerationFrames, ForumAndConferenceDetailsLoadedOncePerRow)
{
    FrameForumServer server;
    ASSERT_NE(server.server.port, 0);
    mfSeedUsers(server);
    server.seedRows(QStringLiteral("categories"), {forumRow({{"id", mfInt(1)}, {"title", mfText(QStringLiteral("Общие"))}})});
    server.seedRows(QStringLiteral("sections"),
                    {forumRow({{"id", mfInt(11)}, {"category", mfInt(1)}, {"title", mfText(QStringLiteral("Новости"))}}),
                     forumRow({{"id", mfInt(12)}, {"category", mfInt(1)}, {"title", mfText(QStringLiteral("Флуд"))}})});
    // Topics 100 and 101 are in section 11; only topic 100 has a message, and section 12 has no
    // topics.
    server.seedRows(QStringLiteral("topics"),
                    {forumRow({{"id", mfInt(100)}, {"section", mfInt(11)}, {"title", mfText(QStringLiteral("Запуск"))},
                               {"user", mfInt(3)}, {"published", mfBool(true)},
                               {"date", XmlRpcValue::fromDateTime(QDateTime(QDate(2026, 5, 4), QTime(12, 5)))}}),
                     forumRow({{"id", mfInt(101)}, {"section", mfInt(11)}, {"title", mfText(QStringLiteral("Итоги"))}, {"user", mfInt(4)}})});
    server.seedRows(QStringLiteral("messages"),
                    {forumRow({{"id", mfInt(1000)}, {"topic", mfInt(100)}, {"body", mfText(QStringLiteral("Поздравляю!"))}, {"user", mfInt(4)}})});
    TfrmZRForumTree forum;
    forum.resize(900, 760);
    forum.Url = server.url();
    forum.Refresh();
    ASSERT_TRUE(forum.Sections.locate(QStringLiteral("id"), 11));
    ASSERT_TRUE(forum.Topics.locate(QStringLiteral("id"), 100));
    EXPECT_EQ(forum.Messages.recordCount(), 1);
    EXPECT_EQ(forum.Topics.fieldByName(u"full_name")->asString(), QStringLiteral("Ильина Анна Петровна"));
    EXPECT_EQ(forum.Topics.fieldByName(u"date")->displayText(), QStringLiteral("04.05.2026 12:05"));
    // Moving to section 12 and back, then to topic 101 and back, must not load the same rows
    // again.
    ASSERT_TRUE(forum.Sections.locate(QStringLiteral("id"), 12));
    ASSERT_TRUE(forum.Sections.locate(QStringLiteral("id"), 11));
    ASSERT_TRUE(forum.Topics.locate(QStringLiteral("id"), 101));
    ASSERT_TRUE(forum.Topics.locate(QStringLiteral("id"), 100));
    EXPECT_EQ(forum.Topics.recordCount(), 2);
    EXPECT_EQ(forum.Messages.recordCount(), 1);
    const QStringList methods = server.methods();
    // Exactly one listTopics body names section 11, and exactly one listMessages body names topic
    // 100, so each detail level is loaded once per parent row.
    EXPECT_EQ(server.bodies(QStringLiteral("listTopics")).filter(QStringLiteral("<int>11</int>")).size(), 1);
    EXPECT_EQ(server.bodies(QStringLiteral("listMessages")).filter(QStringLiteral("<int>100</int>")).size(), 1);
    // Focuses the messages level for the picture.
    forum.Grid->setFocusedLevel(2);
    forum.show();
    QApplication::processEvents();
    mfShot(forum, QStringLiteral("moderation_forum"));

    // The conferences are seeded on the same server; the forum frame above is unaffected.
    server.seedRows(QStringLiteral("conferences"), {forumRow({{"id", mfInt(1)}, {"title", mfText(QStringLiteral("Весна"))}}),
                                                    forumRow({{"id", mfInt(2)}, {"title", mfText(QStringLiteral("Осень"))}})});
    server.seedRows(QStringLiteral("questions"),
                    {forumRow({{"id", mfInt(21)}, {"conference", mfInt(1)}, {"name", mfText(QStringLiteral("Когда?"))},
                               {"votes", mfInt(5)}, {"votes_correction", mfInt(-2)}}),
                     forumRow({{"id", mfInt(31)}, {"conference", mfInt(2)}, {"name", mfText(QStringLiteral("Где?"))}})});
    TfrmZRConferenceTree conference;
    conference.resize(800, 700);
    conference.Url = server.url();
    conference.Refresh();
    // Visiting conference 2, then 1, then 2 again must give only two listQuestions calls, one per
    // conference.
    ASSERT_TRUE(conference.Conf.locate(QStringLiteral("id"), 2));
    ASSERT_TRUE(conference.Conf.locate(QStringLiteral("id"), 1));
    ASSERT_TRUE(conference.Conf.locate(QStringLiteral("id"), 2));
    // Quest keeps the rows of every conference loaded so far: question 21 from conference 1 and
    // question 31 from conference 2.
    EXPECT_EQ(conference.Quest.recordCount(), 2);
    EXPECT_EQ(server.bodies(QStringLiteral("conference.listQuestions")).size(), 2);
    ASSERT_TRUE(conference.Quest.locate(QStringLiteral("id"), 21));
    EXPECT_EQ(conference.Quest.fieldByName(u"votes_correction")->value().toInt(), 3);
    ASSERT_TRUE(conference.Conf.locate(QStringLiteral("id"), 1));
    // Shows level 1 as cards, for the picture only.
    conference.Grid->setCardView(1, true);
    conference.Grid->setFocusedLevel(1);
    conference.show();
    QApplication::processEvents();
    mfShot(conference, QStringLiteral("moderation_conference"));
}

TEST(ModerationFrames, StaticPagesAreEditedOnly)
{
    FrameForumServer server;
    ASSERT_NE(server.server.port, 0);
    // The page id is a string, not an int. The seeded body holds character references for CR and
    // LF.
    server.seedRows(QStringLiteral("staticpages"), {forumRow({{"id", mfText(QStringLiteral("about"))},
                                                             {"title", mfText(QStringLiteral("О нас"))},
                                                             {"body", mfText(QStringLiteral("Строка 1&#13;&#10;Строка 2"))}})});
    TfrmZRPageTree frame;
    frame.Url = server.url();
    frame.Refresh();
    ASSERT_EQ(frame.md.recordCount(), 1);
    // The frame turns those references into a real CR LF line break.
    EXPECT_EQ(frame.md.fieldByName(u"body")->asString(), QStringLiteral("Строка 1\r\nСтрока 2"));
    // Pages can be neither added nor deleted: both attempts abort silently and the count stays at
    // 1.
    EXPECT_THROW(frame.md.append(), qv::data::SilentAbort);
    EXPECT_EQ(frame.md.recordCount(), 1);
    EXPECT_THROW(frame.md.deleteRecord(), qv::data::SilentAbort);
    EXPECT_EQ(frame.md.recordCount(), 1);
    frame.md.edit();
    frame.md.fieldByName(u"title")->setValue(QStringLiteral("О нас & о вас"));
    frame.md.post();
    frame.ApplyAll();
    const QString update = server.body(QStringLiteral("updateStaticPage"));
    // The page's id is a string and goes first as one; texts go escaped.
    EXPECT_TRUE(update.contains(QStringLiteral("<param><value><string>about</string></value></param>"))) << update.toStdString();
    // The frame escapes the ampersand once (& becomes &amp;), and the XML body escapes that result
    // again, giving &amp;amp;.
    EXPECT_TRUE(update.contains(QStringLiteral("О нас &amp;amp; о вас")));
}

TEST(ModerationFrames, TheDemoCardLayoutHoldsTheEightComponents)
{
    // The stored layout of the demo's "Форум" card, as db/demo/330_forum_moderation.sql writes it.
    QFile file(QStringLiteral(QVTEST_CARDS_DIR "/../../db/demo/330_forum_moderation.sql"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QString sql = QString::fromUtf8(file.readAll());
    // The layout is a quoted SQL literal that begins at the quote before "object pRoot" and ends
    // at a lone quote line followed by "from".
    const qsizetype from = sql.indexOf(QStringLiteral("'object pRoot"));
    const qsizetype to = sql.indexOf(QStringLiteral("\n'\nfrom"), from);
    ASSERT_GT(from, 0);
    ASSERT_GT(to, from);
    // mid skips the opening quote, and each doubled quote is turned back into a single one, as SQL
    // literals require.
    const QString layout = sql.mid(from + 1, to - from - 1).replace(QStringLiteral("''"), QStringLiteral("'"));
    // Both registrations must come before reading, so the reader can create the control and card
    // classes named in the layout.
    qv::registerControlClasses();
    RegisterCardsLibrary();
    qv::Panel root;
    qv::FormTextReader::read(root, layout);
    // Each entry pairs a component name in the layout with the class it must be created as.
    const struct {
        const char *name;
        const char *className;
    } expected[] = {{"zrForum", "TZRForumControl"},       {"zrConference", "TZRConferenceControl"},
                    {"zrUsers", "TZRUserControl"},         {"zrTopics", "TZRTopicsModerateControl"},
                    {"zrMessages", "TZRMessagesModerateControl"}, {"zrQuestions", "TZRQuestionsModerateControl"},
                    {"zrChanges", "TZRUserChangeControl"}, {"zrPages", "TZRStaticPageControl"}};
    for (const auto &e : expected) {
        SCOPED_TRACE(e.name);
        // findComponent looks the name up; the cast gives null when the component is missing or
        // not a TZRXMLRPCControl, and the next assertion fails.
        auto *control = qobject_cast<TZRXMLRPCControl *>(root.findComponent(QString::fromLatin1(e.name)));
        ASSERT_NE(control, nullptr);
        EXPECT_STREQ(control->metaObject()->className(), e.className);
        // Each component keeps the server URL stored in the demo layout.
        EXPECT_EQ(control->Url(), QStringLiteral("http://127.0.0.1:55433/xmlrpc"));
    }
    // Pointed at the tests' server with the demo's content, the forum component loads it.
    QTemporaryDir logs;
    // Starts the test server with its demo content, writing its logs into the temporary folder.
    qvtest::LocalServer server{QStringLiteral(QVTEST_CARDS_DIR "/forum_server.py"), {QStringLiteral("--demo"), logs.path()}};
    ASSERT_NE(server.port, 0);
    auto *forum = qobject_cast<TZRForumControl *>(root.findComponent(QStringLiteral("zrForum")));
    // Points the forum component at the test server in place of the stored URL.
    forum->SetUrl(QStringLiteral("http://127.0.0.1:%1/xmlrpc").arg(server.port));
    // UpdateFinished makes the component load its frame; the record counts below show that the
    // loading took place.
    forum->UpdateFinished();
    auto *frame = static_cast<TfrmZRForumTree *>(forum->Frame());
    // The counts come from the server's demo content: two categories, four sections and three
    // users.
    EXPECT_EQ(frame->Categories.recordCount(), 2);
    EXPECT_EQ(frame->Sections.recordCount(), 4);
    EXPECT_EQ(frame->Users.recordCount(), 3);
    EXPECT_GT(frame->Topics.recordCount(), 0);
    root.widget()->resize(900, 640);
    root.widget()->show();
    QApplication::processEvents();
    mfShot(*root.widget(), QStringLiteral("moderation_democard"));
}
