// The end the system asks for: SIGTERM while a card is open with an edit, and its content editor open with
// text typed and not saved. The program closes as its own "Выход" does when no one can answer: the editor's
// text is kept as a recovery copy, nothing is saved, the card gives its instance back and the main window
// closes. The signal goes to the process itself, so the test runs in a fresh process of its own, where a
// signal the program does not take ends only that process.

#include "sweepfixture.h"

#include "app/endsignals.h"
#include "cards/card/tfminstancecard.h"
#include "cards/card/tfrminstancecard.h"
#include "cards/framework/tzrattributecontrol.h"
#include "platform/richview/rvedit.h"
#include "richtext/tfmqelrvxmledit.h"
#include "richtext_forms/rvrecoveryfiles.h"
#include "richtext_forms/tzrrvxmlcontrol.h"

#include "loadedlibraries.h"
#include "typetext.h"
#include "watchdog.h"

#include <QSignalSpy>
#include <QTest>

#include <csignal>

namespace {

using EndSignals = ProgramTest;

TEST_F(EndSignals, SigtermClosesAsTheProgramsExitDoesAndKeepsTheUnsavedRichText)
{
    if (!qvtest::inFreshProcess()) {
        qvtest::runAloneInFreshProcess();
        return;
    }
    const qvtest::Watchdog watchdog(180);
    EndOnTerminationSignals();
    const int article = 7;
    const int type = DemoValue(*form->MainConn, QStringLiteral("select IdBaseType from MD_Instances where IdInstance = :i"),
                               {article})
                         .toInt();
    const QString title = DemoValue(*form->MainConn,
                                    QStringLiteral("select InstanceName from MD_Instances where IdInstance = :i"), {article})
                              .toString();
    OpenInstanceCard(article, type, false, {}, form, &openedCard);
    settle();
    ASSERT_NE(openedCard, nullptr);
    ASSERT_FALSE(openedCard->ViewOnly);
    const auto checkedOut = [&] {
        return DemoValue(*form->MainConn,
                         QStringLiteral("select count(*) from APP_CheckOuts where ItemType = 'I' and DBID = :i"), {article})
            .toInt();
    };
    ASSERT_EQ(checkedOut(), 1);

    // An edit of the title, and text typed into the content editor, which is still open when the signal comes.
    auto *titleControl =
        qobject_cast<TZRAttributeControl *>(openedCard->FindAttribControl(QStringLiteral("Article.Title"), false));
    ASSERT_NE(titleControl, nullptr);
    titleControl->SetNewValue(QStringLiteral("SIGTERM-TITLE"));
    auto *body = dynamic_cast<TZRRVXMLControl *>(openedCard->FindAttribControl(QStringLiteral("Article.Body"), false));
    ASSERT_NE(body, nullptr);
    const QString recovery = body->RecoveryFileName();
    rvrecovery::remove(recovery);
    QStringList boxes;
    SetMessageBoxHandler([&boxes](MessageBoxKind, const QString &text, const QString &) {
        boxes << text;
        return int(mrCancel);
    });
    QSignalSpy closed(form, &TMainForm::closed);
    bool typed = false;
    qvtest::whenModalShown([&](QWidget *modal) {
        auto *editor = qobject_cast<TfmQELRVXMLEdit *>(modal);
        ASSERT_NE(editor, nullptr) << modal->metaObject()->className();
        editor->Editor()->setFocus();
        qvtest::typeText(editor->Editor(), QStringLiteral("SIGTERM-TEXT "));
        typed = editor->Editor()->toPlainText().contains(QStringLiteral("SIGTERM-TEXT"));
        ::kill(::getpid(), SIGTERM);
    });
    QTest::mouseDClick(body->View()->viewport(), Qt::LeftButton, {}, QPoint(20, 20));
    EXPECT_TRUE(QTest::qWaitFor([&] { return closed.count() > 0; }, 60000)) << "the main window did not close";
    settle();
    EXPECT_TRUE(typed);

    EXPECT_EQ(boxes, QStringList()) << "a question was asked with no one to answer it";
    EXPECT_EQ(checkedOut(), 0) << "the card did not give its instance back";
    EXPECT_EQ(DemoValue(*form->MainConn, QStringLiteral("select InstanceName from MD_Instances where IdInstance = :i"),
                        {article})
                  .toString(),
              title)
        << "the card's edit was saved without the user";
    EXPECT_TRUE(rvrecovery::read(recovery).value_or(QString()).contains(QStringLiteral("SIGTERM-TEXT")))
        << "the typed text was not kept as a recovery copy";
    rvrecovery::remove(recovery);
    SetMessageBoxHandler(nullptr);
}

} // namespace
