#pragma once

// Pieces that the base attribute and related attribute dialogs share: where they read and write, the
// text controls they both have, the OK and Cancel row, and the check of a required field.

#include <QString>

class QDialog;
class QHBoxLayout;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QWidget;

namespace qv::data {
class Connection;
}

namespace attribdialog {

// The connection given to the dialog, else the data module's; raises when there is neither.
qv::data::Connection *ConnectionOf(qv::data::Connection *given);
// A line editor named name that takes at most maxLength characters.
QLineEdit *NewLineEdit(QWidget *parent, const char *name, int maxLength);
// The memo "Описание атрибута" named edDescript that keeps at most maxLength characters.
QPlainTextEdit *NewDescriptMemo(QWidget *parent, int maxLength);
// The row of "OK" (default button, runs the dialog's accept) and "Отмена" on the right.
QHBoxLayout *NewOkCancelRow(QDialog *dialog, QPushButton *&ok, QPushButton *&cancel);
// Focuses the control and raises "Поле '%s' должно иметь значение" with the caption.
[[noreturn]] void RaiseRequired(QWidget *control, const QString &caption);

} // namespace attribdialog
