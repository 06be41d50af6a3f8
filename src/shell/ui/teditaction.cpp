/*
 * Implements the standard edit commands by mapping each Kind to one TFocusedText check and one
 * operation; when triggered, the base class calls EnabledFor before ExecuteTarget.
 */
#include "shell/ui/teditaction.h"

#include "shell/ui/tfocusedtext.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

TEditAction::TEditAction(Kind kind, QObject *parent) : TFocusedTextAction(parent), m_kind(kind) {}

bool TEditAction::EnabledFor(QWidget *control) const
{
    const bool writable = !TFocusedText::IsReadOnly(control);
    switch (m_kind) {
    case Cut:
    case Clear:
        return writable && TFocusedText::HasSelection(control);
    case Copy:
        // Copy needs no writable control, so it works in read-only fields.
        return TFocusedText::HasSelection(control);
    case Paste: {
        // The clipboard is read at each check, so Paste follows its current content.
        const QMimeData *data = QGuiApplication::clipboard()->mimeData();
        return writable && data != nullptr && data->hasText();
    }
    case SelectAll:
        return TFocusedText::HasText(control);
    case Undo:
        // No writable check is needed here: CanUndo and CanRedo already make it.
        return TFocusedText::CanUndo(control);
    case Redo:
        return TFocusedText::CanRedo(control);
    }
    return false;
}

void TEditAction::ExecuteTarget(QWidget *control)
{
    switch (m_kind) {
    case Cut:
        TFocusedText::Cut(control);
        break;
    case Copy:
        TFocusedText::Copy(control);
        break;
    case Paste:
        TFocusedText::Paste(control);
        break;
    case SelectAll:
        TFocusedText::SelectAll(control);
        break;
    case Undo:
        TFocusedText::Undo(control);
        break;
    case Redo:
        TFocusedText::Redo(control);
        break;
    case Clear:
        TFocusedText::Clear(control);
        break;
    }
}
