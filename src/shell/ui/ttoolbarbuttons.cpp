/*
 * Hides and shows single buttons of a toolbar and keeps the user's choice in the registry.
 * SetHidden hides the widgets of the named actions and stores those names as a property of the
 * toolbar, which Hidden reads back. Save and Load move that list to and from the registry as
 * comma-separated text. Customize shows a check menu whose toggles call SetHidden at once, and
 * saves when the menu closes.
 */
#include "shell/ui/ttoolbarbuttons.h"

#include "shell/ui/tregistryinifile.h"

#include <QAction>
#include <QCursor>
#include <QMenu>
#include <QToolBar>

namespace {

const QString ToolBarButtonsSection = QStringLiteral("Buttons");
const QString ToolBarButtonsValue = QStringLiteral("Hidden");
// The names hidden by the user, kept on the toolbar: a button's own hidden flag also says that the
// toolbar had no room for it.
const char *const ToolBarHiddenProperty = "qvHiddenButtons";

// The buttons a user may hide: named actions that are no separators and not the customize command.
bool toolBarButtonChoosable(const QAction *a, const QAction *keep)
{
    // Unnamed actions could not be found again by name, so they are never offered and always stay
    // visible.
    return !a->isSeparator() && a != keep && !a->objectName().isEmpty();
}

} // namespace

namespace ToolBarButtons {

QStringList Hidden(const QToolBar *bar)
{
    return bar->property(ToolBarHiddenProperty).toStringList();
}

void SetHidden(QToolBar *bar, const QStringList &names, const QAction *keep)
{
    QStringList hidden;
    for (QAction *a : bar->actions()) {
        if (!toolBarButtonChoosable(a, keep))
            continue;
        // Names that match no choosable button on this toolbar are dropped, so the property holds
        // only names present here.
        const bool hide = names.contains(a->objectName());
        if (hide)
            hidden << a->objectName();
        // Only this toolbar's widget is hidden; an action without a widget is still recorded as
        // hidden.
        if (QWidget *button = bar->widgetForAction(a))
            button->setHidden(hide);
    }
    bar->setProperty(ToolBarHiddenProperty, hidden);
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
    // SkipEmptyParts makes an empty or missing value show every button.
    SetHidden(bar, hidden.split(u',', Qt::SkipEmptyParts), keep);
}

void Customize(QToolBar *bar, const QAction *customize, const QString &key)
{
    QMenu menu(bar);
    const QStringList hidden = Hidden(bar);
    for (QAction *a : bar->actions()) {
        if (!toolBarButtonChoosable(a, customize))
            continue;
        QAction *item = menu.addAction(a->icon(), a->text().isEmpty() ? a->objectName() : a->text());
        item->setCheckable(true);
        // A checked item means the button is shown.
        item->setChecked(!hidden.contains(a->objectName()));
        const QString name = a->objectName();
        QObject::connect(item, &QAction::toggled, bar, [bar, customize, name](bool on) {
            // The list is read again on each toggle, so several toggles while the menu is open add
            // up.
            QStringList names = Hidden(bar);
            names.removeAll(name);
            if (!on)
                names << name;
            SetHidden(bar, names, customize);
        });
    }
    // exec blocks until the menu closes; the choice is saved then, whether or not it changed.
    menu.exec(QCursor::pos());
    Save(bar, key);
}

} // namespace ToolBarButtons
