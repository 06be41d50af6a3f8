#pragma once

#include <QString>

class QDialog;
class QLabel;
class QPushButton;
class QWidget;

// Small building blocks the formatting dialogs share.

// The widget, named (tests and hosts find controls by their names).
template <class W> W *rvfNamed(W *widget, const char *name)
{
    widget->setObjectName(QString::fromLatin1(name));
    return widget;
}

// A label whose mnemonic moves the focus to its buddy.
QLabel *rvfBuddyLabel(const QString &text, QWidget *buddy);

// The dialog's OK (default, named btnOk) and "Отмена" (btnCancel) buttons, wired to accept and reject.
QWidget *rvfOkCancel(QDialog *dialog, const QString &okText, QPushButton *&ok, QPushButton *&cancel);
