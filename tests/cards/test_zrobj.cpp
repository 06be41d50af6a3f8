// The card control hierarchy: construction, arrangement of label and inner control, the order of a
// change, the change handler through the registered script class, validation on exit, updates,
// hints, values, related-attribute lists, focus through tab sheets and access from the common library.

#include "cards/framework/cardslibrary.h"
#include "cards/framework/tzrcontrolclasses.h"
#include "cardstandins.h"
#include "platform/controls/font.h"
#include "platform/controls/pagecontrol.h"
#include "platform/controls/panel.h"
#include "platform/controls/tabsheet.h"
#include "platform/core/exception.h"
#include "qel_common/cardcontrols/attributecontrolregistry.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <memory>

namespace {

// Registers the cards library and leaves TTestScript as the only script class. It also clears the
// recorded runs and the action hook, and builds a 400 by 300 panel to own every control.
class CardControls : public ::testing::Test {
protected:
    void SetUp() override
    {
        RegisterCardsLibrary();
        // ControlClasses is global; clearing it here and in TearDown keeps a class registered by
        // one test from reaching another.
        zrobj::ControlClasses().Clear();
        zrobj::RegisterScriptClass(TTestScript::staticMetaObject, zrobj::CardFactory<TTestScript>(), 4);
        // Runs and Act are static on TTestScript, so both are reset before each test; Act is reset
        // again in TearDown.
        TTestScript::Runs().clear();
        TTestScript::Act() = nullptr;
        root = std::make_unique<qv::Panel>();
        root->setBounds(0, 0, 400, 300);
    }
    void TearDown() override
    {
        // root is reset first, deleting the controls it owns while TTestScript is still
        // registered. Only then are the hook and the classes cleared.
        root.reset();
        TTestScript::Act() = nullptr;
        zrobj::ControlClasses().Clear();
    }

    // Creates a control of type T owned by and parented to the panel. The panel deletes it in
    // TearDown unless the test deletes it first.
    template <class T>
    T *make()
    {
        return TZRComponent::Create<T>(root.get());
    }

    std::unique_ptr<qv::Panel> root;
};

} // namespace

// Create refuses both a null owner and a plain non-windowed component with the same message. On
// the panel, the control takes its defaults.
TEST_F(CardControls, OnlyAWindowedOwnerTakesACardComponent)
{
    qv::Component plain;
    for (qv::Component *owner : {static_cast<qv::Component *>(nullptr), &plain}) {
        try {
            TZRComponent::Create<TTestTextControl>(owner);
            FAIL() << "created on a non-windowed owner";
        } catch (const qv::Exception &e) {
            EXPECT_EQ(e.message(), QStringLiteral("Этот компонент можно создать только на TWinControl"));
        }
    }
    // A count of 0 shows that the failed Create left no half-made component owned by plain.
    EXPECT_EQ(plain.componentCount(), 0);

    TTestTextControl *text = make<TTestTextControl>();
    EXPECT_EQ(text->parentControl(), root.get());
    EXPECT_EQ(text->owner(), root.get());
    EXPECT_EQ(text->bevelOuter(), qv::ControlTypes::bvNone);
    // The caption defaults to a single space.
    EXPECT_EQ(text->caption(), QStringLiteral(" "));
    EXPECT_EQ(text->width(), 200);
    EXPECT_EQ(text->LabelPosition(), ZRTypes::lpTop);
    EXPECT_EQ(text->ChangedColor(), qv::ControlTypes::clBlack);
    ASSERT_NE(text->Control(), nullptr);
    EXPECT_EQ(text->Control()->parentWidget(), text->widget());
    // With the label on top, the height is the label, a 1-pixel gap and the inner control.
    EXPECT_EQ(text->height(), text->CaptionLabel()->height() + text->Control()->height() + 1);
}

// Each label position is tried on a 300 by 60 control whose caption is long enough to wrap.
TEST_F(CardControls, LabelAndInnerControlAreArrangedByLabelPosition)
{
    const struct {
        const char *name;
        TLabelPosition position;
        int leftMargin;
    } cases[] = {
        {"none", ZRTypes::lpNone, 0},
        {"left with margin", ZRTypes::lpLeft, 120},
        {"left without margin", ZRTypes::lpLeft, 0},
        {"top", ZRTypes::lpTop, 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        TTestTextControl *text = make<TTestTextControl>();
        text->SetCaption(QStringLiteral("Наименование организации-получателя платежа"));
        text->setBounds(0, 0, 300, 60);
        text->SetLeftMargin(c.leftMargin);
        text->SetLabelPosition(c.position);
        QLabel *label = text->CaptionLabel();
        const QRect inner = text->Control()->geometry();
        switch (c.position) {
        // lpNone hides the label and gives the whole 300 by 60 area to the inner control.
        case ZRTypes::lpNone:
            EXPECT_FALSE(label->isVisibleTo(text->widget()));
            EXPECT_EQ(inner, QRect(0, 0, 300, 60));
            break;
        case ZRTypes::lpLeft:
            EXPECT_TRUE(label->isVisibleTo(text->widget()));
            // With a margin of 120 the inner control starts at 120 and the label is 119 wide, one
            // pixel less. The label wraps, so the long caption takes more than one line.
            if (c.leftMargin > 0) {
                EXPECT_EQ(inner.left(), 120);
                EXPECT_EQ(label->width(), 119);
                EXPECT_TRUE(label->wordWrap());
                EXPECT_GT(label->height(), label->fontMetrics().height()); // the long caption wraps
            } else {
                EXPECT_FALSE(label->wordWrap());
                EXPECT_EQ(inner.left(), label->width() + 4);
            }
            EXPECT_EQ(inner.top(), 0);
            EXPECT_EQ(inner.width(), 300 - inner.left());
            // The label sits 2 pixels down unless the control is shorter than the label plus 2, in
            // which case it sits at 0. The control is at least as tall as the label.
            EXPECT_EQ(label->y(), text->height() < label->height() + 2 ? 0 : 2);
            EXPECT_GE(text->height(), label->height());
            break;
        case ZRTypes::lpTop:
            EXPECT_TRUE(label->isVisibleTo(text->widget()));
            EXPECT_EQ(label->pos(), QPoint(0, 0));
            // Top: the label is at the origin, and the inner control sits below it after a 1-pixel
            // gap, taking the remaining 60 - label height - 1.
            EXPECT_EQ(inner, QRect(0, label->height() + 1, 300, 60 - label->height() - 1));
            break;
        }
        delete text;
    }
}

// With Stretch off, the inner editor keeps its own height when the control is made 120 high. A
// value wider than 80 pixels becomes the hint, and a short one clears it.
TEST_F(CardControls, ASingleLineEditorKeepsItsHeightAndHintsAtATruncatedText)
{
    TTestTextControl *text = make<TTestTextControl>();
    text->Stretch = false;
    const int ownHeight = text->Control()->height();
    text->setBounds(0, 0, 80, 120);
    EXPECT_EQ(text->Control()->height(), ownHeight);

    const QString longText = QStringLiteral("Очень длинное значение, которое не помещается в поле");
    text->SetValue(longText);
    // The hint is the full text, and ShowHint stays on only while the text does not fit.
    EXPECT_EQ(text->GetHint(), longText);
    EXPECT_TRUE(text->ControlShowHint());
    text->SetValue(QStringLiteral("Да"));
    EXPECT_EQ(text->GetHint(), QString());
    EXPECT_FALSE(text->ControlShowHint());
}

// A hint of only spaces counts as blank: ShowHint stays off and no tooltip is set. A real hint is
// kept as given, its spaces included.
TEST_F(CardControls, ABlankHintLeavesShowHintOff)
{
    TTestTextControl *text = make<TTestTextControl>();
    text->SetHint(QStringLiteral("   "));
    EXPECT_FALSE(text->ControlShowHint());
    EXPECT_TRUE(text->Control()->toolTip().isEmpty());
    text->SetHint(QStringLiteral(" подсказка "));
    EXPECT_TRUE(text->ControlShowHint());
    EXPECT_EQ(text->Control()->toolTip(), QStringLiteral(" подсказка "));
}

// Change runs OnChanged, then each script watching the control, then the change handler. Only
// after those does it set the changed colour and the truncation hint.
TEST_F(CardControls, AChangeRunsItsFiveStepsInOrder)
{
    TTestTextControl *text = make<TTestTextControl>();
    text->Stretch = false;
    text->SetChangedColor(qv::ControlTypes::clRed);
    // The watcher targets text with saControlChanged, so it runs inside Change before the handler.
    TTestScript *watcher = make<TTestScript>();
    watcher->SetTargetControl(text);
    watcher->SetActions(ZRTypes::saControlChanged);
    watcher->SetScript({QStringLiteral("watcher")});
    text->SetChangeHandler({QStringLiteral("handler")});
    // Assigning scripts records compile runs; they are cleared so that only runs from Change are
    // counted.
    TTestScript::Runs().clear();

    QStringList steps;
    text->OnChanged = [&](TZRBaseControl *sender) {
        EXPECT_EQ(sender, text);
        steps << QStringLiteral("OnChanged");
    };
    qv::ControlTypes::TColor colourInHandler = qv::ControlTypes::clNone;
    QString hintInHandler;
    // The hook records which script ran, and the colour and hint it saw at that moment.
    TTestScript::Act() = [&](TTestScript *script) {
        steps << script->Script().join(QString());
        colourInHandler = text->ControlFontColor();
        hintInHandler = text->GetHint();
    };
    // A long text plus Modified set by hand give Change something to colour and to hint. The hint
    // is cleared first, so a non-empty hint afterwards is known to come from Change.
    text->Edit()->setText(QStringLiteral("Новое значение, заметно шире самого поля ввода"));
    text->Modified = true;
    text->SetHint(QString());
    const qv::ControlTypes::TColor colourBefore = text->ControlFontColor();
    steps.clear();
    text->Change();
    EXPECT_EQ(steps, (QStringList{"OnChanged", "watcher", "handler"}));
    // Colour and hint come after the handler.
    EXPECT_EQ(colourInHandler, colourBefore);
    // Guards against a default colour that is already red, which would make the colour check prove
    // nothing.
    EXPECT_NE(colourBefore, qv::ControlTypes::clRed);
    EXPECT_TRUE(hintInHandler.isEmpty());
    EXPECT_EQ(text->ControlFontColor(), qv::ControlTypes::clRed);
    EXPECT_EQ(text->GetHint(), text->Edit()->text());
}

// The handler is compiled once when assigned. On a new value it runs through a temporary instance
// of the first registered script class, whose control lookups go through the control's
// OnFindControl.
TEST_F(CardControls, TheChangeHandlerRunsThroughTheFirstScriptClass)
{
    TTestTextControl *text = make<TTestTextControl>();
    QObject found;
    // Every alias lookup returns found, so the test can see whether the script's lookup passed
    // through the control.
    text->OnFindControl = [&](TZRComponent *, const QString &) -> QObject * { return &found; };
    // Assigning compiles at once.
    text->SetChangeHandler({QStringLiteral("begin"), QStringLiteral("end;")});
    // Once: the script component compiles the text when it is assigned (a compile error shows once).
    ASSERT_EQ(TTestScript::Runs().size(), 1u);
    EXPECT_TRUE(TTestScript::Runs().at(0).CompileOnly);
    EXPECT_EQ(TTestScript::Runs().at(0).Target, text);
    // The handler lines are joined with newlines, and the run targets the control.
    EXPECT_EQ(TTestScript::Runs().at(0).Script, QStringLiteral("begin\nend;"));

    TTestScript::Runs().clear();
    QObject *seen = nullptr;
    TTestScript::Act() = [&](TTestScript *script) { seen = script->OnFindControl(script, QStringLiteral("x")); };
    // Counting components before and after shows that the temporary script component is deleted
    // once it has run.
    const int components = root->componentCount();
    text->SetNewValue(QStringLiteral("1"));
    ASSERT_FALSE(TTestScript::Runs().empty());
    EXPECT_FALSE(TTestScript::Runs().back().CompileOnly);
    EXPECT_EQ(seen, &found);
    EXPECT_EQ(root->componentCount(), components); // the script component is gone afterwards

    // Without a script class, or with a blank handler, nothing runs.
    TTestScript::Runs().clear();
    // A handler of spaces only is blank, so Change runs nothing.
    text->SetChangeHandler({QStringLiteral("  ")});
    text->Change();
    EXPECT_TRUE(TTestScript::Runs().empty());
    text->SetChangeHandler({QStringLiteral("x")});
    TTestScript::Runs().clear();
    // With no script class registered, even a real handler has nothing to run through.
    zrobj::ControlClasses().Clear();
    text->Change();
    EXPECT_TRUE(TTestScript::Runs().empty());
}

// A handler that sets its own control's value still runs once per change: the nested change from
// inside it does not start the handler again.
TEST_F(CardControls, AHandlerThatWritesItsOwnControlRunsOnce)
{
    TTestTextControl *text = make<TTestTextControl>();
    text->SetChangeHandler({QStringLiteral("NEWVALUE := VALUE + '!'")});
    int runs = 0;
    TTestScript::Act() = [&](TTestScript *script) {
        ++runs;
        auto *target = static_cast<TTestTextControl *>(script->TargetControl());
        // This nested write happens while ChangeHandlerRunning is set, and the test expects no
        // second run from it.
        target->SetNewValue(target->GetStringValue() + QStringLiteral("!"));
    };
    text->SetValue(QStringLiteral("а"));
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(text->GetStringValue(), QStringLiteral("а!"));
    // The running flag is cleared after the handler returns, so the next edit runs it again and
    // runs reaches 2.
    EXPECT_FALSE(text->ChangeHandlerRunning());
    text->Edit()->setText(QStringLiteral("б"));
    EXPECT_EQ(runs, 2);
    EXPECT_EQ(text->GetStringValue(), QStringLiteral("б!"));
}

// A button is 25 by 25 by default and its caption goes to the push button. A click runs the
// handler with no target control.
TEST_F(CardControls, ButtonsRunTheirHandlerOnClick)
{
    TTestButton *button = make<TTestButton>();
    EXPECT_EQ(button->width(), 25);
    EXPECT_EQ(button->height(), 25);
    button->SetCaption(QStringLiteral("Пуск"));
    EXPECT_EQ(static_cast<QPushButton *>(button->Control())->text(), QStringLiteral("Пуск"));
    button->SetChangeHandler({QStringLiteral("ShowMessage('x')")});
    TTestScript::Runs().clear();
    static_cast<QPushButton *>(button->Control())->click();
    ASSERT_FALSE(TTestScript::Runs().empty());
    EXPECT_FALSE(TTestScript::Runs().back().CompileOnly);
    EXPECT_EQ(TTestScript::Runs().back().Target, nullptr);
}

// A script component is hidden at run time, 24 wide, and shows a tool button with an icon. It runs
// only when marked for control changes and only for changes of its target.
TEST_F(CardControls, AScriptRunsWhenItsTargetChanges)
{
    TTestTextControl *target = make<TTestTextControl>();
    TTestTextControl *other = make<TTestTextControl>();
    TTestScript *script = make<TTestScript>();
    EXPECT_FALSE(script->isVisible());
    EXPECT_EQ(script->width(), 24);
    ASSERT_NE(qobject_cast<QToolButton *>(script->Control()), nullptr);
    EXPECT_FALSE(static_cast<QToolButton *>(script->Control())->icon().isNull());
    script->SetTargetControl(target);
    script->SetScript({QStringLiteral("x")});
    TTestScript::Runs().clear();
    other->Change();
    target->Change();
    EXPECT_TRUE(TTestScript::Runs().empty()); // not marked for control changes
    // saFormClose is combined in to show that other flags do not stop the control-change run.
    script->SetActions(ZRTypes::saControlChanged | ZRTypes::saFormClose);
    other->Change();
    EXPECT_TRUE(TTestScript::Runs().empty());
    target->Change();
    ASSERT_EQ(TTestScript::Runs().size(), 1u);
    EXPECT_FALSE(TTestScript::Runs().front().CompileOnly);
}

// EndUpdate at count 0 leaves the count at 0 and is not counted as a finished update.
// UpdatesFinished rises only when every nested BeginUpdate is closed, here at the second
// EndUpdate.
TEST_F(CardControls, EndUpdateNeverGoesBelowZero)
{
    TTestTextControl *text = make<TTestTextControl>();
    text->EndUpdate();
    EXPECT_EQ(text->UpdateCount(), 0);
    EXPECT_EQ(text->UpdatesFinished, 0);
    text->BeginUpdate();
    text->BeginUpdate();
    EXPECT_TRUE(text->IsUpdating());
    text->EndUpdate();
    EXPECT_EQ(text->UpdatesFinished, 0);
    text->EndUpdate();
    EXPECT_EQ(text->UpdatesFinished, 1);
    EXPECT_FALSE(text->IsUpdating());
}

// A blank string is Null. SetStringValue loads without a change, SetNewValue marks a change and
// shows ChangedColor, and read-only brings back the default colour.
TEST_F(CardControls, ValuesAndTheirColours)
{
    TTestTextControl *text = make<TTestTextControl>();
    text->SetChangedColor(qv::ControlTypes::clBlue);
    text->SetStringValue(QString());
    EXPECT_TRUE(qv::isNull(text->GetValue()));
    EXPECT_TRUE(text->IsNull());
    EXPECT_EQ(text->GetStringValue(), QString());
    text->SetStringValue(QStringLiteral("Москва"));
    EXPECT_EQ(text->GetValue(), QVariant(QStringLiteral("Москва")));
    EXPECT_FALSE(text->IsChanged());
    EXPECT_EQ(text->ControlFontColor(), text->DefaultFontColor());
    text->SetNewValue(QStringLiteral("Тверь"));
    EXPECT_TRUE(text->IsChanged());
    EXPECT_EQ(text->ControlFontColor(), qv::ControlTypes::clBlue);
    text->SetReadOnly(true);
    EXPECT_EQ(text->ControlFontColor(), text->DefaultFontColor());
}

// The control is Null until a size is set; then the value is the size as qint64. GetDataStream is
// built once and kept.
TEST_F(CardControls, ABinaryControlWithoutBytesIsNull)
{
    TTestBinaryControl *binary = make<TTestBinaryControl>();
    EXPECT_TRUE(binary->IsNull());
    EXPECT_TRUE(qv::isNull(binary->GetValue()));
    binary->SetDataSize(2048);
    binary->SetFileName(QStringLiteral("a.png"));
    EXPECT_EQ(binary->GetValue(), QVariant(qint64(2048)));
    EXPECT_FALSE(binary->IsNull());
    // Two calls with no bytes make a single attempt (StreamsMade is 1), so a nullptr result is
    // kept as well.
    EXPECT_EQ(binary->GetDataStream(), nullptr);
    EXPECT_EQ(binary->GetDataStream(), nullptr);
    EXPECT_EQ(binary->StreamsMade, 1);
    // FreeDataStream drops the kept result, so the next call builds a stream from Bytes, and later
    // calls return that same stream.
    binary->FreeDataStream();
    binary->Bytes = "abc";
    QIODevice *stream = binary->GetDataStream();
    ASSERT_NE(stream, nullptr);
    EXPECT_EQ(binary->GetDataStream(), stream);
    EXPECT_EQ(stream->readAll(), QByteArray("abc"));
}

// Ids 0 and -1 are ignored by both adders, with no error and no change. A second AddValue for an
// existing id throws, while AddNewDerived marks the control modified and fires OnChanged.
TEST_F(CardControls, RelatedAttributeListsIgnoreEmptyIdsAndRefuseDuplicates)
{
    TTestDerivedControl *derived = make<TTestDerivedControl>();
    int changes = 0;
    derived->OnChanged = [&](TZRBaseControl *) { ++changes; };
    for (const int id : {0, -1}) {
        derived->AddValue(id, QStringLiteral("пусто"));
        derived->AddNewDerived(id, QStringLiteral("пусто"));
    }
    EXPECT_EQ(derived->GetCount(), 0);
    EXPECT_TRUE(derived->IsNull());
    EXPECT_EQ(changes, 0);

    derived->AddValue(5, QStringLiteral("Первый"));
    try {
        derived->AddValue(5, QStringLiteral("Другой"));
        FAIL() << "a duplicate id was added";
    } catch (const qv::Exception &e) {
        // The message quotes the text already stored for id 5, not the new one.
        EXPECT_EQ(e.message(), QStringLiteral("Значение \"Первый\" уже существует"));
    }
    EXPECT_EQ(derived->GetCount(), 1);
    derived->AddNewDerived(7, QStringLiteral("Второй"));
    EXPECT_EQ(changes, 1);
    EXPECT_TRUE(derived->Modified);
    // Index 1 is the second entry. Out-of-range indexes give -1 for the value and an empty name.
    EXPECT_EQ(derived->DerivedValue(1), 7);
    EXPECT_EQ(derived->DerivedValue(-1), -1);
    EXPECT_EQ(derived->DerivedValue(derived->GetCount()), -1);
    EXPECT_EQ(derived->DerivedName(derived->GetCount()), QString());
    EXPECT_EQ(derived->IndexOfValue(7), 1);
    // DeleteValue takes an id, not an index: removing id 5 moves id 7 to index 0.
    derived->DeleteValue(5);
    EXPECT_EQ(derived->DerivedName(0), QStringLiteral("Второй"));
    derived->Clear();
    EXPECT_EQ(derived->GetCount(), 0);
}

// The label is bold only while the control is required and editable. SetControlReadOnly removes
// the bold and the tab stop.
TEST_F(CardControls, ARequiredEditableControlHasABoldLabel)
{
    TTestTextControl *text = make<TTestTextControl>();
    EXPECT_FALSE(text->CaptionLabel()->font().bold());
    text->SetRequired(true);
    EXPECT_TRUE(text->CaptionLabel()->font().bold());
    text->SetControlReadOnly(true);
    EXPECT_FALSE(text->CaptionLabel()->font().bold());
    EXPECT_FALSE(text->tabStop());
    text->SetControlReadOnly(false);
    // Both read-only flags are cleared before SetReadOnly(false), and the test then expects the
    // bold and the tab stop back.
    text->ReadOnly = false;
    text->SetReadOnly(false);
    EXPECT_TRUE(text->CaptionLabel()->font().bold());
    EXPECT_TRUE(text->tabStop());
}

// Leaving a modified control whose Valid is false keeps the focus and skips OnExit. Once it is
// valid, the focus moves and OnExit fires once.
TEST_F(CardControls, ValidationOnExitKeepsTheFocus)
{
    root->setBounds(0, 0, 400, 300);
    QWidget *window = root->widget();
    TTestTextControl *text = make<TTestTextControl>();
    auto *other = new QLineEdit(window);
    other->setGeometry(10, 200, 100, 20);
    window->show();
    window->activateWindow();
    // Focus moves only inside an active window, so the test waits for activation before moving it.
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));
    int exits = 0;
    text->OnExit = [&](TZRBaseControl *) { ++exits; };

    text->Control()->setFocus();
    ASSERT_TRUE(text->Focused());
    text->Modified = true;
    text->Valid = false;
    other->setFocus();
    EXPECT_TRUE(text->Control()->hasFocus());
    EXPECT_EQ(exits, 0);

    text->Valid = true;
    other->setFocus();
    EXPECT_TRUE(other->hasFocus());
    EXPECT_EQ(exits, 1);
}

// SetFocus on a control inside an inactive tab sheet makes that sheet the active page, then
// focuses the inner control.
TEST_F(CardControls, SetFocusBringsTheTabSheetToTheFront)
{
    auto *pages = new qv::PageControl(root.get());
    pages->setParentControl(root.get());
    pages->setBounds(0, 0, 380, 280);
    auto *first = new qv::TabSheet(root.get());
    first->setPageControl(pages);
    auto *second = new qv::TabSheet(root.get());
    second->setPageControl(pages);
    pages->setActivePage(first);
    // The control is created on root and then moved into the second sheet, which is not the active
    // page.
    TTestTextControl *text = make<TTestTextControl>();
    text->setParentControl(second);
    root->widget()->show();
    root->widget()->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(root->widget()));
    text->SetFocus();
    EXPECT_EQ(pages->activePage(), second);
    EXPECT_TRUE(text->Control()->hasFocus());
}

// GetAttribValue asks OnFindControl for the alias and returns the found control's value. For a
// derived-list control that is its entry's id; an unknown alias gives Null.
TEST_F(CardControls, OtherControlsAreFoundThroughTheCard)
{
    TTestTextControl *text = make<TTestTextControl>();
    TTestTextControl *city = make<TTestTextControl>();
    TTestDerivedControl *links = make<TTestDerivedControl>();
    city->SetValue(QStringLiteral("Омск"));
    links->AddValue(12, QStringLiteral("Двенадцать"));
    QStringList asked;
    text->OnFindControl = [&](TZRComponent *, const QString &alias) -> QObject * {
        asked << alias;
        if (alias == QLatin1String("City"))
            return city;
        if (alias == QLatin1String("Links"))
            return links;
        if (alias == TZRBaseControl::ParentFormAlias)
            return root.get();
        return nullptr;
    };
    EXPECT_EQ(text->GetAttribValue(QStringLiteral("City")), QVariant(QStringLiteral("Омск")));
    EXPECT_EQ(text->GetAttribValue(QStringLiteral("Links")), QVariant(12));
    EXPECT_TRUE(qv::isNull(text->GetAttribValue(QStringLiteral("Nothing"))));
    // The literal must equal ParentFormAlias, since the handler returns root only for that alias.
    EXPECT_EQ(text->FindControl(QStringLiteral("__^^ParentForm@%__")), root.get());
    // Without OnFindControl nothing is found, even an alias that was found before.
    text->OnFindControl = nullptr;
    EXPECT_EQ(text->FindControl(QStringLiteral("City")), nullptr);
}

// The help is the common block, then a line naming the class, then the members shared by all
// controls, then those of the control's own kind.
TEST_F(CardControls, TheScriptEditorHelpNamesTheClassAndItsMembers)
{
    const QStringList common{
        "Дополнительные базовые процедуры:",
        "procedure ShowMessage(const Msg: string) - выводит на экран сообщение",
        "function VarIsNull(const V: variant): boolean - проверяет на Null аргумент",
        "function VarToStr(const V: variant): string - конвертирует Variant в строку. В случае Null возвращает пустую строку",
        "function ExtractFileName(const FileName: string): string - возвращает имя файла без пути",
        "function ExtractFilePath(const FileName: string): string - возвращает путь к файлу",
        "function CreateADOQuery(Sender: TZRBaseControl): TADOQuery - создает объект для выполнения запросов на БД",
        "--------------------------------------------------------",
    };
    const QStringList members{
        "метод Maximize - разворачивает контрол на весь экран.",
        "свойство ControlEnabled: boolean [r/w] - включает/выключает элемент управления.",
        "свойство ControlReadOnly: boolean [r/w] - запрещает редактирование значений.",
    };
    const QStringList attribute{
        "свойство Value: variant [r/w] - текущее значение атрибута.",
        "свойство NewValue: variant [r/w] - текущее значение атрибута. При изменении устанавливает флаг, что значение изменилось.",
        "свойство StringValue: string [r] - текущее значение атрибута в виде строки.",
    };
    const QStringList derived{
        "свойство Count: integer [r] - текущее количество значений.",
        "procedure AddNewDerived(const idInstance: integer; const AText: string) - дабавляет новое значение",
        "procedure Clear - удаляет все значения",
        "function DerivedValue(AIndex: integer): integer - возвращает значение id по индексу",
        "function DerivedName(AIndex: integer): string - возвращает наименование объекта по индексу",
    };
    // Builds the expected help for one class from the shared blocks.
    const auto expect = [&](const QString &className, const QStringList &own) {
        return common + QStringList{"Дополнительные свойства и методы, доступные для класса " + className + ":"} + members + own;
    };
    // The separator line must be exactly 56 characters long.
    EXPECT_EQ(QString(common.at(7)).size(), 56);
    EXPECT_EQ(make<TTestTextControl>()->ChangeProps(), expect("TTestTextControl", attribute));
    EXPECT_EQ(make<TTestBinaryControl>()->ChangeProps(),
              expect("TTestBinaryControl", attribute + QStringList{"свойство DataSize: integer [r] - размер бинарных данных."}));
    EXPECT_EQ(make<TTestDerivedControl>()->ChangeProps(), expect("TTestDerivedControl", derived));
    // Buttons add no members of their own.
    EXPECT_EQ(make<TTestButton>()->ChangeProps(), expect("TTestButton", {}));
}

// The common library sets and reads values through the meta-object, so it needs only a QObject
// pointer. Width read as a property gives 200.
TEST_F(CardControls, TheCommonLibraryReachesControlsThroughTheMetaObject)
{
    TTestTextControl *text = make<TTestTextControl>();
    SetControlAttribAlias(text, QStringLiteral("Name"));
    SetControlRequired(text, true);
    SetControlCaption(text, QStringLiteral("Имя"));
    SetControlValue(text, QStringLiteral("Анна"));
    EXPECT_EQ(text->GetAttribAlias(), QStringLiteral("Name"));
    EXPECT_EQ(GetControlAttribAlias(text), QStringLiteral("Name"));
    EXPECT_TRUE(text->GetRequired());
    EXPECT_EQ(text->GetCaption(), QStringLiteral("Имя"));
    EXPECT_EQ(GetControlValue(text), QVariant(QStringLiteral("Анна")));
    EXPECT_EQ(text->property("Width").toInt(), 200);
}

// The colour sets the inner control's Base palette role. Font size and colour reach the inner
// control as well, navy being RGB 0, 0, 128.
TEST_F(CardControls, ControlFontAndColourReachTheInnerControl)
{
    TTestTextControl *text = make<TTestTextControl>();
    text->SetControlColor(qv::ControlTypes::clYellow);
    EXPECT_EQ(text->Control()->palette().color(QPalette::Base), QColor(Qt::yellow));
    qv::Font font;
    font.setName(QStringLiteral("DejaVu Sans"));
    font.setSize(14);
    font.setColor(qv::ControlTypes::clNavy);
    text->SetControlFont(font);
    EXPECT_EQ(text->ControlFont()->size(), 14);
    EXPECT_EQ(text->Control()->font().pointSize(), font.toQFont().pointSize());
    EXPECT_EQ(text->Control()->palette().color(QPalette::Text), QColor(0, 0, 0x80));
    // A line edit is no framed widget: its bevels read 0.
    text->SetControlBevelKind(qv::ControlTypes::bkFlat);
    // A bevel kind set on a line edit reads back as none.
    EXPECT_EQ(text->GetControlBevelKind(), qv::ControlTypes::bkNone);
    EXPECT_EQ(text->GetControlBevelWidth(), 0);
}
