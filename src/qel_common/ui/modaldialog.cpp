/*
 * Finds the window a modal dialog should belong to, climbing from a widget or the active window
 * past pop-up and tool-tip windows to the first ordinary window.
 */
#include "qel_common/ui/modaldialog.h"

#include <QApplication>
#include <QWidget>

QWidget *ModalParent(QWidget *from)
{
    QWidget *widget = from != nullptr ? from : QApplication::activeWindow();
    while (widget != nullptr) {
        QWidget *window = widget->window();
        const Qt::WindowType type = window->windowType();
        // A menu opened from a dialog is a Popup window, so the loop climbs through its parent to
        // the dialog's window.
        if (type != Qt::Popup && type != Qt::ToolTip)
            return window;
        widget = window->parentWidget();
    }
    return nullptr;
}
