// The recently-used list filled by SQL, the single-link combo, the plain-look text, date and link
// controls and the card buttons: alone on a panel and bound on the instance card, with the card's
// instance selection answered by the test.

#include "instancecardtest.h"

#include "cards/buttons/tzrbitbutton.h"
#include "cards/related/tzrderivedcombocontrol.h"
#include "cards/standard/tzrmrucontrol.h"
#include "cards/buttons/tzrsimplebutton.h"
#include "cards/buttons/tzrspeedbutton.h"
#include "cards/standard/tzrstandarddatecontrol.h"
#include "cards/related/tzrstandardderivedcontrol.h"
#include "cards/standard/tzrstandardtextcontrol.h"
#include "cards/dataaware/zrado.h"
#include "cards/buttons/zrbtn.h"
#include "cards/scripting/zrscript.h"
#include "cards/standard/zrstdctrl.h"
#include "cards/framework/tzrcontrolclasses.h"
#include "platform/component/classregistry.h"
#include "platform/component/formtextreader.h"
#include "platform/component/formtextwriter.h"
#include "platform/controls/panel.h"
#include "platform/controls/picture.h"
#include "platform/controls/picturedata.h"
#include "platform/core/variant.h"
#include "platform/data/connection/dataerror.h"
#include "platform/data/datasets/dataset.h"
#include "platform/data/datasets/field.h"
#include "platform/grid/editors/dblookupcombobox.h"
#include "qel_common/editors/tdxinplaceqellookupedit.h"
#include "shell/datamodule/defaultconnection.h"

#include "qvtest.h"
#include "typetext.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QDateTime>
#include <QFocusEvent>
#include <QImage>
#include <QLineEdit>
#include <QLocale>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

// Sends a focus-out straight to the widget, without moving the real focus, so the control's
// leaving code runs at once, inside the call.
void sqlListsLeave(QWidget *inner)
{
    QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
    QCoreApplication::sendEvent(inner, &out);
}

// Adds to the instance card fixture the SQL list controls, card buttons, standard-look controls
// and script engine. For the test's length DefaultConnection points at m_admin. Each test gets a
// 640x480 panel named pRoot as the owner of controls made alone.
class SqlLists : public InstanceCardTest {
protected:
    void SetUp() override
    {
        InstanceCardTest::SetUp();
        RegisterSqlListControls();
        RegisterCardButtons();
        RegisterStandardLookControls();
        RegisterPascalScript();
        // The connection in place before is kept so TearDown can put it back, including after a
        // test that sets DefaultConnection to null.
        m_previousConnection = DefaultConnection;
        DefaultConnection = &m_admin;
        root = std::make_unique<qv::Panel>();
        root->setName(QStringLiteral("pRoot"));
        root->setBounds(0, 0, 640, 480);
    }
    void TearDown() override
    {
        // The panel, and the controls it owns, go before the connection and the locale are
        // restored.
        root.reset();
        DefaultConnection = m_previousConnection;
        // Undoes the Russian default locale that the date test sets.
        QLocale::setDefault(QLocale::c());
        InstanceCardTest::TearDown();
    }

    template <class T>
    T *make(const char *name)
    {
        // Controls are created with the panel as owner and named, because scripts and written
        // layouts refer to them by that name, as btnB in the button handlers.
        T *control = TZRComponent::Create<T>(root.get());
        control->setName(QString::fromLatin1(name));
        return control;
    }

    // A single-link control for the article's editor link.
    QString linkLayout(const QString &cls) const
    {
        // The class of the control is what each link test varies; the rest of the block stays the
        // same.
        return layoutText(controlBlock(QStringLiteral("zrLink"), cls, dRubric, 8));
    }

    // Answers the card's instance selection with the chosen instances (none: cancelled).
    void answerSelection(const TChosenInstances &chosen, int *asked = nullptr)
    {
        // The callback copies chosen and the asked pointer, so asked must outlive every selection
        // the test triggers. It counts each call, fills the list with chosen and returns 1 when
        // chosen is not empty, else 0.
        NeighbourServices().SelectInstances = [chosen, asked](int, const QString &, const QString &,
                                                              TChosenInstances &list, int, bool, bool, int) {
            if (asked)
                ++*asked;
            list = chosen;
            return chosen.isEmpty() ? 0 : 1;
        };
    }

    // Goes through exchange to the stored instance XML, so the result is what was saved, not what
    // the control holds.
    QList<int> storedLinks(int type, int id, const QString &alias)
    {
        qv::xml::XmlDocument doc;
        exchange->LoadInstanceXML(type, id, doc);
        return linksOf(doc, alias);
    }

    std::unique_ptr<qv::Panel> root;

private:
    qv::data::Connection *m_previousConnection = nullptr;
};

// ---- the registry

QStringList sqlListsNames(const QList<const QMetaObject *> &classes)
{
    // Keeps the registry's order, so the tests compare ordered lists.
    QStringList names;
    for (const QMetaObject *c : classes)
        names << qv::ClassRegistry::className(*c);
    return names;
}

TEST_F(SqlLists, TheClassesTakeTheirRowsOfTheRegistrationTable)
{
    // Emptied first, so the three registrations below are the only entries.
    zrobj::ControlClasses().Clear();
    // Registered in the opposite order, the table's rows still decide.
    RegisterStandardLookControls();
    RegisterCardButtons();
    RegisterSqlListControls();
    const QStringList all{QStringLiteral("TZRStandardTextControl")};
    // The standard-look group is registered first, yet for strings the MRU control comes before
    // the standard text control, and it is also the default checked below.
    EXPECT_EQ(sqlListsNames(zrobj::GetAttributeControlClasses(btString)),
              (QStringList{QStringLiteral("TZRMRUControl"), QStringLiteral("TZRStandardTextControl")}));
    EXPECT_EQ(sqlListsNames(zrobj::GetAttributeControlClasses(btDate)),
              (QStringList{QStringLiteral("TZRStandardTextControl"), QStringLiteral("TZRStandardDateControl")}));
    // Float, int and text attributes get only the standard text control.
    for (const TBaseType code : {btFloat, btInt, btText})
        EXPECT_EQ(sqlListsNames(zrobj::GetAttributeControlClasses(code)), all);
    // None of the three groups registers a control for booleans.
    EXPECT_TRUE(zrobj::GetAttributeControlClasses(btBool).isEmpty());
    EXPECT_EQ(sqlListsNames(zrobj::GetDerivedControlClasses(0)),
              (QStringList{QStringLiteral("TZRDerivedComboControl"), QStringLiteral("TZRStandardDerivedControl")}));
    EXPECT_TRUE(zrobj::GetDerivedControlClasses(1).isEmpty());
    EXPECT_EQ(sqlListsNames(zrobj::GetCardControlClasses()),
              (QStringList{QStringLiteral("TZRSpeedButton"), QStringLiteral("TZRSimpleButton"), QStringLiteral("TZRBitButton")}));
    EXPECT_EQ(zrobj::GetDefaultAttributeControl(btString), &TZRMRUControl::staticMetaObject);
    EXPECT_EQ(zrobj::GetDefaultDerivedControl(0), &TZRDerivedComboControl::staticMetaObject);
    // Layouts naming the classes read back.
    EXPECT_TRUE(qv::ClassRegistry::isRegistered(QStringLiteral("TZRBitButton")));
    // The class was registered as a layout class, checked just above; unregistering it takes it
    // out of the card control list and leaves the other two in order.
    zrobj::UnregisterCardControl(TZRBitButton::staticMetaObject);
    EXPECT_EQ(sqlListsNames(zrobj::GetCardControlClasses()),
              (QStringList{QStringLiteral("TZRSpeedButton"), QStringLiteral("TZRSimpleButton")}));
}

// ---- the recently-used list

TEST_F(SqlLists, RefreshListKeepsTheDistinctTextsAtTheirFirstRow_AndSwallowsFailures)
{
    auto *mru = make<TZRMRUControl>("zrList");
    // The rows ordered by o are 'b', 'a', 'b', '' and null. The list keeps each distinct text at
    // its first row and drops the empty and null texts, giving b, a. Setting the source fills
    // Items here without a RefreshList call.
    mru->SetSourceSQL({QStringLiteral("select t from (values ('b', 1), ('a', 2), ('b', 3), ('', 4), (null, 5)) v(t, o)"),
                       QStringLiteral("order by o")});
    EXPECT_EQ(mru->Items(), (QStringList{QStringLiteral("b"), QStringLiteral("a")}));

    // A failing query does not throw and leaves the list empty instead of keeping the earlier
    // rows.
    mru->SetSourceSQL({QStringLiteral("select no_such_column from no_such_table")});
    EXPECT_NO_THROW(mru->RefreshList());
    EXPECT_TRUE(mru->Items().isEmpty());

    // Without the connection the list stays empty.
    DefaultConnection = nullptr;
    // DefaultConnection is null here; TearDown restores it.
    mru->SetSourceSQL({QStringLiteral("select 'x'")});
    mru->RefreshList();
    EXPECT_TRUE(mru->Items().isEmpty());
}

TEST_F(SqlLists, TheMRUValueIsNullForBlankText_AndTheReadOnlyColourFollowsTheStateAlone)
{
    auto *mru = make<TZRMRUControl>("zrList");
    // Text of spaces only reads back as null, while other text keeps its surrounding spaces.
    mru->SetValue(QStringLiteral("  "));
    EXPECT_TRUE(qv::isNull(mru->GetValue()));
    mru->SetValue(QStringLiteral(" Наука "));
    EXPECT_EQ(mru->GetValue().toString(), QStringLiteral(" Наука "));
    // SetValue leaves the modified flag alone; SetNewValue sets it.
    EXPECT_FALSE(mru->GetModified());
    mru->SetNewValue(QStringLiteral("Звёзды"));
    EXPECT_TRUE(mru->GetModified());
    // The control is made read-only but SetReadOnly(false) is the state: the colour stays clWindow
    // and changes only with SetReadOnly.
    mru->SetControlReadOnly(true);
    mru->SetReadOnly(false);
    EXPECT_FALSE(mru->GetReadOnly());
    EXPECT_EQ(mru->GetControlColor(), qv::ControlTypes::clWindow);
    mru->SetReadOnly(true);
    EXPECT_EQ(mru->GetControlColor(), qv::ControlTypes::clBtnFace);
    // The drop-down-list style keeps a stored value that is not listed.
    mru->SetListStyle(true);
    mru->SetValue(QStringLiteral("Не из списка"));
    EXPECT_EQ(mru->GetValue().toString(), QStringLiteral("Не из списка"));
}

TEST_F(SqlLists, ALayoutFillsTheListOnceRead_AndAScriptsSourceSqlWaitsForRefreshList)
{
    // The handler text is quoted twice, once for the layout and once for the script. The layout
    // reading gives zrTitle.SOURCESQL := 'select ''x'''; and the script then sets the source to
    // select 'x', as the check after the click shows.
    const QString layout = layoutText(
        QStringLiteral("  object zrTitle: TZRMRUControl\n    Left = 8\n    Top = 8\n    Width = 300\n    Height = 40\n"
                       "    AttribAlias = '%1'\n    SourceSQL.Strings = (\n"
                       "      'select InstanceName from vw_MD_InstanceName where IdBaseType = %2 order by InstanceName')\n"
                       "  end\n"
                       "  object btnSet: TZRSimpleButton\n    Left = 8\n    Top = 60\n    Caption = 'set'\n"
                       "    ChangeHandler.Strings = (\n      'zrTitle.SOURCESQL := ''select ''''x'''''';')\n  end\n"
                       "  object btnRefresh: TZRSimpleButton\n    Left = 40\n    Top = 60\n    Caption = 'refresh'\n"
                       "    ChangeHandler.Strings = (\n      'zrTitle.REFRESHLIST;')\n  end\n")
            .arg(aTitle)
            .arg(authorType));
    storeLayout(articleType, layout);
    TfrmInstanceCard card;
    // Id 0 opens the card for a new instance; reading the layout runs the MRU query once.
    card.OpenInstance(0, articleType, false);
    auto *mru = qobject_cast<TZRMRUControl *>(card.FindAttribControl(aTitle, false));
    ASSERT_NE(mru, nullptr);
    const QStringList authors{QStringLiteral("Иванова"), QStringLiteral("Петров")};
    // The two author instances of the fixture, in the query's name order.
    EXPECT_EQ(mru->Items(), authors);

    auto *set = qobject_cast<TZRSimpleButton *>(card.pRoot->findComponent(QStringLiteral("btnSet")));
    auto *refresh = qobject_cast<TZRSimpleButton *>(card.pRoot->findComponent(QStringLiteral("btnRefresh")));
    ASSERT_NE(set, nullptr);
    ASSERT_NE(refresh, nullptr);
    qobject_cast<QAbstractButton *>(set->Control())->click();
    EXPECT_EQ(mru->SourceSQL(), QStringList{QStringLiteral("select 'x'")});
    // The script changed the source, yet the list keeps the authors until REFRESHLIST runs.
    EXPECT_EQ(mru->Items(), authors);
    qobject_cast<QAbstractButton *>(refresh->Control())->click();
    EXPECT_EQ(mru->Items(), QStringList{QStringLiteral("x")});
    // No script error or other message box came up.
    EXPECT_TRUE(takeBoxes().isEmpty());
}

// ---- the single-link combo

TEST_F(SqlLists, TheComboListsTheLinkedTypesInstances_AndAPickReplacesTheLink)
{
    storeLayout(articleType, linkLayout(QStringLiteral("TZRDerivedComboControl")));
    TfrmInstanceCard card;
    card.OpenInstance(0, articleType, false);
    auto *combo = qobject_cast<TZRDerivedComboControl *>(card.FindAttribControl(dRubric, true));
    ASSERT_NE(combo, nullptr);
    qv::grid::DBLookupComboBox *lookup = combo->LookupEdit()->lookup();
    // The lookup lists the instances of the linked type in name order.
    ASSERT_EQ(lookup->count(), 2);
    EXPECT_EQ(lookup->itemText(0), QStringLiteral("Иванова"));
    EXPECT_EQ(lookup->itemText(1), QStringLiteral("Петров"));

    // The link is set first and both flags are cleared, so the checks below see only the effect of
    // each pick.
    combo->AddValue(author1, QStringLiteral("Иванова"));
    combo->SetModified(false);
    card.Modified = false;
    // The drop-down: picking the linked instance again changes nothing, another one replaces the link.
    lookup->selectKey(author1);
    EXPECT_FALSE(combo->GetModified());
    EXPECT_FALSE(card.Modified);
    lookup->selectKey(author2);
    // A pick replaces the link rather than adding one, so the count stays 1.
    ASSERT_EQ(combo->GetCount(), 1);
    EXPECT_EQ(combo->DerivedValue(0), author2);
    EXPECT_EQ(combo->DerivedName(0), QStringLiteral("Петров"));
    EXPECT_TRUE(combo->GetModified());
    EXPECT_TRUE(card.Modified);

    // The button's selection: the same instance again is no change.
    combo->SetModified(false);
    int asked = 0;
    answerSelection({{QStringLiteral("Петров"), author2}}, &asked);
    // The second button asks through the selection callback; answering with the instance already
    // linked leaves the flag clear.
    combo->LookupEdit()->secondButton()->click();
    EXPECT_EQ(asked, 1);
    EXPECT_FALSE(combo->GetModified());
    answerSelection({{QStringLiteral("Иванова"), author1}}, &asked);
    // Ctrl+Return on the lookup also asks through the selection, which makes the second call.
    QTest::keyClick(lookup, Qt::Key_Return, Qt::ControlModifier);
    EXPECT_EQ(asked, 2);
    EXPECT_EQ(combo->DerivedValue(0), author1);
    EXPECT_EQ(lookup->keyValue().toInt(), author1);
    EXPECT_TRUE(combo->GetModified());

    // Delete clears an optional link; a required one stays.
    combo->SetRequired(true);
    QTest::keyClick(lookup, Qt::Key_Delete);
    EXPECT_EQ(combo->GetCount(), 1);
    combo->SetRequired(false);
    QTest::keyClick(lookup, Qt::Key_Delete);
    EXPECT_EQ(combo->GetCount(), 0);
    EXPECT_TRUE(qv::isNull(lookup->keyValue()));

    // The saved link is the picked one.
    combo->AddNewDerived(author2, QStringLiteral("Петров"));
    card.SaveValues();
    EXPECT_EQ(storedLinks(articleType, card.IdInstance, dRubric), QList<int>{author2});
}

// ---- the plain-look date

TEST_F(SqlLists, TheStandardDateReadsTypedTextWithItsSeparatorInAnyLocale)
{
    // The Russian locale is the default only for this test; each case sets its own separator.
    QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
    const QDate today = QDate::currentDate();
    struct Case {
        QChar separator;
        QString typed;
        QString shown;   // the text after leaving
        QDate value;     // invalid: the text does not validate
        bool beeps;
    };
    // Case by case: "5" with '.' gives day 5 of today's month and year, shown as 05.MM.yyyy. "7-3"
    // gives 7 March of this year. In "1x" the letter is refused with a beep, leaving day 1.
    // "31.02.2024" keeps its text but is no date.
    const std::vector<Case> cases{
        {u'.', QStringLiteral("5"), QStringLiteral("05.") + today.toString(QStringLiteral("MM.yyyy")),
         QDate(today.year(), today.month(), 5), false},
        {u'/', QStringLiteral("01/02/2024"), QStringLiteral("01/02/2024"), QDate(2024, 2, 1), false},
        {u'-', QStringLiteral("7-3"), QStringLiteral("07-03-") + today.toString(QStringLiteral("yyyy")),
         QDate(today.year(), 3, 7), false},
        {u'/', QStringLiteral("1x"), QStringLiteral("01/") + today.toString(QStringLiteral("MM/yyyy")),
         QDate(today.year(), today.month(), 1), true},
        {u'.', QStringLiteral("31.02.2024"), QStringLiteral("31.02.2024"), QDate(), false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.typed.toStdString());
        // A fresh control per case, deleted at the end, so no typed text or separator carries
        // over.
        auto *date = make<TZRStandardDateControl>("zrDate");
        date->SetDateSeparator(c.separator);
        // The null value empties the edit before typing.
        date->SetValue(qv::nullVariant());
        qvtest::typeText(date->Edit(), c.typed);
        const bool valid = c.value.isValid();
        EXPECT_EQ(date->ValidateValue(), valid);
        EXPECT_EQ(date->Edit()->text(), c.shown);
        if (valid) {
            EXPECT_EQ(date->GetValue().toDateTime(), QDateTime(c.value, QTime(0, 0)));
            EXPECT_TRUE(takeBoxes().isEmpty());
        } else {
            // An invalid date makes GetValue throw and shows a message box.
            EXPECT_THROW(date->GetValue(), qv::Exception);
            EXPECT_FALSE(takeBoxes().isEmpty());
        }
        delete date;
    }
}

TEST_F(SqlLists, TheStandardDateRefusesLetters_AndBackspaceEdits)
{
    auto *date = make<TZRStandardDateControl>("zrDate");
    // Ten characters hold a dd/MM/yyyy date.
    EXPECT_EQ(date->GetMaxLength(), 10);
    date->SetDateSeparator(u'/');
    date->SetValue(QDateTime(QDate(2024, 2, 1), QTime(0, 0)));
    EXPECT_EQ(date->Edit()->text(), QStringLiteral("01/02/2024"));
    EXPECT_FALSE(date->GetModified());
    // With the cursor at the end, a letter is refused: text and modified flag stay unchanged.
    date->Edit()->end(false);
    qvtest::typeText(date->Edit(), QStringLiteral("ж"));
    EXPECT_EQ(date->Edit()->text(), QStringLiteral("01/02/2024"));
    EXPECT_FALSE(date->GetModified());
    // Backspace removes the last digit and marks the control modified.
    QTest::keyClick(date->Edit(), Qt::Key_Backspace);
    EXPECT_EQ(date->Edit()->text(), QStringLiteral("01/02/202"));
    EXPECT_TRUE(date->GetModified());
    // A changed separator shows the date with it.
    date->SetValue(QDateTime(QDate(2024, 2, 1), QTime(0, 0)));
    date->SetDateSeparator(u'.');
    EXPECT_EQ(date->Edit()->text(), QStringLiteral("01.02.2024"));
    // The calendar starts on today for an empty control and gives its date as a new value.
    date->SetValue(qv::nullVariant());
    QDate started;
    // The calendar hook gets the start date and may change it; returning true makes the date the
    // control's new value.
    TZRStandardDateControl::ChooseDate() = [&started](QWidget *, QDate &d) {
        started = d;
        d = QDate(2023, 12, 31);
        return true;
    };
    // A right-button press on the edit opens the calendar.
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(2, 2), QPointF(2, 2), Qt::RightButton, Qt::RightButton,
                      Qt::NoModifier);
    QCoreApplication::sendEvent(date->Edit(), &press);
    EXPECT_EQ(started, QDate::currentDate());
    EXPECT_EQ(date->Edit()->text(), QStringLiteral("31.12.2023"));
    EXPECT_TRUE(date->GetModified());
}

// ---- the plain-look link

TEST_F(SqlLists, TheStandardLinkGoesFromTypedToResolvedOrCleared)
{
    storeLayout(articleType, linkLayout(QStringLiteral("TZRStandardDerivedControl")));
    TfrmInstanceCard card;
    card.OpenInstance(0, articleType, false);
    auto *link = qobject_cast<TZRStandardDerivedControl *>(card.FindAttribControl(dRubric, true));
    ASSERT_NE(link, nullptr);
    link->AddValue(author1, QStringLiteral("Иванова"));
    EXPECT_EQ(link->Edit()->text(), QStringLiteral("Иванова"));
    link->SetModified(false);

    // Typed: an unresolved link of the typed name.
    link->Edit()->selectAll();
    qvtest::typeText(link->Edit(), QStringLiteral("Пет"));
    ASSERT_EQ(link->GetCount(), 1);
    EXPECT_EQ(link->DerivedValue(0), 0);
    EXPECT_EQ(link->DerivedName(0), QStringLiteral("Пет"));
    EXPECT_TRUE(link->GetModified());

    // Resolved on leaving by the selection.
    int asked = 0;
    answerSelection({{QStringLiteral("Петров"), author2}}, &asked);
    // Leaving with typed text asks the selection once and takes the answered instance and its
    // name.
    sqlListsLeave(link->Edit());
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(link->DerivedValue(0), author2);
    EXPECT_EQ(link->Edit()->text(), QStringLiteral("Петров"));

    // Leaving with an empty text clears the link without asking.
    link->Edit()->clear();
    sqlListsLeave(link->Edit());
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(link->GetCount(), 0);

    // An empty answer of the selection clears a typed link.
    link->AddValue(author1, QStringLiteral("Иванова"));
    link->Edit()->setText(QStringLiteral("Ив"));
    answerSelection({}, &asked);
    // The selection is asked, which makes the second call, and an empty answer clears both the
    // link and the edit's text.
    sqlListsLeave(link->Edit());
    EXPECT_EQ(asked, 2);
    EXPECT_EQ(link->GetCount(), 0);
    EXPECT_TRUE(link->Edit()->text().isEmpty());
}

TEST_F(SqlLists, SavingAnUnresolvedStandardLinkSelectsFirst_OrStopsWithTheFocus)
{
    storeLayout(articleType, linkLayout(QStringLiteral("TZRStandardDerivedControl")));
    TfrmInstanceCard card;
    card.OpenInstance(0, articleType, false);
    auto *link = qobject_cast<TZRStandardDerivedControl *>(card.FindAttribControl(dRubric, true));
    ASSERT_NE(link, nullptr);
    link->AddNewDerived(author1, QStringLiteral("Иванова"));
    link->Edit()->setText(QStringLiteral("Пет"));
    ASSERT_TRUE(link->IsUnresolved());

    // The selection gives nothing usable: the save stops silently and nothing is stored.
    int asked = 0;
    // An answer with id 0 does not resolve the link, so the save stops with SilentAbort;
    // IdInstance stays 0, so no instance was stored.
    answerSelection({{QStringLiteral("Пет"), 0}}, &asked);
    EXPECT_THROW(card.SaveValues(), qv::data::SilentAbort);
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(card.IdInstance, 0);
    EXPECT_TRUE(link->IsUnresolved());

    // The selection resolves it: the chosen instance is saved, not a link to 0.
    answerSelection({{QStringLiteral("Петров"), author2}}, &asked);
    card.SaveValues();
    EXPECT_EQ(asked, 2);
    ASSERT_GT(card.IdInstance, 0);
    EXPECT_EQ(storedLinks(articleType, card.IdInstance, dRubric), QList<int>{author2});
}

// ---- buttons

TEST_F(SqlLists, ButtonsRunTheirChangeHandler_AndSpeedButtonsOfAGroupGoDownOneAtATime)
{
    auto *simple = make<TZRSimpleButton>("btnSimple");
    // A new simple button is 25 by 25.
    EXPECT_EQ(simple->width(), 25);
    EXPECT_EQ(simple->height(), 25);
    // The change handler is script text; ShowMessage ends up in the collected boxes.
    simple->SetChangeHandler({QStringLiteral("ShowMessage('нажата');")});
    qobject_cast<QAbstractButton *>(simple->Control())->click();
    EXPECT_EQ(takeBoxes(), QStringList{QStringLiteral("нажата")});

    auto *a = make<TZRSpeedButton>("btnA");
    auto *b = make<TZRSpeedButton>("btnB");
    auto *other = make<TZRSpeedButton>("btnOther");
    // a and b share group 1; other is in group 2, so it is not touched by clicks in group 1.
    a->SetGroupIndex(1);
    b->SetGroupIndex(1);
    other->SetGroupIndex(2);
    other->SetDown(true);
    auto click = [](TZRSpeedButton *button) { qobject_cast<QAbstractButton *>(button->Control())->click(); };
    b->SetChangeHandler({QStringLiteral("if btnB.DOWN then ShowMessage('B') else ShowMessage('b');")});
    click(a);
    EXPECT_TRUE(a->Down());
    EXPECT_FALSE(b->Down());
    // b's handler runs after b went down, so it reads DOWN as true and shows 'B'.
    click(b);
    EXPECT_EQ(takeBoxes(), QStringList{QStringLiteral("B")});
    EXPECT_FALSE(a->Down());
    EXPECT_TRUE(b->Down());
    EXPECT_TRUE(other->Down());
    // The last one down stays down, unless all may come up.
    click(b);
    EXPECT_TRUE(b->Down());
    b->SetAllowAllUp(true);
    click(b);
    EXPECT_FALSE(b->Down());
    EXPECT_EQ(takeBoxes(), (QStringList{QStringLiteral("B"), QStringLiteral("b")}));
    // Without a group a speed button never stays down.
    auto *plain = make<TZRSpeedButton>("btnPlain");
    plain->SetDown(true);
    click(plain);
    EXPECT_FALSE(plain->Down());
}

TEST_F(SqlLists, ScriptsReadAndWriteTheSpeedButtonsMembers)
{
    auto *a = make<TZRSpeedButton>("btnA");
    auto *b = make<TZRSpeedButton>("btnB");
    b->SetGroupIndex(3);
    // The handler's lines run in order: the first writes b's members, the second reads its group
    // index, 3.
    a->SetChangeHandler({QStringLiteral("btnB.ALLOWALLUP := True; btnB.DOWN := True;"),
                         QStringLiteral("ShowMessage(IntToStr(btnB.GROUPINDEX));")});
    qobject_cast<QAbstractButton *>(a->Control())->click();
    EXPECT_EQ(takeBoxes(), QStringList{QStringLiteral("3")});
    EXPECT_TRUE(b->AllowAllUp());
    EXPECT_TRUE(b->Down());
}

// ---- stored layouts

TEST_F(SqlLists, EveryPublishedPropertyOfTheSixClassesWritesAndReadsBackUnchanged)
{
    // An 8 by 8 white image with a single blue pixel at (3,3).
    QImage picture(8, 8, QImage::Format_RGB888);
    picture.fill(Qt::white);
    picture.setPixel(3, 3, qRgb(40, 140, 240));
    const QByteArray glyph = qv::PictureData::glyphData(picture);

    auto *mru = make<TZRMRUControl>("zrMRU");
    mru->SetAttribAlias(QStringLiteral("A.Mru"));
    mru->SetSourceSQL({QStringLiteral("select 1"), QStringLiteral("union select 2")});
    mru->SetListStyle(true);
    mru->SetShowEllipsis(true);
    auto *combo = make<TZRDerivedComboControl>("zrCombo");
    combo->SetAttribAlias(QStringLiteral("A.Combo"));
    combo->SetRequired(true);
    auto *text = make<TZRStandardTextControl>("zrText");
    text->SetAttribAlias(QStringLiteral("A.Text"));
    text->SetPasswordChar(u'*');
    text->SetEncrypt(TextEncryptTypes::teApache);
    text->SetEditMask(QStringLiteral("000-000;0;_"));
    text->SetMaxLength(7);
    text->SetControlBorderStyle(qv::ControlTypes::bsNone);
    text->SetControlBevelKind(qv::ControlTypes::bkFlat);
    text->SetControlBevelWidth(2);
    text->SetControlBorderWidth(1);
    text->SetControlBevelInner(qv::ControlTypes::bvLowered);
    text->SetControlBevelOuter(qv::ControlTypes::bvRaised);
    text->SetControlBevelEdges(qv::ControlTypes::beLeft | qv::ControlTypes::beTop);
    auto *date = make<TZRStandardDateControl>("zrDate");
    date->SetAttribAlias(QStringLiteral("A.Date"));
    date->SetDateSeparator(u'/');
    auto *link = make<TZRStandardDerivedControl>("zrLink");
    link->SetAttribAlias(QStringLiteral("A.Link"));
    auto *speed = make<TZRSpeedButton>("btnSpeed");
    speed->SetFlat(true);
    speed->SetGroupIndex(4);
    speed->SetDown(true);
    speed->SetAllowAllUp(true);
    speed->SetHint(QStringLiteral("Подсказка"));
    speed->SetCaption(QStringLiteral("Ж"));
    speed->Glyph()->setData(glyph);
    auto *simple = make<TZRSimpleButton>("btnSimple");
    simple->SetCaption(QStringLiteral("Проверить"));
    simple->SetChangeHandler({QStringLiteral("ShowMessage('x');")});
    auto *bit = make<TZRBitButton>("btnBit");
    bit->SetCaption(QStringLiteral("С картинкой"));
    bit->Glyph()->setData(glyph);

    // Written form text of the panel and all its controls; each fragment below must appear in it.
    const QString written = qv::FormTextWriter::write(*root);
    for (const char *expected :
         {"SourceSQL.Strings = (", "ListStyle = True", "ShowEllipsis = True", "Required = True", "PasswordChar = '*'",
          "Encrypt = teApache", "EditMask = '000-000;0;_'", "MaxLength = 7", "ControlBorderStyle = bsNone",
          "ControlBevelKind = bkFlat", "ControlBevelWidth = 2", "ControlBorderWidth = 1", "DateSeparator = '/'",
          "Flat = True", "GroupIndex = 4", "Down = True", "AllowAllUp = True", "Glyph.Data = {",
          "object btnBit: TZRBitButton", "object zrLink: TZRStandardDerivedControl"})
        EXPECT_TRUE(written.contains(QString::fromLatin1(expected))) << expected << "\n" << written.toStdString();

    qv::Panel copy;
    qv::FormTextReader::read(copy, written);
    // Writing the read copy again must give the same text, so nothing is lost or added in the
    // round trip.
    EXPECT_EQ(qv::FormTextWriter::write(copy), written);
    auto *readSpeed = qobject_cast<TZRSpeedButton *>(copy.findComponent(QStringLiteral("btnSpeed")));
    ASSERT_NE(readSpeed, nullptr);
    EXPECT_EQ(readSpeed->Glyph()->data(), glyph);
    EXPECT_TRUE(readSpeed->Down());
    const QIcon icon = qobject_cast<QAbstractButton *>(readSpeed->Control())->icon();
    ASSERT_FALSE(icon.isNull());
    const QImage shown = icon.pixmap(8, 8).toImage();
    // The white pixel at (0,7) is drawn with alpha 0 while the blue one at (3,3) stays opaque, so
    // the glyph's white background shows as transparent.
    EXPECT_EQ(qAlpha(shown.pixel(0, 7)), 0);
    EXPECT_EQ(qAlpha(shown.pixel(3, 3)), 255);
    auto *readDate = qobject_cast<TZRStandardDateControl *>(copy.findComponent(QStringLiteral("zrDate")));
    ASSERT_NE(readDate, nullptr);
    EXPECT_EQ(readDate->DateSeparator(), QChar(u'/'));
    auto *readMru = qobject_cast<TZRMRUControl *>(copy.findComponent(QStringLiteral("zrMRU")));
    ASSERT_NE(readMru, nullptr);
    EXPECT_EQ(readMru->SourceSQL(), mru->SourceSQL());
    EXPECT_TRUE(readMru->ListStyle());
}

} // namespace
