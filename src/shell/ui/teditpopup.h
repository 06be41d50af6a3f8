#pragma once

class QMenu;
class QWidget;
class TMainActions;

// The standard edit popup that the main window gives text controls: undo and redo (only in a popup made
// here), the submenu "Вставить символ" with every symbol action, then cut, copy, paste, clear and
// select all (again only in a popup made here). A control's popup is the QMenu held in its property
// "PopupMenu"; a control that has one keeps its own items in front and gets only a separator and the
// symbol submenu after them.
class TEditPopup {
public:
    // Gives the text control the popup; any other widget, or nullptr, is left alone.
    static void AttachEditPopup(QWidget *control, TMainActions &actions);
    // Fills popup; hadPopup tells whether the control had a popup of its own before.
    static void FillEditPopup(QMenu *popup, bool hadPopup, TMainActions &actions);
    // The control's popup; nullptr for none.
    static QMenu *PopupOf(const QWidget *control);
};
