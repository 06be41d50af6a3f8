/*
 * Stores which toolbar buttons a user has hidden. Hidden reads them off the bar, Save writes them
 * comma-joined under the key, and Load reads them back and applies them through SetHidden.
 * Customize edits them through a popup menu and saves when the menu closes. Buttons are matched by
 * their action's object name, so unnamed actions are never hidden or stored.
 */
#include "shell/ttoolbarbuttons.h"

#include "shell/tregistryinifile.h"

#include <QAction>
#include <QCursor>
#include <QMenu>
#include <QToolBar>

namespace {

const QString ToolBarButtonsSection = QStringLiteral("Buttons");
const QString ToolBarButtonsValue = QStringLiteral("Hidden");

// The buttons a user may hide: named actions that are no separators and not the customize command.
bool toolBarButtonChoosable(const QAction *a, const QAction *keep)
{
    return !a->isSeparator() && a != keep && !a->objectName().isEmpty();
}

} // namespace

namespace ToolBarButtons {

QStringList Hidden(const QToolBar *bar)
{
    QStringList names;
    for (QAction *a : bar->actions()) {
        const QWidget *button = bar->widgetForAction(a);
        if (!a->isSeparator() && !a->objectName().isEmpty() && button && button->isHidden())
            names << a->objectName();
    }
    return names;
}

void SetHidden(QToolBar *bar, const QStringList &names, const QAction *keep)
{
    for (QAction *a : bar->actions()) {
        if (!toolBarButtonChoosable(a, keep))
            continue;
        // Every choosable button whose name is not in the list is shown again, so an empty list
        // shows them all; names that match no action are ignored.
        if (QWidget *button = bar->widgetForAction(a))
            button->setHidden(names.contains(a->objectName()));
    }
}

void Save(const QToolBar *bar, const QString &key)
{
    TRegistryIniFile ini(key);
    ini.WriteString(ToolBarButtonsSection, ToolBarButtonsValue, Hidden(bar).join(u','));
}

void Load(QToolBar *bar, const QString &key, const QAction *keep)
{
    const TRegistryIniFile ini(key);
    const QString hidden = ini.ReadString(ToolBarButtonsSection, ToolBarButtonsValue, QString());
    SetHidden(bar, hidden.split(u',', Qt::SkipEmptyParts), keep);
}

void Customize(QToolBar *bar, const QAction *customize, const QString &key)
{
    QMenu menu(bar);
    for (QAction *a : bar->actions()) {
        if (!toolBarButtonChoosable(a, customize))
            continue;
        QWidget *button = bar->widgetForAction(a);
        QAction *item = menu.addAction(a->icon(), a->text().isEmpty() ? a->objectName() : a->text());
        item->setCheckable(true);
        // An action without a button widget is listed as checked, and toggling it changes nothing.
        item->setChecked(!button || !button->isHidden());
        QObject::connect(item, &QAction::toggled, bar, [button](bool on) {
            if (button)
                button->setHidden(!on);
        });
    }
    menu.exec(QCursor::pos());
    // Saves once the menu closes, whether or not anything was toggled.
    Save(bar, key);
}

} // namespace ToolBarButtons
