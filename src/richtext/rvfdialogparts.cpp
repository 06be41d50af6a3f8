/*
 * Builds the shared buddy labels and the OK and cancel row. The button box's accepted and rejected
 * signals close the given dialog, and the box has no parent until the caller adds it to a layout.
 */
#include "richtext/rvfdialogparts.h"

#include <QCoreApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QLabel>
#include <QPushButton>

QLabel *rvfBuddyLabel(const QString &text, QWidget *buddy)
{
    auto *label = new QLabel(text);
    label->setBuddy(buddy);
    return label;
}

QWidget *rvfOkCancel(QDialog *dialog, const QString &okText, QPushButton *&ok, QPushButton *&cancel)
{
    auto *buttons = new QDialogButtonBox;
    ok = rvfNamed(buttons->addButton(okText, QDialogButtonBox::AcceptRole), "btnOk");
    ok->setDefault(true);
    cancel = rvfNamed(
        buttons->addButton(QCoreApplication::translate("TfrmQELRVBase", "Отмена"), QDialogButtonBox::RejectRole),
        "btnCancel");
    QObject::connect(buttons, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    return buttons;
}
