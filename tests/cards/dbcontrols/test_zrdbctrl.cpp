// The data-aware card controls bound to operations of the reference database (written through
// st_USR_Actions): the grey unbound state, typing into edit and leaving into the record, Esc, refused
// characters, the paste filter, the combo and check box values, dates and times that keep what they do
// not show, the vocabulary id fields, the link's states and the combo swapping with its read-only edit.

#include "cards/framework/cardslibrary.h"
#include "cards/framework/dbcontrolclasses.h"
#include "cards/dataaware/qeledit.h"
#include "cards/dataaware/zrdbctrl.h"
#include "platform/component/classregistry.h"
#include "platform/component/formtextreader.h"
#include "platform/component/formtextwriter.h"
#include "platform/controls/panel.h"
#include "platform/controls/registercontrols.h"
#include "cards/framework/tzrcontrolclasses.h"
#include "platform/core/exception.h"
#include "platform/data/connection/connection.h"
#include "platform/data/connection/dataerror.h"
#include "platform/data/datasets/datasource.h"
#include "qel_common/data/tqeladoquery.h"

#include "qvtest.h"
#include "typetext.h"

#include <QApplication>
#include <QClipboard>
#include <QFocusEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTest>

#include <gtest/gtest.h>

namespace {

using qv::ControlTypes::clBtnFace;
using qv::ControlTypes::clWindow;
using qv::data::DataSetState;

// Fixture giving each test a fresh connection, a query over exactly the two reference rows, a data
// source over it and a root panel that owns every control that make creates.
class DBControls : public testing::Test {
protected:
    // Steps run in dependency order: the connection opens before the rows are reset, and the query
    // opens before a field's display label can be set, because fieldByName needs the open query's
    // fields.
    void SetUp() override
    {
        conn.setConnectionString(qvtest::database().connectionString());
        conn.open();
        // Earlier runs' 'dbctl' rows are deleted first, so the query sees just these two rows, and
        // ordering by alias puts 'dbctl1' (Первая) first as the current record.
        conn.execute(QStringLiteral(
            "delete from USR_Actions where ActionAlias like 'dbctl%';"
            "select st_USR_Actions(null, 'Первая', 'dbctl1', 'TfmOne', 0);"
            "select st_USR_Actions(null, 'Вторая', 'dbctl2', 'TfmTwo', 0);"));
        actions.setConnection(&conn);
        // The columns from Stamp on are constants. Stamp has both a date and a time of day,
        // NoStamp is a null timestamp, Kindid is bigint while Badid is only integer, and OtherId
        // gives a second id for the KeyFields rule.
        actions.setSqlText(QStringLiteral(
            "select IdAction, ActionDescription, ActionAlias, ObjectName,"
            " timestamp '2024-03-12 14:35:00' as Stamp, cast(null as timestamp) as NoStamp,"
            " 'да' as Flag, '2' as Choice, cast(7 as integer) as Amount,"
            " 'Слово' as Kindvalue, cast(5 as bigint) as Kindid, cast(9 as integer) as OtherId,"
            " 'Плохое' as Badvalue, cast(3 as integer) as Badid"
            " from vw_USR_Actions where ActionAlias like 'dbctl%' order by ActionAlias"));
        actions.setKeyField(QStringLiteral("IdAction"));
        // Posting an edited record runs this procedure with the current field values, so stored()
        // can see what a post wrote.
        actions.setSQLUpdate({QStringLiteral("EXEC st_USR_Actions :IdAction, :ActionDescription, :ActionAlias, :ObjectName, 1")});
        source.setDataSet(&actions);
        actions.open();
        // The text control takes its caption from this label, as the typing test checks with
        // GetCaption.
        actions.fieldByName(QStringLiteral("ActionDescription"))->setDisplayLabel(QStringLiteral("Описание"));
        root = std::make_unique<qv::Panel>();
        root->setBounds(0, 0, 640, 480);
    }
    // The root is reset first so its controls are destroyed before the query is cancelled, and the
    // cancel returns the query to browsing if a test left an edit open.
    void TearDown() override
    {
        root.reset();
        if (actions.state() != DataSetState::Browse)
            actions.cancel();
    }

    // Creates the control under the root panel and sets its alias. With bind false no data source
    // is set, which gives the grey unbound state. Binding later still finds the field, as the
    // first test shows.
    template <class T>
    T *make(const QString &alias, bool bind = true)
    {
        T *control = TZRComponent::Create<T>(root.get());
        control->SetAttribAlias(alias);
        if (bind)
            control->SetDataSource(&source);
        return control;
    }

    // Reads the column with a separate query on the same connection, so it returns what reached
    // the table for the 'dbctl1' row rather than the edited query buffer.
    QString stored(const QString &column)
    {
        TQELADOQuery q;
        q.setConnection(&conn);
        q.setSqlText(QStringLiteral("select ") + column + QStringLiteral(" from USR_Actions where ActionAlias = 'dbctl1'"));
        q.open();
        return q.field(0)->asString();
    }

    // Sends the focus-out event straight to the inner widget, so the leave handling runs without a
    // shown window or a real focus change.
    static void leave(QWidget *inner)
    {
        QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
        QCoreApplication::sendEvent(inner, &out);
    }

    qv::data::Field *field(const char *name) { return actions.fieldByName(QString::fromLatin1(name)); }

    qv::data::Connection conn;
    TQELADOQuery actions;
    qv::data::DataSource source;
    std::unique_ptr<qv::Panel> root;
};

// Checks each of the eight control classes unbound and then bound, and checks that an unbound text
// control ignores typing.
TEST_F(DBControls, WithoutADataSourceEveryControlIsGreyReadOnlyAndNull)
{
    // Each maker creates an unbound control of one class, so the loop compares every class with
    // the same checks.
    const std::vector<std::function<TZRDBControl *()>> makers{
        [&] { return make<TZRDBTextControl>(QStringLiteral("ActionDescription"), false); },
        [&] { return make<TZRDBDateControl>(QStringLiteral("Stamp"), false); },
        [&] { return make<TZRDBTimeControl>(QStringLiteral("Stamp"), false); },
        [&] { return make<TZRDBVocControl>(QStringLiteral("Kindvalue"), false); },
        [&] { return make<TZRDBMemoControl>(QStringLiteral("ActionDescription"), false); },
        [&] { return make<TZRDBCheckBox>(QStringLiteral("Flag"), false); },
        [&] { return make<TZRDBComboControl>(QStringLiteral("Choice"), false); },
        [&] { return make<TZRDBVocComboControl>(QStringLiteral("Kindvalue"), false); },
    };
    for (const auto &makeOne : makers) {
        TZRDBControl *control = makeOne();
        SCOPED_TRACE(control->metaObject()->className());
        // Unbound, the control has no field, so it is grey, null and not editable.
        EXPECT_EQ(control->GetControlColor(), clBtnFace);
        EXPECT_TRUE(control->IsNull());
        EXPECT_FALSE(control->Editable());
        EXPECT_EQ(control->Field(), nullptr);
        // Bound, the same control takes the edit colour and shows a value.
        control->SetDataSource(&source);
        EXPECT_NE(control->Field(), nullptr);
        EXPECT_TRUE(control->Editable());
        // The check box is left out of the colour check; only the other seven must take the window
        // colour once bound.
        if (!qobject_cast<TZRDBCheckBox *>(control)) {
            EXPECT_EQ(control->GetControlColor(), clWindow);
        }
    }
    auto *text = make<TZRDBTextControl>(QStringLiteral("ActionDescription"), false);
    EXPECT_TRUE(text->Edit()->isReadOnly());
    EXPECT_TRUE(text->Edit()->text().isEmpty());
    // Typed keys reach a read-only edit with no field behind it and leave its text empty.
    qvtest::typeText(text->Edit(), QStringLiteral("abc"));
    EXPECT_TRUE(text->Edit()->text().isEmpty());
}

// Follows one field value from the keyboard through focus-out into the field, then through post
// into the table, and then checks that Esc drops a later edit.
TEST_F(DBControls, TypingEditsLeavingWritesThroughTheWriteProcedureAndEscResets)
{
    auto *text = make<TZRDBTextControl>(QStringLiteral("ActionDescription"));
    TZRFieldDataLink *link = text->DataLink();
    EXPECT_EQ(text->GetCaption(), QStringLiteral("Описание"));
    EXPECT_EQ(text->Edit()->text(), QStringLiteral("Первая"));
    EXPECT_TRUE(text->Edit()->isReadOnly()); // browsing: the first key starts the edit
    EXPECT_FALSE(link->Editing());
    int modifiedChanges = 0;
    // Counts the link's modified notifications; typing must raise at least one.
    link->OnModifiedChange = [&] { ++modifiedChanges; };

    // Moving the cursor to the end makes the typed text append, so "Первая" plus " запись" gives
    // "Первая запись".
    text->Edit()->end(false);
    qvtest::typeText(text->Edit(), QStringLiteral(" запись"));
    EXPECT_EQ(actions.state(), DataSetState::Edit);
    EXPECT_TRUE(link->Editing());
    EXPECT_TRUE(link->Modified());
    EXPECT_TRUE(text->GetModified());
    EXPECT_GT(modifiedChanges, 0);
    EXPECT_EQ(text->Edit()->text(), QStringLiteral("Первая запись"));

    // Leaving hands the text to the field and clears Modified. The query stays in Edit until the
    // explicit post below.
    leave(text->Edit());
    EXPECT_FALSE(link->Modified());
    EXPECT_EQ(field("ActionDescription")->asString(), QStringLiteral("Первая запись"));
    actions.post();
    EXPECT_FALSE(link->Editing());
    // The post ran the update procedure, so the table now holds the new description.
    EXPECT_EQ(stored(QStringLiteral("ActionDescription")), QStringLiteral("Первая запись"));

    // Esc drops what was typed and shows the field again.
    qvtest::typeText(text->Edit(), QStringLiteral("!!"));
    EXPECT_TRUE(link->Modified());
    // Esc clears Modified and shows the field's text again. The cancel that follows leaves the
    // stored value as it was after the post.
    QTest::keyClick(text->Edit(), Qt::Key_Escape);
    EXPECT_FALSE(link->Modified());
    EXPECT_EQ(text->Edit()->text(), QStringLiteral("Первая запись"));
    actions.cancel();
    EXPECT_EQ(stored(QStringLiteral("ActionDescription")), QStringLiteral("Первая запись"));
}

// Each case types into a control whose field or kind refuses some characters and checks what is
// shown. The integer Amount shows "7", so typing "1a2" at the end keeps only the digits and shows
// "712".
TEST_F(DBControls, CharactersTheFieldOrTheControlRefusesAreDropped)
{
    const struct {
        const char *alias;
        // Selects the control class: 0 is the plain text control, 1 the date control and 2 the
        // time control.
        int kind; // 0 text, 1 date, 2 time
        const char *typed;
        const char *shown;
    } cases[] = {
        {"Amount", 0, "1a2", "712"},
        {"Stamp", 1, "x", "12.03.2024"},
        {"Stamp", 2, "ч", "14:35"},
        {"ActionAlias", 0, "+z", "dbctl1+z"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.alias);
        TZRDBTextControl *control = nullptr;
        if (c.kind == 0)
            control = make<TZRDBTextControl>(QString::fromLatin1(c.alias));
        else if (c.kind == 1)
            control = make<TZRDBDateControl>(QString::fromLatin1(c.alias));
        else
            control = make<TZRDBTimeControl>(QString::fromLatin1(c.alias));
        // The separator is set before the Reset below, so the date is shown as "12.03.2024" and a
        // refused "x" leaves that text unchanged.
        if (c.kind == 1)
            static_cast<TZRDBDateControl *>(control)->SetDateSeparator(QLatin1Char('.'));
        // Reset reloads the shown text from the field with the current settings before typing
        // starts.
        control->DataLink()->Reset();
        control->Edit()->end(false);
        qvtest::typeText(control->Edit(), QString::fromUtf8(c.typed));
        EXPECT_EQ(control->Edit()->text(), QString::fromUtf8(c.shown));
        // Resetting and cancelling between cases starts the next case from browsing with the field
        // values untouched.
        control->DataLink()->Reset();
        actions.cancel();
    }
}

// Pastes bracketed clipboard text at the end of the description. "\r\n" becomes a space, a bare
// "\n" is dropped ("a\nb" gives "ab"), and a read-only control inserts nothing and stays grey.
TEST_F(DBControls, PastingJoinsLinesAndAReadOnlyControlInsertsNothing)
{
    const struct {
        const char *pasted;
        bool readOnly;
        const char *shown;
    } cases[] = {
        {"один\r\nдва", false, "Первая[один два]"},
        {"a\nb", false, "Первая[ab]"},
        {"x\r\ny", true, "Первая"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.pasted);
        auto *text = make<TZRDBTextControl>(QStringLiteral("ActionDescription"));
        text->SetReadOnly(c.readOnly);
        text->Edit()->end(false);
        // The brackets mark where the paste begins and ends, so the joined content and its place
        // after "Первая" can both be checked.
        QApplication::clipboard()->setText(QStringLiteral("[") + QString::fromUtf8(c.pasted) + QStringLiteral("]"));
        QTest::keyClick(text->Edit(), Qt::Key_V, Qt::ControlModifier);
        EXPECT_EQ(text->Edit()->text(), QString::fromUtf8(c.shown));
        // A paste that inserts text starts an edit, while a refused paste leaves the query
        // browsing.
        EXPECT_EQ(actions.state(), c.readOnly ? DataSetState::Browse : DataSetState::Edit);
        if (c.readOnly) {
            EXPECT_EQ(text->GetControlColor(), clBtnFace);
        }
        actions.cancel();
        // Deleting the control here leaves only one bound description control for the next case.
        delete text;
    }
}

// Maps combo positions to field text and back. With an empty first item, index 1 gives "1" and
// both index 0 and no choice give "0", which reads back as index 0. Without it, index 0 gives "1",
// and no choice gives "0", which reads back as no choice (-1).
TEST_F(DBControls, ComboValuesCountFromOneUnlessAnEmptyFirstItemStandsForZero)
{
    auto *combo = make<TZRDBComboControl>(QStringLiteral("Choice"));
    const struct {
        QStringList items;
        int chosen;
        const char *value;
        int readBack; // no choice and the empty item both stand for 0
    } cases[] = {
        {{QString(), QStringLiteral("А"), QStringLiteral("Б")}, 1, "1", 1},
        {{QString(), QStringLiteral("А"), QStringLiteral("Б")}, 0, "0", 0},
        {{QString(), QStringLiteral("А"), QStringLiteral("Б")}, -1, "0", 0},
        {{QStringLiteral("А"), QStringLiteral("Б")}, 0, "1", 0},
        {{QStringLiteral("А"), QStringLiteral("Б")}, -1, "0", -1},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.items.join(QLatin1Char('|')).toStdString() + " " + std::to_string(c.chosen));
        combo->SetItems(c.items);
        combo->Combo()->setCurrentIndex(c.chosen);
        EXPECT_EQ(combo->GetValueText(), QString::fromLatin1(c.value));
        // Reading the value back chooses the same item.
        combo->Combo()->setCurrentIndex(-1);
        combo->SetValueText(QString::fromLatin1(c.value));
        EXPECT_EQ(combo->Combo()->currentIndex(), c.readBack);
        // The hidden read-only edit always mirrors the combo's current text.
        EXPECT_EQ(combo->ReadOnlyEdit()->text(), combo->Combo()->currentText());
    }
    // The field's "2" is shown as the second item; a choice is written as its position.
    combo->SetItems({QStringLiteral("А"), QStringLiteral("Б"), QStringLiteral("В")});
    // Reset reads the field's "2" and selects the second of the three items, "Б".
    combo->DataLink()->Reset();
    EXPECT_EQ(combo->Combo()->currentText(), QStringLiteral("Б"));
    int userChanges = 0;
    combo->OnChange = [&](TZRDBComboControl *) { ++userChanges; };
    // The link is put into editing first so that the change of item is allowed to reach the field.
    ASSERT_TRUE(combo->DataLink()->edit());
    // Choosing index 2 counts as one user change, and UpdateData writes its position, 3, into
    // Choice.
    combo->Combo()->setCurrentIndex(2);
    EXPECT_EQ(userChanges, 1);
    combo->UpdateData();
    EXPECT_EQ(field("Choice")->asString(), QStringLiteral("3"));
    // Arrow navigation changes the item without telling OnChange.
    QTest::keyClick(combo->Combo(), Qt::Key_Left);
    EXPECT_EQ(userChanges, 1);
}

// Read-only swaps the combo for the edit, which takes the combo's geometry and the chosen item's
// text.
TEST_F(DBControls, TheComboSwapsWithItsReadOnlyEditAsTheControlTurnsEditable)
{
    // The root is shown first because isVisible is only true for widgets whose ancestors are
    // shown.
    root->widget()->show();
    auto *combo = make<TZRDBComboControl>(QStringLiteral("Choice"));
    combo->SetItems({QStringLiteral("А"), QStringLiteral("Б")});
    combo->DataLink()->Reset();
    EXPECT_TRUE(combo->Combo()->isVisible());
    EXPECT_FALSE(combo->ReadOnlyEdit()->isVisible());
    combo->SetReadOnly(true);
    EXPECT_FALSE(combo->Combo()->isVisible());
    EXPECT_TRUE(combo->ReadOnlyEdit()->isVisible());
    EXPECT_EQ(combo->ReadOnlyEdit()->text(), QStringLiteral("Б"));
    EXPECT_EQ(combo->ReadOnlyEdit()->geometry(), combo->Combo()->geometry());
    combo->SetReadOnly(false);
    EXPECT_TRUE(combo->Combo()->isVisible());
    EXPECT_FALSE(combo->ReadOnlyEdit()->isVisible());
}

// Checks the check box caption, the checked and unchecked texts, and a refused click when
// read-only.
TEST_F(DBControls, CheckBoxShowsUncheckedForAnUnknownTextAndWritesItsTwoTexts)
{
    field("Flag")->setDisplayLabel(QStringLiteral("Флаг"));
    auto *box = make<TZRDBCheckBox>(QStringLiteral("Flag"));
    EXPECT_EQ(box->GetCaption(), QStringLiteral("Флаг"));
    // The caption appears on the check box itself, so the separate caption label stays hidden
    // inside the control.
    EXPECT_FALSE(box->CaptionLabel()->isVisibleTo(box->widget()));
    EXPECT_FALSE(box->CheckBox()->isChecked()); // "да" is neither "1" nor "0"
    box->SetValueChecked(QStringLiteral("да"));
    // After "да" is made the checked text, Reset reads the field again and the box shows as
    // checked.
    box->DataLink()->Reset();
    EXPECT_TRUE(box->CheckBox()->isChecked());
    // The click lands near the left edge at half height. It unchecks the box, starts an edit and
    // writes the unchecked text "0".
    QTest::mouseClick(box->CheckBox(), Qt::LeftButton, {}, QPoint(8, box->CheckBox()->height() / 2));
    EXPECT_FALSE(box->CheckBox()->isChecked());
    EXPECT_EQ(actions.state(), DataSetState::Edit);
    EXPECT_EQ(field("Flag")->asString(), QStringLiteral("0"));
    actions.cancel();
    // Read-only: the click is refused.
    box->SetReadOnly(true);
    // The same click on a read-only box changes nothing and the query stays browsing.
    QTest::mouseClick(box->CheckBox(), Qt::LeftButton, {}, QPoint(8, box->CheckBox()->height() / 2));
    EXPECT_TRUE(box->CheckBox()->isChecked());
    EXPECT_EQ(actions.state(), DataSetState::Browse);
}

// A new date keeps the stored time 14:35. Typing 00:00 on a non-null stamp makes the control null,
// yet the field keeps its date at midnight.
TEST_F(DBControls, DateKeepsTheTimeOfDayAndTimeZeroKeepsNullNullAndCutsATime)
{
    auto *date = make<TZRDBDateControl>(QStringLiteral("Stamp"));
    date->SetDateSeparator(QLatin1Char('.'));
    date->DataLink()->Reset();
    EXPECT_EQ(date->Edit()->text(), QStringLiteral("12.03.2024"));
    date->Edit()->selectAll();
    qvtest::typeText(date->Edit(), QStringLiteral("15.04.2025"));
    leave(date->Edit());
    EXPECT_EQ(field("Stamp")->asDateTime(), QDateTime(QDate(2025, 4, 15), QTime(14, 35)));
    actions.cancel();

    auto *time = make<TZRDBTimeControl>(QStringLiteral("Stamp"));
    EXPECT_EQ(time->Edit()->text(), QStringLiteral("14:35"));
    time->Edit()->selectAll();
    qvtest::typeText(time->Edit(), QStringLiteral("00:00"));
    EXPECT_TRUE(time->IsNull());
    leave(time->Edit());
    EXPECT_EQ(field("Stamp")->asDateTime(), QDateTime(QDate(2024, 3, 12), QTime(0, 0)));
    actions.cancel();

    // NoStamp starts null. Typing 00:00 leaves it null, while 09:05 gives today's date at 9:05.
    auto *none = make<TZRDBTimeControl>(QStringLiteral("NoStamp"));
    EXPECT_TRUE(none->Edit()->text().isEmpty());
    qvtest::typeText(none->Edit(), QStringLiteral("00:00"));
    leave(none->Edit());
    EXPECT_TRUE(field("NoStamp")->isNull());
    none->Edit()->selectAll();
    qvtest::typeText(none->Edit(), QStringLiteral("09:05"));
    leave(none->Edit());
    EXPECT_EQ(field("NoStamp")->asDateTime(), QDateTime(QDate::currentDate(), QTime(9, 5)));
}

// KeyFields is set on Kindvalue, so the two controls show which rule each checks first: the plain
// control finds Kindid (5), the combo finds OtherId (9).
TEST_F(DBControls, VocabularyIdFieldsFollowTheirRuleOrder)
{
    field("Kindvalue")->setKeyFields(QStringLiteral("OtherId"));
    auto *voc = make<TZRDBVocControl>(QStringLiteral("Kindvalue"));
    auto *vocCombo = make<TZRDBVocComboControl>(QStringLiteral("Kindvalue"));
    EXPECT_EQ(voc->IdField(), field("Kindid"));     // the name rule first
    EXPECT_EQ(vocCombo->IdField(), field("OtherId")); // KeyFields first
    EXPECT_EQ(voc->CurrentId(), 5);
    EXPECT_EQ(vocCombo->CurrentId(), 9);

    // "Badid" holds 32-bit integers: the name rule refuses it, unless KeyFields decides first.
    field("Badvalue")->setKeyFields(QStringLiteral("OtherId"));
    auto *bad = make<TZRDBVocControl>(QStringLiteral("Badvalue"));
    try {
        bad->IdField();
        ADD_FAILURE() << "no error";
    } catch (const qv::Exception &e) {
        EXPECT_EQ(e.ClassName(), QStringLiteral("EInvalidCast"));
    }
    auto *badCombo = make<TZRDBVocComboControl>(QStringLiteral("Badvalue"));
    EXPECT_EQ(badCombo->IdField(), field("OtherId"));
}

// Validation without a handler falls back to the base check. With a handler, the typed text is
// sent to it once, and an accepted result replaces the text and writes the id.
TEST_F(DBControls, VocabularyValidationAsksTheVocabularyOrAcceptsWithoutIt)
{
    auto *voc = make<TZRDBVocControl>(QStringLiteral("Kindvalue"));
    EXPECT_TRUE(voc->ValidateValue()); // no vocabulary: the base's check

    int asked = 0;
    // The handler refuses "нет". Any other text gets id 42 and the text "Сорок два", which the
    // control then shows and writes to Kindid.
    voc->OnVocabulary = [&](TZRDBVocControl *, qint64 &Id, QString &Text, bool Validate) {
        ++asked;
        EXPECT_TRUE(Validate);
        if (Text == QStringLiteral("нет"))
            return false;
        Id = 42;
        Text = QStringLiteral("Сорок два");
        return true;
    };
    voc->Edit()->selectAll();
    qvtest::typeText(voc->Edit(), QStringLiteral("сорок"));
    EXPECT_TRUE(voc->ValidateValue());
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(voc->Edit()->text(), QStringLiteral("Сорок два"));
    EXPECT_EQ(field("Kindid")->asLargeInt(), 42);
    EXPECT_TRUE(voc->Chosen());
    // Once a value is chosen, validating again does not call the handler.
    EXPECT_TRUE(voc->ValidateValue()); // chosen: not asked again
    EXPECT_EQ(asked, 1);
    leave(voc->Edit());
    EXPECT_EQ(field("Kindvalue")->asString(), QStringLiteral("Сорок два"));

    voc->Edit()->selectAll();
    qvtest::typeText(voc->Edit(), QStringLiteral("нет"));
    EXPECT_FALSE(voc->ValidateValue());
    EXPECT_FALSE(voc->Chosen());
    // A refused value is not handed to the field when the control is left.
    leave(voc->Edit());
    EXPECT_EQ(asked, 3);
    EXPECT_EQ(field("Kindvalue")->asString(), QStringLiteral("Сорок два"));
}

// FillItems calls the handler only once. The combo then holds one item beyond the two added and
// selects "Пять" because Kindid is 5.
TEST_F(DBControls, TheVocabularyComboFillsOnceAndWritesTheChosenId)
{
    auto *combo = make<TZRDBVocComboControl>(QStringLiteral("Kindvalue"));
    int fills = 0;
    combo->OnFillItems = [&](TZRDBVocComboControl *, TQELcxComboBox *Box) {
        ++fills;
        Box->addItem(QStringLiteral("Четыре"), QVariant::fromValue<qint64>(4));
        Box->addItem(QStringLiteral("Пять"), QVariant::fromValue<qint64>(5));
    };
    combo->FillItems();
    combo->FillItems();
    EXPECT_EQ(fills, 1);
    EXPECT_EQ(combo->Combo()->count(), 3);
    EXPECT_EQ(combo->Combo()->currentText(), QStringLiteral("Пять"));
    EXPECT_EQ(combo->GetValueText(), QStringLiteral("Пять"));
    // Choosing "Четыре" and validating writes its id, 4, into Kindid.
    combo->Combo()->setCurrentIndex(1);
    EXPECT_TRUE(combo->ValidateValue());
    EXPECT_EQ(field("Kindid")->asLargeInt(), 4);
}

// The class list is cleared and registered again, so its order is the order RegisterDBControls
// adds the classes. The form part places every class plus an unbound control and saves a
// screenshot.
TEST_F(DBControls, TheEightControlsAreListedInTheirRowsAndShownOnAForm)
{
    RegisterCardsLibrary();
    zrobj::ClearDBControlClasses();
    RegisterDBControls();
    QStringList names;
    for (const QMetaObject *meta : zrobj::GetDBControlClasses())
        names << QString::fromLatin1(meta->className());
    EXPECT_EQ(names, (QStringList{"TZRDBTextControl", "TZRDBDateControl", "TZRDBTimeControl", "TZRDBVocControl",
                                  "TZRDBMemoControl", "TZRDBCheckBox", "TZRDBComboControl", "TZRDBVocComboControl"}));

    root->setBounds(0, 0, 460, 360);
    const std::pair<const char *, const char *> labels[] = {
        {"Stamp", "Дата"}, {"Kindvalue", "Вид"}, {"Flag", "Действует"}, {"Choice", "Важность"}, {"ObjectName", "Объект"}};
    for (const auto &[name, label] : labels)
        field(name)->setDisplayLabel(QString::fromUtf8(label));
    // Controls are placed at fixed bounds inside the 460 by 340 root, so the screenshot shows each
    // of them.
    auto place = [](TZRDBControl *control, int x, int y, int w, int h) { control->setBounds(x, y, w, h); };
    auto *text = make<TZRDBTextControl>(QStringLiteral("ActionDescription"));
    place(text, 10, 10, 200, 40);
    auto *date = make<TZRDBDateControl>(QStringLiteral("Stamp"));
    date->SetDateSeparator(QLatin1Char('.'));
    date->DataLink()->Reset();
    place(date, 230, 10, 100, 40);
    auto *time = make<TZRDBTimeControl>(QStringLiteral("Stamp"));
    place(time, 350, 10, 90, 40);
    auto *voc = make<TZRDBVocControl>(QStringLiteral("Kindvalue"));
    place(voc, 10, 60, 200, 40);
    auto *check = make<TZRDBCheckBox>(QStringLiteral("Flag"));
    check->SetValueChecked(QStringLiteral("да"));
    check->DataLink()->Reset();
    place(check, 230, 70, 200, 24);
    auto *combo = make<TZRDBComboControl>(QStringLiteral("Choice"));
    combo->SetItems({QStringLiteral("Низкий"), QStringLiteral("Средний"), QStringLiteral("Высокий")});
    combo->DataLink()->Reset();
    place(combo, 10, 110, 200, 44);
    auto *vocCombo = make<TZRDBVocComboControl>(QStringLiteral("Kindvalue"));
    vocCombo->OnFillItems = [](TZRDBVocComboControl *, TQELcxComboBox *Box) {
        Box->addItem(QStringLiteral("Слово"), QVariant::fromValue<qint64>(5));
    };
    vocCombo->FillItems();
    vocCombo->DataLink()->Reset();
    place(vocCombo, 230, 110, 210, 44);
    auto *memo = make<TZRDBMemoControl>(QStringLiteral("ObjectName"));
    place(memo, 10, 170, 430, 90);
    auto *unbound = make<TZRDBTextControl>(QStringLiteral("ActionAlias"), false);
    unbound->SetCaption(QStringLiteral("Без источника"));
    place(unbound, 10, 280, 200, 40);
    // The description is being edited.
    text->Edit()->end(false);
    qvtest::typeText(text->Edit(), QStringLiteral(" (правка)"));
    EXPECT_EQ(actions.state(), DataSetState::Edit);
    root->widget()->resize(460, 340);
    root->widget()->show();
    const QString path = qvtest::saveScreenshot(root->widget(), QStringLiteral("db-card-controls"));
    EXPECT_FALSE(path.isEmpty());
}

// Records each modified notification and checks the link's Editing and Modified flags through
// typing, cancel and moving to the next record.
TEST_F(DBControls, TheLinkFollowsEditingAndModifiedThroughEditCancelAndScroll)
{
    auto *text = make<TZRDBTextControl>(QStringLiteral("ActionDescription"));
    TZRFieldDataLink *link = text->DataLink();
    std::vector<bool> modifiedSeen;
    link->OnModifiedChange = [&] { modifiedSeen.push_back(link->Modified()); };
    EXPECT_FALSE(link->Editing());
    EXPECT_FALSE(link->Modified());

    // The first key typed while browsing starts the edit, so the edit is no longer read-only.
    qvtest::typeText(text->Edit(), QStringLiteral("ы"));
    EXPECT_TRUE(link->Editing());
    EXPECT_TRUE(link->Modified());
    EXPECT_FALSE(text->Edit()->isReadOnly());
    ASSERT_FALSE(modifiedSeen.empty());
    EXPECT_TRUE(modifiedSeen.back());

    // Cancelling ends the edit: Editing and Modified drop, the field's text shows, the edit is read-only.
    actions.cancel();
    EXPECT_FALSE(link->Editing());
    EXPECT_FALSE(link->Modified());
    EXPECT_FALSE(modifiedSeen.back());
    EXPECT_EQ(text->Edit()->text(), QStringLiteral("Первая"));
    EXPECT_TRUE(text->Edit()->isReadOnly());

    // Moving to the next record shows it and forgets what was typed.
    qvtest::typeText(text->Edit(), QStringLiteral("z"));
    // Cancelling before next() drops the typed "z", so the second record shows "Вторая"
    // unmodified.
    actions.cancel();
    actions.next();
    EXPECT_EQ(text->Edit()->text(), QStringLiteral("Вторая"));
    EXPECT_FALSE(link->Modified());

    // A field that cannot be changed keeps the control grey and Editing false even while editing.
    field("ActionAlias")->setReadOnly(true);
    auto *alias = make<TZRDBTextControl>(QStringLiteral("ActionAlias"));
    EXPECT_EQ(alias->GetControlColor(), clBtnFace);
    EXPECT_TRUE(alias->GetReadOnly());
    actions.edit();
    EXPECT_FALSE(alias->DataLink()->Editing());
    EXPECT_TRUE(alias->Edit()->isReadOnly());
}

// A vocabulary that refuses every value makes post throw SilentAbort, leaving the query in Edit
// and the field as it was. The memo part shows that Return typed while browsing starts an edit.
TEST_F(DBControls, AValueThatFailsItsCheckAbortsThePostSilentlyAndMemoReturnsStartAnEdit)
{
    auto *voc = make<TZRDBVocControl>(QStringLiteral("Kindvalue"));
    voc->OnVocabulary = [](TZRDBVocControl *, qint64 &, QString &, bool) { return false; };
    voc->Edit()->selectAll();
    qvtest::typeText(voc->Edit(), QStringLiteral("нет"));
    EXPECT_THROW(actions.post(), qv::data::SilentAbort);
    EXPECT_EQ(actions.state(), DataSetState::Edit);
    EXPECT_EQ(field("Kindvalue")->asString(), QStringLiteral("Слово"));
    actions.cancel();

    auto *memo = make<TZRDBMemoControl>(QStringLiteral("ObjectName"));
    auto *inner = qobject_cast<QPlainTextEdit *>(memo->Control());
    ASSERT_NE(inner, nullptr);
    EXPECT_TRUE(inner->isReadOnly());
    inner->moveCursor(QTextCursor::End);
    // The memo is read-only while browsing, and Return both starts the edit and adds the newline
    // kept in the stored text.
    QTest::keyClick(inner, Qt::Key_Return);
    EXPECT_EQ(actions.state(), DataSetState::Edit);
    qvtest::typeText(inner, QStringLiteral("Вторая строка"));
    EXPECT_EQ(inner->toPlainText(), QStringLiteral("TfmOne\nВторая строка"));
    leave(inner);
    actions.post();
    EXPECT_EQ(stored(QStringLiteral("ObjectName")), QStringLiteral("TfmOne\nВторая строка"));
}

// Writes a panel of five configured controls as a stored layout, reads it into a copy and checks
// the copy writes the same text, keeps the password echo and read-only state, and keeps the combo
// items.
TEST_F(DBControls, PublishedPropertiesGoIntoStoredLayoutsAndComeBack)
{
    qv::registerControlClasses();
    RegisterCardsLibrary();
    // The hosting form knows the classes it places; the card registry does not offer them.
    qv::ClassRegistry::registerClass(QStringLiteral("TZRDBTextControl"), TZRDBTextControl::staticMetaObject, zrobj::CardFactory<TZRDBTextControl>());
    qv::ClassRegistry::registerClass(QStringLiteral("TZRDBDateControl"), TZRDBDateControl::staticMetaObject, zrobj::CardFactory<TZRDBDateControl>());
    qv::ClassRegistry::registerClass(QStringLiteral("TZRDBMemoControl"), TZRDBMemoControl::staticMetaObject, zrobj::CardFactory<TZRDBMemoControl>());
    qv::ClassRegistry::registerClass(QStringLiteral("TZRDBCheckBox"), TZRDBCheckBox::staticMetaObject, zrobj::CardFactory<TZRDBCheckBox>());
    qv::ClassRegistry::registerClass(QStringLiteral("TZRDBComboControl"), TZRDBComboControl::staticMetaObject, zrobj::CardFactory<TZRDBComboControl>());

    qv::Panel panel;
    panel.setName(QStringLiteral("pCard"));
    panel.setBounds(0, 0, 400, 300);
    auto *text = TZRComponent::Create<TZRDBTextControl>(&panel);
    text->setName(QStringLiteral("dbText"));
    text->SetAttribAlias(QStringLiteral("ActionDescription"));
    text->SetPasswordChar(QLatin1Char('*'));
    text->SetControlBorderStyle(qv::ControlTypes::bsNone);
    text->SetReadOnly(true);
    auto *date = TZRComponent::Create<TZRDBDateControl>(&panel);
    date->setName(QStringLiteral("dbDate"));
    date->SetDateSeparator(QLatin1Char('/'));
    auto *memo = TZRComponent::Create<TZRDBMemoControl>(&panel);
    memo->setName(QStringLiteral("dbMemo"));
    memo->SetScrollBars(TZRDBMemoControl::ssBoth);
    memo->SetWordWrap(false);
    auto *box = TZRComponent::Create<TZRDBCheckBox>(&panel);
    box->setName(QStringLiteral("dbBox"));
    box->SetValueChecked(QStringLiteral("да"));
    auto *combo = TZRComponent::Create<TZRDBComboControl>(&panel);
    combo->setName(QStringLiteral("dbCombo"));
    combo->SetItems({QString(), QStringLiteral("Один")});

    const QString layout = qv::FormTextWriter::write(panel);
    // The strings include properties not set here, such as the bevel kind and the unchecked text,
    // so those values must also be written.
    for (const char *expected :
         {"object dbText: TZRDBTextControl", "AttribAlias = 'ActionDescription'", "PasswordChar = '*'",
          "ControlBorderStyle = bsNone", "ReadOnly = True", "ControlBevelKind = bkNone", "DateSeparator = '/'",
          "ScrollBars = ssBoth", "WordWrap = False", "ValueChecked = '", "ValueUnchecked = '0'",
          "Items.Strings = ("}) {
        EXPECT_TRUE(layout.contains(QString::fromUtf8(expected))) << expected << "\n" << layout.toStdString();
    }
    qv::Panel copy;
    qv::FormTextReader::read(copy, layout);
    // Writing the copy again must give the same text, which shows that every written property was
    // read back.
    EXPECT_EQ(qv::FormTextWriter::write(copy), layout);
    auto *readText = qobject_cast<TZRDBTextControl *>(copy.findComponent(QStringLiteral("dbText")));
    ASSERT_NE(readText, nullptr);
    EXPECT_EQ(readText->Edit()->echoMode(), QLineEdit::Password);
    EXPECT_TRUE(readText->GetReadOnly());
    auto *readCombo = qobject_cast<TZRDBComboControl *>(copy.findComponent(QStringLiteral("dbCombo")));
    ASSERT_NE(readCombo, nullptr);
    EXPECT_EQ(readCombo->Items(), (QStringList{QString(), QStringLiteral("Один")}));
    for (const char *name : {"TZRDBTextControl", "TZRDBDateControl", "TZRDBMemoControl", "TZRDBCheckBox", "TZRDBComboControl"})
        qv::ClassRegistry::unregisterClass(QString::fromLatin1(name));
}

} // namespace
