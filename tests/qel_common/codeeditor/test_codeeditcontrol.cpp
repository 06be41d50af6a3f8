/*
 * Tests TCodeEditControl on its own, without a language wrapper. The first test builds a fresh
 * editor twice for each user option, once with the option off and once with it on. It runs the
 * same probe both times and expects two different result strings, then checks that the probed
 * options are exactly the class's user option ordinals. The second test drives SearchReplace
 * through its flags and checks the caret, the selection and a single-step undo. The third checks
 * that hasSelectedText, copyAvailable and selectedText agree after each edit that removes or
 * replaces a selection.
 */
#include "codeeditortest.h"

#include "qel_common/codeeditor/tcodeeditcontrol.h"

#include <QScrollBar>
#include <QToolTip>

#include <functional>

using namespace codeeditortest;
using Opt = TCodeEditControl;

namespace {

// Turns a zero-based line and index into a viewport pixel using Scintilla's x and y for that
// position; the +1 and +2 move the point off the cell's top-left edge into the character, so a
// mouse event there lands on it.
QPoint pointOf(TCodeEditControl &ed, int line, int index)
{
    const long pos = ed.positionFromLineIndex(line, index);
    return QPoint(int(ed.SendScintilla(QsciScintillaBase::SCI_POINTXFROMPOSITION, 0UL, pos)) + 1,
                  int(ed.SendScintilla(QsciScintillaBase::SCI_POINTYFROMPOSITION, 0UL, pos)) + 2);
}

QString numberedLines(int count)
{
    QStringList lines;
    for (int i = 1; i <= count; ++i)
        lines.append(QStringLiteral("line %1").arg(i));
    return lines.join(QLatin1Char('\n'));
}

// Renders CaretXY as "y:x" text so probes can return it for comparison; CaretXY holds the column
// in x and the line in y, both counted from 1 (the SearchReplace test expects QPoint(12, 1) on the
// first line).
QString caret(TCodeEditControl &ed)
{
    const QPoint p = ed.CaretXY();
    return QStringLiteral("%1:%2").arg(p.y()).arg(p.x());
}

// One user option and a probe whose outcome differs with the option on and off.
struct OptionProbe {
    // option is the flag toggled between the two runs; others is set in both runs, for options
    // whose effect needs another one (eoSmartTabs is probed with eoTabsToSpaces on); probe runs on
    // a fresh editor and returns the string that must differ.
    Opt::TSynEditorOption option;
    Opt::TSynEditorOptions others;
    std::function<QString(TCodeEditControl &)> probe;
};

} // namespace

class CodeEditControl : public ::testing::Test {};

TEST_F(CodeEditControl, EveryUserOptionChangesTheBehaviour)
{
    // Every run gets a new editor, so each probe sets its own text and caret, and the returned
    // string is all that is compared.
    const QList<OptionProbe> probes = {
        {Opt::eoAltSetsColumnMode, {}, [](TCodeEditControl &ed) {
             ed.setText(QStringLiteral("abcdef\nabcdef\nabcdef"));
             const QPoint from = pointOf(ed, 0, 1), to = pointOf(ed, 2, 3);
             const QPointF gFrom(ed.viewport()->mapToGlobal(from)), gTo(ed.viewport()->mapToGlobal(to));
             QMouseEvent press(QEvent::MouseButtonPress, QPointF(from), QPointF(from), gFrom, Qt::LeftButton,
                               Qt::LeftButton, Qt::AltModifier, QPointingDevice::primaryPointingDevice());
             QApplication::sendEvent(ed.viewport(), &press);
             // The move event carries no changed button but lists LeftButton as held, which is how
             // a drag move is reported.
             QMouseEvent move(QEvent::MouseMove, QPointF(to), QPointF(to), gTo, Qt::NoButton, Qt::LeftButton,
                              Qt::AltModifier, QPointingDevice::primaryPointingDevice());
             QApplication::sendEvent(ed.viewport(), &move);
             QMouseEvent release(QEvent::MouseButtonRelease, QPointF(to), QPointF(to), gTo, Qt::LeftButton,
                                 Qt::NoButton, Qt::AltModifier, QPointingDevice::primaryPointingDevice());
             QApplication::sendEvent(ed.viewport(), &release);
             return QString::number(ed.SendScintilla(QsciScintillaBase::SCI_SELECTIONISRECTANGLE));
         }},
        {Opt::eoAutoIndent, {}, [](TCodeEditControl &ed) {
             ed.setText(QStringLiteral("    x"));
             // Caret at the end of "    x", so Return either carries the four-space indent onto
             // the new line or does not, and the text differs.
             ed.setCursorPosition(0, 5);
             keyClick(&ed, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
             return ed.text();
         }},
        {Opt::eoDragDropEditing, {}, [](TCodeEditControl &ed) {
             // A press inside the selection keeps it (a drag may start) or starts a new selection.
             ed.setText(QStringLiteral("abcdef ghi"));
             // Selects "abcdef" and presses at column 3 inside it; the selection is read before
             // the release so the press alone decides the outcome.
             ed.setSelection(0, 0, 0, 6);
             const QPoint at = pointOf(ed, 0, 3);
             const QPointF global(ed.viewport()->mapToGlobal(at));
             QMouseEvent press(QEvent::MouseButtonPress, QPointF(at), QPointF(at), global, Qt::LeftButton,
                               Qt::LeftButton, Qt::NoModifier, QPointingDevice::primaryPointingDevice());
             QApplication::sendEvent(ed.viewport(), &press);
             const QString selected = ed.selectedText();
             QMouseEvent release(QEvent::MouseButtonRelease, QPointF(at), QPointF(at), global, Qt::LeftButton,
                                 Qt::NoButton, Qt::NoModifier, QPointingDevice::primaryPointingDevice());
             QApplication::sendEvent(ed.viewport(), &release);
             return selected;
         }},
        {Opt::eoEnhanceHomeKey, {}, [](TCodeEditControl &ed) {
             ed.setText(QStringLiteral("    abc"));
             // Home from column 7, past a four-space indent, so the leading blanks give the option
             // another column to choose than the plain Home.
             ed.setCursorPosition(0, 7);
             keyClick(&ed, Qt::Key_Home);
             return caret(ed);
         }},
        {Opt::eoHalfPageScroll, {}, [](TCodeEditControl &ed) {
             // The caret after PageDown from the top of 200 lines depends on how far a page moves.
             ed.setText(numberedLines(200));
             ed.setCursorPosition(0, 0);
             keyClick(&ed, Qt::Key_PageDown);
             return caret(ed);
         }},
        {Opt::eoKeepCaretX, {}, [](TCodeEditControl &ed) {
             ed.setText(QStringLiteral("abcdefgh\nab\nabcdefgh"));
             ed.setCursorPosition(0, 8);
             keyClick(&ed, Qt::Key_Right);
             keyClick(&ed, Qt::Key_Left);
             keyClick(&ed, Qt::Key_Down);
             keyClick(&ed, Qt::Key_Down);
             return caret(ed);
         }},
        {Opt::eoNoCaret, {}, [](TCodeEditControl &ed) {
             // No text is needed: only the caret style Scintilla reports is compared.
             return QString::number(ed.SendScintilla(QsciScintillaBase::SCI_GETCARETSTYLE));
         }},
        {Opt::eoRightMouseMovesCursor, {}, [](TCodeEditControl &ed) {
             ed.setText(QStringLiteral("abcdef\nabcdef"));
             ed.setCursorPosition(0, 0);
             mousePress(ed.viewport(), Qt::RightButton, pointOf(ed, 1, 3));
             return caret(ed);
         }},
        {Opt::eoScrollByOneLess, {}, [](TCodeEditControl &ed) {
             // Same setup as the half-page probe: only the PageDown distance separates the two
             // runs.
             ed.setText(numberedLines(200));
             ed.setCursorPosition(0, 0);
             keyClick(&ed, Qt::Key_PageDown);
             return caret(ed);
         }},
        {Opt::eoScrollPastEof, {}, [](TCodeEditControl &ed) {
             ed.setText(numberedLines(100));
             ed.SendScintilla(QsciScintillaBase::SCI_SETFIRSTVISIBLELINE, 99L);
             return QString::number(ed.SendScintilla(QsciScintillaBase::SCI_GETFIRSTVISIBLELINE));
         }},
        {Opt::eoScrollPastEol, {}, [](TCodeEditControl &ed) {
             ed.setText(QStringLiteral("ab"));
             ed.setCursorPosition(0, 2);
             // Two Rights from the end of "ab"; whether the caret may go beyond column 2 decides
             // the result.
             keyClick(&ed, Qt::Key_Right);
             keyClick(&ed, Qt::Key_Right);
             return caret(ed);
         }},
        {Opt::eoShowScrollHint, {}, [](TCodeEditControl &ed) {
             // Hides any tooltip left by an earlier run and flushes events, so a stale tooltip
             // cannot make the off run look like the on run.
             QToolTip::hideText();
             QApplication::processEvents();
             ed.setText(numberedLines(200));
             // Emits sliderMoved directly instead of dragging the bar; the probe returns the
             // tooltip text, or an empty string when none is visible.
             emit ed.verticalScrollBar()->sliderMoved(41);
             return QToolTip::isVisible() ? QToolTip::text() : QString();
         }},
        {Opt::eoShowSpecialChars, {}, [](TCodeEditControl &ed) {
             // Two digits: the whitespace visibility enum followed by the end-of-line visibility
             // flag.
             return QString::number(int(ed.whitespaceVisibility())) + QString::number(ed.eolVisibility());
         }},
        {Opt::eoSmartTabDelete, {}, [](TCodeEditControl &ed) {
             // Indentation width 4 and the caret after eight spaces, so Backspace removes either
             // one indentation step or a single space.
             ed.setIndentationWidth(4);
             ed.setText(QStringLiteral("        x"));
             ed.setCursorPosition(0, 8);
             keyClick(&ed, Qt::Key_Backspace);
             return ed.text();
         }},
        {Opt::eoSmartTabs, Opt::eoTabsToSpaces, [](TCodeEditControl &ed) {
             // Tab on the empty second line under "ab  cd"; with eoTabsToSpaces on in both runs,
             // the caret column shows whether the tab follows the line above or the plain tab
             // stops.
             ed.setText(QStringLiteral("ab  cd\n"));
             ed.setCursorPosition(1, 0);
             keyClick(&ed, Qt::Key_Tab, Qt::NoModifier, QStringLiteral("\t"));
             return caret(ed);
         }},
        {Opt::eoTabIndent, {}, [](TCodeEditControl &ed) {
             ed.setText(QStringLiteral("abc\ndef"));
             // With both lines selected, Tab either indents each line or replaces the selection.
             ed.selectAll();
             keyClick(&ed, Qt::Key_Tab, Qt::NoModifier, QStringLiteral("\t"));
             return ed.text();
         }},
        {Opt::eoTabsToSpaces, {}, [](TCodeEditControl &ed) {
             // On an empty text a single Tab leaves a tab character or spaces.
             ed.setText(QString());
             keyClick(&ed, Qt::Key_Tab, Qt::NoModifier, QStringLiteral("\t"));
             return ed.text();
         }},
        {Opt::eoTrimTrailingSpaces, {}, [](TCodeEditControl &ed) {
             ed.setText(QString());
             // Types a line with three trailing spaces, then a line break and another character;
             // the first line keeps or loses the spaces.
             typeText(&ed, QStringLiteral("abc   \nd"));
             return ed.text();
         }},
    };

    // Collects each probe's ordinal to compare with the class's list of user options at the end.
    QList<int> probed;
    for (const OptionProbe &p : probes) {
        int ordinal = 0;
        // The loop stops only on a match, so every probed option must be some ordinal's option.
        while (Opt::OptionOfOrdinal(ordinal) != p.option)
            ++ordinal;
        probed.append(ordinal);
        QString outcome[2];
        for (int on = 0; on < 2; ++on) {
            // A new control for each run, so no text, undo history, scroll position or option
            // carries over from the off run to the on run.
            TCodeEditControl ed;
            ed.resize(500, 300);
            // Shown and focused before the options are set, so key and mouse events reach the
            // editor.
            showFocused(&ed, &ed);
            // The off run sets only the others; the on run adds the probed option to them.
            ed.SetOptions(on ? (p.others | p.option) : p.others);
            outcome[on] = p.probe(ed);
        }
        EXPECT_NE(outcome[0], outcome[1]) << qPrintable(Opt::OptionName(ordinal)) << ": " << qPrintable(outcome[0]);
    }
    // The list equality needs the same order, so probed is sorted first; a user option without a
    // probe, or a probe of a non-user option, fails here.
    std::sort(probed.begin(), probed.end());
    EXPECT_EQ(probed, Opt::UserOptionOrdinals());
}

TEST_F(CodeEditControl, SearchAndReplaceFollowTheOptions)
{
    TCodeEditControl ed;
    ed.setText(QStringLiteral("Alpha alpha alphabet\nalpha"));
    ed.setCursorPosition(0, 0);
    // From 0,0 a case-sensitive search skips "Alpha" and matches index 6 to 10; the caret goes to
    // the match end, index 11, which is column 12.
    EXPECT_EQ(ed.SearchReplace(QStringLiteral("alpha"), QString(), Opt::ssoMatchCase), 1);
    EXPECT_EQ(ed.CaretXY(), QPoint(12, 1));
    EXPECT_EQ(ed.SearchReplace(QStringLiteral("alpha"), QString(), Opt::ssoWholeWord), 1);
    EXPECT_EQ(ed.CaretXY(), QPoint(6, 2)) << "alphabet is no whole word";
    EXPECT_EQ(ed.SearchReplace(QStringLiteral("alpha"), QString(), Opt::ssoBackwards | Opt::ssoMatchCase), 1);
    EXPECT_EQ(ed.selectedText(), QStringLiteral("alpha"));
    EXPECT_EQ(ed.CaretXY(), QPoint(13, 1)) << "backwards the caret stays at the match's start";
    // With no match SearchReplace returns 0.
    EXPECT_EQ(ed.SearchReplace(QStringLiteral("gamma"), QString(), {}), 0);

    ed.setCursorPosition(0, 0);
    // Without match case, whole word from the start matches "Alpha" at index 0; it becomes "beta"
    // and the next whole-word match is left selected.
    EXPECT_EQ(ed.SearchReplace(QStringLiteral("alpha"), QStringLiteral("beta"), Opt::ssoReplace | Opt::ssoWholeWord), 1);
    EXPECT_EQ(ed.text(), QStringLiteral("beta alpha alphabet\nalpha"));
    EXPECT_EQ(ed.selectedText(), QStringLiteral("alpha")) << "the next match is selected";
    // The second call replaces the "alpha" that the first call left selected.
    EXPECT_EQ(ed.SearchReplace(QStringLiteral("alpha"), QStringLiteral("beta"), Opt::ssoReplace | Opt::ssoWholeWord), 1);
    EXPECT_EQ(ed.text(), QStringLiteral("beta beta alphabet\nalpha"));

    EXPECT_EQ(ed.SearchReplace(QStringLiteral("ALPHA"), QStringLiteral("x"), Opt::ssoReplaceAll), 2);
    EXPECT_EQ(ed.text(), QStringLiteral("beta beta xbet\nx"));
    // One undo must restore both replacements, so ReplaceAll counts as a single undo step.
    ed.undo();
    EXPECT_EQ(ed.text(), QStringLiteral("beta beta alphabet\nalpha")) << "one undo step";
}

// Whether the editor tells of a selection follows what is on the screen after every kind of edit: a run
// of "the selected text" and the copy actions rely on it.
TEST_F(CodeEditControl, TheSelectionStateFollowsEditsThatReplaceOrRemoveTheSelection)
{
    // name labels failures; edit is the action on a fully selected "select 1"; selected and text
    // are the expected selection state and text afterwards.
    struct Case {
        const char *name;
        std::function<void(TCodeEditControl &)> edit;
        bool selected;
        const char *text;
    };
    const QList<Case> cases = {
        {"typed over", [](TCodeEditControl &ed) { typeText(&ed, QStringLiteral("x")); }, false, "x"},
        {"deleted", [](TCodeEditControl &ed) { keyClick(&ed, Qt::Key_Delete); }, false, ""},
        {"backspaced", [](TCodeEditControl &ed) { keyClick(&ed, Qt::Key_Backspace); }, false, ""},
        {"caret moved", [](TCodeEditControl &ed) { keyClick(&ed, Qt::Key_End); }, false, "select 1"},
        {"selected again", [](TCodeEditControl &ed) { keyClick(&ed, Qt::Key_Left, Qt::ShiftModifier); }, true,
         "select 1"},
    };
    for (const Case &c : cases) {
        TCodeEditControl ed;
        ed.resize(400, 200);
        ed.show();
        ed.setText(QStringLiteral("select 1"));
        // Ctrl+A selects the whole text, and processEvents lets the selection settle before the
        // ASSERT.
        keyClick(&ed, Qt::Key_A, Qt::ControlModifier);
        processEvents();
        ASSERT_TRUE(ed.hasSelectedText()) << c.name;
        // Starts true to match the selected state, so a case expecting no selection passes only if
        // copyAvailable(false) is actually emitted.
        bool copyAvailable = true;
        // Connected after the selection is made, so only signals caused by the edit are recorded.
        QObject::connect(&ed, &QsciScintilla::copyAvailable, &ed, [&](bool yes) { copyAvailable = yes; });
        c.edit(ed);
        processEvents();
        EXPECT_EQ(ed.text(), QString::fromUtf8(c.text)) << c.name;
        EXPECT_EQ(ed.hasSelectedText(), c.selected) << c.name;
        EXPECT_EQ(copyAvailable, c.selected) << c.name;
        // Checked as well because a run of "the selected text" reads selectedText, which must be
        // empty when nothing is selected.
        EXPECT_EQ(ed.selectedText().isEmpty(), !c.selected) << c.name;
    }
}
