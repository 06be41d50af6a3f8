/*
 * Implements the QScintilla control beneath the code editor frame. SetOptions turns the option
 * flags into Scintilla settings and Home key bindings. The key and mouse handlers read m_options
 * on each event for paging, smart tabs, trimming and Alt column selection. Keys added with
 * AddKeystroke come before the control's own: they win the shortcut override and are emitted as
 * userCommand instead of reaching the editor. Typed characters are announced as
 * commandProcessed(ecChar), and the selection state is passed on after every text change.
 */
#include "qel_common/codeeditor/tcodeeditcontrol.h"

#include <Qsci/qscicommand.h>
#include <Qsci/qscicommandset.h>

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QCursor>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QKeySequence>
#include <QMenu>
#include <QMetaEnum>
#include <QMimeData>
#include <QMouseEvent>
#include <QScrollBar>
#include <QToolTip>

#include <algorithm>
#include <QCoreApplication>

namespace {

// Combines the key code with only the Shift, Ctrl, Alt and Meta bits, the form in which bindings
// are stored (Qt::CTRL | Qt::Key_O). Keypad and other modifier bits are dropped so they never
// prevent a match.
int keyOfEvent(const QKeyEvent *e)
{
    const Qt::KeyboardModifiers mods =
        e->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
    return e->key() | int(mods);
}

bool isBlankLine(const QString &line)
{
    // An empty line counts as blank.
    return std::all_of(line.begin(), line.end(), [](QChar c) { return c.isSpace(); });
}

// The line with tab characters expanded to spaces, as it shows in columns.
QString expandTabs(const QString &line, int tabWidth)
{
    QString result;
    for (QChar c : line) {
        if (c == QLatin1Char('\t')) {
            // Pads to the next tab stop. Example: with tabWidth 4, "ab\tc" gives 4 - 2 % 4 = 2
            // spaces, so "ab  c". A width of 0 or less makes each tab a single space.
            const int width = tabWidth > 0 ? tabWidth - int(result.size()) % tabWidth : 1;
            result.append(QString(width, QLatin1Char(' ')));
        } else {
            result.append(c);
        }
    }
    return result;
}

} // namespace

TCodeEditControl::TCodeEditControl(QWidget *parent)
    : QsciScintilla(parent)
{
    // UTF-8 text with "\n" line ends, the line break the frame's texts use.
    setUtf8(true);
    setEolMode(EolUnix);
    setTabWidth(8);
    SendScintilla(SCI_SETCARETWIDTH, 1L);
    // One strip at the left: the number margin of the gutter; no symbol or fold margin.
    setMarginWidth(1, 0);
    setMarginWidth(2, 0);
    setEdgeColor(QColor(0xC0, 0xC0, 0xC0));
    // Applies the member defaults so Scintilla agrees with the fields from the start; SetOptions
    // also sets up the Home bindings.
    SetRightEdge(m_rightEdge);
    SetGutter(m_gutter);
    SetOptions(m_options);

    // An auto-sized gutter has to widen as the line count gains digits.
    connect(this, &QsciScintilla::linesChanged, this, [this] { applyGutterWidth(); });
    connect(this, &QsciScintillaBase::SCN_CHARADDED, this, [this](int ch) {
        emit commandProcessed(ecChar, QChar(char16_t(ch)));
    });
    // The hint follows the slider while it is dragged.
    connect(verticalScrollBar(), &QScrollBar::sliderMoved, this, &TCodeEditControl::showScrollHint);
    // The editor announces a new selection only when one is made by the mouse or a selecting command;
    // typing over a selection or deleting it leaves hasSelectedText() (and the copy actions) telling of a
    // selection that is gone, and a run of "the selected text" would then run nothing. Every change of
    // the text, and every selection change the view reports, passes the real state on.
    const auto followSelection = [this] {
        // SCI_GETSELECTIONEMPTY returns 0 when some text is selected.
        const bool selected = SendScintilla(SCI_GETSELECTIONEMPTY) == 0;
        // The signal is emitted only when the state differs from what hasSelectedText() reports,
        // so no change means no signal.
        if (selected != hasSelectedText())
            emit QSCN_SELCHANGED(selected);
    };
    connect(this, &QsciScintilla::textChanged, this, followSelection);
    connect(this, &QsciScintillaBase::SCN_UPDATEUI, this, [followSelection](int updated) {
        if (updated & SC_UPDATE_SELECTION)
            followSelection();
    });
}

QString TCodeEditControl::OptionName(int ordinal)
{
    const QMetaEnum e = QMetaEnum::fromType<TSynEditorOptions>();
    // Maps the ordinal to its bit and looks up the member's name. Example: ordinal 6 is bit 64,
    // eoEnhanceHomeKey. A bit with no member gives an empty name.
    return QString::fromLatin1(e.valueToKey(1 << ordinal));
}

const QList<int> &TCodeEditControl::UserOptionOrdinals()
{
    // Built once, on the first call. The scan runs over ordinals 0 to 25, so the list is ascending
    // whatever the array order. It holds the 18 listed options.
    static const QList<int> ordinals = [] {
        const TSynEditorOption user[] = {
            eoAltSetsColumnMode, eoAutoIndent,    eoDragDropEditing,  eoEnhanceHomeKey,  eoHalfPageScroll,
            eoKeepCaretX,        eoNoCaret,       eoRightMouseMovesCursor, eoScrollByOneLess, eoScrollPastEof,
            eoScrollPastEol,     eoShowScrollHint, eoShowSpecialChars, eoSmartTabDelete,  eoSmartTabs,
            eoTabIndent,         eoTabsToSpaces,  eoTrimTrailingSpaces};
        QList<int> list;
        for (int ordinal = 0; ordinal < OptionCount; ++ordinal)
            if (std::find(std::begin(user), std::end(user), OptionOfOrdinal(ordinal)) != std::end(user))
                list.append(ordinal);
        return list;
    }();
    return ordinals;
}

void TCodeEditControl::SetOption(TSynEditorOption option, bool on)
{
    TSynEditorOptions options = m_options;
    options.setFlag(option, on);
    // Goes through SetOptions so the Scintilla settings are applied again.
    SetOptions(options);
}

void TCodeEditControl::SetOptions(TSynEditorOptions options)
{
    m_options = options;
    setAutoIndent(options.testFlag(eoAutoIndent));
    // eoNoCaret hides the caret by giving it the invisible style.
    SendScintilla(SCI_SETCARETSTYLE, long(options.testFlag(eoNoCaret) ? CARETSTYLE_INVISIBLE : CARETSTYLE_LINE));
    // Scintilla's end-at-last-line setting stops scrolling past the last line, so it is the
    // inverse of eoScrollPastEof.
    SendScintilla(SCI_SETENDATLASTLINE, long(!options.testFlag(eoScrollPastEof)));
    // Rectangular selections can always reach into virtual space; eoScrollPastEol also lets the
    // caret go past the line end.
    SendScintilla(SCI_SETVIRTUALSPACEOPTIONS,
                  long(options.testFlag(eoScrollPastEol) ? SCVS_RECTANGULARSELECTION | SCVS_USERACCESSIBLE
                                                         : SCVS_RECTANGULARSELECTION));
    const bool special = options.testFlag(eoShowSpecialChars);
    setWhitespaceVisibility(special ? WsVisible : WsInvisible);
    setEolVisibility(special);
    setBackspaceUnindents(options.testFlag(eoSmartTabDelete));
    setIndentationsUseTabs(!options.testFlag(eoTabsToSpaces));
    applyHomeKey();
}

void TCodeEditControl::applyHomeKey()
{
    // With the enhanced Home key, Home goes to the first non-blank character first (and to the line
    // start on the next press); otherwise straight to the line start.
    QsciCommandSet *set = standardCommands();
    const bool enhanced = m_options.testFlag(eoEnhanceHomeKey);
    const struct {
        QsciCommand::Command plain, smart;
        int key;
    } pairs[] = {
        {QsciCommand::Home, QsciCommand::VCHome, Qt::Key_Home},
        {QsciCommand::HomeExtend, QsciCommand::VCHomeExtend, (Qt::SHIFT | Qt::Key_Home).toCombined()},
        {QsciCommand::HomeRectExtend, QsciCommand::VCHomeRectExtend, (Qt::ALT | Qt::SHIFT | Qt::Key_Home).toCombined()},
    };
    for (const auto &pair : pairs) {
        QsciCommand *losing = set->find(enhanced ? pair.plain : pair.smart);
        QsciCommand *gaining = set->find(enhanced ? pair.smart : pair.plain);
        // A command loses the key only if it holds exactly that key, so a key rebound elsewhere is
        // not cleared. The gaining command then takes the key, for Home, Shift+Home and
        // Alt+Shift+Home alike.
        if (losing->key() == pair.key)
            losing->setKey(0);
        if (gaining->key() != pair.key)
            gaining->setKey(pair.key);
    }
}

void TCodeEditControl::SetRightEdge(int column)
{
    // Negative columns become 0, which hides the edge line.
    m_rightEdge = std::max(0, column);
    setEdgeColumn(m_rightEdge);
    setEdgeMode(m_rightEdge > 0 ? EdgeLine : EdgeNone);
}

void TCodeEditControl::SetGutter(const TQELGutter &gutter)
{
    m_gutter = gutter;
    setMarginType(0, NumberMargin);
    setMarginsFont(gutter.Font);
    setMarginsBackgroundColor(gutter.Color);
    // Numbers are shown only when the gutter is visible and ShowLineNumbers is set.
    setMarginLineNumbers(0, gutter.Visible && gutter.ShowLineNumbers);
    applyGutterWidth();
}

void TCodeEditControl::applyGutterWidth()
{
    int width = 0;
    if (m_gutter.Visible) {
        width = m_gutter.LeftOffset + m_gutter.RightOffset;
        if (m_gutter.ShowLineNumbers) {
            int digits = m_gutter.DigitCount;
            if (m_gutter.AutoSize)
                digits = std::max(digits, int(QString::number(lines()).size()));
            // Example: offsets 4 + 2, DigitCount 3, AutoSize and 12345 lines give 5 digits, so the
            // width is 6 plus the width of "99999". A hidden gutter has width 0.
            width += QFontMetrics(m_gutter.Font).horizontalAdvance(QString(digits, QLatin1Char('9')));
        }
    }
    // The margin is set only on change, so linesChanged doesn't reset an unchanged width.
    if (marginWidth(0) != width)
        setMarginWidth(0, width);
}

QList<TCodeEditControl::TKeyBinding> TCodeEditControl::Keystrokes() const
{
    QList<TKeyBinding> result;
    // standardCommands() is not const, hence the cast. Each command adds up to two entries, its
    // key and its alternate key; 0 means unbound.
    const QList<QsciCommand *> &commands = const_cast<TCodeEditControl *>(this)->standardCommands()->commands();
    for (const QsciCommand *cmd : commands) {
        if (cmd->key() != 0)
            result.append({cmd->key(), int(cmd->command()), false});
        if (cmd->alternateKey() != 0)
            result.append({cmd->alternateKey(), int(cmd->command()), false});
    }
    // Added bindings come last. CommandOfKey therefore reports the control's own command for a key
    // bound both ways, while keyPressEvent acts on the added one.
    result.append(m_userKeys);
    return result;
}

int TCodeEditControl::CommandOfKey(int key) const
{
    for (const TKeyBinding &binding : Keystrokes())
        if (binding.Key == key)
            return binding.Command;
    return 0;
}

int TCodeEditControl::AddedCommandOfKey(int key) const
{
    // Only bindings from AddKeystroke are checked; for a key added twice, the earliest binding
    // wins.
    for (const TKeyBinding &binding : m_userKeys)
        if (binding.Key == key)
            return binding.Command;
    return 0;
}

void TCodeEditControl::AddKeystroke(int key, int command)
{
    // Duplicates are not removed.
    m_userKeys.append({key, command, true});
}

QString TCodeEditControl::KeystrokeText(const TKeyBinding &binding) const
{
    QString name;
    // ecAutoCompletion is not one of the control's commands, so it has a name of its own.
    if (binding.Command == ecAutoCompletion) {
        name = QCoreApplication::translate("tcodeeditcontrol", "Развернуть шаблон");
    } else {
        const QList<QsciCommand *> &commands = const_cast<TCodeEditControl *>(this)->standardCommands()->commands();
        // The last command with that number gives the name. When none matches, the text starts
        // with " - ".
        for (const QsciCommand *cmd : commands)
            if (int(cmd->command()) == binding.Command)
                name = cmd->description();
    }
    return name + QStringLiteral(" - ") + QKeySequence(binding.Key).toString(QKeySequence::NativeText);
}

int TCodeEditControl::SearchReplace(const QString &search, const QString &replace, TSynSearchOptions options)
{
    // An empty search finds and replaces nothing.
    if (search.isEmpty())
        return 0;
    long flags = 0;
    if (options.testFlag(ssoMatchCase))
        flags |= SCFIND_MATCHCASE;
    if (options.testFlag(ssoWholeWord))
        flags |= SCFIND_WHOLEWORD;
    SendScintilla(SCI_SETSEARCHFLAGS, flags);
    const QByteArray what = search.toUtf8();
    const QByteArray with = replace.toUtf8();
    // Scintilla searches backwards when the target starts after its end.
    auto find = [&](long from, long to) {
        SendScintilla(SCI_SETTARGETRANGE, from, to);
        // Returns the start of the match, or -1, and moves the target onto the match.
        return SendScintilla(SCI_SEARCHINTARGET, uintptr_t(what.size()), what.constData());
    };
    auto replaceTarget = [&] {
        SendScintilla(SCI_REPLACETARGET, uintptr_t(with.size()), with.constData());
        // Continuing from the new target end keeps the replacement text out of the next search.
        // Replacing "a" with "aa" therefore ends instead of looping.
        return SendScintilla(SCI_GETTARGETEND);
    };

    if (options.testFlag(ssoReplaceAll)) {
        int count = 0;
        long pos = 0;
        beginUndoAction();
        // The length is read on each pass because replacements change it. Replace-all always
        // covers the whole text from position 0 and ignores ssoBackwards.
        while (find(pos, SendScintilla(SCI_GETLENGTH)) >= 0) {
            pos = replaceTarget();
            ++count;
        }
        endUndoAction();
        // Leaves the caret after the last replacement.
        if (count > 0)
            SendScintilla(SCI_GOTOPOS, pos);
        return count;
    }

    const bool backwards = options.testFlag(ssoBackwards);
    auto findNext = [&](long selStart, long selEnd) {
        // Backwards searches run from the selection start down to 0, forward searches from the
        // selection end to the end of the text. Neither wraps around.
        const long found = backwards ? find(selStart, 0) : find(selEnd, SendScintilla(SCI_GETLENGTH));
        if (found >= 0) {
            const long end = SendScintilla(SCI_GETTARGETEND);
            // SCI_SETSEL takes the anchor first, so a backwards match ends with the caret at its
            // start.
            if (backwards)
                SendScintilla(SCI_SETSEL, end, found);
            else
                SendScintilla(SCI_SETSEL, found, end);
            SendScintilla(SCI_SCROLLCARET);
        }
        return found >= 0;
    };
    long selStart = SendScintilla(SCI_GETSELECTIONSTART);
    long selEnd = SendScintilla(SCI_GETSELECTIONEND);
    if (!options.testFlag(ssoReplace))
        return findNext(selStart, selEnd) ? 1 : 0;

    if (isReadOnly())
        return 0;
    // The selected text is replaced when it is a match; otherwise the next match is.
    const bool selectedIsMatch =
        selEnd > selStart && find(selStart, selEnd) == selStart && SendScintilla(SCI_GETTARGETEND) == selEnd;
    if (!selectedIsMatch) {
        if (!findNext(selStart, selEnd))
            return 0;
        selStart = SendScintilla(SCI_GETSELECTIONSTART);
        selEnd = SendScintilla(SCI_GETSELECTIONEND);
        // Puts the target on the newly selected match.
        find(selStart, selEnd);
    }
    const long end = replaceTarget();
    // The caret collapses before the replaced text when searching backwards and after it
    // otherwise. Example: "cat cat" with the caret at 0 replaces 0..3 with "dog" and then selects
    // 4..7.
    SendScintilla(SCI_SETSEL, backwards ? selStart : end, backwards ? selStart : end);
    findNext(backwards ? selStart : end, backwards ? selStart : end);
    // Counts 1 even when no further match follows.
    return 1;
}

QPoint TCodeEditControl::CaretXY() const
{
    int line = 0, index = 0;
    getCursorPosition(&line, &index);
    // Virtual space past the line end is added. Example: a caret three places past the end of
    // "abc" gives column 3 + 3 + 1 = 7.
    const long virt = SendScintilla(SCI_GETSELECTIONNCARETVIRTUALSPACE, 0UL);
    return QPoint(index + int(virt) + 1, line + 1);
}

void TCodeEditControl::SetCaretXY(const QPoint &pos)
{
    // The line is clamped into the document, so y = 0 or a y past the end lands on the first or
    // last line.
    const int line = std::clamp(pos.y() - 1, 0, std::max(0, lines() - 1));
    QString text = this->text(line);
    while (text.endsWith(QLatin1Char('\n')) || text.endsWith(QLatin1Char('\r')))
        text.chop(1);
    // The index is clamped to the line's end; this never places the caret in virtual space.
    const int index = std::clamp(pos.x() - 1, 0, int(text.size()));
    setCursorPosition(line, index);
    ensureCursorVisible();
}

QStringList TCodeEditControl::Lines() const
{
    QString all = text();
    // A "\r\n" break becomes one break, and a trailing "\n" leaves a final empty item: "a\nb\n"
    // gives "a", "b", "".
    all.remove(QLatin1Char('\r'));
    return all.split(QLatin1Char('\n'));
}

bool TCodeEditControl::CanPaste() const
{
    if (isReadOnly())
        return false;
    const QMimeData *data = QApplication::clipboard()->mimeData();
    return data && data->hasText();
}

bool TCodeEditControl::event(QEvent *e)
{
    // Keys bound to the owner's commands reach the editor before any shortcut of the window.
    if (e->type() == QEvent::ShortcutOverride) {
        // Only added bindings are claimed; the control's own keys can still go to window
        // shortcuts.
        if (AddedCommandOfKey(keyOfEvent(static_cast<QKeyEvent *>(e))) != 0) {
            e->accept();
            return true;
        }
    }
    return QsciScintilla::event(e);
}

void TCodeEditControl::keyPressEvent(QKeyEvent *e)
{
    // Added bindings never reach Scintilla; they go out as userCommand.
    const int command = AddedCommandOfKey(keyOfEvent(e));
    if (command != 0) {
        e->accept();
        emit userCommand(command);
        return;
    }

    int lineBefore = 0, indexBefore = 0;
    getCursorPosition(&lineBefore, &indexBefore);
    // Plain means no Ctrl, Alt or Meta; Shift is still allowed.
    const bool plain = (e->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) == 0;
    const bool shift = e->modifiers().testFlag(Qt::ShiftModifier);
    bool vertical = false;
    bool handled = false;

    if (plain && (e->key() == Qt::Key_PageUp || e->key() == Qt::Key_PageDown)) {
        // Page keys use pageMove so the page options apply; Shift extends the selection.
        pageMove(e->key() == Qt::Key_PageDown, shift);
        vertical = handled = true;
    } else if (plain && (e->key() == Qt::Key_Up || e->key() == Qt::Key_Down)) {
        // Arrow keys go to Scintilla but are marked for the caret column handling below.
        vertical = true;
    } else if (plain && !shift && e->key() == Qt::Key_Tab && !isReadOnly()) {
        if (hasSelectedText() && !m_options.testFlag(eoTabIndent)) {
            // Without block indenting a tab replaces the selection like any typed character.
            const QString tab = indentationsUseTabs() ? QStringLiteral("\t") : QString(tabWidth(), QLatin1Char(' '));
            replaceSelectedText(tab);
            handled = true;
        } else if (!hasSelectedText() && m_options.testFlag(eoSmartTabs)) {
            handled = smartTab();
        }
    } else if (e->key() == Qt::Key_Backtab && hasSelectedText() && !m_options.testFlag(eoTabIndent)) {
        // Without block indenting, Shift+Tab on a selection is taken up and changes nothing.
        handled = true;
    }

    if (handled)
        e->accept();
    else
        QsciScintilla::keyPressEvent(e);

    if (vertical && !m_options.testFlag(eoKeepCaretX))
        SendScintilla(SCI_CHOOSECARETX);
    if (m_options.testFlag(eoTrimTrailingSpaces) && !isReadOnly()) {
        int lineAfter = 0, indexAfter = 0;
        getCursorPosition(&lineAfter, &indexAfter);
        // Trims the line the caret left; the bound check skips a line that no longer exists.
        if (lineAfter != lineBefore && lineBefore < lines())
            trimTrailingSpaces(lineBefore);
    }
}

void TCodeEditControl::pageMove(bool down, bool extend)
{
    // Example: 40 visible lines with eoHalfPageScroll give 20, and eoScrollByOneLess makes it 19.
    // The count is never below 1.
    int count = int(SendScintilla(SCI_LINESONSCREEN));
    if (m_options.testFlag(eoHalfPageScroll))
        count /= 2;
    if (m_options.testFlag(eoScrollByOneLess))
        count -= 1;
    count = std::max(1, count);
    // Scrolls the view and then moves the caret the same number of lines, so the caret keeps its
    // row on screen.
    SendScintilla(SCI_LINESCROLL, 0UL, long(down ? count : -count));
    const unsigned msg = down ? (extend ? SCI_LINEDOWNEXTEND : SCI_LINEDOWN) : (extend ? SCI_LINEUPEXTEND : SCI_LINEUP);
    for (int i = 0; i < count; ++i)
        SendScintilla(msg);
}

bool TCodeEditControl::smartTab()
{
    // The caret jumps under the start of the next word of the nearest non-blank line above.
    int line = 0, index = 0;
    getCursorPosition(&line, &index);
    const long pos = SendScintilla(SCI_GETCURRENTPOS);
    // Both the caret column and the line above are counted in display columns with tabs expanded;
    // virtual space is included.
    const int column = int(SendScintilla(SCI_GETCOLUMN, pos) + SendScintilla(SCI_GETSELECTIONNCARETVIRTUALSPACE, 0UL));
    for (int above = line - 1; above >= 0; --above) {
        QString prev = text(above);
        while (prev.endsWith(QLatin1Char('\n')) || prev.endsWith(QLatin1Char('\r')))
            prev.chop(1);
        // Blank lines are skipped. On the first line, or when only blank lines lie above, no
        // column is found.
        if (isBlankLine(prev))
            continue;
        prev = expandTabs(prev, tabWidth());
        int i = column;
        // Skips the rest of the current word, then the spaces. Example: above "int  value = 0;"
        // with the caret at column 0, i stops at 5 and 5 spaces are inserted.
        while (i < prev.size() && prev[i] != QLatin1Char(' '))
            ++i;
        while (i < prev.size() && prev[i] == QLatin1Char(' '))
            ++i;
        // No word after the caret column means no smart tab.
        if (i >= prev.size() || i <= column)
            return false;
        insert(QString(i - column, QLatin1Char(' ')));
        // insert() leaves the caret where it was, so the caret is moved past the spaces
        // explicitly.
        setCursorPosition(line, index + (i - column));
        return true;
    }
    return false;
}

void TCodeEditControl::trimTrailingSpaces(int line)
{
    QString content = text(line);
    while (content.endsWith(QLatin1Char('\n')) || content.endsWith(QLatin1Char('\r')))
        content.chop(1);
    int count = 0;
    // Counts trailing spaces and tabs; "x = 1  \t" gives 3.
    while (count < content.size() &&
           (content[content.size() - 1 - count] == QLatin1Char(' ') || content[content.size() - 1 - count] == QLatin1Char('\t')))
        ++count;
    if (count == 0)
        return;
    const long end = SendScintilla(SCI_GETLINEENDPOSITION, static_cast<unsigned long>(line));
    // Deletes back from the line's end position, which lies before the line break.
    SendScintilla(SCI_DELETERANGE, static_cast<unsigned long>(end - count), long(count));
}

long TCodeEditControl::positionAt(const QPoint &pt) const
{
    return SendScintilla(SCI_POSITIONFROMPOINT, static_cast<unsigned long>(pt.x()), long(pt.y()));
}

bool TCodeEditControl::pointInSelection(const QPoint &pt) const
{
    const long start = SendScintilla(SCI_GETSELECTIONSTART);
    const long end = SendScintilla(SCI_GETSELECTIONEND);
    if (start == end)
        return false;
    // This form yields -1 away from any character, so a click past the text never counts as inside
    // the selection.
    const long pos = SendScintilla(SCI_POSITIONFROMPOINTCLOSE, static_cast<unsigned long>(pt.x()), long(pt.y()));
    return pos >= start && pos < end;
}

void TCodeEditControl::mousePressEvent(QMouseEvent *e)
{
    const QPoint pt = e->position().toPoint();
    int lineBefore = 0, indexBefore = 0;
    getCursorPosition(&lineBefore, &indexBefore);

    if (e->button() == Qt::RightButton) {
        // A right click inside the selection leaves it in place for the context menu.
        if (m_options.testFlag(eoRightMouseMovesCursor) && !pointInSelection(pt))
            SendScintilla(SCI_GOTOPOS, positionAt(pt));
        QsciScintilla::mousePressEvent(e);
    } else if (e->button() == Qt::LeftButton) {
        // Without drag-and-drop editing a press inside the selection starts a new selection.
        if (!m_options.testFlag(eoDragDropEditing) && !e->modifiers().testFlag(Qt::ShiftModifier) && pointInSelection(pt))
            SendScintilla(SCI_SETEMPTYSELECTION, SendScintilla(SCI_GETCURRENTPOS));
        // The control selects columns while Ctrl is held; Alt does so only with eoAltSetsColumnMode.
        Qt::KeyboardModifiers modifiers = e->modifiers();
        if (modifiers.testFlag(Qt::AltModifier)) {
            modifiers &= ~Qt::AltModifier;
            if (m_options.testFlag(eoAltSetsColumnMode))
                modifiers |= Qt::ControlModifier;
        }
        if (modifiers != e->modifiers()) {
            // A copy of the event carries the changed modifiers, and its acceptance is passed back
            // to the original.
            QMouseEvent changed(e->type(), e->position(), e->scenePosition(), e->globalPosition(), e->button(),
                                e->buttons(), modifiers, e->pointingDevice());
            QsciScintilla::mousePressEvent(&changed);
            e->setAccepted(changed.isAccepted());
        } else {
            QsciScintilla::mousePressEvent(e);
        }
    } else {
        QsciScintilla::mousePressEvent(e);
    }

    // Trims the line the caret left, as keyPressEvent does.
    if (m_options.testFlag(eoTrimTrailingSpaces) && !isReadOnly()) {
        int lineAfter = 0, indexAfter = 0;
        getCursorPosition(&lineAfter, &indexAfter);
        if (lineAfter != lineBefore && lineBefore < lines())
            trimTrailingSpaces(lineBefore);
    }
}

void TCodeEditControl::contextMenuEvent(QContextMenuEvent *e)
{
    // With no actions set, QScintilla's own menu is shown.
    if (m_contextActions.isEmpty()) {
        QsciScintilla::contextMenuEvent(e);
        return;
    }
    QMenu menu(this);
    for (QAction *action : std::as_const(m_contextActions)) {
        // A null entry stands for a separator; hidden actions are left out.
        if (!action)
            menu.addSeparator();
        else if (action->isVisible())
            menu.addAction(action);
    }
    menu.exec(e->globalPos());
}

void TCodeEditControl::showScrollHint(int value)
{
    if (!m_options.testFlag(eoShowScrollHint))
        return;
    const QString hint = QCoreApplication::translate("tcodeeditcontrol", "Строка: %1").arg(value + 1);
    QPoint at;
    // With eoScrollHintFollows the hint sits at the mouse height; otherwise it sits level with the
    // top of the scroll bar.
    if (m_options.testFlag(eoScrollHintFollows))
        at = QPoint(verticalScrollBar()->mapToGlobal(QPoint(0, 0)).x(), QCursor::pos().y());
    else
        at = verticalScrollBar()->mapToGlobal(QPoint(0, 0));
    // The hint is moved left by its text width plus 16 pixels so it appears beside the scroll bar;
    // value + 1 counts lines from 1.
    QToolTip::showText(at - QPoint(QFontMetrics(QToolTip::font()).horizontalAdvance(hint) + 16, 0), hint, this);
}
