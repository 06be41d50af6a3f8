// The content editor window: opening checks, read-only mode, special characters, style combos, the
// format painter, undo captions, item questions, settings, the close question, placeholders and loading.

#include "editortestsupport.h"

#include "richtext/rvfcommands.h"
#include "richtext/rvflinkbar.h"
#include "richtext/rvfpanelcontrol.h"
#include "richtext/rvfstandardpanels.h"
#include "richtext/tfmqelrvxmledit.h"
#include "richtext/tqelrvattribute.h"

#include "platform/core/exception.h"
#include "platform/richview/rvdocument.h"
#include "platform/richview/rvedit.h"
#include "platform/richview/rvtags.h"
#include "platform/richview/rvxml.h"
#include "qel_common/ui/messageboxes.h"

#include <QAction>
#include <QApplication>
#include <QBuffer>
#include <QComboBox>
#include <QDir>
#include <QImage>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPointer>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QTextCursor>
#include <QTextTable>
#include <QToolBar>
#include <QToolButton>
#include <gtest/gtest.h>

#include <memory>

namespace {

// A placeholder class of the editor tests: counts its edits, offers two attributes.
class TEditorTestAttribute : public TQELRVAttribute {
    Q_OBJECT
public:
    // Q_INVOKABLE lets the constructor be reached through QMetaObject::newInstance. The class is
    // registered below only by its staticMetaObject. The view argument becomes the QObject parent
    // and may be left null.
    Q_INVOKABLE explicit TEditorTestAttribute(QObject *view = nullptr) : TQELRVAttribute(view) {}
    QString GetKindCaption() const override { return QStringLiteral("Тестовый атрибут"); }
    // Opens no dialog: each call only adds one to edits and reports success. The F7 and
    // double-click checks can then count how often the editor asked for an edit.
    bool EditValue() override
    {
        ++edits;
        return true;
    }
    // The popup test expects this caption as the class-specific "change" entry.
    QString GetChangeCaption() const override { return QStringLiteral("Сменить значение"); }
    // Both int arguments are ignored. The list is always replaced by the same two entries: id 1
    // and then id 2. The side-bar test expects exactly these two links in this order.
    void FillAttributeList(int, int, QList<QPair<QString, int>> &items) const override
    {
        items = {{QStringLiteral("Заголовок"), 1}, {QStringLiteral("Автор"), 2}};
    }
    // Only id 1 maps to the Title alias and caption. Every other id, not just 2, falls to Author.
    // The side-bar test clicks the second link and expects Author with its caption.
    void AssignAttribute(int, int id) override
    {
        SetAttribAlias(id == 1 ? QStringLiteral("Title") : QStringLiteral("Author"));
        SetDisplayText(id == 1 ? QStringLiteral("Заголовок") : QStringLiteral("Автор"));
    }
    // Counts EditValue calls. Each instance starts at zero.
    int edits = 0;
};

// Scoped registration: the constructor registers the test attribute class and the standard panel
// controls. The destructor unregisters both, so the registrations last only as long as the test
// body that declares it.
struct EditorTestRegistration {
    EditorTestRegistration()
    {
        RegisterRVAttributeClass(&TEditorTestAttribute::staticMetaObject);
        qv::registerStandardPanelControls();
    }
    ~EditorTestRegistration()
    {
        UnregisterRVAttributeClasses();
        qv::unregisterStandardPanelControls();
    }
};

using EditorTestBoxes = rttest::Boxes;
using EditorTestSettings = rttest::Settings;

// Builds the smallest sheet the tests rely on, by index. Text style 0 is plain, 1 is bold with
// Ctrl+B, and 2 is a blue jump style. Paragraph style 0 is plain and 1 is a heading. List style 0
// has two levels. Entry 0 of the text and paragraph styles is indexed directly, so a default sheet
// already holds one of each. The one list style is appended.
RvStyleSheet editorSheet()
{
    RvStyleSheet sheet;
    sheet.TextStyles[0].StyleName = QStringLiteral("Обычный");
    RvTextStyle bold;
    bold.StyleName = QStringLiteral("Жирный");
    bold.Style = rvfsBold;
    // The first combination of the sequence is packed by toCombined into one int of key and
    // modifiers, the form ShortCut stores. It is the only shortcut in the sheet, so
    // CreateStyleShortcuts is expected to make exactly one action.
    bold.ShortCut = int(QKeySequence(QStringLiteral("Ctrl+B"))[0].toCombined());
    sheet.TextStyles.append(bold);
    RvTextStyle link;
    link.StyleName = QStringLiteral("Ссылка");
    link.Jump = true;
    link.Color = Qt::blue;
    sheet.TextStyles.append(link);
    sheet.ParaStyles[0].StyleName = QStringLiteral("Абзац");
    RvParaStyle heading;
    heading.StyleName = QStringLiteral("Заголовок");
    heading.SpaceBefore = 12;
    sheet.ParaStyles.append(heading);
    RvListStyle numbers;
    numbers.StyleName = QStringLiteral("Нумерация");
    RvListLevel level;
    // The decimal level is copied twice below. With two levels, applying the list at its first
    // level leaves room to go up but not down, which the combo test checks.
    level.ListType = RvListType::Decimal;
    level.FormatString = QStringLiteral("%0:s.");
    numbers.Levels = {level, level};
    sheet.ListStyles.append(numbers);
    return sheet;
}

// An editor whose modal showing runs a check instead of waiting for the user.
class TEditorUnderTest : public TfmQELRVXMLEdit {
public:
    using TfmQELRVXMLEdit::TfmQELRVXMLEdit;
    // The check to run once the window is up. When it is empty, ShowModal only shows and sizes the
    // window.
    std::function<void(TEditorUnderTest *)> onShown;
    // Stands in for a modal loop. It sizes and shows the window and flushes pending events, then
    // runs the check synchronously while the form is visible. It returns straight after, so the
    // caller goes on without any user input.
    void ShowModal() override
    {
        resize(1100, 700);
        show();
        // Without this flush, layout and posted work from show() would not have run yet when the
        // check inspects the form.
        QCoreApplication::processEvents();
        if (onShown)
            onShown(this);
    }
};

// The EditRichText arguments that the tests vary, with defaults. Each test sets only the fields it
// needs. sheet defaults to editorSheet, so the style-sheet check at opening passes.
struct EditorOpen {
    bool readOnly = false;
    QString text;
    bool hideAttributes = false;
    bool htmlMode = false;
    bool allowPictures = true;
    bool ignoreProtect = false;
    RvStyleSheet sheet = editorSheet();
    TRVRequestCallback request;
    TRVSaveCallback save;
};

// Opens the editor over the options and runs check while it is shown.
void openEditor(const EditorOpen &open, const std::function<void(TEditorUnderTest *)> &check)
{
    // check is captured by reference. openEditor's callers expect the check to have run by the
    // time openEditor returns, which means the factory's form is built and shown within the call.
    const TRVEditorClass factory = [&check](QWidget *owner) {
        auto *form = new TEditorUnderTest(owner);
        form->onShown = check;
        return form;
    };
    // Positional call to EditRichText. Slots passed as {} or nullptr are arguments these tests
    // never vary.
    EditRichText(QStringLiteral("Редактор"), open.readOnly, open.text, {}, factory, open.htmlMode, open.ignoreProtect,
                 {}, open.hideAttributes, open.sheet, {}, nullptr, open.request, nullptr, open.allowPictures, open.save,
                 nullptr);
}

// Appends a text item owned by a new test attribute, with alias used as both alias and display
// text. continuesLine keeps it in the paragraph of the item before. The attribute gets the editor
// widget as its QObject parent, so the returned pointer is non-owning. Tests reach the placed item
// through its Items list.
TEditorTestAttribute *placeholderAt(TfmQELRVXMLEdit &form, const QString &alias, const QString &text)
{
    RvDocument &doc = *form.Editor()->rvDocument();
    auto *attribute = new TEditorTestAttribute(form.Editor());
    attribute->SetAttribAlias(alias);
    attribute->SetDisplayText(alias);
    RvNewItem item = doc.newItem(RvItemKind::Text);
    item.text = text;
    item.continuesLine = true;
    item.owner = attribute;
    doc.appendItem(item, RvInsertMode::Direct);
    return attribute;
}

// Appends one text item. With continues false it starts a new paragraph, and the block lookups by
// number in later tests rely on this; with true it joins the previous one. style and para index
// editorSheet's text and paragraph styles.
void addText(RvDocument &doc, const QString &text, bool continues, int style = 0, int para = 0)
{
    RvNewItem item = doc.newItem(RvItemKind::Text);
    item.text = text;
    item.continuesLine = continues;
    item.styleNo = style;
    item.paraNo = para;
    doc.appendItem(item, RvInsertMode::Direct);
}

// QTextDocument::toRawText keeps characters such as U+00A0 as they are, where toPlainText would
// turn a non-breaking space into a plain space. The special-character checks compare single
// characters exactly.
QString documentText(const TfmQELRVXMLEdit &form)
{
    return form.Editor()->document()->toRawText();
}

using rttest::saveShot;

} // namespace

// Empties each of the three style lists in turn. Each time it expects a qv::Exception with the
// shown message, and expects the factory never to be called. The check therefore happens before
// any window is built.
TEST(ContentEditorOpen, ASheetWithoutAKindOfStyleIsRefusedBeforeAnyWindow)
{
    struct Case {
        const char *missing;
        std::function<void(RvStyleSheet &)> strip;
    };
    const Case cases[] = {
        {"text", [](RvStyleSheet &s) { s.TextStyles.clear(); }},
        {"paragraph", [](RvStyleSheet &s) { s.ParaStyles.clear(); }},
        {"list", [](RvStyleSheet &s) { s.ListStyles.clear(); }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.missing);
        RvStyleSheet sheet = editorSheet();
        c.strip(sheet);
        bool created = false;
        const TRVEditorClass factory = [&created](QWidget *owner) {
            created = true;
            return new TEditorUnderTest(owner);
        };
        // If EditRichText returns normally, ADD_FAILURE records it and the loop goes on. An
        // exception of any other type would leave the test and fail it.
        try {
            EditRichText({}, false, {}, {}, factory, false, false, {}, false, sheet, {}, nullptr, {}, nullptr, false,
                         {}, nullptr);
            ADD_FAILURE() << "no exception";
        } catch (const qv::Exception &e) {
            EXPECT_EQ(e.message(), QStringLiteral("Должно быть указано хотя бы по одному стилю шрифта, параграфа и списка"));
        }
        EXPECT_FALSE(created);
    }
}

// Runs the same open twice, without and with hideAttributes. The attribute menu, the side bar and
// the four placeholder actions must follow the flag. The collapsed side bar is expected in both
// runs.
TEST(ContentEditorOpen, HideAttributesHidesTheListTheSideBarAndThePlaceholderActions)
{
    EditorTestSettings settings;
    EditorTestRegistration registration;
    for (bool hide : {false, true}) {
        SCOPED_TRACE(hide);
        EditorOpen open;
        open.hideAttributes = hide;
        bool ran = false;
        openEditor(open, [&](TEditorUnderTest *form) {
            ran = true;
            EXPECT_EQ(form->AttributeMenu()->menuAction()->isVisible(), !hide);
            EXPECT_EQ(form->SideBar()->isVisible(), !hide);
            for (QAction *a : {form->HighlightAction(), form->EditAttributeAction(), form->ChangeAttributeAction(),
                               form->ClearAttributeAction()})
                EXPECT_EQ(a->isVisible(), !hide) << a->text().toStdString();
            // The side bar starts collapsed.
            EXPECT_TRUE(form->SideBar()->isCollapsed());
        });
        // Guards against the check never running, which would otherwise pass silently.
        EXPECT_TRUE(ran);
    }
}

// Opens a two-paragraph text with readOnly set. The first paragraph uses bold text and the heading
// paragraph style. Every Modify or Symbol action is expected hidden, while reading actions such as
// copy and select-all stay visible.
TEST(ContentEditorOpen, ReadOnlyModeHidesEveryModifyAndSymbolActionTheInsertMenuAndTheSymbolBar)
{
    EditorTestSettings settings;
    EditorOpen open;
    open.readOnly = true;
    RvDocument source;
    source.setStyleSheet(editorSheet());
    addText(source, QStringLiteral("Текст только для чтения"), false, 1, 1);
    addText(source, QStringLiteral("Второй абзац."), false);
    // The editor receives the document as XML written from a separate RvDocument, the same path a
    // stored text takes.
    open.text = rvxmlWriteText(source);
    openEditor(open, [](TEditorUnderTest *form) {
        EXPECT_FALSE(form->ParaStyleCombo()->isEnabled());
        EXPECT_TRUE(form->ReadOnly);
        EXPECT_TRUE(form->Editor()->isEditorReadOnly());
        int hidden = 0;
        for (QAction *a : form->AllActions()) {
            const auto category = TfmQELRVXMLEdit::ActionCategory(a);
            if (category == TfmQELRVXMLEdit::Modify || category == TfmQELRVXMLEdit::Symbol) {
                EXPECT_FALSE(a->isVisible()) << a->text().toStdString();
                ++hidden;
            }
        }
        // Lower bound: the 22 special and 8 Unicode symbol actions counted in the next test, plus
        // at least 20 modify actions. Because it is a minimum, adding actions keeps the check
        // passing.
        EXPECT_GE(hidden, 22 + 8 + 20);
        EXPECT_FALSE(form->InsertMenu()->menuAction()->isVisible());
        EXPECT_FALSE(form->SpecialBar()->isVisible());
        // Reading stays possible.
        EXPECT_TRUE(form->ActionByCaption(QStringLiteral("Копировать"))->isVisible());
        EXPECT_TRUE(form->ActionByCaption(QStringLiteral("Выделить все"))->isVisible());
        saveShot(form, QStringLiteral("contenteditor-readonly"));
    });
}

// For each symbol action the test checks three things. The category must be Symbol. The shortcut
// must match exactly. Visibility must follow the shortcut, so the eight entries without one are
// expected hidden. Triggering the action on an emptied document must leave exactly that one
// character.
TEST(ContentEditorActions, SpecialCharactersInsertTheirCharacter)
{
    EditorTestSettings settings;
    struct Case {
        const char *caption;
        char16_t code;
        QKeySequence shortcut;
    };
    const Case cases[] = {
        {"Мягкий перенос", 0x00AD, QKeySequence(Qt::CTRL | Qt::Key_Minus)},
        {"Неразрывный дефис", 0x2011, QKeySequence(Qt::SHIFT | Qt::CTRL | Qt::Key_Minus)},
        {"Короткое тире", 0x2013, QKeySequence(QKeyCombination(Qt::ControlModifier | Qt::KeypadModifier, Qt::Key_Minus))},
        {"Длинное тире", 0x2014, QKeySequence(QKeyCombination(Qt::ControlModifier | Qt::AltModifier | Qt::KeypadModifier, Qt::Key_Minus))},
        {"Авторское право", 0x00A9, QKeySequence(QStringLiteral("Ctrl+Alt+C"))},
        {"Охраняемый знак", 0x00AE, QKeySequence(QStringLiteral("Ctrl+Alt+R"))},
        {"Товарный знак", 0x2122, QKeySequence(QStringLiteral("Ctrl+Alt+T"))},
        {"Параграф", 0x00A7, QKeySequence(QStringLiteral("Ctrl+Alt+P"))},
        {"Абзац", 0x00B6, QKeySequence(QStringLiteral("Ctrl+Alt+A"))},
        {"Многоточие", 0x2026, QKeySequence(QStringLiteral("Ctrl+."))},
        {"Одинарная открывающая кавычка", 0x2018, QKeySequence(QStringLiteral("Ctrl+`"))},
        {"Одинарная закрывающая кавычка", 0x2019, QKeySequence(QStringLiteral("Ctrl+'"))},
        {"Двойная открывающая кавычка", 0x201C, QKeySequence(QStringLiteral("Alt+`"))},
        {"Двойная закрывающая кавычка", 0x201D, QKeySequence(QStringLiteral("Alt+'"))},
        {"Угловая закрывающая кавычка", 0x00BB, QKeySequence(QStringLiteral("Ctrl+Alt+'"))},
        {"Угловая открывающая кавычка", 0x00AB, QKeySequence(QStringLiteral("Shift+Ctrl+'"))},
        {"Точка", 0x00B7, QKeySequence(QStringLiteral("Ctrl+Alt+."))},
        {"Большая точка", 0x2022, QKeySequence(QStringLiteral("Shift+Ctrl+."))},
        {"Градус", 0x00B0, QKeySequence(QStringLiteral("Ctrl+Alt+2"))},
        {"Вертикальная черта с разрывом", 0x00A6, QKeySequence(QStringLiteral("Shift+Ctrl+\\"))},
        {"Плюс/минус", 0x00B1, QKeySequence(QKeyCombination(Qt::ControlModifier | Qt::KeypadModifier, Qt::Key_Plus))},
        {"Неразрывный пробел", 0x00A0, QKeySequence(QStringLiteral("Shift+Ctrl+Space"))},
        // The hidden Unicode characters.
        {"Меньше или равно", 0x2264, {}},
        {"Больше или равно", 0x2265, {}},
        {"Корень", 0x221A, {}},
        {"Знак бесконечности", 0x221E, {}},
        {"Приблизительно равно", 0x2248, {}},
        {"Не равно", 0x2260, {}},
        {"Тождественно равно", 0x2261, {}},
        {"Знак суммы", 0x2211, {}},
    };
    // A form built directly, without EditRichText, so no opening check runs. SetStyleSheet
    // supplies the styles the actions insert with.
    TfmQELRVXMLEdit form;
    form.SetStyleSheet(editorSheet());
    // These sizes match the case table: 22 entries with shortcuts and 8 without.
    ASSERT_EQ(form.SpecialCharActions().size(), 22);
    ASSERT_EQ(form.UnicodeCharActions().size(), 8);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.caption);
        QAction *action = form.ActionByCaption(QString::fromUtf8(c.caption));
        ASSERT_NE(action, nullptr);
        EXPECT_EQ(TfmQELRVXMLEdit::ActionCategory(action), TfmQELRVXMLEdit::Symbol);
        EXPECT_EQ(action->shortcut(), c.shortcut);
        EXPECT_EQ(action->isVisible(), !c.shortcut.isEmpty());
        // Emptied before each trigger, so the raw text is only the character just inserted.
        form.Editor()->clearDocument();
        action->trigger();
        EXPECT_EQ(documentText(form), QString(QChar(c.code)));
    }
    // The non-breaking hyphen is stored as a character reference.
    form.Editor()->clearDocument();
    form.ActionByCaption(QStringLiteral("Неразрывный дефис"))->trigger();
    // In XML the hyphen is expected as a decimal reference: 0x2011 is 8192 + 16 + 1 = 8209.
    EXPECT_TRUE(rvxmlWriteText(*form.Editor()->rvDocument()).contains(QStringLiteral("&#8209;")));
}

// An empty shortcut string builds an empty QKeySequence, so "" in the table means no shortcut. The
// category column also covers actions whose visibility is not tested here.
TEST(ContentEditorActions, TheTableOfActionsHasItsCaptionsShortcutsAndCategories)
{
    EditorTestSettings settings;
    TfmQELRVXMLEdit form;
    struct Case {
        const char *caption;
        const char *shortcut;
        TfmQELRVXMLEdit::Category category;
    };
    const Case cases[] = {
        {"Выделить все", "Ctrl+A", TfmQELRVXMLEdit::None},
        {"Изображение...", "", TfmQELRVXMLEdit::Modify},
        {"Сохранить", "Ctrl+S", TfmQELRVXMLEdit::Modify},
        {"Выход", "", TfmQELRVXMLEdit::None},
        {"Вырезать", "Ctrl+X", TfmQELRVXMLEdit::Modify},
        {"Копировать", "Ctrl+C", TfmQELRVXMLEdit::None},
        {"Специальная вставка...", "Ctrl+Alt+V", TfmQELRVXMLEdit::Modify},
        {"Заменить...", "Ctrl+H", TfmQELRVXMLEdit::Modify},
        {"Найти...", "Ctrl+F", TfmQELRVXMLEdit::None},
        {"Увеличить уровень", "", TfmQELRVXMLEdit::Modify},
        {"Закладка...", "", TfmQELRVXMLEdit::Modify},
        {"Гиперссылка", "", TfmQELRVXMLEdit::Modify},
        {"Разрыв строки", "", TfmQELRVXMLEdit::Symbol},
        {"Html-код", "", TfmQELRVXMLEdit::Modify},
        {"Оглавление", "", TfmQELRVXMLEdit::Modify},
        {"Формат по образцу", "Shift+Ctrl+C", TfmQELRVXMLEdit::Modify},
        {"Взять содержимое из...", "", TfmQELRVXMLEdit::Modify},
        {"Выделять атрибуты", "", TfmQELRVXMLEdit::None},
        {"Редактировать атрибут", "", TfmQELRVXMLEdit::Modify},
        {"Очистить значение", "", TfmQELRVXMLEdit::Modify},
        {"Показывать все знаки", "", TfmQELRVXMLEdit::None},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.caption);
        QAction *a = form.ActionByCaption(QString::fromUtf8(c.caption));
        ASSERT_NE(a, nullptr);
        EXPECT_EQ(a->shortcut(), QKeySequence(QString::fromUtf8(c.shortcut)));
        EXPECT_EQ(TfmQELRVXMLEdit::ActionCategory(a), c.category);
    }
    // The level actions carry their step in data: +1 for up and -1 for down.
    EXPECT_EQ(form.ListLevelUpAction()->data().toInt(), 1);
    EXPECT_EQ(form.ListLevelDownAction()->data().toInt(), -1);
    EXPECT_EQ(form.ListStyleCombo()->objectName(), QStringLiteral("Стиь списка"));
}

// Three paragraphs with paragraph styles 1, 1, 0 and text styles 0, 1, 0. The combos are expected
// to hold 2 paragraph and 3 text entries, one per sheet style. The list combo holds the one sheet
// list plus an extra entry.
TEST(ContentEditorStyles, TheCombosShowTheCommonStyleOfTheSelection)
{
    EditorTestSettings settings;
    TfmQELRVXMLEdit form;
    form.SetStyleSheet(editorSheet());
    RvDocument &doc = *form.Editor()->rvDocument();
    addText(doc, QStringLiteral("Первый"), false, 0, 1);
    addText(doc, QStringLiteral("Второй"), false, 1, 1);
    addText(doc, QStringLiteral("Третий"), false, 0, 0);
    form.FillStyleCombos(false);
    EXPECT_EQ(form.ParaStyleCombo()->count(), 2);
    EXPECT_EQ(form.TextStyleCombo()->count(), 3);
    // The sheet's list, then the entry that takes paragraphs out of their lists.
    EXPECT_EQ(form.ListStyleCombo()->count(), 2);
    EXPECT_EQ(form.ListStyleCombo()->itemText(1), QStringLiteral("Без списка"));

    // Sets a selection from "from" (anchor) to "to", then asks the form to refresh the combos.
    // Moving the cursor alone is not relied on to update them.
    const auto select = [&](int from, int to) {
        QTextCursor cursor = form.Editor()->textCursor();
        cursor.setPosition(from);
        cursor.setPosition(to, QTextCursor::KeepAnchor);
        form.Editor()->setTextCursor(cursor);
        form.UpdateStyleCombos();
    };
    const QTextDocument *qdoc = form.Editor()->document();
    const int second = qdoc->findBlockByNumber(1).position();
    const int third = qdoc->findBlockByNumber(2).position();
    // From inside block 0 to inside block 1, both paragraph style 1, so index 1 is shown. No
    // paragraph is in a list, so the list combo shows -1.
    select(1, second + 2); // two paragraphs of style 1
    EXPECT_EQ(form.ParaStyleCombo()->currentIndex(), 1);
    EXPECT_EQ(form.ListStyleCombo()->currentIndex(), -1);
    // From block 1 (style 1) into block 2 (style 0). The styles differ, so the combo is expected
    // to show no entry (-1).
    select(second + 1, third + 2); // styles 1 and 0: nothing shown
    EXPECT_EQ(form.ParaStyleCombo()->currentIndex(), -1);
    // A collapsed caret two characters into block 1, whose text style is 1.
    select(second + 2, second + 2); // the caret's text style
    EXPECT_EQ(form.TextStyleCombo()->currentIndex(), 1);

    // A choice in the list combo applies the list; the level actions follow the list's levels.
    form.ListStyleCombo()->setCurrentIndex(0);
    emit form.ListStyleCombo()->activated(0);
    form.UpdateStyleCombos();
    EXPECT_EQ(form.ListStyleCombo()->currentIndex(), 0);
    form.Editor()->setFocus();
    form.Editor()->textCursor();
    // List 0 has two levels and the paragraph is at the first. Up is expected enabled and down
    // disabled.
    EXPECT_TRUE(form.ListLevelUpAction()->isEnabled());
    EXPECT_FALSE(form.ListLevelDownAction()->isEnabled());

    // A style with a shortcut gets an action.
    form.CreateStyleShortcuts();
    ASSERT_EQ(form.StyleShortcutActions().size(), 1);
    EXPECT_EQ(form.StyleShortcutActions().first()->text(), QStringLiteral("Жирный"));
}

// Block 0 is the sample (text style 1, paragraph style 1) and blocks 1 and 2 are plain targets.
// Undo history is cleared after building, so the undo counts start at zero. With Ctrl held the
// painter stays on after painting. A plain release paints once and turns it off.
TEST(ContentEditorStyles, TheFormatPainterIsOneUndoStepKeptOnWithCtrlAndEndedByEscape)
{
    EditorTestSettings settings;
    TfmQELRVXMLEdit form;
    form.SetStyleSheet(editorSheet());
    form.resize(800, 600);
    form.show();
    RvDocument &doc = *form.Editor()->rvDocument();
    addText(doc, QStringLiteral("Образец"), false, 1, 1);
    addText(doc, QStringLiteral("Первая цель"), false, 0, 0);
    addText(doc, QStringLiteral("Вторая цель"), false, 0, 0);
    form.Editor()->clearUndo();
    const QTextDocument *qdoc = form.Editor()->document();
    // Selects characters 1 to 4 of the given block. The painter is expected to paint this
    // selection.
    const auto select = [&](int block) {
        QTextCursor cursor = form.Editor()->textCursor();
        cursor.setPosition(qdoc->findBlockByNumber(block).position() + 1);
        cursor.setPosition(qdoc->findBlockByNumber(block).position() + 4, QTextCursor::KeepAnchor);
        form.Editor()->setTextCursor(cursor);
    };
    // A left-button release on the viewport at a fixed point, with the given modifiers.
    // processEvents lets any work posted by the release run before the checks.
    const auto release = [&](Qt::KeyboardModifiers modifiers) {
        QTest::mouseRelease(form.Editor()->viewport(), Qt::LeftButton, modifiers, QPoint(5, 5));
        QCoreApplication::processEvents();
    };
    select(0);
    form.FormatPainterAction()->trigger();
    ASSERT_TRUE(form.FormatPainterOn());

    select(1);
    // Ctrl held: the painter stays on. Both the paragraph and the text style are copied, and both
    // are expected to share one undo entry with the painter's caption.
    release(Qt::ControlModifier);
    EXPECT_TRUE(form.FormatPainterOn());
    EXPECT_EQ(form.Editor()->undoKinds().size(), 1);
    EXPECT_EQ(form.Editor()->currentParaStyle(), 1);
    EXPECT_EQ(form.Editor()->currentTextStyle(), 1);
    EXPECT_EQ(form.UndoAction()->text(), QStringLiteral("Отменить Формат по образцу"));

    select(2);
    // A plain release paints block 2, then turns the painter off and unchecks its action. That
    // leaves a second undo entry.
    release(Qt::NoModifier);
    EXPECT_FALSE(form.FormatPainterOn());
    EXPECT_FALSE(form.FormatPainterAction()->isChecked());
    EXPECT_EQ(form.Editor()->undoKinds().size(), 2);

    // One undo takes one application back whole.
    form.Editor()->undo();
    EXPECT_EQ(form.Editor()->undoKinds().size(), 1);

    form.FormatPainterAction()->trigger();
    ASSERT_TRUE(form.FormatPainterOn());
    // Escape is expected to turn the painter off without painting anything.
    QTest::keyClick(form.Editor(), Qt::Key_Escape);
    EXPECT_FALSE(form.FormatPainterOn());
}

// UndoCaptions maps step kinds 0 to 14 to the names in the table, and kind 0 gives an empty name.
// The live part then checks that the undo and redo actions prefix the name of the next step. The
// redo caption is expected to name the step that was just undone.
TEST(ContentEditorUndo, CaptionsFollowTheKindOfTheNextStep)
{
    const char *const names[] = {"",
                                  "удаление",
                                  "вставку",
                                  "изменение параграфа",
                                  "правку",
                                  "разрыв страницы",
                                  "удаление разрыва страницы",
                                  "ввод",
                                  "изменение ссылки",
                                  "изменение стиля текста",
                                  "вставку закладки",
                                  "удаление закладки",
                                  "изменение закладки",
                                  "изменение",
                                  "иконку"};
    // The bound 15 is the size of names, so every entry is checked.
    for (int kind = 0; kind < 15; ++kind)
        EXPECT_EQ(TfmQELRVXMLEdit::UndoCaptions(kind), QString::fromUtf8(names[kind])) << kind;

    EditorTestSettings settings;
    TfmQELRVXMLEdit form;
    form.SetStyleSheet(editorSheet());
    // A fresh form has no history, so undo is expected disabled.
    EXPECT_FALSE(form.UndoAction()->isEnabled());
    form.Editor()->typeText(QStringLiteral("ab"));
    EXPECT_EQ(form.UndoAction()->text(), QStringLiteral("Отменить ввод"));
    EXPECT_TRUE(form.UndoAction()->isEnabled());
    form.Editor()->selectAll();
    form.Editor()->applyTextStyle(1);
    EXPECT_EQ(form.UndoAction()->text(), QStringLiteral("Отменить изменение стиля текста"));
    form.Editor()->undo();
    EXPECT_EQ(form.RedoAction()->text(), QStringLiteral("Повторить изменение стиля текста"));
    EXPECT_TRUE(form.RedoAction()->isEnabled());
}

// Builds plain text, a free placeholder, a protected placeholder and a protected panel control.
// The caret-stop, no-insert, delete-whole and select-whole queries must answer true only for the
// placeholders, whatever their protection. The protected query tracks each item's protect flag
// unless IgnoreProtect is set.
TEST(ContentEditorPlaceholders, ItemQueriesAnswerForPlaceholdersAndProtectedPanels)
{
    EditorTestSettings settings;
    EditorTestRegistration registration;
    TfmQELRVXMLEdit form;
    form.SetStyleSheet(editorSheet());
    RvDocument &doc = *form.Editor()->rvDocument();
    addText(doc, QStringLiteral("Текст "), false);
    TEditorTestAttribute *free = placeholderAt(form, QStringLiteral("Free"), QStringLiteral("свободный"));
    TEditorTestAttribute *locked = placeholderAt(form, QStringLiteral("Locked"), QStringLiteral("защищённый"));
    locked->setProtect(true);
    auto *panel = new qv::TRVFTextControl(form.Editor());
    panel->setProtect(true);
    RvNewItem control = doc.newItem(RvItemKind::Control);
    control.control = panel;
    control.continuesLine = true;
    const RvItem panelItem = doc.appendItem(control, RvInsertMode::Direct);
    // The first item of the root is the plain "Текст " item added first.
    const RvItem plain = doc.root().firstItem();
    const RvItem freeItem = doc.findItem(free->Items.first());
    const RvItem lockedItem = doc.findItem(locked->Items.first());

    for (bool ignore : {false, true}) {
        SCOPED_TRACE(ignore);
        form.IgnoreProtect = ignore;
        for (int query : {rvqCaretStop, rvqNoInsert, rvqDeleteWhole, rvqSelectWhole}) {
            EXPECT_TRUE(form.ItemQuery(freeItem, query)) << query;
            EXPECT_TRUE(form.ItemQuery(lockedItem, query)) << query;
            EXPECT_FALSE(form.ItemQuery(plain, query)) << query;
            EXPECT_FALSE(form.ItemQuery(panelItem, query)) << query;
        }
        EXPECT_FALSE(form.ItemQuery(freeItem, rvqProtected));
        // The protected answer follows the flag only while IgnoreProtect is off. The free
        // placeholder and plain text are never protected.
        EXPECT_EQ(form.ItemQuery(lockedItem, rvqProtected), !ignore);
        EXPECT_EQ(form.ItemQuery(panelItem, rvqProtected), !ignore);
        EXPECT_FALSE(form.ItemQuery(plain, rvqProtected));
    }
    // The rich-text question.
    EXPECT_FALSE(form.ItemStyleQuery(freeItem, rvsqRichText));
    // Setting ValueKind to 2 turns the rich-text answer on for that placeholder. The plain item
    // stays false.
    free->ValueKind = 2;
    EXPECT_TRUE(form.ItemStyleQuery(freeItem, rvsqRichText));
    EXPECT_FALSE(form.ItemStyleQuery(plain, rvsqRichText));

    // Placeholder text is drawn on pale yellow while highlighting is on; off, only at the caret.
    form.HighlightAction()->setChecked(true);
    QTextCursor cursor = form.Editor()->textCursor();
    cursor.setPosition(1);
    form.Editor()->setTextCursor(cursor);
    EXPECT_EQ(TfmQELRVXMLEdit::PlaceholderColor(), QColor(0xFF, 0xFF, 0xA8));
}

// Puts the caret just after the placeholder's item: position + length is its end. The form is
// expected to find the placeholder there. The edit request is posted, not run inside the key
// handler, so the count changes only after events are processed.
TEST(ContentEditorPlaceholders, F7ActsAsADoubleClickAndThePopupOffersThePlaceholderEntries)
{
    EditorTestSettings settings;
    EditorTestRegistration registration;
    TfmQELRVXMLEdit form;
    form.SetStyleSheet(editorSheet());
    RvDocument &doc = *form.Editor()->rvDocument();
    addText(doc, QStringLiteral("Автор: "), false);
    TEditorTestAttribute *p = placeholderAt(form, QStringLiteral("Author"), QStringLiteral("Иванов"));
    QTextCursor cursor = form.Editor()->textCursor();
    // The caret stops only at the edges of a placeholder; the item before it is the placeholder's.
    const RvItem placed = doc.findItem(p->Items.first());
    cursor.setPosition(placed.position + placed.length);
    form.Editor()->setTextCursor(cursor);
    ASSERT_EQ(form.PlaceholderAtCaret(), p);

    QTest::keyClick(form.Editor(), Qt::Key_F7);
    EXPECT_EQ(p->edits, 0); // posted, runs after the key
    QCoreApplication::processEvents();
    EXPECT_EQ(p->edits, 1);
    EXPECT_TRUE(form.Editor()->document()->isModified());

    // The same through a double click on the item.
    form.ItemDoubleClicked(doc.findItem(p->Items.first()));
    QCoreApplication::processEvents();
    EXPECT_EQ(p->edits, 2);

    // The popup: edit, change (its caption from the class) and clear (the placeholder has a value).
    p->SetValueText(QStringLiteral("Петров"));
    // The caller owns the returned menu, so unique_ptr deletes it at the end of the test.
    std::unique_ptr<QMenu> menu(form.CreatePopupMenu(QPoint()));
    QStringList captions;
    for (QAction *a : menu->actions())
        if (!a->isSeparator())
            captions << a->text();
    EXPECT_TRUE(captions.contains(QStringLiteral("Редактировать атрибут")));
    EXPECT_TRUE(captions.contains(QStringLiteral("Сменить значение")));
    EXPECT_TRUE(captions.contains(QStringLiteral("Очистить значение")));
    // Reset first, so the modified check below proves that clearing alone marks the document.
    form.Editor()->document()->setModified(false);
    form.ClearAttributeAction()->trigger();
    QCoreApplication::processEvents();
    EXPECT_TRUE(p->ValueText.isEmpty());
    EXPECT_TRUE(form.Editor()->document()->isModified());

    // Read-only: neither F7 nor the popup entries.
    form.SetReadOnlyMode();
    QTest::keyClick(form.Editor(), Qt::Key_F7);
    QCoreApplication::processEvents();
    EXPECT_EQ(p->edits, 2);
    std::unique_ptr<QMenu> readOnlyMenu(form.CreatePopupMenu(QPoint()));
    for (QAction *a : readOnlyMenu->actions())
        EXPECT_NE(a->text(), QStringLiteral("Редактировать атрибут"));
}

// The first form turns highlighting off and show-all on, then is shown, closed and destroyed at
// the end of its block. The second form, built while the same settings object lives, must start
// with those values. The check at 626 shows that the show-all action drives the editor's marks
// directly.
TEST(ContentEditorSettings, TheOptionsRoundTripThroughTheSettings)
{
    EditorTestSettings settings;
    {
        TfmQELRVXMLEdit form;
        // Defaults: highlighting on, special characters as the editor shows them (off).
        EXPECT_TRUE(form.HighlightAction()->isChecked());
        EXPECT_FALSE(form.ShowAllAction()->isChecked());
        form.HighlightAction()->setChecked(false);
        form.ShowAllAction()->setChecked(true);
        EXPECT_TRUE(form.Editor()->showMarks());
        form.show();
        form.close();
    }
    TfmQELRVXMLEdit again;
    EXPECT_FALSE(again.HighlightAction()->isChecked());
    EXPECT_TRUE(again.ShowAllAction()->isChecked());
    EXPECT_TRUE(again.Editor()->showMarks());
}

// Each answer to the close question: Cancel keeps the form open without saving, No closes without
// saving, and Yes closes after one save. Only save calls of kind 0 are counted.
TEST(ContentEditorClose, TheQuestionKeepsDiscardsOrSaves)
{
    EditorTestSettings settings;
    struct Case {
        int answer;
        bool closes;
        int saves;
    };
    const Case cases[] = {{mrCancel, false, 0}, {mrNo, true, 0}, {mrYes, true, 1}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.answer);
        EditorTestBoxes boxes;
        boxes.answer = c.answer;
        TfmQELRVXMLEdit form;
        form.SetStyleSheet(editorSheet());
        int saves = 0;
        form.SaveCallback = [&saves](void *, QObject *, const QString &, int kind, const QString &) {
            if (kind == 0)
                ++saves;
        };
        // With no edits, CanClose answers true and no box is shown.
        EXPECT_TRUE(form.CanClose()); // nothing changed: no question
        EXPECT_TRUE(boxes.shown.isEmpty());
        // Typing makes the document modified. CanClose must then show exactly one box with this
        // question.
        form.Editor()->typeText(QStringLiteral("изменение"));
        EXPECT_EQ(form.CanClose(), c.closes);
        EXPECT_EQ(boxes.shown, QStringList{QStringLiteral("Были сделаны изменения. Хотите их сохранить?")});
        EXPECT_EQ(saves, c.saves);
    }
}

// Two warnings give the header and then each warning text on its own line after a tab, in the
// order listed, so 1 before 4. An empty result gives empty text. A partly read result must name
// the unknown element and mention read-only mode.
TEST(ContentEditorLoad, TheWarningBoxListsTheWarningsInOrderAndAPartlyReadTextOpensReadOnly)
{
    RvXmlReadResult result;
    result.warnings = {1, 4};
    EXPECT_EQ(TfmQELRVXMLEdit::LoadWarningText(result),
              QStringLiteral("При загрузке документа произошли следующие ошибки (предупреждения):\n\t") +
                  RVXMLWarningText(1) + QStringLiteral("\n\t") + RVXMLWarningText(4));
    EXPECT_TRUE(TfmQELRVXMLEdit::LoadWarningText(RvXmlReadResult()).isEmpty());
    RvXmlReadResult partly;
    partly.partlyRead = true;
    partly.unknown = {QStringLiteral("novelty")};
    const QString text = TfmQELRVXMLEdit::LoadWarningText(partly);
    EXPECT_TRUE(text.contains(QStringLiteral("novelty")));
    EXPECT_TRUE(text.contains(QStringLiteral("только для чтения")));

    // A text of a later version opens read-only, with the box.
    EditorTestSettings settings;
    EditorTestBoxes boxes;
    RvDocument source;
    source.setStyleSheet(editorSheet());
    addText(source, QStringLiteral("Текст"), false);
    QString stored = rvxmlWriteText(source);
    // The regex captures the opening document tag, attributes included. \1 puts it back followed
    // by an element the reader does not know. The ASSERT makes sure the tag was found, so the open
    // below really reads an unknown element.
    stored.replace(QRegularExpression(QStringLiteral("(<document[^>]*>)")), QStringLiteral("\\1<novelty/>"));
    ASSERT_TRUE(stored.contains(QStringLiteral("<novelty/>")));
    EditorOpen open;
    open.text = stored;
    bool readOnly = false;
    // The flags are sampled while the form is shown, since the form is gone once openEditor
    // returns.
    openEditor(open, [&](TEditorUnderTest *form) { readOnly = form->ReadOnly && form->Editor()->isEditorReadOnly(); });
    // Exactly one box is expected, carrying the load warning header.
    ASSERT_EQ(boxes.shown.size(), 1);
    EXPECT_TRUE(boxes.shown.first().startsWith(
        QStringLiteral("При загрузке документа произошли следующие ошибки (предупреждения):")));
    EXPECT_TRUE(readOnly);
}

// Each save call is logged as "kind:flag", where the flag is 1 if the XML holds the joined phrase.
// After opening, the document must be unmodified, undo and save disabled, and no save made. Typing
// at the end and saving is expected to log "0:1". A later call of kind 1, after the check returns,
// logs "1:0".
TEST(ContentEditorLoad, LoadingNeverCallsTheSaveCallbackAndSavingDeliversTextAndEnd)
{
    EditorTestSettings settings;
    EditorTestRegistration registration;
    RvDocument source;
    source.setStyleSheet(editorSheet());
    addText(source, QStringLiteral("Исходный текст"), false);
    EditorOpen open;
    open.text = rvxmlWriteText(source);
    QStringList calls;
    open.save = [&calls](void *, QObject *, const QString &xml, int kind, const QString &) {
        calls << QStringLiteral("%1:%2").arg(kind).arg(xml.contains(QStringLiteral("Исходный текст добавлено")));
    };
    int requests = 0;
    // Every request is counted. For kind 3 the id is set to 7.
    open.request = [&requests](void *, QObject *, int kind, QVariant &, qint64 &id, const QString &) {
        ++requests;
        if (kind == 3)
            id = 7;
    };
    openEditor(open, [&](TEditorUnderTest *form) {
        EXPECT_TRUE(calls.isEmpty());
        EXPECT_FALSE(form->Editor()->document()->isModified());
        EXPECT_FALSE(form->UndoAction()->isEnabled());
        EXPECT_FALSE(form->SaveAction()->isEnabled());
        QTextCursor cursor = form->Editor()->textCursor();
        cursor.movePosition(QTextCursor::End);
        form->Editor()->setTextCursor(cursor);
        // The caret is at the very end, so the typed words join "Исходный текст". The saved XML
        // then contains the whole phrase, and the flag is 1.
        form->Editor()->typeText(QStringLiteral(" добавлено"));
        EXPECT_TRUE(form->SaveAction()->isEnabled());
        form->SaveAction()->trigger();
        EXPECT_FALSE(form->Editor()->document()->isModified());
    });
    // Only these two calls in this order. The kind-1 call comes after the check, and its XML does
    // not hold the phrase.
    EXPECT_EQ(calls, (QStringList{QStringLiteral("0:1"), QStringLiteral("1:0")}));
    EXPECT_GT(requests, 0); // the insert bar asked for the base type
}

TEST(ContentEditorSideBar, TheInsertBarOffersTheAttributesAndTheDocumentListNamesThePlaceholders)
{
    EditorTestSettings settings;
    EditorTestRegistration registration;
    EditorOpen open;
    QList<int> kinds;
    // Records each request kind. It answers 7 for kind 3 and 42 for kind 1, so the placeholder's
    // id can be traced back to the kind-1 answer.
    open.request = [&kinds](void *, QObject *, int kind, QVariant &, qint64 &id, const QString &) {
        kinds << kind;
        if (kind == 3)
            id = 7;
        if (kind == 1)
            id = 42;
    };
    // The insert bar is expected to show one group with the two entries from FillAttributeList.
    // The document list starts empty.
    openEditor(open, [&](TEditorUnderTest *form) {
        const QList<TRvfLinkGroup *> groups = form->InsertBarGroups();
        ASSERT_EQ(groups.size(), 1);
        EXPECT_EQ(groups.first()->caption(), QStringLiteral("Базовые атрибуты"));
        ASSERT_EQ(groups.first()->links().size(), 2);
        EXPECT_EQ(groups.first()->links().at(0)->text(), QStringLiteral("Заголовок"));
        EXPECT_TRUE(form->DocAttributesGroup()->links().isEmpty());

        // A click inserts, binds and lists the placeholder.
        kinds.clear();
        // Clicking the second link maps to Author through AssignAttribute. The click is expected
        // to ask for kinds 3 and 1, put one placeholder in the document with IdInstance 42 and
        // list it once under the document attributes.
        groups.first()->links().at(1)->click();
        QCoreApplication::processEvents();
        EXPECT_TRUE(kinds.contains(3));
        EXPECT_TRUE(kinds.contains(1));
        RvDocument &doc = *form->Editor()->rvDocument();
        ASSERT_EQ(doc.placeholders().size(), 1);
        auto *p = qobject_cast<TQELRVAttribute *>(doc.placeholders().first());
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(p->attribAlias(), QStringLiteral("Author"));
        EXPECT_EQ(p->IdInstance, 42);
        ASSERT_EQ(form->DocAttributesGroup()->links().size(), 1);
        EXPECT_EQ(form->DocAttributesGroup()->links().first()->text(), QStringLiteral("Автор"));
    });
}

// The document of every item kind with the side bar open, the popup on a placeholder (screenshots).
TEST(ContentEditorScreens, EveryItemKindWithTheSideBarOpen)
{
    EditorTestSettings settings;
    EditorTestRegistration registration;
    // Gives link icons a plain filled pixmap. The hook is static and outlives the form, so it is
    // reset after openEditor returns.
    TfmQELRVXMLEdit::LinkIconHook = [] {
        QPixmap pixmap(16, 16);
        pixmap.fill(QColor(230, 190, 60));
        return QIcon(pixmap);
    };
    EditorOpen open;
    open.request = [](void *, QObject *, int kind, QVariant &, qint64 &id, const QString &) {
        if (kind == 3)
            id = 7;
    };
    openEditor(open, [&](TEditorUnderTest *form) {
        RvEdit *edit = form->Editor();
        RvDocument &doc = *edit->rvDocument();
        addText(doc, QStringLiteral("Заголовок документа"), false, 1, 1);
        addText(doc, QStringLiteral("Обычный текст и "), false);
        RvNewItem link = doc.newItem(RvItemKind::Text);
        link.text = QStringLiteral("ссылка");
        link.styleNo = 2;
        link.continuesLine = true;
        // The link tag is built from an empty starting tag, 1 and the URL. Text style 2 is the
        // jump style of editorSheet.
        link.tag = SetLinkTagValue(QString(), 1, QStringLiteral("http://example.org"));
        doc.appendItem(link, RvInsertMode::Direct);
        addText(doc, QStringLiteral(", автор: "), true);
        placeholderAt(*form, QStringLiteral("Author"), QStringLiteral("Иванов"));
        RvNewItem picture = doc.newItem(RvItemKind::Picture);
        QImage image(40, 24, QImage::Format_RGB32);
        image.fill(QColor(70, 130, 180));
        // QBuffer writes the PNG bytes straight into the item's pictureData. No file is used.
        QBuffer buffer(&picture.pictureData);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "PNG");
        doc.appendItem(picture, RvInsertMode::Direct);
        RvNewItem line = doc.newItem(RvItemKind::HorizontalLine);
        doc.appendItem(line, RvInsertMode::Direct);
        auto *panel = new qv::TRVFTextControl(edit);
        panel->setObjName(QStringLiteral("Вставка"));
        RvNewItem control = doc.newItem(RvItemKind::Control);
        control.control = panel;
        doc.appendItem(control, RvInsertMode::Direct);
        RvNewItem table = doc.newItem(RvItemKind::Table);
        // A table of 2 rows and 3 columns.
        table.rows = 2;
        table.columns = 3;
        doc.appendItem(table, RvInsertMode::Direct);
        addText(doc, QStringLiteral("Пункт списка"), false);
        QTextCursor cursor = edit->textCursor();
        cursor.movePosition(QTextCursor::End);
        edit->setTextCursor(cursor);
        // Applies list 0 to the paragraph at the caret, the last one added.
        edit->applyListStyle(0);
        form->FillStyleCombos(false);
        form->RefreshDocAttributes();
        // The side bar starts collapsed, so it is opened here. Once events are processed, its
        // width is expected to equal OpenWidth.
        form->SideBar()->setCollapsed(false);
        form->Commands()->action(RvfCommands::ShowGrid)->setChecked(true);
        edit->setShowTableGrid(true);
        QCoreApplication::processEvents();
        EXPECT_TRUE(form->DocAttributesGroup()->links().first()->isVisibleTo(form));
        EXPECT_EQ(form->SideBar()->width(), TRvfSideBar::OpenWidth);
        EXPECT_EQ(form->DocAttributesGroup()->links().size(), 1);
        saveShot(form, QStringLiteral("contenteditor-document"));

        auto *p = qobject_cast<TQELRVAttribute *>(doc.placeholders().first());
        const RvItem placed = doc.findItem(p->Items.first());
        // With the caret just after the placeholder, the popup offers the placeholder entries.
        cursor.setPosition(placed.position + placed.length);
        edit->setTextCursor(cursor);
        // The caller owns the popup menu, so it is deleted by hand after the screenshot.
        QMenu *menu = form->CreatePopupMenu(QPoint());
        menu->popup(form->mapToGlobal(QPoint(300, 200)));
        QCoreApplication::processEvents();
        saveShot(menu, QStringLiteral("contenteditor-popup"));
        delete menu;
    });
    // Clears the static hook, so later tests get the default link icons.
    TfmQELRVXMLEdit::LinkIconHook = {};
}

#include "test_contenteditor.moc"
