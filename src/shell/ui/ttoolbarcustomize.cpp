#include "shell/ui/ttoolbarcustomize.h"

#include <QAction>
#include <QCursor>
#include <QMenu>
#include <QPointer>
#include <QToolBar>

namespace {

// Every action the toolbar was built with, separators included, in their order. The toolbar's layout
// shows again any button it lays out, so a hidden button leaves the toolbar instead; this list lets it
// come back in its place.
const char *const ToolBarAllActions = "QvAllActions";

QList<QAction *> toolBarAllActions(QToolBar *toolBar)
{
    if (!toolBar->property(ToolBarAllActions).isValid()) {
        QVariantList all;
        for (QAction *a : toolBar->actions())
            all << QVariant::fromValue(QPointer<QObject>(a));
        toolBar->setProperty(ToolBarAllActions, all);
    }
    QList<QAction *> actions;
    for (const QVariant &v : toolBar->property(ToolBarAllActions).toList())
        if (auto *a = qobject_cast<QAction *>(v.value<QPointer<QObject>>().data()))
            actions << a;
    return actions;
}

bool toolBarItemCustomizable(const QAction *a, const QAction *customize)
{
    return !a->isSeparator() && a != customize && !a->objectName().isEmpty();
}

// Lays the toolbar out again from its list: the named actions without the hidden ones, and the
// separators that still stand between two buttons.
void rebuildToolBar(QToolBar *toolBar, const QStringList &hidden, const QAction *customize)
{
    const QList<QAction *> all = toolBarAllActions(toolBar);
    QList<QAction *> shown;
    for (QAction *a : all) {
        if (toolBarItemCustomizable(a, customize) && hidden.contains(a->objectName()))
            continue;
        if (a->isSeparator() && (shown.isEmpty() || shown.constLast()->isSeparator()))
            continue;
        shown << a;
    }
    while (!shown.isEmpty() && shown.constLast()->isSeparator())
        shown.removeLast();
    if (shown == toolBar->actions())
        return;
    for (QAction *a : toolBar->actions())
        toolBar->removeAction(a);
    toolBar->addActions(shown);
}

} // namespace

QStringList HiddenToolBarItems(const QToolBar *toolBar)
{
    auto *bar = const_cast<QToolBar *>(toolBar);
    const QList<QAction *> present = bar->actions();
    QStringList names;
    for (QAction *a : toolBarAllActions(bar)) {
        if (!a->isSeparator() && !a->objectName().isEmpty() && !present.contains(a))
            names << a->objectName();
    }
    return names;
}

void SetHiddenToolBarItems(QToolBar *toolBar, const QStringList &names, const QAction *customize)
{
    rebuildToolBar(toolBar, names, customize);
}

void CustomizeToolBarItems(QToolBar *toolBar, const QAction *customize, QWidget *parent)
{
    QMenu menu(parent);
    const QList<QAction *> present = toolBar->actions();
    for (QAction *a : toolBarAllActions(toolBar)) {
        if (!toolBarItemCustomizable(a, customize))
            continue;
        QAction *item = menu.addAction(a->icon(), a->text().isEmpty() ? a->objectName() : a->text());
        item->setCheckable(true);
        item->setChecked(present.contains(a));
        const QString name = a->objectName();
        QObject::connect(item, &QAction::toggled, toolBar, [toolBar, customize, name](bool on) {
            QStringList hidden = HiddenToolBarItems(toolBar);
            hidden.removeAll(name);
            if (!on)
                hidden << name;
            rebuildToolBar(toolBar, hidden, customize);
        });
    }
    menu.exec(QCursor::pos());
}
