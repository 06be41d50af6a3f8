// The instance card window: modal results, presets in and out, the second card of a new link, the
// previous/next navigation, the MDI window in the main window's list, the stored window size, and the
// browser's preview frame.

#include "instancecardtest.h"

#include "cards/card/tfminstancecard.h"
#include "cards/card/tfrminstancepreview.h"
#include "cards/framework/tzrattributecontrol.h"
#include "platform/controls/panel.h"
#include "platform/core/variant.h"
#include "platform/registry/registry.h"
#include "platform/xml/xmldocument.h"
#include "qel_common/basetypemodel/tdefaultvalue.h"
#include "qvtest.h"
#include "shell/main/shelltexts.h"
#include "shell/main/tmainform.h"
#include "shell/ui/tregistryinifile.h"
#include "shell/main/twindowlist.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QMdiArea>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

// Fixture for the instance card window tests, built on InstanceCardTest, which supplies the
// article and author types, the attribute aliases, the queued save-question answers and the layout
// helpers.
class InstanceCardWindow : public InstanceCardTest {
protected:
    void SetUp() override
    {
        InstanceCardTest::SetUp();
        // Points the shared service hook at the real modal-card function, so a card opened through
        // that hook (such as the second card of a new link) comes up as a modal that
        // qvtest::whenModalShown can catch.
        NeighbourServices().ShowInstanceCardModal = &InstCard::ShowInstanceCardModal;
    }

    QString cardProps() const
    {
        // The card properties go at the end of every stored layout. PromptSaveOnClose = True is
        // what makes a changed card ask the save question that the queued answers (mrYes, mrNo,
        // mrCancel) reply to.
        return QStringLiteral("  object CardProperties: TZRCardProperties\n    Left = 490\n    Top = 4\n"
                              "    PromptSaveOnClose = True\n  end\n");
    }
    // Title, lead, pages (read-only) and the single link.
    void storeArticleLayout(const QString &preview = QString())
    {
        // The pages control is marked ControlReadOnly. The presets test relies on this: a
        // read-only control is not filled from a preset, but its value is still read back into it.
        const QString readOnlyPages = QStringLiteral("  object zrPages: TTestTextControl\n    Left = 8\n    Top = 104\n"
                                                     "    Width = 480\n    Height = 40\n    AttribAlias = '%1'\n"
                                                     "    ControlReadOnly = True\n  end\n")
                                          .arg(aPages);
        // Controls are stacked at tops 8, 56, 104 and 152. The optional preview text is stored as
        // the type's preview layout; when it is empty, the browser preview has nothing to show.
        storeLayout(articleType,
                    layoutText(controlBlock(QStringLiteral("zrTitle"), QStringLiteral("TTestTextControl"), aTitle, 8) +
                               controlBlock(QStringLiteral("zrLead"), QStringLiteral("TTestTextControl"), aLead, 56) +
                               readOnlyPages +
                               controlBlock(QStringLiteral("zrEditor"), QStringLiteral("TCardTestSingleLink"), dRubric,
                                            152) +
                               cardProps()),
                    preview);
    }
    // Works for both a modal dialog and an MDI host window. It returns null when the window holds
    // no card, so callers assert on the result.
    static TfrmInstanceCard *cardIn(QWidget *window) { return window->findChild<TfrmInstanceCard *>(); }
    static void setText(TfrmInstanceCard &card, const QString &alias, const QString &text)
    {
        // The cast yields null both when no control has the alias and when the control is not a
        // TTestTextControl.
        auto *control = qobject_cast<TTestTextControl *>(card.FindAttribControl(alias, false));
        // An ASSERT inside a void helper only returns from the helper; the calling test goes on,
        // with the failure recorded.
        ASSERT_NE(control, nullptr) << alias.toStdString();
        // Both the control's new value and its visible edit are set, so the card sees a change and
        // the edit shows the same text.
        control->SetNewValue(text);
        control->Edit()->setText(text);
    }
    static QString textOf(TfrmInstanceCard &card, const QString &alias)
    {
        auto *control = qobject_cast<TTestTextControl *>(card.FindAttribControl(alias, false));
        return control ? control->Edit()->text() : QStringLiteral("<none>");
    }
    int attribId(const QString &alias)
    {
        // Resolves the attribute id from the metadata table, for the preset that names its
        // attribute by id instead of by alias.
        return sql("select IdBaseAttrib from MD_BaseAttribs where BaseAttribAlias = :a", {alias}).toInt();
    }
    QString titleOf(int id)
    {
        qv::xml::XmlDocument doc;
        // Reads the instance back through the exchange's XML, so the check sees what was stored,
        // not what the card's controls hold.
        exchange->LoadInstanceXML(articleType, id, doc);
        return valueOf(doc, aTitle);
    }
    // Registry key under which the card window keeps its layout; the MDI test deletes it first, so
    // every width or height read there was written by that test.
    static QString layoutKey() { return ShellText::RegistryRoot() + QStringLiteral("Application\\Layout\\fmInstanceCard"); }
    // Counts the instance's 'I' rows in APP_CheckOuts; 0 after a card closes means the card left
    // no lock behind.
    int checkOuts(int id) { return sql("select count(*) from APP_CheckOuts where ItemType = 'I' and DBID = :i", {id}).toInt(); }
};

// What the user does in a modal card, and what ShowInstanceCard returns.
TEST_F(InstanceCardWindow, AModalCardReturnsTheNewIdTheNavigationTagOrZero)
{
    storeArticleLayout();
    // Created before any card runs, so an id returned by the new-card case must be greater than
    // this one.
    const int existing = newArticle(QStringLiteral("Старая"));
    struct Case {
        const char *name;
        int idInstance;
        std::function<void(TfrmInstanceCard &)> act;
        QList<int> answers; // of the save question
        int expected;       // 1: a new id
        QString title;      // of the existing article afterwards
    };
    // The cases run in order and share the existing article. Only the last case saves, so every
    // earlier case still expects the title "Старая".
    const std::vector<Case> cases = {
        {"ok on a new card (-5 taken as 0)", -5,
         [this](TfrmInstanceCard &c) {
             setText(c, aTitle, QStringLiteral("Новая"));
             // OK on a new card stores a new article and returns its id. The case passes -5, and
             // the card treats it like 0, as a new instance.
             c.aOk->trigger();
         },
         {}, 1, QStringLiteral("Старая")},
        {"cancel on a new card", 0, [](TfrmInstanceCard &c) { c.aCancel->trigger(); }, {}, 0, QStringLiteral("Старая")},
        {"previous", existing, [](TfrmInstanceCard &c) { c.aPrev->trigger(); }, {}, -2, QStringLiteral("Старая")},
        {"next after a change, not saved", existing,
         [this](TfrmInstanceCard &c) {
             // The change makes Next ask the save question. mrNo discards the edit, so the stored
             // title stays as it was and the navigation tag -1 is still returned.
             setText(c, aTitle, QStringLiteral("Изменена"));
             c.aNext->trigger();
         },
         {mrNo}, -1, QStringLiteral("Старая")},
        {"next after a change, saved by the question", existing,
         [this](TfrmInstanceCard &c) {
             // mrYes saves the edit before the card moves on, so the stored title becomes
             // "Сохранена" while the result is still -1.
             setText(c, aTitle, QStringLiteral("Сохранена"));
             c.aNext->trigger();
         },
         {mrYes}, -1, QStringLiteral("Сохранена")},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.name);
        // Each case queues exactly the answers its save question needs; the check after the loop
        // proves every one was used.
        answers = k.answers;
        QString caption;
        bool prevVisible = false;
        // The callback runs when the card's dialog appears, inside its modal loop. The action
        // closes the card, which lets ShowInstanceCard return.
        qvtest::whenModalShown([&](QWidget *modal) {
            TfrmInstanceCard *card = cardIn(modal);
            ASSERT_NE(card, nullptr);
            caption = modal->windowTitle();
            prevVisible = card->aPrev->isVisible();
            k.act(*card);
        });
        // The navigate callback answers true for both directions, so the previous button is
        // visible in every case, including a new card.
        const int result = ShowInstanceCard(k.idInstance, articleType, nullptr, false, QString(),
                                            [](bool, bool) { return true; }, true, nullptr, nullptr);
        EXPECT_TRUE(prevVisible);
        // The value 1 only marks "a new id is expected", because the real id is not known in
        // advance; that result is checked against the stored title instead.
        if (k.expected == 1) {
            EXPECT_GT(result, existing);
            EXPECT_EQ(titleOf(result), QStringLiteral("Новая"));
            EXPECT_EQ(caption, QStringLiteral("Статья - Новый объект"));
        } else {
            // Cancel gives 0. Previous gives -2 and Next gives -1, the card's navigation tags.
            EXPECT_EQ(result, k.expected);
        }
        EXPECT_EQ(titleOf(existing), k.title);
        // No case may leave the existing article checked out, including the ones that leave
        // through Previous or Next.
        EXPECT_EQ(checkOuts(existing), 0);
    }
    // An answer left in the queue would mean a save question was expected but never asked.
    EXPECT_TRUE(answers.isEmpty());
}

TEST_F(InstanceCardWindow, PresetsFillTheControlsAndAModalCardReadsThemBack)
{
    storeArticleLayout();
    // This preset names its attribute by alias only (id 0).
    TDefaultValue byAlias(0, aTitle, QStringLiteral("Заголовок"), false);
    // This preset names its attribute by id, with an empty alias.
    TDefaultValue byId(attribId(aLead), QString(), QStringLiteral("Вводка"), false);
    // No control on the layout carries this alias, so the preset must come back untouched.
    TDefaultValue missing(0, articleAlias + QStringLiteral(".Nothing"), QStringLiteral("остаётся"), false);
    TDefaultValue readOnly(0, aPages, QStringLiteral("99"), false);
    TDefaultValue nullPreset(0, aFee, qv::nullVariant(), false);
    // The last argument marks this preset as a derived link; its value is an author id.
    TDefaultValue link(0, dRubric, author1, true);
    const QList<TDefaultValue *> presets{&byAlias, &byId, &missing, &readOnly, &nullPreset, &link};

    QStringList shown;
    qvtest::whenModalShown([&](QWidget *modal) {
        TfrmInstanceCard *card = cardIn(modal);
        ASSERT_NE(card, nullptr);
        shown << textOf(*card, aTitle) << textOf(*card, aLead) << textOf(*card, aPages);
        // Passing true finds the derived (link) editor, which the plain text lookup helper does
        // not cover.
        auto *editor = qobject_cast<TZRDerivedControl *>(card->FindAttribControl(dRubric, true));
        ASSERT_NE(editor, nullptr);
        shown << QString::number(editor->DerivedValue(0));
        // The title is edited and the card is then cancelled with mrNo. The presets are still read
        // back from the controls, which is why byAlias ends up "Исправлен".
        setText(*card, aTitle, QStringLiteral("Исправлен"));
        answers = {mrNo};
        card->aCancel->trigger();
    });
    // A cancelled modal card returns 0.
    EXPECT_EQ(ShowInstanceCardModal(0, articleType, &presets, false), 0);
    // The read-only pages keep the attribute's default.
    EXPECT_EQ(shown, (QStringList{QStringLiteral("Заголовок"), QStringLiteral("Вводка"), QStringLiteral("12"),
                                  QString::number(author1)}));
    EXPECT_EQ(byAlias.Value.toString(), QStringLiteral("Исправлен"));
    EXPECT_EQ(byId.Value.toString(), QStringLiteral("Вводка"));
    // No control: untouched. Read-only control: not filled, but read back.
    EXPECT_EQ(missing.Value.toString(), QStringLiteral("остаётся"));
    // The read-only control kept the attribute default "12", and that value is what the preset
    // receives back, not its own "99".
    EXPECT_EQ(readOnly.Value.toString(), QStringLiteral("12"));
    EXPECT_TRUE(qv::isNull(nullPreset.Value)) << "no control for the fee on this layout";
    EXPECT_EQ(link.Value.toInt(), author1);
}

TEST_F(InstanceCardWindow, ADerivedPresetOfZeroOpensASecondCardAndCancellingLeavesTheLinkEmpty)
{
    storeArticleLayout();
    // A derived preset of 0 asks for a new linked instance, so opening the article card also opens
    // a second card for the author.
    TDefaultValue link(0, dRubric, 0, true);
    const QList<TDefaultValue *> presets{&link};
    QString secondCaption;
    int secondType = 0;
    // The start values differ from the expected ones (-1 against 0, 0 against -1), so a timer that
    // never ran shows up as failures.
    int pendingAfter = -1;
    int linkAfter = 0;
    // The second card opens as soon as the first one runs its event loop: it is the first modal seen.
    qvtest::whenModalShown([&](QWidget *second) {
        TfrmInstanceCard *other = cardIn(second);
        ASSERT_NE(other, nullptr);
        secondCaption = second->windowTitle();
        secondType = other->IdBaseType;
        // Cancelling the second card returns control to the first card, whose modal loop is still
        // running.
        other->aCancel->trigger();
        // Waits 100 ms, letting the second card close and the first become the active modal,
        // before reading the first card's state.
        QTimer::singleShot(100, qApp, [&] {
            QWidget *first = QApplication::activeModalWidget();
            ASSERT_NE(first, nullptr);
            TfrmInstanceCard *card = cardIn(first);
            ASSERT_NE(card, nullptr);
            // After the cancel the first card must hold no pending derived entries.
            pendingAfter = int(card->PendingDerived.size());
            auto *editor = qobject_cast<TZRDerivedControl *>(card->FindAttribControl(dRubric, true));
            // If the editor is missing, this yields 0, which fails the check below; the test
            // expects -1 from a present editor.
            linkAfter = editor ? editor->DerivedValue(0) : 0;
            // Rejecting the first card ends ShowInstanceCardModal with 0.
            static_cast<QDialog *>(first)->reject();
        });
    });
    EXPECT_EQ(ShowInstanceCardModal(0, articleType, &presets, false), 0);
    EXPECT_EQ(secondCaption, QStringLiteral("Редактор"));
    EXPECT_EQ(secondType, authorType);
    EXPECT_EQ(pendingAfter, 0);
    EXPECT_EQ(linkAfter, -1);
    // The link preset comes back null, not 0, because the new author was never created.
    EXPECT_TRUE(qv::isNull(link.Value));
}

TEST_F(InstanceCardWindow, AnMdiCardIsListedNavigatesAfterTheCloseQueryAndStoresOnlyADefaultLayoutSize)
{
    storeArticleLayout();
    const int first = newArticle(QStringLiteral("Первая"));
    // The main form is the MDI host; OpenInstanceCard puts the card into its MdiArea and its
    // window list.
    TMainForm main;
    main.resize(1000, 700);
    main.show();
    // Deleting the stored layout key first means any width read later must have been written by
    // this test.
    qv::Registry().deleteKey(u'\\' + layoutKey());

    QList<QPair<bool, bool>> calls;
    TInstanceNavigate navigate = [&](bool previous, bool go) {
        calls.append({previous, go});
        // Only Next is available, so aPrev is disabled and aNext enabled once the card opens.
        return !previous; // only a next instance
    };
    TfrmInstanceCard *card = nullptr;
    // Returns the opened id and fills card. The card variable is later reset to null when the
    // window is destroyed.
    EXPECT_EQ(OpenInstanceCard(first, articleType, false, navigate, nullptr, &card), first);
    ASSERT_NE(card, nullptr);
    QWidget *window = card->HostWindow();
    EXPECT_EQ(main.iWindows->Count(), 1);
    EXPECT_EQ(main.iWindows->Window(0), window);
    EXPECT_EQ(main.iWindows->Caption(0), QStringLiteral("Статья - Первая"));
    EXPECT_EQ(main.MdiArea->subWindowList().size(), 1);
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Статья - Первая"));
    EXPECT_FALSE(card->aPrev->isEnabled());
    EXPECT_TRUE(card->aNext->isEnabled());
    // An open editing card holds one check-out on its instance.
    EXPECT_EQ(checkOuts(first), 1);
    qvtest::saveScreenshot(&main, QStringLiteral("instancecard-mdi"));

    // A change: Cancel in the save question stops the move; No lets it go on.
    setText(*card, aTitle, QStringLiteral("Другая"));
    calls.clear();
    // mrCancel in the save question stops the move before navigate is called, so the tag stays 0.
    answers = {mrCancel};
    card->aNext->trigger();
    EXPECT_TRUE(calls.isEmpty());
    EXPECT_EQ(card->NavigationTag, 0);
    // mrNo discards the change and navigates: navigate is called once with (previous = false, go =
    // true), the tag becomes -1, and the stored title stays "Первая".
    answers = {mrNo};
    card->aNext->trigger();
    EXPECT_EQ(calls, (QList<QPair<bool, bool>>{{false, true}}));
    EXPECT_EQ(card->NavigationTag, -1);
    EXPECT_EQ(titleOf(first), QStringLiteral("Первая"));

    // Renamed and applied: the caption names the instance anew, and the window list follows it.
    setText(*card, aTitle, QStringLiteral("Переименована"));
    // Apply stores the new title. The window caption and the main form's window-list entry both
    // follow it.
    card->aApply->trigger();
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Статья - Переименована"));
    EXPECT_EQ(main.iWindows->Caption(0), window->windowTitle());

    // Closing: out of the list, the card variable cleared, checked in; a stored layout keeps no size.
    window->close();
    // The window is freed through deleteLater, so posted deferred deletes are flushed before the
    // card pointer, window list and check-outs are checked.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(card, nullptr);
    EXPECT_EQ(main.iWindows->Count(), 0);
    EXPECT_EQ(checkOuts(first), 0);
    {
        TRegistryIniFile ini(layoutKey());
        // The article has a stored layout, so closing writes no Width; ReadInteger returns the -1
        // default.
        EXPECT_EQ(ini.ReadInteger(QStringLiteral("Layout"), QStringLiteral("Width"), -1), -1);
    }

    // The author has no stored layout: its window size is kept.
    EXPECT_EQ(OpenInstanceCard(author1, authorType, false, {}, nullptr, &card), author1);
    ASSERT_NE(card, nullptr);
    // The author type has no stored layout, so the card uses its default layout. No navigate
    // callback is given, so the previous button is hidden.
    EXPECT_TRUE(card->DefaultLayout);
    EXPECT_FALSE(card->aPrev->isVisible());
    window = card->HostWindow();
    // A 700 by 500 window, closed, must leave Width = 700 under the layout key.
    window->resize(700, 500);
    window->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    {
        TRegistryIniFile ini(layoutKey());
        EXPECT_EQ(ini.ReadInteger(QStringLiteral("Layout"), QStringLiteral("Width"), -1), 700);
    }

    // A modal card of the default layout keeps the size the user gave it, and the next one starts at it.
    QList<QSize> shown;
    // The first modal records its opening size, then is resized to 720 by 520 before being
    // cancelled; that size is stored on close.
    qvtest::whenModalShown([&](QWidget *modal) {
        shown << modal->size();
        modal->resize(720, 520);
        cardIn(modal)->aCancel->trigger();
    });
    ShowInstanceCardModal(author1, authorType, nullptr, false);
    // The second modal must open at the 720 by 520 the first one stored, and the registry must
    // hold Height = 520.
    qvtest::whenModalShown([&](QWidget *modal) {
        shown << modal->size();
        cardIn(modal)->aCancel->trigger();
    });
    ShowInstanceCardModal(author1, authorType, nullptr, false);
    ASSERT_EQ(shown.size(), 2);
    EXPECT_EQ(shown[1], QSize(720, 520));
    TRegistryIniFile ini(layoutKey());
    EXPECT_EQ(ini.ReadInteger(QStringLiteral("Layout"), QStringLiteral("Height"), -1), 520);
}

TEST_F(InstanceCardWindow, OpeningErrorsReachTheCallerAndTheWindowIsFreed)
{
    TMainForm main;
    main.show();
    // Type -777 makes both the modal and the MDI entry points throw qv::Exception to the caller.
    EXPECT_THROW(ShowInstanceCard(0, -777, nullptr, false, QString(), {}, true, nullptr, nullptr), qv::Exception);
    EXPECT_THROW(OpenInstanceCard(0, -777, false, {}, nullptr, nullptr), qv::Exception);
    // Flushing deferred deletes frees any window that was made before the error, so the empty MDI
    // area and window list prove nothing stayed behind.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(main.MdiArea->subWindowList().isEmpty());
    EXPECT_EQ(main.iWindows->Count(), 0);
}

TEST_F(InstanceCardWindow, APreviewWithoutAPreviewLayoutSaysSoAndChecksNothingOut)
{
    storeArticleLayout();
    const int id = newArticle(QStringLiteral("Просматриваемая"));
    {
        // The preview is scoped so it is destroyed before the message boxes are checked.
        TfrmInstancePreview preview;
        preview.resize(500, 500);
        preview.OpenInstance(id, articleType, false);
        EXPECT_TRUE(preview.IsPreview());
        // With no preview layout stored, the preview makes no controls and only shows "Просмотр
        // невозможен" in its root panel.
        EXPECT_TRUE(preview.Controls.isEmpty());
        EXPECT_EQ(preview.pRoot->caption(), QStringLiteral("Просмотр невозможен"));
        EXPECT_FALSE(preview.aOk->isVisible());
        EXPECT_FALSE(preview.aPrev->isVisible());
        EXPECT_FALSE(preview.bService->isVisibleTo(&preview));
        EXPECT_FALSE(preview.bStatus->isVisibleTo(&preview));
        // Opening a preview takes no check-out.
        EXPECT_EQ(checkOuts(id), 0);
        preview.show();
        qvtest::saveScreenshot(&preview, QStringLiteral("instancecard-preview-none"));
    }
    // The preview showed no message box, either while open or while being destroyed.
    EXPECT_TRUE(takeBoxes().isEmpty());

    // Held by another card of this client: the preview leaves the lock alone.
    ASSERT_TRUE(data->SetInstanceCheckOut(id, 0));
    // Now a preview layout with only the title control is stored, so the preview shows exactly one
    // control filled from the instance.
    storeArticleLayout(layoutText(controlBlock(QStringLiteral("zrTitle"), QStringLiteral("TTestTextControl"), aTitle, 8)));
    {
        TfrmInstancePreview preview;
        preview.resize(500, 500);
        preview.OpenInstance(id, articleType, false);
        ASSERT_EQ(preview.Controls.size(), 1);
        EXPECT_EQ(textOf(preview, aTitle), QStringLiteral("Просматриваемая"));
        preview.show();
        qvtest::saveScreenshot(&preview, QStringLiteral("instancecard-preview"));
    }
    // The check-out set before the preview opened is still there after the preview is destroyed.
    EXPECT_EQ(checkOuts(id), 1);
    data->SetInstanceCheckOut(id, 2);
}

} // namespace
