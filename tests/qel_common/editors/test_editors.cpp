// The common library's editor controls: the spin editor's display format, the button editor's hints,
// the lookup editors' second button, shortcut and wheel, and the combo that follows its list.

#include "memorydata.h"

#include "platform/core/variant.h"
#include "platform/data/datasets/datasource.h"
#include "platform/grid/dbgrid/dbgrid.h"
#include "platform/grid/editors/dblookupcombobox.h"
#include "qel_common/editors/tdxdbtreelistqellookupcolumn.h"
#include "qel_common/editors/completedatetext.h"
#include "qel_common/editors/einvalidoperation.h"
#include "qel_common/editors/tdxqeldblookupedit.h"
#include "qel_common/editors/tqelbuttonedit.h"
#include "qel_common/editors/tqeldbcombosource.h"
#include "qel_common/editors/tqelspinedit.h"

#include "qvtest.h"
#include "typetext.h"

#include <QApplication>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QTreeView>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <gtest/gtest.h>

namespace {

using qv::data::DataSetState;
using qv::data::FieldType;
using ValueType = qv::grid::SpinEdit::ValueType;

// The group separator the display format produces, so expected texts use it. The cases also show a
// comma as the decimal separator.
const QString nbsp(QChar(0x00A0));

// ---- TQELSpinEdit ---------------------------------------------------------------------------------------

TEST(TQELSpinEdit, ShowsAndReadsThroughTheDisplayFormat)
{
    struct Case {
        const char *name;
        ValueType type;
        double min, max;
        const char *format;
        double set;
        QString shown;
    };
    // Halves round to even: 2.5 shows "2" and 3.5 shows "4". 1234.6 rounds to 1235 and is grouped
    // as "1 235" with a no-break space. MinValue = MaxValue = 0 means no limit. Otherwise the
    // value is clamped: 15 shows "10", and -3 shows "1,00". An empty format falls back to the
    // spin's own text.
    const Case cases[] = {
        {"grouped whole number, rounded", ValueType::Integer, 0, 0, "#,##0", 1234.6, "1" + nbsp + "235"},
        {"halves to even, down", ValueType::Integer, 0, 0, "0", 2.5, "2"},
        {"halves to even, up", ValueType::Integer, 0, 0, "0", 3.5, "4"},
        {"no limit when min = max = 0", ValueType::Integer, 0, 0, "0", -5000, "-5000"},
        {"clamped to the maximum", ValueType::Integer, 1, 10, "0", 15, "10"},
        {"clamped to the minimum", ValueType::Float, 1, 10, "0.00", -3, "1,00"},
        {"fraction kept", ValueType::Float, 0, 0, "#,##0.00", 1234.567, "1" + nbsp + "234,57"},
        {"no format: own text", ValueType::Float, 0, 0, "", 2.25, "2,25"},
    };
    // A fresh spin per case, so no setting carries over. The value is set last, after type, limits
    // and format.
    for (const Case &c : cases) {
        TQELSpinEdit spin;
        spin.setValueType(c.type);
        spin.setMinValue(c.min);
        spin.setMaxValue(c.max);
        spin.setDisplayFormat(QString::fromUtf8(c.format));
        spin.setValue(c.set);
        EXPECT_EQ(spin.text(), c.shown) << c.name;
    }
}

TEST(TQELSpinEdit, ReadsTypedTextAndFallsBackToMinValue)
{
    struct Case {
        const char *name;
        ValueType type;
        double min, max;
        QString typed;
        double value;
    };
    // A plain blank and a no-break space both count as group separators. Surrounding blanks are
    // ignored. For whole numbers a fraction is rounded, so "7,5" reads 8. Text that cannot be
    // read, or empty text, reads MinValue, and for whole numbers 2.7 is truncated to 2 rather than
    // rounded.
    const Case cases[] = {
        {"plain blank as group separator", ValueType::Integer, 0, 0, "1 235", 1235},
        {"no-break space as group separator", ValueType::Integer, 0, 0, "1" + nbsp + "235", 1235},
        {"fraction rounded to a whole number", ValueType::Integer, 0, 0, "7,5", 8},
        {"decimal comma", ValueType::Float, 0, 0, " 12 345,5 ", 12345.5},
        {"unreadable text reads MinValue", ValueType::Float, 2.5, 9, "abc", 2.5},
        {"unreadable text, whole numbers: MinValue truncated", ValueType::Integer, 2.7, 9, "x1", 2},
        {"empty text reads MinValue", ValueType::Float, -4, 9, "", -4},
    };
    for (const Case &c : cases) {
        TQELSpinEdit spin;
        spin.setValueType(c.type);
        spin.setMinValue(c.min);
        spin.setMaxValue(c.max);
        spin.setDisplayFormat(QStringLiteral("#,##0"));
        // The text goes straight into the inner line edit, bypassing setValue, so value() has to
        // parse it.
        spin.findChild<QLineEdit *>()->setText(c.typed);
        EXPECT_DOUBLE_EQ(spin.value(), c.value) << c.name;
    }
}

TEST(TQELSpinEdit, SettingTheValueKeepsTheModifiedFlagAndANewFormatShowsTheValueAgain)
{
    TQELSpinEdit spin;
    spin.setValueType(ValueType::Integer);
    auto *line = spin.findChild<QLineEdit *>();
    // The flag is cleared first, so the check below proves that setValue did not set it.
    line->setModified(false);
    spin.setDisplayFormat(QStringLiteral("0"));
    spin.setValue(1234);
    EXPECT_FALSE(line->isModified());
    line->setModified(true);
    // Changing the format re-shows the current value, literal suffix included, without touching
    // the modified flag.
    spin.setDisplayFormat(QStringLiteral("#,##0 шт."));
    EXPECT_EQ(spin.text(), "1" + nbsp + "234 шт.");
    EXPECT_TRUE(line->isModified());

    // ShowButton maps onto the spin box's button symbols: off gives NoButtons, on gives up/down
    // arrows.
    spin.setShowButton(false);
    EXPECT_EQ(spin.buttonSymbols(), QAbstractSpinBox::NoButtons);
    spin.setShowButton(true);
    EXPECT_EQ(spin.buttonSymbols(), QAbstractSpinBox::UpDownArrows);
}

TEST(TQELSpinEdit, CtrlStepsByTenOnlyWithUseCtrlIncrement)
{
    TQELSpinEdit spin;
    spin.setValueType(ValueType::Integer);
    spin.setDisplayFormat(QStringLiteral("0"));
    spin.setValue(5);
    // Without UseCtrlIncrement, Ctrl+Up steps by the plain step: 5 becomes 6. With it the step is
    // ten: 6 becomes 16.
    QTest::keyClick(&spin, Qt::Key_Up, Qt::ControlModifier);
    EXPECT_EQ(spin.value(), 6);
    spin.setUseCtrlIncrement(true);
    QTest::keyClick(&spin, Qt::Key_Up, Qt::ControlModifier);
    EXPECT_EQ(spin.value(), 16);
}

// ---- TQELButtonEdit -------------------------------------------------------------------------------------

TEST(TQELButtonEdit, ShowsTheButtonsHintBelowTheCursorAndHidesItOverTheText)
{
    QWidget window;
    auto *edit = new TQELButtonEdit(&window);
    edit->addButton(QStringLiteral("…"));
    edit->addButton(QStringLiteral("x"));
    // Hints are matched to buttons by position, so button 1 gets an empty hint.
    edit->setButtonHints({QStringLiteral("Выбрать из списка"), QString()});
    window.resize(300, 60);
    edit->setGeometry(10, 10, 250, 26);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    // The delay before a hint shows is the style's tooltip wake-up delay.
    EXPECT_EQ(edit->showTimer()->interval(), QApplication::style()->styleHint(QStyle::SH_ToolTip_WakeUpDelay));
    EXPECT_FALSE(edit->showTimer()->isActive());

    // A button without a hint starts nothing.
    edit->buttonMouseMoved(1, QCursor::pos());
    EXPECT_FALSE(edit->showTimer()->isActive());

    // Captured once, so both calls below pass the same point.
    const QPoint cursor = QCursor::pos();
    edit->buttonMouseMoved(0, cursor);
    EXPECT_TRUE(edit->showTimer()->isActive());
    // The cursor has not moved since: nothing new happens.
    edit->buttonMouseMoved(0, cursor);
    EXPECT_TRUE(edit->showTimer()->isActive());
    // Waits up to five seconds for the show timer to fire. When it fires it opens the hint window
    // 16 pixels below the cursor, starts the hide timer and stops itself.
    QTRY_VERIFY_WITH_TIMEOUT(edit->hintWindow() != nullptr, 5000);
    EXPECT_EQ(edit->hintWindow()->text(), QStringLiteral("Выбрать из списка"));
    EXPECT_EQ(edit->hintWindow()->pos(), cursor + QPoint(0, 16));
    EXPECT_TRUE(edit->hideTimer()->isActive());
    EXPECT_FALSE(edit->showTimer()->isActive());

    // Moving over the text closes the hint at once and stops the hide timer.
    edit->textMouseMoved();
    EXPECT_EQ(edit->hintWindow(), nullptr);
    EXPECT_FALSE(edit->hideTimer()->isActive());
}

// ---- lookup editors ---------------------------------------------------------------------------------------

// A list of kinds and a record referring to one of them.
class LookupData : public testing::Test {
protected:
    void SetUp() override
    {
        // Fields are made with the data set as parent before it opens, as addMemoryRows expects.
        // The kinds are 1 to 3.
        new qv::data::Field(&kinds, QStringLiteral("IdKind"), FieldType::Integer);
        new qv::data::Field(&kinds, QStringLiteral("KindName"), FieldType::String, 50);
        kinds.open();
        addMemoryRows(kinds, {{1, QStringLiteral("Альфа")}, {2, QStringLiteral("Бета")}, {3, QStringLiteral("Гамма")}});
        kindSource.setDataSet(&kinds);

        new qv::data::Field(&items, QStringLiteral("IdItem"), FieldType::Integer);
        new qv::data::Field(&items, QStringLiteral("IdKind"), FieldType::Integer);
        items.open();
        // Item 10 refers to kind 1 and item 11 to kind 3. addMemoryRows leaves items on item 10,
        // so editors bound to IdKind start on "Альфа".
        addMemoryRows(items, {{10, 1}, {11, 3}});
        itemSource.setDataSet(&items);
    }

    // Members are destroyed in reverse order, so each data source goes before the data set it
    // points at.
    qv::data::DataSet kinds;
    qv::data::DataSource kindSource;
    qv::data::DataSet items;
    qv::data::DataSource itemSource;
};

TEST_F(LookupData, ClickKeyClicksTheSecondButtonNotTheDropDown)
{
    TdxQELDBLookupEdit edit;
    edit.setListSource(&kindSource);
    edit.setKeyFieldName(QStringLiteral("IdKind"));
    edit.setListFieldName(QStringLiteral("KindName"));
    edit.setDataSource(&itemSource);
    edit.setDataField(QStringLiteral("IdKind"));
    int clicks = 0;
    // The handler receives the edit itself as sender.
    edit.OnButtonClick = [&](QObject *sender) {
        EXPECT_EQ(sender, &edit);
        ++clicks;
    };
    edit.show();
    // False because the bound field and its data set can both be changed.
    ASSERT_FALSE(edit.HideButtons());
    EXPECT_EQ(edit.ClickKey(), QKeySequence(Qt::CTRL | Qt::Key_Return));
    EXPECT_EQ(edit.lookup()->currentText(), QStringLiteral("Альфа"));

    // The default click key fires the click. It neither opens the list nor puts the item into
    // edit.
    QTest::keyClick(edit.lookup(), Qt::Key_Return, Qt::ControlModifier);
    EXPECT_EQ(clicks, 1);
    EXPECT_FALSE(edit.lookup()->listVisible());
    EXPECT_EQ(items.state(), DataSetState::Browse);
    // Ctrl with keypad Enter counts as the same shortcut.
    QTest::keyClick(edit.lookup(), Qt::Key_Enter, Qt::ControlModifier | Qt::KeypadModifier);
    EXPECT_EQ(clicks, 2);

    // Another shortcut: Ctrl+Enter then goes to the lookup as any key.
    edit.setClickKey(QKeySequence(Qt::ALT | Qt::Key_B));
    QTest::keyClick(edit.lookup(), Qt::Key_B, Qt::AltModifier);
    EXPECT_EQ(clicks, 3);
    // Once another key is set, Ctrl+Return is no longer a click.
    QTest::keyClick(edit.lookup(), Qt::Key_Return, Qt::ControlModifier);
    EXPECT_EQ(clicks, 3);

    // The second button itself reports the same click, also without opening the list.
    edit.secondButton()->click();
    EXPECT_EQ(clicks, 4);
    EXPECT_FALSE(edit.lookup()->listVisible());
}

TEST_F(LookupData, ButtonsHideOnAReadOnlyFieldAndCtrlEnterIsIgnored)
{
    items.fieldByName(QStringLiteral("IdKind"))->setReadOnly(true);
    TdxQELDBLookupEdit edit;
    edit.setListSource(&kindSource);
    edit.setKeyFieldName(QStringLiteral("IdKind"));
    edit.setListFieldName(QStringLiteral("KindName"));
    int clicks = 0;
    edit.OnButtonClick = [&](QObject *) { ++clicks; };
    // True while no data field is bound at all.
    EXPECT_TRUE(edit.HideButtons()) << "no field yet";
    edit.setDataSource(&itemSource);
    edit.setDataField(QStringLiteral("IdKind"));
    edit.show();
    EXPECT_TRUE(edit.HideButtons());
    EXPECT_FALSE(edit.secondButton()->isVisible());

    QTest::keyClick(edit.lookup(), Qt::Key_Return, Qt::ControlModifier);
    // Calling DoButtonClick directly is ignored too while the buttons are hidden.
    edit.DoButtonClick();
    EXPECT_EQ(clicks, 0);
    EXPECT_EQ(items.state(), DataSetState::Browse);

    // A field that can be changed, in a data set that cannot, hides them as well.
    items.fieldByName(QStringLiteral("IdKind"))->setReadOnly(false);
    items.setReadOnly(true);
    // The field is unbound and bound again after each change of the read-only flags. HideButtons
    // then reflects the new state.
    edit.setDataField(QString());
    edit.setDataField(QStringLiteral("IdKind"));
    EXPECT_TRUE(edit.HideButtons());
    items.setReadOnly(false);
    edit.setDataField(QString());
    edit.setDataField(QStringLiteral("IdKind"));
    EXPECT_FALSE(edit.HideButtons());
    QTest::keyClick(edit.lookup(), Qt::Key_Return, Qt::ControlModifier);
    EXPECT_EQ(clicks, 1);
}

TEST_F(LookupData, TheWheelChangesTheValueOnlyWithMouseWheelScroll)
{
    TdxQELLookupEdit edit;
    // Key 2 selects index 1.
    edit.lookup()->setItems({QStringLiteral("Альфа"), QStringLiteral("Бета"), QStringLiteral("Гамма")}, {1, 2, 3});
    edit.lookup()->setKeyValue(2);
    edit.resize(200, 30);
    edit.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&edit));
    edit.lookup()->setFocus();
    auto wheel = [&] {
        const QPointF at(10, 10);
        // An angle delta of -120 is one notch of the wheel, downwards.
        QWheelEvent event(at, edit.lookup()->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                          Qt::NoScrollPhase, false);
        QApplication::sendEvent(edit.lookup(), &event);
    };
    edit.setMouseWheelScroll(false);
    wheel();
    // With MouseWheelScroll off, the wheel leaves the index at 1; with it on, one notch moves to
    // index 2.
    EXPECT_EQ(edit.lookup()->currentIndex(), 1);
    edit.setMouseWheelScroll(true);
    wheel();
    EXPECT_EQ(edit.lookup()->currentIndex(), 2);
}

// ---- TQELDBComboSource ---------------------------------------------------------------------------------------

TEST_F(LookupData, AutoDropDownOpensOnALetterAndTabClosesAcceptingTheChoice)
{
    QWidget window;
    auto *layout = new QVBoxLayout(&window);
    auto *combo = new TQELDBComboSource(&window);
    // Gives the Tab key a widget to move the focus to.
    auto *next = new QLineEdit(&window);
    layout->addWidget(combo);
    layout->addWidget(next);
    combo->setListSource(&kindSource);
    combo->setKeyField(QStringLiteral("IdKind"));
    combo->setListField(QStringLiteral("KindName"));
    combo->setAutoDropDown(true);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    combo->setFocus();

    // With AutoDropDown, a letter opens the list and picks the first entry starting with it.
    qvtest::typeText(combo, QStringLiteral("б"));
    EXPECT_TRUE(combo->ListVisible());
    EXPECT_EQ(combo->currentText(), QStringLiteral("Бета"));
    // Tab closes the list and accepts the choice, so the key becomes 2.
    QTest::keyClick(combo, Qt::Key_Tab);
    EXPECT_FALSE(combo->ListVisible());
    EXPECT_EQ(combo->keyValue(), QVariant(2));

    // Without AutoDropDown a letter only searches.
    combo->setAutoDropDown(false);
    combo->setFocus();
    QTest::keyClick(combo, Qt::Key_A);
    EXPECT_FALSE(combo->ListVisible());
}

TEST_F(LookupData, FollowingTheListWritesANewKeyAndLeavesAnEqualOneAlone)
{
    TQELDBComboSource combo;
    combo.setDataSource(&itemSource);
    combo.setDataField(QStringLiteral("IdKind"));
    combo.setListSource(&kindSource);
    combo.setKeyField(QStringLiteral("IdKind"));
    combo.setListField(QStringLiteral("KindName"));
    int clicks = 0;
    combo.OnClick = [&](QObject *) { ++clicks; };
    ASSERT_EQ(items.fieldByName(QStringLiteral("IdKind"))->value(), QVariant(1));

    // The list's data change while it stays on the item's kind: nothing is written.
    auto touchList = [&] {
        // Changes the current kind's name without moving the list, so the list's data change while
        // its key stays the same.
        kinds.edit();
        kinds.fieldByName(QStringLiteral("KindName"))->setValue(kinds.fieldByName(QStringLiteral("KindName"))->asString() + "'");
        kinds.post();
    };
    // Puts the list on kind 1, the kind the current item already refers to.
    kinds.first();
    touchList();
    EXPECT_EQ(items.state(), DataSetState::Browse);
    EXPECT_EQ(items.fieldByName(QStringLiteral("IdKind"))->value(), QVariant(1));

    // Another list record: the item takes its key, in an edit.
    clicks = 0;
    // Moving the list to kind 3 puts the item into edit, writes key 3 and shows "Гамма".
    kinds.last();
    EXPECT_EQ(items.state(), DataSetState::Edit);
    EXPECT_EQ(items.fieldByName(QStringLiteral("IdKind"))->value(), QVariant(3));
    EXPECT_EQ(combo.currentText(), QStringLiteral("Гамма"));
    // At least one click. The exact number from a single move is not fixed.
    EXPECT_GE(clicks, 1);
    items.post();

    // The next item already refers to the current kind: a change of the list leaves it alone.
    items.next();
    ASSERT_EQ(items.fieldByName(QStringLiteral("IdKind"))->value(), QVariant(3));
    touchList();
    EXPECT_EQ(items.state(), DataSetState::Browse);
}

TEST_F(LookupData, NullValueKeyClearsTheKey)
{
    TQELDBComboSource combo;
    combo.setListSource(&kindSource);
    combo.setKeyField(QStringLiteral("IdKind"));
    combo.setListField(QStringLiteral("KindName"));
    combo.setKeyValue(2);
    EXPECT_EQ(combo.currentText(), QStringLiteral("Бета"));
    combo.setNullValueKey(QKeySequence(Qt::CTRL | Qt::Key_Delete));
    // The key set as NullValueKey clears the key to null and leaves no entry selected.
    QTest::keyClick(&combo, Qt::Key_Delete, Qt::ControlModifier);
    EXPECT_TRUE(qv::isNull(combo.keyValue()));
    EXPECT_EQ(combo.currentIndex(), -1);
}

TEST_F(LookupData, ClosingTheListSwallowsOnlyAnInvalidOperation)
{
    TQELDBComboSource combo;
    combo.setListSource(&kindSource);
    combo.setKeyField(QStringLiteral("IdKind"));
    combo.setListField(QStringLiteral("KindName"));
    combo.show();
    combo.showPopup();
    ASSERT_TRUE(combo.ListVisible());
    // An EInvalidOperation thrown while closing is swallowed by CloseUp.
    combo.closeList = [] { throw EInvalidOperation(QStringLiteral("Невозможно передать фокус")); };
    EXPECT_NO_THROW(combo.CloseUp(false));
    EXPECT_FALSE(combo.ListVisible());

    combo.showPopup();
    // Any other qv::Exception passes through CloseUp. In both cases the list ends hidden.
    combo.closeList = [] { throw qv::Exception(QStringLiteral("другая ошибка")); };
    EXPECT_THROW(combo.CloseUp(false), qv::Exception);
    EXPECT_FALSE(combo.ListVisible());
}

TEST_F(LookupData, TheQELLookupColumnHandsItsSettingsToItsInplaceEditor)
{
    // Items with a lookup field that shows the name of their kind.
    qv::data::DataSet things;
    new qv::data::Field(&things, QStringLiteral("IdItem"), FieldType::Integer);
    new qv::data::Field(&things, QStringLiteral("IdKind"), FieldType::Integer);
    // A lookup field that shows the kind's name by matching things.IdKind against kinds.IdKind.
    auto *kindName = new qv::data::Field(&things, QStringLiteral("KindName"), FieldType::String, 50, qv::data::FieldKind::Lookup);
    kindName->setLookupDataSet(&kinds);
    kindName->setKeyFields(QStringLiteral("IdKind"));
    kindName->setLookupKeyFields(QStringLiteral("IdKind"));
    kindName->setLookupResultField(QStringLiteral("KindName"));
    things.open();
    addMemoryRows(things, {{10, 1}, {11, 3}});
    qv::data::DataSource thingSource(nullptr, &things);

    qv::grid::DBGrid grid;
    grid.setDataSource(&thingSource);
    auto *column = new TdxDBGridQELLookupColumn(&grid);
    grid.addColumn(column, QStringLiteral("KindName"));
    int clicks = 0;
    // These column settings are checked below on the in-place editor that opens for the cell.
    column->OnButtonClick = [&](QObject *) { ++clicks; };
    column->setMouseWheelScroll(false);
    column->setListFieldIndex(1);
    column->setClickKey(QKeySequence(Qt::CTRL | Qt::Key_Space));
    // Without the Editing option, the view would not open an editor for the cell.
    grid.setOption(qv::grid::TreeListOption::Editing, true);
    grid.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&grid));
    ASSERT_TRUE(column->isLookup());

    // The focused node is the first record, thing 10, which refers to kind 1.
    const QModelIndex cell = grid.cell(grid.focusedNode(), column);
    grid.view()->edit(cell);
    auto *editor = grid.view()->findChild<TdxInplaceQELLookupEdit *>();
    ASSERT_NE(editor, nullptr);
    EXPECT_FALSE(editor->MouseWheelScroll());
    EXPECT_EQ(editor->ListFieldIndex(), 1);
    EXPECT_EQ(editor->ClickKey(), QKeySequence(Qt::CTRL | Qt::Key_Space));
    EXPECT_EQ(editor->lookup()->currentText(), QStringLiteral("Альфа"));
    QTest::keyClick(editor->lookup(), Qt::Key_Space, Qt::ControlModifier);
    EXPECT_EQ(clicks, 1);

    // Choosing another kind writes its key into the record's key field.
    editor->lookup()->setCurrentIndex(2);
    // Writes the chosen kind's key, 3, into the record's key field IdKind, not into the lookup
    // field.
    grid.view()->itemDelegate()->setModelData(editor, grid.view()->model(), cell);
    EXPECT_EQ(things.fieldByName(QStringLiteral("IdKind"))->value(), QVariant(3));
    // Discards the edit that setModelData left open.
    things.cancel();
}

// Builds each editor in one form and saves a screenshot named "editor-controls". Nothing is
// checked beyond the window being exposed.
TEST_F(LookupData, ScreenshotOfTheEditors)
{
    QWidget window;
    auto *layout = new QFormLayout(&window);
    auto *spin = new TQELSpinEdit(&window);
    spin->setValueType(ValueType::Float);
    spin->setDisplayFormat(QStringLiteral("#,##0.00"));
    spin->setValue(1234567.891);
    layout->addRow(QStringLiteral("Сумма"), spin);
    auto *bare = new TQELSpinEdit(&window);
    bare->setShowButton(false);
    bare->setDisplayFormat(QStringLiteral("#,##0"));
    bare->setValue(1234.6);
    layout->addRow(QStringLiteral("Без кнопок"), bare);
    auto *buttons = new TQELButtonEdit(&window);
    buttons->addButton(QStringLiteral("…"));
    buttons->addButton(QStringLiteral("×"));
    buttons->setText(QStringLiteral("C:/Документы/отчёт.xlsx"));
    layout->addRow(QStringLiteral("Файл"), buttons);
    auto *lookup = new TdxQELDBLookupEdit(&window);
    lookup->setListSource(&kindSource);
    lookup->setKeyFieldName(QStringLiteral("IdKind"));
    lookup->setListFieldName(QStringLiteral("KindName"));
    lookup->setDataSource(&itemSource);
    lookup->setDataField(QStringLiteral("IdKind"));
    layout->addRow(QStringLiteral("Вид"), lookup);
    auto *combo = new TQELDBComboSource(&window);
    combo->setListSource(&kindSource);
    combo->setKeyField(QStringLiteral("IdKind"));
    combo->setListField(QStringLiteral("KindName"));
    layout->addRow(QStringLiteral("Список"), combo);
    window.resize(360, 200);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    qvtest::saveScreenshot(&window, QStringLiteral("editor-controls"));
}

TEST(CompleteDateTextExport, TheCommonLibraryExportsThePlatformRoutine)
{
    DateTextContext ctx;
    ctx.today = QDate(2024, 3, 12);
    QDateTime value;
    // The four digits are read as day and then month, and the year is taken from ctx.today.
    ASSERT_TRUE(CompleteDateText(QStringLiteral("0512"), value, ctx));
    EXPECT_EQ(value.date(), QDate(2024, 12, 5));
}

} // namespace
