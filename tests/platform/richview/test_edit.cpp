// The editor: typing and deleting through key events, the item queries, undo kinds, item events,
// the clipboard, foreign HTML on the style sheet and the picture rules of foreign content.

#include "rvsampledocument.h"

#include "platform/richview/rvedit.h"
#include "platform/richview/rvforeign.h"
#include "platform/richview/rvtableprops.h"
#include "platform/richview/rvxml.h"

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QMimeData>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextTable>

#include <gtest/gtest.h>

using namespace rvtest;

namespace {

// Holds the document, the editor shown on it and a log that LoggingOwner instances write to. Tests
// add items first and call open() after that.
struct EditorFixture {
    RvDocument doc;
    RvEdit edit;
    QStringList log;

    // The style sheet is set before any item is added, so every style number used by the tests
    // refers to this sheet.
    explicit EditorFixture(const RvStyleSheet &sheet = sampleSheet())
    {
        doc.setStyleSheet(sheet);
    }
    // Shows the editor on the document as it is now.
    void open()
    {
        // Attaches the document and shows the editor at a fixed size, so that key and mouse events
        // go to a laid-out widget.
        edit.setRvDocument(&doc);
        edit.resize(700, 400);
        edit.show();
    }
    // With no anchor (a negative value) this places a bare caret. Otherwise the cursor runs from
    // anchor to position; caretAt(9, 3), for example, selects positions 3 to 9.
    void caretAt(int position, int anchor = -1)
    {
        QTextCursor cursor(doc.textDocument());
        cursor.setPosition(anchor < 0 ? position : anchor);
        cursor.setPosition(position, QTextCursor::KeepAnchor);
        edit.setTextCursor(cursor);
    }
    // Strips U+200B from the plain text, so expected strings need not contain that character.
    QString text() const
    {
        QString t = doc.textDocument()->toPlainText();
        return t.remove(QChar(0x200B));
    }
    // Returns the first item, in forward order, whose whole text equals the argument. The walk
    // stops at the first match, and an invalid item comes back when there is none.
    RvItem itemWithText(const QString &text) const
    {
        RvItem found;
        rvWalkItems(doc.root(), RvWalk::Forwards, [&](const RvData &, const RvItem &item) {
            if (doc.itemText(item) == text)
                found = item;
            return !found.isValid();
        });
        return found;
    }
};

// Appends a text item that continues the current line, so successive calls build one paragraph.
// Owner, style number and tag are optional.
RvItem addItem(RvDocument &doc, const QString &text, IQELRVItemOwner *owner = nullptr, int styleNo = 0,
               const QString &tag = {})
{
    RvNewItem item = doc.newItem(RvItemKind::Text);
    item.text = text;
    item.continuesLine = true;
    item.owner = owner;
    item.styleNo = styleNo;
    item.tag = tag;
    return doc.appendItem(item);
}

} // namespace

// ---- typing and deleting ----

TEST(RvEditTyping, TypingExtendsPlainItemsAndSplitsAndJoinsParagraphs)
{
    EditorFixture f;
    const RvItem hello = addText(f.doc, QStringLiteral("Hello"));
    f.open();
    // Position 5 is the end of "Hello", so the typed text extends that item.
    f.caretAt(5);
    QTest::keyClicks(&f.edit, QStringLiteral(" world"));
    EXPECT_EQ(f.text(), QStringLiteral("Hello world"));
    // The item keeps its id and takes in the typed characters; no new item is made for them.
    EXPECT_EQ(f.doc.itemText(f.doc.findItem(hello.id)), QStringLiteral("Hello world"));

    // Enter splits the paragraph; the second part is an item of its own.
    f.caretAt(5);
    // Return at 5 falls between "Hello" and " world", so " world" begins the new paragraph.
    QTest::keyClick(&f.edit, Qt::Key_Return);
    EXPECT_EQ(f.text(), QStringLiteral("Hello\n world"));
    const RvItem second = f.itemWithText(QStringLiteral(" world"));
    ASSERT_TRUE(second.isValid());
    EXPECT_NE(second.id, hello.id);
    EXPECT_FALSE(f.doc.continuesLine(second));

    // Backspace at the start of the second paragraph joins them again.
    QTest::keyClick(&f.edit, Qt::Key_Backspace);
    EXPECT_EQ(f.text(), QStringLiteral("Hello world"));
    EXPECT_EQ(f.doc.textDocument()->blockCount(), 1);

    // Shift+Enter: a line break that starts an item.
    f.caretAt(5);
    // Shift+Enter breaks the line inside the same paragraph: the block count stays at 1, and "
    // world" becomes an item with a line break before it.
    QTest::keyClick(&f.edit, Qt::Key_Return, Qt::ShiftModifier);
    const RvItem afterBreak = f.itemWithText(QStringLiteral(" world"));
    ASSERT_TRUE(afterBreak.isValid());
    EXPECT_TRUE(f.doc.lineBreakBefore(afterBreak));
    EXPECT_EQ(f.doc.textDocument()->blockCount(), 1);

    // Delete across items: from "Hel|lo" to " wo|rld".
    f.caretAt(9, 3);
    QTest::keyClick(&f.edit, Qt::Key_Delete);
    EXPECT_EQ(f.text(), QStringLiteral("Helrld"));

    // Tab inserts a tab; a windows-1251 code is converted.
    QTest::keyClick(&f.edit, Qt::Key_Tab);
    // Each call returns true and inserts the converted character. The expected text below shows
    // 0xB9, 0xC0 and 150 as U+2116, U+0410 and U+2013, in that order.
    EXPECT_TRUE(f.edit.insertChar1251(0xB9));
    EXPECT_TRUE(f.edit.insertChar1251(0xC0));
    EXPECT_TRUE(f.edit.insertChar1251(150));
    EXPECT_EQ(f.text(), QStringLiteral("Hel\t\u2116\u0410\u2013rld"));
}

TEST(RvEditTyping, TypedTextNeverTakesAnOwnerCheckpointOrPicture)
{
    EditorFixture f;
    LoggingOwner owner(QStringLiteral("p"), &f.log, &f.doc);
    // A placeholder item owned by owner and in text style 1; typing next to it must not extend it.
    const RvItem placeholder = addItem(f.doc, QStringLiteral("[value]"), &owner, 1);
    RvNewItem picture = f.doc.newItem(RvItemKind::Picture);
    picture.pictureData = discPicture(16);
    picture.continuesLine = true;
    const RvItem pic = f.doc.appendItem(picture);
    RvNewItem marked = f.doc.newItem(RvItemKind::Text);
    marked.text = QStringLiteral("mark");
    marked.continuesLine = true;
    marked.checkpoint = RvCheckpoint{QStringLiteral("cp"), 0};
    f.doc.appendItem(marked);
    // The tag holds the link's target; style 2 is the sheet's link style.
    const RvItem link = addItem(f.doc, QStringLiteral("link"), nullptr, 2, QStringLiteral("http://a/"));
    f.open();

    // After the placeholder: a new plain item in the placeholder's style.
    f.caretAt(placeholder.position + placeholder.length);
    QTest::keyClicks(&f.edit, QStringLiteral("x"));
    // The typed "x" is a new item with no owner but in the placeholder's style 1, and the
    // placeholder's text stays as it was.
    const RvItem x = f.itemWithText(QStringLiteral("x"));
    ASSERT_TRUE(x.isValid());
    EXPECT_NE(x.id, placeholder.id);
    EXPECT_EQ(f.doc.owner(x), nullptr);
    EXPECT_EQ(f.doc.styleNo(x), 1);
    EXPECT_EQ(f.doc.itemText(f.doc.findItem(placeholder.id)), QStringLiteral("[value]"));

    // After the picture: text, not another picture.
    const RvItem picNow = f.doc.findItem(pic.id);
    f.caretAt(picNow.position + picNow.length);
    QTest::keyClicks(&f.edit, QStringLiteral("y"));
    const RvItem y = f.itemWithText(QStringLiteral("y"));
    ASSERT_TRUE(y.isValid());
    EXPECT_EQ(y.kind, RvItemKind::Text);
    // An empty tag shows that the new text took nothing from the picture item.
    EXPECT_TRUE(f.doc.itemTag(y).isEmpty());

    // After the checkpoint item: no checkpoint on the new text.
    const RvItem markNow = f.itemWithText(QStringLiteral("mark"));
    f.caretAt(markNow.position + markNow.length);
    QTest::keyClicks(&f.edit, QStringLiteral("z"));
    const RvItem z = f.itemWithText(QStringLiteral("z"));
    ASSERT_TRUE(z.isValid());
    EXPECT_FALSE(f.doc.checkpoint(z).has_value());
    // Only the checkpoint set on "mark" exists; the typed "z" added none.
    EXPECT_EQ(f.doc.listCheckpoints(f.doc.root()).size(), 1);

    // Inside a link: the link grows and keeps its target.
    const RvItem linkNow = f.doc.findItem(link.id);
    // Two characters into "link" ("li|nk"), so the typed text lands inside the link item.
    f.caretAt(linkNow.position + 2);
    QTest::keyClicks(&f.edit, QStringLiteral("NK"));
    const RvItem grown = f.doc.findItem(link.id);
    // The link item keeps its id and its target and grows to "liNKnk".
    EXPECT_EQ(f.doc.itemText(grown), QStringLiteral("liNKnk"));
    EXPECT_EQ(f.doc.itemTag(grown), QStringLiteral("http://a/"));
}

TEST(RvEditTyping, DeletingAcrossCellsEmptiesThemAndKeepsTheTable)
{
    EditorFixture f;
    addText(f.doc, QStringLiteral("before"));
    RvNewItem tableItem = f.doc.newItem(RvItemKind::Table);
    tableItem.rows = 2;
    tableItem.columns = 2;
    const RvItem table = f.doc.appendItem(tableItem);
    QTextTable *qtable = f.doc.findTable(table.id);
    const QStringList texts = {QStringLiteral("a1"), QStringLiteral("b1"), QStringLiteral("a2"), QStringLiteral("b2")};
    // Index i maps to row i / 2 and column i % 2: 0 is "a1" in cell 0,0, 1 "b1" in 0,1, 2 "a2" in
    // 1,0, 3 "b2" in 1,1.
    for (int i = 3; i >= 0; --i) {
        RvNewItem cellText = f.doc.newItem(RvItemKind::Text);
        cellText.text = texts.at(i);
        cellText.continuesLine = true;
        f.doc.insertItem(qtable->cellAt(i / 2, i % 2).firstPosition(), cellText);
    }
    f.open();
    qtable = f.doc.findTable(table.id);
    // The selection runs from the first position of cell 0,0 to the last of cell 1,1, and so
    // covers all four cells.
    f.caretAt(qtable->cellAt(1, 1).lastPosition(), qtable->cellAt(0, 0).firstPosition());
    const QList<RvCellRef> cells = f.edit.selectedCells();
    EXPECT_EQ(cells.size(), 4);
    QTest::keyClick(&f.edit, Qt::Key_Delete);
    qtable = f.doc.findTable(table.id);
    // Deleting the contents of every cell leaves the table itself in place.
    ASSERT_NE(qtable, nullptr);
    for (int i = 0; i < 4; ++i) {
        const QTextTableCell cell = qtable->cellAt(i / 2, i % 2);
        QTextCursor c(f.doc.textDocument());
        c.setPosition(cell.firstPosition());
        c.setPosition(cell.lastPosition(), QTextCursor::KeepAnchor);
        // Each cell's text, with U+200B removed, must be empty.
        EXPECT_TRUE(c.selectedText().remove(QChar(0x200B)).isEmpty()) << i;
    }
    EXPECT_TRUE(f.text().startsWith(QStringLiteral("before")));
    // Typing in a cell goes into that cell.
    f.caretAt(qtable->cellAt(1, 0).firstPosition());
    QTest::keyClicks(&f.edit, QStringLiteral("new"));
    const RvItem typed = f.itemWithText(QStringLiteral("new"));
    ASSERT_TRUE(typed.isValid());
    // The typed item belongs to the container of cell 1,0 and not to the document root.
    EXPECT_TRUE(f.doc.dataOf(typed).isCell());
    EXPECT_EQ(f.doc.dataOf(typed).row(), 1);
}

TEST(RvEditTyping, ReadOnlyRefusesEveryChange)
{
    EditorFixture f;
    addText(f.doc, QStringLiteral("fixed"));
    f.open();
    f.edit.setEditorReadOnly(true);
    // Counts editRefused signals, one or more for each refused attempt.
    QSignalSpy refused(&f.edit, &RvEdit::editRefused);
    // Selects all of "fixed", so that Delete would have something to remove.
    f.caretAt(5, 0);
    QTest::keyClicks(&f.edit, QStringLiteral("abc"));
    QTest::keyClick(&f.edit, Qt::Key_Delete);
    // Each editing call reports failure: false, or an invalid item for insertItem.
    EXPECT_FALSE(f.edit.typeText(QStringLiteral("x")));
    EXPECT_FALSE(f.edit.deleteSelection());
    EXPECT_FALSE(f.edit.applyTextStyle(1));
    EXPECT_FALSE(f.edit.insertHtml(QStringLiteral("<b>x</b>")));
    EXPECT_FALSE(f.edit.insertItem(f.doc.newItem(RvItemKind::HorizontalLine)).isValid());
    EXPECT_EQ(f.text(), QStringLiteral("fixed"));
    // The five calls above give at least five refusals; the key events may add more.
    EXPECT_GE(refused.size(), 5);
    // Navigation still works.
    f.caretAt(0);
    // Shift+Right still extends the selection in read-only mode and selects "f".
    QTest::keyClick(&f.edit, Qt::Key_Right, Qt::ShiftModifier);
    EXPECT_EQ(f.edit.textCursor().selectedText(), QStringLiteral("f"));
}

// ---- item queries ----

namespace {

// Plain: the middle items have no owner and no protection. Unit: they share one owner. Protected:
// the hook reports them as protected. ProtectedHookSaysNo: the ids are recorded but the hook says
// no.
enum class QueryTarget { Plain, Unit, Protected, ProtectedHookSaysNo };

// "ab" plain, then the unit "{c" "d}" of one owner, then "ef" plain; the unit's items are the
// target, except for Plain where the target is a plain item "{cd}".
struct QueryFixture : EditorFixture {
    // The owner that makes the middle items one unit; it logs into the fixture's log.
    LoggingOwner unitOwner{QStringLiteral("unit"), &log, &doc};
    // Ids of the two middle items, filled for both protected targets; the hook decides whether
    // they count.
    QSet<qint64> protectedIds;
    // "ab" takes positions 0 and 1, so the unit starts at 2 and, after "{c" and "d}", ends at 6.
    int unitStart = 0;
    int unitEnd = 0;

    explicit QueryFixture(QueryTarget target)
    {
        addText(doc, QStringLiteral("ab"));
        IQELRVItemOwner *owner = target == QueryTarget::Unit ? &unitOwner : nullptr;
        const RvItem first = addItem(doc, QStringLiteral("{c"), owner);
        const RvItem second = addItem(doc, QStringLiteral("d}"), owner);
        addItem(doc, QStringLiteral("ef"));
        unitStart = first.position;
        unitEnd = second.position + second.length;
        // The ids are recorded for ProtectedHookSaysNo too, so only the hook's answer tells that
        // case from Protected.
        if (target == QueryTarget::Protected || target == QueryTarget::ProtectedHookSaysNo)
            protectedIds = {first.id, second.id};
        const bool hookProtects = target == QueryTarget::Protected;
        // For rvqProtected the answer is true only when the hook protects and the item is one of
        // the recorded ids. For every other query the answer is whether the item belongs to
        // unitOwner, which is false unless the target is Unit.
        edit.setItemQuery([this, hookProtects](const RvItem &item, int query) {
            if (query == rvqProtected)
                return hookProtects && protectedIds.contains(item.id);
            return doc.owner(item) == &unitOwner;
        });
        // The editor is opened after the hook is set, so the hook applies from the first event.
        open();
    }
};

struct QueryCase {
    const char *name;
    QueryTarget target;
    QString afterDelete;    // Delete with the caret before the target
    QString afterBackspace; // Backspace with the caret after the target
    QString afterTyping;    // "X" typed after the target's first character
    // With 1 character selected from 2, a unit grows the selection to its end at 6; other targets
    // leave it at 3.
    int grownSelection;     // the selection end after selecting one character of the target
    // Right from position 2 moves one character (to 3), or over the whole unit to 6.
    int caretAfterMove;     // the caret after Right from before the target
    bool beeps;
};

} // namespace

TEST(RvEditQueries, EachOperationOnPlainUnitAndProtectedItems)
{
    // For the plain target Delete at 2 removes "{" and Backspace at 6 removes "}". For the unit
    // both remove "{cd}" whole. The protected target keeps every text and beeps. When the hook
    // says no, the plain results hold.
    const QList<QueryCase> cases = {
        {"plain", QueryTarget::Plain, QStringLiteral("abcd}ef"), QStringLiteral("ab{cdef"),
         QStringLiteral("ab{Xcd}ef"), 3, 3, false},
        {"unit", QueryTarget::Unit, QStringLiteral("abef"), QStringLiteral("abef"), QStringLiteral("ab{cd}ef"), 6, 6,
         false},
        {"protected", QueryTarget::Protected, QStringLiteral("ab{cd}ef"), QStringLiteral("ab{cd}ef"),
         QStringLiteral("ab{cd}ef"), 3, 3, true},
        {"protected, hook says no", QueryTarget::ProtectedHookSaysNo, QStringLiteral("abcd}ef"),
         QStringLiteral("ab{cdef"), QStringLiteral("ab{Xcd}ef"), 3, 3, false},
    };
    for (const QueryCase &c : cases) {
        SCOPED_TRACE(c.name);
        {
            QueryFixture f(c.target);
            // Only the Delete case checks the refusal signal against beeps.
            QSignalSpy refused(&f.edit, &RvEdit::editRefused);
            f.caretAt(f.unitStart);
            QTest::keyClick(&f.edit, Qt::Key_Delete);
            EXPECT_EQ(f.text(), c.afterDelete);
            EXPECT_EQ(refused.size() > 0, c.beeps);
        }
        {
            QueryFixture f(c.target);
            f.caretAt(f.unitEnd);
            QTest::keyClick(&f.edit, Qt::Key_Backspace);
            EXPECT_EQ(f.text(), c.afterBackspace);
        }
        {
            QueryFixture f(c.target);
            // This hook replaces the fixture's one for this block; it answers protection the same
            // way as the Protected case.
            f.edit.setItemQuery([&f, &c](const RvItem &item, int query) {
                // Caret stops are left out here so that the caret can be put inside.
                if (query == rvqCaretStop)
                    return false;
                if (query == rvqProtected)
                    return c.target == QueryTarget::Protected && f.protectedIds.contains(item.id);
                return f.doc.owner(item) == &f.unitOwner;
            });
            // Between "{" and "c": "X" goes in there only when the item is not part of a unit and
            // not protected.
            f.caretAt(f.unitStart + 1);
            QTest::keyClicks(&f.edit, QStringLiteral("X"));
            EXPECT_EQ(f.text(), c.afterTyping);
        }
        {
            QueryFixture f(c.target);
            // Anchor at 2 and caret at 3 select "{"; the editor may widen this to the whole unit.
            f.caretAt(f.unitStart + 1, f.unitStart);
            EXPECT_EQ(f.edit.textCursor().selectionEnd(), c.grownSelection);
            EXPECT_EQ(f.edit.textCursor().selectionStart(), f.unitStart);
        }
        {
            QueryFixture f(c.target);
            f.caretAt(f.unitStart);
            QTest::keyClick(&f.edit, Qt::Key_Right);
            EXPECT_EQ(f.edit.textCursor().position(), c.caretAfterMove);
        }
        {
            // A text style change: refused on the protected item only.
            QueryFixture f(c.target);
            // The selection covers exactly the two middle items (positions 2 to 6).
            f.caretAt(f.unitEnd, f.unitStart);
            const bool done = f.edit.applyTextStyle(1);
            EXPECT_EQ(done, c.target != QueryTarget::Protected);
            // The item at the unit's start takes style 1 only when the change went through;
            // otherwise it stays in style 0.
            EXPECT_EQ(f.doc.styleNo(f.doc.itemAt(f.unitStart)), done ? 1 : 0);
        }
    }
}

// A unit whose items are caret stops: a key that steps into it takes the caret on to its far edge; a click
// in its text puts the caret after it (where the unit is the caret's), from whichever side the caret came.
TEST(RvEditQueries, TheCaretStepsOverAUnitAndAClickPutsItAfterTheUnit)
{
    enum class How { Right, Left, Click };
    struct Case {
        const char *name;
        How how;
        int from;     // 0 the start of the text, 1 the unit's start, 2 the unit's end, 3 the end of the text
        int expected; // 1 the unit's start, 2 its end
    };
    const QList<Case> cases = {
        {"Right from before", How::Right, 1, 2},
        {"Left from after", How::Left, 2, 1},
        {"a click from the start of the text", How::Click, 0, 2},
        {"a click from the end of the text", How::Click, 3, 2},
        {"a click from the unit's end", How::Click, 2, 2},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QueryFixture f(QueryTarget::Unit);
        // Positions 0, 2 (unit start), 6 (unit end) and the end of "ab{cd}ef" (8): characterCount
        // counts one more character than the text has, hence the minus one.
        const int places[] = {0, f.unitStart, f.unitEnd, f.doc.textDocument()->characterCount() - 1};
        f.caretAt(places[c.from]);
        // The click goes to the centre of the caret rectangle at unitStart + 1, which lies between
        // "{" and "c", inside the unit.
        if (c.how == How::Click) {
            QTextCursor inside(f.doc.textDocument());
            inside.setPosition(f.unitStart + 1);
            QTest::mouseClick(f.edit.viewport(), Qt::LeftButton, {}, f.edit.cursorRect(inside).center());
        } else {
            QTest::keyClick(&f.edit, c.how == How::Right ? Qt::Key_Right : Qt::Key_Left);
        }
        EXPECT_EQ(f.edit.textCursor().position(), places[c.expected]);
        // Neither the keys nor the click leave a selection behind.
        EXPECT_FALSE(f.edit.textCursor().hasSelection());
    }
}

TEST(RvEditQueries, RichTextUnitsKeepTheirStylesOnRestyle)
{
    EditorFixture f;
    LoggingOwner owner(QStringLiteral("rich"), &f.log, &f.doc);
    addText(f.doc, QStringLiteral("plain"));
    const RvItem rich = addItem(f.doc, QStringLiteral("rich"), &owner, 0);
    addItem(f.doc, QStringLiteral("tail"));
    // Only items of owner are reported as rich text; the query returns false for every other item
    // and query.
    f.edit.setItemStyleQuery([&](const RvItem &item, int query) {
        return query == rvsqRichText && f.doc.owner(item) == &owner;
    });
    f.open();
    // Everything is selected, so the restyle reaches the rich item as well.
    f.edit.selectAll();
    ASSERT_TRUE(f.edit.applyTextStyle(1));
    EXPECT_EQ(f.doc.styleNo(f.itemWithText(QStringLiteral("plain"))), 1);
    EXPECT_EQ(f.doc.styleNo(f.itemWithText(QStringLiteral("tail"))), 1);
    // The rich-text item keeps style 0 while the plain items on both sides take style 1.
    EXPECT_EQ(f.doc.styleNo(f.doc.findItem(rich.id)), 0);
    // No log line from the owner mentions "style": the restyle made no call into it.
    EXPECT_TRUE(f.log.filter(QStringLiteral("style")).isEmpty());
}

// ---- undo kinds ----

TEST(RvEditUndo, KindsAndNamesFollowTheOperations)
{
    EditorFixture f;
    addText(f.doc, QStringLiteral("start"));
    f.open();
    // Clearing the stacks drops the steps made while the document was built, so the list of kinds
    // starts empty.
    f.doc.textDocument()->clearUndoRedoStacks();
    EXPECT_EQ(f.edit.nextUndoKind(), RvUndoKind::None);

    f.caretAt(5);
    // Three key presses in a row make a single Typing step.
    QTest::keyClicks(&f.edit, QStringLiteral("abc")); // one typing step
    // Selects the typed "abc" (positions 5 to 8) for the style change.
    f.caretAt(8, 5);
    ASSERT_TRUE(f.edit.applyTextStyle(1));
    f.caretAt(8);
    ASSERT_TRUE(f.edit.insertItem(f.doc.newItem(RvItemKind::HorizontalLine)).isValid());
    ASSERT_TRUE(f.edit.insertPageBreak());
    ASSERT_TRUE(f.edit.removePageBreak());
    // Backspace right after removing the page break; it counts as a Delete step.
    QTest::keyClick(&f.edit, Qt::Key_Backspace);
    const RvItem start = f.itemWithText(QStringLiteral("start"));
    // Setting a checkpoint where there was none is CheckpointInsert, setting it again on the same
    // item is CheckpointChange, and removing it is CheckpointDelete.
    ASSERT_TRUE(f.edit.setCheckpoint(start.id, QStringLiteral("cp")));
    ASSERT_TRUE(f.edit.setCheckpoint(start.id, QStringLiteral("cp2")));
    ASSERT_TRUE(f.edit.removeCheckpoint(start.id));
    ASSERT_TRUE(f.edit.applyParaStyle(1));
    // Both typeText calls fall inside one group and become one Custom step under the given name.
    f.edit.beginUndoGroup(RvUndoKind::Custom, QStringLiteral("две правки"));
    f.edit.typeText(QStringLiteral("1"));
    f.edit.typeText(QStringLiteral("2"));
    f.edit.endUndoGroup();

    using K = RvUndoKind;
    // Oldest first, one kind for each step made above.
    const QList<K> expected = {K::Typing,           K::TextStyle,        K::Insert,           K::PageBreak,
                               K::PageBreakRemoval, K::Delete,           K::CheckpointInsert, K::CheckpointChange,
                               K::CheckpointDelete, K::ParaChange,       K::Custom};
    EXPECT_EQ(f.edit.undoKinds(), expected);
    EXPECT_EQ(f.edit.nextUndoKind(), K::Custom);
    EXPECT_EQ(f.edit.nextUndoName(), QStringLiteral("две правки"));
    EXPECT_EQ(f.edit.nextRedoKind(), K::None);

    // Undo moves the Custom step onto the redo side, with its name.
    f.edit.undo();
    EXPECT_EQ(f.edit.nextRedoKind(), K::Custom);
    EXPECT_EQ(f.edit.nextRedoName(), QStringLiteral("две правки"));
    EXPECT_EQ(f.edit.nextUndoKind(), K::ParaChange);
    // Ctrl+Z undoes the next step (ParaChange), and Ctrl+Y redoes it, leaving Custom as the next
    // redo again.
    QTest::keyClick(&f.edit, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(f.edit.nextUndoKind(), K::CheckpointDelete);
    QTest::keyClick(&f.edit, Qt::Key_Y, Qt::ControlModifier);
    EXPECT_EQ(f.edit.nextUndoKind(), K::ParaChange);
    EXPECT_EQ(f.edit.nextRedoKind(), K::Custom);

    // All the way back: the text as it was, and the kinds in step with the document.
    while (f.edit.nextUndoKind() != K::None)
        f.edit.undo();
    EXPECT_EQ(f.text(), QStringLiteral("start"));
    EXPECT_FALSE(f.doc.textDocument()->isUndoAvailable());
    // The first step made, Typing, is now the next redo.
    EXPECT_EQ(f.edit.nextRedoKind(), K::Typing);

    // A new edit drops the redo steps.
    f.caretAt(0);
    // A new edit after the undos drops every redo step, leaving only the new typing.
    QTest::keyClicks(&f.edit, QStringLiteral("q"));
    EXPECT_EQ(f.edit.nextRedoKind(), K::None);
    EXPECT_EQ(f.edit.undoKinds(), QList<K>{K::Typing});
}

TEST(RvEditUndo, StyleChangeAndInsertionAreUndoable)
{
    EditorFixture f;
    addText(f.doc, QStringLiteral("styled"));
    f.open();
    f.caretAt(6, 0);
    ASSERT_TRUE(f.edit.applyTextStyle(1));
    EXPECT_EQ(f.doc.styleNo(f.itemWithText(QStringLiteral("styled"))), 1);
    f.caretAt(6);
    RvNewItem line = f.doc.newItem(RvItemKind::HorizontalLine);
    const RvItem inserted = f.edit.insertItem(line);
    ASSERT_TRUE(f.doc.findItem(inserted.id).isValid());
    // Steps are undone latest first: the line insertion, then the style change; two redos restore
    // both.
    f.edit.undo();
    EXPECT_FALSE(f.doc.findItem(inserted.id).isValid());
    f.edit.undo();
    EXPECT_EQ(f.doc.styleNo(f.itemWithText(QStringLiteral("styled"))), 0);
    f.edit.redo();
    f.edit.redo();
    EXPECT_EQ(f.doc.styleNo(f.itemWithText(QStringLiteral("styled"))), 1);
    EXPECT_TRUE(f.doc.findItem(inserted.id).isValid());
}

// ---- item events ----

TEST(RvEditEvents, InsertDeleteUndoRedoAndClearing)
{
    EditorFixture f;
    addText(f.doc, QStringLiteral("text"));
    f.open();
    QStringList events;
    // The three signals are recorded as text with the item id, so a whole sequence can be compared
    // at once.
    QObject::connect(&f.edit, &RvEdit::itemInserted, [&](qint64 id) { events << QStringLiteral("in %1").arg(id); });
    QObject::connect(&f.edit, &RvEdit::itemMovedToUndo,
                     [&](qint64 id) { events << QStringLiteral("undo-list %1").arg(id); });
    QObject::connect(&f.edit, &RvEdit::itemDestroyed,
                     [&](qint64 id) { events << QStringLiteral("destroyed %1").arg(id); });

    f.caretAt(4);
    RvNewItem picture = f.doc.newItem(RvItemKind::Picture);
    picture.pictureData = discPicture(12);
    // A nonzero id shows that the picture was inserted.
    const qint64 id = f.edit.insertItem(picture).id;
    ASSERT_NE(id, 0);
    EXPECT_EQ(events, QStringList{QStringLiteral("in %1").arg(id)});

    events.clear();
    // Removing the picture moves it to the undo list instead of destroying it.
    QTest::keyClick(&f.edit, Qt::Key_Backspace);
    EXPECT_EQ(events, QStringList{QStringLiteral("undo-list %1").arg(id)});

    events.clear();
    // Undo puts the same item back and reports it as inserted again.
    f.edit.undo();
    EXPECT_EQ(events, QStringList{QStringLiteral("in %1").arg(id)});

    events.clear();
    f.edit.redo();
    EXPECT_EQ(events, QStringList{QStringLiteral("undo-list %1").arg(id)});

    events.clear();
    // Clearing the undo history destroys the item that only the history still held.
    f.edit.clearUndo();
    EXPECT_EQ(events, QStringList{QStringLiteral("destroyed %1").arg(id)});

    // An insertion undone, then dropped from the redo list by a new edit.
    events.clear();
    // Inserted, taken out by undo, then destroyed when the typed "k" drops the redo step that held
    // it.
    const qint64 line = f.edit.insertItem(f.doc.newItem(RvItemKind::HorizontalLine)).id;
    f.edit.undo();
    QTest::keyClicks(&f.edit, QStringLiteral("k"));
    EXPECT_EQ(events, (QStringList{QStringLiteral("in %1").arg(line), QStringLiteral("undo-list %1").arg(line),
                                   QStringLiteral("destroyed %1").arg(line)}));

    // Clearing the document destroys what is in it.
    events.clear();
    const qint64 textId = f.itemWithText(QStringLiteral("textk")).id;
    ASSERT_NE(textId, 0);
    // Clearing the document destroys the items in it and leaves nothing to undo.
    f.edit.clearDocument();
    EXPECT_TRUE(events.contains(QStringLiteral("destroyed %1").arg(textId)));
    EXPECT_EQ(f.edit.nextUndoKind(), RvUndoKind::None);
}

TEST(RvEditEvents, PasteReportsEachNewItemOnce)
{
    EditorFixture f;
    addText(f.doc, QStringLiteral("x"));
    f.open();
    QList<qint64> inserted;
    QObject::connect(&f.edit, &RvEdit::itemInserted, [&](qint64 id) { inserted << id; });
    QMimeData mime;
    // Three items: pieces of one style in a paragraph become one item, a link is an item of its own.
    mime.setHtml(QStringLiteral("<p>one <a href=\"http://x/\">two</a></p><p>three</p>"));
    f.caretAt(1);
    ASSERT_TRUE(f.edit.pasteMime(&mime));
    EXPECT_EQ(inserted.size(), 3);
    // Three distinct ids: no item is reported twice.
    EXPECT_EQ(QSet<qint64>(inserted.begin(), inserted.end()).size(), 3);
}

// ---- clipboard ----

TEST(RvEditClipboard, CopyGivesTextAndASinglePictureAsPng)
{
    EditorFixture f;
    addText(f.doc, QStringLiteral("Привет"));
    RvNewItem picture = f.doc.newItem(RvItemKind::Picture);
    picture.pictureData = discPicture(10);
    picture.continuesLine = true;
    const RvItem pic = f.doc.appendItem(picture);
    addText(f.doc, QStringLiteral("second"));
    bool hookCalled = false;
    // The hook adds a format of its own to whatever the editor puts on the clipboard; the range
    // arguments are not used.
    f.edit.setCopyHook([&](QMimeData *mime, int, int) {
        hookCalled = true;
        mime->setData(QStringLiteral("application/x-own"), "own");
    });
    f.open();

    // The range covers the whole document; the caller owns the returned mime data.
    std::unique_ptr<QMimeData> text(f.edit.createMimeData(0, f.doc.textDocument()->characterCount() - 1));
    // The picture adds nothing to the plain text, and a selection that also holds text gets no
    // image/png.
    EXPECT_EQ(QString::fromUtf8(text->data(QStringLiteral("text/plain"))), QStringLiteral("Привет\nsecond"));
    EXPECT_FALSE(text->hasFormat(QStringLiteral("image/png")));
    EXPECT_TRUE(text->hasFormat(QStringLiteral("application/x-own")));
    EXPECT_TRUE(hookCalled);

    // A range of exactly the picture item gives image/png, decoded here at discPicture's 10 x 10.
    std::unique_ptr<QMimeData> image(f.edit.createMimeData(pic.position, pic.position + pic.length));
    ASSERT_TRUE(image->hasFormat(QStringLiteral("image/png")));
    EXPECT_EQ(QImage::fromData(image->data(QStringLiteral("image/png"))).size(), QSize(10, 10));

    // Cut takes the text out and puts it on the clipboard.
    f.caretAt(6, 0);
    f.edit.cut();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("Привет"));
    // U+FFFC, the character that stands for the picture in the text, is dropped before comparing.
    EXPECT_EQ(f.text().remove(QChar(0xFFFC)), QStringLiteral("\nsecond"));
}

TEST(RvEditClipboard, HostPasteHookTakesOverAndPasteSpecialChoosesTheFormat)
{
    EditorFixture f;
    addText(f.doc, QStringLiteral("doc"));
    f.open();
    QStringList seen;
    // The hook records each mime data's formats and takes over only when the own format is there.
    f.edit.setPasteHook([&](const QMimeData *mime) {
        seen << mime->formats().join(QLatin1Char(','));
        return mime->hasFormat(QStringLiteral("application/x-own"));
    });
    QMimeData own;
    own.setData(QStringLiteral("application/x-own"), "data");
    own.setText(QStringLiteral("fallback"));
    f.caretAt(3);
    // The hook took the paste, so pasteMime succeeds while the document text stays as it was.
    EXPECT_TRUE(f.edit.pasteMime(&own));
    EXPECT_EQ(f.text(), QStringLiteral("doc"));
    EXPECT_EQ(seen.size(), 1);

    // Not taken over: the richest format (HTML over text).
    QMimeData both;
    both.setHtml(QStringLiteral("<b>bold</b>"));
    both.setText(QStringLiteral("plain"));
    // The formats come richest first, HTML before plain text.
    EXPECT_EQ(f.edit.pasteFormats(&both), (QStringList{QStringLiteral("text/html"), QStringLiteral("text/plain")}));
    // The hook declined this one, so the HTML is pasted at the caret after "doc".
    EXPECT_TRUE(f.edit.pasteMime(&both));
    EXPECT_EQ(f.text(), QStringLiteral("docbold"));
    // Times New Roman bold, which the sheet has not: the sheet's style that looks most alike.
    EXPECT_EQ(f.doc.styleNo(f.itemWithText(QStringLiteral("bold"))), 1);

    // Paste special: the text, as chosen.
    EXPECT_TRUE(f.edit.pasteAs(&both, QStringLiteral("text/plain")));
    EXPECT_EQ(f.text(), QStringLiteral("docboldplain"));
    // A format the mime data lacks makes pasteAs fail.
    EXPECT_FALSE(f.edit.pasteAs(&both, QStringLiteral("image/png")));
}

// ---- foreign content ----

TEST(RvEditForeign, HtmlIsMappedOntoTheSheet)
{
    RvStyleSheet sheet;
    // Style 0 uses Arial, so the Times New Roman text below maps onto the styles added after it.
    sheet.TextStyles[0].FontName = QStringLiteral("Arial");
    RvTextStyle normal;
    normal.StyleName = QStringLiteral("Body");
    normal.FontName = QStringLiteral("Times New Roman");
    normal.SpecialSize = 12;
    sheet.TextStyles.append(normal); // 1
    RvTextStyle bold = normal;
    bold.StyleName = QStringLiteral("Body bold");
    bold.Style = rvfsBold;
    sheet.TextStyles.append(bold); // 2
    RvTextStyle code = normal;
    code.StyleName = QStringLiteral("Code");
    code.FontName = QStringLiteral("Courier New");
    sheet.TextStyles.append(code); // 3
    RvTextStyle link;
    link.StyleName = QStringLiteral("Link");
    link.Jump = true;
    sheet.TextStyles.append(link); // 4
    RvTextStyle red = normal;
    red.StyleName = QStringLiteral("Red");
    red.Color = Qt::red;
    sheet.TextStyles.append(red); // 5
    RvParaStyle centred;
    centred.StyleName = QStringLiteral("Centred");
    centred.Alignment = RvAlignment::Center;
    sheet.ParaStyles.append(centred); // 1

    EditorFixture f(sheet);
    addText(f.doc, QStringLiteral("["));
    f.open();
    f.caretAt(1);
    // The caret sits after "[", so the first HTML paragraph joins the existing line.
    ASSERT_TRUE(f.edit.insertHtml(QStringLiteral(
        "<p>plain <b>bold</b> <code>code</code> <span style=\"color:#ff0000\">red</span> "
        "<span style=\"font-family:Verdana\">other</span> <a href=\"http://example.org/x\">link</a></p>"
        "<p align=\"center\">centre</p><p align=\"right\">right</p>")));
    struct Expect {
        QString text;
        int styleNo;
    };
    // Bold maps to "Body bold", code to "Code", the red span to "Red" and the link to "Link". The
    // Verdana span takes Body together with the spaces on both sides of it, as " other ".
    const QList<Expect> expected = {{QStringLiteral("plain "), 1}, {QStringLiteral("bold"), 2},
                                    {QStringLiteral("code"), 3},   {QStringLiteral("red"), 5},
                                    {QStringLiteral(" other "), 1}, {QStringLiteral("link"), 4}};
    for (const Expect &e : expected) {
        const RvItem item = f.itemWithText(e.text);
        ASSERT_TRUE(item.isValid()) << e.text.toStdString();
        EXPECT_EQ(f.doc.styleNo(item), e.styleNo) << e.text.toStdString();
    }
    EXPECT_EQ(f.doc.itemTag(f.itemWithText(QStringLiteral("link"))), QStringLiteral("http://example.org/x"));
    // A centred paragraph gets para style 1; right alignment matches nothing in the sheet and
    // falls back to 0.
    EXPECT_EQ(f.doc.paraNo(f.itemWithText(QStringLiteral("centre"))), 1);
    EXPECT_EQ(f.doc.paraNo(f.itemWithText(QStringLiteral("right"))), 0);
    // The first paragraph continues the caret's paragraph.
    EXPECT_TRUE(f.doc.continuesLine(f.itemWithText(QStringLiteral("plain "))));
    // The whole HTML insertion is one Insert step.
    EXPECT_EQ(f.edit.nextUndoKind(), RvUndoKind::Insert);
}

// Pasted text keeps no character that the stored form cannot spell (control characters, U+FFFF, lone
// surrogates), so the pasted document is stored and read back as it stands, in a table cell as well.
TEST(RvEditForeign, PastedTextKeepsOnlyStorableCharacters)
{
    EditorFixture f;
    addText(f.doc, QStringLiteral("x"));
    f.open();
    f.caretAt(1);
    // The paragraph mixes control characters, U+FFFF and noncharacter references between the
    // letters. The cell mixes bytes with a control character before a bold "h", and a lone high
    // surrogate precedes "i".
    ASSERT_TRUE(f.edit.insertHtml(QString::fromUtf8("<p>a\x1a" "b&#1;c\x7f" "d\xEF\xBF\xBF" "e&#xFFFE;f\tg</p>"
                                                    "<table><tr><td>\x89PNG\r\n\x1a\n<b>h</b></td></tr></table>") +
                                  QChar(0xD800) + QStringLiteral("i")));
    const QString dump = f.doc.dump();
    // Only these runs are checked; "abc" shows that the characters between a, b and c were
    // dropped.
    for (const char *kept : {"abc", "de", "PNG", "h", "i"})
        EXPECT_TRUE(f.text().contains(QLatin1String(kept))) << kept << " in " << f.text().toStdString();
    EXPECT_FALSE(dump.contains(QLatin1String("\\u001a"))) << dump.toStdString();
    EXPECT_FALSE(dump.contains(QLatin1String("\\u0001"))) << dump.toStdString();
    RvXmlWriteOptions write;
    write.withStyles = true;
    // The styled text is written and read into a fresh document with the same sheet; an identical
    // dump shows the round trip changed nothing.
    const QString stored = rvxmlWriteText(f.doc, write);
    RvDocument again;
    again.setStyleSheet(f.doc.styleSheet());
    rvxmlReadText(again, stored, RvXmlReadOptions());
    EXPECT_EQ(again.dump().toStdString(), dump.toStdString());
}

// The same for the target of a pasted link: what the stored form cannot spell is left out of it too.
TEST(RvEditForeign, APastedLinksTargetKeepsOnlyStorableCharacters)
{
    EditorFixture f;
    addText(f.doc, QStringLiteral("x"));
    f.open();
    f.caretAt(1);
    // The target contains two control-character references, written in decimal and in hex.
    ASSERT_TRUE(f.edit.insertHtml(QStringLiteral("<p><a href=\"http://a&#1;b&#x1a;c/\">link</a></p>")));
    const QString dump = f.doc.dump();
    EXPECT_TRUE(dump.contains(QLatin1String("http://abc/"))) << dump.toStdString();
    EXPECT_FALSE(dump.contains(QLatin1String("\\u0001"))) << dump.toStdString();
    RvXmlWriteOptions write;
    write.withStyles = true;
    RvDocument again;
    again.setStyleSheet(f.doc.styleSheet());
    rvxmlReadText(again, rvxmlWriteText(f.doc, write), RvXmlReadOptions());
    EXPECT_EQ(again.dump().toStdString(), dump.toStdString());
}

// A paste that starts with a line break, where a paragraph begins, gives that paragraph an empty first
// line: the paragraphs stay as they are, and the document reads back from its stored text as it stood.
TEST(RvEditForeign, ALineBreakPastedWhereAParagraphBeginsKeepsTheParagraphs)
{
    struct Case {
        const char *name;
        // "a" and "seed" are separate paragraphs, so position 2 is the start of "seed".
        int caret; // in "a" (0-1), "seed" (2-6)
        QString html;
        int paragraphs;
    };
    const QList<Case> cases = {
        {"start of the document", 0, QStringLiteral("<br"), 2},
        {"start of the second paragraph", 2, QStringLiteral("<br>"), 2},
        {"two breaks", 2, QStringLiteral("<br><br>x"), 2},
        {"inside a paragraph", 4, QStringLiteral("<br>"), 2},
    };
    for (const Case &c : cases) {
        EditorFixture f;
        addText(f.doc, QStringLiteral("a"));
        addText(f.doc, QStringLiteral("seed"));
        f.open();
        f.caretAt(c.caret);
        ASSERT_TRUE(f.edit.insertHtml(c.html)) << c.name;
        const QString dump = f.doc.dump();
        // The pasted break must not add a paragraph: two blocks remain in every case.
        EXPECT_EQ(f.doc.textDocument()->blockCount(), c.paragraphs) << c.name << "\n" << dump.toStdString();
        RvXmlWriteOptions write;
        write.withStyles = true;
        RvDocument again;
        again.setStyleSheet(f.doc.styleSheet());
        // The stored text read back must give the same dump, block count and plain text.
        rvxmlReadText(again, rvxmlWriteText(f.doc, write), RvXmlReadOptions());
        EXPECT_EQ(again.dump().toStdString(), dump.toStdString()) << c.name;
        EXPECT_EQ(again.textDocument()->blockCount(), c.paragraphs) << c.name;
        EXPECT_EQ(again.textDocument()->toPlainText().toStdString(),
                  f.doc.textDocument()->toPlainText().toStdString())
            << c.name;
    }
}

// HTML past the depth limit is pasted as its text in time that grows with its length only: an entity's
// ';' is looked for at most ten characters on, so that a long run of '&' without one goes in at once
// (a million of them took 25 s); the entities that are there are still decoded.
TEST(RvEditForeign, HtmlPastTheLimitsFullOfAmpersandsIsPastedAsItsTextAtOnce)
{
    RvDocument doc;
    doc.setStyleSheet(sampleSheet());
    addText(doc, QStringLiteral("x"));
    const int ampersands = 1000000;
    // One level of div nesting more than the limit, around a million ampersands and three
    // entities.
    const QString html = QStringLiteral("<div>").repeated(RV_HTML_MAX_DEPTH + 1) + QString(ampersands, u'&') +
                         QStringLiteral("&lt;b&amp;&gt;") + QStringLiteral("</div>").repeated(RV_HTML_MAX_DEPTH + 1);
    // Confirms that the HTML really is past the limits, so the text-only path is the one measured.
    ASSERT_FALSE(rvHtmlWithinLimits(html));
    QElapsedTimer timer;
    timer.start();
    rvInsertHtml(doc, 1, html, QString());
    // Under two seconds for the million ampersands.
    EXPECT_LT(timer.elapsed(), 2000);
    const QString text = doc.textDocument()->toPlainText();
    // The million ampersands plus one from &amp;.
    EXPECT_EQ(text.count(u'&'), ampersands + 1);
    // The last raw ampersand, then &lt; decoded to "<", "b", &amp; to "&" and &gt; to ">".
    EXPECT_TRUE(text.endsWith(QStringLiteral("&<b&>"))) << text.right(40).toStdString();
}

// HTML may give a picture any size and a paragraph any margin: a size past what a screen shows leaves
// the pasted picture at its own size, the other side as given.
TEST(RvEditForeign, APastedPictureSizePastAnyScreenIsLeftOut)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QFile png(dir.filePath(QStringLiteral("pic.png")));
    ASSERT_TRUE(png.open(QIODevice::WriteOnly));
    png.write(discPicture(8));
    png.close();
    RvDocument doc;
    doc.setStyleSheet(sampleSheet());
    addText(doc, QStringLiteral("x"));
    // The width is "1" followed by seventy more ones; the height of 3 is ordinary. The margin is
    // also far past any screen.
    rvInsertHtml(doc, 1,
                 QStringLiteral("<p style=\"margin-left:1e40px\"><img src=\"pic.png\" width=\"1%1\" height=\"3\"></p>")
                     .arg(QString(70, u'1')),
                 dir.path());
    RvItem picture;
    rvWalkItems(doc.root(), RvWalk::Forwards, [&](const RvData &, const RvItem &item) {
        if (item.kind == RvItemKind::Picture)
            picture = item;
        return !picture.isValid();
    });
    ASSERT_TRUE(picture.isValid()) << doc.dump().toStdString();
    // A display width of 0 leaves the picture at its own width; the given height of 3 is kept.
    EXPECT_EQ(doc.pictureProps(picture).displayWidth, 0);
    EXPECT_EQ(doc.pictureProps(picture).displayHeight, 3);
}

TEST(RvEditForeign, PicturesComeOnlyFromLocalPictureFiles)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QFile png(dir.filePath(QStringLiteral("pic.png")));
    ASSERT_TRUE(png.open(QIODevice::WriteOnly));
    png.write(discPicture(8));
    png.close();
    QFile text(dir.filePath(QStringLiteral("notes.png")));
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    text.write("just some text, no picture");
    text.close();
    const QString fileUrl = QUrl::fromLocalFile(dir.filePath(QStringLiteral("pic.png"))).toString();

    struct Case {
        QString source;
        QString base;
        bool taken;
    };
    // Taken: a relative name resolved against a base directory, and a file URL with no base. Not
    // taken: a file that is not a picture, a network or data source, a missing file, a relative
    // name with no base, and an absolute path given with a base.
    const QList<Case> cases = {
        {QStringLiteral("pic.png"), dir.path(), true},
        {fileUrl, QString(), true},
        {QStringLiteral("notes.png"), dir.path(), false},
        {QStringLiteral("http://127.0.0.1/pic.png"), dir.path(), false},
        {QStringLiteral("missing.png"), dir.path(), false},
        {QStringLiteral("pic.png"), QString(), false},
        {dir.filePath(QStringLiteral("pic.png")), dir.path(), false},
        {QStringLiteral("data:image/png;base64,AAAA"), dir.path(), false},
        {QStringLiteral("ftp://host/pic.png"), dir.path(), false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(!rvReadForeignPicture(c.source, c.base).isEmpty(), c.taken) << c.source.toStdString();

    EditorFixture f;
    addText(f.doc, QStringLiteral("x"));
    f.open();
    f.caretAt(1);
    // Of the four images only pic.png qualifies, so exactly one picture item should appear.
    ASSERT_TRUE(f.edit.insertHtml(QStringLiteral("<p><img src=\"pic.png\"><img src=\"notes.png\">"
                                                 "<img src=\"http://127.0.0.1/pic.png\"><img src=\"missing.png\"></p>"),
                                  dir.path()));
    int pictures = 0;
    rvWalkItems(f.doc.root(), RvWalk::Forwards, [&](const RvData &, const RvItem &item) {
        if (item.kind == RvItemKind::Picture) {
            ++pictures;
            // The picture's data is the file's bytes.
            EXPECT_EQ(f.doc.pictureData(item.id), discPicture(8));
        }
        return true;
    });
    EXPECT_EQ(pictures, 1);
}

// ---- operations ----

TEST(RvEditOperations, CaretSelectionAndFragments)
{
    EditorFixture f;
    const RvItem one = addText(f.doc, QStringLiteral("one"));
    addItem(f.doc, QStringLiteral("two"), nullptr, 1);
    f.open();
    // Position 2 is inside "one": the caret item is that item and the offset within it is 2.
    f.caretAt(2);
    EXPECT_EQ(f.edit.caretItem().id, one.id);
    EXPECT_EQ(f.edit.caretOffset(), 2);
    EXPECT_TRUE(f.edit.caretData().isDocument());
    // Position 5 is inside "two", which has text style 1, in paragraph style 0.
    f.caretAt(5);
    EXPECT_EQ(f.edit.currentTextStyle(), 1);
    EXPECT_EQ(f.edit.currentParaStyle(), 0);

    // A saved selection survives an insertion before it.
    f.caretAt(5, 4);
    const RvSavedSelection saved = f.edit.saveSelection();
    f.caretAt(0);
    // Two characters typed at 0 move the saved text on by two; restoring still selects "w".
    f.edit.typeText(QStringLiteral(">>"));
    f.edit.restoreSelection(saved);
    EXPECT_EQ(f.edit.textCursor().selectedText(), QStringLiteral("w"));

    // A stored fragment at the caret, as one insert step.
    RvDocument source;
    source.setStyleSheet(sampleSheet());
    addText(source, QStringLiteral("frag"));
    f.caretAt(2);
    // Position 2 is after ">>", so the fragment's "frag" lands before "one".
    ASSERT_TRUE(f.edit.insertRvXml(rvxmlWriteText(source)));
    EXPECT_EQ(f.text(), QStringLiteral(">>fragonetwo"));
    EXPECT_EQ(f.edit.nextUndoKind(), RvUndoKind::Insert);
    f.edit.undo();
    EXPECT_EQ(f.text(), QStringLiteral(">>onetwo"));

    // Page breaks at the caret.
    f.caretAt(5);
    ASSERT_TRUE(f.edit.insertPageBreak());
    // The page break splits the paragraph in two, and the caret's block carries the page-break
    // property.
    EXPECT_EQ(f.doc.textDocument()->blockCount(), 2);
    EXPECT_TRUE(f.edit.textCursor().block().blockFormat().boolProperty(rvprop::PageBreak));
    ASSERT_TRUE(f.edit.removePageBreak());
    EXPECT_FALSE(f.edit.textCursor().block().blockFormat().boolProperty(rvprop::PageBreak));
    // Once the break is gone there is none at the caret to remove, so the call fails.
    EXPECT_FALSE(f.edit.removePageBreak());
}

// ---- screenshot ----

TEST(RvEditScreenshot, SelectionAcrossATableWithMarksShown)
{
    SampleDocument sample;
    RvEdit edit;
    edit.setRvDocument(&sample.doc);
    edit.resize(900, 700);
    edit.setShowMarks(true);
    edit.show();
    edit.setFocus();
    // Lets the editor lay out and paint before the caret is placed.
    QCoreApplication::processEvents();
    // Typed special characters beside the sample's own: a tab, a non-breaking space, a soft hyphen.
    QTextCursor cursor(sample.doc.textDocument());
    // Moves to the end of the block before the one at the table's first position less one; the
    // characters are typed there.
    cursor.setPosition(sample.table->firstPosition() - 1);
    cursor.movePosition(QTextCursor::PreviousBlock);
    cursor.movePosition(QTextCursor::EndOfBlock);
    edit.setTextCursor(cursor);
    QTest::keyClick(&edit, Qt::Key_Tab);
    ASSERT_TRUE(edit.insertChar1251(160));
    ASSERT_TRUE(edit.insertChar1251(173));
    QTest::keyClicks(&edit, QStringLiteral("end"));

    QTextTable *table = sample.table;
    cursor.setPosition(table->cellAt(0, 0).firstPosition());
    cursor.setPosition(table->cellAt(1, 1).lastPosition(), QTextCursor::KeepAnchor);
    edit.setTextCursor(cursor);
    // The selection from cell 0,0 to cell 1,1 covers at least three cells.
    ASSERT_GE(edit.selectedCells().size(), 3);
    const QRect tableRect = edit.itemRect(sample.doc.findItem(RvDocument::tableId(table)));
    // Scrolls so that the table's top sits 120 pixels below the top of the viewport.
    edit.verticalScrollBar()->setValue(edit.verticalScrollBar()->value() + tableRect.top() - 120);
    QCoreApplication::processEvents();
    const QImage shot = edit.viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
    // The image is saved only when QV_SCREENSHOTS names a directory that can be created; the pixel
    // check runs either way.
    const QString dir = qEnvironmentVariable("QV_SCREENSHOTS");
    if (!dir.isEmpty() && QDir().mkpath(dir))
        shot.save(dir + QStringLiteral("/richview-edit-table-selection.png"));

    // The selection colour fills part of the table's first row.
    const QRect rect = edit.itemRect(sample.doc.findItem(RvDocument::tableId(table))).intersected(shot.rect());
    ASSERT_FALSE(rect.isEmpty());
    const QRgb highlight = edit.palette().color(QPalette::Highlight).rgb();
    int selected = 0;
    // Every second pixel in both directions is sampled inside the table's rectangle, counting
    // exact matches of the highlight colour.
    for (int y = rect.top(); y <= rect.bottom(); y += 2)
        for (int x = rect.left(); x <= rect.right(); x += 2)
            if (shot.pixel(x, y) == highlight)
                ++selected;
    EXPECT_GT(selected, 50);
}

// ---- options ----

TEST(RvEditOptions, SwitchesChangeTheEditorsBehaviour)
{
    EditorFixture f;
    addText(f.doc, QStringLiteral("word other"));
    f.open();
    EXPECT_TRUE(f.edit.ctrlJump());
    f.caretAt(0);
    // Tabs are wanted by default, so Tab inserts a tab at the caret.
    QTest::keyClick(&f.edit, Qt::Key_Tab);
    EXPECT_EQ(f.text(), QStringLiteral("\tword other"));

    RvEditOptions options;
    options.wantTabs = false;
    options.allowSelection = false;
    options.ctrlJumps = false;
    f.edit.setOptions(options);
    EXPECT_FALSE(f.edit.ctrlJump());
    f.caretAt(1);
    QTest::keyClick(&f.edit, Qt::Key_Tab);
    // With wantTabs off, Tab changes no text.
    EXPECT_EQ(f.text(), QStringLiteral("\tword other"));
    // With selection turned off, asking for 1 to 5 leaves a bare caret at 5.
    f.caretAt(5, 1);
    EXPECT_FALSE(f.edit.textCursor().hasSelection());
    EXPECT_EQ(f.edit.textCursor().position(), 5);
}

TEST(RvEditOptions, CheckpointsShowWithoutTheOtherMarks)
{
    // Builds a fresh fixture for each call and counts the viewport pixels of the colour checked
    // for checkpoint marks; the options are set before the editor is shown.
    auto checkpointPixels = [](bool show) {
        EditorFixture f;
        RvNewItem item = f.doc.newItem(RvItemKind::Text);
        item.text = QStringLiteral("marked text");
        item.checkpoint = RvCheckpoint{QStringLiteral("cp"), 0};
        f.doc.appendItem(item);
        RvEditOptions options;
        options.showCheckpoints = show;
        f.edit.setOptions(options);
        f.open();
        QCoreApplication::processEvents();
        const QImage shot = f.edit.viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
        int n = 0;
        for (int y = 0; y < shot.height(); ++y)
            for (int x = 0; x < shot.width(); ++x)
                if (shot.pixel(x, y) == qRgb(0, 150, 0))
                    ++n;
        return n;
    };
    EXPECT_GT(checkpointPixels(true), 0);
    EXPECT_EQ(checkpointPixels(false), 0);
}

// ---- stored fragments with placeholders ----

namespace {

// An item owner that is also stored as custom XML data. It is written under its class name with a
// Caption attribute and counts as empty when the caption is empty; reading restores the caption
// from that attribute.
class EditFragmentPlaceholder : public QObject, public IQELRVItemOwner, public IRvXmlCustomData {
public:
    explicit EditFragmentPlaceholder(QObject *parent = nullptr) : QObject(parent) {}
    void AttachItem(const RvItem &, const RvData &) override {}
    void SetItemsStyle(const RvData &, int) override {}
    // Keeps the index it is given unchanged.
    int GetStoredIndex(const QList<QObject *> &, int index) override { return index; }
    bool HasValue() const override { return true; }
    QString xmlClassName() const override { return QStringLiteral("TQELEditPlaceholder"); }
    bool xmlIsEmpty() const override { return caption.isEmpty(); }
    QList<QPair<QString, QString>> xmlAttributes() const override { return {{QStringLiteral("Caption"), caption}}; }
    void readXmlAttributes(const QList<QPair<QString, QString>> &attributes) override
    {
        for (const auto &a : attributes)
            if (a.first == QLatin1String("Caption"))
                caption = a.second;
    }
    QString caption;
};

} // namespace

TEST(RvEditOperations, FragmentPlaceholdersWithItemsJoinTheListOthersGo)
{
    RvDocument source;
    source.setStyleSheet(sampleSheet());
    // Both placeholders go into the fragment's list, but only "used" owns an item.
    EditFragmentPlaceholder used, unused;
    used.caption = QStringLiteral("used");
    unused.caption = QStringLiteral("unused");
    source.placeholders() = {&used, &unused};
    addText(source, QStringLiteral("see "));
    addItem(source, QStringLiteral("value"), &used);
    const QString fragment = rvxmlWriteText(source);

    EditorFixture f;
    EditFragmentPlaceholder existing;
    existing.caption = QStringLiteral("existing");
    f.doc.placeholders() = {&existing};
    addText(f.doc, QStringLiteral("[]"));
    RvXmlReadOptions options;
    // Only the placeholder class name creates an object, parented to the given owner; any other
    // name gives null.
    options.createCustomData = [](const QString &name, QObject *owner) -> QObject * {
        return name == QLatin1String("TQELEditPlaceholder") ? new EditFragmentPlaceholder(owner) : nullptr;
    };
    // The editor becomes the parent of every placeholder created while the fragment is read.
    options.customDataOwner = &f.edit;
    f.edit.setXmlReadOptions(options);
    f.open();
    f.caretAt(1);
    QList<QObject *> added;
    // added receives the placeholders that joined the document's list.
    ASSERT_TRUE(f.edit.insertRvXml(fragment, &added));
    EXPECT_EQ(f.text(), QStringLiteral("[see value]"));
    ASSERT_EQ(added.size(), 1);
    auto *adopted = dynamic_cast<EditFragmentPlaceholder *>(added.first());
    ASSERT_NE(adopted, nullptr);
    EXPECT_EQ(adopted->caption, QStringLiteral("used"));
    // The adopted placeholder is appended after the existing one and owns the pasted "value".
    EXPECT_EQ(f.doc.placeholders(), (QList<QObject *>{&existing, adopted}));
    EXPECT_EQ(f.doc.owner(f.itemWithText(QStringLiteral("value"))), adopted);
    // The placeholder without items is gone.
    int left = 0;
    // Counts the editor's children that are placeholders: only the adopted one is left.
    for (QObject *child : f.edit.children())
        left += dynamic_cast<EditFragmentPlaceholder *>(child) ? 1 : 0;
    EXPECT_EQ(left, 1);
}

TEST(RvEditUndo, ListsAndCellColoursAreStepsOfTheirOwn)
{
    EditorFixture f;
    addText(f.doc, QStringLiteral("item"));
    RvNewItem tableItem = f.doc.newItem(RvItemKind::Table);
    tableItem.rows = 1;
    tableItem.columns = 2;
    const qint64 tableId = f.doc.appendItem(tableItem).id;
    f.open();
    f.caretAt(4);
    // Typing "s" makes "items" and a Typing step.
    QTest::keyClicks(&f.edit, QStringLiteral("s"));
    // A list on a paragraph without marker: its own step, not joined to the typing before it.
    ASSERT_TRUE(f.edit.applyListStyle(0, 0));
    EXPECT_EQ(f.edit.undoKinds(), (QList<RvUndoKind>{RvUndoKind::Typing, RvUndoKind::ParaChange}));
    f.edit.undo();
    // Undoing the list leaves the typed "s" and puts no marker item before the text.
    EXPECT_TRUE(f.text().startsWith(QStringLiteral("items\n")));
    EXPECT_NE(f.doc.root().firstItem().kind, RvItemKind::ListMarker);

    QTextTable *table = f.doc.findTable(tableId);
    f.caretAt(table->cellAt(0, 1).firstPosition());
    // The colour goes to the caret's cell, 0,1, and is recorded as an Edit step; cell 0,0 stays
    // uncoloured.
    ASSERT_TRUE(f.edit.setCellColor(Qt::yellow));
    EXPECT_EQ(f.edit.nextUndoKind(), RvUndoKind::Edit);
    EXPECT_EQ(rvtable::cellProps(f.doc.findTable(tableId)->cellAt(0, 1)).Color, QColor(Qt::yellow));
    EXPECT_FALSE(rvtable::cellProps(f.doc.findTable(tableId)->cellAt(0, 0)).Color.isValid());
}

// Return in a list item after its marker continues the list (a marker of the same list and level, the
// number after the item's), also in the middle of the item's text; one undo takes the break and the
// marker back. Return before a paragraph's marker adds no marker.
TEST(RvEditTyping, ReturnInAListItemContinuesTheList)
{
    RvStyleSheet sheet = sampleSheet();
    sheet.ListStyles.append(decimalList(QStringLiteral("Numbers")));
    EditorFixture f(sheet);
    addText(f.doc, QStringLiteral("first"));
    addText(f.doc, QStringLiteral("secondthird"));
    const int listNo = int(f.doc.styleSheet().ListStyles.size()) - 1;
    // The list goes on both paragraphs, so "first" and "secondthird" are numbered 1 and 2.
    f.doc.applyListStyle(0, f.doc.textDocument()->characterCount() - 1, listNo, 0);
    f.open();
    const QString before = f.doc.dump();
    const QTextBlock second = f.doc.textDocument()->findBlockByNumber(1);
    // The end of the second paragraph's text less five characters falls before "third".
    f.caretAt(second.position() + second.length() - 1 - 5); // "second|third"
    QTest::keyClick(&f.edit, Qt::Key_Return);
    ASSERT_EQ(f.doc.textDocument()->blockCount(), 3);
    const QTextBlock added = f.doc.textDocument()->findBlockByNumber(2);
    const RvItem marker = f.doc.itemAt(added.position());
    ASSERT_EQ(marker.kind, RvItemKind::ListMarker);
    EXPECT_EQ(f.doc.listNo(marker), listNo);
    EXPECT_EQ(f.doc.listLevel(marker), 0);
    // The new marker is in the same list and level and numbered 3, after the item's 2.
    EXPECT_EQ(f.doc.markerText(marker), QStringLiteral("3."));
    // The caret stands right after the new marker.
    EXPECT_EQ(f.edit.textCursor().position(), marker.position + marker.length);
    QTest::keyClicks(&f.edit, QStringLiteral("!"));
    EXPECT_TRUE(added.text().endsWith(QStringLiteral("!third")));
    // Two undos: one for the typed "!" and one for the break together with its marker.
    f.edit.undo();
    f.edit.undo();
    EXPECT_EQ(f.doc.dump().toStdString(), before.toStdString());

    // Position 0 is before the first paragraph's marker; Return there adds no marker at the start.
    f.caretAt(0);
    QTest::keyClick(&f.edit, Qt::Key_Return);
    EXPECT_NE(f.doc.itemAt(0).kind, RvItemKind::ListMarker);
}
