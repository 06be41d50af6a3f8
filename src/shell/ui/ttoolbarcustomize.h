#pragma once

#include <QStringList>

class QAction;
class QToolBar;
class QWidget;

// The toolbar "Сервис" of the set-up windows: the user hides and shows its buttons; the names of the
// hidden ones are kept in the value "Hidden" of a layout section.

// The object names of the toolbar's hidden buttons.
QStringList HiddenToolBarItems(const QToolBar *toolBar);
// Hides the buttons named (every other named button shows); the customize action itself stays.
void SetHiddenToolBarItems(QToolBar *toolBar, const QStringList &names, const QAction *customize);
// A menu at the cursor with one check item per named button (the customize action left out).
void CustomizeToolBarItems(QToolBar *toolBar, const QAction *customize, QWidget *parent);
