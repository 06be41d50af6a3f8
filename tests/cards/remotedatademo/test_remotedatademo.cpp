// The demo's remote data card ("Снимок запроса"), opened as the instance lists open cards: the stored
// layout names the control with its query and a connection string to this database as the demo login;
// loading takes the demo rubrics through the control's own connection, and OK saves the snapshot.

#include "cards/framework/cardcontrolgroups.h"
#include "cards/framework/cardslibrary.h"
#include "cards/card/tfminstancecard.h"
#include "cards/card/tfrminstancecard.h"
#include "cards/extra/tzrremotedatacontrol.h"
#include "cards/standard/zrctrls.h"
#include "cards/scripting/zrscript.h"
#include "platform/com/comruntime.h"
#include "platform/controls/registercontrols.h"
#include "platform/data/connection/connection.h"
#include "platform/data/xmlrowset/xmlrowset.h"
#include "qel_common/editors/tqelbuttonedit.h"
#include "qel_common/ui/messageboxes.h"
#include "shell/datamodule/tdm.h"
#include "shell/main/tmainform.h"

#include "democards.h"
#include "demologin.h"
#include "qvtest.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Builds the demo session by hand: card classes registered in a temporary directory, message boxes
// answered yes and collected in boxes, and a logged-in main window. It then reads the expected
// rubric names straight from the database, opens the snapshot card, loads through the control and
// compares the loaded rows with those names in order. Last, OK must store the same snapshot text.
TEST(RemoteDataDemo, TheSnapshotCardLoadsTheRubricsThroughItsOwnConnection)
{
    QTemporaryDir dir;
    ASSERT_NO_FATAL_FAILURE(PrepareDemoCards(dir));
    RegisterCardControlGroups();
    QStringList boxes;
    AnswerMessageBoxesYes(boxes);
    TMainForm form;
    Tdm data(*form.MainConn);
    form.resize(900, 600);
    form.show();
    LogInToDemo(form);
    ASSERT_TRUE(form.MainConn->connected());
    qv::data::Connection &db = *form.MainConn;
    const int id = DemoValue(db, "select IdInstance from MD_Instances where InstanceName = 'Рубрики сайта'").toInt();
    const int type = DemoValue(db, "select IdBaseType from MD_BaseTypes where BaseTypeAlias = 'CardRemote'").toInt();
    ASSERT_GT(id, 0);
    ASSERT_GT(type, 0);
    // Reads one name per query, using offset i - 1 and limit 1, until DemoValue gives an invalid
    // variant; that ends the list. With two rubrics, offsets 0 and 1 give names and offset 2 ends
    // the loop with two names. The order by InstanceName is the order the loaded rows are compared
    // in below.
    const QStringList rubrics = [&db] {
        QStringList names;
        for (int i = 1;; ++i) {
            const QVariant name = DemoValue(db, QStringLiteral("select i.InstanceName from vw_MD_InstanceName i join vw_MD_BaseTypes t "
                                                               "on t.IdBaseType = i.IdBaseType where t.BaseTypeAlias = 'Rubric' "
                                                               "order by i.InstanceName offset %1 limit 1").arg(i - 1));
            if (!name.isValid())
                return names;
            names << name.toString();
        }
    }();
    ASSERT_FALSE(rubrics.isEmpty());

    TfrmInstanceCard *card = nullptr;
    // OpenInstanceCard returns the id of the instance it opened and hands the card back through
    // its last argument; the callback answers true to whatever it is asked.
    ASSERT_EQ(OpenInstanceCard(id, type, false, [](bool, bool) { return true; }, nullptr, &card), id);
    ASSERT_NE(card, nullptr);
    EXPECT_TRUE(boxes.isEmpty()) << boxes.join(u'\n').toStdString();
    EXPECT_FALSE(card->DefaultLayout);
    auto *remote = qobject_cast<TZRRemoteDataControl *>(card->FindAttribControl(QStringLiteral("CardRemote.Snapshot"), false));
    ASSERT_NE(remote, nullptr);
    EXPECT_TRUE(remote->IsNull());
    // Before any load the edit shows the text of an empty value.
    EXPECT_EQ(remote->Edit()->text(), QStringLiteral("(Нет)"));
    EXPECT_FALSE(remote->Unicode());
    // These checks run before the connection string is replaced below, so they cover the value the
    // stored layout gives.
    EXPECT_TRUE(remote->ConnectionString().contains(QStringLiteral("Initial Catalog=") + qvtest::database().name));
    EXPECT_TRUE(remote->ConnectionString().contains(QStringLiteral("User ID=qv_snapshot;")));
    EXPECT_EQ(remote->SQL().size(), 3);
    // The program's database has the demo content but not the cluster's demo logins: the query runs as
    // the database's administrator here.
    remote->SetConnectionString(qvtest::database().connectionString());

    // The load goes through the connection string set just above, not through form.MainConn.
    remote->ButtonClick(TZRRemoteDataControl::rbLoad);
    EXPECT_TRUE(boxes.isEmpty()) << boxes.join(u'\n').toStdString();
    ASSERT_FALSE(remote->IsNull());
    EXPECT_EQ(remote->Edit()->text(), QStringLiteral("(Рубрики)"));
    // The value bytes are an XML rowset. Column 1 must carry the query's column name, and its rows
    // must match the names read earlier, count and order alike.
    auto rows = qv::data::ReadXmlRowset(remote->ValueBytes());
    ASSERT_EQ(rows->columnCount(), 2);
    EXPECT_EQ(rows->column(1).name, QStringLiteral("Рубрика"));
    ASSERT_EQ(int(rows->size()), rubrics.size());
    for (int i = 0; i < rubrics.size(); ++i)
        EXPECT_EQ(rows->value(quint32(i), 1).toString(), rubrics[i]);
    // Either the card's flag or the control's flag counts as the sign that the load changed the
    // card.
    EXPECT_TRUE(card->Modified || remote->GetModified());
    qvtest::saveScreenshot(&form, QStringLiteral("remotedata-demo-card"));

    // OK saves the snapshot as the attribute's text.
    const QString snapshot = remote->GetValue().toString();
    // Triggering OK saves the card and closes it; the card is deleted through deferred deletion.
    card->aOk->trigger();
    // Deferred deletes are sent, then events are processed, then deferred deletes are sent again.
    // Deletions posted while the events ran are then also done before card is expected to be null.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(card, nullptr);
    EXPECT_TRUE(boxes.isEmpty()) << boxes.join(u'\n').toStdString();
    // Reads the saved text of the attribute for this instance, with :i bound to id, and compares
    // it with the value taken before OK.
    EXPECT_EQ(DemoValue(db, "select s.AttribValue from vw_MD_DStoreText s join vw_MD_BaseAttribs a on a.IdBaseAttrib = "
                            "s.IdBaseAttrib where a.BaseAttribAlias = 'CardRemote.Snapshot' and s.IdInstance = :i",
                        {id})
                  .toString(),
              snapshot);
}

} // namespace
