/*
 * Gives one set of text operations over the three Qt edit classes by casting the widget and
 * running the matching lambda. TextControl resolves a focused widget to the edit that really holds
 * the text. For any other widget, including nullptr, the queries fall back to defaults: read-only,
 * no selection, no text.
 */
#include "shell/ui/tfocusedtext.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>

namespace {

// Runs the call on whichever kind of text control the widget is.
template <class LineCall, class TextCall, class PlainCall>
void onControl(QWidget *control, LineCall line, TextCall text, PlainCall plain)
{
    // QLineEdit, QTextEdit and QPlainTextEdit do not derive from one another, so at most one
    // branch matches; a widget of none of them, or nullptr, runs nothing.
    if (auto *e = qobject_cast<QLineEdit *>(control))
        line(e);
    else if (auto *t = qobject_cast<QTextEdit *>(control))
        text(t);
    else if (auto *p = qobject_cast<QPlainTextEdit *>(control))
        plain(p);
}

} // namespace

QWidget *TFocusedText::TextControl(QWidget *widget)
{
    if (widget == nullptr)
        return nullptr;
    // These three are text controls themselves and are returned unchanged.
    if (qobject_cast<QLineEdit *>(widget) || qobject_cast<QTextEdit *>(widget) || qobject_cast<QPlainTextEdit *>(widget))
        return widget;
    // A non-editable combo box has no edit to work on.
    if (auto *combo = qobject_cast<QComboBox *>(widget))
        return combo->isEditable() ? combo->lineEdit() : nullptr;
    // The first QLineEdit found among the spin box's descendants, or nullptr if it has none.
    if (auto *spin = qobject_cast<QAbstractSpinBox *>(widget))
        return spin->findChild<QLineEdit *>();
    // The viewport of a multi-line edit has the focus proxy of its edit.
    if (widget->parentWidget() != nullptr &&
        (qobject_cast<QTextEdit *>(widget->parentWidget()) || qobject_cast<QPlainTextEdit *>(widget->parentWidget())))
        return widget->parentWidget();
    return nullptr;
}

QWidget *TFocusedText::Focused()
{
    return TextControl(QApplication::focusWidget());
}

bool TFocusedText::IsReadOnly(QWidget *control)
{
    // Starts true, so a non-text widget counts as read-only; a disabled edit counts as read-only
    // too.
    bool readOnly = true;
    onControl(
        control, [&](QLineEdit *e) { readOnly = e->isReadOnly() || !e->isEnabled(); },
        [&](QTextEdit *e) { readOnly = e->isReadOnly() || !e->isEnabled(); },
        [&](QPlainTextEdit *e) { readOnly = e->isReadOnly() || !e->isEnabled(); });
    return readOnly;
}

bool TFocusedText::HasSelection(QWidget *control)
{
    bool has = false;
    onControl(
        control, [&](QLineEdit *e) { has = e->hasSelectedText(); },
        [&](QTextEdit *e) { has = e->textCursor().hasSelection(); },
        [&](QPlainTextEdit *e) { has = e->textCursor().hasSelection(); });
    return has;
}

bool TFocusedText::HasText(QWidget *control)
{
    bool has = false;
    onControl(
        control, [&](QLineEdit *e) { has = !e->text().isEmpty(); },
        [&](QTextEdit *e) { has = !e->document()->isEmpty(); },
        [&](QPlainTextEdit *e) { has = !e->document()->isEmpty(); });
    return has;
}

bool TFocusedText::CanUndo(QWidget *control)
{
    bool can = false;
    onControl(
        control, [&](QLineEdit *e) { can = e->isUndoAvailable(); },
        [&](QTextEdit *e) { can = e->document()->isUndoAvailable(); },
        [&](QPlainTextEdit *e) { can = e->document()->isUndoAvailable(); });
    // Undo is offered only where editing is allowed, even if the edit keeps a history.
    return can && !IsReadOnly(control);
}

bool TFocusedText::CanRedo(QWidget *control)
{
    bool can = false;
    onControl(
        control, [&](QLineEdit *e) { can = e->isRedoAvailable(); },
        [&](QTextEdit *e) { can = e->document()->isRedoAvailable(); },
        [&](QPlainTextEdit *e) { can = e->document()->isRedoAvailable(); });
    return can && !IsReadOnly(control);
}

void TFocusedText::Cut(QWidget *control)
{
    onControl(control, [](QLineEdit *e) { e->cut(); }, [](QTextEdit *e) { e->cut(); }, [](QPlainTextEdit *e) { e->cut(); });
}

void TFocusedText::Copy(QWidget *control)
{
    onControl(control, [](QLineEdit *e) { e->copy(); }, [](QTextEdit *e) { e->copy(); },
              [](QPlainTextEdit *e) { e->copy(); });
}

void TFocusedText::Paste(QWidget *control)
{
    onControl(control, [](QLineEdit *e) { e->paste(); }, [](QTextEdit *e) { e->paste(); },
              [](QPlainTextEdit *e) { e->paste(); });
}

void TFocusedText::SelectAll(QWidget *control)
{
    onControl(control, [](QLineEdit *e) { e->selectAll(); }, [](QTextEdit *e) { e->selectAll(); },
              [](QPlainTextEdit *e) { e->selectAll(); });
}

void TFocusedText::Undo(QWidget *control)
{
    onControl(control, [](QLineEdit *e) { e->undo(); }, [](QTextEdit *e) { e->undo(); },
              [](QPlainTextEdit *e) { e->undo(); });
}

void TFocusedText::Redo(QWidget *control)
{
    onControl(control, [](QLineEdit *e) { e->redo(); }, [](QTextEdit *e) { e->redo(); },
              [](QPlainTextEdit *e) { e->redo(); });
}

void TFocusedText::Clear(QWidget *control)
{
    // QLineEdit::del removes the character after the caret when nothing is selected, hence the
    // check. The text edits' removeSelectedText does nothing without a selection, and the cursor
    // copy still edits the document.
    onControl(
        control, [](QLineEdit *e) { if (e->hasSelectedText()) e->del(); }, [](QTextEdit *e) { e->textCursor().removeSelectedText(); },
        [](QPlainTextEdit *e) { e->textCursor().removeSelectedText(); });
}

void TFocusedText::ReplaceSelection(QWidget *control, const QString &text)
{
    // QLineEdit::insert replaces the selection; a rich-text edit gets the text as plain text,
    // without markup.
    onControl(
        control, [&](QLineEdit *e) { e->insert(text); }, [&](QTextEdit *e) { e->insertPlainText(text); },
        [&](QPlainTextEdit *e) { e->insertPlainText(text); });
}
