// The demo article's text saved as a user saves it: "Статьи" from the menu, the article's card, a double
// click on its text, a line typed in the content editor, Ctrl+S, OK on the card. The version the save
// records holds the text as stored; the card's "Версии объекта" makes an earlier version and then this one
// current, and the card opened again shows the text each of them recorded. A save whose storage text
// cannot be written after the values (the connection ends, another login takes the article) leaves the
// stored text, the value and the versions as they were, keeps the card open with the edit and the
// recovery copy, and the next OK saves it all.
//
// On the demo as it comes: the versions window opened from "Статьи" makes an older version of an article
// current and then the one that was current: the article's text, style and pictures come back. A version
// in an older stored form says so and is kept read-only; and "Проверить подпись" after a version was made
// current reads the version's own signature, or none, never a broken one for data the program wrote.

#include "browse/tfmmetadata.h"
#include "browse/tfmversion.h"
#include "browse/tfrmmetadata.h"
#include "platform/data/datasets/field.h"
#include "richtext_forms/rvrecoveryfiles.h"

#include "articleeditorfixture.h"
#include "boxanswers.h"
#include "connectionloss.h"
#include "typetext.h"
#include "watchdog.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QScopeGuard>
#include <QTextCursor>
#include <QTextDocument>
#include <QTimer>

#include <algorithm>

#include <unistd.h>

namespace {

// In the versions window that opens next: the row of the version, "Сделать версию текущей", and the window
// closed; shown tells that the window opened.
void makeCurrentWhenVersionsShow(int version, bool &shown)
{
    qvtest::whenModalShown([version, &shown](QWidget *modal) {
        auto *versions = qobject_cast<TfmVersion *>(modal);
        if (versions == nullptr) {
            ADD_FAILURE() << "not the versions window: " << modal->metaObject()->className();
            modal->close();
            return;
        }
        shown = true;
        EXPECT_TRUE(versions->Version->locate(QStringLiteral("IdInstanceVersion"), version));
        versions->aCurrent->trigger();
        versions->close();
    });
}

class RichTextSave : public ArticleEditorTest {
protected:
    // A statement as the cluster's administrator on a connection of its own.
    static QVariant admin(const QString &text, const QVariantList &values = {})
    {
        return qvtest::adminValue(text, values);
    }
    // What the database holds, read apart from the login of the main window (which reads no table).
    static QVariant value(const QString &text) { return admin(text, {kArticle}); }
    static QString storedText()
    {
        return value(QStringLiteral("select s.RvfText from MD_DStoreRvf s join MD_BaseAttribs a on a.IdBaseAttrib = "
                                    "s.IdBaseAttrib where a.BaseAttribAlias = 'Article.Body' and s.IdInstance = :i"))
            .toString();
    }
    static int currentVersion()
    {
        return value(QStringLiteral("select IdCurrentVersion from MD_Instances where IdInstance = :i")).toInt();
    }
    static int versionCount()
    {
        return value(QStringLiteral("select count(*) from MD_InstanceVersions where IdInstance = :i")).toInt();
    }
    // The text's value (the HTML the generator publishes).
    static QString storedHtml()
    {
        return value(
                   QStringLiteral("select t.AttribValue from MD_DStoreText t join MD_BaseAttribs a on a.IdBaseAttrib = "
                                  "t.IdBaseAttrib where a.BaseAttribAlias = 'Article.Body' and t.IdInstance = :i"))
            .toString();
    }
    // The storage text of the article's text that a version holds; empty when it holds none.
    static QString versionText(int version)
    {
        return admin(QStringLiteral("select e->>'v' from MD_InstanceVersions v "
                                    "cross join jsonb_array_elements(v.Snapshot->'rvf') e "
                                    "join MD_BaseAttribs a on a.IdBaseAttrib = (e->>'a')::integer "
                                    "where v.IdInstanceVersion = :v and a.BaseAttribAlias = 'Article.Body'"),
                     {version})
            .toString();
    }

    // The article's text as the card opened from the list shows it; the card is closed again. A text the
    // card cannot read shows a box, which fails the test.
    static QString shownOnCard()
    {
        TfrmInstanceCard *card = openArticleCard();
        EXPECT_NE(card, nullptr);
        TZRRVXMLControl *control = body(card);
        EXPECT_NE(control, nullptr);
        const QString text = control ? control->View()->document()->toPlainText() : QString();
        if (card) {
            card->aCancel->trigger();
            settle();
        }
        return text;
    }

    // The article's text as an open card shows it.
    static QString shownOnCardText(TfrmInstanceCard *card)
    {
        TZRRVXMLControl *control = body(card);
        return control ? control->View()->document()->toPlainText() : QString();
    }

    // The version made current with "Сделать версию текущей" in the window of the card's "Версии объекта",
    // its question answered "Да".
    static void makeCurrent(int version)
    {
        TfrmInstanceCard *card = openArticleCard();
        ASSERT_NE(card, nullptr);
        BoxAnswers boxes({mrYes});
        bool shown = false;
        makeCurrentWhenVersionsShow(version, shown);
        card->aVers->trigger();
        settle();
        EXPECT_TRUE(shown) << "the versions window did not open";
        EXPECT_EQ(boxes.texts.size(), 1) << boxes.texts.join(u'|').toStdString();
        EXPECT_EQ(currentVersion(), version);
        card->aCancel->trigger();
        settle();
    }

    // The line typed at the start of the text in the content editor opened from the card, saved there
    // with Ctrl+S.
    static void typeAtStart(TZRRVXMLControl *control, const QString &line)
    {
        const bool ran = inEditor(control, [&](TfmQELRVXMLEdit *editor) {
            RvEdit *edit = editor->Editor();
            edit->setFocus();
            edit->moveCursor(QTextCursor::Start);
            qvtest::typeText(edit, line);
            QTest::keyClick(edit, Qt::Key_S, Qt::ControlModifier);
            settle();
            EXPECT_FALSE(edit->document()->isModified()) << "not saved in the editor";
        });
        ASSERT_TRUE(ran) << "the editor did not open";
    }
};

namespace {

// The instance's current version.
int currentVersionOf(int article)
{
    return qvtest::adminValue(QStringLiteral("select IdCurrentVersion from MD_Instances where IdInstance = :i"),
                              {article})
        .toInt();
}

// The version with that number.
int versionNumbered(int article, int number)
{
    return qvtest::adminValue(
               QStringLiteral(
                   "select IdInstanceVersion from MD_InstanceVersions where IdInstance = :i and VersionNumber = :n"),
               {article, number})
        .toInt();
}

// The article's links to its style and its pictures, as stored.
QString styleAndPictures(int article)
{
    return qvtest::adminValue(
               QStringLiteral("select string_agg(d.DerivedAttribAlias || '=' || l.IdDerivedInstance, ',' "
                              "order by d.DerivedAttribAlias, l.IdDerivedInstance) "
                              "from MD_DerivedAttrInstances l join MD_DerivedAttribs d "
                              "on d.IdDerivedAttrib = l.IdDerivedAttrib where l.IdInstance = :i "
                              "and d.DerivedAttribAlias in ('Default', 'Article.Pictures')"),
               {article})
        .toString();
}

} // namespace

// The version made current as a user makes it from the list: "Статьи", the article's row, "Версии объекта",
// the version's row, "Сделать версию текущей", "Да".
static void makeCurrentFromList(TMainForm *form, int article, int version)
{
    TfmMetaData *articles = nullptr;
    for (QMdiSubWindow *s : form->MdiArea->subWindowList())
        if (s->windowTitle() == QStringLiteral("Статьи") && s->isVisible())
            articles = qobject_cast<TfmMetaData *>(s);
    if (articles == nullptr)
        articles = qobject_cast<TfmMetaData *>(
            OpenFromDemoMenu(*form, QStringLiteral("Статьи"), TfmMetaData::staticMetaObject));
    ASSERT_NE(articles, nullptr);
    ASSERT_TRUE(articles->Data->spRight->locate(QStringLiteral("IdInstance"), article));
    BoxAnswers boxes({mrYes});
    bool shown = false;
    makeCurrentWhenVersionsShow(version, shown);
    articles->Data->aVers->trigger();
    for (int i = 0; i < 5; ++i) {
        QApplication::processEvents();
        QTest::qWait(10);
    }
    EXPECT_TRUE(shown) << "the versions window did not open";
    EXPECT_EQ(boxes.texts.size(), 1) << boxes.texts.join(u'|').toStdString();
    EXPECT_EQ(currentVersionOf(article), version);
}

// The demo article's text, style and illustration as the demo brings them: made current again after an
// older version was, they are all back.
TEST_F(RichTextSave, TheDemoArticlesContentComesBackWhenItsVersionIsMadeCurrentAgainFromTheList)
{
    const int present = currentVersionOf(kArticle);
    const int first = versionNumbered(kArticle, 1);
    ASSERT_NE(present, first);
    const QString text = shownOnCard();
    ASSERT_TRUE(text.contains(QStringLiteral("Запуск по расписанию"))) << text.toStdString();
    const QString links = styleAndPictures(kArticle);
    ASSERT_TRUE(links.contains(QStringLiteral("Article.Pictures="))) << links.toStdString();
    const QString stored = storedText();

    makeCurrentFromList(form, kArticle, first);
    EXPECT_NE(storedText(), stored);
    makeCurrentFromList(form, kArticle, present);
    EXPECT_EQ(storedText(), stored);
    EXPECT_EQ(styleAndPictures(kArticle), links);
    EXPECT_EQ(shownOnCard(), text);
}

// The demo's signed article: a save through its card, then its first version (stored in an older form,
// signed) made current from the list, then the saved one. The older form is told and kept read-only;
// "Проверить подпись" reads the first version's signature as matching, and the saved version as unsigned.
TEST_F(RichTextSave, AVersionMadeCurrentBringsItsOwnSignatureOrNoneAndAnOlderFormOpensReadOnly)
{
    const int article = 8;
    const int first = versionNumbered(article, 1);
    {
        TfrmInstanceCard *card = openArticleCard(article);
        ASSERT_NE(card, nullptr);
        typeAtStart(body(card), QStringLiteral("Правка. "));
        card->aOk->trigger();
        settle();
    }
    const int saved = currentVersionOf(article);
    ASSERT_NE(saved, first);

    const auto verified = [&](BoxAnswers &boxes, TfrmInstanceCard *card) {
        const qsizetype before = boxes.texts.size();
        card->aVerify->trigger();
        settle();
        return boxes.texts.mid(before).join(u'|');
    };

    makeCurrentFromList(form, article, first);
    {
        BoxAnswers boxes;
        TfrmInstanceCard *card = openArticleCard(article);
        ASSERT_NE(card, nullptr);
        // The card says that it does not read the text and keeps it read-only; opening the text says so
        // again and opens nothing that could write over it.
        const QString unread =
            QStringLiteral("Текст атрибута Текст записан в форме, которую эта программа не читает: "
                           "он не показан и открыт только для чтения, сохранённый текст не изменится.");
        ASSERT_EQ(boxes.texts.size(), 1) << boxes.texts.join(u'|').toStdString();
        EXPECT_EQ(boxes.kinds.first(), MessageBoxKind::Warning);
        EXPECT_TRUE(boxes.texts.first().startsWith(unread)) << boxes.texts.first().toStdString();
        TZRRVXMLControl *control = body(card);
        ASSERT_NE(control, nullptr);
        EXPECT_TRUE(control->Unreadable());
        QTest::mouseDClick(control->View()->viewport(), Qt::LeftButton, {}, QPoint(20, 20));
        settle();
        EXPECT_EQ(QApplication::activeModalWidget(), nullptr) << "an editor opened on the text";
        ASSERT_EQ(boxes.texts.size(), 2) << boxes.texts.join(u'|').toStdString();
        EXPECT_EQ(boxes.texts.last(), unread);
        const QString stored =
            value(QStringLiteral("select s.RvfText from MD_DStoreRvf s where s.IdInstance = 8")).toString();
        EXPECT_TRUE(stored.contains(QStringLiteral("<richview>"))) << "the stored text was changed";
        EXPECT_EQ(verified(boxes, card), QStringLiteral("Цифровая подпись соответствует данным."));
        card->aCancel->trigger();
        settle();
    }

    makeCurrentFromList(form, article, saved);
    {
        BoxAnswers boxes;
        TfrmInstanceCard *card = openArticleCard(article);
        ASSERT_NE(card, nullptr);
        EXPECT_TRUE(boxes.texts.isEmpty()) << boxes.texts.join(u'|').toStdString();
        EXPECT_TRUE(shownOnCardText(card).startsWith(QStringLiteral("Правка. ")));
        EXPECT_EQ(verified(boxes, card), QStringLiteral("Цифровая подпись отсутствует."));
        qvtest::saveScreenshot(card->HostWindow(), QStringLiteral("richtextsave-signature-after-version"));
        card->aCancel->trigger();
        settle();
    }
}

TEST_F(RichTextSave, TheVersionOfASaveHoldsItsTextAndEveryVersionMadeCurrentShowsItsOwnText)
{
    // Two saves, each with a line typed at the start of the text; each version holds the text it saved.
    std::vector<std::pair<int, QString>> saves;
    for (const QString &line : {QStringLiteral("Первая правка. "), QStringLiteral("Вторая правка. ")}) {
        SCOPED_TRACE(line.toStdString());
        const int versionsBefore = versionCount();
        TfrmInstanceCard *card = openArticleCard();
        ASSERT_NE(card, nullptr);
        typeAtStart(body(card), line);
        card->aOk->trigger();
        settle();
        EXPECT_EQ(versionCount(), versionsBefore + 1);
        const int version = currentVersion();
        const QString text = storedText();
        EXPECT_TRUE(text.contains(line.trimmed())) << text.toStdString();
        EXPECT_EQ(versionText(version), text) << "the version of the save lacks the text it saved";
        const QString shown = shownOnCard();
        EXPECT_TRUE(shown.startsWith(line)) << shown.toStdString();
        saves.push_back({version, shown});
    }
    ASSERT_EQ(saves.size(), 2u);
    ASSERT_NE(saves[0].first, saves[1].first);
    EXPECT_TRUE(saves[1].second.startsWith(QStringLiteral("Вторая правка. Первая правка. ")));

    // The earlier version made current, then the later one: the card opened again shows each one's text.
    for (const auto &[version, shown] : saves) {
        SCOPED_TRACE(version);
        makeCurrent(version);
        EXPECT_EQ(storedText(), versionText(version));
        EXPECT_EQ(shownOnCard(), shown);
    }
}

// With the debug switch on, the save first leaves a copy of the text in the debug folder. A copy that
// cannot be written there (a folder stands in its place) never stops the save: the text is stored and
// no box is shown.
TEST_F(RichTextSave, ADebugCopyThatCannotBeWrittenLeavesTheSaveAlone)
{
    const auto commandLine = data->CommandLine;
    data->CommandLine = [] { return QStringList{QStringLiteral("qvclient"), QStringLiteral("DEBUG")}; };
    ASSERT_TRUE(data->IsDebugMode());
    const QString copy = Tdm::DebugFolder() + QStringLiteral("/rv_xml.xml");
    QFile::remove(copy);
    ASSERT_TRUE(QDir().mkpath(copy));
    const auto restore = qScopeGuard([&] {
        data->CommandLine = commandLine;
        QDir(copy).removeRecursively();
    });
    TfrmInstanceCard *card = openArticleCard();
    ASSERT_NE(card, nullptr);
    typeAtStart(body(card), QStringLiteral("Правка при отладке. "));
    card->aOk->trigger();
    settle();
    EXPECT_TRUE(storedText().contains(QStringLiteral("Правка при отладке."))) << storedText().toStdString();
    EXPECT_TRUE(QFileInfo(copy).isDir());
}

// A way for the storage text's statement to fail after the values were sent in the same save.
struct FailingStep {
    const char *name;
    // Run before the card is opened.
    std::function<void()> setup;
    // Run as the cluster's administrator just before the statement that stores the storage text goes out.
    std::function<void(int mainPid)> fault;
    // What the user is told (a part of one box's text).
    QString told;
    // The program offers to connect again, and the login form is filled in.
    bool reconnects;
    // Puts back what the fault changed, before the save is tried again.
    std::function<void()> undo;
};

TEST_F(RichTextSave, ASaveWhoseStorageTextFailsLeavesTheTextAndTheVersionsAsTheyWere)
{
    const QString holder = QStringLiteral("qvt_holder");
    // A login whose role holds every operation but the storing of storage texts, and sees every type and
    // menu entry.
    const QString login = QStringLiteral("qvt_%1_notext").arg(::getpid());
    const QString role = QStringLiteral("Без текста %1").arg(::getpid());
    const QString password = QStringLiteral("Пароль-1");
    const auto asLogin = [&] {
        admin(QStringLiteral("select qv_create_user(:u, :p, string_to_array(:r, chr(1)))"), {login, password, role});
        admin(QStringLiteral(
                  "insert into USR_Permissions (IdRole, IdAction) select r.IdRole, a.IdAction from USR_Roles r, "
                  "USR_Actions a where r.RoleName = :r and a.ObjectName <> 'st_MD_DStoreRvf' on conflict do nothing"),
              {role});
        admin(QStringLiteral("insert into USR_AllowedBaseTypes (IdRole, IdBaseType) select r.IdRole, t.IdBaseType "
                             "from USR_Roles r, MD_BaseTypes t where r.RoleName = :r on conflict do nothing"),
              {role});
        admin(QStringLiteral("insert into USR_AllowedMenuEntries (IdRole, IdMenuEntry) select r.IdRole, m.IdMenuEntry "
                             "from USR_Roles r, APP_MenuEntry m where r.RoleName = :r on conflict do nothing"),
              {role});
        BoxAnswers boxes;
        LogInToDemoAs(*form, login, password);
        settle();
        ASSERT_TRUE(form->MainConn->connected());
        EXPECT_EQ(DemoValue(*form->MainConn, QStringLiteral("select session_user")).toString(), login);
    };
    const std::vector<FailingStep> cases = {
        {"the connection ends", [] {}, [](int pid) { qvtest::endConnection(pid); },
         QStringLiteral("Соединение с сервером базы данных потеряно. Подключиться снова?"), true, [] {}},
        {"another login takes the article", [] {},
         [&](int) {
             admin(QStringLiteral("update APP_CheckOuts set UserName = :u where ItemType = 'I' and DBID = :i"),
                   {holder, kArticle});
         },
         QStringLiteral("заблокирован пользователем ") + holder, false,
         [] {
             admin(QStringLiteral("update APP_CheckOuts set UserName = :u where ItemType = 'I' and DBID = :i"),
                   {qvtest::database().user, kArticle});
         }},
        {"the login's role may not store it", asLogin, [](int) {},
         QStringLiteral("не разрешено изменять форматированный текст экземпляров"), false,
         [&] {
             admin(QStringLiteral(
                       "insert into USR_Permissions (IdRole, IdAction) select r.IdRole, a.IdAction "
                       "from USR_Roles r, USR_Actions a where r.RoleName = :r and a.ObjectName = 'st_MD_DStoreRvf'"),
                   {role});
         }},
    };
    for (const FailingStep &c : cases) {
        SCOPED_TRACE(c.name);
        const QString text = storedText();
        const QString html = storedHtml();
        const int versions = versionCount();
        const int current = currentVersion();
        const QString line = QStringLiteral("Не записано: %1. ").arg(QString::fromUtf8(c.name));
        c.setup();
        if (HasFatalFailure())
            break;

        QPointer<TfrmInstanceCard> card = openArticleCard();
        ASSERT_NE(card, nullptr);
        TZRRVXMLControl *control = body(card);
        ASSERT_NE(control, nullptr);
        typeAtStart(control, line);
        const QString recovery = control->RecoveryFileName();
        ASSERT_TRUE(QFile::exists(recovery)) << "the editor's save keeps a recovery copy";

        const int pid = DemoValue(*form->MainConn, QStringLiteral("select pg_backend_pid()")).toInt();
        int fired = 0;
        const auto previous = form->MainConn->OnWillExecute;
        form->MainConn->OnWillExecute = [&](qv::data::Connection *connection, qv::data::Connection::ExecuteInfo &info) {
            if (previous)
                previous(connection, info);
            if (fired == 0 && info.statement.contains(QLatin1String("st_MD_DStoreRvf"), Qt::CaseInsensitive)) {
                ++fired;
                c.fault(pid);
            }
        };
        {
            BoxAnswers boxes({mrYes}, mrNo);
            if (c.reconnects)
                qvtest::logInAgainWhenAsked();
            card->aOk->trigger();
            for (int i = 0; i < 50 && !form->MainConn->connected(); ++i)
                QTest::qWait(100);
            settle();
            form->MainConn->OnWillExecute = previous;
            ASSERT_TRUE(form->MainConn->connected()) << boxes.texts.join(u'|').toStdString();
            EXPECT_EQ(fired, 1) << "the storage text was not written on its own statement";
            EXPECT_TRUE(std::any_of(boxes.texts.begin(), boxes.texts.end(), [&](const QString &t) {
                return t.contains(c.told);
            })) << boxes.texts.join(u'|').toStdString();
        }
        c.undo();

        EXPECT_EQ(storedText(), text) << "the stored text changed";
        EXPECT_EQ(storedHtml(), html) << "the text's value changed";
        EXPECT_EQ(versionCount(), versions) << "a version was recorded";
        EXPECT_EQ(currentVersion(), current);
        EXPECT_EQ(versionText(current), text);
        ASSERT_TRUE(card) << "the card closed as if saved";
        EXPECT_TRUE(card->Modified);
        EXPECT_TRUE(control->View()->document()->toPlainText().startsWith(line));
        EXPECT_TRUE(QFile::exists(recovery)) << "the recovery copy went with a save that did not hold";

        // The same OK once nothing is in the way saves the text, the value and the version together.
        card->aOk->trigger();
        settle();
        EXPECT_TRUE(!card || !card->Modified) << "the card did not save";
        const QString saved = storedText();
        EXPECT_TRUE(saved.contains(line.trimmed())) << saved.toStdString();
        EXPECT_NE(storedHtml(), html);
        EXPECT_EQ(versionCount(), versions + 1);
        EXPECT_EQ(versionText(currentVersion()), saved);
        EXPECT_FALSE(QFile::exists(recovery));
        EXPECT_TRUE(shownOnCard().startsWith(line));
    }
    for (QMdiSubWindow *w : form->MdiArea->subWindowList())
        w->close();
    settle();
    if (DemoValue(*form->MainConn, QStringLiteral("select session_user")).toString() != qvtest::database().user) {
        LogInToDemo(*form);
        settle();
    }
    admin(QStringLiteral("select qv_drop_user(:u)"), {login});
}

// A recovery copy left by an editor save that never reached the database (the program ended; here the card
// went without saving) and restored with "Да" at the next opening is a change: the editor opens it changed
// and closing asks to save it. "Да" there makes it the card's text, and the card's OK stores it and removes
// the copy; "Нет" keeps the card's text, and a card save that does not hold the copy (another field
// changed) keeps the copy, which the next opening offers again.
TEST_F(RichTextSave, ARestoredRecoveryCopyIsAChangeAndGoesOnlyWithASaveThatHoldsIt)
{
    const QString original = storedText();
    const QString line = QStringLiteral("Восстановлено. ");
    QString recovery;
    QString copy;
    {
        // The copy as the editor's save writes it: a line typed and Ctrl+S, then the card closed without
        // saving.
        TfrmInstanceCard *card = openArticleCard();
        ASSERT_NE(card, nullptr);
        TZRRVXMLControl *control = body(card);
        ASSERT_NE(control, nullptr);
        typeAtStart(control, line);
        recovery = control->RecoveryFileName();
        copy = rvrecovery::read(recovery).value_or(QString());
        ASSERT_TRUE(copy.contains(line.trimmed()));
        BoxAnswers boxes({mrNo});
        closeCard(card);
    }
    ASSERT_EQ(storedText(), original);
    const auto cleanUp = qScopeGuard([&] {
        rvrecovery::remove(recovery);
        restoreBody(kArticle, original);
    });

    const struct {
        const char *name;
        int closeAnswer;
        bool stored;
    } cases[] = {
        {"the restored text saved in the editor", mrYes, true},
        {"the restored text not saved in the editor", mrNo, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        restoreBody(kArticle, original);
        rvrecovery::write(recovery, copy);
        TfrmInstanceCard *card = openArticleCard();
        ASSERT_NE(card, nullptr);
        TZRRVXMLControl *control = body(card);
        ASSERT_NE(control, nullptr);
        BoxAnswers boxes({mrYes, c.closeAnswer});
        QString shown;
        bool changed = false;
        bool saveEnabled = false;
        bool changedAfterUndo = false;
        const bool ran = inEditor(control, [&](TfmQELRVXMLEdit *editor) {
            RvEdit *edit = editor->Editor();
            shown = edit->toPlainText();
            changed = edit->document()->isModified();
            saveEnabled = editor->SaveAction()->isEnabled();
            // A word typed and undone again leaves the restored text changed.
            edit->setFocus();
            edit->moveCursor(QTextCursor::End);
            qvtest::typeText(edit, QStringLiteral("x"));
            QTest::keyClick(edit, Qt::Key_Z, Qt::ControlModifier);
            settle();
            EXPECT_EQ(edit->toPlainText(), shown) << "the typing was not undone";
            changedAfterUndo = edit->document()->isModified();
        });
        ASSERT_TRUE(ran) << "the editor did not open";
        EXPECT_EQ(boxes.texts.size(), 2) << boxes.texts.join(u'|').toStdString();
        EXPECT_TRUE(boxes.texts.value(0).startsWith(QStringLiteral("Обнаружена сохраненная версия текста от")));
        EXPECT_EQ(boxes.texts.value(1), QStringLiteral("Были сделаны изменения. Хотите их сохранить?"));
        EXPECT_TRUE(shown.startsWith(line)) << shown.toStdString();
        EXPECT_TRUE(changed) << "the restored text opened as unchanged";
        EXPECT_TRUE(saveEnabled);
        EXPECT_TRUE(changedAfterUndo) << "an undo made the restored text unchanged";
        EXPECT_EQ(control->View()->document()->toPlainText().startsWith(line), c.stored);

        // Another field changed as well, so that the card saves whatever the text.
        auto *title =
            qobject_cast<TZRAttributeControl *>(card->FindAttribControl(QStringLiteral("Article.Title"), false));
        ASSERT_NE(title, nullptr);
        ASSERT_NE(title->Control(), nullptr);
        title->Control()->setFocus();
        QTest::keyClick(title->Control(), Qt::Key_End);
        qvtest::typeText(title->Control(), QStringLiteral(" 2"));
        EXPECT_TRUE(card->Modified);
        closeCard(card, true);
        EXPECT_EQ(storedText().contains(line.trimmed()), c.stored) << storedText().toStdString();
        EXPECT_EQ(QFile::exists(recovery), !c.stored) << "the copy goes only with a save that holds it";
    }

    // The copy kept is offered at the next opening.
    TfrmInstanceCard *card = openArticleCard();
    ASSERT_NE(card, nullptr);
    BoxAnswers boxes({mrNo});
    ASSERT_TRUE(inEditor(body(card), [](TfmQELRVXMLEdit *) {}));
    ASSERT_EQ(boxes.texts.size(), 1);
    EXPECT_TRUE(boxes.texts.at(0).startsWith(QStringLiteral("Обнаружена сохраненная версия текста от")));
    EXPECT_FALSE(QFile::exists(recovery)) << "\"Нет\" removes the copy";
    closeCard(card);
}

// The connection is lost under a statement run while the content editor of the article's card shows: the
// program closes its windows, the card's among them, while the editor's loop runs. The program goes on: the
// editor is closed later, and the card is gone once the editor is done.
TEST_F(RichTextSave, ALostConnectionUnderTheContentEditorClosesTheCardOnceTheEditorIsDone)
{
    const qvtest::Watchdog watchdog(60);
    QPointer<TfrmInstanceCard> card = openArticleCard();
    ASSERT_NE(card, nullptr);
    TZRRVXMLControl *control = body(card);
    ASSERT_NE(control, nullptr);
    const int pid = DemoValue(*form->MainConn, QStringLiteral("select pg_backend_pid()")).toInt();
    QPointer<QWidget> window = card->HostWindow();
    bool failed = false, stillShown = false;
    BoxAnswers boxes({}, mrNo);
    qvtest::whenModalShown([&](QWidget *modal) {
        QPointer<QWidget> editor = qobject_cast<TfmQELRVXMLEdit *>(modal);
        ASSERT_FALSE(editor.isNull()) << modal->metaObject()->className();
        ASSERT_TRUE(qvtest::endConnection(pid));
        try {
            DemoValue(*form->MainConn, QStringLiteral("select 1"));
        } catch (const std::exception &) {
            failed = true;
        }
        // The editor stays a while: the program's closing of the windows runs in its loop.
        QTimer::singleShot(300, modal, [&, editor] {
            stillShown = editor && editor->isVisible();
            if (editor)
                editor->close();
        });
    });
    QTest::mouseDClick(control->View()->viewport(), Qt::LeftButton, {}, QPoint(20, 20));
    for (int i = 0; i < 5; ++i) {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        settle();
    }
    EXPECT_TRUE(failed);
    EXPECT_TRUE(stillShown);
    EXPECT_TRUE(window.isNull()) << "the card stayed";
    if (!form->MainConn->connected())
        LogInToDemo(*form);
    settle();
    EXPECT_TRUE(form->MainConn->connected());
}

} // namespace
