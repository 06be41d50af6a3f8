// The demo's manuscript card, opened as the instance lists open cards: the recently-used list filled
// with the publishers already stored, the combo and the plain-look link to authors, the plain-look text
// and date, and the three card buttons, whose change handler shows a message. The screenshot shows the
// card with the list open.

#include "cards/framework/cardslibrary.h"
#include "cards/card/tfminstancecard.h"
#include "cards/card/tfrminstancecard.h"
#include "cards/related/tzrderivedcombocontrol.h"
#include "cards/standard/tzrmrucontrol.h"
#include "cards/buttons/tzrsimplebutton.h"
#include "cards/standard/tzrstandarddatecontrol.h"
#include "cards/related/tzrstandardderivedcontrol.h"
#include "cards/standard/tzrstandardtextcontrol.h"
#include "cards/dataaware/zrado.h"
#include "cards/buttons/zrbtn.h"
#include "cards/standard/zrctrls.h"
#include "cards/scripting/zrscript.h"
#include "cards/standard/zrstdctrl.h"
#include "platform/com/comruntime.h"
#include "platform/controls/panel.h"
#include "platform/controls/registercontrols.h"
#include "platform/data/connection/command.h"
#include "platform/data/datasets/dataset.h"
#include "platform/data/datasets/field.h"
#include "platform/data/datasets/recordset.h"
#include "platform/grid/editors/dblookupcombobox.h"
#include "qel_common/editors/tdxinplaceqellookupedit.h"
#include "qel_common/ui/messageboxes.h"
#include "shell/datamodule/tdm.h"
#include "shell/main/tmainform.h"

#include "democards.h"
#include "demologin.h"
#include "qvtest.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QCoreApplication>
#include <QAbstractItemView>
#include <QLineEdit>
#include <QPainter>
#include <QPixmap>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

TEST(SqlListsDemo, TheManuscriptCardShowsTheSixControlsAndItsButtonsAnswer)
{
    // The temporary directory lives for the whole test and holds the prepared demo cards. Wrapping
    // PrepareDemoCards in ASSERT_NO_FATAL_FAILURE stops the test here if preparation fails, so
    // nothing later runs against a half-made set.
    QTemporaryDir dir;
    ASSERT_NO_FATAL_FAILURE(PrepareDemoCards(dir));
    // The list, button and standard-look control classes are registered before the main form and
    // the card exist, because the casts below expect the card's controls to be of exactly these
    // classes.
    RegisterSqlListControls();
    RegisterCardButtons();
    RegisterStandardLookControls();
    QStringList boxes;
    // From here on, every message box is answered Yes and its text is appended to boxes. The list
    // is read twice: opening the card must add nothing to it, and the button click must add
    // exactly one entry.
    AnswerMessageBoxesYes(boxes);
    TMainForm form;
    // The data module is built on the form's connection, so the form has to exist before it.
    Tdm data(*form.MainConn);
    form.resize(1024, 700);
    form.show();
    LogInToDemo(form);
    ASSERT_TRUE(form.MainConn->connected());
    qv::data::Connection &db = *form.MainConn;
    // If the demo row is missing, the value does not convert and toInt gives 0. The ASSERT_GT
    // checks reject that before the card is opened with a bad id.
    const int id = DemoValue(db, "select IdInstance from MD_Instances where InstanceName = 'Рукопись о спутниках'").toInt();
    const int type = DemoValue(db, "select IdBaseType from MD_BaseTypes where BaseTypeAlias = 'CardLists'").toInt();
    ASSERT_GT(id, 0);
    ASSERT_GT(type, 0);

    TfrmInstanceCard *card = nullptr;
    // OpenInstanceCard returns the id it opened and hands the card back through the last pointer.
    // The callback answers true to whatever it is asked.
    ASSERT_EQ(OpenInstanceCard(id, type, false, [](bool, bool) { return true; }, nullptr, &card), id);
    ASSERT_NE(card, nullptr);
    // The box texts are joined into the failure message, so an unexpected box shows what it said.
    EXPECT_TRUE(boxes.isEmpty()) << boxes.join(u'\n').toStdString();
    EXPECT_FALSE(card->DefaultLayout);

    // The second argument is false for the plain attributes and true for the author and reviewer
    // links. The same pattern is used for every lookup below.
    auto *publisher = qobject_cast<TZRMRUControl *>(card->FindAttribControl(QStringLiteral("CardLists.Publisher"), false));
    ASSERT_NE(publisher, nullptr);
    EXPECT_EQ(publisher->GetValue().toString(), QStringLiteral("Наука и жизнь"));
    // The comparison is ordered, so the publishers must appear in this order and with no repeats.
    EXPECT_EQ(publisher->Items(), (QStringList{QStringLiteral("Звёздный путь"), QStringLiteral("Наука и жизнь")}));
    auto *author = qobject_cast<TZRDerivedComboControl *>(card->FindAttribControl(QStringLiteral("CardLists.Author"), true));
    ASSERT_NE(author, nullptr);
    EXPECT_EQ(author->LookupEdit()->lookup()->currentText(), QStringLiteral("Иванова Мария Петровна"));
    // The author combo holds exactly three entries.
    EXPECT_EQ(author->LookupEdit()->lookup()->count(), 3);
    auto *reviewer =
        qobject_cast<TZRStandardDerivedControl *>(card->FindAttribControl(QStringLiteral("CardLists.Reviewer"), true));
    ASSERT_NE(reviewer, nullptr);
    // The plain-look link shows its name in a line edit rather than in a combo.
    EXPECT_EQ(reviewer->Edit()->text(), QStringLiteral("Петров Сергей Николаевич"));
    auto *code = qobject_cast<TZRStandardTextControl *>(card->FindAttribControl(QStringLiteral("CardLists.Code"), false));
    ASSERT_NE(code, nullptr);
    EXPECT_EQ(code->GetValue().toString(), QStringLiteral("РК-001"));
    auto *received =
        qobject_cast<TZRStandardDateControl *>(card->FindAttribControl(QStringLiteral("CardLists.Received"), false));
    ASSERT_NE(received, nullptr);
    // Written as the program writes dates everywhere else.
    EXPECT_EQ(received->Edit()->text(), QStringLiteral("01.03.2024"));
    // Loading values into the controls while the card opens must not count as an edit.
    EXPECT_FALSE(card->Modified);

    // The button is found by its component name under the card's root panel, and its Control() is
    // the widget that takes the click.
    auto *simple = qobject_cast<TZRSimpleButton *>(card->pRoot->findComponent(QStringLiteral("btnSimple")));
    ASSERT_NE(simple, nullptr);
    qobject_cast<QAbstractButton *>(simple->Control())->click();
    // Comparing the whole list also proves that no other box came up between opening the card and
    // the click.
    EXPECT_EQ(boxes, QStringList{QStringLiteral("Нажата обычная кнопка")});

    // The window with the open list drawn over it where it shows (the list is a window of its own).
    QComboBox *list = publisher->MRUEdit()->combo();
    // showPopup only requests the list; processEvents lets it be laid out and shown before
    // anything is captured.
    list->showPopup();
    QCoreApplication::processEvents();
    const QString path = qvtest::saveScreenshot(&form, QStringLiteral("sqllists-demo-card"));
    // The popup is a separate top-level window, so form.grab() alone would not contain it.
    QWidget *popup = list->view()->window();
    ASSERT_TRUE(popup->isVisible());
    QPixmap shot = form.grab();
    {
        QPainter painter(&shot);
        // The popup's top-left corner is mapped to global coordinates and back into the form's
        // coordinates. This draws the list at the same place over the form's picture as on screen.
        painter.drawPixmap(form.mapFromGlobal(popup->mapToGlobal(QPoint(0, 0))), popup->grab());
    }
    // The composed picture is saved at the path saveScreenshot returned.
    EXPECT_TRUE(shot.save(path));
    // The popup is closed before the card is asked whether it can close.
    publisher->MRUEdit()->combo()->hidePopup();
    card->CanClose();
}

} // namespace
