/*
 * Adds a button box with translated OK and Cancel buttons to a dialog's layout. Both buttons are
 * handed back through the reference arguments, wired to accept and reject.
 */
#include "richtext_forms/rvfdialogbuttons.h"

#include <QBoxLayout>
#include <QCoreApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QPushButton>

void AddRvfDialogButtons(QDialog *dialog, QBoxLayout *layout, QPushButton *&ok, QPushButton *&cancel)
{
    // The box has the dialog as its parent, and the layout places it after whatever the layout
    // already holds.
    auto *buttons = new QDialogButtonBox(dialog);
    ok = buttons->addButton(QCoreApplication::translate("RvfDialogButtons", "OK"), QDialogButtonBox::AcceptRole);
    cancel =
        buttons->addButton(QCoreApplication::translate("RvfDialogButtons", "Отмена"), QDialogButtonBox::RejectRole);
    ok->setDefault(true);
    QObject::connect(buttons, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    layout->addWidget(buttons);
}
