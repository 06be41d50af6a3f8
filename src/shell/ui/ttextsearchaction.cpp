/*
 * Runs the find and replace commands on whichever text control has focus. execute records that
 * control in the shared State. FindNext then searches again at once; Replace shows the shared
 * TReplaceDialog, whose find, replace and replaceAll signals are wired to run only once per
 * dialog. run takes the dialog's text and options and calls SearchReplace, which dispatches on the
 * control's type: code editors do their own search, multi-line edits go through searchDocument and
 * one-line edits through searchLine. Update keeps each action's enabled state in step with focus
 * changes.
 */
#include "shell/ui/ttextsearchaction.h"

#include "qel_common/codeeditor/tcodeeditcontrol.h"
#include "qel_common/codeeditor/treplacedialog.h"
#include "shell/ui/tfocusedtext.h"

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>

#include <algorithm>
#include <functional>

namespace {

TCodeEditControl *codeEditOf(QWidget *widget)
{
    // Walks up from the focused widget so that focus inside a code editor's child widgets still
    // finds the editor; the walk stops at the window, so an editor in another window is never
    // returned.
    for (QWidget *w = widget; w != nullptr && !w->isWindow(); w = w->parentWidget())
        if (auto *edit = qobject_cast<TCodeEditControl *>(w))
            return edit;
    return nullptr;
}

QTextDocument::FindFlags documentFlags(bool matchCase, bool wholeWord, bool backwards)
{
    QTextDocument::FindFlags flags;
    if (matchCase)
        flags |= QTextDocument::FindCaseSensitively;
    if (wholeWord)
        flags |= QTextDocument::FindWholeWords;
    if (backwards)
        flags |= QTextDocument::FindBackward;
    return flags;
}

// Search and replace in a multi-line edit's document; the edit's caret follows the match.
int searchDocument(QTextDocument *doc, QTextCursor cursor, const std::function<void(const QTextCursor &)> &select,
                   const QString &text, const QString &with, QTextDocument::FindFlags flags, bool replace,
                   bool replaceAll)
{
    const Qt::CaseSensitivity cs = flags.testFlag(QTextDocument::FindCaseSensitively) ? Qt::CaseSensitive : Qt::CaseInsensitive;
    // Replace all always scans forward from the start of the document, whatever the direction, and
    // puts every insertion in one edit block so that a single undo reverts them all.
    if (replaceAll) {
        int count = 0;
        QTextCursor at(doc);
        at.beginEditBlock();
        // Each search after the first starts at the cursor left by the previous insertion, which
        // sits after the inserted text, so text just inserted is not searched again.
        for (QTextCursor found = doc->find(text, 0, flags & ~QTextDocument::FindBackward); !found.isNull();
             found = doc->find(text, found, flags & ~QTextDocument::FindBackward)) {
            found.insertText(with);
            ++count;
        }
        at.endEditBlock();
        return count;
    }
    int count = 0;
    // Replace first swaps a selection that already equals the search text, then selects the next
    // match. With "ab" selected, "x" as replacement and another "ab" later in the text, the
    // selection becomes "x", the next "ab" is selected and the result is 2.
    if (replace && cursor.hasSelection() && cursor.selectedText().compare(text, cs) == 0) {
        cursor.insertText(with);
        ++count;
    }
    const QTextCursor found = doc->find(text, cursor, flags);
    if (found.isNull())
        return count;
    // select hands the cursor to the edit, which makes the match the edit's visible selection.
    select(found);
    return count + 1;
}

// One-line edits take no whole-word flag; only case and direction apply.
int searchLine(QLineEdit *line, const QString &text, const QString &with, bool matchCase, bool backwards, bool replace,
               bool replaceAll)
{
    const Qt::CaseSensitivity cs = matchCase ? Qt::CaseSensitive : Qt::CaseInsensitive;
    if (replaceAll) {
        const QString all = line->text();
        // Matches are counted before anything is replaced; with a count of 0 the text is left
        // untouched.
        const int count = int(all.count(text, cs));
        if (count > 0) {
            line->selectAll();
            line->insert(QString(all).replace(text, with, cs));
        }
        return count;
    }
    int count = 0;
    if (replace && line->hasSelectedText() && line->selectedText().compare(text, cs) == 0) {
        line->insert(with);
        ++count;
    }
    const QString all = line->text();
    const qsizetype caret = line->cursorPosition();
    // A backward search must start before a selected match, because the caret sits after it. In
    // "abcab" with the second "ab" selected, the caret is at 5, so the search starts at 5-2-1 = 2
    // and finds index 0. The start is clamped at 0.
    const qsizetype at = backwards ? all.lastIndexOf(text, std::max<qsizetype>(0, caret - text.size() - 1), cs)
                                   : all.indexOf(text, caret, cs);
    if (at < 0)
        return count;
    // The caret ends up after the match, so the next forward search continues past it.
    line->setSelection(int(at), int(text.size()));
    return count + 1;
}

} // namespace

TReplaceDialog *TTextSearchAction::State::Dialog()
{
    // The dialog's parent is the window active at first use; the QPointer becomes null if the
    // dialog is destroyed, and the next call then makes a new one.
    if (m_dialog == nullptr)
        m_dialog = new TReplaceDialog(QApplication::activeWindow());
    return m_dialog;
}

bool TTextSearchAction::State::HasDialog() const
{
    // Checks for the dialog without creating it, so Update never makes a dialog just to ask about
    // it.
    return !m_dialog.isNull();
}

TTextSearchAction::TTextSearchAction(Kind kind, State *state, QObject *parent)
    : QAction(parent)
    , m_kind(kind)
    , m_state(state)
{
    connect(this, &QAction::triggered, this, &TTextSearchAction::execute);
    // Every focus change anywhere in the application re-evaluates the enabled state.
    connect(qApp, &QApplication::focusChanged, this, &TTextSearchAction::Update);
}

QWidget *TTextSearchAction::FocusedControl()
{
    QWidget *focus = QApplication::focusWidget();
    if (TCodeEditControl *edit = codeEditOf(focus))
        return edit;
    return TFocusedText::TextControl(focus);
}

void TTextSearchAction::Update()
{
    QWidget *control = FocusedControl();
    if (control == nullptr) {
        // The dialog's own fields keep the actions as they were for its control.
        if (m_state->HasDialog() && m_state->Dialog()->isActiveWindow())
            return;
        setEnabled(false);
        return;
    }
    if (m_kind == Replace) {
        auto *code = qobject_cast<TCodeEditControl *>(control);
        // The code editor's own read-only flag decides; other controls are asked through
        // TFocusedText.
        setEnabled(code != nullptr ? !code->isReadOnly() : !TFocusedText::IsReadOnly(control));
    } else {
        // FindNext stays disabled until the dialog exists and holds a text; that text lives in the
        // dialog, so both actions share it.
        setEnabled(m_state->HasDialog() && !m_state->Dialog()->FindText().isEmpty());
    }
}

void TTextSearchAction::execute()
{
    QWidget *control = FocusedControl();
    // Inside the dialog itself the actions keep working on the dialog's control.
    if (control != nullptr && m_state->HasDialog() && control->window() == m_state->Dialog())
        control = m_state->Control;
    if (control == nullptr)
        return;
    // Recorded before the dialog shows, so that run, called later from the dialog's signals, works
    // on this control even though focus has moved to the dialog.
    m_state->Control = control;
    TReplaceDialog *dialog = m_state->Dialog();
    if (m_kind == FindNext) {
        run(false, false);
        return;
    }
    // The property marks a dialog as wired, so its signals are connected once although execute
    // runs on every trigger; a new dialog lacks the property and is wired again.
    if (dialog->property("qvWired").isNull()) {
        dialog->setProperty("qvWired", true);
        connect(dialog, &TReplaceDialog::find, this, [this] { run(false, false); });
        connect(dialog, &TReplaceDialog::replace, this, [this] { run(true, false); });
        connect(dialog, &TReplaceDialog::replaceAll, this, [this] { run(false, true); });
    }
    QString selected;
    if (auto *code = qobject_cast<TCodeEditControl *>(control))
        selected = code->selectedText();
    else if (auto *line = qobject_cast<QLineEdit *>(control))
        selected = line->selectedText();
    else if (auto *plain = qobject_cast<QPlainTextEdit *>(control))
        selected = plain->textCursor().selectedText();
    else if (auto *rich = qobject_cast<QTextEdit *>(control))
        selected = rich->textCursor().selectedText();
    // A selection that spans paragraphs (QTextCursor marks line breaks as paragraph separators)
    // does not become the search text.
    if (!selected.isEmpty() && !selected.contains(QChar::ParagraphSeparator))
        dialog->SetFindText(selected);
    dialog->show();
    dialog->raise();
    dialog->activateWindow();
}

void TTextSearchAction::run(bool replace, bool replaceAll)
{
    QWidget *control = m_state->Control;
    TReplaceDialog *dialog = m_state->Dialog();
    // A destroyed control, whose QPointer is then null, or an empty search text does nothing and
    // does not beep.
    if (control == nullptr || dialog->FindText().isEmpty())
        return;
    // The dialog's options use the code editor's flags; they are unpacked here and packed again in
    // SearchReplace.
    const auto options = dialog->Options();
    const int found = SearchReplace(control, dialog->FindText(), dialog->ReplaceText(),
                                    options.testFlag(TCodeEditControl::ssoMatchCase),
                                    options.testFlag(TCodeEditControl::ssoWholeWord),
                                    options.testFlag(TCodeEditControl::ssoBackwards), replace, replaceAll);
    if (found == 0)
        QApplication::beep();
}

int TTextSearchAction::SearchReplace(QWidget *control, const QString &text, const QString &with, bool matchCase,
                                     bool wholeWord, bool backwards, bool replace, bool replaceAll)
{
    // An empty text returns 0 at once, without searching.
    if (text.isEmpty())
        return 0;
    if (auto *code = qobject_cast<TCodeEditControl *>(control)) {
        TCodeEditControl::TSynSearchOptions options;
        if (matchCase)
            options |= TCodeEditControl::ssoMatchCase;
        if (wholeWord)
            options |= TCodeEditControl::ssoWholeWord;
        if (backwards)
            options |= TCodeEditControl::ssoBackwards;
        if (replace)
            options |= TCodeEditControl::ssoReplace;
        if (replaceAll)
            options |= TCodeEditControl::ssoReplaceAll;
        return code->SearchReplace(text, with, options);
    }
    const bool readOnly = TFocusedText::IsReadOnly(control);
    // A read-only control can still be searched; only replacing is switched off.
    if (readOnly) {
        replace = false;
        replaceAll = false;
    }
    const QTextDocument::FindFlags flags = documentFlags(matchCase, wholeWord, backwards);
    if (auto *plain = qobject_cast<QPlainTextEdit *>(control))
        return searchDocument(plain->document(), plain->textCursor(), [plain](const QTextCursor &c) { plain->setTextCursor(c); },
                              text, with, flags, replace, replaceAll);
    if (auto *rich = qobject_cast<QTextEdit *>(control))
        return searchDocument(rich->document(), rich->textCursor(), [rich](const QTextCursor &c) { rich->setTextCursor(c); },
                              text, with, flags, replace, replaceAll);
    if (auto *line = qobject_cast<QLineEdit *>(control))
        return searchLine(line, text, with, matchCase, backwards, replace, replaceAll);
    return 0;
}
