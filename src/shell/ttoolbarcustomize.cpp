/*
 * Lets the user hide and show a toolbar's buttons through a popup menu, and reads or applies the
 * hidden set by action object name without storing it; the caller keeps the list that
 * HiddenToolBarItems returns.
 */
#include "shell/ttoolbarcustomize.h"

#include <QAction>
#include <QCursor>
#include <QMenu>
#include <QToolBar>

QStringList HiddenToolBarItems(const QToolBar *toolBar)
{
    QStringList names;
    for (QAction *a : toolBar->actions()) {
        if (a->isSeparator() || a->objectName().isEmpty())
            continue;
        const QWidget *button = toolBar->widgetForAction(a);
        // isVisibleTo judges the button as if the toolbar were shown, so a toolbar that is itself
        // hidden still reports only the buttons hidden on it; an invisible action counts as hidden
        // too.
        if ((button && !button->isVisibleTo(toolBar)) || !a->isVisible())
            names << a->objectName();
    }
    return names;
}

void SetHiddenToolBarItems(QToolBar *toolBar, const QStringList &names, const QAction *customize)
{
    for (QAction *a : toolBar->actions()) {
        if (a->isSeparator() || a == customize || a->objectName().isEmpty())
            continue;
        // The main window's actions are shared: only this toolbar's button is hidden.
        if (QWidget *button = toolBar->widgetForAction(a))
            button->setVisible(!names.contains(a->objectName()));
    }
}

void CustomizeToolBarItems(QToolBar *toolBar, const QAction *customize, QWidget *parent)
{
    QMenu menu(parent);
    for (QAction *a : toolBar->actions()) {
        if (a->isSeparator() || a == customize || a->objectName().isEmpty())
            continue;
        QWidget *button = toolBar->widgetForAction(a);
        QAction *item = menu.addAction(a->icon(), a->text().isEmpty() ? a->objectName() : a->text());
        item->setCheckable(true);
        // The checked state uses the same button test as HiddenToolBarItems, but ignores the
        // action's own visibility.
        item->setChecked(!button || button->isVisibleTo(toolBar));
        QObject::connect(item, &QAction::toggled, toolBar, [button](bool on) {
            if (button)
                button->setVisible(on);
        });
    }
    menu.exec(QCursor::pos());
}
