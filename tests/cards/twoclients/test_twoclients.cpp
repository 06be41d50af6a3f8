// Two programs edit one instance: the demo article's card opened as a user opens it ("Статьи" from the
// menu, "Свойства"), and a second program (a connection and data module of its own, of the same login or
// of another administrator) that saves the article while the card is open: before the card's save, while
// the card's saving script waits for the user, and while both saves wait for a row lock. The card's save
// is refused with its reason, the card stays open with its edit, and the other program's save stays in the
// database; the card's own saves one after another go through. A saving script the user stops stops the
// save as well.

#include "cards/framework/tzrattributecontrol.h"
#include "pellion2/ipellion2.h"
#include "platform/com/comruntime.h"
#include "platform/com/connectionobject.h"
#include "platform/data/connection/connection.h"
#include "platform/xml/xmldocument.h"
#include "shell/datamodule/tcardinfocache.h"

#include "articleeditorfixture.h"
#include "connectionloss.h"
#include "qstringprint.h"
#include "scriptstopper.h"
#include "typetext.h"
#include "watchdog.h"
#include "windowclick.h"

#include <QDomElement>
#include <QAbstractButton>
#include <QPushButton>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPointer>
#include <QThread>

#include <atomic>
#include <thread>

#include <unistd.h>

namespace {

class TwoClients : public ArticleEditorTest {
protected:
    static QString storedTitle()
    {
        return DemoValue(*form->MainConn, QStringLiteral("select InstanceName from MD_Instances where IdInstance = :i"),
                         {kArticle})
            .toString();
    }
    static TZRAttributeControl *title(TfrmInstanceCard *card)
    {
        return qobject_cast<TZRAttributeControl *>(card->FindAttribControl(QStringLiteral("Article.Title"), false));
    }
    // Types a new title into the card's title field as a user does: a click, everything selected, the keys.
    static void typeTitle(TfrmInstanceCard *card, const QString &text)
    {
        const QString shown = title(card)->GetStringValue();
        QLineEdit *edit = nullptr;
        for (QLineEdit *e : card->findChildren<QLineEdit *>())
            if (e->isVisible() && e->text() == shown)
                edit = e;
        ASSERT_NE(edit, nullptr) << shown.toStdString();
        QTest::mouseClick(edit, Qt::LeftButton);
        edit->setFocus(Qt::MouseFocusReason);
        QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
        qvtest::typeText(edit, text);
        QApplication::processEvents();
        EXPECT_TRUE(title(card)->GetModified());
    }
    // The error boxes are recorded in errors (and answered 0); any other box fails the test.
    static void recordErrorBoxes(QStringList &errors)
    {
        SetMessageBoxHandler([&errors](MessageBoxKind kind, const QString &text, const QString &) {
            if (kind == MessageBoxKind::Error)
                errors << text;
            else
                ADD_FAILURE() << "message box: " << text.toStdString();
            return 0;
        });
    }
    // The card's save was refused with the card's reason, in one error box: the title stored stays stored,
    // and the card stays open with the title typed into it.
    static void expectRefusedAndKept(const QStringList &errors, const QPointer<QWidget> &host, TfrmInstanceCard *card,
                                     const QString &stored)
    {
        ASSERT_EQ(errors.size(), 1);
        EXPECT_TRUE(errors.first().startsWith(QStringLiteral("Экземпляр изменён после открытия карточки")))
            << errors.first().toStdString();
        EXPECT_EQ(storedTitle(), stored) << "the other program's save was overwritten";
        ASSERT_FALSE(host.isNull());
        EXPECT_TRUE(host->isVisible());
        EXPECT_EQ(title(card)->GetStringValue(), QStringLiteral("TITLE_FROM_A"));
    }
    // "Отмена" on the card, with no box expected from here on.
    static void cancelWithoutBoxes(TfrmInstanceCard *card)
    {
        SetMessageBoxHandler([](MessageBoxKind, const QString &text, const QString &) {
            ADD_FAILURE() << "message box: " << text.toStdString();
            return int(mrNo);
        });
        card->aCancel->trigger();
        settle();
    }
};

// The title of the article's document set as a card sets a changed value.
void setTitle(qv::xml::XmlDocument &doc, const QString &text)
{
    const QDomElement attributes = doc.documentElement()
                                       .firstChildElement(QStringLiteral("Instance"))
                                       .firstChildElement(QStringLiteral("attributes"));
    for (QDomElement e = attributes.firstChildElement(); !e.isNull(); e = e.nextSiblingElement()) {
        if (e.attribute(QStringLiteral("BaseAttribAlias")) != QLatin1String("Article.Title"))
            continue;
        while (!e.firstChild().isNull())
            e.removeChild(e.firstChild());
        e.appendChild(doc.dom().createCDATASection(text));
        e.setAttribute(QStringLiteral("action"), QString());
    }
}

// The connection string of the program's database for another login.
QString connectionStringOf(const QString &user, const QString &password)
{
    const qvtest::DatabaseInfo &db = qvtest::database();
    return QStringLiteral("Provider=PostgreSQL;Data Source=%1,%2;Initial Catalog=%3;User ID=%4;Password=%5")
        .arg(db.host, QString::number(db.port), db.name, user, password);
}

// The second program: its own connection (of the main window's login unless another is named), its own
// data module, the title set and saved as a card saves it. Another login first takes the card's lock over,
// as an administrator does who answers "Да" to the unlock question.
void saveTitleElsewhere(const QString &text, const QString &connectionString = QString())
{
    qv::data::Connection other;
    other.setConnectionString(connectionString.isEmpty() ? qvtest::database().connectionString() : connectionString);
    other.open();
    // A data module makes itself the program's one; the main window's comes back afterwards.
    Tdm *const mainData = dm;
    struct DataBack {
        Tdm *data;
        ~DataBack() { dm = data; }
    } back{mainData};
    Tdm otherData(other);
    if (!connectionString.isEmpty())
        otherData.UnlockInstance(7);
    qv::xml::XmlDocument doc;
    otherData.LoadInstanceXML(3, 7, doc);
    setTitle(doc, text);
    EXPECT_EQ(otherData.SaveInstanceXML(7, doc, {}, {}), 7);
}

// The sessions of the program's database that wait for a lock.
int lockWaiters(qv::data::Connection &connection)
{
    return DemoValue(connection,
                     QStringLiteral("select count(*) from pg_stat_activity where datname = current_database() "
                                    "and wait_event_type = 'Lock'"))
        .toInt();
}

// A login of the program's database in the role "Администраторы", dropped again at the end of its scope.
struct SecondAdministrator {
    QString name = QStringLiteral("qvt_%1_admin2").arg(::getpid());
    QString password = QStringLiteral("Пароль-2");
    SecondAdministrator()
    {
        qvtest::adminValue(QStringLiteral("select qv_create_user(:n, :p, array['Администраторы'])"), {name, password});
    }
    ~SecondAdministrator() { qvtest::adminValue(QStringLiteral("select qv_drop_user(:n)"), {name}); }
};

// The article card's layout with a saving script of the given lines; the layout as it was comes back at
// the end of the scope. The card reads the layout anew.
struct SavingScriptOnTheCard {
    QString before;
    explicit SavingScriptOnTheCard(const QStringList &lines)
    {
        before = qvtest::adminValue(QStringLiteral("select CardControls from APP_InstanceCards where IdBaseType = 3"))
                     .toString();
        QString script = QStringLiteral("  object zsSaving: TZRPascalScript\n    Left = 8\n    Top = 8\n"
                                        "    Actions = [saInstanceSaving]\n    Script.Strings = (");
        for (const QString &line : lines)
            script += QStringLiteral("\n      '%1'").arg(QString(line).replace(u'\'', QStringLiteral("''")));
        script += QStringLiteral(")\n  end\n");
        qvtest::adminValue(QStringLiteral("update APP_InstanceCards set CardControls = regexp_replace(CardControls, "
                                          "'end\\s*$', :s || 'end' || chr(10)) where IdBaseType = 3 returning 1"),
                           {script});
        dropCachedLayout();
    }
    ~SavingScriptOnTheCard()
    {
        qvtest::adminValue(
            QStringLiteral("update APP_InstanceCards set CardControls = :c where IdBaseType = 3 returning 1"),
            {before});
        dropCachedLayout();
    }
    static void dropCachedLayout()
    {
        TIDRec key;
        MakeIDRec(3, QString(), key);
        dm->CardInfos().DropCardInfo(key);
    }
};

} // namespace

TEST_F(TwoClients, ASaveOverAnotherProgramsSaveIsRefusedAndTheCardKeepsItsEdit)
{
    QStringList errors;
    recordErrorBoxes(errors);

    // Saves of the card one after another go through: its own save is no change from elsewhere.
    TfrmInstanceCard *card = openArticleCard();
    ASSERT_NE(card, nullptr);
    typeTitle(card, QStringLiteral("Заголовок первый"));
    card->aApply->trigger();
    settle();
    typeTitle(card, QStringLiteral("Заголовок второй"));
    card->aApply->trigger();
    settle();
    EXPECT_TRUE(errors.isEmpty()) << errors.join(u'\n').toStdString();
    EXPECT_EQ(storedTitle(), QStringLiteral("Заголовок второй"));

    // The other program saves while the card holds an edit of its own.
    typeTitle(card, QStringLiteral("TITLE_FROM_A"));
    saveTitleElsewhere(QStringLiteral("TITLE_FROM_B"));
    EXPECT_EQ(storedTitle(), QStringLiteral("TITLE_FROM_B"));
    QPointer<QWidget> host = card->HostWindow();
    card->aOk->trigger();
    settle();
    ASSERT_NO_FATAL_FAILURE(expectRefusedAndKept(errors, host, card, QStringLiteral("TITLE_FROM_B")));
    EXPECT_TRUE(card->Modified);
    qvtest::saveScreenshot(form, QStringLiteral("twoclients-refused"));

    // Closed without saving and opened again, the card shows the other program's title and saves.
    card->aCancel->trigger();
    settle();
    card = openArticleCard();
    ASSERT_NE(card, nullptr);
    EXPECT_EQ(title(card)->GetStringValue(), QStringLiteral("TITLE_FROM_B"));
    typeTitle(card, QStringLiteral("TITLE_FROM_A"));
    card->aOk->trigger();
    settle();
    EXPECT_EQ(errors.size(), 1);
    EXPECT_EQ(storedTitle(), QStringLiteral("TITLE_FROM_A"));
}

// A save that waits in the card's saving script for the user's answer while another program saves the
// article (of the same login; of another administrator who took the card's lock over) is refused with
// the card's reason when the user answers "Да": the other program's save stays.
TEST_F(TwoClients, ASaveWaitingInItsSavingScriptIsRefusedWhenAnotherProgramSavedMeanwhile)
{
    // The saving script asks the user before the card saves.
    SavingScriptOnTheCard question({QStringLiteral("MsgConfirm('SAVING-HOOK');")});
    SecondAdministrator second;
    const struct {
        const char *who;
        QString connectionString;
    } others[] = {{"the same login", QString()},
                  {"another administrator", connectionStringOf(second.name, second.password)}};
    for (const auto &other : others) {
        SCOPED_TRACE(other.who);
        TfrmInstanceCard *card = openArticleCard();
        ASSERT_NE(card, nullptr);
        ASSERT_FALSE(card->ViewOnly);
        const QString theirs = QStringLiteral("TITLE_FROM_B %1").arg(QLatin1String(other.who));
        typeTitle(card, QStringLiteral("TITLE_FROM_A"));
        QStringList errors;
        int asked = 0;
        SetMessageBoxHandler([&](MessageBoxKind kind, const QString &text, const QString &) {
            if (kind == MessageBoxKind::YesNo && text == QLatin1String("SAVING-HOOK")) {
                ++asked;
                // While the user reads the question, the other program saves.
                saveTitleElsewhere(theirs, other.connectionString);
                return int(mrYes);
            }
            if (kind == MessageBoxKind::Error)
                errors << text;
            else
                ADD_FAILURE() << "message box: " << text.toStdString();
            return int(mrNo);
        });
        QPointer<QWidget> host = card->HostWindow();
        card->aOk->trigger();
        settle();
        EXPECT_EQ(asked, 1);
        ASSERT_NO_FATAL_FAILURE(expectRefusedAndKept(errors, host, card, theirs));
        EXPECT_TRUE(card->Modified);
        cancelWithoutBoxes(card);
    }
}

// The card's saving script waits for the server; after a while its wait box offers "Прервать". A press on
// it stops the script and with it the save: nothing is stored, the card stays open with its edit and says
// that the save was stopped. The statement does not go on on the server.
TEST_F(TwoClients, StoppingTheSavingScriptStopsTheSaveAndKeepsTheCard)
{
    const qvtest::Watchdog watchdog(120);
    SavingScriptOnTheCard saving({QStringLiteral("var q: TADOQuery;"), QStringLiteral("begin"),
                                  QStringLiteral("  q := CreateADOQuery(zrTitle);"),
                                  QStringLiteral("  q.SQL := 'select pg_sleep(60) as saving_stop_probe';"),
                                  QStringLiteral("  q.Open;"), QStringLiteral("  q.Close;"), QStringLiteral("end.")});
    const QString before = storedTitle();
    TfrmInstanceCard *card = openArticleCard();
    ASSERT_NE(card, nullptr);
    ASSERT_FALSE(card->ViewOnly);
    typeTitle(card, QStringLiteral("TITLE_STOPPED"));
    QPointer<QWidget> host = card->HostWindow();
    QAbstractButton *ok = card->BitBtn1;
    ASSERT_TRUE(ok != nullptr && ok->isVisible() && ok->text() == QStringLiteral("OK"));

    SetMessageBoxHandler(nullptr);
    qvtest::ScriptStopper user(QStringLiteral("twoclients-saving-stop"));
    QElapsedTimer clock;
    clock.start();
    qvtest::clickThroughWindow(ok);
    settle();
    user.timer.stop();
    EXPECT_TRUE(user.stopped) << user.answered << " boxes answered without an offer to stop";
    EXPECT_LT(clock.elapsed(), 40000);
    ASSERT_EQ(user.afterStop.size(), 1) << user.afterStop.join(u'|').toStdString();
    EXPECT_EQ(user.afterStop.first(), QStringLiteral("Выполнение сценария прервано\n"
                                                     "Сохранение прервано: изменения карточки не сохранены."));
    EXPECT_EQ(storedTitle(), before) << "the stopped save was stored";
    ASSERT_FALSE(host.isNull()) << "the card closed";
    EXPECT_TRUE(host->isVisible());
    EXPECT_EQ(title(card)->GetStringValue(), QStringLiteral("TITLE_STOPPED"));
    EXPECT_TRUE(card->Modified);
    EXPECT_EQ(DemoValue(*form->MainConn, QStringLiteral("select count(*) from pg_stat_activity where state = 'active' "
                                                        "and query like '%saving_stop_probe%' and pid <> pg_backend_pid()"))
                  .toInt(),
              0);
    cancelWithoutBoxes(card);
}

// Two saves wait for the row lock of the article that a third session holds: the other program's save,
// then the card's. When the lock goes, the first save is stored and the card's is refused with its reason,
// not with the server's text, and overwrites nothing.
TEST_F(TwoClients, OfTwoSavesWaitingForTheRowLockTheSecondIsRefusedWithTheCardsReason)
{
    TfrmInstanceCard *card = openArticleCard();
    ASSERT_NE(card, nullptr);
    typeTitle(card, QStringLiteral("TITLE_FROM_A"));

    // The third session takes the row lock and gives it up once two sessions wait for it.
    std::atomic<bool> locked{false};
    std::atomic<int> waitersSeen{0};
    std::thread holder([&] {
        qv::data::Connection session;
        session.setConnectionString(qvtest::database().connectionString());
        session.open();
        session.beginTrans();
        DemoValue(session, QStringLiteral("select IdInstance from MD_Instances where IdInstance = 7 for update"));
        locked = true;
        QElapsedTimer waited;
        waited.start();
        // Watched from a connection of its own: a transaction sees the sessions as they were when it first
        // asked.
        qv::data::Connection watcher;
        watcher.setConnectionString(qvtest::database().connectionString());
        watcher.open();
        while (waited.elapsed() < 30000 && (waitersSeen = lockWaiters(watcher)) < 2)
            QThread::msleep(20);
        session.commitTrans();
    });
    while (!locked)
        QThread::msleep(5);

    // The other program saves through the instance controller on a connection of its own.
    qv::com::HRESULT theirs = qv::com::E_FAIL;
    std::thread otherProgram([&] {
        qv::data::Connection session;
        session.setConnectionString(qvtest::database().connectionString());
        session.open();
        qv::com::ComPtr<IADODBPellion2> controller;
        if (qv::com::failed(
                qv::com::CoCreateInstance(pellion2::CLSID_Pellion2, nullptr, IADODBPellion2::Iid, controller.put())))
            return;
        const qv::com::ComPtr<qv::com::IAdoConnection> connection = qv::com::ConnectionObject::create(&session);
        qv::xml::XmlDocument doc;
        qint32 state = 0;
        if (qv::com::failed(controller->GetInstanceXML(7, 3, connection.get(), &doc, &state)))
            return;
        setTitle(doc, QStringLiteral("TITLE_FROM_B"));
        qint32 id = 7;
        theirs = controller->SaveInstanceXML(&id, connection.get(), &doc, {});
    });
    {
        qv::data::Connection watcher;
        watcher.setConnectionString(qvtest::database().connectionString());
        watcher.open();
        QElapsedTimer waited;
        waited.start();
        while (waited.elapsed() < 30000 && lockWaiters(watcher) < 1)
            QThread::msleep(20);
        EXPECT_EQ(lockWaiters(watcher), 1) << "the other program's save waits for the lock";
    }

    QStringList errors;
    recordErrorBoxes(errors);
    QPointer<QWidget> host = card->HostWindow();
    card->aOk->trigger();
    settle();
    holder.join();
    otherProgram.join();
    EXPECT_EQ(waitersSeen.load(), 2) << "both saves waited for the lock";
    EXPECT_EQ(theirs, qv::com::S_OK);
    ASSERT_NO_FATAL_FAILURE(expectRefusedAndKept(errors, host, card, QStringLiteral("TITLE_FROM_B")));
    qvtest::saveScreenshot(form, QStringLiteral("twoclients-rowlock-refused"));
    cancelWithoutBoxes(card);
}
