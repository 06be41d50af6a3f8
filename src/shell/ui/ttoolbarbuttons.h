#pragma once

#include <QString>
#include <QStringList>

class QAction;
class QToolBar;

// The buttons of a window's toolbar that the user has hidden, kept under a registry key of the toolbar's
// own (section "Buttons", value "Hidden": the object names of the hidden buttons separated by commas).
// The main window's actions are shared by many toolbars, so only this toolbar's button is hidden, never
// the action.
namespace ToolBarButtons {

// The object names of the toolbar's hidden buttons.
QStringList Hidden(const QToolBar *bar);
// Hides the buttons named and shows the others; the button of keep always stays.
void SetHidden(QToolBar *bar, const QStringList &names, const QAction *keep = nullptr);
void Save(const QToolBar *bar, const QString &key);
void Load(QToolBar *bar, const QString &key, const QAction *keep = nullptr);
// A menu of the buttons with a check each (customize stays out of it); the choice is saved at once.
void Customize(QToolBar *bar, const QAction *customize, const QString &key);

} // namespace ToolBarButtons
