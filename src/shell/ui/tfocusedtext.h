#pragma once

#include <QString>

class QWidget;

// The text-editing operations of the edit and symbol actions on a text control: a one-line edit, a
// multi-line plain or rich-text edit, or the edit of an editable combo box or spin box. Any other widget
// is no text control and every operation on it does nothing.
class TFocusedText {
public:
    // The text control that has the focus (nullptr when the focus is on none).
    static QWidget *Focused();
    // The text control a widget is or holds (the edit of a combo box); nullptr when it is none.
    static QWidget *TextControl(QWidget *widget);

    static bool IsTextControl(QWidget *widget) { return TextControl(widget) != nullptr; }
    static bool IsReadOnly(QWidget *control);
    static bool HasSelection(QWidget *control);
    static bool HasText(QWidget *control);
    static bool CanUndo(QWidget *control);
    static bool CanRedo(QWidget *control);

    static void Cut(QWidget *control);
    static void Copy(QWidget *control);
    static void Paste(QWidget *control);
    static void SelectAll(QWidget *control);
    static void Undo(QWidget *control);
    static void Redo(QWidget *control);
    // Deletes the selection.
    static void Clear(QWidget *control);
    // Replaces the selection (or inserts at the caret) with the text.
    static void ReplaceSelection(QWidget *control, const QString &text);
};
