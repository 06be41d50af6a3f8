#pragma once

// Looks at the buttons of a window's tool bars as a user sees them: a button with no picture, or shown
// with its words only, and one whose picture is the drawn first letter of its caption are listed by
// name. Header only, for the test programs that link the common library.

#include "qel_common/ui/commandicons.h"

#include <QAction>
#include <QIcon>
#include <QStringList>
#include <QToolBar>
#include <QToolButton>

#include <functional>

namespace qvtest {

struct ToolBarPictures {
    int buttons = 0;
    QStringList withoutPicture;
    QStringList letterTiles;

    // Every button of every tool bar of the window that `prefix` names (an empty name skips the bar);
    // with `onlyVisible`, the buttons that the window shows. A button is listed as "prefix:caption".
    void look(QWidget *window, const std::function<QString(QToolBar *)> &prefix, bool onlyVisible)
    {
        for (QToolBar *bar : window->findChildren<QToolBar *>()) {
            const QString barName = prefix(bar);
            if (barName.isEmpty())
                continue;
            for (QAction *a : bar->actions()) {
                auto *button = qobject_cast<QToolButton *>(bar->widgetForAction(a));
                if (a->isSeparator() || button == nullptr || (onlyVisible && !button->isVisibleTo(window)))
                    continue;
                ++buttons;
                // A button placed on the bar as a widget of its own carries its picture itself.
                const QIcon icon = a->icon().isNull() ? button->icon() : a->icon();
                const QString name = barName + u':' + (a->text().isEmpty() ? button->text() : a->text());
                if (icon.isNull() || button->toolButtonStyle() == Qt::ToolButtonTextOnly)
                    withoutPicture << name;
                else if (CommandIconOriginOf(icon) == CommandIconOrigin::Letter)
                    letterTiles << name;
            }
        }
    }
};

} // namespace qvtest
